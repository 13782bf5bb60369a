// qlxhost: loads the plugin into the simulated host as the real host does and runs a scenario
// (the built-in one without arguments), printing what the program sees; --describe lists the
// class as the program uses it, --describe-html the same as the reference page of the package's help.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "platform/Foundation.h"
#include "simhost/ClassListing.h"
#include "simhost/Host.h"
#include "tools/scenario/Describe.h"
#include "tools/scenario/Progress.h"
#include "tools/scenario/Runner.h"

namespace {

// The plugin built beside qlxhost: build/X/tools/qlxhost and build/X/libOverlayQLX.so.
std::string pluginBesideExecutable() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "libOverlayQLX.so";
  std::string exe(path, static_cast<size_t>(length));
  std::string folder = exe.substr(0, exe.rfind('/'));
  return folder.substr(0, folder.rfind('/') + 1) + "libOverlayQLX.so";
}

// Why the plugin library at the path cannot be loaded, or "" when it can. A name without a slash
// is a file in the current directory, not a library for the system to search its folders for.
// The library stays open: the host's load finds it as it was checked.
std::string pluginProblem(std::string& path) {
  if (path.empty()) return "the path is empty";
  if (path.find('/') == std::string::npos) path = "./" + path;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::string reason = dlerror();
    return reason.rfind(path + ": ", 0) == 0 ? reason.substr(path.size() + 2) : reason;
  }
  if (!dlsym(library, "REALPluginMain")) return "it exports no REALPluginMain, so it is no plugin of the host";
  return "";
}

enum class Listing { User, Raw, Html };

int describe(const scenario::RunOptions& options, Listing listing) {
  simhost::HostConfig config;
  if (options.hostVersion) config.version = options.hostVersion;
  simhost::Host& host = simhost::Host::shared();
  try {
    host.load(options.pluginPath, config);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qlxhost: %s\n", e.what());
    return 1;
  }
  const simhost::PluginClassInfo* info = host.pluginClass("OverlayQLX");
  if (!info) {
    std::fprintf(stderr, "qlxhost: the plugin registered no class OverlayQLX\n");
    return 1;
  }
  switch (listing) {
    case Listing::Raw:
      std::printf("host version %.2f; class-definition versions registered:", host.version());
      for (uint32_t v : host.registeredVersions()) std::printf(" %u", v);
      std::printf("\n%s", simhost::describeClass(*info).c_str());
      break;
    case Listing::User:
      std::printf("%s", scenario::describeForUser(*info).c_str());
      break;
    case Listing::Html:
      std::printf("%s", scenario::describeAsHtml(*info).c_str());
      break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Each line as it is printed, also into a pipe or a file: `qlxhost ... | tee` shows each event
  // as it happens.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  CLI::App app{
      "qlxhost runs the OverlayQLX plugin in the simulated host and plays a scenario: a text file, one\n"
      "step a line. Without SCENARIO it plays the built-in one and writes overlay.png here.",
      "qlxhost"};
  std::string scenarioPath, screenPath, versionText;
  scenario::RunOptions options;
  options.pluginPath = pluginBesideExecutable();
  bool describeClass = false, raw = false, html = false, printDefault = false;
  app.add_option("SCENARIO", scenarioPath, "the scenario file to run");
  app.add_option("--plugin", options.pluginPath, "the plugin library to load (default: the one built beside qlxhost)");
  app.add_option("--host-version", versionText, "run under this host version: 2021.0, or 2013r4 for 2013.04")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            try {
              scenario::parseHostVersion(text);
            } catch (const std::invalid_argument& e) {
              return e.what();
            }
            return "";
          },
          "VERSION"));
  app.add_option("--screen", screenPath, "also write the screen to this PNG file when the scenario ends");
  app.add_flag("--describe", describeClass, "list the class OverlayQLX, saying what each member does");
  app.add_flag("--raw", raw, "with --describe: the class as the host registered it, flags and all");
  app.add_flag("--describe-html", html, "the same as --describe in HTML: the body of the reference page of the package's help");
  app.add_flag("--addresses", options.addresses, "print the addresses in the debug log as they are");
  app.add_flag("--default-scenario", printDefault, "print the built-in scenario, to copy and edit");
  app.footer(
      "Positions are in points from the top left of the first screen, y down, like Left and Top.\n"
      "Files a scenario reads are found beside it; files it writes are relative to the\n"
      "current directory. Lines starting with # are comments. Steps:\n" +
      scenario::languageSummary());
  app.failure_message(
      [](const CLI::App* parsed, const CLI::Error& e) { return "qlxhost: " + CLI::FailureMessage::simple(parsed, e); });
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version exit 0; a command line that cannot be read exits 2, as usage errors do.
    return app.exit(e) == 0 ? 0 : 2;
  }
  if (!versionText.empty()) options.hostVersion = scenario::parseHostVersion(versionText);
  if (raw && !describeClass) {
    std::fprintf(stderr, "qlxhost: --raw goes with --describe\n");
    return 2;
  }
  if (printDefault) {
    std::printf("%s", scenario::kDefaultScenario);
    return 0;
  }
  if (const std::string problem = pluginProblem(options.pluginPath); !problem.empty()) {
    // Told as an option error, before any step runs.
    const std::string path = scenario::printable(options.pluginPath), reason = scenario::printable(problem);
    if (app.count("--plugin") == 0) {
      std::fprintf(stderr, "qlxhost: cannot load the plugin built beside qlxhost, %s: %s (name one with --plugin)\n",
                   path.c_str(), reason.c_str());
    } else if (options.pluginPath.empty()) {
      std::fprintf(stderr, "qlxhost: --plugin: %s\n", reason.c_str());
    } else {
      std::fprintf(stderr, "qlxhost: --plugin: cannot load %s: %s\n", path.c_str(), reason.c_str());
    }
    return 2;
  }
  if (html) return describe(options, Listing::Html);
  if (describeClass) return describe(options, raw ? Listing::Raw : Listing::User);

  // A step that runs long is shown on standard error while it runs, when a person watches it.
  std::optional<scenario::StepProgress> progress;
  if (isatty(STDERR_FILENO)) {
    progress.emplace(stderr, std::chrono::seconds(1));
    options.stepStarted = [&progress](const std::string& step) { progress->step(step); };
  }
  options.print = [&progress](const std::string& line) {
    if (progress) progress->erase();
    std::printf("%s\n", line.c_str());
  };
  options.warn = [](const std::string& line) {
    std::fflush(stdout);
    std::fprintf(stderr, "qlxhost: %s\n", line.c_str());
  };
  NSAutoreleasePoolScope pool;
  scenario::Runner runner(options);
  try {
    scenario::Scenario played = scenarioPath.empty()
                                    ? scenario::parse(scenario::kDefaultScenario, "(built-in scenario)")
                                    : scenario::parseFile(scenarioPath);
    runner.run(played);
  } catch (const scenario::ScenarioError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "qlxhost: %s\n", e.what());
    return 1;
  }
  if (screenPath.empty()) return 0;
  scenario::Token path;
  path.kind = scenario::Token::Kind::Text;
  path.text = screenPath;
  try {
    runner.run(scenario::Scenario{"--screen", "", {scenario::Step{1, "screenshot", {path}}}});
  } catch (const scenario::ScenarioError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "qlxhost: %s\n", e.reason().c_str());
    return 1;
  }
  return 0;
}

// The fault sweep: plays scenarios once as they are, then once with each host entry left out and
// once with "PluginNewInstance" refusing each class the plugin asked it for, every run in a child
// process of its own (the plugin is loaded once per process, and a crash must not end the
// sweep). Every run must end normally, with the reference ledger balanced and nothing leaked;
// what a fault changes in the lines a scenario prints, against the run without it, is compared
// with the reviewed table given on the command line.
//
//   fault_sweep PLUGIN EXPECTED ACTUAL PART/PARTS SCENARIO[@HOSTVERSION]...
//
// PART/PARTS picks every PARTS-th fault starting at PART (1-based), so that CTest can run the
// sweep in parallel; the table's rows of the other parts are not compared. ACTUAL receives the
// table as this run found it, to compare with EXPECTED by eye when they differ.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation.h"
#include "simhost/Entries.h"
#include "simhost/Host.h"
#include "simhost/Ledger.h"
#include "tools/scenario/Runner.h"
#include "tools/scenario/Scenario.h"

namespace {

struct Fault {
  enum class Kind { None, MissingEntry, RefusedInstance };
  Kind kind = Kind::None;
  std::string name;
  std::string label() const {
    return kind == Kind::MissingEntry ? "entry " + name : kind == Kind::RefusedInstance ? "class " + name : "none";
  }
};

// What one run printed, and how it ended.
struct Run {
  std::vector<std::string> lines;
  std::vector<std::string> problems;  // crash, exit status, unbalanced ledger: each a failure
  std::set<std::string> instanceRequests;
  std::set<std::string> entriesAsked;
};

constexpr const char* kRequestPrefix = "\x01instance ";
constexpr const char* kAskedPrefix = "\x01entry ";
constexpr const char* kProblemPrefix = "\x01problem ";
// A child that hangs is stopped after this long; a run takes seconds even on a busy two-core machine.
constexpr unsigned kRunSeconds = 600;
constexpr const char* kStops = "the scenario stops: ";
constexpr const char* kCppException = "a C++ exception reached the scenario: ";

// The child's side: set up the fault, play the scenario, report through the pipe, exit.
// A scenario to play, under the host version it names or the simulated host's default.
struct Played {
  std::string path;
  std::string version;  // as written after the path's "@", or empty
  std::string name() const {
    std::string base = path.substr(path.rfind('/') + 1);
    base = base.substr(0, base.rfind('.'));
    return version.empty() ? base : base + "@" + version;
  }
};

[[noreturn]] void playInChild(const Fault& fault, const std::string& plugin, const Played& played, FILE* out) {
  alarm(kRunSeconds);
  if (fault.kind == Fault::Kind::MissingEntry) simhost::Entries::shared().leaveOut(fault.name);
  if (fault.kind == Fault::Kind::RefusedInstance) simhost::Host::shared().setInstanceCreationFails(fault.name, true);
  auto print = [out](const std::string& line) { std::fprintf(out, "%s\n", line.c_str()); };
  simhost::LedgerCounts start = simhost::Ledger::now();
  {
    NSAutoreleasePoolScope pool;
    scenario::RunOptions options;
    options.pluginPath = plugin;
    options.print = print;
    if (!played.version.empty()) options.hostVersion = scenario::parseHostVersion(played.version);
    scenario::Runner runner(options);
    try {
      runner.run(scenario::parseFile(played.path));
    } catch (const scenario::ScenarioError& e) {
      print(kStops + e.reason());
    } catch (const std::exception& e) {
      print(kCppException + std::string(e.what()));
    }
  }
  for (const std::string& name : simhost::Host::shared().instanceRequests()) print(kRequestPrefix + name);
  for (const std::string& name : simhost::Entries::shared().names())
    if (simhost::Entries::shared().lookups(name)) print(kAskedPrefix + name);
  // Only a host without the entries that drop references leaves some behind: what stays goes
  // into the table, and LeakSanitizer, which would list the same memory, is skipped. Every other
  // run exits normally, so that LeakSanitizer looks at the child's memory.
  std::string unbalanced = simhost::Ledger::difference(start, simhost::Ledger::now());
  if (!unbalanced.empty()) {
    print("the ledger does not balance: " + unbalanced);
    std::fflush(out);
    _exit(0);
  }
  std::fflush(out);
  std::exit(0);
}

std::string startsWithout(const std::string& line, const char* prefix) {
  return line.rfind(prefix, 0) == 0 ? line.substr(std::strlen(prefix)) : std::string();
}

Run play(const Fault& fault, const std::string& plugin, const Played& played) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) {
    run.problems.push_back("no pipe");
    return run;
  }
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    playInChild(fault, plugin, played, fdopen(fds[1], "w"));
  }
  close(fds[1]);
  FILE* in = fdopen(fds[0], "r");
  char* buffer = nullptr;
  size_t size = 0;
  for (ssize_t length; (length = getline(&buffer, &size, in)) > 0;) {
    std::string line(buffer, static_cast<size_t>(length));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (std::string name = startsWithout(line, kRequestPrefix); !name.empty()) {
      run.instanceRequests.insert(name);
    } else if (std::string entry = startsWithout(line, kAskedPrefix); !entry.empty()) {
      run.entriesAsked.insert(entry);
    } else if (std::string problem = startsWithout(line, kProblemPrefix); !problem.empty()) {
      run.problems.push_back(problem);
    } else {
      run.lines.push_back(line);
    }
  }
  std::free(buffer);
  std::fclose(in);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    run.problems.push_back("the child process did not run");
  } else if (WIFSIGNALED(status)) {
    run.problems.push_back(std::string("ended by signal ") + strsignal(WTERMSIG(status)));
  } else if (WEXITSTATUS(status) != 0) {
    run.problems.push_back("exit status " + std::to_string(WEXITSTATUS(status)) + " (a sanitizer's report is above)");
  }
  return run;
}

// The lines of b that are not in a, and of a that are not in b, in order of a longest common
// subsequence: "- " for a line gone, "+ " for a line that came.
std::vector<std::string> difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  size_t n = a.size(), m = b.size();
  std::vector<std::vector<unsigned>> common(n + 1, std::vector<unsigned>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::string> out;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ++i, ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      out.push_back("+ " + b[j++]);
    } else {
      out.push_back("- " + a[i++]);
    }
  }
  return out;
}

// The path from the folder the sweep started in, which it leaves for its own.
std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char here[4096];
  return getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

// Long runs of lines gone (a scenario that stops early) shown by their ends and their count.
std::vector<std::string> shortened(const std::vector<std::string>& changes) {
  constexpr size_t kLongest = 8;
  std::vector<std::string> out;
  for (size_t i = 0; i < changes.size();) {
    size_t end = i;
    while (end < changes.size() && changes[end].rfind("- ", 0) == 0) ++end;
    if (end - i > kLongest) {
      out.push_back(changes[i]);
      out.push_back("- ... " + std::to_string(end - i) + " lines gone in all, the last:");
      out.push_back(changes[end - 1]);
      i = end;
    } else {
      out.push_back(changes[i++]);
    }
  }
  return out;
}

}  // namespace

// Each child's LeakSanitizer report lists the suppressions it used; hundreds of those lists
// would bury what matters.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: fault_sweep PLUGIN EXPECTED ACTUAL PART/PARTS SCENARIO[@HOSTVERSION]...\n");
    return 2;
  }
  std::string plugin = absolute(argv[1]), expectedPath = absolute(argv[2]), actualPath = absolute(argv[3]);
  unsigned part = 0, parts = 0;
  if (std::sscanf(argv[4], "%u/%u", &part, &parts) != 2 || part < 1 || part > parts) {
    std::fprintf(stderr, "fault_sweep: PART/PARTS, such as 1/4, not %s\n", argv[4]);
    return 2;
  }
  std::vector<Played> scenarios;
  for (int i = 5; i < argc; ++i) {
    std::string word = argv[i];
    size_t at = word.rfind('@');
    scenarios.push_back(at == std::string::npos ? Played{absolute(word), ""}
                                                : Played{absolute(word.substr(0, at)), word.substr(at + 1)});
  }
  // Files the scenarios write (screenshots) go to a folder of this part's own.
  std::string work = actualPath + ".work";
  std::string mkdir = "mkdir -p '" + work + "'";
  if (std::system(mkdir.c_str()) != 0 || chdir(work.c_str()) != 0) {
    std::fprintf(stderr, "fault_sweep: cannot work in %s\n", work.c_str());
    return 2;
  }

  int failures = 0;
  auto fail = [&failures](const std::string& what) {
    std::fprintf(stderr, "FAILED %s\n", what.c_str());
    ++failures;
  };

  std::map<std::string, Run> baseline;
  std::set<std::string> requested, asked;
  for (const Played& played : scenarios) {
    Run run = play(Fault{}, plugin, played);
    for (const std::string& p : run.problems) fail("without faults, " + played.name() + ": " + p);
    // Without faults every scenario plays to its end.
    for (const std::string& line : run.lines)
      if (line.rfind(kStops, 0) == 0 || line.rfind(kCppException, 0) == 0)
        fail("without faults, " + played.name() + ": " + line);
    requested.insert(run.instanceRequests.begin(), run.instanceRequests.end());
    asked.insert(run.entriesAsked.begin(), run.entriesAsked.end());
    baseline[played.name()] = run;
  }

  std::vector<Fault> faults;
  for (const std::string& name : simhost::Entries::shared().names())
    faults.push_back(Fault{Fault::Kind::MissingEntry, name});
  for (const std::string& name : requested) faults.push_back(Fault{Fault::Kind::RefusedInstance, name});

  // The table: for each fault a heading, then what it changes in each scenario, in order.
  std::ostringstream actual;
  std::set<std::string> mine;
  for (size_t index = part - 1; index < faults.size(); index += parts) {
    const Fault& fault = faults[index];
    mine.insert(fault.label());
    actual << "[" << fault.label() << "]";
    if (fault.kind == Fault::Kind::MissingEntry && !asked.count(fault.name)) actual << " never asked for";
    actual << "\n";
    bool changed = false;
    for (const Played& played : scenarios) {
      Run run = play(fault, plugin, played);
      for (const std::string& p : run.problems) fail(fault.label() + ", " + played.name() + ": " + p);
      std::vector<std::string> changes = difference(baseline[played.name()].lines, run.lines);
      if (changes.empty()) continue;
      changed = true;
      actual << played.name() << ":\n";
      for (const std::string& c : shortened(changes)) actual << "  " << c << "\n";
    }
    if (!changed) actual << "nothing changes\n";
  }
  std::ofstream(actualPath) << actual.str();

  // The expected table's sections of the faults this part ran.
  std::ifstream expectedFile(expectedPath);
  if (!expectedFile) {
    fail("cannot read " + expectedPath);
    return 1;
  }
  std::ostringstream expected;
  bool keep = false;
  for (std::string line; std::getline(expectedFile, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      std::string label = line.substr(1, line.find(']') - 1);
      keep = mine.count(label) != 0;
    }
    if (keep) expected << line << "\n";
  }
  if (expected.str() != actual.str()) {
    std::string expectedPart = actualPath + ".expected";
    std::ofstream(expectedPart) << expected.str();
    fail("the changes differ from " + expectedPath + "; this run's table is " + actualPath);
    std::string diff = "diff -u '" + expectedPart + "' '" + actualPath + "' >&2";
    std::fprintf(stderr, "%s\n", std::system(diff.c_str()) == 0 ? "" : "(- expected, + found)");
  }
  std::printf("%zu faults of %zu, %zu scenarios each: %d failures\n", mine.size(), faults.size(), scenarios.size(),
              failures);
  return failures ? 1 : 0;
}

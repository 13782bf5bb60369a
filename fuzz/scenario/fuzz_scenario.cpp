// Random scenarios: the reader takes any bytes, and what it reads runs in the simulated host
// with the plugin linked in (every sibling plugin loaded), reading and writing no files and with
// numbers kept small. Checks, for every input, that reading and running end with a result or a
// ScenarioError at a line of the input, that no step reads or writes out of bounds or leaks (the
// sanitizers), and that nothing the run made stays alive afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Foundation.h"
#include "plugin/PluginMain.h"
#include "simhost/Host.h"
#include "simhost/HostObject.h"
#include "simhost/siblings/Siblings.h"
#include "tools/scenario/Runner.h"
#include "tools/scenario/Scenario.h"

namespace {

void start() {
  simhost::HostConfig config;
  config.beforeLoad = [] { simhost::loadSiblings(simhost::SiblingPlugins::everything()); };
  simhost::Host::shared().attach(REALPluginMain, config);
}

int countLines(const std::string& text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char*>(data), size);
  scenario::Scenario read;
  try {
    read = scenario::parse(text, "fuzz.scenario");
  } catch (const scenario::ScenarioError& e) {
    if (e.line() < 1 || e.line() > countLines(text)) std::abort();
    return 0;
  }
  NSAutoreleasePoolScope pool;
  const int64_t plugins = simhost::liveObjectCount(simhost::HostClass::Kind::Plugin);
  {
    scenario::RunOptions options;
    options.print = [](const std::string&) {};
    options.noFiles = true;
    options.largestInteger = 2000;
    scenario::Runner runner(options);
    try {
      runner.run(read);
    } catch (const scenario::ScenarioError& e) {
      if (e.line() < 1 || e.line() > countLines(text)) std::abort();
    }
  }
  simhost::Host::shared().takeExceptions();
  // The overlays the run made are gone with it.
  if (simhost::liveObjectCount(simhost::HostClass::Kind::Plugin) != plugins) std::abort();
  return 0;
}

// Runs a scenario: loads the plugin into the simulated host at the first step that needs it,
// plays the program's and the user's part and prints, one line each, what the program sees:
// results, the events its handlers receive with what they answer, what reached other windows,
// the menus shown, the exceptions raised and, while debugging is on, the plugin's log.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tools/scenario/Scenario.h"

namespace scenario {

struct RunOptions {
  std::string pluginPath;
  std::optional<double> hostVersion;  // the host version unless the scenario says another
  bool addresses = false;             // print the log's addresses as they are
  std::function<void(const std::string& line)> print;
  // Told "FILE:LINE: VERB" as each step starts and "" when the steps are over (for progress).
  std::function<void(const std::string& step)> stepStarted;
  // A step that runs but will not do what it seems to, as "FILE:LINE: warning: reason" ("FILE:
  // warning: reason" of the scenario as a whole).
  std::function<void(const std::string& line)> warn;
  // Limits for scenarios from nobody in particular (the fuzzer's): no file is read or written,
  // and every integer, the sizes of pictures, screens and windows among them, is at most this
  // large, so that a step cannot ask for gigabytes.
  bool noFiles = false;
  long long largestInteger = 0;  // 0: no limit beyond each step's own
};

class Runner {
 public:
  explicit Runner(RunOptions options);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Runs every step in order; throws ScenarioError at the first step that cannot run, after
  // which nothing more runs. The plugin is loaded at most once per process.
  void run(const Scenario& scenario);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace scenario

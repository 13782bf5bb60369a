// What every part of a running scenario shares: the options of the run, the step being played,
// and the three ways a step speaks: a line of output, a warning, and the failure that ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenario/Drawing.h"
#include "tools/scenario/Runner.h"
#include "tools/scenario/Scenario.h"

namespace scenario {

class StepContext {
 public:
  explicit StepContext(RunOptions options) : options_(std::move(options)) {}

  const RunOptions& options() const { return options_; }
  void startScenario(const Scenario& scenario) { scenario_ = &scenario; }
  void startStep(const Step* step) { step_ = step; }
  // The line of the step being played; 0 between steps.
  int line() const { return step_ ? step_->line : 0; }

  // Ends the run with a ScenarioError at the step. A word of the step that the reason quotes, or
  // either side of a NAME.MEMBER, is cut short there, whatever the message.
  [[noreturn]] void fail(std::string reason) const;
  void print(const std::string& line) const { options_.print(line); }
  // A step that runs but will not do what it seems to (between steps: the scenario as a whole).
  void warn(const std::string& reason) const;
  // A step's number beyond the run's largest integer fails it.
  void checkLimits(const Step& step) const;

  void requireFiles() const;
  // A file the scenario reads is looked for beside the scenario.
  std::string readablePath(const std::string& path) const;
  // A colour from three or four integers at args[at]; each 0 to 255.
  RGBAColour colour(const std::vector<Token>& args, size_t at) const;

 private:
  RunOptions options_;
  const Scenario* scenario_ = nullptr;
  const Step* step_ = nullptr;
};

}  // namespace scenario

// Progress for a person watching a terminal: a step that runs longer than a moment gets a line
// on it saying which step and for how long, rewritten each second and erased when the step ends.
// qlxhost uses it only when standard error is a terminal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace scenario {

class StepProgress {
 public:
  StepProgress(FILE* out, std::chrono::milliseconds after);
  ~StepProgress();
  StepProgress(const StepProgress&) = delete;
  StepProgress& operator=(const StepProgress&) = delete;

  // A step starts ("FILE:LINE: VERB"), or, with "", the steps are over.
  void step(const std::string& what);
  // Takes the line off before something else is written to the same terminal; it comes back at
  // the next second while the step still runs.
  void erase();

 private:
  void watch();
  void eraseLocked();

  FILE* out_;
  std::chrono::milliseconds after_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string what_;
  std::chrono::steady_clock::time_point since_;
  unsigned long generation_ = 0;
  bool shown_ = false;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace scenario

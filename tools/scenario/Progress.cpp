/*
 * A watcher thread sleeps on changed_ and writes the progress line, while step, erase and the
 * destructor act from outside. lock_ guards the step's text, start time, generation and flags, and
 * is held during terminal writes too, so an erase cannot cut into a line being written.
 */
#include "tools/scenario/Progress.h"

namespace scenario {

// watcher_ is the last member declared, so the thread starts when all it uses exists.
StepProgress::StepProgress(FILE* out, std::chrono::milliseconds after)
    : out_(out), after_(after), watcher_([this] { watch(); }) {}

StepProgress::~StepProgress() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    eraseLocked();
  }
  changed_.notify_all();
  watcher_.join();
}

void StepProgress::step(const std::string& what) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    eraseLocked();
    what_ = what;
    since_ = std::chrono::steady_clock::now();
    // The count tells apart two steps with the same text.
    ++generation_;
  }
  changed_.notify_all();
}

void StepProgress::erase() {
  std::lock_guard<std::mutex> guard(lock_);
  eraseLocked();
}

void StepProgress::eraseLocked() {
  if (!shown_) return;
  std::fputs("\r\x1b[K", out_);
  std::fflush(out_);
  shown_ = false;
}

// Sleeps until the step has run for `after`, then shows it once a second until another starts.
void StepProgress::watch() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!stopping_) {
    if (what_.empty()) {
      changed_.wait(guard);
      continue;
    }
    const unsigned long generation = generation_;
    const auto running = std::chrono::steady_clock::now() - since_;
    // With a delay of 1500 ms and 500 ms gone, this waits 1000 ms.
    const auto wait = running < after_ ? after_ - running : std::chrono::milliseconds(1000);
    if (changed_.wait_for(guard, wait, [&] { return stopping_ || generation_ != generation; })) continue;
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since_).count();
    std::fprintf(out_, "\r\x1b[Kqlxhost: %s: still running (%lld s)", what_.c_str(), seconds);
    std::fflush(out_);
    shown_ = true;
  }
}

}  // namespace scenario

// NSLog's state, which the test control sets (platform/testing/LogCapture.cpp): the lock each
// line is written under, and the capture that, while set, takes each line's text (without the
// date and process prefix and without a trailing newline) instead of standard error.
#pragma once

#include <functional>
#include <mutex>
#include <string>

struct NSLogState {
  std::mutex lock;
  std::function<void(const std::string& text)> capture;
};
NSLogState& qlx_logState();

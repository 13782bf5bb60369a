// The capture is NSLog's own hook, set under the lock its lines are written under.
#include "platform/testing/LogCapture.h"

#include "platform/foundation/NSLogPrivate.h"

void platform_testing::setLogCapture(LogCapture capture) {
  NSLogState& state = qlx_logState();
  std::lock_guard<std::mutex> guard(state.lock);
  state.capture = std::move(capture);
}

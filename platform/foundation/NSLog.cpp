/*
 * Formats a log message and delivers it as one line, either to the capture function or to standard
 * error. NSLog only wraps its arguments for NSLogv, which does the work under the lock in the
 * shared state.
 */
#include "platform/foundation/NSLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>

#include "platform/foundation/NSFormat.h"
#include "platform/foundation/NSLogPrivate.h"
#include "platform/foundation/NSString.h"

namespace {

std::string processName() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "process";
  // readlink does not terminate its result; the size passed above keeps a byte free for this.
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

NSLogState& qlx_logState() {
  // Never deleted, so logging still works while other static objects are being destroyed at exit.
  static NSLogState* state = new NSLogState();
  return *state;
}

void NSLog(NSString* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  NSLogv(format, arguments);
  va_end(arguments);
}

void NSLogv(NSString* format, va_list arguments) {
  // Formatting comes before the lock because a description method may itself log, and this mutex
  // cannot be taken twice by one thread.
  std::string text = qlx_formatWithObjects(format ? format->UTF8String() : "", arguments);
  if (!text.empty() && text.back() == '\n') text.pop_back();

  NSLogState& state = qlx_logState();
  std::lock_guard<std::mutex> guard(state.lock);
  // The capture runs with the lock held, so it must not call NSLog.
  if (state.capture) {
    state.capture(text);
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char stamp[64];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(stderr, "%s.%03ld %s[%d:%ld] %s\n", stamp, now.tv_nsec / 1000000, processName().c_str(), getpid(),
               static_cast<long>(syscall(SYS_gettid)), text.c_str());
}

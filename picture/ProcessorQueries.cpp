#include "picture/ProcessorQueries.h"

#include <cstdint>
#include <cstring>

#if defined(__APPLE__)
#include <sys/sysctl.h>
#elif defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t kUnknownCacheBytes = size_t{8} << 20;

#if defined(__APPLE__)

// Intel Macs name their L3. Apple's processors name none: the L2 that the performance cores
// share is their last level that the OS describes.
const char* const kLastLevelCacheNames[] = {"hw.l3cachesize", "hw.perflevel0.l2cachesize", "hw.l2cachesize"};

// A sysctl number, which the kernel answers in 4 or 8 bytes; 0 when it has none of that name.
size_t sysctlNumber(const char* name) {
  unsigned char value[sizeof(uint64_t)] = {};
  size_t size = sizeof value;
  if (sysctlbyname(name, value, &size, nullptr, 0) != 0) return 0;
  if (size == sizeof(uint32_t)) {
    uint32_t number;
    std::memcpy(&number, value, sizeof number);
    return number;
  }
  uint64_t number = 0;
  if (size == sizeof number) std::memcpy(&number, value, sizeof number);
  return static_cast<size_t>(number);
}

size_t lastLevelCacheFromOS() {
  for (const char* name : kLastLevelCacheNames) {
    if (const size_t bytes = sysctlNumber(name)) return bytes;
  }
  return 0;
}

#elif defined(__linux__)

// The kernel describes the L3 of the first processor, the cache one core shares with its
// neighbours, in kilobytes ("32768K"); the C library's figure can be the sum over all of them.
size_t lastLevelCacheFromOS() {
  const int file = open("/sys/devices/system/cpu/cpu0/cache/index3/size", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  char text[32];
  const ssize_t length = read(file, text, sizeof text);
  close(file);
  size_t kilobytes = 0;
  for (ssize_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; ++i) kilobytes = 10 * kilobytes + (text[i] - '0');
  return kilobytes * 1024;
}

#else

size_t lastLevelCacheFromOS() { return 0; }

#endif

}  // namespace

bool ProcessorHasAVX2() {
#if defined(__APPLE__)
  // The kernel's word, as the OS documents these names, rather than the compiler's built-in,
  // whose processor model the compiler's own static runtime library would have to bring.
  static const bool has = sysctlNumber("hw.optional.avx2_0") != 0;
#elif defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx2");
#else
  static const bool has = false;
#endif
  return has;
}

size_t LastLevelCacheBytes() {
  static const size_t bytes = [] {
    const size_t fromOS = lastLevelCacheFromOS();
    return fromOS ? fromOS : kUnknownCacheBytes;
  }();
  return bytes;
}

#include "picture/ProcessorQueries.h"

#include <sys/sysctl.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kUnknownCacheBytes = size_t{8} << 20;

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

}  // namespace

bool ProcessorHasAVX2() {
#if defined(__x86_64__)
  // The kernel's word, as the OS documents these names, rather than the compiler's built-in,
  // whose processor model the compiler's own static runtime library would have to bring.
  static const bool has = sysctlNumber("hw.optional.avx2_0") != 0;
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

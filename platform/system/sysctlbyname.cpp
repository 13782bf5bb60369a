// The names of sysctlbyname that the plugin and the frameworks ask, answered as the real OS
// does: the last-level cache from the kernel's description of the first processor, and on
// x86-64 whether AVX2 may run. Any other name is unknown, as hw.l3cachesize is on a processor
// without an L3.
#include <fcntl.h>
#include <sys/sysctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The kernel gives the L3 of cpu0 in kilobytes ("32768K"); none when it describes no L3.
std::optional<int64_t> l3CacheBytes() {
  const int file = open("/sys/devices/system/cpu/cpu0/cache/index3/size", O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  char text[32];
  const ssize_t length = read(file, text, sizeof text);
  close(file);
  int64_t kilobytes = 0;
  ssize_t i = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) kilobytes = 10 * kilobytes + (text[i] - '0');
  if (i == 0) return std::nullopt;
  return kilobytes * 1024;
}

// A value of a known name: its bytes, as the real OS sizes it (a 64-bit cache size, a 32-bit
// flag).
struct Value {
  unsigned char bytes[sizeof(int64_t)];
  size_t size;
};
template <class T>
Value valueOf(T number) {
  Value v{};
  std::memcpy(v.bytes, &number, sizeof number);
  v.size = sizeof number;
  return v;
}

std::optional<Value> lookUp(const char* name) {
  if (std::strcmp(name, "hw.l3cachesize") == 0) {
    static const std::optional<int64_t> bytes = l3CacheBytes();
    if (bytes) return valueOf(*bytes);
  }
#if defined(__x86_64__)
  if (std::strcmp(name, "hw.optional.avx2_0") == 0) {
    static const int32_t has = __builtin_cpu_supports("avx2") ? 1 : 0;
    return valueOf(has);
  }
#endif
  return std::nullopt;
}

int fail(int error) {
  errno = error;
  return -1;
}

}  // namespace

extern "C" int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen) {
  const std::optional<Value> value = name ? lookUp(name) : std::nullopt;
  if (!value) return fail(ENOENT);
  if (newp) return fail(EPERM);
  if (!oldlenp) return 0;
  if (!oldp) {
    *oldlenp = value->size;
    return 0;
  }
  const size_t room = *oldlenp;
  std::memcpy(oldp, value->bytes, room < value->size ? room : value->size);
  if (room < value->size) {
    *oldlenp = room;
    return fail(ENOMEM);
  }
  *oldlenp = value->size;
  return 0;
}

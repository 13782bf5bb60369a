/*
 * Implements host strings as heap records that hold bytes, an encoding number and a reference
 * count starting at one. unlockString deletes the record at zero, and an atomic counter tracks how
 * many exist. The accessors check a magic number first and abort on a mismatch, while null reads
 * as an empty string with encoding 0.
 */
#include "simhost/HostString.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "simhost/strings/HostStrings.h"

struct REALstringStruct {
  uint64_t magic;
  int64_t refCount;
  uint32_t encoding;
  std::string bytes;
};

namespace simhost {

namespace {
constexpr uint64_t kStringMagic = 0x5354524E47514C58ULL;  // "STRNGQLX"
std::atomic<int64_t> liveStrings{0};

REALstringStruct* checked(REALstring s) {
  if (s && s->magic != kStringMagic) {
    std::fprintf(stderr, "simhost: %p is not a live host string\n", static_cast<void*>(s));
    std::abort();
  }
  return s;
}
}  // namespace

REALstring newHostString(const void* bytes, size_t count, uint32_t encoding) {
  auto* s = new REALstringStruct{kStringMagic, 1, encoding, std::string()};
  // The explicit count keeps embedded zero bytes; null or a zero count leaves the string empty.
  if (bytes && count) s->bytes.assign(static_cast<const char*>(bytes), count);
  ++liveStrings;
  return s;
}

void lockString(REALstring s) {
  if (checked(s)) ++s->refCount;
}

void unlockString(REALstring s) {
  if (!checked(s)) return;
  if (--s->refCount == 0) {
    s->magic = 0;
    delete s;
    --liveStrings;
  }
}

int64_t stringRefCount(REALstring s) { return checked(s) ? s->refCount : 0; }

// The reference points into the string itself, so it lasts only while the caller's reference does.
const std::string& stringBytes(REALstring s) {
  static const std::string empty;
  return checked(s) ? s->bytes : empty;
}

uint32_t stringEncoding(REALstring s) { return checked(s) ? s->encoding : 0; }

void setStringEncoding(REALstring s, uint32_t encoding) {
  if (checked(s)) s->encoding = encoding;
}

std::string stringToUtf8(REALstring s) {
  if (!checked(s)) return std::string();
  std::optional<std::string> text = hostStringUtf8(s);
  return text ? *text : s->bytes;
}

int64_t liveStringCount() { return liveStrings.load(); }

}  // namespace simhost

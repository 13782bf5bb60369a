// Arbitrary bytes in arbitrary host encodings, through the plugin's conversions in the simulated
// host: host string -> NSString -> host string, and REALBuildUnicodeString. Checks, for every
// input, that no conversion reads past its bytes (the sanitizers), that whatever comes back is
// the same text, that the 8-bit encodings round-trip, and that nothing is left alive.
//
// Input: byte 0 chooses the encoding (below 0xF0 an index into the table of host encodings,
// else the next four bytes are a raw encoding number), byte 1 whether the host offers ready
// Cocoa strings; the rest is the string's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostapi/Strings.h"
#include "platform/Foundation.h"
#include "platform/corefoundation/CFString.h"
#include "platform/testing/LogCapture.h"
#include "plugin/PluginMain.h"
#include "simhost/Host.h"
#include "simhost/HostString.h"
#include "simhost/Ledger.h"
#include "simhost/strings/HostStrings.h"

namespace {

const uint32_t kEncodings[] = {
    kREALTextEncodingMacRoman,
    kREALTextEncodingUTF16,
    kREALTextEncodingISOLatin1,
    kREALTextEncodingWindowsLatin1,
    kREALTextEncodingASCII,
    kREALTextEncodingUTF8,
    kREALTextEncodingUTF32,
    kREALTextEncodingUnknown,
    0x10000100,
    0x14000100,
    0x18000100,
    0x1C000100,
    0x1234,
};

[[noreturn]] void fail(const char* what, uint32_t encoding) {
  std::fprintf(stderr, "fuzz_strings: %s (encoding 0x%X)\n", what, encoding);
  std::abort();
}

// The UTF-8 text of a Cocoa string up to its first U+0000, as a host string carries it.
std::string textBeforeZero(const NSString* s) {
  std::string text = s->utf8();
  const size_t zero = text.find('\0');
  return zero == std::string::npos ? text : text.substr(0, zero);
}

bool hasUnpairedSurrogate(const NSString* s) {
  const std::u16string& u = s->units();
  for (size_t i = 0; i < u.size(); ++i) {
    if (u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u[i] >= 0xD800 && u[i] <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

bool isEightBit(uint32_t encoding) {
  return encoding == kREALTextEncodingMacRoman || encoding == kREALTextEncodingISOLatin1 ||
         encoding == kREALTextEncodingWindowsLatin1;
}

void checkCrossing(const uint8_t* bytes, size_t count, uint32_t encoding) {
  REALstring original = simhost::newHostString(bytes, count, encoding);
  NSString* cocoa = NewNSString(original);
  if (cocoa) {
    REALstring back = CFString2RBString((CFStringRef)cocoa);
    if (!back) {
      if (cocoa->length() > 0 && !hasUnpairedSurrogate(cocoa) && cocoa->units()[0] != u'\0') {
        fail("a convertible string gave no host string", encoding);
      }
    } else {
      if (simhost::stringEncoding(back) != kREALTextEncodingUTF8) fail("the host string is not UTF-8", encoding);
      if (simhost::stringBytes(back) != textBeforeZero(cocoa)) fail("the text changed on its way back", encoding);
      NSString* again = NewNSString(back);
      if (!again || again->utf8() != simhost::stringBytes(back))
        fail("the UTF-8 host string did not read back", encoding);
      simhost::unlockString(back);
    }
    // The 8-bit encodings have a character for every byte and give each byte back.
    if (isEightBit(encoding) && std::memchr(bytes, 0, count) == nullptr) {
      std::string out(count + 1, '\x55');
      if (!CFStringGetCString((CFStringRef)cocoa, out.data(), static_cast<CFIndex>(count + 1), encoding) ||
          std::memcmp(out.data(), bytes, count) != 0) {
        fail("8-bit text did not round-trip", encoding);
      }
    }
  } else if (isEightBit(encoding) || encoding == kREALTextEncodingUTF16 || encoding == kREALTextEncodingUnknown) {
    fail("bytes in an encoding where every byte is valid gave no string", encoding);
  }
  simhost::unlockString(original);
}

void checkBuild(const uint8_t* bytes, size_t count, uint32_t encoding) {
  REALstring built =
      REALBuildUnicodeString(reinterpret_cast<const char*>(bytes), static_cast<int64_t>(count), encoding);
  if (!built) {
    if (count > 0 && encoding != kREALTextEncodingUTF16) fail("a build with bytes gave nil", encoding);
    return;
  }
  if (count == 0) fail("an empty build gave a string", encoding);
  if (encoding != kREALTextEncodingUTF16 &&
      simhost::stringBytes(built) != std::string(reinterpret_cast<const char*>(bytes), count)) {
    fail("the build changed the bytes", encoding);
  }
  simhost::unlockString(built);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform_testing::setLogCapture([](const std::string&) {});
  simhost::HostConfig config;
  simhost::Host::shared().attach(REALPluginMain, config);
  // The debug lines' formatting runs too.
  simhost::Host::shared().setShared("OverlayQLX", "Debugging", simhost::Value::Bool(true));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint32_t encoding = kEncodings[data[0] % (sizeof kEncodings / sizeof kEncodings[0])];
  size_t skip = 2;
  if (data[0] >= 0xF0) {
    if (size < 6) return 0;
    std::memcpy(&encoding, data + 2, sizeof encoding);
    skip = 6;
  }
  if (data[1] & 1) {
    simhost::answerReadyStringsByConverting();
  } else {
    simhost::answerReadyStringsWith([](REALstring) -> CFStringRef { return nullptr; });
  }
  const uint8_t* bytes = data + skip;
  const size_t count = size - skip;

  const simhost::LedgerCounts before = simhost::Ledger::now();
  {
    NSAutoreleasePoolScope pool;
    checkCrossing(bytes, count, encoding);
    checkBuild(bytes, count, encoding);
  }
  if (!simhost::Host::shared().takeExceptions().empty()) fail("a conversion raised a host exception", encoding);
  const std::string leaked = simhost::Ledger::difference(before, simhost::Ledger::now());
  if (!leaked.empty()) {
    std::fprintf(stderr, "fuzz_strings: ledger: %s\n", leaked.c_str());
    fail("the ledger does not balance", encoding);
  }
  return 0;
}

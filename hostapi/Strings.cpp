#include "hostapi/Strings.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/Errors.h"
#include "hostapi/FreeLater.h"
#include "hostapi/Globals.h"

namespace {

// Host string counts are signed 32-bit.
constexpr int64_t kCountLimit = int64_t(1) << 31;

// CFString2RBString: strings up to this many UTF-16 units convert in a stack buffer of
// kLocalBufferSize bytes (one more than the limit passed, so a terminator always fits); longer
// ones in a heap buffer of kBytesPerUnit bytes per unit.
constexpr CFIndex kLocalBufferUnits = 99;
constexpr size_t kLocalBufferSize = 601;
constexpr CFIndex kLocalBufferLimit = 600;
constexpr CFIndex kBytesPerUnit = 6;

// The encodings NewNSString hands to Core Foundation as bytes without a remark.
bool isCoreFoundationByteEncoding(uint32_t encoding) {
  switch (encoding) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
    case kREALTextEncodingUTF8:
    case kREALTextEncodingUTF32:
      return true;
    default:
      return false;
  }
}

bool allBytesAscii(const char* bytes, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  }
  return true;
}

REALstring buildWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  if (rbversion >= kREALVersion2012) return REALBuildStringWithEncoding(bytes, count, encoding);
  REALstring s = originalREALBuildString(bytes, count);
  if (s) REALSetStringEncoding(s, encoding);
  return s;
}

// UTF-16 bytes become a UTF-16 host string first, then the host converts it to UTF-8; the
// intermediate string is dropped.
REALstring buildUtf16AsUtf8(const char* bytes, int32_t count) {
  REALstring utf16 = nullptr;
  if (rbversion >= kREALVersion2012) {
    utf16 = REALBuildStringWithEncoding(bytes, count, kREALTextEncodingUTF16);
    if (!utf16) return nullptr;
  } else {
    utf16 = originalREALBuildString(bytes, count);
    if (!utf16) {
      QLX_DEBUG("Out of memory in REALBuildUnicodeStringUTF16.");
      return nullptr;
    }
    REALSetStringEncoding(utf16, kREALTextEncodingUTF16);
  }
  rbFreeLater dropIntermediate(&utf16);
  return REALConvertString(utf16, kREALTextEncodingUTF8);
}

REALstring buildUnguarded(const char* bytes, int64_t count, uint32_t encoding) {
  if (!bytes || count <= 0) return nullptr;
  if (count >= kCountLimit) {
    QLX_DEBUG("Count too big for REALBuildUnicodeString.");
    return nullptr;
  }
  const int32_t n = static_cast<int32_t>(count);
  switch (encoding) {
    case kREALTextEncodingMacRoman:
    case kREALTextEncodingISOLatin1:
    case kREALTextEncodingWindowsLatin1:
    case kREALTextEncodingUnknown:
      // Plain ASCII text is labelled ASCII, so that the host treats it as such everywhere.
      return buildWithEncoding(bytes, n, allBytesAscii(bytes, n) ? uint32_t(kREALTextEncodingASCII) : encoding);
    case kREALTextEncodingASCII:
    case kREALTextEncodingUTF8:
      return buildWithEncoding(bytes, n, encoding);
    case kREALTextEncodingUTF16:
      return buildUtf16AsUtf8(bytes, n);
    default:
      QLX_DEBUG("Unknown encoding in REALBuildUnicodeString", encoding);
      return buildWithEncoding(bytes, n, encoding);
  }
}

// Set while a failed build is being reported. Reporting builds the exception's message with
// REALBuildUnicodeString again; if that build fails too, it answers nil without reporting, so
// that a host that keeps failing (out of memory) gets one exception, without a message,
// instead of an endless recursion.
bool reportingBuildFailure = false;

template <class Report>
void reportBuildFailure(Report&& report) {
  reportingBuildFailure = true;
  try {
    report();
  } catch (...) {
    // The host failed while the failure was being raised: nothing more can be reported, and
    // nothing may reach the caller.
  }
  reportingBuildFailure = false;
}

}  // namespace

rbData::rbData(REALstring s) {
  if (!s) return;
  if (REALLockString(s)) string = s;
  data = REALGetStringContents(s, &length);
  if (!data && length != 0) {
    length = 0;
    QLX_DEBUG("data is NULL, so size fixed to zero.");
  }
}

rbData::~rbData() {
  if (string) REALUnlockString(string);
  string = nullptr;
  data = nullptr;
  length = 0;
}

NSString* NewNSString(REALstring s) {
  if (!s) return nil;
  const uint32_t encoding = REALGetStringEncoding(s);
  if (encoding == kREALTextEncodingUnknown) {
    // Text of unknown encoding is read as Mac Roman, without asking the host.
    rbData bytes(s);
    CFStringRef cf = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data),
                                             static_cast<CFIndex>(bytes.length), kCFStringEncodingMacRoman, true);
    return objc_autorelease((NSString*)cf);
  }
  CFStringRef ready = nullptr;
  if (rbversion >= kREALVersion2012) ready = REALCopyStringCFString(s);
  if (!ready) ready = REALGetStringCFString(s);
  if (ready) return objc_autorelease((NSString*)ready);

  rbData bytes(s);
  CFStringRef cf = nullptr;
  if (encoding == kREALTextEncodingUTF16) {
    // Copied out so that the units are aligned whatever the host's bytes are; an odd last
    // byte is no unit and is dropped.
    CFIndex units = bytes.length > 0 ? static_cast<CFIndex>(bytes.length / 2) : 0;
    std::unique_ptr<UniChar[]> characters(units > 0 ? new UniChar[static_cast<size_t>(units)] : nullptr);
    if (units > 0) std::memcpy(characters.get(), bytes.data, static_cast<size_t>(units) * sizeof(UniChar));
    // The units are the machine's own, no external representation: a leading U+FEFF is a
    // character of the text like any other.
    cf = CFStringCreateWithCharacters(kCFAllocatorDefault, characters.get(), units);
  } else {
    if (!isCoreFoundationByteEncoding(encoding)) QLX_DEBUG("other encoding", encoding);
    // An external representation, so that a byte-order mark at the start is honoured.
    cf = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data),
                                 static_cast<CFIndex>(bytes.length), encoding, true);
  }
  return objc_autorelease((NSString*)cf);
}

REALstring CFString2RBString(CFStringRef cf) {
  if (!cf) return nullptr;
  const CFIndex units = CFStringGetLength(cf);
  if (units < 1) return nullptr;
  if (units <= kLocalBufferUnits) {
    char buffer[kLocalBufferSize] = {};
    if (!CFStringGetCString(cf, buffer, kLocalBufferLimit, kCFStringEncodingUTF8)) return nullptr;
    return REALBuildUnicodeString(buffer, static_cast<int64_t>(std::strlen(buffer)), kREALTextEncodingUTF8);
  }
  const size_t size = static_cast<size_t>(units) * kBytesPerUnit;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]());
  if (!buffer) return nullptr;
  if (!CFStringGetCString(cf, buffer.get(), static_cast<CFIndex>(size), kCFStringEncodingUTF8)) return nullptr;
  return REALBuildUnicodeString(buffer.get(), static_cast<int64_t>(strnlen(buffer.get(), size)), kREALTextEncodingUTF8);
}

REALstring REALBuildUnicodeString(const char* bytes, int64_t count, uint32_t encoding) {
  try {
    return buildUnguarded(bytes, count, encoding);
  } catch (const std::exception& e) {
    if (!reportingBuildFailure) reportBuildFailure([&e] { RaiseRuntimeException(e); });
  } catch (...) {
    if (!reportingBuildFailure) {
      reportBuildFailure([] {
        QLX_DEBUG("Unnamed C++ Exception.");
        RaiseException("RuntimeException", "Sorry, but there was an unnamed C++ Exception.");
      });
    }
  }
  return nullptr;
}

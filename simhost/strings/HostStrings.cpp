/*
 * Implements the host's string entries over byte strings that carry an encoding label. Building
 * and relabelling leave the bytes alone, while conversion decodes them to a CFString and encodes
 * that again. The ready-string entry uses the same decoding unless a test has installed a source
 * of its own. Strings of unknown encoding are read as Mac Roman when decoded but keep their label.
 */
#include "simhost/strings/HostStrings.h"

#include <cstring>
#include <map>
#include <vector>

#include "platform/foundation/NSString.h"
#include "simhost/Entries.h"
#include "simhost/HostString.h"

namespace simhost {

namespace {

ReadyStringSource& readySource() {
  // Allocated once and never destroyed, so it remains usable while other statics are torn down at
  // exit. An empty function means the host converts the string itself.
  static auto* source = new ReadyStringSource();
  return *source;
}

int readyRequests = 0;

uint32_t decodingEncoding(REALstring s) {
  const uint32_t encoding = stringEncoding(s);
  return encoding == kREALTextEncodingUnknown ? uint32_t(kREALTextEncodingMacRoman) : encoding;
}

// A new host string of the bytes; the host makes no string of a negative count or of a count
// without bytes.
REALstring build(const char* bytes, int32_t count, uint32_t encoding) {
  // The sign is tested before the cast to size_t, where -1 would become a huge length. A null
  // pointer with a count of 0 passes and gives an empty string.
  if (count < 0 || (!bytes && count > 0)) return nullptr;
  return newHostString(bytes, static_cast<size_t>(count), encoding);
}

REALstring buildString(const char* bytes, int32_t count) { return build(bytes, count, kBuildStringEncoding); }

REALstring buildStringWithEncoding(const char* bytes, int32_t count, uint32_t encoding) {
  return build(bytes, count, encoding);
}

void setEncoding(REALstring s, uint32_t encoding) { setStringEncoding(s, encoding); }

uint32_t getEncoding(REALstring s) { return s ? stringEncoding(s) : uint32_t(kREALTextEncodingUnknown); }

// A string of unknown encoding is relabelled without touching its bytes; any other is decoded
// and encoded again, with "?" for characters the target lacks. Bytes that are not valid in the
// string's own encoding give no string.
REALstring convertString(REALstring s, uint32_t encoding) {
  if (!s) return nullptr;
  const std::string& bytes = stringBytes(s);
  // Must come before the decoding, which would take the bytes for Mac Roman and change them on the
  // way to the new encoding.
  if (stringEncoding(s) == kREALTextEncodingUnknown) return newHostString(bytes.data(), bytes.size(), encoding);
  CFStringRef text = copyHostStringAsCFString(s);
  if (!text) return nullptr;
  if (!CFStringIsEncodingAvailable(encoding)) {
    CFRelease(text);
    return nullptr;
  }
  const CFRange all = CFRangeMake(0, CFStringGetLength(text));
  CFIndex size = 0;
  // With no buffer this call only measures; the second one writes. The Mac Roman byte 8E (é)
  // converted to UTF-8 measures 2 and is written as C3 A9.
  CFStringGetBytes(text, all, encoding, '?', false, nullptr, 0, &size);
  std::vector<UInt8> out(static_cast<size_t>(size));
  CFStringGetBytes(text, all, encoding, '?', false, out.data(), size, &size);
  CFRelease(text);
  return newHostString(out.data(), static_cast<size_t>(size), encoding);
}

// The pointer refers to the string's own bytes, so the caller must not free it or use it after the
// string has gone.
const char* stringGetCString(REALstring s) { return s ? stringBytes(s).c_str() : nullptr; }

// Counts bytes, not characters: é in UTF-8 gives 2. Zero bytes inside the string count as well,
// though a reader of the C string would stop at the first.
int64_t lenB(REALstring s) { return s ? static_cast<int64_t>(stringBytes(s).size()) : 0; }

// Global methods by their exact signature text.
void* loadGlobalMethod(const char*, const char* signature) {
  static const std::map<std::string, void*> methods = {
      {"LenB( s as string ) as integer", reinterpret_cast<void*>(lenB)},
  };
  if (!signature) return nullptr;
  // The match is on the whole text, so a signature with different spacing or capitals gives null.
  auto found = methods.find(signature);
  return found == methods.end() ? nullptr : found->second;
}

const void* getStringCFString(REALstring s, RBBoolean) {
  ++readyRequests;
  // The installed source's answer is passed on unchanged, null included.
  if (readySource()) return readySource()(s);
  return copyHostStringAsCFString(s);
}

}  // namespace

CFStringRef copyHostStringAsCFString(REALstring s) {
  if (!s) return nullptr;
  const std::string& bytes = stringBytes(s);
  // The final false says the bytes are not an external representation, so no byte order mark is
  // expected at the start.
  return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes.data()),
                                 static_cast<CFIndex>(bytes.size()), decodingEncoding(s), false);
}

std::optional<std::string> hostStringUtf8(REALstring s) {
  if (!s) return std::string();
  CFStringRef text = copyHostStringAsCFString(s);
  if (!text) return std::nullopt;
  // The text is copied into out before the CFString that supplied it is released.
  std::string out = ((const NSString*)text)->utf8();
  CFRelease(text);
  return out;
}

// Installing an empty function has the same effect as answerReadyStringsByConverting. Neither call
// resets the request count.
void answerReadyStringsWith(ReadyStringSource source) { readySource() = std::move(source); }
void answerReadyStringsByConverting() { readySource() = nullptr; }
int readyStringRequests() { return readyRequests; }

QLX_HOST_ENTRY("REALBuildString", buildString);
QLX_HOST_ENTRY("REALBuildStringWithEncoding", buildStringWithEncoding);
QLX_HOST_ENTRY("REALSetStringEncoding", setEncoding);
QLX_HOST_ENTRY("REALGetStringEncoding", getEncoding);
QLX_HOST_ENTRY("REALConvertString", convertString);
QLX_HOST_ENTRY("StringGetCString", stringGetCString);
QLX_HOST_ENTRY("REALLoadGlobalMethod", loadGlobalMethod);
QLX_HOST_ENTRY("REALGetStringCFString", getStringCFString);

}  // namespace simhost

// CFString: the same object as NSString (UTF-16 code units), made from and turned into bytes in
// the encodings the host runtime uses. Encoding numbers are Core Foundation's.
#pragma once

#include "platform/corefoundation/CFBase.h"

typedef UInt32 CFStringEncoding;

enum CFStringBuiltInEncodings : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingUnicode = 0x0100,  // UTF-16 in the machine's byte order
  kCFStringEncodingUTF16 = 0x0100,
  kCFStringEncodingISOLatin1 = 0x0201,
  kCFStringEncodingWindowsLatin1 = 0x0500,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
  kCFStringEncodingUTF32 = 0x0C000100,  // UTF-32 in the machine's byte order
  kCFStringEncodingUTF16BE = 0x10000100,
  kCFStringEncodingUTF16LE = 0x14000100,
  kCFStringEncodingUTF32BE = 0x18000100,
  kCFStringEncodingUTF32LE = 0x1C000100,
};
#define kCFStringEncodingInvalidId (0xffffffffU)

extern "C" {
// A new string (+1) from numBytes bytes in the given encoding, or NULL when the bytes are not
// valid in it or the encoding is not one of the above. With isExternalRepresentation, a
// byte-order mark at the start of UTF-16 (kCFStringEncodingUnicode) or UTF-32 bytes decides the
// byte order and is dropped; without one the machine's order applies. A trailing partial
// UTF-16 or UTF-32 unit is ignored. Zero bytes give an empty string.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
// A new string (+1) holding the UTF-16 units as they are.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
// A new string (+1) from zero-terminated bytes, as CFStringCreateWithBytes without an external
// representation.
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
// Length in UTF-16 code units.
CFIndex CFStringGetLength(CFStringRef theString);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
// Writes the text in the encoding followed by one zero byte. Fails (false) when the text and
// the terminator do not fit into bufferSize bytes or a character cannot be encoded; the buffer
// is left as it was then.
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// Converts the characters of the range into the encoding, as many as fit into maxBufLen bytes
// (all of them when buffer is NULL, which only measures) and answers how many characters were
// converted; usedBufLen receives the byte count. A character the encoding lacks is written as
// lossByte, or ends the conversion when lossByte is 0. With isExternalRepresentation the UTF-16
// and UTF-32 encodings without an explicit byte order start with a byte-order mark. A surrogate
// pair is converted whole or not at all.
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
// Whether the encoding number is one this layer converts.
Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding);
}

// A string that lives for the whole process, made once per text (UTF-8), for literals. The
// compiler makes them itself for the real OS, as constant objects of Core Foundation's class.
extern "C" CFStringRef __CFStringMakeConstantString(const char* text);
#if defined(__APPLE__) && defined(__CONSTANT_CFSTRINGS__)
#define CFSTR(text) ((CFStringRef)__builtin___CFStringMakeConstantString("" text ""))
#else
#define CFSTR(text) __CFStringMakeConstantString("" text "")
#endif

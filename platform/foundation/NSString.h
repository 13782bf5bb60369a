// NSString: immutable text of UTF-16 code units. Toll-free bridged: an NSString is the same
// object as a Core Foundation string, so CFRetain and retain count alike, and the two pointer
// types are converted with a plain C cast, (NSString*)cf and (CFStringRef)ns, as code with
// manual reference counting writes it on the real OS. The cast moves no reference (__bridge
// belongs to ARC), it reads the same in C++ and Objective-C++, and it says in one step what no
// single C++ cast can: CFStringRef points to an opaque const struct, NSString* to the class.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/objc/NSObject.h"

class NSString : public NSObject {
 public:
  OBJC_BINDING(NSString)
  NSString* init() { return send<NSString*>(OBJC_SEL("init")); }
  NSString* initWithCharacters(const char16_t* characters, NSUInteger length) {
    return send<NSString*>(OBJC_SEL("initWithCharacters:length:"), characters, length);
  }
  // Invalid UTF-8 gives nil (the receiver is released), as on the real OS.
  NSString* initWithUTF8String(const char* bytes) { return send<NSString*>(OBJC_SEL("initWithUTF8String:"), bytes); }
  // printf-style formatting in which %@ inserts an object's description ("(null)" for nil).
  NSString* initWithFormat(NSString* format, va_list arguments) {
    return send<NSString*>(OBJC_SEL("initWithFormat:arguments:"), format, arguments);
  }
  static NSString* stringWithUTF8String(const char* bytes) {
    return static_cast<NSString*>(objc::sendClass<id>(class_(), OBJC_SEL("stringWithUTF8String:"), bytes));
  }

  NSUInteger length() const { return send<NSUInteger>(OBJC_SEL("length")); }
  char16_t characterAtIndex(NSUInteger index) const { return send<char16_t>(OBJC_SEL("characterAtIndex:"), index); }
  // UTF-8 text, valid while the string lives. Unpaired surrogates become U+FFFD.
  const char* UTF8String() const { return send<const char*>(OBJC_SEL("UTF8String")); }
  BOOL isEqualToString(const NSString* other) const {
    return send<BOOL>(OBJC_SEL("isEqualToString:"), const_cast<NSString*>(other));
  }
  NSString* description() const { return send<NSString*>(OBJC_SEL("description")); }

  // Conveniences built on the messages above: formats written as C literals, and the text as
  // C++ strings.
  NSString* initWithFormat(const char* format, va_list arguments);
  static NSString* stringWithFormat(const char* format, ...);
  std::string utf8() const { return UTF8String(); }
  std::u16string units() const;
};

inline NSString* NSString::initWithFormat(const char* format, va_list arguments) {
  NSString* pattern = NSString::alloc()->initWithUTF8String(format);
  NSString* result = initWithFormat(pattern, arguments);
  objc_release(pattern);
  return result;
}

inline NSString* NSString::stringWithFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  NSString* result = NSString::alloc()->initWithFormat(format, arguments);
  va_end(arguments);
  return objc_autorelease(result);
}

inline std::u16string NSString::units() const {
  std::u16string text(length(), u'\0');
  for (NSUInteger i = 0; i < text.size(); ++i) text[i] = characterAtIndex(i);
  return text;
}

// Converts between UTF-8 and UTF-16; answers false for invalid input.
bool qlx_utf8ToUtf16(const std::string& utf8, std::u16string& out);
std::string qlx_utf16ToUtf8(const std::u16string& utf16);
// Text that is meant to be UTF-8 but may not be (formatted bytes, literals): UTF-8 when it is
// valid, otherwise one UTF-16 unit per byte (ISO Latin 1).
std::u16string qlx_textToUtf16(const std::string& text);

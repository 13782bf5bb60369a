// NSString: immutable text stored as UTF-16 code units. The same object as a Core Foundation
// string (CFStringRef), so CFRetain and retain count alike.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/objc/NSObject.h"

class NSString : public NSObject {
 public:
  OBJC_CLASS_INTERFACE(NSString)
  NSString* initWithCharacters(const char16_t* characters, NSUInteger length);
  // Takes the code units over without copying them.
  NSString* initWithUnits(std::u16string units);
  // Invalid UTF-8 gives nil (the receiver is released), as on the real OS.
  NSString* initWithUTF8String(const char* bytes);

  // printf-style formatting in which %@ inserts an object's description ("(null)" for nil).
  NSString* initWithFormat(const char* format, va_list arguments);

  static NSString* stringWithUTF8String(const char* bytes);
  static NSString* stringWithFormat(const char* format, ...);

  NSUInteger length() const { return units_.size(); }
  char16_t characterAtIndex(NSUInteger index) const { return units_[index]; }
  const std::u16string& units() const { return units_; }
  // UTF-8 text, valid while the string lives. Unpaired surrogates become U+FFFD.
  const char* UTF8String() const;
  std::string utf8() const;
  BOOL isEqualToString(const NSString* other) const { return other && units_ == other->units_; }
  NSString* description() const override;

 private:
  NSString() = default;
  std::u16string units_;
  mutable std::string utf8Cache_;
};

// Converts between UTF-8 and UTF-16; answers false for invalid input.
bool qlx_utf8ToUtf16(const std::string& utf8, std::u16string& out);
std::string qlx_utf16ToUtf8(const std::u16string& utf16);
// Text that is meant to be UTF-8 but may not be (formatted bytes, literals): UTF-8 when it is
// valid, otherwise one UTF-16 unit per byte (ISO Latin 1).
std::u16string qlx_textToUtf16(const std::string& text);

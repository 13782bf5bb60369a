#include "platform/foundation/NSString.h"

#include <cstdarg>
#include <utility>

#include "platform/foundation/NSFormat.h"

OBJC_CLASS_IMPLEMENTATION(NSString, NSObject)

bool qlx_utf8ToUtf16(const std::string& utf8, std::u16string& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    unsigned char lead = s[i];
    char32_t cp;
    size_t extra;
    if (lead < 0x80) {
      cp = lead;
      extra = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      extra = 3;
    } else
      return false;
    if (i + extra >= n && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += extra + 1;
  }
  return true;
}

std::string qlx_utf16ToUtf8(const std::u16string& utf16) {
  std::string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u16string qlx_textToUtf16(const std::string& text) {
  std::u16string units;
  if (qlx_utf8ToUtf16(text, units)) return units;
  units.clear();
  for (unsigned char c : text) units += static_cast<char16_t>(c);
  return units;
}

NSString* NSString::initWithCharacters(const char16_t* characters, NSUInteger length) {
  if (characters && length) units_.assign(characters, characters + length);
  return this;
}

NSString* NSString::initWithUnits(std::u16string units) {
  units_ = std::move(units);
  return this;
}

NSString* NSString::initWithUTF8String(const char* bytes) {
  if (!bytes || !qlx_utf8ToUtf16(bytes, units_)) {
    release();
    return nil;
  }
  return this;
}

NSString* NSString::stringWithUTF8String(const char* bytes) {
  return objc_autorelease(NSString::alloc()->initWithUTF8String(bytes));
}

NSString* NSString::initWithFormat(const char* format, va_list arguments) {
  // Formatted text may hold bytes from %s arguments that are not UTF-8; they are kept, one
  // character each, rather than losing the whole string.
  units_ = qlx_textToUtf16(qlx_formatWithObjects(format, arguments));
  return this;
}

NSString* NSString::stringWithFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  NSString* result = NSString::alloc()->initWithFormat(format, args);
  va_end(args);
  return objc_autorelease(result);
}

const char* NSString::UTF8String() const {
  utf8Cache_ = qlx_utf16ToUtf8(units_);
  return utf8Cache_.c_str();
}

std::string NSString::utf8() const { return qlx_utf16ToUtf8(units_); }

NSString* NSString::description() const { return const_cast<NSString*>(this); }

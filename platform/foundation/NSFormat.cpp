/*
 * Expands a printf-style format into a std::string, adding %@ for objects. The scanner copies
 * plain text, handles %% and %@ itself, and rebuilds any other conversion as a small format of its
 * own. That text goes to appendConversion, which picks the argument's C type, and from there to
 * appendFormatted, which runs snprintf. All of them draw on one va_list, so arguments must be
 * pulled in exactly the order the format names them.
 */
#include "platform/foundation/NSFormat.h"

#include <cstdio>
#include <cstring>

#include "platform/foundation/NSString.h"

namespace {

template <class T>
void appendFormatted(std::string& out, const std::string& conversionText, T value) {
  // The first pass only measures. "%5d" with 42 needs 5 characters, so the buffer gets 6, the last
  // for the terminator that snprintf writes and the append leaves out. A negative result is an
  // error and zero is empty text; both add nothing.
  int needed = std::snprintf(nullptr, 0, conversionText.c_str(), value);
  if (needed <= 0) return;
  std::string piece(static_cast<size_t>(needed) + 1, '\0');
  std::snprintf(piece.data(), piece.size(), conversionText.c_str(), value);
  out.append(piece.data(), static_cast<size_t>(needed));
}

// Formats one conversion with the C library, pulling the argument of the type that the length
// modifier and the conversion name.
void appendConversion(std::string& out, const std::string& conversionText, char conversion, const std::string& length,
                      va_list& args) {
  // h and hh need no case of their own: the caller's short or char was promoted to int, and the
  // modifier left in the text makes snprintf narrow it again.
  bool wide = length == "ll" || length == "j" || length == "q";
  bool word = length == "l" || length == "z" || length == "t";
  switch (conversion) {
    case 'd':
    case 'i':
      if (wide)
        appendFormatted(out, conversionText, va_arg(args, long long));
      else if (word)
        appendFormatted(out, conversionText, va_arg(args, long));
      else
        appendFormatted(out, conversionText, va_arg(args, int));
      return;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      if (wide)
        appendFormatted(out, conversionText, va_arg(args, unsigned long long));
      else if (word)
        appendFormatted(out, conversionText, va_arg(args, unsigned long));
      else
        appendFormatted(out, conversionText, va_arg(args, unsigned));
      return;
    case 'c':
      appendFormatted(out, conversionText, va_arg(args, int));
      return;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      if (length == "L")
        appendFormatted(out, conversionText, va_arg(args, long double));
      else
        appendFormatted(out, conversionText, va_arg(args, double));
      return;
    case 's':
      appendFormatted(out, conversionText, va_arg(args, const char*));
      return;
    case 'p':
      appendFormatted(out, conversionText, va_arg(args, void*));
      return;
    default:
      // An unknown conversion is copied as written, and no value is pulled for it.
      out += conversionText;
      return;
  }
}

void appendObject(std::string& out, NSObject* object) {
  // A nil object and an object whose description is nil both print as "(null)".
  NSString* text = object ? object->description() : nil;
  out += text ? text->utf8() : "(null)";
}

}  // namespace

std::string qlx_formatWithObjects(const char* format, va_list arguments) {
  std::string out;
  if (!format) return out;
  // Reading from a copy leaves the caller's list where it was.
  va_list args;
  va_copy(args, arguments);
  for (const char* p = format; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    const char* start = p++;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    if (*p == '@') {
      appendObject(out, va_arg(args, NSObject*));
      ++p;
      continue;
    }
    // The *p test before each strchr matters: strchr also finds the terminating zero, so without
    // it the scan would run past the end of the format.
    std::string conversionText(1, '%');
    while (*p && std::strchr("-+ #0", *p)) conversionText += *p++;
    // A * is replaced by its argument's digits, since snprintf is later given the value alone:
    // "%*d" with 6 and 42 becomes "%6d" applied to 42.
    auto number = [&]() {
      if (*p == '*') {
        conversionText += std::to_string(va_arg(args, int));
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') conversionText += *p++;
      }
    };
    number();
    if (*p == '.') {
      conversionText += *p++;
      number();
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    // The format ended inside a conversion, so the rest is copied from its percent sign: "50%"
    // stays "50%".
    if (!*p) {
      out += start;
      break;
    }
    char conversion = *p++;
    conversionText += length;
    conversionText += conversion;
    appendConversion(out, conversionText, conversion, length, args);
  }
  va_end(args);
  return out;
}

/*
 * Implements immutable strings as runtime objects holding UTF-16 code units, along with the UTF-8
 * conversions they rest on. Initialisers turn their input into units once; length, indexing and
 * comparison then work on the units directly, and UTF8String encodes them back.
 * qlx_newStringWithUnits and qlx_stringUnits give other code the same state without sending a
 * message for each character.
 */
#include "platform/foundation/NSString.h"

#include <cstdarg>
#include <utility>

#include "platform/foundation/NSFormat.h"
#include "platform/foundation/NSStringPrivate.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

// Decodes strictly, one code point at a time. On failure, out may hold the units decoded before
// the bad byte, so callers must not use it.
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
    // The last continuation byte must lie inside the input: E2 82 alone has extra 2 and n 2, and
    // is rejected before s[2] is read.
    if (i + extra >= n && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Smallest code point that needs each sequence length, indexed by extra. C0 80 decodes to 0,
    // below 0x80, so this overlong form is refused, as are encoded surrogates such as ED A0 80.
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here; its top ten bits give D83D and its low ten bits DE00.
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
    // A high surrogate counts only with a low one after it: D83D DE00 joins to U+1F600, and the
    // extra step of i skips the second half. Any other surrogate is replaced, so the output is
    // valid UTF-8.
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
  // Drops what the failed decode left behind. The bytes 63 61 66 E9 end in a truncated sequence,
  // so they become the four units 0063 0061 0066 00E9. Reading them as unsigned char keeps E9 from
  // being sign-extended to FFE9.
  units.clear();
  for (unsigned char c : text) units += static_cast<char16_t>(c);
  return units;
}

namespace {

struct StringState {
  // The units are the string's value; utf8Cache only owns the bytes that UTF8String hands out.
  std::u16string units;
  std::string utf8Cache;
};

constinit const IvarState<StringState> kState("NSString");

StringState& stateOf(id self) { return kState.of(self); }

id initEmpty(id self, SEL) {
  kState.build(self);
  return self;
}

id initWithCharacters(id self, SEL, const char16_t* characters, NSUInteger length) {
  StringState& state = kState.build(self);
  // Null characters or a zero length leave the string empty rather than failing.
  if (characters && length) state.units.assign(characters, characters + length);
  return self;
}

id initWithUTF8String(id self, SEL, const char* bytes) {
  // The state is built before the input is checked, because the release on failure leads to
  // deallocString, which destroys it. Callers must keep the returned pointer, not the one they
  // sent the message to.
  StringState& state = kState.build(self);
  if (!bytes || !qlx_utf8ToUtf16(bytes, state.units)) {
    static_cast<NSObject*>(self)->release();
    return nil;
  }
  return self;
}

id initWithFormat(id self, SEL, NSString* format, va_list arguments) {
  // Formatted text may hold bytes from %s arguments that are not UTF-8; they are kept, one
  // character each, rather than losing the whole string.
  kState.build(self).units = qlx_textToUtf16(qlx_formatWithObjects(format ? format->UTF8String() : "", arguments));
  return self;
}

id stringWithUTF8String(id cls, SEL, const char* bytes) {
  // Allocating through cls lets a subclass that receives this message get an instance of itself.
  return objc_autorelease(static_cast<NSString*>(objc::sendClass<id>(reinterpret_cast<Class>(cls), OBJC_SEL("alloc")))
                              ->initWithUTF8String(bytes));
}

NSUInteger length(id self, SEL) { return stateOf(self).units.size(); }
char16_t characterAtIndex(id self, SEL, NSUInteger index) { return stateOf(self).units[index]; }

const char* UTF8String(id self, SEL) {
  StringState& state = stateOf(self);
  state.utf8Cache = qlx_utf16ToUtf8(state.units);
  return state.utf8Cache.c_str();
}

BOOL isEqualToString(id self, SEL, NSString* other) {
  // Compares code units without normalising: 00E9 and 0065 0301 both display as é but are not
  // equal. A nil argument gives NO.
  return other && stateOf(self).units == qlx_stringUnits(other) ? YES : NO;
}

// A string describes itself, so %@ inserts its text; no reference is added.
id describeString(id self, SEL) { return self; }

void deallocString(id self, SEL) {
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// These selector strings must match the ones the NSString wrappers send, or the message will not
// reach its function.
Class qlx_registerNSString() {
  return kState.makeClass(
      NSObject::class_(),
      {Function<&initEmpty>("init"), Function<&initWithCharacters>("initWithCharacters:length:"),
       Function<&initWithUTF8String>("initWithUTF8String:"), Function<&initWithFormat>("initWithFormat:arguments:"),
       Function<&length>("length"), Function<&characterAtIndex>("characterAtIndex:"),
       Function<&UTF8String>("UTF8String"), Function<&isEqualToString>("isEqualToString:"),
       Function<&describeString>("description"), Function<&deallocString>("dealloc"),
       ClassFunction<&stringWithUTF8String>("stringWithUTF8String:")});
}

NSString* qlx_newStringWithUnits(std::u16string units) {
  // init attaches an empty state first, which the move then fills before anyone else can see the
  // string.
  NSString* string = NSString::alloc()->init();
  stateOf(string).units = std::move(units);
  return string;
}

// The reference points into the string's own state, so it must not be used after the string is
// freed.
const std::u16string& qlx_stringUnits(const NSString* string) { return stateOf(const_cast<NSString*>(string)).units; }

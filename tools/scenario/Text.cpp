/*
 * Decodes UTF-8 strictly, one character at a time, and builds the checking and quoting of whole
 * texts on that. A length of 0 is the sign for a bad byte, and each caller must handle it before
 * advancing, or its loop would stand still.
 */
#include "tools/scenario/Text.h"

#include <cstdio>

namespace scenario {

namespace {

// The space and the ASCII characters after it show as themselves, up to 0x7F.
bool showsEscaped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xE000 && c < 0xF900) || c >= 0xF0000;
}

const char* namedEscape(char32_t c) {
  switch (c) {
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
  }
}

}  // namespace

// The caller must keep at below text.size(), as the lead byte is read without a test.
Utf8Character utf8CharacterAt(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  // The lead byte gives the length; C0, C1 and F5 to FF begin nothing.
  size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                  : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xF0 && lead < 0xF5 ? 4
                                                : 0;
  if (!length || at + length > text.size()) return {};
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
  // starts as 2, becomes 0x82 and ends as 0x20AC.
  char32_t value = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Indexed by length. E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, and
  // is refused.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || (value >= 0xD800 && value < 0xE000) || value > 0x10FFFF) return {};
  return {value, length};
}

// An empty text passes.
bool isUtf8Text(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = utf8CharacterAt(text, at).length;
    if (!length) return false;
    at += length;
  }
  return true;
}

std::string quotedText(const std::string& text) {
  std::string out = "\"";
  char escape[16];
  for (size_t at = 0; at < text.size();) {
    Utf8Character c = utf8CharacterAt(text, at);
    if (!c.length) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[at]));
      out += escape;
      ++at;
      continue;
    }
    if (const char* named = namedEscape(c.value)) {
      out += named;
    } else if (showsEscaped(c.value)) {
      std::snprintf(escape, sizeof escape, "\\u{%02X}", static_cast<unsigned>(c.value));
      out += escape;
    } else {
      out.append(text, at, c.length);
    }
    at += c.length;
  }
  return out + "\"";
}

}  // namespace scenario

// UTF-8 text as the scenario tool reads and prints it.
#pragma once

#include <cstddef>
#include <string>

namespace scenario {

// The character whose UTF-8 form starts at text[at], and the number of bytes of that form; 0
// bytes when none starts there (a stray or cut-off byte, an overlong form, a surrogate, a
// value beyond U+10FFFF).
struct Utf8Character {
  char32_t value = 0;
  size_t length = 0;
};
Utf8Character utf8CharacterAt(const std::string& text, size_t at);

// Whether the whole text is UTF-8 characters, as every text that becomes a Cocoa string must be.
bool isUtf8Text(const std::string& text);

// The text in quotes as a scenario writes texts (\" and \\), with \r, \n and \t for those
// controls, \u{HEX} for the other characters that would not show as themselves on a terminal
// (the control characters and the private use areas, where the function keys' characters
// lie) and \xHH for a byte that begins no UTF-8 character.
std::string quotedText(const std::string& text);

}  // namespace scenario

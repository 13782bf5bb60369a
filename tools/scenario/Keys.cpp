#include "tools/scenario/Keys.h"

#include <cstdio>

#include "tools/scenario/Text.h"

namespace scenario {

namespace {

// The US keyboard: each key's code, its character, its character with Shift, and what Option
// and Shift-Option make it type (UTF-8; "" where Option makes it a dead key, which types
// nothing until the next key).
struct KeyCap {
  uint16_t code;
  char plain;
  char shifted;
  const char* option;
  const char* shiftOption;
};
constexpr KeyCap kKeyCaps[] = {
    {0, 'a', 'A', "å", "Å"},
    {1, 's', 'S', "ß", "Í"},
    {2, 'd', 'D', "∂", "Î"},
    {3, 'f', 'F', "ƒ", "Ï"},
    {4, 'h', 'H', "˙", "Ó"},
    {5, 'g', 'G', "©", "˝"},
    {6, 'z', 'Z', "Ω", "¸"},
    {7, 'x', 'X', "≈", "˛"},
    {8, 'c', 'C', "ç", "Ç"},
    {9, 'v', 'V', "√", "◊"},
    {11, 'b', 'B', "∫", "ı"},
    {12, 'q', 'Q', "œ", "Œ"},
    {13, 'w', 'W', "∑", "„"},
    {14, 'e', 'E', "", "´"},
    {15, 'r', 'R', "®", "‰"},
    {16, 'y', 'Y', "¥", "Á"},
    {17, 't', 'T', "†", "ˇ"},
    {18, '1', '!', "¡", "⁄"},
    {19, '2', '@', "™", "€"},
    {20, '3', '#', "£", "‹"},
    {21, '4', '$', "¢", "›"},
    {22, '6', '^', "§", "ﬂ"},
    {23, '5', '%', "∞", "ﬁ"},
    {24, '=', '+', "≠", "±"},
    {25, '9', '(', "ª", "·"},
    {26, '7', '&', "¶", "‡"},
    {27, '-', '_', "–", "—"},
    {28, '8', '*', "•", "°"},
    {29, '0', ')', "º", "‚"},
    {30, ']', '}', "‘", "’"},
    {31, 'o', 'O', "ø", "Ø"},
    {32, 'u', 'U', "", "¨"},
    {33, '[', '{', "“", "”"},
    {34, 'i', 'I', "", "ˆ"},
    {35, 'p', 'P', "π", "∏"},
    {37, 'l', 'L', "¬", "Ò"},
    {38, 'j', 'J', "∆", "Ô"},
    {39, '\'', '"', "æ", "Æ"},
    {40, 'k', 'K', "˚", "\uF8FF"},
    {41, ';', ':', "…", "Ú"},
    {42, '\\', '|', "«", "»"},
    {43, ',', '<', "≤", "¯"},
    {44, '/', '?', "÷", "¿"},
    {45, 'n', 'N', "", "˜"},
    {46, 'm', 'M', "µ", "Â"},
    {47, '.', '>', "≥", "˘"},
    {49, ' ', ' ', "\u00A0", "\u00A0"},
    {50, '`', '~', "", "`"},
};

// The keys that type no printing character, with the characters the OS gives their events
// (the function keys' from the private use area) and the flags it sets for them: the arrows
// count as keys of the numeric keypad and as function keys, the keypad's Enter as a keypad key.
constexpr NSEventModifierFlags kFunction = NSEventModifierFlagFunction;
constexpr NSEventModifierFlags kArrow = NSEventModifierFlagFunction | NSEventModifierFlagNumericPad;
struct NamedKey {
  const char* name;
  uint16_t code;
  const char* characters;
  NSEventModifierFlags flags;
};
constexpr NamedKey kNamedKeys[] = {
    {"return", 0x24, "\r", 0},
    {"enter", 0x4C, "\x03", NSEventModifierFlagNumericPad},
    {"tab", 0x30, "\t", 0},
    {"space", 0x31, " ", 0},
    {"delete", 0x33, "\x7f", 0},
    {"escape", 0x35, "\x1b", 0},
    {"forward-delete", 0x75, "\uF728", kFunction},
    {"home", 0x73, "\uF729", kFunction},
    {"end", 0x77, "\uF72B", kFunction},
    {"page-up", 0x74, "\uF72C", kFunction},
    {"page-down", 0x79, "\uF72D", kFunction},
    {"left", 0x7B, "\uF702", kArrow},
    {"right", 0x7C, "\uF703", kArrow},
    {"down", 0x7D, "\uF701", kArrow},
    {"up", 0x7E, "\uF700", kArrow},
    {"f1", 0x7A, "\uF704", kFunction},
    {"f2", 0x78, "\uF705", kFunction},
    {"f3", 0x63, "\uF706", kFunction},
    {"f4", 0x76, "\uF707", kFunction},
    {"f5", 0x60, "\uF708", kFunction},
    {"f6", 0x61, "\uF709", kFunction},
    {"f7", 0x62, "\uF70A", kFunction},
    {"f8", 0x64, "\uF70B", kFunction},
    {"f9", 0x65, "\uF70C", kFunction},
    {"f10", 0x6D, "\uF70D", kFunction},
    {"f11", 0x67, "\uF70E", kFunction},
    {"f12", 0x6F, "\uF70F", kFunction},
};

}  // namespace

bool keyStrokesForText(const std::string& text, std::vector<KeyStroke>& strokes, std::string& error) {
  for (size_t at = 0; at < text.size();) {
    size_t length = utf8CharacterAt(text, at).length;
    if (!length) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "\\x%02X", static_cast<unsigned char>(text[at]));
      error = std::string("type takes UTF-8 text, and the byte ") + byte + " at " + std::to_string(at + 1) +
              " begins no UTF-8 character";
      return false;
    }
    std::string character = text.substr(at, length);
    at += length;
    KeyStroke stroke{character, 0, 0, character};
    bool onTheKeyboard = false;
    for (const KeyCap& k : kKeyCaps) {
      if (length == 1 && (k.plain == character[0] || k.shifted == character[0])) {
        stroke.keyCode = k.code;
        stroke.flags = k.plain == character[0] ? 0 : NSEventModifierFlags(NSEventModifierFlagShift);
        onTheKeyboard = true;
        break;
      }
    }
    for (const NamedKey& k : kNamedKeys) {
      if (!onTheKeyboard && character == k.characters) {
        stroke = KeyStroke{k.characters, k.code, k.flags, k.characters};
        onTheKeyboard = true;
      }
    }
    // Any other character comes as an input method hands it over: an event with that
    // character and key code 0.
    strokes.push_back(stroke);
  }
  return true;
}

bool namedKey(const std::string& name, NSEventModifierFlags flags, KeyStroke& stroke) {
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      stroke = KeyStroke{k.characters, k.code, k.flags | flags, k.characters};
      return true;
    }
  }
  return false;
}

bool characterKey(const std::string& name, NSEventModifierFlags flags, KeyStroke& stroke) {
  if (name.size() != 1) return false;
  for (const KeyCap& k : kKeyCaps) {
    if (name[0] != k.plain && name[0] != k.shifted) continue;
    // A character that needs Shift is typed with it.
    if (name[0] != k.plain) flags |= NSEventModifierFlagShift;
    const bool shift = flags & NSEventModifierFlagShift;
    const char base = shift ? k.shifted : k.plain;
    std::string characters(1, base);
    if (flags & NSEventModifierFlagOption) {
      characters = shift ? k.shiftOption : k.option;
    } else if ((flags & NSEventModifierFlagControl) && ((base >= '@' && base <= '_') || (base >= 'a' && base <= 'z'))) {
      // Control types the control code of a letter and of @ [ \ ] ^ _; Command changes nothing.
      characters = std::string(1, static_cast<char>(base & 0x1F));
    }
    stroke = KeyStroke{characters, k.code, flags, std::string(1, base)};
    return true;
  }
  return false;
}

std::string namedKeyList() {
  std::string out;
  for (const NamedKey& k : kNamedKeys) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

}  // namespace scenario

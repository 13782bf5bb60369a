#include "tools/scenario/Keys.h"

#include <cstring>

namespace scenario {

namespace {

// The US keyboard: each key's code, its character and its character with Shift.
struct KeyCap {
  uint16_t code;
  char plain;
  char shifted;
};
constexpr KeyCap kKeyCaps[] = {
    {0, 'a', 'A'},  {1, 's', 'S'},  {2, 'd', 'D'},   {3, 'f', 'F'},  {4, 'h', 'H'},  {5, 'g', 'G'},   {6, 'z', 'Z'},
    {7, 'x', 'X'},  {8, 'c', 'C'},  {9, 'v', 'V'},   {11, 'b', 'B'}, {12, 'q', 'Q'}, {13, 'w', 'W'},  {14, 'e', 'E'},
    {15, 'r', 'R'}, {16, 'y', 'Y'}, {17, 't', 'T'},  {18, '1', '!'}, {19, '2', '@'}, {20, '3', '#'},  {21, '4', '$'},
    {22, '6', '^'}, {23, '5', '%'}, {24, '=', '+'},  {25, '9', '('}, {26, '7', '&'}, {27, '-', '_'},  {28, '8', '*'},
    {29, '0', ')'}, {30, ']', '}'}, {31, 'o', 'O'},  {32, 'u', 'U'}, {33, '[', '{'}, {34, 'i', 'I'},  {35, 'p', 'P'},
    {37, 'l', 'L'}, {38, 'j', 'J'}, {39, '\'', '"'}, {40, 'k', 'K'}, {41, ';', ':'}, {42, '\\', '|'}, {43, ',', '<'},
    {44, '/', '?'}, {45, 'n', 'N'}, {46, 'm', 'M'},  {47, '.', '>'}, {49, ' ', ' '}, {50, '`', '~'},
};

struct NamedKey {
  const char* name;
  uint16_t code;
  const char* characters;
};
// The arrows type the function-key characters of the private use area (U+F700 to U+F703).
constexpr NamedKey kNamedKeys[] = {
    {"return", 36, "\r"},
    {"tab", 48, "\t"},
    {"space", 49, " "},
    {"delete", 51, "\x7f"},
    {"escape", 53, "\x1b"},
    {"left", 123, "\xef\x9c\x82"},
    {"right", 124, "\xef\x9c\x83"},
    {"down", 125, "\xef\x9c\x81"},
    {"up", 126, "\xef\x9c\x80"},
};

}  // namespace

bool keyStrokesForText(const std::string& text, std::vector<KeyStroke>& strokes, std::string& error) {
  for (char c : text) {
    const KeyCap* cap = nullptr;
    for (const KeyCap& k : kKeyCaps)
      if (k.plain == c || k.shifted == c) cap = &k;
    if (!cap) {
      error = "no key of the keyboard types the byte " + std::to_string(static_cast<unsigned char>(c)) +
              " (type takes the characters of a US keyboard; key takes named keys)";
      return false;
    }
    bool shift = cap->plain != c;
    strokes.push_back(KeyStroke{std::string(1, c), cap->code,
                                shift ? NSEventModifierFlags(NSEventModifierFlagShift) : NSEventModifierFlags(0)});
  }
  return true;
}

bool namedKey(const std::string& name, KeyStroke& stroke) {
  for (const NamedKey& k : kNamedKeys) {
    if (name == k.name) {
      stroke = KeyStroke{k.characters, k.code, 0};
      return true;
    }
  }
  return false;
}

std::string namedKeyList() {
  std::string out;
  for (const NamedKey& k : kNamedKeys) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

}  // namespace scenario

// The keys a scenario's user types: the characters of a US keyboard with their virtual key
// codes (and Shift where the character needs it), what the modifiers make them type, and a few
// named keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/appkit/NSEvent.h"

namespace scenario {

struct KeyStroke {
  std::string characters;
  uint16_t keyCode = 0;
  NSEventModifierFlags flags = 0;
  std::string ignoringModifiers;  // the characters with no modifier but Shift
};

// False, with the reason, when a character is not on the keyboard.
bool keyStrokesForText(const std::string& text, std::vector<KeyStroke>& strokes, std::string& error);
// The named key, or the key that types the character, pressed with the modifiers; false when
// there is no such key.
bool namedKey(const std::string& name, NSEventModifierFlags flags, KeyStroke& stroke);
bool characterKey(const std::string& name, NSEventModifierFlags flags, KeyStroke& stroke);
std::string namedKeyList();

}  // namespace scenario

// Host strings: bytes with an encoding number and a reference count, on the ledger.
#pragma once

#include <cstdint>
#include <string>

#include "sdk/REALplugin.h"

namespace simhost {

// A new host string with one reference for the caller.
REALstring newHostString(const void* bytes, size_t count, uint32_t encoding);
void lockString(REALstring s);
void unlockString(REALstring s);
int64_t stringRefCount(REALstring s);
const std::string& stringBytes(REALstring s);
uint32_t stringEncoding(REALstring s);
void setStringEncoding(REALstring s, uint32_t encoding);
// The text in UTF-8, converted from the string's encoding (the bytes unchanged when they are
// not valid in it).
std::string stringToUtf8(REALstring s);
int64_t liveStringCount();

}  // namespace simhost

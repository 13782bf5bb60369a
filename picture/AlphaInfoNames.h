// Names of the Core Graphics alpha-info values, for debug lines.
#pragma once

#include <cstdint>

// "kCGImageAlphaNone" ... "kCGImageAlphaOnly" for 0 to 7, "other" above.
const char* AlphaInfoName(uint64_t alphaInfo);

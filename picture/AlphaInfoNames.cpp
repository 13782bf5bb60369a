/*
 * Turns an alpha-info value into text by using it as a table index, so the entries must keep the
 * order of CGImageAlphaInfo.
 */
#include "picture/AlphaInfoNames.h"

namespace {

const char* const kAlphaInfoNames[] = {
    "kCGImageAlphaNone",  "kCGImageAlphaPremultipliedLast", "kCGImageAlphaPremultipliedFirst", "kCGImageAlphaLast",
    "kCGImageAlphaFirst", "kCGImageAlphaNoneSkipLast",      "kCGImageAlphaNoneSkipFirst",      "kCGImageAlphaOnly",
};

}  // namespace

const char* AlphaInfoName(uint64_t alphaInfo) {
  // The bound follows the table's length: 7 is the last index, 8 gives "other".
  return alphaInfo < sizeof kAlphaInfoNames / sizeof kAlphaInfoNames[0] ? kAlphaInfoNames[alphaInfo] : "other";
}

// The format codes of an open picture and, in one table, where each code puts the colour
// channels of its 4-byte pixels. Every reader of pixels takes the positions from this table.
#pragma once

#include <cstdint>

#include "platform/coregraphics/CoreGraphics.h"

// Format codes. 1 to 6 are the Core Graphics alpha infos of a bitmap context: alpha last
// (1, 3, 5: red, green, blue at bytes 0, 1, 2) or first (2, 4, 6: at bytes 1, 2, 3). 8 is gd
// true colour: native 0xAARRGGBB words, so blue, green, red at bytes 0, 1, 2.
enum : uint32_t {
  kPictureFormatGDTrueColor = 8,
};

// Byte positions within a pixel, byte 0 first in memory. A mask picture is read through the
// byte that holds red, so a grey mask gives the same value whichever layout it has.
struct PixelChannels {
  uint8_t red, green, blue, mask;
};

struct PictureFormatChannels {
  uint32_t format;
  PixelChannels channels;
};

constexpr PictureFormatChannels kPictureFormatChannels[] = {
    {kCGImageAlphaPremultipliedLast, {0, 1, 2, 0}},
    {kCGImageAlphaPremultipliedFirst, {1, 2, 3, 1}},
    {kCGImageAlphaLast, {0, 1, 2, 0}},
    {kCGImageAlphaFirst, {1, 2, 3, 1}},
    {kCGImageAlphaNoneSkipLast, {0, 1, 2, 0}},
    {kCGImageAlphaNoneSkipFirst, {1, 2, 3, 1}},
    {kPictureFormatGDTrueColor, {2, 1, 0, 2}},
};

// The positions for a format code; null for a code that no reader gives.
constexpr const PixelChannels* PixelChannelsOfFormat(uint32_t format) {
  for (const PictureFormatChannels& row : kPictureFormatChannels) {
    if (row.format == format) return &row.channels;
  }
  return nullptr;
}

static_assert(
    [] {
      for (const PictureFormatChannels& row : kPictureFormatChannels) {
        if (row.channels.mask != row.channels.red) return false;
      }
      return true;
    }(),
    "a mask is read through the byte that holds red");

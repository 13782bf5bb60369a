// The format codes of an open picture and, in one table, where each code puts the colour
// channels of its 4-byte pixels. Every reader of pixels takes the positions from this table.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstdint>

// Format codes.
// - 1 to 6: the Core Graphics alpha info of a bitmap context in the default or the 32Big byte
//   order, whose bytes lie in memory in the order the alpha info names: alpha last (1, 3, 5) has
//   red, green, blue at bytes 0, 1, 2; alpha first (2, 4, 6) at bytes 1, 2, 3.
// - 8: gd true colour, native 0xAARRGGBB words: blue, green, red at bytes 0, 1, 2.
// - 0x2001 to 0x2006: the alpha info with kPictureFormatLittleEndian added, for a context in the
//   32Little byte order: each pixel is one little-endian word in the order the alpha info names,
//   so its bytes lie reversed. Alpha last (0x2001, 0x2003, 0x2005) has red, green, blue at bytes
//   3, 2, 1; alpha first (0x2002, 0x2004, 0x2006) at bytes 2, 1, 0.
constexpr uint32_t kPictureFormatGDTrueColor = 8;
constexpr uint32_t kPictureFormatLittleEndian = kCGBitmapByteOrder32Little;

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
    {kCGImageAlphaPremultipliedLast | kPictureFormatLittleEndian, {3, 2, 1, 3}},
    {kCGImageAlphaPremultipliedFirst | kPictureFormatLittleEndian, {2, 1, 0, 2}},
    {kCGImageAlphaLast | kPictureFormatLittleEndian, {3, 2, 1, 3}},
    {kCGImageAlphaFirst | kPictureFormatLittleEndian, {2, 1, 0, 2}},
    {kCGImageAlphaNoneSkipLast | kPictureFormatLittleEndian, {3, 2, 1, 3}},
    {kCGImageAlphaNoneSkipFirst | kPictureFormatLittleEndian, {2, 1, 0, 2}},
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

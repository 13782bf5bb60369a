// The bitmap layouts the stand-in supports, as one table from (bits, alpha info, byte order) to
// the pixman format that reads the same memory. Internal to the Core Graphics stand-in.
#pragma once

#include <pixman.h>

#include <cstddef>
#include <cstdint>

#include "platform/coregraphics/CoreGraphics.h"

struct CGPixelLayout {
  size_t bitsPerComponent = 0;
  size_t bitsPerPixel = 0;
  CGImageAlphaInfo alphaInfo = kCGImageAlphaNone;
  uint32_t byteOrder = kCGBitmapByteOrderDefault;
  // How pixman reads the memory. For straight (not premultiplied) alpha this is the format with
  // the alpha channel; opaqueFormat is the same layout with the alpha bits ignored.
  pixman_format_code_t format = PIXMAN_a8r8g8b8;
  pixman_format_code_t opaqueFormat = PIXMAN_x8r8g8b8;
  bool straightAlpha = false;
  bool hasColour = true;
  bool contextAllowed = true;

  size_t bytesPerRowFor(size_t width) const { return (width * bitsPerPixel + 7) / 8; }
};

// Finds the layout for the arguments of a context or image; false when not supported.
bool CGFindPixelLayout(size_t bitsPerComponent, size_t bitsPerPixel, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                       bool forContext, CGPixelLayout* out);

// The number of bytes a picture of this layout needs: the last row only up to its last pixel.
// Answers false on overflow.
bool CGNeededBytes(const CGPixelLayout& layout, size_t width, size_t height, size_t bytesPerRow, size_t* out);

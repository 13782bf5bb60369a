// The two pixel conversions of NewNSImage, the masked composition and the opaque copy, from the
// rows of open pictures into a representation's buffer, in bands of rows over the cores. Where
// every row lies is taken from the readers first, so that a band finds its rows from their
// indices alone and touches nothing but pixel memory; the readers' own cursors are left to the
// caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/PictureEditor.h"
#include "picture/PixelKernels.h"

// Where the rows of an open picture lie, as the reader's cursor reaches them: in a bitmap
// bytesPerRow apart from the first, in a gd image through its table of rows. A format no reader
// gives reads every row as one word of zeros that does not advance.
struct PixelRows {
  const uint8_t* base;
  size_t bytesPerRow;
  uint8_t* const* table;
  PixelChannels channels;
  size_t step;

  PixelRowSource row(size_t y) const {
    return PixelRowSource{table ? table[y] : base + y * bytesPerRow, channels, step};
  }
  // The rows' kind, which picks the kernel: channels and step, no row.
  PixelRowSource kind() const { return PixelRowSource{nullptr, channels, step}; }
};

PixelRows RowsOf(const PictureReader& reader);

// A representation's pixels, addressed only as it says: rows bytesPerRow apart, pixels
// bytesPerPixel apart.
struct BitmapTarget {
  uint8_t* data;
  size_t bytesPerRow;
  size_t bytesPerPixel;
};

// What a conversion into the target reads and writes: its rows and the source pictures' pixels.
size_t TouchedBytes(const BitmapTarget& target, size_t width, size_t height, size_t sources);

// Rows 0 to height - 1 of the picture cut by the mask, each by the kernel, in `bands` bands.
struct MaskedConversion {
  PixelRows picture, mask;
  BitmapTarget target;
  size_t width, height;
  MaskedRowKernel kernel;
};
void ComposeMaskedRows(const MaskedConversion& conversion, size_t bands);

// Rows 0 to height - 1 of the picture's colour, each by the kernel, in `bands` bands.
struct OpaqueConversion {
  PixelRows picture;
  BitmapTarget target;
  size_t width, height;
  OpaqueRowKernel kernel;
};
void CopyOpaqueRows(const OpaqueConversion& conversion, size_t bands);

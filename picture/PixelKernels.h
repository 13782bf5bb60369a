// The row kernels of the two pixel conversions, the masked composition and the opaque copy, in
// a scalar reference form and in vector forms for the processors that have them. Every form
// gives the reference's bits. One set is chosen for the process the first time it is asked for:
// the widest the processor runs, unless QLX_PIXEL_KERNELS names another ("reference"; on x86-64
// "sse2" or "avx2", on arm64 "neon"), which tests use to run the reference path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "picture/PictureFormats.h"

// Where a row of 4-byte source pixels lies and where its channels are. A format no reader gives
// reads as a word of zeros that does not advance (step 0). A row the picture lacks is null: every
// kernel writes its pixels as zeros, in the composition whichever of the two rows is missing.
struct PixelRowSource {
  const uint8_t* row;
  PixelChannels channels;
  size_t step;
};

constexpr size_t kSourceBytesPerPixel = 4;
// The packed output pixels: R, G, B, A premultiplied, and R, G, B.
constexpr size_t kMaskedBytesPerPixel = 4;
constexpr size_t kOpaqueBytesPerPixel = 3;

// One row of the masked composition: colour premultiplied by alpha = 255 - mask, then alpha.
using MaskedRowKernel = void (*)(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t outStep,
                                 size_t width);
// One row of the opaque copy: the colour bytes only.
using OpaqueRowKernel = void (*)(PixelRowSource picture, uint8_t* out, size_t outStep, size_t width);

void ComposeMaskedRowReference(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t outStep, size_t width);
void CopyOpaqueRowReference(PixelRowSource picture, uint8_t* out, size_t outStep, size_t width);

// The distinct colour layouts and mask bytes of the format table: the vector kernels are made
// for each of them, and a format pair picks its kernel by their indices.
struct ColourLayouts {
  PixelChannels at[std::size(kPictureFormatChannels)];
  size_t count;
};
struct MaskBytes {
  uint8_t at[std::size(kPictureFormatChannels)];
  size_t count;
};

constexpr ColourLayouts DistinctColourLayouts() {
  ColourLayouts layouts{};
  for (const PictureFormatChannels& row : kPictureFormatChannels) {
    const PixelChannels& c = row.channels;
    bool seen = false;
    for (size_t i = 0; i < layouts.count; ++i) {
      const PixelChannels& s = layouts.at[i];
      seen = seen || (s.red == c.red && s.green == c.green && s.blue == c.blue);
    }
    if (!seen) layouts.at[layouts.count++] = PixelChannels{c.red, c.green, c.blue, c.red};
  }
  return layouts;
}

constexpr MaskBytes DistinctMaskBytes() {
  MaskBytes bytes{};
  for (const PictureFormatChannels& row : kPictureFormatChannels) {
    bool seen = false;
    for (size_t i = 0; i < bytes.count; ++i) seen = seen || bytes.at[i] == row.channels.mask;
    if (!seen) bytes.at[bytes.count++] = row.channels.mask;
  }
  return bytes;
}

constexpr ColourLayouts kColourLayouts = DistinctColourLayouts();
constexpr MaskBytes kMaskBytes = DistinctMaskBytes();
constexpr size_t kMaxColourLayouts = 4, kMaxMaskBytes = 4;
static_assert(kColourLayouts.count <= kMaxColourLayouts && kMaskBytes.count <= kMaxMaskBytes,
              "the kernel tables have room for every layout of the format table");

// The vector kernels of one instruction set, by streaming (stores that bypass the cache), colour
// layout and mask byte; null where a set has none.
struct PixelKernelSet {
  const char* name;
  bool (*available)();
  MaskedRowKernel masked[2][kMaxColourLayouts][kMaxMaskBytes];
  OpaqueRowKernel opaque[2][kMaxColourLayouts];
};

// Every set of this processor's build, the reference (which has no vector kernels) first and the
// widest last.
extern const PixelKernelSet* const kPixelKernelSets[];
extern const size_t kPixelKernelSetCount;
extern const PixelKernelSet kReferencePixelKernels;
#if defined(__x86_64__)
extern const PixelKernelSet kSSE2PixelKernels, kAVX2PixelKernels;
#elif defined(__aarch64__)
extern const PixelKernelSet kNEONPixelKernels;
#endif

// The set of this process, chosen once.
const PixelKernelSet& ActivePixelKernels();

// The kernel of a set for a row of this kind: a vector kernel for a pair of formats of the table
// into packed output pixels, else the reference. touchedBytes is what the whole conversion reads
// and writes. When that is more than half the last-level cache (which the drawing that follows
// and the rest of the system share), the output would leave the cache before it is read again:
// the kernel then streams its stores to memory instead of first reading every output line.
MaskedRowKernel MaskedRowKernelFor(const PixelKernelSet& set, const PixelRowSource& picture, const PixelRowSource& mask,
                                   size_t outStep, size_t touchedBytes);
OpaqueRowKernel OpaqueRowKernelFor(const PixelKernelSet& set, const PixelRowSource& picture, size_t outStep,
                                   size_t touchedBytes);

#include "picture/PixelKernels.h"

#include <Foundation/Foundation.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "picture/PixelMath.h"
#include "picture/ProcessorQueries.h"

namespace {

// A row that a damaged record lacks (a nil entry in a gd image's row table) converts as zero
// pixels: transparent in the composition, whichever of its two rows is missing, and black in the
// opaque copy. The host process goes on.
void zeroPixels(uint8_t* out, size_t outStep, size_t pixelBytes, size_t width) {
  for (size_t x = 0; x < width; ++x, out += outStep) std::memset(out, 0, pixelBytes);
}

}  // namespace

void ComposeMaskedRowReference(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t outStep,
                               size_t width) {
  if (!picture.row || !mask.row) return zeroPixels(out, outStep, kMaskedBytesPerPixel, width);
  const uint8_t* p = picture.row;
  const uint8_t* m = mask.row;
  for (size_t x = 0; x < width; ++x) {
    const uint8_t alpha = static_cast<uint8_t>(255 - m[mask.channels.mask]);
    const uint32_t word =
        PixelPremultiplyRGB(p[picture.channels.red], p[picture.channels.green], p[picture.channels.blue], alpha);
    std::memcpy(out, &word, sizeof word);
    p += picture.step;
    m += mask.step;
    out += outStep;
  }
}

void CopyOpaqueRowReference(PixelRowSource picture, uint8_t* out, size_t outStep, size_t width) {
  if (!picture.row) return zeroPixels(out, outStep, kOpaqueBytesPerPixel, width);
  const uint8_t* p = picture.row;
  for (size_t x = 0; x < width; ++x) {
    out[0] = p[picture.channels.red];
    out[1] = p[picture.channels.green];
    out[2] = p[picture.channels.blue];
    p += picture.step;
    out += outStep;
  }
}

namespace {

bool always() { return true; }

// The index of a source's colour layout or mask byte in the kernel tables; the count when the
// source is not a format of the table.
size_t colourIndex(const PixelRowSource& source) {
  // Vector kernels advance 4 bytes per pixel, so a source with step 0 must be refused here even if
  // its channels match a layout.
  if (source.step != kSourceBytesPerPixel) return kColourLayouts.count;
  const PixelChannels& c = source.channels;
  for (size_t i = 0; i < kColourLayouts.count; ++i) {
    const PixelChannels& l = kColourLayouts.at[i];
    if (l.red == c.red && l.green == c.green && l.blue == c.blue) return i;
  }
  return kColourLayouts.count;
}

size_t maskIndex(const PixelRowSource& source) {
  if (source.step != kSourceBytesPerPixel) return kMaskBytes.count;
  for (size_t i = 0; i < kMaskBytes.count; ++i) {
    if (kMaskBytes.at[i] == source.channels.mask) return i;
  }
  return kMaskBytes.count;
}

// The widest set the processor runs, or the one QLX_PIXEL_KERNELS names. A name of no set this
// processor runs is told once, in the log, and the widest set is used.
const PixelKernelSet& chooseKernels() {
  const char* forced = std::getenv("QLX_PIXEL_KERNELS");
  const PixelKernelSet* widest = &kReferencePixelKernels;
  const PixelKernelSet* named = nullptr;
  char names[64] = "";
  for (size_t i = 0; i < kPixelKernelSetCount; ++i) {
    const PixelKernelSet* set = kPixelKernelSets[i];
    // Skipping comes before the name test, so naming a set the processor can't run leaves named
    // null.
    if (!set->available()) continue;
    // The last available set wins, which relies on kPixelKernelSets running from narrowest to
    // widest.
    widest = set;
    if (forced && std::strcmp(forced, set->name) == 0) named = set;
    std::snprintf(names + std::strlen(names), sizeof names - std::strlen(names), "%s%s", *names ? ", " : "", set->name);
  }
  if (forced && !named)
    NSLog((NSString*)CFSTR("QLX_PIXEL_KERNELS=%s names no pixel kernel set this processor runs (%s): "
                           "%s is used"),
          forced, names, widest->name);
  return named ? *named : *widest;
}

// The result also serves as the first table index: 0 for ordinary stores, 1 for streaming.
bool streams(size_t touchedBytes) { return touchedBytes > LastLevelCacheBytes() / 2; }

}  // namespace

// Its tables are all null, so every lookup in this set ends at the scalar loops.
const PixelKernelSet kReferencePixelKernels = {"reference", always, {}, {}};

// One row per instruction set, the narrowest first; a processor's sets are compiled only for it.
const PixelKernelSet* const kPixelKernelSets[] = {
    &kReferencePixelKernels,
#if defined(__x86_64__)
    &kSSE2PixelKernels,
    &kAVX2PixelKernels,
#elif defined(__aarch64__)
    &kNEONPixelKernels,
#endif
};
const size_t kPixelKernelSetCount = std::size(kPixelKernelSets);

const PixelKernelSet& ActivePixelKernels() {
  // Initialised on the first call, even with several threads; later changes to the environment
  // variable have no effect.
  static const PixelKernelSet& active = chooseKernels();
  return active;
}

MaskedRowKernel MaskedRowKernelFor(const PixelKernelSet& set, const PixelRowSource& picture, const PixelRowSource& mask,
                                   size_t outStep, size_t touchedBytes) {
  const size_t c = colourIndex(picture), m = maskIndex(mask);
  MaskedRowKernel kernel = nullptr;
  // Vector kernels ignore their outStep argument, so only the packed step may reach them. Both
  // indices are checked before use because count marks no match.
  if (c < kColourLayouts.count && m < kMaskBytes.count && outStep == kMaskedBytesPerPixel)
    kernel = set.masked[streams(touchedBytes)][c][m];
  return kernel ? kernel : ComposeMaskedRowReference;
}

OpaqueRowKernel OpaqueRowKernelFor(const PixelKernelSet& set, const PixelRowSource& picture, size_t outStep,
                                   size_t touchedBytes) {
  const size_t c = colourIndex(picture);
  OpaqueRowKernel kernel = nullptr;
  // An output step of 4 fails this test and gets the scalar copy, which leaves each fourth byte
  // untouched.
  if (c < kColourLayouts.count && outStep == kOpaqueBytesPerPixel) kernel = set.opaque[streams(touchedBytes)][c];
  return kernel ? kernel : CopyOpaqueRowReference;
}

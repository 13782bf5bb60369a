// How the vector kernel sets are made (for the files that define them): a set's tables hold one
// kernel per streaming choice, colour layout and mask byte of the format table, each an
// instantiation of the set's kernel templates for those positions behind the test for a missing
// row.
#pragma once

#include <utility>

#include "picture/PixelKernels.h"

// A source moved on by some pixels, for the reference to finish a row the vector loop began.
inline PixelRowSource SkipPixels(PixelRowSource source, size_t pixels) {
  source.row += pixels * kSourceBytesPerPixel;
  return source;
}

// A vector kernel reads its rows whole: a row whose source is missing goes to the reference,
// which writes it as zero pixels.
template <MaskedRowKernel Kernel>
void MaskedRowOfPresentSources(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t outStep,
                               size_t width) {
  if (!picture.row || !mask.row) return ComposeMaskedRowReference(picture, mask, out, outStep, width);
  Kernel(picture, mask, out, outStep, width);
}

template <OpaqueRowKernel Kernel>
void OpaqueRowOfPresentSource(PixelRowSource picture, uint8_t* out, size_t outStep, size_t width) {
  if (!picture.row) return CopyOpaqueRowReference(picture, out, outStep, width);
  Kernel(picture, out, outStep, width);
}

// Kernels<Layout, Mask, Stream> names the set's kernels as static members `masked` and `opaque`.
template <template <size_t, size_t, bool> class Kernels, size_t Layout, size_t... Masks>
constexpr void FillPixelKernelLayout(PixelKernelSet& set, std::index_sequence<Masks...>) {
  ((set.masked[0][Layout][Masks] = MaskedRowOfPresentSources<Kernels<Layout, Masks, false>::masked>), ...);
  ((set.masked[1][Layout][Masks] = MaskedRowOfPresentSources<Kernels<Layout, Masks, true>::masked>), ...);
  set.opaque[0][Layout] = OpaqueRowOfPresentSource<Kernels<Layout, 0, false>::opaque>;
  set.opaque[1][Layout] = OpaqueRowOfPresentSource<Kernels<Layout, 0, true>::opaque>;
}

template <template <size_t, size_t, bool> class Kernels, size_t... Layouts>
constexpr PixelKernelSet MakePixelKernelSet(const char* name, bool (*available)(), std::index_sequence<Layouts...>) {
  PixelKernelSet set{name, available, {}, {}};
  (FillPixelKernelLayout<Kernels, Layouts>(set, std::make_index_sequence<kMaskBytes.count>{}), ...);
  return set;
}

template <template <size_t, size_t, bool> class Kernels>
constexpr PixelKernelSet MakePixelKernelSet(const char* name, bool (*available)()) {
  return MakePixelKernelSet<Kernels>(name, available, std::make_index_sequence<kColourLayouts.count>{});
}

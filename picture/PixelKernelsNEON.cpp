// The vector kernels for arm64: Advanced SIMD (NEON), which every such processor has.
//
// Sixteen pixels at a time. A de-interleaving load puts byte k of every pixel into register k,
// so a colour layout or a mask byte is only the choice of a register, and an interleaving store
// writes the R, G, B, A (or R, G, B) output pixels. The composition multiplies each colour byte
// by alpha into 16 bits and divides by 255 as the x86 kernels do, (v * 0x8081) >> 23:
// PixelDiv255Multiply of picture/PixelMath.h, floor(v / 255) for every product of two bytes.
//
// The interleaving stores have no form that bypasses the cache (the non-temporal store takes a
// pair of registers in memory order), so the set runs the same kernels whether or not the output
// would stream.
//
// The file is empty on other processors, as PixelKernelsX86.cpp is on all but x86-64.
#if defined(__aarch64__)

#include <arm_neon.h>

#include "picture/PixelKernelTables.h"
#include "picture/PixelKernels.h"
#include "picture/PixelMath.h"

namespace {

constexpr size_t kLanes = 16;

// floor(v / 255) of eight products: the high halves of the 32-bit products with the multiplier
// (the odd 16-bit halves, as the lanes lie in memory), shifted by 7 more and narrowed to bytes.
uint8x8_t divide255(uint16x8_t products) {
  const uint16x8_t multiplier = vdupq_n_u16(kPixelDiv255Multiplier);
  const uint32x4_t low = vmull_u16(vget_low_u16(products), vget_low_u16(multiplier));
  const uint32x4_t high = vmull_high_u16(products, multiplier);
  const uint16x8_t quotients = vuzp2q_u16(vreinterpretq_u16_u32(low), vreinterpretq_u16_u32(high));
  return vshrn_n_u16(quotients, kPixelDiv255HighShift);
}

// floor(c * a / 255) of sixteen colour bytes under sixteen alpha bytes.
uint8x16_t premultiply(uint8x16_t colour, uint8x16_t alpha) {
  return vcombine_u8(divide255(vmull_u8(vget_low_u8(colour), vget_low_u8(alpha))),
                     divide255(vmull_high_u8(colour, alpha)));
}

template <size_t Layout, size_t Mask>
void composeMaskedNEON(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t, size_t width) {
  constexpr PixelChannels c = kColourLayouts.at[Layout];
  size_t x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const uint8x16x4_t p = vld4q_u8(picture.row + 4 * x);
    const uint8x16_t alpha = vmvnq_u8(vld4q_u8(mask.row + 4 * x).val[kMaskBytes.at[Mask]]);
    const uint8x16x4_t pixels = {{premultiply(p.val[c.red], alpha), premultiply(p.val[c.green], alpha),
                                  premultiply(p.val[c.blue], alpha), alpha}};
    vst4q_u8(out + 4 * x, pixels);
  }
  ComposeMaskedRowReference(SkipPixels(picture, x), SkipPixels(mask, x), out + 4 * x, kMaskedBytesPerPixel, width - x);
}

template <size_t Layout>
void copyOpaqueNEON(PixelRowSource picture, uint8_t* out, size_t, size_t width) {
  constexpr PixelChannels c = kColourLayouts.at[Layout];
  size_t x = 0;
  for (; x + kLanes <= width; x += kLanes) {
    const uint8x16x4_t p = vld4q_u8(picture.row + 4 * x);
    const uint8x16x3_t colours = {{p.val[c.red], p.val[c.green], p.val[c.blue]}};
    vst3q_u8(out + 3 * x, colours);
  }
  CopyOpaqueRowReference(SkipPixels(picture, x), out + 3 * x, kOpaqueBytesPerPixel, width - x);
}

template <size_t Layout, size_t Mask, bool>
struct NEONKernels {
  static constexpr MaskedRowKernel masked = composeMaskedNEON<Layout, Mask>;
  static constexpr OpaqueRowKernel opaque = copyOpaqueNEON<Layout>;
};

bool hasNEON() { return true; }

}  // namespace

const PixelKernelSet kNEONPixelKernels = MakePixelKernelSet<NEONKernels>("neon", hasNEON);

#endif  // __aarch64__

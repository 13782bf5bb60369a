// The one definition of the arithmetic used when composing premultiplied colour: a colour byte
// times an alpha byte, divided by 255 and truncated. It holds the forms the conversions compute:
// the division itself, which the reference kernels use (the compiler turns it into a multiply and
// vectorises the loop), and the multiply-and-shift form that the vector kernels compute in 16-bit
// lanes. Both must give the same bits over the whole domain (products 0 to 255 x 255);
// tests/pictures checks every input.
#pragma once

#include <cstdint>

// The largest product of two bytes, the end of the domain.
constexpr uint32_t kPixelMaxProduct = 255u * 255u;

// floor(v / 255): the reference, written as the definition.
constexpr uint8_t PixelDiv255Reference(uint32_t v) { return static_cast<uint8_t>(v / 255u); }

// floor(v / 255) as (v x 0x8081) >> 23, in the two steps of a 16-bit lane: the high half of the
// unsigned product with the multiplier, then a shift by 7 more.
constexpr uint16_t kPixelDiv255Multiplier = 0x8081;
constexpr int kPixelDiv255HighShift = 7;
constexpr uint8_t PixelDiv255Multiply(uint32_t v) {
  return static_cast<uint8_t>(((v * kPixelDiv255Multiplier) >> 16) >> kPixelDiv255HighShift);
}

// One premultiplied pixel: the word whose bytes in memory (little-endian) are
// floor(r a / 255), floor(g a / 255), floor(b a / 255), a.
constexpr uint32_t PixelPremultiplyRGB(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<uint32_t>(PixelDiv255Reference(uint32_t{r} * a)) |
         static_cast<uint32_t>(PixelDiv255Reference(uint32_t{g} * a)) << 8 |
         static_cast<uint32_t>(PixelDiv255Reference(uint32_t{b} * a)) << 16 | static_cast<uint32_t>(a) << 24;
}

static_assert(PixelDiv255Multiply(kPixelMaxProduct) == 255 && PixelDiv255Multiply(254) == 0 &&
              PixelDiv255Multiply(255) == 1);
static_assert((PixelPremultiplyRGB(200, 0, 0, 200) & 0xFF) == 156, "truncates, never rounds to nearest");

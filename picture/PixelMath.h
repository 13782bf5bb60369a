// The one definition of the arithmetic used when composing premultiplied colour: a colour byte
// times an alpha byte, divided by 255 and truncated. Every optimised form below must match the
// reference form bit for bit over its whole domain (products 0 to 255 x 255); tests/pictures
// checks every input.
#pragma once

#include <cstdint>

// The largest product of two bytes, the end of the domain.
constexpr uint32_t kPixelMaxProduct = 255u * 255u;

// floor(v / 255): the reference, written as the definition.
constexpr uint8_t PixelDiv255Reference(uint32_t v) { return static_cast<uint8_t>(v / 255u); }

// floor(v / 255) without a division, in 16-bit arithmetic: adding v / 256 and 1 before dividing
// by 256 makes up the difference between 1/256 and 1/255 over the domain. The sum stays below
// 65536, so it also works in 16-bit lanes (at v = 65535, outside the domain, it is one too big).
constexpr uint8_t PixelDiv255(uint32_t v) { return static_cast<uint8_t>((v + 1u + (v >> 8)) >> 8); }

// A colour byte premultiplied by an alpha byte: floor(c * a / 255).
constexpr uint8_t PixelPremultiply(uint8_t colour, uint8_t alpha) {
  return PixelDiv255(static_cast<uint32_t>(colour) * alpha);
}

// One premultiplied pixel: the word whose bytes in memory (little-endian) are
// floor(r a / 255), floor(g a / 255), floor(b a / 255), a. Reference form, byte by byte.
constexpr uint32_t PixelPremultiplyRGBReference(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<uint32_t>(PixelDiv255Reference(uint32_t{r} * a)) |
         static_cast<uint32_t>(PixelDiv255Reference(uint32_t{g} * a)) << 8 |
         static_cast<uint32_t>(PixelDiv255Reference(uint32_t{b} * a)) << 16 | static_cast<uint32_t>(a) << 24;
}

// The same pixel through the shift-and-add division.
constexpr uint32_t PixelPremultiplyRGBShiftAdd(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return static_cast<uint32_t>(PixelDiv255(uint32_t{r} * a)) |
         static_cast<uint32_t>(PixelDiv255(uint32_t{g} * a)) << 8 |
         static_cast<uint32_t>(PixelDiv255(uint32_t{b} * a)) << 16 | static_cast<uint32_t>(a) << 24;
}

// The same pixel with the four products in the 16-bit lanes of one 64-bit word: one multiply
// for all channels (alpha as 255 x a, which divides back to a), the shift-and-add division in
// every lane at once (no lane can carry into the next), then the lanes packed into bytes.
constexpr uint32_t PixelPremultiplyRGBPacked(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull, kOnes = 0x0001000100010001ull;
  const uint64_t lanes = uint64_t{r} | uint64_t{g} << 16 | uint64_t{b} << 32 | uint64_t{255} << 48;
  const uint64_t products = lanes * a;
  const uint64_t quotients = ((products + kOnes + ((products >> 8) & kLow)) >> 8) & kLow;
  const uint64_t pairs = (quotients | quotients >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(pairs | pairs >> 16);
}

// The form the composition uses. All three forms give the same bits; the byte-wise division by
// the constant is the quickest of them in a row loop, because the compiler turns it into a
// multiply and vectorises the loop, which the other two forms hinder (bench/pixels compares
// them with each other and with memcpy).
constexpr uint32_t PixelPremultiplyRGB(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return PixelPremultiplyRGBReference(r, g, b, a);
}

static_assert(PixelDiv255(kPixelMaxProduct) == 255 && PixelDiv255(254) == 0 && PixelDiv255(255) == 1);
static_assert(PixelPremultiply(200, 200) == 156, "truncates, never rounds to nearest");
static_assert(PixelPremultiplyRGBPacked(200, 255, 0, 200) == PixelPremultiplyRGBReference(200, 255, 0, 200));

// The one definition of the arithmetic used when composing premultiplied colour: a colour byte
// times an alpha byte, divided by 255 and truncated. Every optimised path must match the
// reference form bit for bit over its whole domain, 0 to 255 x 255.
#pragma once

#include <cstdint>

// The largest product of two bytes, the end of the domain.
constexpr uint32_t kPixelMaxProduct = 255u * 255u;

// floor(v / 255): the reference, written as the definition.
constexpr uint8_t PixelDiv255Reference(uint32_t v) { return static_cast<uint8_t>(v / 255u); }

// floor(v / 255) without a division: 0x8081 / 2^23 is 1/255 rounded up far enough that the
// error stays below one step for every v up to 65535, which covers the domain.
constexpr uint8_t PixelDiv255(uint32_t v) { return static_cast<uint8_t>((v * 0x8081u) >> 23); }

// A colour byte premultiplied by an alpha byte: floor(c * a / 255).
constexpr uint8_t PixelPremultiply(uint8_t colour, uint8_t alpha) {
  return PixelDiv255(static_cast<uint32_t>(colour) * alpha);
}

static_assert(PixelDiv255(kPixelMaxProduct) == 255 && PixelDiv255(254) == 0 && PixelDiv255(255) == 1);
static_assert(PixelPremultiply(200, 200) == 156, "truncates, never rounds to nearest");

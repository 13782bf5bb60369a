// The division by 255 of premultiplied composition: the reference is the truncating quotient,
// the vector kernels' multiply-and-shift form equals it on every input of the domain, and the
// pixel form premultiplies each colour byte that way and keeps alpha.
#include <gtest/gtest.h>

#include <cmath>

#include "picture/PixelMath.h"

namespace {

TEST(PixelMath, BothDivisionsAreTheTruncatingQuotientOnAllInputs) {
  struct Form {
    const char* name;
    uint8_t (*divide)(uint32_t);
  };
  const Form forms[] = {{"reference", PixelDiv255Reference}, {"multiply and shift", PixelDiv255Multiply}};
  for (const Form& form : forms) {
    uint32_t mismatches = 0, first = 0;
    for (uint32_t v = 0; v <= kPixelMaxProduct; ++v) {
      if (form.divide(v) != static_cast<uint32_t>(std::floor(v / 255.0)) && mismatches++ == 0) first = v;
    }
    EXPECT_EQ(mismatches, 0u) << form.name << ": first mismatch at " << first;
  }
}

// Every colour under every alpha, in each of the three colour places, against the quotient
// computed in floating point.
TEST(PixelMath, PixelFormPremultipliesEveryColourUnderEveryAlpha) {
  uint32_t mismatches = 0;
  for (uint32_t c = 0; c < 256; ++c) {
    for (uint32_t a = 0; a < 256; ++a) {
      const uint8_t r = uint8_t(c), g = uint8_t(255 - c), b = uint8_t(c ^ 0x55);
      const auto premultiplied = [a](uint8_t v) { return static_cast<uint32_t>(std::floor(v * a / 255.0)); };
      const uint32_t expected = premultiplied(r) | premultiplied(g) << 8 | premultiplied(b) << 16 | a << 24;
      if (PixelPremultiplyRGB(r, g, b, uint8_t(a)) != expected && mismatches++ < 5) {
        ADD_FAILURE() << "colour " << c << " alpha " << a;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // 200 x 200 / 255 = 156.86, truncated; bytes in memory R, G, B, A.
  EXPECT_EQ(PixelPremultiplyRGB(200, 10, 255, 128), 0x80800564u);          // 100, 5, 128, 128
  EXPECT_EQ(PixelPremultiplyRGB(200, 1, 17, 200) & 0xFFFFFFu, 0x0D009Cu);  // 156, 0, 13
}

}  // namespace

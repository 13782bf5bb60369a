// The division by 255 of premultiplied composition: the fast form equals the reference on every
// input of the domain, and the reference is the truncating quotient.
#include <gtest/gtest.h>

#include <cmath>

#include "picture/PixelMath.h"

namespace {

TEST(PixelMath, FastDivisionMatchesTheReferenceOnAllInputs) {
  uint32_t mismatches = 0, first = 0;
  for (uint32_t v = 0; v <= kPixelMaxProduct; ++v) {
    if (PixelDiv255(v) != PixelDiv255Reference(v)) {
      if (mismatches++ == 0) first = v;
    }
  }
  EXPECT_EQ(mismatches, 0u) << "first mismatch at " << first;
}

TEST(PixelMath, ReferenceIsTheTruncatingQuotient) {
  for (uint32_t v = 0; v <= kPixelMaxProduct; ++v) {
    ASSERT_EQ(PixelDiv255Reference(v), static_cast<uint32_t>(std::floor(v / 255.0))) << v;
  }
}

TEST(PixelMath, PremultiplyTruncatesEveryProduct) {
  struct Case {
    uint8_t colour, alpha, expected;
  };
  // 200 x 200 / 255 = 156.86 and 255 x 128 / 255 = 128 exactly; 1 x 254 / 255 is below one.
  const Case cases[] = {{200, 200, 156}, {255, 128, 128}, {1, 254, 0}, {255, 255, 255}, {0, 255, 0}, {17, 15, 1}};
  for (const Case& c : cases) EXPECT_EQ(PixelPremultiply(c.colour, c.alpha), c.expected);
}

// Lanes are independent, so the three colour lanes each running through all 256 values under
// every alpha covers the domain of every lane.
TEST(PixelMath, PixelFormsMatchTheReferenceOnAllInputs) {
  struct Form {
    const char* name;
    uint32_t (*premultiply)(uint8_t, uint8_t, uint8_t, uint8_t);
  };
  const Form forms[] = {{"shift-add", PixelPremultiplyRGBShiftAdd},
                        {"packed", PixelPremultiplyRGBPacked},
                        {"in use", PixelPremultiplyRGB}};
  for (const Form& form : forms) {
    uint32_t mismatches = 0;
    for (uint32_t c = 0; c < 256; ++c) {
      for (uint32_t a = 0; a < 256; ++a) {
        const uint8_t r = uint8_t(c), g = uint8_t(255 - c), b = uint8_t(c ^ 0x55), alpha = uint8_t(a);
        if (form.premultiply(r, g, b, alpha) != PixelPremultiplyRGBReference(r, g, b, alpha)) {
          if (mismatches++ < 5) ADD_FAILURE() << form.name << ": colour " << c << " alpha " << a;
        }
      }
    }
    EXPECT_EQ(mismatches, 0u) << form.name;
  }
  const uint32_t word = PixelPremultiplyRGBReference(200, 10, 255, 128);
  EXPECT_EQ(word, 0x80800564u) << "bytes in memory R, G, B, A";  // 100, 5, 128, 128
}

}  // namespace

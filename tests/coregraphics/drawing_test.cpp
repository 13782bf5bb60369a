// Drawing: user space is y-up, images keep their top row on top, scaling fills whole blocks
// without softened edges, blend modes, global alpha, the state stack, transforms and clips.
#include <gtest/gtest.h>

#include <vector>

#include "tests/coregraphics/CGTestSupport.h"
#include "tests/support/PlatformTest.h"

namespace {

using Drawing = PlatformTest;
constexpr CGBitmapInfo kRGBA = kCGImageAlphaPremultipliedLast;

const CGPixelRGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kNone{0, 0, 0, 0};

// A w x h image whose memory row y, column x has colours[y * w + x].
Image imageOf(size_t w, size_t h, const std::vector<CGPixelRGBA>& colours) {
  Context c = makeContext(w, h, kRGBA);
  auto* bytes = static_cast<uint8_t*>(CGBitmapContextGetData(c.get()));
  for (size_t i = 0; i < colours.size(); ++i) std::memcpy(bytes + (i / w) * w * 4 + (i % w) * 4, &colours[i], 4);
  return Image(CGBitmapContextCreateImage(c.get()));
}

TEST_F(Drawing, UserSpaceStartsAtTheBottomRow) {
  Context c = makeContext(4, 3, kRGBA);
  fill(c.get(), CGRectMake(0, 0, 4, 1), 1, 0, 0, 1);
  for (size_t x = 0; x < 4; ++x) {
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 2), kRed);
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 0), kNone);
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 1), kNone);
  }
}

TEST_F(Drawing, ImageTopRowGoesToTheTopOfTheRectangle) {
  Image image = imageOf(1, 2, {kRed, kBlue});
  Context c = makeContext(2, 4, kRGBA);
  CGContextSetInterpolationQuality(c.get(), kCGInterpolationNone);
  CGContextDrawImage(c.get(), CGRectMake(0, 2, 2, 2), image.get());  // the upper half
  for (size_t x = 0; x < 2; ++x) {
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 0), kRed);
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 1), kBlue);
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 2), kNone);
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, 3), kNone);
  }
}

TEST_F(Drawing, NearestScalingMakesWholeBlocks) {
  Image image = imageOf(2, 2, {kRed, kGreen, kBlue, kWhite});
  Context c = makeContext(4, 4, kRGBA);
  CGContextSetInterpolationQuality(c.get(), kCGInterpolationNone);
  CGContextDrawImage(c.get(), CGRectMake(0, 0, 4, 4), image.get());
  const CGPixelRGBA expected[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
  for (size_t row = 0; row < 4; ++row)
    for (size_t x = 0; x < 4; ++x)
      EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, row), expected[row / 2][x / 2]) << x << "," << row;
}

// Interpolated scaling of a uniform image changes nothing, edges included: they are not blended
// with the transparent outside of the image.
TEST_F(Drawing, InterpolatedScalingKeepsEdgesOpaque) {
  const CGPixelRGBA orange{255, 102, 0, 255};
  Image image = imageOf(3, 3, std::vector<CGPixelRGBA>(9, orange));
  Context c = makeContext(9, 7, kRGBA);
  CGContextDrawImage(c.get(), CGRectMake(1, 1, 7, 5), image.get());
  for (size_t row = 0; row < 7; ++row) {
    for (size_t x = 0; x < 9; ++x) {
      const bool inside = x >= 1 && x < 8 && row >= 1 && row < 6;
      EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, row), inside ? orange : kNone) << x << "," << row;
    }
  }
}

TEST_F(Drawing, DownscalingByTwoAveragesNeighbours) {
  // Columns red, blue, red, blue: half size samples between two columns.
  Image image = imageOf(4, 1, {kRed, kBlue, kRed, kBlue});
  Context c = makeContext(2, 1, kRGBA);
  CGContextDrawImage(c.get(), CGRectMake(0, 0, 2, 1), image.get());
  const CGPixelRGBA p = CGBitmapContextGetPixel(c.get(), 0, 0);
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_NEAR(p.b, 128, 1);
  EXPECT_EQ(p.a, 255);
}

TEST_F(Drawing, BlendModesAndGlobalAlpha) {
  struct Case {
    const char* name;
    CGBlendMode mode;
    CGFloat globalAlpha;
    CGPixelRGBA expected;
  };
  // Half-transparent red onto opaque blue.
  const Case cases[] = {
      {"source over", kCGBlendModeNormal, 1, {128, 0, 127, 255}},
      {"copy", kCGBlendModeCopy, 1, {128, 0, 0, 128}},
      {"clear", kCGBlendModeClear, 1, kNone},
      {"copy at half alpha", kCGBlendModeCopy, 0.5, {64, 0, 0, 64}},
  };
  for (const Case& k : cases) {
    Context c = makeContext(2, 1, kRGBA);
    fill(c.get(), CGRectMake(0, 0, 2, 1), 0, 0, 1, 1);
    CGContextSetBlendMode(c.get(), k.mode);
    CGContextSetAlpha(c.get(), k.globalAlpha);
    CGContextSetRGBFillColor(c.get(), 1, 0, 0, 0.5);
    CGContextFillRect(c.get(), CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, 0), k.expected) << k.name;
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 1, 0), kBlue) << k.name << ": outside the rectangle";
  }
}

TEST_F(Drawing, ImagesHonourBlendModeAndGlobalAlpha) {
  Image red = imageOf(1, 1, {kRed});
  Context c = makeContext(1, 1, kRGBA);
  fill(c.get(), CGRectMake(0, 0, 1, 1), 0, 0, 1, 1);
  CGContextSetAlpha(c.get(), 0.5);
  CGContextDrawImage(c.get(), CGRectMake(0, 0, 1, 1), red.get());
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, 0), (CGPixelRGBA{128, 0, 127, 255}));
  CGContextSetBlendMode(c.get(), kCGBlendModeCopy);
  CGContextDrawImage(c.get(), CGRectMake(0, 0, 1, 1), red.get());
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, 0), (CGPixelRGBA{128, 0, 0, 128}));
}

TEST_F(Drawing, ClearRectZeroesWhateverTheBlendMode) {
  Context c = makeContext(2, 2, static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder32Little);
  fill(c.get(), CGRectMake(0, 0, 2, 2), 1, 1, 1, 1);
  CGContextSetBlendMode(c.get(), kCGBlendModeNormal);
  CGContextClearRect(c.get(), CGRectMake(1, 0, 1, 2));
  for (size_t row = 0; row < 2; ++row) {
    EXPECT_EQ(rawPixel(c.get(), 1, row), (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, row), kWhite);
  }
}

TEST_F(Drawing, StateStackRestoresColourTransformAndClip) {
  Context c = makeContext(4, 4, kRGBA);
  CGContextSetBlendMode(c.get(), kCGBlendModeCopy);
  CGContextSetRGBFillColor(c.get(), 0, 1, 0, 1);
  CGContextSaveGState(c.get());
  CGContextSetRGBFillColor(c.get(), 1, 0, 0, 1);
  CGContextTranslateCTM(c.get(), 2, 2);
  CGContextClipToRect(c.get(), CGRectMake(0, 0, 1, 1));
  CGContextFillRect(c.get(), CGRectMake(0, 0, 4, 4));  // clipped to the one pixel at (2, 2)
  CGContextRestoreGState(c.get());
  CGContextFillRect(c.get(), CGRectMake(0, 0, 1, 1));  // green, untranslated, unclipped
  for (size_t row = 0; row < 4; ++row) {
    for (size_t x = 0; x < 4; ++x) {
      CGPixelRGBA expected = kNone;
      if (x == 2 && row == 1) expected = kRed;
      if (x == 0 && row == 3) expected = kGreen;
      EXPECT_EQ(CGBitmapContextGetPixel(c.get(), x, row), expected) << x << "," << row;
    }
  }
  EXPECT_TRUE(CGRectEqualToRect(CGContextGetClipBoundingBox(c.get()), CGRectMake(0, 0, 4, 4)));
}

TEST_F(Drawing, ScaledAndFlippedTransforms) {
  Context c = makeContext(4, 4, kRGBA);
  CGContextSetInterpolationQuality(c.get(), kCGInterpolationNone);
  // A flipped coordinate system, as a view with its origin at the top left uses.
  CGContextTranslateCTM(c.get(), 0, 4);
  CGContextScaleCTM(c.get(), 2, -2);
  fill(c.get(), CGRectMake(0, 0, 1, 1), 1, 0, 0, 1);  // the top-left 2 x 2 block
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, 0), kRed);
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 1, 1), kRed);
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 2, 0), kNone);
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, 2), kNone);
  // An image in the flipped system comes out upside down, as on the real OS.
  Image image = imageOf(1, 2, {kGreen, kBlue});
  CGContextDrawImage(c.get(), CGRectMake(1, 0, 1, 2), image.get());
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 2, 0), kBlue);
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 3, 3), kGreen);
}

TEST_F(Drawing, StraightAlphaContextsComposeAndStoreStraightColour) {
  Context c = makeContext(1, 1, kCGImageAlphaLast);
  fill(c.get(), CGRectMake(0, 0, 1, 1), 0, 0, 1, 0.5);
  fill(c.get(), CGRectMake(0, 0, 1, 1), 1, 0, 0, 0.5, kCGBlendModeNormal);
  // Premultiplied: (128, 0, 64, 192); stored straight: 128 * 255 / 192 and 64 * 255 / 192.
  EXPECT_EQ(rawPixel(c.get(), 0, 0), (std::array<uint8_t, 4>{170, 0, 85, 192}));
}

}  // namespace

namespace {

// An image of noise in a 32-bit layout (the bytes need not be valid premultiplied colour: a copy
// only moves them).
Image noiseImage(size_t w, size_t h, CGBitmapInfo info, uint32_t seed) {
  Context c = makeContext(w, h, info);
  auto* bytes = static_cast<uint8_t*>(CGBitmapContextGetData(c.get()));
  for (size_t i = 0; i < CGBitmapContextGetBytesPerRow(c.get()) * h; ++i)
    bytes[i] = static_cast<uint8_t>((i + seed) * 2654435761u >> 13);
  return Image(CGBitmapContextCreateImage(c.get()));
}

}  // namespace

// A copy of an image pixel for pixel moves its channels between any two 8-bit premultiplied
// layouts (the source's alpha 255 where it has none) and touches nothing outside the rectangle;
// a rectangle of another size, or a fractional offset, is drawn as before.
TEST_F(Drawing, CopyPixelForPixelBetweenEveryPremultipliedLayout) {
  const CGBitmapInfo orders[] = {kCGBitmapByteOrderDefault, kCGBitmapByteOrder32Big, kCGBitmapByteOrder32Little};
  const CGBitmapInfo sources[] = {kCGImageAlphaPremultipliedFirst, kCGImageAlphaPremultipliedLast,
                                  kCGImageAlphaNoneSkipFirst, kCGImageAlphaNoneSkipLast};
  const CGBitmapInfo targets[] = {kCGImageAlphaPremultipliedFirst, kCGImageAlphaPremultipliedLast};
  for (CGBitmapInfo fromOrder : orders) {
    for (CGBitmapInfo from : sources) {
      Image image = noiseImage(21, 5, from | fromOrder, from * 7 + fromOrder);
      for (CGBitmapInfo toOrder : orders) {
        for (CGBitmapInfo to : targets) {
          SCOPED_TRACE(testing::Message() << "from " << (from | fromOrder) << " to " << (to | toOrder));
          Context c = makeContext(25, 8, to | toOrder);
          fill(c.get(), CGRectMake(0, 0, 25, 8), 0, 0.5, 1, 1);
          CGContextSetBlendMode(c.get(), kCGBlendModeCopy);
          CGContextDrawImage(c.get(), CGRectMake(3, 1, 21, 5), image.get());
          for (size_t row = 0; row < 8; ++row) {
            for (size_t x = 0; x < 25; ++x) {
              const bool inside = x >= 3 && x < 24 && row >= 2 && row < 7;
              CGPixelRGBA expected =
                  inside ? CGImageGetPixel(image.get(), x - 3, row - 2) : CGPixelRGBA{0, 128, 255, 255};
              ASSERT_EQ(CGBitmapContextGetPixel(c.get(), x, row), expected) << "at " << x << ", row " << row;
            }
          }
        }
      }
    }
  }
}

// A fill of zeros is skipped only while the context knows every byte is zero: after its memory
// was handed out, or anything was drawn, the fill runs again.
TEST_F(Drawing, ClearingAgainAfterTheMemoryWasWrittenOrDrawnInto) {
  Context c =
      makeContext(8, 4, static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little);
  const CGRect whole = CGRectMake(0, 0, 8, 4);
  // A pointer kept from before the clears, as a program may keep one.
  auto* memory = static_cast<uint8_t*>(CGBitmapContextGetData(c.get()));
  CGContextClearRect(c.get(), whole);
  memory[5] = 0xFF;
  CGContextClearRect(c.get(), whole);
  EXPECT_EQ(rawPixel(c.get(), 1, 0)[1], 0);
  memory[5] = 0xFF;
  fill(c.get(), whole, 0, 0, 0, 0);
  EXPECT_EQ(rawPixel(c.get(), 1, 0)[1], 0) << "a copy of transparent black is a fill of zeros too";

  std::vector<uint8_t> given(8 * 4 * 4, 0);
  Context over = makeContext(8, 4, kCGImageAlphaPremultipliedLast, 32, given.data());
  CGContextClearRect(over.get(), whole);
  given[6] = 0xFF;
  CGContextClearRect(over.get(), whole);
  EXPECT_EQ(given[6], 0) << "memory the caller gave is the caller's to write";
  given[6] = 0xFF;
  EXPECT_EQ(CGBitmapContextGetPixel(over.get(), 1, 0).b, 255) << "read as the caller wrote it";

  Context fresh = makeContext(8, 4, kCGImageAlphaPremultipliedLast);
  CGContextClearRect(fresh.get(), whole);
  fill(fresh.get(), CGRectMake(0, 0, 2, 2), 1, 0, 0, 1, kCGBlendModeNormal);
  fill(fresh.get(), whole, 0, 0, 0, 0);
  EXPECT_EQ(CGBitmapContextGetPixel(fresh.get(), 0, 3), kNone);

  // A clear over a drawn context reads back as zeros, before and after a drawing over part of it.
  fill(fresh.get(), whole, 0, 1, 0, 1);
  CGContextClearRect(fresh.get(), whole);
  EXPECT_EQ(CGBitmapContextGetPixel(fresh.get(), 7, 0), kNone);
  fill(fresh.get(), whole, 0, 1, 0, 1);
  CGContextClearRect(fresh.get(), whole);
  fill(fresh.get(), CGRectMake(0, 0, 1, 1), 1, 0, 0, 1);
  EXPECT_EQ(CGBitmapContextGetPixel(fresh.get(), 0, 3), kRed);
  EXPECT_EQ(CGBitmapContextGetPixel(fresh.get(), 7, 0), kNone);
  Image drawnOver = imageOf(1, 1, {kBlue});
  fill(fresh.get(), whole, 0, 1, 0, 1);
  CGContextClearRect(fresh.get(), whole);
  CGContextSetBlendMode(fresh.get(), kCGBlendModeCopy);
  CGContextDrawImage(fresh.get(), CGRectMake(2, 2, 1, 1), drawnOver.get());
  EXPECT_EQ(CGBitmapContextGetPixel(fresh.get(), 2, 1), kBlue);
  EXPECT_EQ(CGBitmapContextGetPixel(fresh.get(), 7, 3), kNone) << "a copy over part of it writes the clear first";
}

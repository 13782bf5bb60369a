// Images: made from contexts (a copy of the pixels) or from caller bytes of any row length,
// refused when the bytes are too few, and masked by an image whose red is an inverse alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/coregraphics/CGTestSupport.h"
#include "tests/support/PlatformTest.h"

namespace {

using Images = PlatformTest;

// Builds an image of 8-bit components over a copy of the bytes, so the vector may change or go
// afterwards. The image keeps its own hold on the provider, which is why both local references are
// released here whether or not the creation succeeded. A refused creation comes back as an empty
// Image, which the callers test as a boolean.
Image imageFromBytes(const std::vector<uint8_t>& bytes, size_t width, size_t height, size_t bitsPerPixel,
                     size_t bytesPerRow, CGBitmapInfo info) {
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
  Image image(CGImageCreate(width, height, 8, bitsPerPixel, bytesPerRow, space, info, provider, nullptr, false,
                            kCGRenderingIntentDefault));
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(space);
  return image;
}

TEST_F(Images, ContextImageIsACopyThatOutlivesTheContext) {
  Context c =
      makeContext(4, 3, static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little, 32);
  ASSERT_TRUE(c);
  fill(c.get(), CGRectMake(0, 0, 4, 3), 0, 0, 1, 1);
  Image image(CGBitmapContextCreateImage(c.get()));
  ASSERT_TRUE(image);
  EXPECT_EQ(CGImageGetWidth(image.get()), 4u);
  EXPECT_EQ(CGImageGetHeight(image.get()), 3u);
  EXPECT_EQ(CGImageGetBitsPerComponent(image.get()), 8u);
  EXPECT_EQ(CGImageGetBitsPerPixel(image.get()), 32u);
  // Four pixels of 4 bytes need only 16, so 32 shows that the image keeps the padded row length of
  // its context.
  EXPECT_EQ(CGImageGetBytesPerRow(image.get()), 32u);
  EXPECT_EQ(CGImageGetAlphaInfo(image.get()), kCGImageAlphaPremultipliedFirst);
  EXPECT_EQ(CGImageGetBitmapInfo(image.get()),
            static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little);

  // Painting the context red and then dropping it would show in the image if the two shared
  // pixels. The corner pixel must still be the blue of the first fill, reported as R, G, B, A
  // although the layout stores blue first in memory.
  fill(c.get(), CGRectMake(0, 0, 4, 3), 1, 0, 0, 1);
  c.reset();
  EXPECT_EQ(CGImageGetPixel(image.get(), 3, 2), (CGPixelRGBA{0, 0, 255, 255}));
}

// 24-bit rows of 9 bytes (not whole words) are read through an aligned copy.
TEST_F(Images, OddRowLengthsAreReadPixelByPixel) {
  const size_t width = 3, height = 2, row = 9;
  // The 18 bytes count up from 10 to 27, so no two are equal and a read at a wrong offset, row or
  // channel can't pass by chance.
  std::vector<uint8_t> bytes(row * height);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(10 + i);
  Image image = imageFromBytes(bytes, width, height, 24, row, kCGImageAlphaNone);
  ASSERT_TRUE(image);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* p = &bytes[y * row + x * 3];
      // The layout has no alpha, so every pixel must read as opaque.
      EXPECT_EQ(CGImageGetPixel(image.get(), x, y), (CGPixelRGBA{p[0], p[1], p[2], 255})) << x << "," << y;
    }
  }
  // Drawn 1:1 into a context, the pixels land unchanged (top row on top).
  Context c = makeContext(width, height, kCGImageAlphaPremultipliedLast);
  CGContextDrawImage(c.get(), CGRectMake(0, 0, width, height), image.get());
  // Pixel (2, 1) starts at byte 1 * 9 + 2 * 3 = 15, so its colour must be 25, 26, 27. Reading the
  // raw bytes checks the stored order as well as the values.
  EXPECT_EQ(rawPixel(c.get(), 2, 1), (std::array<uint8_t, 4>{bytes[15], bytes[16], bytes[17], 255}));
}

TEST_F(Images, StraightAlphaIsPremultipliedWhenRead) {
  const std::vector<uint8_t> bytes = {128, 255, 102, 0};  // alpha first, then R, G, B
  Image image = imageFromBytes(bytes, 1, 1, 32, 4, kCGImageAlphaFirst);
  ASSERT_TRUE(image);
  // Each colour is scaled by alpha 128 / 255: 255 becomes 128, 102 becomes 51 (51.2 rounded) and 0
  // stays 0.
  EXPECT_EQ(CGImageGetPixel(image.get(), 0, 0), (CGPixelRGBA{128, 51, 0, 128}));
}

TEST_F(Images, BadArgumentsAreRefused) {
  // The full picture takes 4 * 2 * 4 = 32 bytes and this holds 31. The push_back below supplies
  // the last one, so the same call then succeeds, and the later refusals can't be put down to
  // missing data.
  std::vector<uint8_t> bytes(4 * 4 * 2 - 1);  // one byte short of 4 x 2 pixels
  EXPECT_FALSE(imageFromBytes(bytes, 4, 2, 32, 16, kCGImageAlphaPremultipliedLast));
  bytes.push_back(0);
  EXPECT_TRUE(imageFromBytes(bytes, 4, 2, 32, 16, kCGImageAlphaPremultipliedLast));
  EXPECT_FALSE(imageFromBytes(bytes, 4, 2, 32, 12, kCGImageAlphaPremultipliedLast)) << "row shorter than pixels";
  // Rows of 12 bytes are long enough for four 24-bit pixels, so the alpha, which has no room in 24
  // bits, is the only reason left to refuse.
  EXPECT_FALSE(imageFromBytes(bytes, 4, 2, 24, 12, kCGImageAlphaPremultipliedLast)) << "24 bits with alpha";
  EXPECT_FALSE(imageFromBytes(bytes, 0, 2, 32, 16, kCGImageAlphaPremultipliedLast)) << "zero width";

  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(bytes.data(), bytes.size());
  // The other arguments match the accepted call above, so the decode array alone causes the first
  // refusal and the null provider the second.
  const CGFloat decode[8] = {};
  EXPECT_EQ(CGImageCreate(4, 2, 8, 32, 16, space, kCGImageAlphaPremultipliedLast, provider, decode, false,
                          kCGRenderingIntentDefault),
            nullptr);
  EXPECT_EQ(CGImageCreate(4, 2, 8, 32, 16, space, kCGImageAlphaPremultipliedLast, nullptr, nullptr, false,
                          kCGRenderingIntentDefault),
            nullptr);
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(space);
}

TEST_F(Images, ProviderHandsItsBytesBackWhenTheImageGoes) {
  struct Seen {
    int calls = 0;
    const void* data = nullptr;
  } seen;
  // The provider refers to these bytes without copying them, so they have to outlive the image. On
  // a little-endian machine 0xFF0000FF lies in memory as FF 00 00 FF, which is opaque red in this
  // layout.
  static uint32_t pixels[2] = {0xFF0000FFu, 0xFF00FF00u};
  // The callback is a plain C function pointer, so the lambda can't capture; the record travels
  // through the info argument instead.
  CGDataProviderRef provider =
      CGDataProviderCreateWithData(&seen, pixels, sizeof pixels, [](void* info, const void* data, size_t) {
        auto* s = static_cast<Seen*>(info);
        ++s->calls;
        s->data = data;
      });
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(2, 1, 8, 32, 8, space, kCGImageAlphaPremultipliedLast, provider, nullptr, false,
                                   kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  // From here the image holds the only reference to the provider, so the callback may run only
  // when the image itself goes.
  CGDataProviderRelease(provider);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(CGImageGetDataProvider(image), provider);
  EXPECT_EQ(seen.calls, 0) << "the image keeps its provider";
  EXPECT_EQ(CGImageGetPixel(image, 0, 0), (CGPixelRGBA{255, 0, 0, 255}));
  // An extra retain and its release cancel out. Only the release that matches the creation frees
  // the image, and with it the provider.
  CGImageRetain(image);
  CGImageRelease(image);
  EXPECT_EQ(seen.calls, 0);
  CGImageRelease(image);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.data, pixels);
}

// A value painted into the mask and the alpha it must produce, 255 minus the value: 64 gives 191.
struct MaskCase {
  uint8_t maskValue;
  uint8_t alpha;
};

// A mask of four pixels (one value each) in several layouts: whatever the layout, the red byte
// decides, as 255 minus it.
TEST_F(Images, MaskRedIsAnInverseAlphaInEveryLayout) {
  const MaskCase values[] = {{0, 255}, {127, 128}, {255, 0}, {64, 191}};
  // The layouts put red at different byte positions, and two of them carry an alpha of their own,
  // which must not take part in the masking.
  const CGBitmapInfo maskLayouts[] = {
      kCGImageAlphaNoneSkipLast, static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder32Little,
      kCGImageAlphaFirst, kCGImageAlphaPremultipliedLast};
  Context picture = makeContext(4, 1, kCGImageAlphaPremultipliedLast);
  // Red 200, green 255 and blue 0 differ, so a swapped channel shows in the result.
  fill(picture.get(), CGRectMake(0, 0, 4, 1), 200.0 / 255, 1, 0, 1);
  Image colour(CGBitmapContextCreateImage(picture.get()));
  for (CGBitmapInfo layout : maskLayouts) {
    Context mask = makeContext(4, 1, layout);
    ASSERT_TRUE(mask);
    for (size_t i = 0; i < 4; ++i) {
      // Grey, opaque: equal components, so any layout's red holds the value.
      const CGFloat v = values[i].maskValue / 255.0;
      fill(mask.get(), CGRectMake(i, 0, 1, 1), v, v, v, 1);
    }
    Image maskImage(CGBitmapContextCreateImage(mask.get()));
    Image masked(CGImageCreateWithMask(colour.get(), maskImage.get()));
    ASSERT_TRUE(masked);
    Context out = makeContext(4, 1, kCGImageAlphaPremultipliedLast);
    CGContextDrawImage(out.get(), CGRectMake(0, 0, 4, 1), masked.get());
    for (size_t i = 0; i < 4; ++i) {
      const uint8_t a = values[i].alpha;
      // The output is premultiplied, so full green equals the alpha and red is scaled by it: for
      // alpha 191, 200 * 191 / 255 = 149.8, rounded to 150.
      const CGPixelRGBA expected{static_cast<uint8_t>(std::lround(200.0 * a / 255)), a, 0, a};
      EXPECT_EQ(CGBitmapContextGetPixel(out.get(), i, 0), expected)
          << "layout " << layout << " value " << int(values[i].maskValue);
    }
  }
}

TEST_F(Images, MaskMustMatchInSizeAndHaveColour) {
  Context a = makeContext(4, 2, kCGImageAlphaPremultipliedLast);
  Context b = makeContext(4, 3, kCGImageAlphaPremultipliedLast);
  Context alphaOnly = makeContext(4, 2, kCGImageAlphaOnly);
  // The second image differs from the first only in height, 3 against 2. The third has the right
  // size but holds alpha alone, so there is no red to read.
  Image ia(CGBitmapContextCreateImage(a.get())), ib(CGBitmapContextCreateImage(b.get()));
  Image ic(CGBitmapContextCreateImage(alphaOnly.get()));
  EXPECT_FALSE(Image(CGImageCreateWithMask(ia.get(), ib.get())));
  EXPECT_FALSE(Image(CGImageCreateWithMask(ia.get(), ic.get())));
  EXPECT_FALSE(Image(CGImageCreateWithMask(ia.get(), nullptr)));
  // An image may serve as its own mask, and the result keeps its size.
  Image ok(CGImageCreateWithMask(ia.get(), ia.get()));
  ASSERT_TRUE(ok);
  EXPECT_EQ(CGImageGetWidth(ok.get()), 4u);
  EXPECT_EQ(CGImageGetHeight(ok.get()), 2u);
}

}  // namespace

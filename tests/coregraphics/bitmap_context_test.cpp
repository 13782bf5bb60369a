// Bitmap contexts: every supported layout writes its components where the layout names them,
// memory of the caller is used in place and its row padding left alone, and unsupported
// layouts are refused.
#include <gtest/gtest.h>

#include <vector>

#include "tests/coregraphics/CGTestSupport.h"
#include "tests/support/PlatformTest.h"

namespace {

// Checks bitmap contexts by drawing into them through the public calls and then reading the raw
// bytes of their memory as well as the pixel accessor. A table of 32-bit layouts drives one
// parameterised test, which takes each entry through creation, an opaque fill and, where alpha is
// stored, a half-transparent fill. Separate tests cover memory the context allocates itself, the
// 16-bit and alpha-only formats, refused arguments and reference counting. Memory row 0 is the top
// of the picture while user space counts y from the bottom, so rectangles and row indices run in
// opposite directions.
struct LayoutCase {
  const char* name;
  CGImageAlphaInfo alpha;
  CGBitmapInfo order;
  int r, g, b, a;  // byte positions of the components in memory, -1 for none
  // True where the colour is stored without being multiplied by alpha. This shows only in a pixel
  // that is not opaque, since multiplying by an alpha of 1 changes nothing.
  bool straight;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

constexpr CGBitmapInfo kDefault = kCGBitmapByteOrderDefault;
constexpr CGBitmapInfo kBig = kCGBitmapByteOrder32Big;
constexpr CGBitmapInfo kLittle = kCGBitmapByteOrder32Little;

// Little-endian order reverses the four bytes of a pixel, so a component at position p in the
// default order moves to 3 - p. PremultipliedFirst, for example, goes from 1, 2, 3, 0 to 2, 1, 0,
// 3. A new entry must follow that rule and needs a unique name of letters, digits and underscores,
// because the name becomes part of the test's name.
const LayoutCase kLayouts[] = {
    {"None_Default", kCGImageAlphaNone, kDefault, 0, 1, 2, -1, false},
    {"PremultipliedLast_Default", kCGImageAlphaPremultipliedLast, kDefault, 0, 1, 2, 3, false},
    {"PremultipliedFirst_Default", kCGImageAlphaPremultipliedFirst, kDefault, 1, 2, 3, 0, false},
    {"Last_Default", kCGImageAlphaLast, kDefault, 0, 1, 2, 3, true},
    {"First_Default", kCGImageAlphaFirst, kDefault, 1, 2, 3, 0, true},
    {"NoneSkipLast_Default", kCGImageAlphaNoneSkipLast, kDefault, 0, 1, 2, -1, false},
    {"NoneSkipFirst_Default", kCGImageAlphaNoneSkipFirst, kDefault, 1, 2, 3, -1, false},
    {"PremultipliedLast_32Big", kCGImageAlphaPremultipliedLast, kBig, 0, 1, 2, 3, false},
    {"PremultipliedFirst_32Big", kCGImageAlphaPremultipliedFirst, kBig, 1, 2, 3, 0, false},
    {"NoneSkipFirst_32Big", kCGImageAlphaNoneSkipFirst, kBig, 1, 2, 3, -1, false},
    {"None_32Little", kCGImageAlphaNone, kLittle, 3, 2, 1, -1, false},
    {"PremultipliedLast_32Little", kCGImageAlphaPremultipliedLast, kLittle, 3, 2, 1, 0, false},
    {"PremultipliedFirst_32Little", kCGImageAlphaPremultipliedFirst, kLittle, 2, 1, 0, 3, false},
    {"Last_32Little", kCGImageAlphaLast, kLittle, 3, 2, 1, 0, true},
    {"First_32Little", kCGImageAlphaFirst, kLittle, 2, 1, 0, 3, true},
    {"NoneSkipLast_32Little", kCGImageAlphaNoneSkipLast, kLittle, 3, 2, 1, -1, false},
    {"NoneSkipFirst_32Little", kCGImageAlphaNoneSkipFirst, kLittle, 2, 1, 0, -1, false},
};

// Mixing in the parameter interface keeps PlatformTest as the fixture while TEST_P supplies a
// layout.
class BitmapLayout : public PlatformTest, public ::testing::WithParamInterface<LayoutCase> {};

// Caller memory with padding after every row: the fill lands on the components the layout
// names, the padding keeps its sentinel, and the pixel read back is the premultiplied colour.
TEST_P(BitmapLayout, WritesComponentsWhereTheLayoutNamesThem) {
  const LayoutCase& lc = GetParam();
  // Three pixels take 12 bytes and 8 bytes of padding follow, so a row is 20 bytes, still a
  // multiple of four.
  constexpr size_t kWidth = 3, kHeight = 2, kRow = kWidth * 4 + 8;
  // Declared before the context so that it is destroyed after it; the context draws straight into
  // this buffer.
  std::vector<uint8_t> memory(kRow * kHeight, 0xAB);
  Context c = makeContext(kWidth, kHeight, lc.alpha | lc.order, kRow, memory.data());
  ASSERT_TRUE(c);
  EXPECT_EQ(CGBitmapContextGetData(c.get()), memory.data());
  EXPECT_EQ(CGBitmapContextGetBitsPerPixel(c.get()), 32u);
  EXPECT_EQ(CGBitmapContextGetBitsPerComponent(c.get()), 8u);
  EXPECT_EQ(CGBitmapContextGetBytesPerRow(c.get()), kRow);
  EXPECT_EQ(CGBitmapContextGetAlphaInfo(c.get()), lc.alpha);
  EXPECT_EQ(CGBitmapContextGetBitmapInfo(c.get()), lc.alpha | lc.order);

  // Opaque (255, 102, 0) everywhere; half-transparent in the top-left pixel where alpha exists.
  fill(c.get(), CGRectMake(0, 0, kWidth, kHeight), 1, 0.4, 0, 1);
  for (size_t row = 0; row < kHeight; ++row) {
    for (size_t x = 0; x < kWidth; ++x) {
      const auto px = rawPixel(c.get(), x, row);
      EXPECT_EQ(px[lc.r], 255);
      EXPECT_EQ(px[lc.g], 102);
      EXPECT_EQ(px[lc.b], 0);
      // A layout without alpha leaves its fourth byte unchecked, and -1 must not be used as an
      // index.
      if (lc.a >= 0) {
        EXPECT_EQ(px[lc.a], 255);
      }
    }
    for (size_t pad = kWidth * 4; pad < kRow; ++pad) EXPECT_EQ(memory[row * kRow + pad], 0xAB) << "padding written";
  }
  // The accessor reports alpha 255 even for layouts that store none.
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 2, 1), (CGPixelRGBA{255, 102, 0, 255}));

  if (lc.a < 0) return;
  // User-space y of kHeight - 1 is memory row 0. The fill uses copy mode, so it replaces the
  // opaque pixel; blending over it would leave alpha at 255.
  fill(c.get(), CGRectMake(0, kHeight - 1, 1, 1), 1, 0.4, 0, 0.5);
  const auto half = rawPixel(c.get(), 0, 0);
  // Premultiplied layouts store (128, 51, 0); straight ones keep the colour itself.
  EXPECT_EQ(half[lc.r], lc.straight ? 255 : 128);
  // Green is 0.4 * 255 = 102, and half of that is 51. Alpha is 0.5 * 255 = 127.5, stored as 128.
  EXPECT_EQ(half[lc.g], lc.straight ? 102 : 51);
  EXPECT_EQ(half[lc.a], 128);
  // The accessor returns premultiplied colour for straight layouts too, so one expectation serves
  // both kinds.
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 0, 0), (CGPixelRGBA{128, 51, 0, 128}));
  // The neighbour was not touched by the working copy that straight layouts draw through.
  EXPECT_EQ(rawPixel(c.get(), 1, 0)[lc.a], 255);
  EXPECT_EQ(rawPixel(c.get(), 1, 0)[lc.g], 102);
}

INSTANTIATE_TEST_SUITE_P(AllAlphaInfosAndByteOrders, BitmapLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

using BitmapContext = PlatformTest;

TEST_F(BitmapContext, OwnMemoryIsZeroFilledWithTheRowLengthChosen) {
  Context c =
      makeContext(5, 3, static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little);
  ASSERT_TRUE(c);
  EXPECT_EQ(CGBitmapContextGetBytesPerRow(c.get()), 20u);
  EXPECT_EQ(CGBitmapContextGetWidth(c.get()), 5u);
  EXPECT_EQ(CGBitmapContextGetHeight(c.get()), 3u);
  const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(c.get()));
  // Three rows of 20 bytes make 60. ASSERT stops at the first non-zero byte instead of reporting
  // each one.
  for (size_t i = 0; i < 60; ++i) ASSERT_EQ(bytes[i], 0);
}

TEST_F(BitmapContext, SixteenBitFiveFiveFiveIsCreatedAndDrawnInto) {
  Context c = makeContext(3, 2, static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder16Little, 0,
                          nullptr, 5);
  ASSERT_TRUE(c);
  EXPECT_EQ(CGBitmapContextGetBitsPerPixel(c.get()), 16u);
  EXPECT_EQ(CGBitmapContextGetBitsPerComponent(c.get()), 5u);
  EXPECT_EQ(CGBitmapContextGetBytesPerRow(c.get()), 8u);  // 6 bytes rounded up to a word
  EXPECT_EQ(CGBitmapContextGetAlphaInfo(c.get()), kCGImageAlphaNoneSkipFirst);
  fill(c.get(), CGRectMake(0, 0, 3, 2), 1, 0, 0, 1);
  uint16_t word;
  // Copying two bytes avoids reading the byte buffer through a pointer of another type.
  std::memcpy(&word, CGBitmapContextGetData(c.get()), 2);
  // The mask drops the top bit, which this format does not use. Full red is 31 in bits 10 to 14,
  // and 31 << 10 is 0x7C00.
  EXPECT_EQ(word & 0x7FFF, 0x7C00);
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 2, 1), (CGPixelRGBA{255, 0, 0, 255}));
}

TEST_F(BitmapContext, AlphaOnlyHoldsOneBytePerPixel) {
  Context c = makeContext(3, 1, kCGImageAlphaOnly);
  ASSERT_TRUE(c);
  EXPECT_EQ(CGBitmapContextGetBitsPerPixel(c.get()), 8u);
  // Only the alpha of the fill colour is kept: 0.5 becomes 128 in byte 1, and the white reads back
  // as 0.
  fill(c.get(), CGRectMake(1, 0, 1, 1), 1, 1, 1, 0.5);
  const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(c.get()));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 128);
  EXPECT_EQ(CGBitmapContextGetPixel(c.get(), 1, 0), (CGPixelRGBA{0, 0, 0, 128}));
}

TEST_F(BitmapContext, UnsupportedArgumentsAreRefused) {
  struct Refused {
    const char* why;
    size_t width, height, bitsPerComponent, bytesPerRow;
    CGBitmapInfo info;
    bool space;
    // Byte offset into the caller's buffer; zero means that no buffer is passed at all.
    size_t misalign;
  };
  // Each entry is meant to break a single rule, so that a refusal can be put down to it. Four
  // 32-bit pixels need 16 bytes a row: 12 is too short, while 18 is long enough but not a multiple
  // of four.
  const Refused cases[] = {
      {"zero width", 0, 2, 8, 0, kCGImageAlphaPremultipliedLast, true, 0},
      {"zero height", 2, 0, 8, 0, kCGImageAlphaPremultipliedLast, true, 0},
      {"row too short", 4, 2, 8, 12, kCGImageAlphaPremultipliedLast, true, 0},
      {"row not whole words", 4, 2, 8, 18, kCGImageAlphaPremultipliedLast, true, 0},
      {"memory not word aligned", 4, 2, 8, 16, kCGImageAlphaPremultipliedLast, true, 1},
      {"16 bits per component", 4, 2, 16, 0, kCGImageAlphaPremultipliedLast, true, 0},
      {"float components", 4, 2, 8, 0,
       static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedLast) | kCGBitmapFloatComponents, true, 0},
      {"colour without colour space", 4, 2, 8, 0, kCGImageAlphaPremultipliedLast, false, 0},
      {"16 bits big endian", 4, 2, 5, 0,
       static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder16Big, true, 0},
      {"16 bits with alpha", 4, 2, 5, 0,
       static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder16Little, true, 0},
      {"16-bit order for 32 bits", 4, 2, 8, 0,
       static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder16Little, true, 0},
      {"alpha info out of range", 4, 2, 8, 0, 9, true, 0},
  };
  std::vector<uint8_t> memory(64 + 4);
  for (const Refused& r : cases) {
    CGColorSpaceRef space = r.space ? CGColorSpaceCreateDeviceRGB() : nullptr;
    void* data = r.misalign ? memory.data() + r.misalign : nullptr;
    // Called directly because makeContext picks the colour space from the alpha info and could not
    // leave it out for a colour layout.
    CGContextRef c = CGBitmapContextCreate(data, r.width, r.height, r.bitsPerComponent, r.bytesPerRow, space, r.info);
    EXPECT_EQ(c, nullptr) << r.why;
    // Null when the case passes; if a context was created after all, this keeps the failing case
    // from leaking it.
    CGContextRelease(c);
    CGColorSpaceRelease(space);
  }
}

TEST_F(BitmapContext, RetainAndReleaseShareTheObjectCount) {
  Context c = makeContext(1, 1, kCGImageAlphaPremultipliedLast);
  ASSERT_TRUE(c);
  EXPECT_EQ(CGContextRetain(c.get()), c.get());
  // One reference belongs to the owning pointer and one to the retain above. The explicit release
  // must give back only the second, as the owner drops its own at the end of the test.
  EXPECT_EQ(bridged(c.get())->retainCount(), 2u);
  CGContextRelease(c.get());
  EXPECT_EQ(bridged(c.get())->retainCount(), 1u);
  EXPECT_TRUE(bridged(c.get())->isKindOfClass(NSObject::class_()));
}

}  // namespace

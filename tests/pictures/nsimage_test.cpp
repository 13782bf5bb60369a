// Pictures and masks to NSImage: the masked composition's arithmetic, every format read at its
// bytes, and output addressed only through the representation's own row length and pixel size.
#include <gd.h>

#include "picture/NewNSImage.h"
#include "picture/PictureCGImage.h"
#include "picture/PictureEditor.h"
#include "picture/PictureHostInterface.h"
#include "picture/PixelKernels.h"
#include "tests/pictures/NSImageTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::PictureOptions;
using simhost::RGBA;
using simhost::Value;

// Grey stands in all three colours, so as a mask the picture gives the same value whichever colour
// byte is read. The format tests below use raw bytes for that reason.
Value greyPicture(int64_t w, int64_t h, uint8_t grey, NativeForm form = NativeForm::ByApplication) {
  PictureOptions options;
  options.width = w;
  options.height = h;
  options.form = form;
  Value p = simhost::newPicture(options);
  simhost::fillPicture(simhost::pictureHandle(p), RGBA{grey, grey, grey, 255});
  return p;
}

// The product is computed as int, so 255 * 255 does not overflow, and the division truncates: 51 *
// 128 / 255 is 25.6 and gives 25. A rounding version would not match the cases below.
uint8_t times(uint8_t c, uint8_t a) { return static_cast<uint8_t>(c * a / 255); }

// The four raw bytes of pixel (x, y) of a picture in either native form.
uint8_t* rawPixel(REALpicture p, int64_t x, int64_t y) {
  // The context is null for a gd picture, which decides the branch. The picture must be a context
  // or gd true colour: a gd palette image keeps its pixels elsewhere and has no tpixels.
  const simhost::PictureState& s = simhost::pictureState(p);
  if (s.context) {
    auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(s.context));
    // The context's own row length is used, since rows may be longer than width * 4.
    return data + y * CGBitmapContextGetBytesPerRow(s.context) + x * 4;
  }
  return reinterpret_cast<uint8_t*>(&s.gd->tpixels[y][x]);
}

class NSImages : public PictureTest {
 protected:
  // Called after the images are made, with each picture that took part, so that a lock left on
  // either the picture or the mask is noticed.
  void expectNoLocksOrExceptions(std::initializer_list<const Value*> pictures) {
    for (const Value* p : pictures) EXPECT_EQ(state(*p).locks, 0);
    EXPECT_EQ(host().pendingExceptionCount(), 0u);
    EXPECT_EQ(simhost::unbalancedPictureUnlocks(), 0);
  }
};

// Five pixels a row, so that the representation pads its rows: 20 bytes of pixels in rows of 32.
TEST_F(NSImages, MaskedCompositionPremultipliesByTheInverseMaskAndTruncates) {
  // The alpha is 255 minus the mask value and multiplies each colour. With mask 55 the alpha is
  // 200, so red 200 becomes 200 * 200 / 255 = 156 and blue 1 becomes 0.
  struct Case {
    RGBA colour;
    uint8_t mask;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {{200, 100, 50, 255}, 255, {0, 0, 0, 0}},                                     // white: transparent
      {{200, 100, 50, 255}, 0, {200, 100, 50, 255}},                                // black: the colour
      {{200, 100, 51, 255}, 127, {times(200, 128), times(100, 128), 25, 128}},      // 25.6 truncated
      {{200, 255, 1, 255}, 55, {156, 200, 0, 200}},                                 // 156.86 truncated
      {{17, 34, 68, 255}, 240, {times(17, 15), times(34, 15), times(68, 15), 15}},  // small alpha
      {{255, 255, 255, 255}, 1, {254, 254, 254, 254}},                              // almost opaque
      {{9, 8, 7, 255}, 128, {times(9, 127), times(8, 127), times(7, 127), 127}},    // half
      {{250, 128, 64, 255}, 100, {times(250, 155), times(128, 155), times(64, 155), 155}},
      {{1, 2, 3, 255}, 0, {1, 2, 3, 255}},
      {{0, 0, 0, 255}, 255, {0, 0, 0, 0}},
  };
  // Ten pixels for ten cases: case i lies at column i % 5 and row i / 5, so case 7 is at (2, 1).
  // Another case needs a larger picture, or its pixel would lie outside.
  const int64_t w = 5, h = 2;
  // Pictures and masks as the host makes them, in either byte order.
  for (CGBitmapInfo order : {kCGBitmapByteOrderDefault, kCGBitmapByteOrder32Little}) {
    SCOPED_TRACE(testing::Message() << "byte order " << order);
    // Set before the pictures are made, because a picture takes its byte order when it is created.
    simhost::setDesktopByteOrder(order);
    Value p = paintedPicture(w, h), mask = greyPicture(w, h, 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
      // setPixel places the colours according to the picture's layout, so the expected values are
      // the same in both byte orders.
      simhost::setPixel(handle(p), int64_t(i) % w, int64_t(i) / w, cases[i].colour);
      const uint8_t m = cases[i].mask;
      simhost::setPixel(handle(mask), int64_t(i) % w, int64_t(i) / w, RGBA{m, m, m, 255});
    }
    Image image(NewNSImage(handle(p), handle(mask)));
    NSBitmapImageRep* rep = repOf(image);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(image->size().width, 5);
    EXPECT_EQ(image->size().height, 2);
    EXPECT_TRUE(rep->hasAlpha());
    EXPECT_EQ(rep->samplesPerPixel(), 4);
    EXPECT_GT(rep->bytesPerRow(), w * 4) << "rows are padded, so row 1 is not at 5 x 4 bytes";
    for (size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(bytesAt(rep, int64_t(i) % w, int64_t(i) / w), cases[i].expected) << "case " << i;
    expectNoLocksOrExceptions({&p, &mask});
  }
  // The order is a setting of the host and not of a picture, so it is put back for the tests that
  // follow.
  simhost::setDesktopByteOrder(kCGBitmapByteOrderDefault);
}

TEST_F(NSImages, MaskOfAnotherSizeGivesNothing) {
  // One side differs by one pixel at a time, larger and smaller. A mask that would cover the whole
  // picture is refused as well, so the sizes must be equal.
  const struct { int64_t w, h; } sizes[] = {{4, 3}, {2, 3}, {3, 4}, {3, 2}};
  Value p = paintedPicture(3, 3);
  for (const auto& size : sizes) {
    Value mask = greyPicture(size.w, size.h, 0);
    EXPECT_EQ(NewNSImage(handle(p), handle(mask)), nullptr) << size.w << " x " << size.h;
    expectNoLocksOrExceptions({&p, &mask});
  }
}

TEST_F(NSImages, OpaqueCopyHasNoAlphaAndPadsItsRows) {
  // The picture has no host image, since otherwise that image would be returned and nothing
  // copied.
  Value p = paintedPicture(5, 3, false);
  Image image(NewNSImage(handle(p), nullptr));
  NSBitmapImageRep* rep = repOf(image);
  ASSERT_NE(rep, nullptr);
  EXPECT_FALSE(rep->hasAlpha());
  EXPECT_EQ(rep->samplesPerPixel(), 3);
  EXPECT_EQ(rep->bitsPerPixel(), 24);
  // Five pixels of three bytes take 15, and the row must be longer, so a writer that runs on from
  // one row into the next would put row 1 in the wrong place.
  EXPECT_GT(rep->bytesPerRow(), 5 * 3);
  // Compares the samples of the whole picture, so a row written at the wrong offset shows here.
  EXPECT_EQ(allBytes(rep), paintedSamples(5, 3, -1));
  EXPECT_EQ(image->size().width, 5);
  EXPECT_EQ(image->size().height, 3);
  expectNoLocksOrExceptions({&p});
}

// Raw bytes 10, 20, 30, 40 in the picture and 11, 22, 33, 44 in the mask: the colour comes from
// the positions of the picture's format, the mask value from the byte that holds red in the
// mask's format.
struct FormatCase {
  // Zero for the gd form, where rawPicture does not use it and it serves just to label the
  // messages.
  CGBitmapInfo info;
  std::vector<uint8_t> colour;  // red, green, blue as the layout holds them
  uint8_t maskByte;
};

// The mask byte 11 gives alpha 244, so the colour 10, 20, 30 becomes 9, 19, 28 and the pixel is 9,
// 19, 28, 244. Picture and mask each bring their own layout.
std::vector<uint8_t> masked(const FormatCase& picture, const FormatCase& mask) {
  const uint8_t a = static_cast<uint8_t>(255 - mask.maskByte);
  return {times(picture.colour[0], a), times(picture.colour[1], a), times(picture.colour[2], a), a};
}

class NSImageFormats : public NSImages {
 protected:
  // The bytes go straight into the picture's memory. setPixel would arrange them by the format,
  // and a reader with the same mistake could then go unnoticed.
  Value rawPicture(CGBitmapInfo info, NativeForm form, const std::vector<uint8_t>& bytes) {
    PictureOptions options;
    options.width = 2;
    options.height = 2;
    options.form = form;
    // Only a context has a bitmap format to choose; the gd form has one fixed layout.
    if (form == NativeForm::CGContext) options.bitmapInfo = info;
    // The opaque copies are asked for without a mask, and a host image would be returned in their
    // place.
    options.hostHasNativeImage = false;
    Value p = simhost::newPicture(options);
    for (int64_t y = 0; y < 2; ++y)
      for (int64_t x = 0; x < 2; ++x) std::copy(bytes.begin(), bytes.end(), rawPixel(handle(p), x, y));
    return p;
  }
  // Combines each picture format with each mask format, so reading the mask by the picture's
  // layout fails wherever the two differ. Each picture is first copied without a mask, which tells
  // a wrong colour position from a wrong mask byte.
  void expectEveryPairOfFormats(const std::vector<FormatCase>& cases, NativeForm form) {
    for (const FormatCase& pc : cases) {
      Value p = rawPicture(pc.info, form, {10, 20, 30, 40});
      Image opaque(NewNSImage(handle(p), nullptr));
      ASSERT_NE(repOf(opaque), nullptr);
      // Pixel (1, 1) is reached only with the right row length and the right pixel size. The
      // fourth byte is ignored, and premultiplied colours are expected as stored, without being
      // divided by their alpha.
      EXPECT_EQ(bytesAt(repOf(opaque), 1, 1), pc.colour) << "opaque copy of format " << pc.info;
      for (const FormatCase& mc : cases) {
        Value mask = rawPicture(mc.info, form, {11, 22, 33, 44});
        Image image(NewNSImage(handle(p), handle(mask)));
        ASSERT_NE(repOf(image), nullptr);
        EXPECT_EQ(bytesAt(repOf(image), 1, 1), masked(pc, mc)) << "picture " << pc.info << ", mask " << mc.info;
      }
    }
  }
};

TEST_F(NSImageFormats, EveryDesktopFormatInBothByteOrdersIsReadAtItsBytes) {
  // In default order the alpha's place decides: last gives the colour 10, 20, 30 and first gives
  // 20, 30, 40. Little-endian words are read backwards as 40, 30, 20, 10, so alpha last gives 40,
  // 30, 20 and alpha first gives 30, 20, 10. The mask value is the byte at red's place.
  const std::vector<FormatCase> cases = {
      {kCGImageAlphaPremultipliedLast, {10, 20, 30}, 11},
      {kCGImageAlphaPremultipliedFirst, {20, 30, 40}, 22},
      {kCGImageAlphaLast, {10, 20, 30}, 11},
      {kCGImageAlphaFirst, {20, 30, 40}, 22},
      {kCGImageAlphaNoneSkipLast, {10, 20, 30}, 11},
      {kCGImageAlphaNoneSkipFirst, {20, 30, 40}, 22},
      // One little-endian word in the named order: the bytes reversed.
      {static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedLast) | kCGBitmapByteOrder32Little, {40, 30, 20}, 44},
      {static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little, {30, 20, 10}, 33},
      {static_cast<CGBitmapInfo>(kCGImageAlphaLast) | kCGBitmapByteOrder32Little, {40, 30, 20}, 44},
      {static_cast<CGBitmapInfo>(kCGImageAlphaFirst) | kCGBitmapByteOrder32Little, {30, 20, 10}, 33},
      {static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipLast) | kCGBitmapByteOrder32Little, {40, 30, 20}, 44},
      {static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder32Little, {30, 20, 10}, 33},
  };
  expectEveryPairOfFormats(cases, NativeForm::CGContext);
}

// The gd form belongs to applications without desktop pictures, and the kind is fixed per process,
// so this needs its own fixture.
class ConsoleNSImageFormats : public NSImageFormats {
  ApplicationKind kind() const override { return ApplicationKind::Console; }
};

// gd words 0xAARRGGBB lie in memory as blue, green, red, alpha.
TEST_F(ConsoleNSImageFormats, GDTrueColourIsReadAtItsBytes) {
  // Bytes 10, 20, 30 are blue, green, red, so the colour reads 30, 20, 10. The mask's red is its
  // third byte, 33, which gives alpha 222 and turns red 30 into 26.
  expectEveryPairOfFormats({{0, {30, 20, 10}, 33}}, NativeForm::GDTrueColor);
}

// A damaged console record: one row of the picture's or the mask's row table is nil. The row
// converts as zero pixels (transparent in the masked composition, black in the opaque copy),
// the others as usual, and the process goes on. 40 pixels a row, so that every kernel set's
// vector loop runs before its remainder.
class DamagedGDRecord : public ConsoleNSImageFormats {};

TEST_F(DamagedGDRecord, AMissingRowConvertsAsZeroPixels) {
  enum class Missing { Picture, Mask };
  struct Case {
    Missing in;
    int row;
    bool withMask;
  };
  const int64_t w = 40, h = 3;
  const uint8_t grey = 64, a = 255 - grey;
  std::vector<Case> cases;
  for (int row : {0, 1, 2}) {
    cases.push_back({Missing::Picture, row, false});
    cases.push_back({Missing::Picture, row, true});
    cases.push_back({Missing::Mask, row, true});
  }
  SCOPED_TRACE(testing::Message() << "kernels " << ActivePixelKernels().name);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.in == Missing::Picture ? "picture" : "mask") << " row " << c.row
                                    << (c.withMask ? ", masked" : ", opaque"));
    Value p = paintedPicture(w, h), mask = greyPicture(w, h, grey);
    simhost::removeGDRow(handle(c.in == Missing::Picture ? p : mask), c.row);
    Image image(NewNSImage(handle(p), c.withMask ? handle(mask) : nullptr));
    NSBitmapImageRep* rep = repOf(image);
    ASSERT_NE(rep, nullptr);
    for (int64_t y = 0; y < h; ++y) {
      for (int64_t x = 0; x < w; ++x) {
        const RGBA colour = distinctColour(x, y);
        std::vector<uint8_t> expected = {colour.r, colour.g, colour.b};
        if (c.withMask) expected = {times(colour.r, a), times(colour.g, a), times(colour.b, a), a};
        if (y == c.row) expected.assign(expected.size(), 0);
        ASSERT_EQ(bytesAt(rep, x, y), expected) << "pixel " << x << ", " << y;
      }
    }
    expectNoLocksOrExceptions({&p, &mask});
  }
}

}  // namespace

// The simulated host's pictures themselves: drawing through masks and with scaling in both
// native forms, description locks on the ledger, PNG loading and the application classes.
#include <gd.h>
#include <unistd.h>

#include <cstdio>

#include "simhost/Entries.h"
#include "simhost/Ledger.h"
#include "tests/pictures/PictureTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::RGBA;
using simhost::Value;

constexpr RGBA kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// The name and Proc must belong together: the cast accepts any pair, and a mismatch shows only
// when the pointer is called.
template <class Proc>
Proc entry(const char* name) {
  return reinterpret_cast<Proc>(simhost::Entries::shared().resolve(name));
}

// DrawPicture with Double parameters, as a program calls it on the destination's Graphics.
void hostDraw(REALpicture dest, REALpicture source, double x, double y, double w, double h, double sx, double sy,
              double sw, double sh) {
  REALobject graphics = entry<pluginPictureGraphicsGetterProc>("pluginPictureGraphicsGetter")(dest);
  ASSERT_NE(graphics, nullptr);
  using Draw = void (*)(REALobject, REALpicture, double, double, double, double, double, double, double, double);
  // The parameter list in the declaration has to agree with Draw, which adds the Graphics object
  // in front. The defaults written in the string do nothing for a call through a function pointer,
  // so every argument is passed.
  auto draw = reinterpret_cast<Draw>(entry<REALLoadObjectMethodProc>("REALLoadObjectMethod")(
      graphics,
      "DrawPicture(Image as Picture, x as Double, y as Double, w as Double, h as Double, sx as Double = 0, sy as "
      "Double = 0, sw as Double = -10000, sh as Double = -10000)"));
  ASSERT_NE(draw, nullptr);
  draw(graphics, source, x, y, w, h, sx, sy, sw, sh);
  // Gives back the Graphics reference obtained from the getter, once the last call on it is done.
  entry<REALUnlockObjectProc>("REALUnlockObject")(graphics);
}

// Each test body runs once per application kind. The parameter reaches the host through kind(),
// which the fixture's beforeLoad applies, so a test that depends on the native form has to branch
// on GetParam().
class HostPictures : public PictureTest, public ::testing::WithParamInterface<ApplicationKind> {
  ApplicationKind kind() const override { return GetParam(); }
};

TEST_P(HostPictures, DrawPictureGoesThroughTheMaskAndScales) {
  Value source = picture(2, 2), mask = picture(2, 2), dest = picture(4, 4);
  simhost::fillPicture(handle(source), kRed);
  simhost::fillPicture(handle(mask), RGBA{0, 0, 0, 255});
  // White in a mask hides the pixel and black shows it, so only the source's top left pixel is
  // held back.
  simhost::setPixel(handle(mask), 0, 0, kWhite);
  simhost::setMask(handle(source), mask);
  hostDraw(handle(dest), handle(source), 1, 1, 2, 2, 0, 0, 2, 2);
  for (int64_t y = 0; y < 4; ++y) {
    for (int64_t x = 0; x < 4; ++x) {
      // The 2 x 2 source lands on columns and rows 1 and 2. Its hidden pixel (0, 0) falls on (1,
      // 1), which leaves three red pixels. The other thirteen must still be white, the colour a
      // new picture starts with, since nothing fills dest.
      const bool drawn = x >= 1 && x < 3 && y >= 1 && y < 3 && !(x == 1 && y == 1);
      EXPECT_EQ(simhost::pixelAt(handle(dest), x, y), drawn ? kRed : kWhite) << x << "," << y;
    }
  }
  // A part of the source, scaled up: the right pixel of a red-green pair fills the destination.
  Value pair = picture(2, 1);
  simhost::setPixel(handle(pair), 0, 0, kRed);
  simhost::setPixel(handle(pair), 1, 0, kGreen);
  // The source rectangle starts at x = 1 and is one pixel wide, so red lies outside it. Any red in
  // the result would mean that sx was ignored.
  hostDraw(handle(dest), handle(pair), 0, 0, 4, 4, 1, 0, 1, 1);
  EXPECT_EQ(simhost::pixelAt(handle(dest), 0, 0), kGreen);
  EXPECT_EQ(simhost::pixelAt(handle(dest), 3, 3), kGreen);
}

TEST_P(HostPictures, AlphaChannelPicturesBlendOver) {
  Value source = picture(1, 1, true), dest = picture(1, 1);
  // Blue with alpha 0: if the alpha were ignored, the destination would turn blue instead of
  // staying red.
  simhost::setPixel(handle(source), 0, 0, RGBA{0, 0, 255, 0});
  simhost::fillPicture(handle(dest), kRed);
  hostDraw(handle(dest), handle(source), 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(simhost::pixelAt(handle(dest), 0, 0), kRed) << "a transparent pixel leaves the destination";
  simhost::setPixel(handle(source), 0, 0, kBlue);
  hostDraw(handle(dest), handle(source), 0, 0, 1, 1, 0, 0, 1, 1);
  EXPECT_EQ(simhost::pixelAt(handle(dest), 0, 0), kBlue);
}

TEST_P(HostPictures, DescriptionLocksAreOnTheLedger) {
  Value p = picture(2, 2);
  const uint32_t kind = GetParam() == ApplicationKind::Desktop ? pictureCGBitmapContext : pictureGDImagePtr;
  // Web pictures are gd images like the console's, so for both of them the Core Graphics kind is
  // the one refused.
  const uint32_t otherKind = kind == pictureCGBitmapContext ? pictureGDImagePtr : pictureCGBitmapContext;
  auto lock = entry<REALLockPictureDescriptionProc>("REALLockPictureDescription");
  auto unlock = entry<unlockPictureDescriptionProc>("unlockPictureDescription");
  // The ledger is compared with this starting count, not with zero. As it is read before the
  // refused request, the later before + 1 also proves that a refusal takes no lock.
  const int64_t before = simhost::Ledger::now().pictureLocks;
  PictureDescription d{};
  EXPECT_FALSE(lock(handle(p), &d, otherKind)) << "only the native form is handed out";
  ASSERT_TRUE(lock(handle(p), &d, kind));
  EXPECT_EQ(d.pictureType, kind);
  EXPECT_EQ(d.width, 2);
  EXPECT_EQ(d.height, 2);
  EXPECT_EQ(d.depth, 32);
  EXPECT_EQ(d.handle,
            kind == pictureCGBitmapContext ? static_cast<void*>(state(p).context) : static_cast<void*>(state(p).gd));
  EXPECT_EQ(simhost::Ledger::now().pictureLocks, before + 1);
  unlock(handle(p));
  EXPECT_EQ(simhost::Ledger::now().pictureLocks, before);
  // One unlock too many: it has no lock to match and must be counted as unbalanced.
  unlock(handle(p));
  EXPECT_EQ(simhost::unbalancedPictureUnlocks(), 1);
}

TEST_P(HostPictures, PNGFilesLoadWithTheirTransparency) {
  // A writable array, because mkstemp replaces the X characters in place with a unique name.
  char path[] = "/tmp/qlx_picture_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* file = fdopen(fd, "wb");
  gdImagePtr im = gdImageCreateTrueColor(3, 1);
  // With blending on, gd would mix each new pixel into the background instead of storing its
  // alpha; gdImageSaveAlpha then makes the PNG writer keep that alpha.
  gdImageAlphaBlending(im, 0);
  gdImageSaveAlpha(im, 1);
  gdImageSetPixel(im, 0, 0, gdTrueColorAlpha(255, 0, 0, 0));
  gdImageSetPixel(im, 1, 0, gdTrueColorAlpha(0, 255, 0, 0));
  // gd's alpha runs from 0, opaque, to 127, transparent, the reverse of RGBA's. So 127 here is
  // expected back as 0, and the 0 of the first two pixels as 255.
  gdImageSetPixel(im, 2, 0, gdTrueColorAlpha(0, 0, 255, 127));
  gdImagePng(im, file);
  gdImageDestroy(im);
  // Closing flushes the PNG to disk before it is loaded, and also closes fd, which the stream took
  // over.
  std::fclose(file);
  Value p = simhost::loadPNGPicture(path);
  // Removed before the first check on the result, so a failing assertion leaves no file behind.
  std::remove(path);
  ASSERT_FALSE(p.isNil());
  EXPECT_EQ(state(p).form, GetParam() == ApplicationKind::Desktop ? NativeForm::CGContext : NativeForm::GDTrueColor);
  EXPECT_TRUE(state(p).hasAlphaChannel);
  EXPECT_EQ(simhost::pixelAt(handle(p), 0, 0), kRed);
  EXPECT_EQ(simhost::pixelAt(handle(p), 1, 0), kGreen);
  EXPECT_EQ(simhost::pixelAt(handle(p), 2, 0).a, 0);
  EXPECT_TRUE(simhost::loadPNGPicture("/nonexistent.png").isNil());
}

TEST_P(HostPictures, OnlyTheApplicationClassOfTheKindExists) {
  auto find = entry<pluginObjectTypeProc>("pluginObjectType");
  EXPECT_EQ(find("Application") != nullptr, GetParam() == ApplicationKind::Desktop);
  EXPECT_EQ(find("WebApplication") != nullptr, GetParam() == ApplicationKind::Web);
  EXPECT_EQ(find("ConsoleApplication") != nullptr, GetParam() == ApplicationKind::Console);
  // Picture exists in every kind, which shows that the lookup itself works when an application
  // class comes back null.
  EXPECT_NE(find("Picture"), nullptr);
}

class DesktopHostPictures : public PictureTest {};

// The host's desktop pictures, its own copies among them, in the byte order set: the colour
// painted lies at the bytes that order gives and reads back as painted.
TEST_F(DesktopHostPictures, MadeInEitherByteOrder) {
  const struct {
    CGBitmapInfo order;
    // Offsets within the four bytes of a pixel. Alpha has the one left over: byte 0 in the default
    // order, byte 3 in the little-endian one.
    size_t red, green, blue;
  } orders[] = {{kCGBitmapByteOrderDefault, 1, 2, 3}, {kCGBitmapByteOrder32Little, 2, 1, 0}};
  auto newPicture = entry<newPictureProc>("newPicture");
  for (const auto& order : orders) {
    simhost::setDesktopByteOrder(order.order);
    for (bool alpha : {false, true}) {
      SCOPED_TRACE(testing::Message() << "byte order " << order.order << (alpha ? ", alpha channel" : ""));
      Value p = picture(2, 1, alpha);
      // Made through the host's own entry, not the fixture's helper, so both ways of creating a
      // picture are held to the byte order.
      Value copy = Value::adoptObject(reinterpret_cast<REALobject>(newPicture(2, 1, 32)));
      for (const Value* v : {&p, &copy}) {
        CGContextRef context = state(*v).context;
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(CGBitmapContextGetBitmapInfo(context) & kCGBitmapByteOrderMask, order.order);
        simhost::setPixel(handle(*v), 1, 0, RGBA{200, 100, 50, 255});
        // Four bytes on is pixel (1, 0). Its three samples differ, so a swapped pair of channels
        // cannot pass.
        const uint8_t* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context)) + 4;
        EXPECT_EQ(bytes[order.red], 200);
        EXPECT_EQ(bytes[order.green], 100);
        EXPECT_EQ(bytes[order.blue], 50);
        EXPECT_EQ(simhost::pixelAt(handle(*v), 1, 0), (RGBA{200, 100, 50, 255}));
      }
    }
  }
  // The byte order is a setting of the simulated host and outlives the loop, so the default is put
  // back.
  simhost::setDesktopByteOrder(kCGBitmapByteOrderDefault);
}

// The host reads a new picture's depth as a 64-bit integer: a depth with bits above the low 32
// arrives whole.
TEST_F(DesktopHostPictures, TheNewPictureEntryReadsTheWholeDepth) {
  // This is 4294967328. Cut to 32 bits it would be 32, an ordinary depth, and the picture would
  // still be made; only the recorded argument tells the two apart. A double holds the value
  // exactly.
  const int64_t depth = (int64_t{1} << 32) | 32;
  Value made = Value::adoptObject(reinterpret_cast<REALobject>(entry<newPictureProc>("newPicture")(2, 1, depth)));
  ASSERT_FALSE(made.isNil());
  // SetUp emptied the call list, so the single entry is the call just made.
  ASSERT_EQ(simhost::pictureCalls().size(), 1u);
  EXPECT_EQ(simhost::pictureCalls()[0].numbers, (std::vector<double>{2, 1, static_cast<double>(depth)}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostPictures,
                         ::testing::Values(ApplicationKind::Desktop, ApplicationKind::Web, ApplicationKind::Console),
                         [](const auto& info) {
                           // These strings become the last part of the test names, which must be
                           // unique within the suite. A further kind needs its own case, or it
                           // would share the name Console.
                           switch (info.param) {
                             case ApplicationKind::Desktop:
                               return std::string("Desktop");
                             case ApplicationKind::Web:
                               return std::string("Web");
                             default:
                               return std::string("Console");
                           }
                         });

}  // namespace

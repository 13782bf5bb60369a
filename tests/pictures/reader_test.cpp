// The picture reader through the simulated host: which native forms open directly and with
// which format, when a copy is made and how, the row cursor and its warnings, and closing.
#include <gd.h>

#include <algorithm>
#include <cstring>

#include "hostapi/Globals.h"
#include "picture/PictureEditor.h"
#include "picture/PictureHostInterface.h"
#include "tests/pictures/PictureEditorTestAccess.h"
#include "tests/pictures/PictureTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::PictureOptions;
using simhost::RGBA;
using simhost::Value;

// The colour bytes at the positions the reader's format gives.
RGBA colourAt(const PictureReader& r, int64_t x) {
  const uint8_t* p = r.Row() + 4 * x;
  const PixelChannels* c = PixelChannelsOfFormat(r.Format());
  return c ? RGBA{p[c->red], p[c->green], p[c->blue], 0} : RGBA{};
}

// Every pixel of the open picture, read the way the image conversion reads it.
std::vector<RGBA> readAll(PictureReader& r) {
  std::vector<RGBA> out;
  for (int64_t y = 0; y < r.Height(); ++y) {
    for (int64_t x = 0; x < r.Width(); ++x) out.push_back(colourAt(r, x));
    r.AddPixelRow();
  }
  return out;
}

// The colours of paintDistinct as the reader reads them (its alpha not read).
std::vector<RGBA> painted(int64_t w, int64_t h) {
  std::vector<RGBA> out;
  for (int64_t y = 0; y < h; ++y) {
    for (int64_t x = 0; x < w; ++x) {
      RGBA c = distinctColour(x, y);
      c.a = 0;
      out.push_back(c);
    }
  }
  return out;
}

class DesktopReader : public PictureTest {};

// In the default (big) order the pixel's bytes lie in the order the alpha info names; in 32Little
// the pixel is one little-endian word in that order, so its bytes lie reversed. The format code
// says which, and the colours come back as painted either way.
TEST_F(DesktopReader, EveryAlphaInfoFromOneToSixInBothByteOrdersOpensInPlaceWithItsFormat) {
  const struct {
    CGBitmapInfo order;
    uint32_t formatBits;
  } orders[] = {{kCGBitmapByteOrderDefault, 0},
                {kCGBitmapByteOrder32Big, 0},
                {kCGBitmapByteOrder32Little, kPictureFormatLittleEndian}};
  for (const auto& order : orders) {
    for (CGBitmapInfo alpha = kCGImageAlphaPremultipliedLast; alpha <= kCGImageAlphaNoneSkipFirst; ++alpha) {
      SCOPED_TRACE(testing::Message() << "alpha info " << alpha << ", byte order " << order.order);
      Value p = desktopPicture(alpha | order.order, 8, 3 * 4 + 20);
      paintDistinct(handle(p));
      PictureReader r;
      ASSERT_TRUE(r.GetPictureReader(handle(p)));
      EXPECT_EQ(r.Format(), alpha | order.formatBits);
      EXPECT_EQ(r.AlphaInfo(), alpha);
      EXPECT_EQ(r.BytesPerRow(), 32u) << "the context's own row length";
      EXPECT_EQ(r.Pixelbase(), CGBitmapContextGetData(state(p).context)) << "opened in place";
      EXPECT_EQ(r.Picture(), handle(p));
      EXPECT_EQ(r.Width(), 3);
      EXPECT_EQ(r.Height(), 2);
      EXPECT_EQ(r.BytesPerPixel(), 4);
      EXPECT_EQ(state(p).locks, 1) << "locked while open";
      EXPECT_EQ(readAll(r), painted(3, 2));
      r.clear();
      EXPECT_EQ(state(p).locks, 0);
      EXPECT_EQ(r.Picture(), nullptr);
    }
  }
  EXPECT_EQ(simhost::countCalls("newPicture"), 0) << "no copy";
  EXPECT_EQ(simhost::countCalls("Constructor"), 0);
  EXPECT_TRUE(IsDesktop);
  EXPECT_FALSE(IsConsole);
}

TEST_F(DesktopReader, SixteenBitContextIsOpenedThroughAThirtyTwoBitCopy) {
  Value p = desktopPicture(static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder16Little, 5);
  simhost::fillPicture(handle(p), RGBA{255, 0, 0, 255});
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_TRUE(logged("BitsPerPixel is not 32."));
  // A desktop application has no gd images (UndeterminedKindReader shows that the refused
  // desktop lock alone decides this).
  EXPECT_EQ(locksAsked(pictureGDImagePtr), 0) << "tried as a gd image";
  ASSERT_EQ(simhost::countCalls("newPicture"), 1);
  EXPECT_NE(r.Picture(), handle(p));
  const simhost::PictureState& copy = simhost::pictureState(r.Picture());
  EXPECT_EQ(r.Format(), CGBitmapContextGetAlphaInfo(copy.context)) << "the copy's own format";
  EXPECT_EQ(CGBitmapContextGetBitsPerPixel(copy.context), 32u);
  EXPECT_EQ(colourAt(r, 0), (RGBA{255, 0, 0, 0}));
  EXPECT_EQ(state(p).locks, 0);
}

TEST_F(DesktopReader, NoAlphaAndAlphaOnlyAreRefusedWithoutAMessage) {
  for (CGBitmapInfo info : {kCGImageAlphaNone, kCGImageAlphaOnly}) {
    Value p = desktopPicture(info);
    debugOn();
    PictureReader r;
    ASSERT_TRUE(r.GetPictureReader(handle(p))) << "opened through a copy";
    EXPECT_NE(r.Picture(), handle(p));
    const std::vector<std::string> lines = debugText();
    // Between the accepted lock and the next attempt nothing says why.
    auto ok = std::find(lines.begin(), lines.end(), "REALLockPictureDescription with pictureCGBitmapContext ok.");
    auto next = std::find(ok, lines.end(), "GetPictureEditorGDImagePtr");
    ASSERT_NE(ok, lines.end());
    EXPECT_EQ(std::find(ok, next, "BitsPerPixel is not 32."), next);
    EXPECT_EQ(std::find(ok, next, "kCGImageAlphaNone"), next);
  }
}

TEST_F(DesktopReader, MaskedPictureIsCopiedWithoutItsMaskWhichIsPutBack) {
  PictureOptions options;
  options.width = 2;
  options.height = 2;
  options.type = simhost::kImmutableBitmap;  // refuses the description lock: only a copy opens
  Value p = simhost::newPicture(options);
  paintDistinct(handle(p));
  Value mask = picture(2, 2);
  simhost::fillPicture(handle(mask), RGBA{255, 255, 255, 255});  // all transparent
  simhost::setMask(handle(p), mask);
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_EQ(callNames({"Mask set", "DrawPicture Double"}),
            (std::vector<std::string>{"Mask set", "DrawPicture Double", "Mask set"}));
  EXPECT_EQ(state(p).mask, handle(mask)) << "the same mask object is back";
  EXPECT_EQ(simhost::pictureState(r.Picture()).mask, nullptr) << "the copy has no mask";
  EXPECT_EQ(readAll(r), painted(2, 2)) << "the colours, unmasked";
}

TEST_F(DesktopReader, ZeroWidthMakesNoCopyAndFails) {
  PictureOptions options;
  options.form = NativeForm::None;  // no native form: both locks fail
  Value p = simhost::newPicture(options);
  state(p).width = 0;
  debugOn();
  PictureReader r;
  EXPECT_FALSE(r.GetPictureReader(handle(p)));
  EXPECT_TRUE(logged("GetPictureEditor failed"));
  EXPECT_EQ(simhost::countCalls("newPicture") + simhost::countCalls("Constructor"), 0);
  EXPECT_EQ(r.Picture(), nullptr);
}

TEST_F(DesktopReader, RowsPastTheEndFallBackToRowZeroWithNineWarningsAtMost) {
  Value p = desktopPicture(kCGImageAlphaNoneSkipLast);
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  r.AddPixelRow();
  EXPECT_EQ(r.Row(), r.Pixelbase() + r.BytesPerRow());
  r.AddPixelRow();  // row 2 of 2
  EXPECT_EQ(r.Row(), r.Pixelbase());
  EXPECT_EQ(r.Y(), 2);
  EXPECT_TRUE(logged("y too big: 2 of 2 in GetRow")) << "64-bit values printed as such";
  log().clear();
  for (int i = 0; i < 9; ++i) r.AddPixelRow();
  EXPECT_EQ(r.WarningCount(), 10);
  int lines = 0;
  for (const std::string& line : log()) lines += line.rfind("y too big: ", 0) == 0;
  EXPECT_EQ(lines, 8) << "nine lines in all for ten warnings";
  // A row before the first counts as well, and clear starts the count again.
  r.clear();
  EXPECT_EQ(r.WarningCount(), 0);
}

TEST_F(DesktopReader, RowBeforeTheFirstIsAWarningToo) {
  Value p = desktopPicture(kCGImageAlphaNoneSkipLast);
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  PictureEditorTestAccess::setY(r, -3);
  r.AddPixelRow();
  EXPECT_EQ(r.Row(), r.Pixelbase());
  EXPECT_TRUE(logged("y is too small -2"));
  EXPECT_EQ(r.WarningCount(), 1);
}

// The row index and the height are 64-bit and printed whole: a 32-bit conversion would show
// only their low halves (here 2 and 1).
TEST_F(DesktopReader, WarningLinesPrintTheWholeRowIndexAndHeight) {
  Value p = desktopPicture(kCGImageAlphaNoneSkipLast);
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  const int64_t twoTo32 = int64_t(1) << 32;
  PictureEditorTestAccess::setHeight(r, twoTo32 + 1);
  PictureEditorTestAccess::setY(r, twoTo32 + 1);
  r.AddPixelRow();
  EXPECT_TRUE(logged("y too big: 4294967298 of 4294967297 in GetRow"));
  PictureEditorTestAccess::setY(r, -twoTo32 - 3);
  r.AddPixelRow();
  EXPECT_TRUE(logged("y is too small -4294967298"));
  EXPECT_EQ(r.Row(), r.Pixelbase()) << "both fall back to row 0";
}

TEST_F(DesktopReader, OpeningTwiceReleasesTheFirstPictureAndLock) {
  Value first = picture(2, 2), second = picture(3, 3);
  const int64_t refs = simhost::objectRefCount(reinterpret_cast<REALobject>(handle(first)));
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(first)));
  EXPECT_EQ(simhost::objectRefCount(reinterpret_cast<REALobject>(handle(first))), refs + 1);
  ASSERT_TRUE(r.GetPictureReader(handle(second)));
  EXPECT_EQ(state(first).locks, 0);
  EXPECT_EQ(simhost::objectRefCount(reinterpret_cast<REALobject>(handle(first))), refs);
  EXPECT_EQ(state(second).locks, 1);
  EXPECT_EQ(r.Width(), 3);
}

TEST_F(DesktopReader, ApplicationKindIsDetectedOncePerProcess) {
  Value p = picture(1, 1);
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_TRUE(CheckedApplication);
  EXPECT_TRUE(IsDesktop);
  simhost::setApplicationKind(ApplicationKind::Console);
  PictureReader again;
  ASSERT_TRUE(again.GetPictureReader(handle(p)));
  EXPECT_FALSE(IsConsole) << "a later change in the host's classes has no effect";
  simhost::setApplicationKind(ApplicationKind::Desktop);
}

TEST_F(DesktopReader, ImageSetOpensThroughItsBestRepresentationAtScaleFour) {
  Value p = typedPicture(2, 3, simhost::kImageSet);
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  ASSERT_EQ(simhost::countCalls("BestRepresentation"), 1);
  for (const simhost::PictureCall& c : simhost::pictureCalls()) {
    if (c.what == "BestRepresentation") {
      EXPECT_EQ(c.numbers, (std::vector<double>{2, 3, 4.0}));
    }
  }
  EXPECT_EQ(r.Width(), 8);
  EXPECT_EQ(r.Height(), 12);
  r.clear();
}

TEST_F(DesktopReader, WithoutBestRepresentationTheImageSetItselfOpens) {
  simhost::setPictureMethodAvailable(kBestRepresentationSignature, false);
  Value p = typedPicture(2, 3, simhost::kImageSet);
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_TRUE(logged("BestRepresentation missing"));
  EXPECT_EQ(r.Picture(), handle(p));
  r.clear();
  simhost::setPictureMethodAvailable(kBestRepresentationSignature, true);
}

// The host answers a picture's type as a 64-bit integer. Types that match a known one only in
// their low 32 bits are none of them: the picture opens in place, without a best
// representation, and the trace shows the whole type.
TEST_F(DesktopReader, TheTypeIsReadAtTheHostsWidth) {
  constexpr int64_t kHigh = int64_t{1} << 32;
  for (int64_t type : {kHigh | simhost::kImageSet, kHigh | simhost::kMutableBitmap, kHigh | simhost::kVector}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    Value p = typedPicture(2, 3, type);
    debugOn();
    simhost::pictureCalls().clear();
    PictureReader r;
    ASSERT_TRUE(r.GetPictureReader(handle(p)));
    EXPECT_EQ(simhost::countCalls("BestRepresentation"), 0);
    EXPECT_EQ(r.Picture(), handle(p));
    EXPECT_TRUE(logged("type " + std::to_string(type)));
    EXPECT_FALSE(logged("Mutable Image, ok"));
  }
}

class OlderHostReader : public PictureTest {
  double hostVersion() const override { return 2015.04; }
};

TEST_F(OlderHostReader, ImageSetOpensDirectly) {
  Value p = typedPicture(2, 3, simhost::kImageSet);
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_EQ(simhost::countCalls("BestRepresentation"), 0);
  EXPECT_EQ(r.Picture(), handle(p));
  EXPECT_EQ(r.Width(), 2);
}

class NoPictureTypeEntry : public PictureTest {
  std::vector<std::string> missingEntries() const override { return {"PluginPictureGetType"}; }
};

TEST_F(NoPictureTypeEntry, PicturesCountAsMutable) {
  Value p = typedPicture(2, 3, simhost::kImageSet);
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_TRUE(logged("Mutable Image, ok"));
  EXPECT_EQ(simhost::countCalls("BestRepresentation"), 0);
  EXPECT_EQ(r.Picture(), handle(p));
}

class ConsoleReader : public PictureTest {
  ApplicationKind kind() const override { return ApplicationKind::Console; }
};

TEST_F(ConsoleReader, TrueColourGDOpensInPlaceThroughItsRowTable) {
  Value p = picture(3, 2);
  paintDistinct(handle(p));
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_EQ(r.Format(), 8u);
  EXPECT_EQ(r.AlphaInfo(), 6u);
  EXPECT_EQ(r.BytesPerRow(), 12u);
  EXPECT_EQ(reinterpret_cast<void*>(r.RowTable()), reinterpret_cast<void*>(state(p).gd->tpixels));
  EXPECT_EQ(readAll(r), painted(3, 2));
  EXPECT_TRUE(IsConsole);
  EXPECT_EQ(locksAsked(pictureCGBitmapContext), 0) << "kind 8 tried";
}

TEST_F(ConsoleReader, PaletteImageCannotBeOpenedAndIsNeverCopied) {
  Value p = picture(3, 2, false, NativeForm::GDPalette);
  debugOn();
  PictureReader r;
  EXPECT_FALSE(r.GetPictureReader(handle(p)));
  EXPECT_TRUE(logged("GetPictureEditor failed"));
  EXPECT_EQ(simhost::countCalls("newPicture") + simhost::countCalls("Constructor"), 0);
  EXPECT_EQ(state(p).locks, 0);
}

TEST_F(ConsoleReader, PictureWithoutNativeFormIsNotCopied) {
  PictureOptions options;
  options.width = 2;
  options.height = 2;
  options.type = simhost::kImmutableBitmap;
  Value p = simhost::newPicture(options);
  PictureReader r;
  EXPECT_FALSE(r.GetPictureReader(handle(p)));
  EXPECT_EQ(simhost::countCalls("newPicture") + simhost::countCalls("Constructor"), 0);
}

TEST_F(ConsoleReader, MissingRowIsNilWithAWarning) {
  Value p = picture(2, 3);
  simhost::removeGDRow(handle(p), 1);
  debugOn();
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(p)));
  r.AddPixelRow();
  EXPECT_EQ(r.Row(), nullptr);
  EXPECT_TRUE(logged("r is nil!"));
  r.AddPixelRow();
  EXPECT_EQ(r.Row(), reinterpret_cast<uint8_t*>(state(p).gd->tpixels[2]));
}

// A description that claims more than the record holds would lead the cursor past the row
// table or past the end of its rows: such a picture is not opened.
TEST_F(ConsoleReader, DescriptionLargerThanTheRecordIsRefused) {
  Value p = picture(2, 3);
  const struct { int64_t width, height; } claims[] = {{3, 3}, {2, 4}};
  for (const auto& claim : claims) {
    state(p).width = claim.width;
    state(p).height = claim.height;
    PictureReader r;
    EXPECT_FALSE(r.GetPictureReader(handle(p))) << claim.width << " x " << claim.height;
    EXPECT_EQ(state(p).locks, 0);
  }
  state(p).width = 2;
  state(p).height = 2;  // smaller than the record is fine
  PictureReader r;
  EXPECT_TRUE(r.GetPictureReader(handle(p)));
  EXPECT_EQ(r.Height(), 2);
  state(p).height = 3;
}

// A host with none of the application classes leaves the kind undetermined: the first lock
// that succeeds decides it, even when the picture is refused after the lock.
class UndeterminedKindReader : public PictureTest {
  ApplicationKind kind() const override { return ApplicationKind::None; }
};

TEST_F(UndeterminedKindReader, ADesktopLockDecidesDesktop) {
  Value sixteenBit =
      desktopPicture(static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder16Little, 5);
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(sixteenBit)));
  EXPECT_TRUE(CheckedApplication);
  EXPECT_TRUE(IsDesktop);
  EXPECT_FALSE(IsConsole);
  EXPECT_EQ(locksAsked(pictureGDImagePtr), 0) << "after the refused desktop lock, not tried as a gd image";
  EXPECT_EQ(simhost::countCalls("newPicture"), 1) << "but copied";
  r.clear();
  Value gd = picture(2, 2, false, NativeForm::GDTrueColor);
  PictureReader gdReader;
  gdReader.GetPictureReader(handle(gd));
  EXPECT_EQ(locksAsked(pictureGDImagePtr), 0) << "a desktop application has no gd images";
}

TEST_F(UndeterminedKindReader, AGDLockDecidesConsole) {
  Value gd = picture(2, 2, false, NativeForm::GDTrueColor);
  PictureReader r;
  ASSERT_TRUE(r.GetPictureReader(handle(gd)));
  EXPECT_TRUE(IsConsole);
  EXPECT_FALSE(IsDesktop);
  r.clear();
  Value desktop = desktopPicture(kCGImageAlphaNoneSkipFirst);
  PictureReader desktopReader;
  EXPECT_FALSE(desktopReader.GetPictureReader(handle(desktop)));
  EXPECT_EQ(locksAsked(pictureCGBitmapContext), 1) << "only the first picture was tried as a desktop picture";
}

}  // namespace

namespace {

using simhost::Value;

// A host without "REALLockObject": the reader takes no reference of its own. It must not drop
// one either, or it frees the picture under its owner; a picture made for it (a copy, a best
// representation) lives on the reference it came with until the reader closes.
class NoLockEntryReader : public PictureTest {
  std::vector<std::string> missingEntries() const override { return {"REALLockObject"}; }
};

TEST_F(NoLockEntryReader, KeepsWhatItOpensAliveAndDropsOnlyWhatWasMadeForIt) {
  // The references of the picture the reader opened, while open and after it closed (0: gone).
  // The host keeps an image set's representations itself, and hands one out with a reference.
  const struct {
    const char* what;
    int64_t type;
    int64_t whileOpen, afterwards;
  } cases[] = {
      {"a mutable picture, in place", simhost::kMutableBitmap, 1, 1},
      {"an immutable picture, through a copy", simhost::kImmutableBitmap, 1, 0},
      {"an image set, through its best representation", simhost::kImageSet, 2, 1},
  };
  for (const auto& c : cases) {
    Value p = typedPicture(2, 2, c.type);
    paintDistinct(handle(p));
    auto references = [](REALpicture picture) {
      REALobject object = reinterpret_cast<REALobject>(picture);
      return simhost::isLiveObject(object) ? simhost::objectRefCount(object) : 0;
    };
    REALpicture opened = nullptr;
    {
      PictureReader r;
      ASSERT_TRUE(r.GetPictureReader(handle(p))) << c.what;
      opened = r.Picture();
      EXPECT_EQ(references(opened), c.whileOpen) << c.what;
      if (c.type != simhost::kImageSet) {
        EXPECT_EQ(readAll(r), painted(2, 2)) << c.what;
      }
    }
    EXPECT_EQ(references(opened), c.afterwards) << c.what;
    EXPECT_EQ(references(handle(p)), 1) << c.what << ": the program's picture";
  }
}

}  // namespace

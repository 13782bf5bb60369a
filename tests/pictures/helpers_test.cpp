// The host picture helpers: the version thresholds that choose between interfaces, making
// pictures and masks, resolution, and drawing one picture into another, by the host's method or
// by the direct copy of gd rows.
#include <gd.h>

#include "picture/PictureHostInterface.h"
#include "tests/pictures/PictureTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::PictureOptions;
using simhost::RGBA;
using simhost::Value;

// Compares the pixels as the host reads them. The size is taken from a alone, so b has to be at
// least as large.
bool samePixels(REALpicture a, REALpicture b) {
  const simhost::PictureState& s = simhost::pictureState(a);
  for (int64_t y = 0; y < s.height; ++y)
    for (int64_t x = 0; x < s.width; ++x)
      if (!(simhost::pixelAt(a, x, y) == simhost::pixelAt(b, x, y))) return false;
  return true;
}

// Draws from origin to origin at the same size, so neither offsets nor scaling play a part. The
// destination comes first, as in GraphicsDrawPicture.
void drawWhole(REALpicture dest, REALpicture source, int64_t w, int64_t h) {
  GraphicsDrawPicture(dest, source, 0, 0, w, h, 0, 0, w, h);
}

// ---- thresholds ----------------------------------------------------------------------------

struct VersionCase {
  double version;
  const char* expected;  // the call that must happen
  const char* other;     // the call that must not
};
// GoogleTest finds this by the type's namespace and prints the version for a failing case; without
// it the message would show the raw bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.version; }

// Runs under the host version of its case.
class ByVersion : public PictureTest, public ::testing::WithParamInterface<VersionCase> {
  // The parameter belongs to the running test, so the fixture can read it while it sets up the
  // host.
  double hostVersion() const override { return GetParam().version; }
};

// A suite of its own for each threshold, because an instantiation runs all the tests of its suite
// with all its values, and the versions of one threshold mean nothing to another.
class DrawPictureByVersion : public ByVersion {};

TEST_P(DrawPictureByVersion, TriesExactlyOneSignatureAndReallyDraws) {
  Value source = picture(3, 2), dest = picture(3, 2);
  // Different pixels make a shifted or mirrored drawing fail the comparison, which a single colour
  // would let pass.
  paintDistinct(handle(source));
  drawWhole(handle(dest), handle(source), 3, 2);
  EXPECT_EQ(simhost::countCalls(GetParam().expected), 1);
  EXPECT_EQ(simhost::countCalls(GetParam().other), 0);
  // The threshold itself belongs to the Double form: 2018.02 uses it, 2018.01 still uses Integer.
  const bool doubleForm = GetParam().version >= 2018.02;
  // A count of 0 calls would also come from a lookup that failed, so the lookups of the other
  // signature are counted as well.
  EXPECT_EQ(host().methodLookups(doubleForm ? kDrawPictureIntegerSignature : kDrawPictureDoubleSignature), 0)
      << "the other signature is never looked up";
  EXPECT_TRUE(samePixels(handle(dest), handle(source)));
  EXPECT_EQ(simhost::countCalls("Graphics gone"), 1);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, DrawPictureByVersion,
                         ::testing::Values(VersionCase{2018.02, "DrawPicture Double", "DrawPicture Integer"},
                                           VersionCase{2018.01, "DrawPicture Integer", "DrawPicture Double"}));

class MaskByVersion : public ByVersion {};

// Here the threshold itself still belongs to the older way: 2020.0 calls the REALGetPictureMask
// entry, and 2020.01 is the first version tried that asks the method. Both have to give back the
// very mask that was set.
TEST_P(MaskByVersion, AsksTheMethodOnlyOnHostsNewerThan2020) {
  Value p = picture(2, 2), mask = picture(2, 2);
  simhost::setMask(handle(p), mask);
  REALpicture found = MyREALGetPictureMask(handle(p), false);
  EXPECT_EQ(found, handle(mask));
  // MyREALGetPictureMask hands the caller a reference of its own in both ways, and it has to be
  // released.
  REALUnlockObject(PictureObject(found));
  EXPECT_EQ(simhost::countCalls(GetParam().expected), 1);
  EXPECT_EQ(simhost::countCalls(GetParam().other), 0);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, MaskByVersion,
                         ::testing::Values(VersionCase{2020.0, "REALGetPictureMask", "Mask get"},
                                           VersionCase{2020.01, "Mask get", "REALGetPictureMask"}));

class AlphaPictureByVersion : public ByVersion {};

TEST_P(AlphaPictureByVersion, IsMadeFrom2011_04On) {
  debugOn();
  REALpicture p = NewPictureWithAlphaChannel(4, 3);
  if (GetParam().version < 2011.04) {
    EXPECT_EQ(p, nullptr);
    // The refusal adds no line of its own: below 2011.04 the log ends with "SupportsAlphaChannel
    // true" although the result is null. The constructor count that follows shows that the attempt
    // stopped before any picture was constructed.
    EXPECT_EQ(debugText(), (std::vector<std::string>{"NewPictureWithAlphaChannel 4, 3", "TARGET_COCOA true",
                                                     "SupportsAlphaChannel true"}));
    EXPECT_EQ(simhost::countCalls("Constructor"), 0);
    return;
  }
  // Fatal on purpose, since the lines below read the picture's state.
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(simhost::pictureState(p).hasAlphaChannel);
  EXPECT_EQ(simhost::pictureState(p).width, 4);
  EXPECT_EQ(simhost::pictureState(p).height, 3);
  // Asks through the helper, which reads the host's property, after the state was checked
  // directly; the two have to agree.
  EXPECT_TRUE(PictureHasAlphaChannel(p));
  REALUnlockObject(PictureObject(p));
}

INSTANTIATE_TEST_SUITE_P(Thresholds, AlphaPictureByVersion,
                         ::testing::Values(VersionCase{2011.03, "", ""}, VersionCase{2011.04, "", ""}));

// ---- making pictures and masks -------------------------------------------------------------

class Helpers : public PictureTest {};

TEST_F(Helpers, MaskMethodMissingFallsBackToTheEntry) {
  simhost::setPictureMethodAvailable(kMaskGetterSignature, false);
  Value p = picture(2, 2);
  debugOn();
  // The second argument asks for a mask to be created when the picture has none, as here. The
  // picture keeps the mask, and the reference returned is released separately.
  REALpicture created = MyREALGetPictureMask(handle(p), true);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created, state(p).mask) << "created and kept by the picture";
  EXPECT_EQ(simhost::pixelAt(created, 1, 1), (RGBA{0, 0, 0, 255})) << "a new mask hides nothing";
  REALUnlockObject(PictureObject(created));
  EXPECT_TRUE(logged("No Mask function!?"));
  EXPECT_EQ(simhost::countCalls("REALGetPictureMask"), 1);
  simhost::setPictureMethodAvailable(kMaskGetterSignature, true);
}

TEST_F(Helpers, SetPictureMaskReplacesAndRemovesWithoutTouchingTheCallersReference) {
  Value p = picture(2, 2), mask = picture(2, 2);
  const auto refs = [&] { return simhost::objectRefCount(reinterpret_cast<REALobject>(handle(mask))); };
  // The count is compared with its value at the start, since the Value holds references of its
  // own. Setting the mask adds one and removing it takes that one back.
  const int64_t before = refs();
  SetPictureMask(handle(p), handle(mask));
  EXPECT_EQ(state(p).mask, handle(mask));
  EXPECT_EQ(refs(), before + 1) << "the picture holds its own";
  SetPictureMask(handle(p), nullptr);
  EXPECT_EQ(state(p).mask, nullptr);
  EXPECT_EQ(refs(), before);
  // The mask was removed just before, so a null mask after the next call shows that nothing was
  // set.
  simhost::setPictureMethodAvailable(kMaskSetterSignature, false);
  SetPictureMask(handle(p), handle(mask));
  EXPECT_EQ(state(p).mask, nullptr) << "nothing without the method";
  simhost::setPictureMethodAvailable(kMaskSetterSignature, true);
}

TEST_F(Helpers, NewPictureIsPlainAndWhite) {
  REALpicture p = MyREALNewPicture(3, 2, 32);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(PictureHasAlphaChannel(p));
  // (2, 1) is the last pixel of a 3 x 2 picture, so a fill that stopped short would show.
  EXPECT_EQ(simhost::pixelAt(p, 2, 1), (RGBA{255, 255, 255, 255}));
  REALUnlockObject(PictureObject(p));
  // The first call the host recorded has to carry width, height and depth in this order.
  EXPECT_EQ(simhost::pictureCalls().front().numbers, (std::vector<double>{3, 2, 32}));
}

TEST_F(Helpers, AlphaPictureFailuresDropWhatWasMade) {
  debugOn();
  simhost::setPictureMethodAvailable(kPictureConstructorSignature, false);
  EXPECT_EQ(NewPictureWithAlphaChannel(2, 2), nullptr);
  EXPECT_TRUE(logged("Failed to get picture constructor."));
  simhost::setPictureMethodAvailable(kPictureConstructorSignature, true);
  // The constructor is available again by now, so this second null comes from the failed
  // allocation, as the other message confirms.
  host().setInstanceCreationFails("Picture", true);
  EXPECT_EQ(NewPictureWithAlphaChannel(2, 2), nullptr);
  EXPECT_TRUE(logged("Failed to allocate picture."));
  host().setInstanceCreationFails("Picture", false);
}

TEST_F(Helpers, HasAlphaChannelUnreadableIsFalse) {
  Value p = picture(1, 1, true);
  // Read once while the property is there, so that the false below can only come from its absence.
  EXPECT_TRUE(PictureHasAlphaChannel(handle(p)));
  simhost::setPicturePropertyAvailable("HasAlphaChannel", false);
  debugOn();
  EXPECT_FALSE(PictureHasAlphaChannel(handle(p)));
  EXPECT_TRUE(logged("HasAlphaChannel property not found."));
  simhost::setPicturePropertyAvailable("HasAlphaChannel", true);
}

// Both values are applied or neither: with 0 and 96 the good 96 is dropped too, and the
// destination stays at its 72 by 72. A property that cannot be read counts like a value that is
// not positive.
TEST_F(Helpers, ApplyResolutionCopiesOnlyTwoPositiveValues) {
  struct Case {
    int64_t vertical, horizontal;
    bool horizontalReadable;
    int64_t expectedVertical, expectedHorizontal;
  };
  const Case cases[] = {
      {150, 96, true, 150, 96},
      {0, 96, true, 72, 72},
      {150, 0, true, 72, 72},
      {150, 96, false, 72, 72},
  };
  for (const Case& c : cases) {
    Value source = picture(1, 1), dest = picture(1, 1);
    state(source).verticalResolution = c.vertical;
    state(source).horizontalResolution = c.horizontal;
    if (!c.horizontalReadable) simhost::setPicturePropertyAvailable("HorizontalResolution", false);
    ApplyResolution(handle(source), handle(dest));
    // Put back before the next pass, because the setting applies to the host's pictures in general
    // and not to this source alone.
    simhost::setPicturePropertyAvailable("HorizontalResolution", true);
    EXPECT_EQ(state(dest).verticalResolution, c.expectedVertical) << c.vertical << ", " << c.horizontal;
    EXPECT_EQ(state(dest).horizontalResolution, c.expectedHorizontal) << c.vertical << ", " << c.horizontal;
  }
  Value source = picture(1, 1);
  ApplyResolution(handle(source), nullptr);  // nothing to apply it to
}

TEST_F(Helpers, NoGraphicsMeansNothingDrawn) {
  PictureOptions options;
  // An immutable bitmap gives no Graphics object to draw with, so the source's colour must not
  // reach the white destination.
  options.type = simhost::kImmutableBitmap;
  Value dest = simhost::newPicture(options), source = picture(1, 1);
  simhost::fillPicture(handle(source), RGBA{1, 2, 3, 255});
  debugOn();
  drawWhole(handle(dest), handle(source), 1, 1);
  EXPECT_TRUE(logged("Failed to get graphics."));
  EXPECT_EQ(simhost::pixelAt(handle(dest), 0, 0), (RGBA{255, 255, 255, 255}));
}

// On the desktop the direct copy finds no gd image to copy from.
TEST_F(Helpers, WithoutDrawPictureDesktopPicturesAreNotCopied) {
  simhost::setGraphicsMethodAvailable(kDrawPictureDoubleSignature, false);
  Value source = picture(2, 2), dest = picture(2, 2);
  simhost::fillPicture(handle(source), RGBA{1, 2, 3, 255});
  debugOn();
  drawWhole(handle(dest), handle(source), 2, 2);
  EXPECT_TRUE(logged("Failed to get DrawPicture function."));
  EXPECT_TRUE(logged("drawpicture failes?"));
  // The source is locked first, and its refusal ends the direct copy before the cache is cleared.
  // The Graphics object is still dropped once.
  EXPECT_TRUE(logged("REALLockPictureDescription failed for source picture."));
  EXPECT_EQ(simhost::pixelAt(handle(dest), 0, 0), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(simhost::countCalls("clear cache"), 0);
  EXPECT_EQ(simhost::countCalls("Graphics gone"), 1);
  simhost::setGraphicsMethodAvailable(kDrawPictureDoubleSignature, true);
}

// ---- the direct copy of gd rows ------------------------------------------------------------

class DirectCopy : public PictureTest {
 protected:
  ApplicationKind kind() const override { return ApplicationKind::Console; }
  void SetUp() override {
    PictureTest::SetUp();
    // The default host version looks up the Double signature, so without it GraphicsDrawPicture
    // goes on to the direct copy. TearDown gives it back for the tests that follow.
    simhost::setGraphicsMethodAvailable(kDrawPictureDoubleSignature, false);
  }
  void TearDown() override {
    simhost::setGraphicsMethodAvailable(kDrawPictureDoubleSignature, true);
    PictureTest::TearDown();
  }
  static std::vector<std::string> releaseOrder() {
    // Leaves out the other recorded calls, so a test can compare the order of locks and releases
    // alone.
    return callNames({"lock", "unlock", "clear cache", "Graphics gone"});
  }
};

TEST_F(DirectCopy, EqualTrueColourPicturesCopyEveryRowAndClearTheCacheOnce) {
  Value source = picture(4, 3), dest = picture(4, 3);
  paintDistinct(handle(source));
  debugOn();
  drawWhole(handle(dest), handle(source), 4, 3);
  EXPECT_TRUE(samePixels(handle(dest), handle(source)));
  EXPECT_TRUE(logged("copied"));
  EXPECT_EQ(state(dest).clearCacheCalls, 1);
  EXPECT_EQ(state(source).clearCacheCalls, 0);
  // Destination description, cache of the destination, source description, Graphics object.
  EXPECT_EQ(releaseOrder(),
            (std::vector<std::string>{"lock", "lock", "unlock", "clear cache", "unlock", "Graphics gone"}));
  const auto& calls = simhost::pictureCalls();
  // The names do not tell whose lock or cache is meant, so the pictures are collected too. Of the
  // six names above, "Graphics gone" is left out, which leaves five: source and destination
  // locked, destination unlocked and its cache cleared, source unlocked.
  std::vector<REALpicture> order;
  for (const auto& c : calls)
    if (c.what == "lock" || c.what == "unlock" || c.what == "clear cache") order.push_back(c.picture);
  EXPECT_EQ(order,
            (std::vector<REALpicture>{handle(source), handle(dest), handle(dest), handle(dest), handle(source)}));
}

// None of these copies a pixel, but they stop at different places. Scaling, 2 columns onto 3, is
// turned down without clearing the cache. A palette source, a source 4 wide against a destination
// 3 wide, and a refused destination lock all still clear the destination's cache once.
TEST_F(DirectCopy, WhatIsNotCopied) {
  struct Case {
    const char* name;
    NativeForm sourceForm;
    int64_t sourceWidth;
    int64_t sw;  // the source width asked for; the destination width is 3
    bool destLocks;
    bool copied;
    int clears;
  };
  const Case cases[] = {
      {"palette source", NativeForm::GDPalette, 3, 3, true, false, 1},
      {"sizes differ", NativeForm::GDTrueColor, 4, 3, true, false, 1},
      {"scaled", NativeForm::GDTrueColor, 3, 2, true, false, 0},
      {"destination refuses the lock", NativeForm::GDTrueColor, 3, 3, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value source = picture(c.sourceWidth, 2, false, c.sourceForm), dest = picture(3, 2);
    simhost::fillPicture(handle(source), RGBA{10, 20, 30, 255});
    state(dest).lock.refuse = !c.destLocks;
    GraphicsDrawPicture(handle(dest), handle(source), 0, 0, 3, 2, 0, 0, c.sw, 2);
    // The source's colour differs from the white of a new picture, so finding it at (0, 0) would
    // mean that rows were copied.
    EXPECT_EQ(simhost::pixelAt(handle(dest), 0, 0) == (RGBA{10, 20, 30, 255}), c.copied);
    EXPECT_EQ(state(dest).clearCacheCalls, c.clears);
    // No lock may be left on either picture, whichever way the copy ended; the check after the
    // loop adds that no unlock came without its lock.
    EXPECT_EQ(state(dest).locks + state(source).locks, 0);
  }
  EXPECT_EQ(simhost::unbalancedPictureUnlocks(), 0);
}

TEST_F(DirectCopy, NilSourceDrawsNothingAndDropsTheGraphics) {
  Value dest = picture(2, 2);
  GraphicsDrawPicture(handle(dest), nullptr, 0, 0, 2, 2, 0, 0, 2, 2);
  // The Graphics object is obtained before the missing source is noticed, so it has to be dropped,
  // while no lock is taken and no cache cleared.
  EXPECT_EQ(releaseOrder(), (std::vector<std::string>{"Graphics gone"}));
  EXPECT_EQ(simhost::countCalls("DrawPicture Double") + simhost::countCalls("DrawPicture Integer"), 0);
}

// A record without some of its rows: the other rows are copied, the missing ones skipped.
TEST_F(DirectCopy, MissingRowsAreSkipped) {
  // The source lacks row 0 and the destination row 2, so of the three rows only row 1 exists on
  // both sides and is copied. Row 0 of the destination stays white, and the cache is cleared once
  // as after a full copy.
  Value source = picture(2, 3), dest = picture(2, 3);
  simhost::fillPicture(handle(source), RGBA{9, 8, 7, 255});
  simhost::removeGDRow(handle(source), 0);
  simhost::removeGDRow(handle(dest), 2);
  drawWhole(handle(dest), handle(source), 2, 3);
  EXPECT_EQ(simhost::pixelAt(handle(dest), 1, 1), (RGBA{9, 8, 7, 255}));
  EXPECT_EQ(simhost::pixelAt(handle(dest), 1, 0), (RGBA{255, 255, 255, 255}));
  EXPECT_EQ(state(dest).clearCacheCalls, 1);
}

}  // namespace

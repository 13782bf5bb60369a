// Core Graphics images of host pictures: the handle methods and their fallbacks, the host entry
// on older hosts, and the copy made when the host has no image of the picture itself.
#include "picture/DuplicatePicture.h"
#include "picture/PictureCGImage.h"
#include "picture/PictureEditor.h"
#include "picture/PictureHostInterface.h"
#include "platform/appkit/NSImage.h"
#include "platform/testing/CGPixels.h"
#include "tests/pictures/PictureTest.h"

namespace {

using simhost::PictureOptions;
using simhost::RGBA;
using simhost::Value;

// Gives back the reference owned by the caller of MyREALCopyPictureCGImage or
// CreateCGImageWithPicture, even when an ASSERT leaves the test early. A unique_ptr does not call
// its deleter for null, so an Image can hold a failed copy as well.
struct ImageReleaser {
  void operator()(CGImage* image) const { CGImageRelease(image); }
};
using Image = std::unique_ptr<CGImage, ImageReleaser>;

// With hostHasImage false the host answers no image of the picture, by handle or by entry, which
// forces CreateCGImageWithPicture to make its own copy. The painted colours are opaque even when
// alpha is true.
Value paintedPicture(int64_t w, int64_t h, bool alpha = false, bool hostHasImage = true) {
  PictureOptions options;
  options.width = w;
  options.height = h;
  options.hasAlphaChannel = alpha;
  options.hostHasNativeImage = hostHasImage;
  Value p = simhost::newPicture(options);
  paintDistinct(simhost::pictureHandle(p));
  return p;
}

// The colour paintDistinct gave the pixel; for (2, 1) that is red 90, green 35, blue 24, alpha
// 255.
CGPixelRGBA expectedPixel(int64_t x, int64_t y) {
  const RGBA c = distinctColour(x, y);
  return CGPixelRGBA{c.r, c.g, c.b, c.a};
}

// An == written in this file finds this operator, but one inside gtest's templates does not look
// in an unnamed namespace, so pixels are compared with EXPECT_TRUE(a == b) and not EXPECT_EQ.
bool operator==(const CGPixelRGBA& a, const CGPixelRGBA& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Answers null when no call of that name was recorded. The result points into the host's call
// list, so read it before the list is cleared.
const simhost::PictureCall* lastCall(const std::string& what) {
  const simhost::PictureCall* found = nullptr;
  for (const simhost::PictureCall& c : simhost::pictureCalls())
    if (c.what == what) found = &c;
  return found;
}

class CGImages : public PictureTest {};

TEST_F(CGImages, SizedHandleMethodAnswersAndTheOtherIsNeverAsked) {
  Value p = paintedPicture(3, 2);
  debugOn();
  Image image(MyREALCopyPictureCGImage(handle(p)));
  ASSERT_TRUE(image);
  EXPECT_EQ(simhost::countCalls("CopyOSHandle sized"), 1);
  EXPECT_EQ(simhost::countCalls("CopyOSHandle"), 0);
  // Counting lookups as well as calls shows that the second method is not even searched for once
  // the sized one has answered.
  EXPECT_EQ(host().methodLookups("CopyOSHandle(type As Picture.HandleType) As Ptr"), 0) << "never looked up";
  EXPECT_EQ(simhost::countCalls("REALCopyPictureCGImage"), 0);
  EXPECT_EQ(lastCall("CopyOSHandle sized")->numbers, (std::vector<double>{3, 2, 4.0, 0}));
  EXPECT_EQ(CGImageGetWidth(image.get()), 3u);
  EXPECT_TRUE(CGImageGetPixel(image.get(), 2, 1) == expectedPixel(2, 1)) << "the host's image, unchanged";
  EXPECT_TRUE(logged("alpha info 6"));
  EXPECT_TRUE(logged("kCGImageAlphaNoneSkipFirst"));
}

// A width that cannot be read does not stop the request: 0 is passed in its place, the height of 2
// stays, and the image still comes.
TEST_F(CGImages, UnreadableWidthIsAskedAsZero) {
  Value p = paintedPicture(3, 2);
  simhost::setPicturePropertyAvailable("Width", false);
  Image image(MyREALCopyPictureCGImage(handle(p)));
  simhost::setPicturePropertyAvailable("Width", true);
  EXPECT_TRUE(image);
  EXPECT_EQ(lastCall("CopyOSHandle sized")->numbers, (std::vector<double>{0, 2, 4.0, 0}));
}

TEST_F(CGImages, NativeImageHandleIsNotOwnedByTheCaller) {
  Value p = paintedPicture(3, 2);
  // Held as a plain pointer because the caller gets no reference of its own; releasing it would
  // take away one that belongs to the picture.
  auto* image = static_cast<NSImage*>(CopyPictureOSHandle(handle(p), kHandleTypeNSImage));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->isKindOfClass(NSImage::class_()));
  EXPECT_EQ(image->size().width, 3);
  EXPECT_EQ(lastCall("CopyOSHandle sized")->numbers.back(), 5);
  // Nothing to release here: the picture keeps it (the ledger checks).
}

TEST_F(CGImages, EachMissingOrEmptyMethodPassesToTheNext) {
  struct Case {
    const char* name;
    bool sized, simple, hostHasImage;
    std::vector<std::string> lines;
    bool image;
  };
  // The order tried is the sized method, the simple one, then the host entry. Each of the first
  // two leaves one line when it gives nothing: "function missing" if it is not there, "failed" if
  // it answered no image.
  const Case cases[] = {
      {"no sized method", false, true, true, {"CopyOSHandle function missing"}, true},
      {"no methods", false, false, true, {"CopyOSHandle function missing", "CopyOSHandle function missing"}, true},
      {"no image anywhere", true, true, false, {"CopyOSHandle failed", "CopyOSHandle failed"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value p = paintedPicture(2, 2, false, c.hostHasImage);
    simhost::setPictureMethodAvailable(kCopyOSHandleSizedSignature, c.sized);
    simhost::setPictureMethodAvailable(kCopyOSHandleSignature, c.simple);
    debugOn();
    simhost::pictureCalls().clear();
    Image image(MyREALCopyPictureCGImage(handle(p)));
    EXPECT_EQ(bool(image), c.image);
    std::vector<std::string> handleLines;
    // Other debug lines, such as those on the alpha info, may stand between these, so the
    // comparison keeps just the ones that begin with the method's name.
    for (const std::string& line : debugText())
      if (line.rfind("CopyOSHandle", 0) == 0) handleLines.push_back(line);
    EXPECT_EQ(handleLines, c.lines);
    // The entry is reached once both methods have given nothing: because they are missing in the
    // second case, because the host has no image in the third.
    EXPECT_EQ(simhost::countCalls("REALCopyPictureCGImage"), c.simple && c.hostHasImage ? 0 : 1);
    // Availability belongs to the method's signature and not to this picture, so it is switched
    // back on before the next case makes its own.
    simhost::setPictureMethodAvailable(kCopyOSHandleSizedSignature, true);
    simhost::setPictureMethodAvailable(kCopyOSHandleSignature, true);
  }
}

TEST_F(CGImages, MaskedPictureWithoutImageIsCopiedWithACopyOfItsMask) {
  Value p = paintedPicture(2, 2, false, false);
  Value mask = picture(2, 2);
  simhost::fillPicture(handle(mask), RGBA{0, 0, 0, 255});
  // White in the mask hides a pixel and black shows it, so just (0, 0) should come out with alpha
  // 0.
  simhost::setPixel(handle(mask), 0, 0, RGBA{255, 255, 255, 255});  // the top-left pixel hidden
  simhost::setMask(handle(p), mask);
  // Taken after setMask, so the count includes the picture's own reference; taking the mask off
  // and putting it back must end at the same number.
  const int64_t maskReferences = simhost::objectRefCount(reinterpret_cast<REALobject>(handle(mask)));
  Image image(CreateCGImageWithPicture(handle(p)));
  ASSERT_TRUE(image);
  EXPECT_EQ(simhost::countCalls("newPicture"), 1);
  EXPECT_EQ(lastCall("newPicture")->numbers, (std::vector<double>{2, 2, 32}));
  EXPECT_EQ(CGImageGetPixel(image.get(), 0, 0).a, 0) << "masked out through the copy's mask";
  EXPECT_TRUE(CGImageGetPixel(image.get(), 1, 1) == expectedPixel(1, 1));
  EXPECT_TRUE(CGImageGetPixel(image.get(), 1, 0) == expectedPixel(1, 0));
  // The copy made a mask of its own; the picture's mask was only ever taken off and put back.
  int copyMasksMade = 0;
  for (const simhost::PictureCall& c : simhost::pictureCalls()) {
    // A mask can be asked for through the property or through the host entry, so both names count.
    // Calls on the original picture are left out, which leaves those on the copy.
    if ((c.what == "Mask get" || c.what == "REALGetPictureMask") && c.picture != handle(p))
      copyMasksMade += c.numbers == std::vector<double>{1};
    if (c.what == "Mask set" && c.other == handle(mask)) {
      EXPECT_EQ(c.picture, handle(p)) << "the mask was lent to the copy";
    }
  }
  EXPECT_EQ(copyMasksMade, 1);
  EXPECT_EQ(state(p).mask, handle(mask)) << "the picture keeps the same mask object";
  EXPECT_EQ(simhost::objectRefCount(reinterpret_cast<REALobject>(handle(mask))), maskReferences);
  EXPECT_TRUE(simhost::pixelAt(handle(p), 0, 0) == distinctColour(0, 0)) << "the picture's pixels as they were";
}

// Both copies take the mask off the picture while they draw; whatever goes wrong with the copy,
// the program's mask is put back, with its references as they were.
TEST_F(CGImages, AMaskedPictureKeepsItsMaskWhenTheCopyFails) {
  const struct {
    const char* name;
    bool newPictureMissing;
    bool maskCreationFails;
  } cases[] = {{"newPicture missing", true, false}, {"the copy's mask not made", false, true}};
  using Duplicate = REALpicture (*)(REALpicture);
  // The entry is left out before its first use: once found, the plugin keeps it.
  for (const auto& c : cases) {
    for (Duplicate duplicate : {Duplicate(DuplicatePicture), Duplicate(DuplicatePictureWithoutMaskOrAlpha)}) {
      Value p = paintedPicture(2, 2, false, false);
      Value mask = picture(2, 2);
      simhost::setMask(handle(p), mask);
      const int64_t maskReferences = simhost::objectRefCount(reinterpret_cast<REALobject>(handle(mask)));
      if (c.newPictureMissing) entries().leaveOut("newPicture");
      simhost::setMaskCreationFails(c.maskCreationFails);
      // adoptObject takes over the reference the function returns, and a null result becomes a nil
      // Value.
      Value copy = Value::adoptObject(reinterpret_cast<REALobject>(duplicate(handle(p))));
      entries().putBack("newPicture");
      simhost::setMaskCreationFails(false);
      // A missing newPicture alone yields nil; when just the copy's mask cannot be made, a copy
      // still comes back.
      EXPECT_EQ(copy.isNil(), c.newPictureMissing) << c.name;
      EXPECT_EQ(state(p).mask, handle(mask)) << c.name;
      EXPECT_EQ(simhost::objectRefCount(reinterpret_cast<REALobject>(handle(mask))), maskReferences) << c.name;
    }
  }
}

TEST_F(CGImages, AlphaPictureIsCopiedWithAlphaAndItsMaskNeverLookedAt) {
  Value p = paintedPicture(2, 2, true, false);
  // The one translucent pixel: a copy that lost the alpha channel would give 255 here instead of
  // 128.
  simhost::setPixel(handle(p), 1, 0, RGBA{200, 100, 50, 128});
  Image image(CreateCGImageWithPicture(handle(p)));
  ASSERT_TRUE(image);
  EXPECT_EQ(simhost::countCalls("Constructor"), 1);
  EXPECT_EQ(simhost::countCalls("Mask get") + simhost::countCalls("REALGetPictureMask"), 0);
  EXPECT_EQ(CGImageGetPixel(image.get(), 1, 0).a, 128);
  EXPECT_TRUE(CGImageGetPixel(image.get(), 0, 1) == expectedPixel(0, 1));
}

TEST_F(CGImages, ZeroSizedPictureWithoutImageYieldsNothingAndNoCopy) {
  Value p = paintedPicture(2, 2, false, false);
  // Width is set to 0 after painting while the height stays 2, so one empty side is enough to give
  // up before any picture is made.
  state(p).width = 0;
  EXPECT_EQ(CreateCGImageWithPicture(handle(p)), nullptr);
  EXPECT_EQ(simhost::countCalls("newPicture") + simhost::countCalls("Constructor"), 0);
}

TEST_F(CGImages, PictureWithImageIsNotCopied) {
  Value p = paintedPicture(2, 2);
  Image image(CreateCGImageWithPicture(handle(p)));
  EXPECT_TRUE(image);
  EXPECT_EQ(simhost::countCalls("newPicture") + simhost::countCalls("Constructor"), 0);
}

// Below 2016.0 the CopyOSHandle methods are passed over although the simulated host has them, and
// the host entry is asked directly.
class OlderHostCGImages : public PictureTest {
  double hostVersion() const override { return 2015.04; }
};

TEST_F(OlderHostCGImages, OnlyTheEntryIsAsked) {
  Value p = paintedPicture(2, 2);
  Image image(MyREALCopyPictureCGImage(handle(p)));
  EXPECT_TRUE(image);
  EXPECT_EQ(simhost::countCalls("REALCopyPictureCGImage"), 1);
  EXPECT_EQ(simhost::countCalls("CopyOSHandle sized") + simhost::countCalls("CopyOSHandle"), 0);
}

// An older host without the entry leaves no source at all, and the answer is null.
class NoCGImageEntry : public PictureTest {
  double hostVersion() const override { return 2015.04; }
  std::vector<std::string> missingEntries() const override { return {"REALCopyPictureCGImage"}; }
};

TEST_F(NoCGImageEntry, AnswersNothing) {
  Value p = paintedPicture(2, 2);
  EXPECT_EQ(MyREALCopyPictureCGImage(handle(p)), nullptr);
}

}  // namespace

namespace {

class NativeHandleByVersion : public PictureTest, public ::testing::WithParamInterface<double> {
  double hostVersion() const override { return GetParam(); }
};

// From 2016.0 on, image sets open through their best representation and Core Graphics images
// are asked for as handle type 0 first; before, neither is tried.
TEST_P(NativeHandleByVersion, BestRepresentationAndHandleFrom2016On) {
  const bool newer = GetParam() >= 2016.0;
  Value p = typedPicture(2, 2, simhost::kImageSet);
  {
    // The reader lives in a block of its own, so it is gone before the Core Graphics image is
    // asked for.
    PictureReader r;
    ASSERT_TRUE(r.GetPictureReader(handle(p)));
    // The image set is 2 wide with representations at scales 1, 2 and 4; the best one is 2 * 4 = 8
    // pixels wide, while older hosts read the plain 2.
    EXPECT_EQ(r.Width(), newer ? 8 : 2);
  }
  EXPECT_EQ(simhost::countCalls("BestRepresentation"), newer ? 1 : 0);
  Image image(MyREALCopyPictureCGImage(handle(p)));
  EXPECT_TRUE(image);
  EXPECT_EQ(simhost::countCalls("CopyOSHandle sized"), newer ? 1 : 0);
  if (newer) {
    EXPECT_EQ(lastCall("CopyOSHandle sized")->numbers.back(), 0) << "handle type 0";
  }
  EXPECT_EQ(simhost::countCalls("REALCopyPictureCGImage"), newer ? 0 : 1);
}

// 2016.0 itself must count as new and 2015.99 as old, which pins the comparison to "at least
// 2016.0".
INSTANTIATE_TEST_SUITE_P(Thresholds, NativeHandleByVersion, ::testing::Values(2016.0, 2015.99));

}  // namespace

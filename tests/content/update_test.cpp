// "Update", "UpdateShow", "Update(NSImage as variant)" and "CurrentImage": the object's picture
// cut by its mask, or an image the program hands in, in the view and on screen, and read back
// wrapped for the program.
#include <functional>

#include "platform/foundation/NSException.h"
#include "simhost/HostObject.h"
#include "simhost/pictures/Pictures.h"
#include "tests/content/ContentTest.h"

namespace {

using simhost::Value;

// Tests the members that give the overlay its content by calling them through the simulated host,
// then checking the view's image, the stored pixels, reference counts and host exceptions. The
// helpers build pictures and wrappers, which a test assigns to overlay_ or passes as an argument.
// "Update" without an argument and "UpdateShow" work from the assigned Pict and Mask and have
// painted when they return. "Update" with an image only replaces what the view holds, so a display
// cycle must run before its pixels are probed. The derived fixtures repeat some of this with
// another host configuration.
class Update : public ContentTest {
 protected:
  // The type matters when the picture is passed to "Update": an image set reaches the view as an
  // NSImage, a bitmap as a Core Graphics image.
  static Value picture(int64_t width, int64_t height, int64_t type = simhost::kMutableBitmap) {
    simhost::PictureOptions options;
    options.width = width;
    options.height = height;
    options.type = type;
    return simhost::newPicture(options);
  }

  // A red picture of 100 x 50 and a mask that keeps its left half (black) and hides its right
  // half (white), assigned to the object.
  void assignMaskedPicture(int64_t maskWidth = 100) {
    Value red = picture(100, 50);
    simhost::fillPicture(simhost::pictureHandle(red), {255, 0, 0, 255});
    Value mask = picture(maskWidth, 50);
    for (int64_t y = 0; y < 50; ++y) {
      // Only the left half is painted; the white of the right half is what a new picture starts
      // with. A width of 100 blackens columns 0 to 49, and so does 101 (101 / 2 = 50), so the
      // wider mask differs from the picture in its size alone.
      for (int64_t x = 0; x < maskWidth / 2; ++x) simhost::setPixel(simhost::pictureHandle(mask), x, y, {0, 0, 0, 255});
    }
    host().set(overlay_, "Pict", red);
    host().set(overlay_, "Mask", mask);
  }
  // The 100 x 50 picture is stretched over the 200 x 200 view, so x = 50 shows column 25, where
  // the mask is black, and x = 150 shows column 75, where it is white.
  static ::testing::AssertionResult showsMaskedPicture(const Value& overlay) {
    if (stored(overlay, 50, 100) != kRed) return ::testing::AssertionFailure() << "the kept half is not red";
    if (stored(overlay, 150, 100) != kClear) return ::testing::AssertionFailure() << "the hidden half is not clear";
    return ::testing::AssertionSuccess();
  }

  // A wrapper of the sibling class holding the object with one reference of its own.
  Value wrapNSImage(NSImage* image) {
    Value wrapper = host().newInstance("NSImageQLX");
    *simhost::firstDataWord(wrapper.object()) = objc_retain(image);
    return wrapper;
  }
  // Takes a reference of its own as wrapNSImage does, so the caller still has to release the image
  // it passed. A null image gives a wrapper that holds nothing.
  Value wrapCGImage(CGImageRef image) {
    Value wrapper = host().newInstance("CGImageQLX");
    *simhost::firstDataWord(wrapper.object()) = image ? CGImageRetain(image) : nullptr;
    // The same tag is expected on the wrappers that "CurrentImage" hands out.
    simhost::setWrapperField<uint64_t>(wrapper.object(), kQLXKindTagOffset, kQLXCFKindTag);
    return wrapper;
  }

  Value currentImage() { return host().get(overlay_, "CurrentImage"); }
  OverlayNSView* view() const { return viewOf(overlay_); }
};

TEST_F(Update, ConvertsThePictureWithItsMaskAndPaintsBeforeItReturns) {
  assignMaskedPicture();
  host().call(overlay_, "Update");
  ASSERT_NE(view()->currentNSImage(), nil);
  // No display cycle runs between the call and this probe, so the pixels can only come from
  // painting inside "Update".
  EXPECT_TRUE(showsMaskedPicture(overlay_));
  EXPECT_TRUE(host().takeExceptions().empty());
}

// Without a Draw handler every "Update" converts the picture anew: the second picture is shown.
TEST_F(Update, EveryUpdateConvertsThePicture) {
  const Colour colours[] = {kRed, kGreen};
  for (const Colour& colour : colours) {
    Value p = picture(100, 50);
    simhost::fillPicture(simhost::pictureHandle(p), {colour.r, colour.g, colour.b, colour.a});
    host().set(overlay_, "Pict", p);
    host().call(overlay_, "Update");
    // A view that kept its first converted image would still be red here on the second pass.
    EXPECT_EQ(stored(overlay_, 100, 100), colour);
  }
  EXPECT_EQ(record(overlay_).DrawState, 0) << "without a handler";
}

// Once the program's Draw handler has run the program paints: "Update" repaints but leaves the
// view's image as it is.
TEST_F(Update, AfterADrawHandlerRanItOnlyRepaints) {
  int draws = 0;
  host().setHandler(overlay_, "Draw", [&](const std::vector<Value>&) {
    ++draws;
    return Value();
  });
  assignMaskedPicture();
  // DrawState is still -1 here, so the picture is converted first; the painting that follows finds
  // the handler and sets DrawState to 1.
  host().call(overlay_, "Update");
  ASSERT_EQ(draws, 1);
  NSImage* first = view()->currentNSImage();
  ASSERT_NE(first, nil) << "converted while DrawState was not yet known";
  // New picture objects, so that a second conversion would give the view a different NSImage and
  // the pointer comparison below would fail.
  assignMaskedPicture();
  host().call(overlay_, "Update");
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(view()->currentNSImage(), first);
}

TEST_F(Update, AFailedConversionKeepsTheImageAndStillRepaints) {
  assignMaskedPicture();
  host().call(overlay_, "Update");
  NSImage* first = view()->currentNSImage();
  ASSERT_NE(first, nil);
  // A mask of 101 columns does not fit the picture's 100, which makes the conversion fail.
  assignMaskedPicture(101);
  // Wipes what the first "Update" painted; otherwise the old pixels would pass for a repaint.
  CGContextClearRect(windowOf(overlay_)->graphicsContext()->CGContext(), CGRectMake(0, 0, 200, 200));
  host().call(overlay_, "Update");
  EXPECT_EQ(view()->currentNSImage(), first);
  EXPECT_TRUE(showsMaskedPicture(overlay_)) << "repainted";
  EXPECT_TRUE(host().takeExceptions().empty());
}

// A Cocoa exception while updating reaches the program as a host exception; the member's pool
// goes with it.
TEST_F(Update, ACocoaExceptionBecomesAHostException) {
  assignMaskedPicture();
  // Makes the painting step raise, which "Update" reaches after the conversion.
  server().failNextMessages("display");
  host().call(overlay_, "Update");
  std::vector<simhost::RaisedException> raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "NSExceptionQLX");
}

TEST_F(Update, UpdateShowTestsTheThreadThenShowsThenUpdates) {
  assignMaskedPicture();
  // The thread is tested before anything else happens: the refused call leaves the window hidden
  // and the view without an image, as checked below.
  offMainThread([&] { host().call(overlay_, "UpdateShow"); });
  std::vector<simhost::RaisedException> raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "ThreadAccessingUIException");
  EXPECT_FALSE(windowOf(overlay_)->isVisible());
  EXPECT_EQ(view()->currentNSImage(), nil);

  // Both start at the opposite of what is expected, so the test also fails if the handler never
  // runs.
  bool visibleWhenShown = false, imageWhenShown = true;
  host().setHandler(overlay_, "WindowShown", [&](const std::vector<Value>&) {
    visibleWhenShown = windowOf(overlay_)->isVisible();
    imageWhenShown = view()->currentNSImage() != nil;
    return Value();
  });
  host().call(overlay_, "UpdateShow");
  EXPECT_TRUE(visibleWhenShown);
  EXPECT_FALSE(imageWhenShown) << "shown before the content is converted";
  EXPECT_TRUE(showsMaskedPicture(overlay_));
}

TEST_F(Update, AnImageOfNoKnownKindIsRefused) {
  struct Case {
    const char* label;
    Value image;
    const char* exceptionClass;
    const char* message;
  };
  const Case cases[] = {
      {"nil", Value(), "NilObjectException", "image is nil"},
      {"an object", host().newInstance("Object"), "IllegalCastException",
       "image is not a Picture, NSImageQLX or CGImageQLX."},
      {"another wrapper", host().newInstance("NSEventQLX"), "IllegalCastException",
       "image is not a Picture, NSImageQLX or CGImageQLX."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    host().call(overlay_, "Update", {c.image});
    std::vector<simhost::RaisedException> raised = host().takeExceptions();
    // The list is emptied by each take, so every case must raise exactly one exception of its own.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].className, c.exceptionClass);
    EXPECT_EQ(raised[0].message, c.message);
  }
}

// Each kind the program may hand in ends up in the view, and is painted in the next display
// cycle: the method itself does not paint.
TEST_F(Update, WrappedImagesAndPicturesAreShown) {
  host().call(overlay_, "Show");
  // Gets the first display over with: the backing store that the probes read is made then, and
  // later cycles paint just what a case changed.
  server().runDisplayCycle();
  NSImage* ns = quadrantNSImage(100, 50);
  CGImageRef cg = quadrantCGImage(100, 50);
  // An image set's representations start white, as the host makes them.
  Value imageSet = picture(100, 50, simhost::kImageSet);
  Value bitmap = picture(100, 50);
  simhost::fillPicture(simhost::pictureHandle(bitmap), {0, 0, 255, 255});
  struct Case {
    const char* label;
    Value image;
    bool expectNSImage;
    bool quadrants;  // else the picture's one colour over the whole view
    Colour colour;
  };
  const Case cases[] = {
      {"NSImageQLX", wrapNSImage(ns), true, true, {}},
      {"CGImageQLX", wrapCGImage(cg), false, true, {}},
      {"an image set: the host's own NSImage", imageSet, true, false, kWhite},
      {"a bitmap picture: a Core Graphics image", bitmap, false, false, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removes the previous case's image and, with the cycle below, its pixels. Without this the
    // transparency check after "Update" could not tell whether the method had painted.
    windowOf(overlay_)->setNSImage(nil);
    server().runDisplayCycle();
    host().call(overlay_, "Update", {c.image});
    EXPECT_TRUE(host().takeExceptions().empty());
    EXPECT_EQ(view()->currentNSImage() != nil, c.expectNSImage);
    EXPECT_EQ(view()->currentCGImage() != nullptr, !c.expectNSImage);
    EXPECT_TRUE(isTransparent(overlay_)) << "not painted by the method";
    server().runDisplayCycle();
    if (c.quadrants) {
      EXPECT_TRUE(showsQuadrants(overlay_));
    } else {
      for (const Probe& p : quadrantProbes()) EXPECT_EQ(stored(overlay_, p.x, p.y), c.colour) << p.x << ", " << p.y;
    }
  }
  // For a wrapper the view holds the very object that was wrapped, not a copy, hence the pointer
  // comparisons.
  host().call(overlay_, "Update", {cases[0].image});
  EXPECT_EQ(view()->currentNSImage(), ns);
  host().call(overlay_, "Update", {cases[1].image});
  EXPECT_EQ(view()->currentCGImage(), cg);
  const int handles = simhost::countCalls("CopyOSHandle sized");
  host().call(overlay_, "Update", {imageSet});
  EXPECT_EQ(simhost::countCalls("CopyOSHandle sized"), handles + 1) << "the host's own image, asked for once";
  EXPECT_NE(view()->currentNSImage(), nil);
  // A wrapper holding nothing leaves the view without an image.
  host().call(overlay_, "Update", {host().newInstance("NSImageQLX")});
  // The view held the image set's NSImage until now, so the empty wrapper has replaced it rather
  // than being ignored.
  EXPECT_EQ(view()->currentNSImage(), nil);
  EXPECT_EQ(view()->currentCGImage(), nullptr);
  ns->release();
  CGImageRelease(cg);
}

TEST_F(Update, CurrentImageAnswersTheRegisteredNSImageQLXAndANewCGImageQLXOnEveryRead) {
  EXPECT_EQ(currentImage().object(), nullptr) << "no image yet";
  assignMaskedPicture();
  host().call(overlay_, "Update");
  Value first = currentImage(), second = currentImage();
  ASSERT_NE(first.object(), nullptr);
  EXPECT_EQ(simhost::classOf(first.object())->name, "NSImageQLX");
  EXPECT_EQ(simhost::wrappedObject(first.object()), view()->currentNSImage());
  EXPECT_EQ(second.object(), first.object());
  // The two references are those of first and second; the dictionary through which the wrapper is
  // found again adds none.
  EXPECT_EQ(simhost::objectRefCount(first.object()), 2) << "one reference per answer";

  CGImageRef cg = quadrantCGImage(4, 4);
  Value passed = wrapCGImage(cg);
  host().call(overlay_, "Update", {passed});
  Value a = currentImage(), b = currentImage();
  ASSERT_NE(a.object(), nullptr);
  EXPECT_EQ(simhost::classOf(a.object())->name, "CGImageQLX");
  EXPECT_NE(a.object(), b.object());
  // Not even the wrapper the program passed in is given back: a CGImageQLX is made anew around the
  // same image.
  EXPECT_NE(a.object(), passed.object());
  EXPECT_EQ(simhost::wrappedObject(a.object()), cg);
  EXPECT_EQ(simhost::wrapperKindTag(a.object()), kQLXCFKindTag);
  EXPECT_EQ(CFGetRetainCount(cg), 5) << "ours, the passed wrapper's, the view's and one per answer";
  CGImageRelease(cg);
}

// The debug lines of "CurrentImage" for each kind of image the view holds.
TEST_F(Update, DebugLinesOfCurrentImage) {
  assignMaskedPicture();
  host().call(overlay_, "Update");
  // This read gets the wrapper registered, and holding it keeps it there to be found. The first
  // case therefore logs a lookup that succeeds and no new wrapper.
  Value first = currentImage();
  CGImageRef cg = quadrantCGImage(4, 4);
  Value passed = wrapCGImage(cg);
  struct Case {
    const char* label;
    std::function<void()> setUp;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a registered NSImage", [] {}, {"getCurrentImage", "FindInstance", "found instance"}},
      {"a Core Graphics image",
       [&] { host().call(overlay_, "Update", {passed}); },
       {"getCurrentImage", "NewCGImageQLX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Runs before debugging is switched on, which keeps the lines of "Update" out of the
    // comparison. The cases depend on their order: the first needs the NSImage from above, the
    // second replaces it.
    c.setUp();
    setDebugging(true);
    log().clear();
    Value answer = currentImage();
    setDebugging(false);
    EXPECT_TRUE(debugLinesInOrder(c.lines));
    // The order check alone would let extra lines through; the count rules them out.
    EXPECT_EQ(debugLabels().size(), c.lines.size());
  }
  CGImageRelease(cg);
}

// The program may close the overlay from the handlers that "Update" and "UpdateShow" raise.
TEST_F(Update, HandlersThatCloseTheOverlayEndTheUpdateSafely) {
  int closed = 0;
  // The two events close the overlay at different stages: "WindowShown" before the content is
  // converted, "Draw" in the middle of painting.
  for (const char* event : {"Draw", "WindowShown"}) {
    SCOPED_TRACE(event);
    // The handler closes the overlay in each pass, so the next one needs a fresh overlay with a
    // window.
    overlay_ = openOverlay(100, 100, 200, 200);
    closed = 0;
    assignMaskedPicture();
    host().setHandler(overlay_, "WindowClosed", [&](const std::vector<Value>&) {
      ++closed;
      return Value();
    });
    host().setHandler(overlay_, event, [this](const std::vector<Value>&) {
      host().call(overlay_, "Close");
      return Value();
    });
    host().call(overlay_, "UpdateShow");
    EXPECT_EQ(windowOf(overlay_), nil);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(host().takeExceptions().empty());
  }
  // The handler refers to the local variable closed, and TearDown calls "Close" on this overlay
  // after the test body has returned.
  host().removeHandler(overlay_, "WindowClosed");
}

// Before the window is made and after it is closed every member does nothing.
TEST_F(Update, WithoutAWindowNothingHappens) {
  Value unopened = newOverlay();
  NSImage* ns = quadrantNSImage(4, 4);
  // A wrapper with a real image, so that the missing window is the one reason for nothing to
  // happen.
  Value wrapper = wrapNSImage(ns);
  host().call(overlay_, "Close");
  // Covers both states without a window: never opened, and opened then closed.
  for (const Value& overlay : {unopened, overlay_}) {
    host().set(overlay, "Pict", simhost::newPicture({}));
    host().call(overlay, "Update");
    host().call(overlay, "UpdateShow");
    host().call(overlay, "Update", {wrapper});
    EXPECT_EQ(host().get(overlay, "CurrentImage").object(), nullptr);
  }
  EXPECT_TRUE(host().takeExceptions().empty());
  ns->release();
}

// Without the siblings' shared dictionary an NSImageQLX cannot be found again.
class UpdateWithoutDictionary : public Update {
 protected:
  // Loads the same siblings as the base fixture apart from the dictionary, which has to be
  // switched off before they are loaded.
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.beforeLoad = [] {
      simhost::SiblingPlugins siblings = simhost::SiblingPlugins::everything();
      siblings.instancesDictionary = false;
      simhost::loadSiblings(siblings);
    };
    return config;
  }
};

TEST_F(UpdateWithoutDictionary, CurrentImageAnswersANewNSImageQLXOnEveryRead) {
  assignMaskedPicture();
  host().call(overlay_, "Update");
  Value first = currentImage(), second = currentImage();
  ASSERT_NE(first.object(), nullptr);
  ASSERT_NE(second.object(), nullptr);
  // Both answers are alive at once, so different addresses mean two wrappers, while the image
  // inside them is the same.
  EXPECT_NE(first.object(), second.object());
  EXPECT_EQ(simhost::wrappedObject(first.object()), simhost::wrappedObject(second.object()));
}

// Hosts before 2016.0 have no native image: a host picture always becomes a Core Graphics image.
struct HostVersionCase {
  const char* name;
  double version;
  bool nativeImage;
  friend void PrintTo(const HostVersionCase& c, std::ostream* os) { *os << c.version; }
};

class UpdateByHostVersion : public Update, public ::testing::WithParamInterface<HostVersionCase> {
 protected:
  simhost::HostConfig hostConfig() const override {
    // Starts from the base configuration to keep its loading of the siblings; only the version
    // changes.
    simhost::HostConfig config = Update::hostConfig();
    config.version = GetParam().version;
    return config;
  }
};

TEST_P(UpdateByHostVersion, AnImageSetIsTheHostsOwnImageFrom2016On) {
  Value imageSet = picture(100, 50, simhost::kImageSet);
  host().call(overlay_, "Update", {imageSet});
  // Exactly one of the two images is expected. With 2015.99 the view holds a CGImage and no
  // NSImage; with 2016.0 it is the other way round.
  EXPECT_EQ(view()->currentNSImage() != nil, GetParam().nativeImage);
  EXPECT_EQ(view()->currentCGImage() != nullptr, !GetParam().nativeImage);
  Value current = currentImage();
  ASSERT_NE(current.object(), nullptr);
  EXPECT_EQ(simhost::classOf(current.object())->name, GetParam().nativeImage ? "NSImageQLX" : "CGImageQLX");
}

const HostVersionCase kHostVersions[] = {
    {"Host2015", 2015.0, false}, {"Host2015r99", 2015.99, false}, {"Host2016", 2016.0, true}};
// The name becomes part of the test's name, where GoogleTest allows no dots, hence "Host2015r99"
// for 2015.99.
INSTANTIATE_TEST_SUITE_P(Thresholds, UpdateByHostVersion, ::testing::ValuesIn(kHostVersions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

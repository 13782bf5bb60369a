// The debug lines of the picture paths, compared with the log line by line: opening a picture
// for reading (in place, through a best representation, through a copy, refused), the picture
// helpers, and the Core Graphics image of a picture with the copy made for it. Each table row is
// one path; its lines are the labels that path writes, in order, with the values that do not
// depend on addresses.
#include <functional>
#include <memory>

#include "hostapi/Globals.h"
#include "picture/PictureCGImage.h"
#include "picture/PictureEditor.h"
#include "picture/PictureHostInterface.h"
#include "tests/pictures/PictureEditorTestAccess.h"
#include "tests/pictures/PictureTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::PictureOptions;
using simhost::Value;
using Lines = std::vector<std::string>;

// Flattens the parts in the order given, so that a path's expected log can be put together from
// shared blocks and its own lines. An empty part adds nothing.
Lines join(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Whether the log's debug lines are these, one for one: a line is the expected text itself or
// starts with it and a blank (the values that follow are not compared).
::testing::AssertionResult sameLines(const Lines& actual, const Lines& expected) {
  // Starting from the count makes a missing or an extra line fail even when the rest agree, and it
  // keeps expected[i] within its vector. The loop ends at the first difference.
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) {
    const std::string& a = actual[i];
    const std::string& e = expected[i];
    // The size test makes sure that there is a character after the expected text. That character
    // has to be a blank, so "Width 3" accepts "Width 3" and "Width 3 x" but refuses "Width 32",
    // and "pic" accepts "pic" with an address behind it but not "picture".
    same = a == e || (a.size() > e.size() && a.compare(0, e.size(), e) == 0 && a[e.size()] == ' ');
  }
  if (same) return ::testing::AssertionSuccess();
  auto result = ::testing::AssertionFailure() << "logged:";
  // Both lists are printed in full, since one line too many shifts all that follow and the first
  // difference alone would say little.
  for (const std::string& line : actual) result << "\n  " << line;
  result << "\nexpected:";
  for (const std::string& line : expected) result << "\n  " << line;
  return result;
}

// ---- lines shared by several paths ----------------------------------------------------------

// clear on a fresh reader, on one that is open, and on one whose open failed (clear leaves the
// reading flag as it is).
const Lines kClearClosed = {"clear", "NeedPictureUnlock 0", "reading 0", "writing 0", "ClosePictureReader done"};
// The unlock flag is 1 here because a successful open leaves the picture's description locked
// until clear.
const Lines kClearOpen = {"clear", "NeedPictureUnlock 1", "reading 1", "writing 0", "ClosePictureReader done"};
// Differs from kClearOpen in the unlock flag alone: a refused open leaves the reading flag set but
// holds no lock that clear would have to give back.
const Lines kClearFailed = {"clear", "NeedPictureUnlock 0", "reading 1", "writing 0", "ClosePictureReader done"};

// GetPictureReader up to the picture's type, on a fresh reader.
Lines openingLines(int type) {
  // GetPictureReader clears the reader before it logs the picture's type, so kClearClosed stands
  // between "pic" and the type. The number is 2 for the mutable pictures below, 0 for the image
  // set and 1 for the immutable bitmap.
  return join({{"neu", "GetPictureReader", "GetPictureEditor", "pic"},
               kClearClosed,
               {"IsConsole", "IsDesktop", "type " + std::to_string(type)}});
}

// A desktop picture's context accepted, up to and with the alpha info's name.
Lines contextLines(int w, int h, int bitsPerComponent, int bitsPerPixel, unsigned alphaInfo, const char* name) {
  // "b", "BytesPerRow" and "BitmapInfo" stand without a value, so whatever follows them is
  // accepted. alphaInfo and name give the same fact twice and must be passed in agreement, for
  // example 2 with kCGImageAlphaPremultipliedFirst.
  return {"GetPictureEditorCGBitmapContext",
          "REALLockPictureDescription with pictureCGBitmapContext ok.",
          "b",
          "Width " + std::to_string(w),
          "Height " + std::to_string(h),
          "BitsPerComponent " + std::to_string(bitsPerComponent),
          "BitsPerPixel " + std::to_string(bitsPerPixel),
          "BytesPerRow",
          "lMacAlphaInfo " + std::to_string(alphaInfo),
          "BitmapInfo",
          name};
}

// The host's Graphics drawing a whole w x h picture by its own DrawPicture method.
Lines drawnLines(int w, int h) {
  // One text serves both rectangles because the picture is drawn at its own size: 3 by 2 gives "0,
  // 0, 3, 2" for the destination and for the source.
  const std::string rect = "0, 0, " + std::to_string(w) + ", " + std::to_string(h);
  // The version line is compared with its value, which ties callers to a fixture that runs under
  // host version 2021. A fixture with another hostVersion would need another line.
  return {"GraphicsDrawPicture",         "dest rectangle " + rect, "source rectangle " + rect, "dest", "destpic", "pic",
          "RealbasicVersion 2021.000000"};
}

// The fallback's trace of a drawing of (1, 2, 3, 4) from (5, 6, 7, 8).
const Lines kFallbackLines = {"drawpicture failes?",
                              "OwnCopy",
                              "destpic",
                              "sourcepic",
                              "x 1",
                              "y 2",
                              "dw 3",
                              "dh 4",
                              "sx 5",
                              "sy 6",
                              "sw 7",
                              "sh 8"};

// A Core Graphics image that the host answered, described.
Lines imageLines(int w, int h, unsigned alphaInfo, const char* name) {
  // The order is relied on outside this function: the alpha-only case replaces element 3, the bits
  // per pixel.
  return {"pixels width " + std::to_string(w),
          "pixels height " + std::to_string(h),
          "bits per component 8",
          "bits per pixel 32",
          "alpha info " + std::to_string(alphaInfo),
          name};
}

// logs is public because runReaderCases, a free function, calls it through a reference to the
// fixture.
class DebugLines : public PictureTest {
 public:
  // Runs the step with debug logging on and compares what it logged.
  ::testing::AssertionResult logs(const std::function<void()>& step, const Lines& expected) {
    // Logging is on for the step alone, so what a test prepares before it or releases after it
    // adds no lines. sameLines compares the whole debug text, so a step has to start from an empty
    // log even when one test calls logs several times.
    debugOn();
    step();
    setDebugging(false);
    return sameLines(debugText(), expected);
  }
};

// ---- opening a picture for reading ----------------------------------------------------------

struct ReaderCase {
  const char* path;
  // Called inside the loop, so the picture is made while the fixture's host is running and no two
  // cases share one.
  std::function<Value()> picture;
  std::function<void(PictureReader&)> afterOpen;  // with the reader open (or refused)
  Lines lines;
};

void runReaderCases(DebugLines& test, const ReaderCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ReaderCase& c = cases[i];
    SCOPED_TRACE(c.path);
    // Declared before the reader and so destroyed after it: the picture still exists when the
    // reader's destructors clear for the last time.
    Value p = c.picture();
    PictureReader r;  // its destructors clear once more, after the comparison
    EXPECT_TRUE(test.logs(
        [&] {
          // The call's own result is not checked, because refused pictures run through the same
          // steps. The expected lines tell success ("setPicture") from refusal ("GetPictureEditor
          // failed").
          r.GetPictureReader(simhost::pictureHandle(p));
          // A case that gives nullptr for afterOpen has an empty function here, which tests false.
          if (c.afterOpen) c.afterOpen(r);
          // Clearing inside the step brings the closing lines into the comparison, which is why
          // the expected lists end with kClearOpen or kClearFailed.
          r.clear();
        },
        c.lines));
  }
}

class ReaderDebugLines : public DebugLines {};

// The cases differ in how the context is reached. An image set of 2 x 1 is opened as 8 x 4,
// because the context is that of its best representation. A 16-bit context is described first and
// then given up for a copy, so its block is followed by a second one with 8 bits per component and
// 32 per pixel. The three refusals stop at different lines and then end alike, in noCopy and
// kClearFailed.
TEST_F(ReaderDebugLines, EachWayOfOpeningOnTheDesktop) {
  // A picture whose description is refused and that is too small to copy.
  auto uncopyable = [](std::function<void(simhost::PictureState&)> lock) {
    // The setter is captured by copy because the parameter is gone by the time the case runs.
    return [lock] {
      Value p = desktopPicture(kCGImageAlphaNoneSkipFirst);
      lock(simhost::pictureState(p));
      // With the width at 0 the attempt to copy ends before a mask or a new picture is asked for.
      // In the 16-bit case MyREALGetPictureMask and MyREALNewPicture follow the same two
      // DuplicatePictureWithoutMaskOrAlpha lines.
      simhost::pictureState(p).width = 0;
      return p;
    };
  };
  const Lines noCopy = {"Trying clone....", "DuplicatePictureWithoutMaskOrAlpha", "DuplicatePictureWithoutMaskOrAlpha",
                        "cp", "GetPictureEditor failed"};
  const ReaderCase cases[] = {
      {"a mutable picture, in place", [] { return desktopPicture(kCGImageAlphaPremultipliedFirst); }, nullptr,
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0"},
             contextLines(3, 2, 8, 32, 2, "kCGImageAlphaPremultipliedFirst"),
             {"setPicture"},
             kClearOpen})},
      {"an image set, through its best representation", [] { return typedPicture(2, 1, simhost::kImageSet); }, nullptr,
       join({openingLines(0),
             {"best representation", "HasAlphaChannel 0"},
             contextLines(8, 4, 8, 32, 6, "kCGImageAlphaNoneSkipFirst"),
             {"setPicture"},
             kClearOpen})},
      {"a 16-bit context, through a 32-bit copy",
       [] {
         // The byte order is part of the bitmap info but not of the alpha info, so lMacAlphaInfo
         // is still expected as 6. Three components of 5 bits and one skipped bit make the 16 bits
         // per pixel.
         return desktopPicture(static_cast<CGBitmapInfo>(kCGImageAlphaNoneSkipFirst) | kCGBitmapByteOrder16Little, 5);
       },
       nullptr,
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0"},
             contextLines(3, 2, 5, 16, 6, "kCGImageAlphaNoneSkipFirst"),
             {"BitsPerPixel is not 32.", "Trying clone....", "DuplicatePictureWithoutMaskOrAlpha",
              "DuplicatePictureWithoutMaskOrAlpha", "MyREALGetPictureMask", "MyREALNewPicture 3, 2, 32"},
             drawnLines(3, 2),
             {"set resoluton to 72, 72", "cp", "HasAlphaChannel 0"},
             contextLines(3, 2, 8, 32, 6, "kCGImageAlphaNoneSkipFirst"),
             {"setPicture"},
             kClearOpen})},
      {"the lock refused, no copy", uncopyable([](simhost::PictureState& s) { s.lock.refuse = true; }), nullptr,
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0", "GetPictureEditorCGBitmapContext",
              "REALLockPictureDescription with pictureCGBitmapContext failed."},
             noCopy,
             kClearFailed})},
      {"a description of another kind",
       uncopyable([](simhost::PictureState& s) { s.lock.reportedType = pictureGDImagePtr; }), nullptr,
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0", "GetPictureEditorCGBitmapContext",
              "REALLockPictureDescription with pictureCGBitmapContext ok.", "b",
              "picture type is not pictureCGBitmapContext."},
             noCopy,
             kClearFailed})},
      {"a description without its context", uncopyable([](simhost::PictureState& s) { s.lock.nilHandle = true; }),
       nullptr,
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0", "GetPictureEditorCGBitmapContext",
              "REALLockPictureDescription with pictureCGBitmapContext ok.", "b", "context ref is nil"},
             noCopy,
             kClearFailed})},
      {"a row past the end without pixel memory", [] { return desktopPicture(kCGImageAlphaNoneSkipLast, 8, 0, 1, 1); },
       [](PictureReader& r) {
         // The picture has one row, so the next AddPixelRow goes past its end, and with the pixel
         // base taken away the reader logs its warning. The lock is not touched by this, so clear
         // still reports NeedPictureUnlock 1.
         PictureEditorTestAccess::setPixelbase(r, nullptr);
         r.AddPixelRow();
       },
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0"},
             contextLines(1, 1, 8, 32, 5, "kCGImageAlphaNoneSkipLast"),
             {"setPicture", "Warning: Pixelbase is nil!"},
             kClearOpen})},
  };
  runReaderCases(*this, cases, std::size(cases));
}

// Runs the reader on a console host, where picture() gives a gd image and the context lines give
// way to those of GetPictureEditorGDImagePtr.
class ConsoleReaderDebugLines : public ReaderDebugLines {
  ApplicationKind kind() const override { return ApplicationKind::Console; }
};

// The refused picture is 3 x 2 and so has a size that could be copied; the absence of "Trying
// clone...." shows that the console path ends at the refused lock. In the accepted case "tpixels"
// is expected twice, before and after "setPicture".
TEST_F(ConsoleReaderDebugLines, EachWayOfOpeningAGDImage) {
  const ReaderCase cases[] = {
      {"a true-colour gd image, in place", [] { return picture(3, 2); }, nullptr,
       join({openingLines(2),
             {"Mutable Image, ok", "HasAlphaChannel 0", "GetPictureEditorGDImagePtr",
              "REALLockPictureDescription with pictureGDImagePtr ok.", "gdImagePtr handle", "pixels", "sx 3", "sy 2",
              "colorsTotal", "trueColor 1", "tpixels", "alphaBlendingFlag", "setPicture", "tpixels", "base"},
             kClearOpen})},
      {"the lock refused, never copied", [] { return typedPicture(3, 2, simhost::kImmutableBitmap); }, nullptr,
       join({openingLines(1),
             {"HasAlphaChannel 0", "GetPictureEditorGDImagePtr",
              "REALLockPictureDescription with pictureGDImagePtr failed.", "GetPictureEditor failed"},
             kClearFailed})},
  };
  runReaderCases(*this, cases, std::size(cases));
}

// ---- the picture helpers --------------------------------------------------------------------

struct HelperCase {
  const char* path;
  std::function<void()> step;
  Lines lines;
};

TEST_F(DebugLines, EachPictureHelper) {
  Value source = picture(3, 4), dest = picture(3, 4);
  Value highResolution = picture(1, 1);
  // Two different values, so that an exchange of horizontal and vertical would log "144, 96"
  // instead of "96, 144".
  simhost::pictureState(highResolution).horizontalResolution = 96;
  simhost::pictureState(highResolution).verticalResolution = 144;
  // A step returns nothing, so one that makes a picture leaves it here for the loop to release.
  REALpicture made = nullptr;
  // The two drawings differ in how far they get. With a source the host version is read and the
  // host's method draws; without one the log goes from "pic" straight to the fallback, with no
  // version line. The coordinates 1 to 8 all differ, so exchanged arguments would show.
  const HelperCase cases[] = {
      {"the mask by the picture's method",
       [&] { MyREALGetPictureMask(handle(source), false); },
       {"MyREALGetPictureMask"}},
      {"a new picture", [&] { made = MyREALNewPicture(4, 3, 32); }, {"MyREALNewPicture 4, 3, 32"}},
      {"a new picture with an alpha channel",
       [&] { made = NewPictureWithAlphaChannel(4, 3); },
       {"NewPictureWithAlphaChannel 4, 3", "TARGET_COCOA true", "SupportsAlphaChannel true"}},
      {"the resolution copied, horizontal first",
       [&] { ApplyResolution(handle(highResolution), handle(dest)); },
       {"set resoluton to 96, 144"}},
      {"drawing by the host's method",
       [&] { GraphicsDrawPicture(handle(dest), handle(source), 0, 0, 3, 4, 0, 0, 3, 4); }, drawnLines(3, 4)},
      {"drawing without a source", [&] { GraphicsDrawPicture(handle(dest), nullptr, 1, 2, 3, 4, 5, 6, 7, 8); },
       join({{"GraphicsDrawPicture", "dest rectangle 1, 2, 3, 4", "source rectangle 5, 6, 7, 8", "dest", "destpic",
              "pic"},
             kFallbackLines})},
  };
  for (const HelperCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(logs(c.step, c.lines));
    // Released after the comparison, outside the logged step. Setting made back to null keeps a
    // following case that makes no picture from releasing this one again.
    if (made) REALUnlockObject(PictureObject(made));
    made = nullptr;
  }
}

// The direct copy of gd rows, when the host's Graphics has no DrawPicture method.
class GDCopyDebugLines : public DebugLines {
  ApplicationKind kind() const override { return ApplicationKind::Console; }
  void SetUp() override {
    DebugLines::SetUp();
    // Under host version 2021 the Double signature is the one looked up, so taking it away is
    // enough to reach the fallback. The setting belongs to the host and not to the fixture, so
    // TearDown puts it back.
    simhost::setGraphicsMethodAvailable(kDrawPictureDoubleSignature, false);
  }
  void TearDown() override {
    simhost::setGraphicsMethodAvailable(kDrawPictureDoubleSignature, true);
    DebugLines::TearDown();
  }
};

// Both ways begin with the same twenty lines. The two descriptions are logged once both locks are
// held, so a destination that refuses leaves no sourcep line either, although the source was
// locked before it.
TEST_F(GDCopyDebugLines, EachWayOfTheDirectCopy) {
  const Lines start = {"GraphicsDrawPicture",
                       "dest rectangle 0, 0, 2, 1",
                       "source rectangle 0, 0, 2, 1",
                       "dest",
                       "destpic",
                       "pic",
                       "RealbasicVersion 2021.000000",
                       "Failed to get DrawPicture function.",
                       "drawpicture failes?",
                       "OwnCopy",
                       "destpic",
                       "sourcepic",
                       "x 0",
                       "y 0",
                       "dw 2",
                       "dh 1",
                       "sx 0",
                       "sy 0",
                       "sw 2",
                       "sh 1"};
  // Type and size have to match, while the two depth lines carry no value and leave the depth
  // open.
  const Lines descriptions = {"sourcep.pictureType 10", "sourcep.width 2", "sourcep.height 1", "sourcep.depth",
                              "destp.pictureType 10",   "destp.width 2",   "destp.height 1",   "destp.depth"};
  const struct {
    const char* path;
    bool destLocks;
    Lines lines;
  } cases[] = {
      {"both gd images locked, rows copied", true, join({start, descriptions, {"copied"}})},
      {"the destination refuses its lock", false,
       join({start, {"REALLockPictureDescription failed for destinatiom picture."}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // New pictures in each pass keep a refusal set on one destination from reaching another case.
    Value source = picture(2, 1), dest = picture(2, 1);
    state(dest).lock.refuse = !c.destLocks;
    EXPECT_TRUE(logs([&] { GraphicsDrawPicture(handle(dest), handle(source), 0, 0, 2, 1, 0, 0, 2, 1); }, c.lines));
  }
}

// ---- Core Graphics images -------------------------------------------------------------------

struct CGImageReleaser {
  // unique_ptr calls this for non-null pointers only, so a path that gave no image would need no
  // check here.
  void operator()(CGImage* image) const { CGImageRelease(image); }
};
using CGImageHolder = std::unique_ptr<CGImage, CGImageReleaser>;

// The name of every alpha info a host image can carry, as the description of the image says it.
TEST_F(DebugLines, AlphaInfoNamesOfTheHostsImages) {
  // The index is the alpha info's own value, from kCGImageAlphaNone at 0 to kCGImageAlphaOnly at
  // 7, so the order of the names may not be changed.
  const char* const names[] = {
      "kCGImageAlphaNone",  "kCGImageAlphaPremultipliedLast", "kCGImageAlphaPremultipliedFirst", "kCGImageAlphaLast",
      "kCGImageAlphaFirst", "kCGImageAlphaNoneSkipLast",      "kCGImageAlphaNoneSkipFirst",      "kCGImageAlphaOnly"};
  for (unsigned alpha = 0; alpha < std::size(names); ++alpha) {
    SCOPED_TRACE(names[alpha]);
    // An alpha-only image has one 8-bit sample per pixel.
    const bool alphaOnly = alpha == kCGImageAlphaOnly;
    Value p = desktopPicture(alpha);
    Lines expected = imageLines(3, 2, alpha, names[alpha]);
    if (alphaOnly) expected[3] = "bits per pixel 8";
    CGImageHolder image;
    // The holder takes the image inside the step and releases it at the end of the pass, when
    // logging is off again.
    EXPECT_TRUE(logs([&] { image.reset(MyREALCopyPictureCGImage(handle(p))); }, expected));
    EXPECT_TRUE(image);
  }
}

TEST_F(DebugLines, EachWayToACGImage) {
  // With hostHasImage false the host has no image of its own to give, which is what sends
  // CreateCGImageWithPicture on to the copy.
  auto plain = [](bool alpha, bool hostHasImage) {
    PictureOptions options;
    options.width = 3;
    options.height = 2;
    options.hasAlphaChannel = alpha;
    options.hostHasNativeImage = hostHasImage;
    return simhost::newPicture(options);
  };
  const Lines start = {"CreateCGImageWithPicture", "CreateCGImageInternal"};
  const Lines noHostImage = {"CopyOSHandle failed", "CopyOSHandle failed", "REALCopyPictureCGImage", "DuplicatePicture",
                             "DuplicatePicture"};
  // The copy takes over the resolution, 72 by 72 here, and then goes through CreateCGImageInternal
  // like the original, so that name appears twice in a path that copies.
  const Lines copyAsked = {"set resoluton to 72, 72", "CreateCGImageInternal"};
  const Lines opaqueCopy = join({imageLines(3, 2, 6, "kCGImageAlphaNoneSkipFirst"), {"REALCopyPictureCGImage"}});
  struct Case {
    const char* path;
    std::function<Value()> picture;
    Lines lines;
  };
  // Kept in the test and not in the lambda that fills it, whose locals end before the image is
  // made.
  Value mask;
  // The plain copy gives an image with alpha info 6, while an alpha channel or a mask gives 2. The
  // masked picture still logs "alpha 0"; its mask shows as one more MyREALGetPictureMask and a
  // second drawing of 3 x 2, which copies the mask.
  const Case cases[] = {
      {"the host's own image", [&] { return plain(false, true); },
       join({start, imageLines(3, 2, 6, "kCGImageAlphaNoneSkipFirst"), {"REALCopyPictureCGImage"}})},
      {"a plain copy", [&] { return plain(false, false); },
       join({start,
             noHostImage,
             {"alpha 0", "MyREALGetPictureMask", "MyREALNewPicture 3, 2, 32", "result"},
             drawnLines(3, 2),
             copyAsked,
             opaqueCopy})},
      {"a copy with an alpha channel", [&] { return plain(true, false); },
       join({start,
             noHostImage,
             {"alpha 1", "NewPictureWithAlphaChannel 3, 2", "TARGET_COCOA true", "SupportsAlphaChannel true"},
             drawnLines(3, 2),
             copyAsked,
             imageLines(3, 2, 2, "kCGImageAlphaPremultipliedFirst"),
             {"REALCopyPictureCGImage"}})},
      {"a copy carrying a copy of the mask",
       [&] {
         Value p = plain(false, false);
         mask = picture(3, 2);
         simhost::setMask(handle(p), mask);
         return p;
       },
       join({start,
             noHostImage,
             {"alpha 0", "MyREALGetPictureMask", "MyREALNewPicture 3, 2, 32", "result"},
             drawnLines(3, 2),
             {"MyREALGetPictureMask"},
             drawnLines(3, 2),
             copyAsked,
             imageLines(3, 2, 2, "kCGImageAlphaPremultipliedFirst"),
             {"REALCopyPictureCGImage"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Value p = c.picture();
    CGImageHolder image;
    EXPECT_TRUE(logs([&] { image.reset(CreateCGImageWithPicture(handle(p))); }, c.lines));
    // The failures in these logs are those of single attempts; the call as a whole has to end with
    // an image in all four cases.
    EXPECT_TRUE(image);
  }
}

}  // namespace

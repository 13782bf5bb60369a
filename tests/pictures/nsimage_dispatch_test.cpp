// Which way NewNSImage takes for each kind of host, application and picture, told by its debug
// lines and its result, and that every failure answers null with every lock released and no
// host exception. Host versions and application kinds are per process: one fixture for each.
#include <functional>

#include "hostapi/Globals.h"
#include "picture/NewNSImage.h"
#include "picture/PictureCGImage.h"
#include "picture/PictureEditor.h"
#include "picture/PictureHostInterface.h"
#include "platform/testing/Failures.h"
#include "tests/pictures/NSImageTest.h"

namespace {

using simhost::ApplicationKind;
using simhost::NativeForm;
using simhost::PictureOptions;
using simhost::RGBA;
using simhost::Value;
using Trace = std::vector<std::string>;

// A call without a mask leaves two "NewNSImage" lines, while a call with one leaves a single line,
// as the masked traces in EveryFailureIsNull show.
const Trace kEntry = {"NewNSImage", "NewNSImage"};
// These lines tell that the native image was asked for, not that it was obtained: they also stand
// in the traces of hosts that have none to give.
const Trace kNative = {"CopyPictureOSHandleNSImage...", "NSImage"};
// The Core Graphics image was asked for and none came back, so no size lines follow.
const Trace kCGImageTried = {"MyREALCopyPictureCGImage..."};
// The "w" and "h" lines follow once the host has handed out an image. They do not promise a
// result, since making the representation can still fail after them.
const Trace kCGImage = {"MyREALCopyPictureCGImage...", "w", "h"};
// After the redirect the call runs through NewNSImage again with the mask it found, so from the
// third line on the trace equals that of a mask passed by the caller.
const Trace kOwnMask = {"MyREALGetPictureMask...",
                        "Picture has mask, so redirect",
                        "NewNSImage",
                        "GetPictureReader picture...",
                        "GetPictureReader mask...",
                        "width",
                        "height"};
// The mask lookup comes first and finds nothing, and then the picture alone is read.
const Trace kOpaque = {"MyREALGetPictureMask...", "PictureReader..."};

Trace join(std::initializer_list<Trace> parts) {
  Trace out;
  for (const Trace& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// What the result must be.
enum class Outcome {
  Native,   // the host's own NSImage, retained once, no pixel read
  CGImage,  // a representation of the host's Core Graphics image, no pixel read
  OwnMask,  // the same pixels as with the picture's own mask passed
  Opaque,   // the colours, without alpha
  Nothing,  // null
};

// The three values keep the pictures alive for the whole of run. An empty Value means that there
// is no such mask, and run tests object() before it looks into one.
struct Scene {
  Value picture;
  Value mask;     // passed to NewNSImage
  Value ownMask;  // carried by the picture
};

// setUp is a function and not a ready Scene because it may also arm a failure or remove host
// methods. Those must take effect just before the call under test and not while the table of cases
// is being built.
struct DispatchCase {
  const char* name;
  std::function<Scene()> setUp;
  Trace trace;
  Outcome outcome;
};

// A grey mask, made the way the host makes pictures.
Value greyMask(int64_t w, int64_t h, uint8_t grey) {
  PictureOptions options;
  options.width = w;
  options.height = h;
  Value m = simhost::newPicture(options);
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      // The columns get different greys, so a mask read at the wrong column changes the result:
      // with grey 30 and width 3 they are 30, 70 and 110. The cast wraps above 255, which the
      // widths of 3 and 4 used here do not reach.
      const uint8_t g = static_cast<uint8_t>(grey + 40 * x);
      simhost::setPixel(simhost::pictureHandle(m), x, y, RGBA{g, g, g, 255});
    }
  return m;
}

// A picture that no form opens and that cannot be copied.
Value unreadable() {
  PictureOptions options;
  options.form = NativeForm::None;
  options.hostHasNativeImage = false;
  Value p = simhost::newPicture(options);
  // The width is zeroed in the state of a picture that is already made, which takes away its size
  // as well as its native form.
  simhost::pictureState(p).width = 0;
  return p;
}

Scene plain(bool hostHasImage = true) { return Scene{paintedPicture(3, 2, hostHasImage), Value(), Value()}; }

// The host has no image for this picture. In a desktop application such an image would be returned
// before the picture's mask is looked at. A width other than 3 makes the mask unfit for the 3 x 2
// picture.
Scene withOwnMask(int64_t maskWidth = 3) {
  Scene s = plain(false);
  s.ownMask = greyMask(maskWidth, 2, 30);
  simhost::setMask(simhost::pictureHandle(s.picture), s.ownMask);
  return s;
}

// Both signatures have to go, since either one would be enough to ask for the handle. The setting
// outlasts the call, so PathsInOrder puts both back after each case.
void removeHandleMethods() {
  simhost::setPictureMethodAvailable(kCopyOSHandleSizedSignature, false);
  simhost::setPictureMethodAvailable(kCopyOSHandleSignature, false);
}

class Dispatch : public PictureTest {
 protected:
  void run(const DispatchCase& c) {
    SCOPED_TRACE(c.name);
    Scene s = c.setUp();
    REALpicture p = handle(s.picture);
    REALpicture mask = handle(s.mask);
    // Counted after the set-up, so whatever the picture itself holds on its mask is already in the
    // number and a later difference comes from the calls below.
    const int64_t ownMaskRefs = s.ownMask.object() ? simhost::objectRefCount(s.ownMask.object()) : 0;
    // The host's native image exists before the call only if the host made it: ask for it first.
    NSImage* hostImage =
        c.outcome == Outcome::Native ? static_cast<NSImage*>(CopyPictureOSHandle(p, kHandleTypeNSImage)) : nullptr;
    // Read before the call under test, because the Native case expects exactly one more
    // afterwards.
    const NSUInteger hostImageRefs = hostImage ? hostImage->retainCount() : 0;
    // Forgets the calls made so far, the request for the native image above among them, so that
    // the counts of locks and host calls start at the tested call.
    simhost::pictureCalls().clear();
    debugOn();
    // The holder adds no retain of its own: the Native case counts one more reference while it is
    // alive, and that one comes from NewNSImage.
    Image image(NewNSImage(p, mask));
    // The text is taken before the checks below, because the OwnMask case calls NewNSImage a
    // second time and that call must not add to this trace.
    const Trace trace = pathTrace(debugText());
    setDebugging(false);
    EXPECT_EQ(trace, c.trace);
    EXPECT_TRUE(CheckedApplication) << "the kind is known after the call";
    switch (c.outcome) {
      case Outcome::Native:
        ASSERT_NE(hostImage, nullptr);
        EXPECT_EQ(image.get(), hostImage) << "unchanged";
        EXPECT_EQ(hostImage->retainCount(), hostImageRefs + 1) << "retained once";
        EXPECT_EQ(locksAsked(pictureCGBitmapContext) + locksAsked(pictureGDImagePtr), 0) << "no pixel work";
        break;
      case Outcome::CGImage:
        ASSERT_NE(repOf(image), nullptr);
        EXPECT_EQ(image->size().width, 3);
        EXPECT_EQ(image->size().height, 2);
        // The last argument is the alpha expected in each pixel: 255 here for a representation
        // with alpha, and -1 in the Opaque case for samples without any.
        EXPECT_EQ(allBytes(repOf(image)), paintedSamples(3, 2, 255));
        EXPECT_EQ(locksAsked(pictureCGBitmapContext) + locksAsked(pictureGDImagePtr), 0) << "no pixel work";
        break;
      case Outcome::OwnMask: {
        ASSERT_NE(repOf(image), nullptr);
        // The expected bytes come from a second call that passes the same mask explicitly, so this
        // case checks the choice of path. The arithmetic of the composition is not repeated here.
        Image explicitMask(NewNSImage(p, handle(s.ownMask)));
        ASSERT_NE(repOf(explicitMask), nullptr);
        EXPECT_EQ(allBytes(repOf(image)), allBytes(repOf(explicitMask)));
        EXPECT_TRUE(repOf(image)->hasAlpha());
        EXPECT_EQ(state(s.picture).mask, handle(s.ownMask)) << "the picture keeps its mask";
        break;
      }
      case Outcome::Opaque:
        ASSERT_NE(repOf(image), nullptr);
        EXPECT_FALSE(repOf(image)->hasAlpha());
        EXPECT_EQ(allBytes(repOf(image)), paintedSamples(3, 2, -1));
        EXPECT_EQ(image->size().width, 3);
        break;
      case Outcome::Nothing:
        EXPECT_EQ(image, nullptr);
        break;
    }
    // Every lock released, every reference to the own mask dropped, nothing raised.
    for (const Value* v : {&s.picture, &s.mask, &s.ownMask}) {
      // Scenes without a mask leave those values empty, and they have no state to look at.
      if (v->object()) {
        EXPECT_EQ(state(*v).locks, 0);
      }
    }
    // In the OwnMask case two calls have used the mask by now, and both must have given back what
    // they took.
    if (s.ownMask.object()) {
      EXPECT_EQ(simhost::objectRefCount(s.ownMask.object()), ownMaskRefs);
    }
    // A lock count of 0 would not reveal one unlock too many, which the host counts separately.
    EXPECT_EQ(simhost::unbalancedPictureUnlocks(), 0);
    EXPECT_EQ(host().pendingExceptionCount(), 0u);
  }
};

// Overrides nothing, so the application kind and host version are the ones PictureTest gives.
class DesktopDispatch : public Dispatch {};

// The cases follow the order of the fallbacks: native image, Core Graphics image, the picture's
// own mask, opaque copy. Each later case takes away what would have ended the call earlier, so its
// trace begins with the requests that failed.
TEST_F(DesktopDispatch, PathsInOrder) {
  const DispatchCase cases[] = {
      {"the host's native image", [] { return plain(); }, join({kEntry, kNative}), Outcome::Native},
      {"no handle methods: the entry's Core Graphics image",
       [] {
         // The picture still has a host image. With both methods gone it cannot be had as a
         // handle, and the call goes on to the Core Graphics entry.
         removeHandleMethods();
         return plain();
       },
       join({kEntry, kNative, kCGImage}), Outcome::CGImage},
      {"no host image: the picture's own mask", [] { return withOwnMask(); },
       join({kEntry, kNative, kCGImageTried, kOwnMask}), Outcome::OwnMask},
      {"no host image and no mask: the opaque copy", [] { return plain(false); },
       join({kEntry, kNative, kCGImageTried, kOpaque}), Outcome::Opaque},
      {"the Core Graphics image's representation not made: the opaque copy",
       [] {
         // Without this the native image would be returned and no representation would be made at
         // all.
         removeHandleMethods();
         // The armed failure is used up by the representation of the Core Graphics image. The one
         // for the opaque copy is made afterwards and succeeds, so the case ends in a picture and
         // not in null.
         platform_testing::failNextImageInits(NSBitmapImageRep::class_());
         return plain();
       },
       join({kEntry, kNative, kCGImage, kOpaque}), Outcome::Opaque},
  };
  for (const DispatchCase& c : cases) {
    run(c);
    // Put back after every case, so that a removal does not reach into the next one.
    simhost::setPictureMethodAvailable(kCopyOSHandleSizedSignature, true);
    simhost::setPictureMethodAvailable(kCopyOSHandleSignature, true);
  }
}

// The trace shows how far each call got before it gave up. A mask of another size ends in null
// too: once a mask is found, the call does not fall back to the opaque copy.
TEST_F(DesktopDispatch, EveryFailureIsNull) {
  // With a mask passed there is one entry line and no request for a host image, even though the
  // painted pictures here have one.
  const Trace masked = {"NewNSImage", "GetPictureReader picture...", "GetPictureReader mask...", "width", "height"};
  const Trace opaque = join({kEntry, kNative, kCGImageTried, kOpaque});
  const DispatchCase cases[] = {
      {"unreadable picture",
       [] {
         // The mask is a good one, but the trace ends at the picture: the mask is not opened once
         // the picture has failed.
         return Scene{unreadable(), greyMask(3, 2, 0), Value()};
       },
       {"NewNSImage", "GetPictureReader picture..."},
       Outcome::Nothing},
      {"unreadable mask",
       [] {
         // Here the picture is already open when the mask fails, so run's check of the locks shows
         // that the picture was let go on this way out.
         return Scene{paintedPicture(3, 2), unreadable(), Value()};
       },
       {"NewNSImage", "GetPictureReader picture...", "GetPictureReader mask..."},
       Outcome::Nothing},
      {"unreadable picture without a mask",
       [] {
         // Nothing can be had from this picture, so the call passes through all the fallbacks and
         // fails at the last.
         return Scene{unreadable(), Value(), Value()};
       },
       opaque, Outcome::Nothing},
      {"masked representation not made",
       [] {
         platform_testing::failNextImageInits(NSBitmapImageRep::class_());
         return Scene{paintedPicture(3, 2), greyMask(3, 2, 0), Value()};
       },
       masked, Outcome::Nothing},
      {"masked image not made",
       [] {
         // The representation is made and the image around it is not, one step later than in the
         // case before. The trace is the same, as no debug line lies between the two steps.
         platform_testing::failNextImageInits(NSImage::class_());
         return Scene{paintedPicture(3, 2), greyMask(3, 2, 0), Value()};
       },
       masked, Outcome::Nothing},
      {"opaque representation not made",
       [] {
         platform_testing::failNextImageInits(NSBitmapImageRep::class_());
         return plain(false);
       },
       opaque, Outcome::Nothing},
      {"opaque image not made",
       [] {
         platform_testing::failNextImageInits(NSImage::class_());
         return plain(false);
       },
       opaque, Outcome::Nothing},
      {"own mask of another size", [] { return withOwnMask(4); }, join({kEntry, kNative, kCGImageTried, kOwnMask}),
       Outcome::Nothing},
  };
  for (const DispatchCase& c : cases) run(c);
}

class OlderHostDispatch : public Dispatch {
  // Just below the limit of 2016 that the next fixture meets exactly.
  double hostVersion() const override { return 2015.04; }
};

TEST_F(OlderHostDispatch, NativeImageIsNotAskedForBefore2016) {
  run({"the entry's Core Graphics image", [] { return plain(); }, join({kEntry, kCGImage}), Outcome::CGImage});
  // The result alone would not show a request that was made and ignored, so the host's calls are
  // counted for both forms of the method.
  EXPECT_EQ(simhost::countCalls("CopyOSHandle sized") + simhost::countCalls("CopyOSHandle"), 0);
}

class Host2016Dispatch : public Dispatch {
  // The limit itself: 2016.0 already counts as a host to be asked.
  double hostVersion() const override { return 2016.0; }
};

TEST_F(Host2016Dispatch, TheNativeImageIsAskedForFrom2016On) {
  run({"the host's native image", [] { return plain(); }, join({kEntry, kNative}), Outcome::Native});
}

class ConsoleDispatch : public Dispatch {
  ApplicationKind kind() const override { return ApplicationKind::Console; }
};

// The picture of the second case has a host image, yet it ends in the opaque copy, because a
// console application does not ask for host images.
TEST_F(ConsoleDispatch, StraightToTheMaskLookup) {
  const DispatchCase cases[] = {
      {"the picture's own mask", [] { return withOwnMask(); }, join({kEntry, kOwnMask}), Outcome::OwnMask},
      {"no mask: the opaque copy", [] { return plain(); }, join({kEntry, kOpaque}), Outcome::Opaque},
      {"a palette picture",
       [] {
         // The palette form gets as far as the reader and is not opened there, so the trace equals
         // that of an opaque copy while the result is null.
         return Scene{paintedPicture(3, 2, true, NativeForm::GDPalette), Value(), Value()};
       },
       join({kEntry, kOpaque}), Outcome::Nothing},
  };
  for (const DispatchCase& c : cases) {
    run(c);
    // run clears the recorded calls at its start, so this holds for each case by itself.
    EXPECT_EQ(simhost::countCalls("CopyOSHandle sized") + simhost::countCalls("REALCopyPictureCGImage"), 0);
  }
}

// A host without any of the application classes: the kind stays undetermined and the host's
// images are asked for as in a desktop application.
class UndeterminedKindDispatch : public Dispatch {
  ApplicationKind kind() const override { return ApplicationKind::None; }
};

TEST_F(UndeterminedKindDispatch, AsksForTheNativeImage) {
  run({"the host's native image", [] { return plain(); }, join({kEntry, kNative}), Outcome::Native});
  // run has already checked that CheckedApplication is set, so two false flags mean a check that
  // found neither kind and not a check still to be made.
  EXPECT_FALSE(IsConsole);
  EXPECT_FALSE(IsDesktop);
}

}  // namespace

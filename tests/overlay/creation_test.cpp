// A new OverlayQLX object and its Constructor methods: defaults, the thread rule, the window they
// open and where they place it.
#include "hostapi/Globals.h"
#include "platform/appkit/NSColor.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/support/Arrays.h"

namespace {

using simhost::HostConfig;
using simhost::Value;

// Adds nothing to OverlayTest, so these tests run on the host that OverlayTest sets up; the two
// fixtures further down override hostConfig() to pin the host version.
class Creation : public OverlayTest {};

// No Constructor is called here: these are the values of the bare object, before it has a window.
TEST_F(Creation, ANewObjectHasTheDefaults) {
  Value overlay = newOverlay();
  const OverlayClassData& r = record(overlay);
  EXPECT_EQ(r.Alpha, 1.0);
  EXPECT_EQ(r.DrawState, -1);
  EXPECT_EQ(r.Pict, nullptr);
  EXPECT_EQ(r.Mask, nullptr);
  EXPECT_EQ(r.WindowHandle, nullptr);
  EXPECT_EQ(r.WindowsClassName, nullptr);
  EXPECT_FALSE(r.MovableByWindowBackground || r.IgnoreMouseClicks || r.AutoCaptureMouse);
  // The bitwise OR is 0 only if the four integers are all 0, so one check covers them; a failure
  // shows the combined bits, not which field was set.
  EXPECT_EQ(r.Left | r.Top | r.Width | r.Height, 0);
  EXPECT_TRUE(host().takeExceptions().empty());
  EXPECT_TRUE(server().orderedWindows().empty());
}

TEST_F(Creation, AnObjectMadeOffTheMainThreadKeepsTheDefaultsAndRaises) {
  // Declared outside the lambda so that the object outlives the other thread's work and its record
  // can be read here.
  Value overlay;
  offMainThread([&] { overlay = newOverlay(); });
  EXPECT_EQ(record(overlay).Alpha, 1.0);
  EXPECT_EQ(record(overlay).DrawState, -1);
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "ThreadAccessingUIException");
  EXPECT_EQ(raised[0].message, "This function must be called on main thread.");
}

// The overlay's window is an object of the runtime class OverlayNSWindow, which the runtime
// knows as a subclass of NSWindow, NSResponder and NSObject.
TEST_F(Creation, TheWindowsClassWalksUpToNSObjectThroughTheRuntime) {
  Value overlay = openOverlay(100, 50, 300, 200);
  NSObject* window = windowOf(overlay);
  ASSERT_NE(window, nullptr);
  std::vector<std::string> chain;
  // The walk ends when the root class answers with no superclass, so the root is in the list too,
  // and a class slipped in between would break the exact comparison.
  for (Class c = object_getClass(window); c; c = class_getSuperclass(c)) chain.push_back(class_getName(c));
  EXPECT_EQ(chain, (std::vector<std::string>{"OverlayNSWindow", "NSWindow", "NSResponder", "NSObject"}));
  // Looking the class up by name must give the very class the window has, not just one with an
  // equal name.
  EXPECT_EQ(objc_getClass("OverlayNSWindow"), object_getClass(window));
  chain.clear();
  for (Class c = object_getClass(viewOf(overlay)); c; c = class_getSuperclass(c)) chain.push_back(class_getName(c));
  EXPECT_EQ(chain, (std::vector<std::string>{"OverlayNSView", "NSView", "NSResponder", "NSObject"}));
  // Each class of the chain keeps its fields in an ivar of its own.
  for (const char* ivar : {"overlayWindowFields", "qlx_NSWindow_state", "qlx_NSResponder_state"}) {
    // The lookup also searches superclasses, so asking the window's own class finds the fields
    // that NSWindow and NSResponder declare.
    EXPECT_NE(class_getInstanceVariable(object_getClass(window), ivar), nullptr) << ivar;
  }
}

TEST_F(Creation, TheConstructorOpensAHiddenBorderlessOverlayWindow) {
  Value overlay = openOverlay(100, 50, 300, 200);
  EXPECT_TRUE(host().takeExceptions().empty());
  OverlayNSWindow* w = windowOf(overlay);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(host().get(overlay, "WindowHandle").integer(), reinterpret_cast<int64_t>(w));
  EXPECT_TRUE(w->isKindOfClass(OverlayNSWindow::class_()));

  // The arguments give the top edge measured down from the top of the screen, while Cocoa measures
  // the bottom edge upwards. With a screen 900 points high, y = 900 - 50 - 200 = 650.
  EXPECT_TRUE(NSEqualRects(w->contentRectForFrameRect(w->frame()), NSMakeRect(100, 650, 300, 200)));
  EXPECT_TRUE(NSEqualRects(w->frame(), NSMakeRect(100, 650, 300, 200))) << "borderless: frame and content agree";
  EXPECT_EQ(w->styleMask(), NSWindowStyleMaskBorderless);
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isKeyWindow());
  EXPECT_EQ(w->level(), 102);
  EXPECT_EQ(w->alphaValue(), 1.0);
  EXPECT_TRUE(w->hasShadow());
  EXPECT_EQ(w->backgroundColor(), NSColor::clearColor());
  // Sent to NSWindow's implementation, past whatever OverlayNSWindow answers itself, so that the
  // value stored at creation is checked and not an override's result. The next check does the
  // same.
  EXPECT_FALSE(objc::sendSuper<BOOL>(NSWindow::class_(), w, OBJC_SEL("isOpaque"))) << "the window was set not opaque";
  EXPECT_TRUE(objc::sendSuper<BOOL>(NSWindow::class_(), w, OBJC_SEL("acceptsMouseMovedEvents")))
      << "the window was set to accept mouse moves";
  EXPECT_FALSE(w->ignoresMouseEvents());
  EXPECT_FALSE(w->isMovableByWindowBackground());
  EXPECT_EQ(w->collectionBehavior(), 0x141u);
  EXPECT_EQ(w->target(), overlay.object());
  EXPECT_FALSE(w->allowFocus());

  OverlayNSView* view = w->overlayView();
  ASSERT_NE(view, nullptr);
  // The overlay view sits inside the content view and does not replace it. The size is asserted
  // first because the next line indexes the array.
  ASSERT_EQ(subviewsOf(w->contentView()).size(), 1u);
  EXPECT_EQ(subviewsOf(w->contentView())[0], view);
  EXPECT_EQ(view->window(), w);
  // The view's frame is in its superview's coordinates, so its origin is 0,0 although the window
  // stands at 100,650.
  EXPECT_TRUE(NSEqualRects(view->frame(), NSMakeRect(0, 0, 300, 200)));
  EXPECT_EQ(view->autoresizingMask(), 18u);
  EXPECT_TRUE(view->autoresizesSubviews());
  EXPECT_EQ(view->target(), overlay.object());
  EXPECT_EQ(w->firstResponder(), view);
  EXPECT_FALSE(view->mouseInside());

  const OverlayClassData& r = record(overlay);
  EXPECT_TRUE(hasGeometry(r, 100, 50, 300, 200));
  EXPECT_EQ(r.Alpha, 1.0);
}

TEST_F(Creation, TheExtraArgumentsOfBothConstructorsChangeNothing) {
  struct Call {
    std::vector<Value> arguments;
  };
  // The first two lists add three integers to the geometry, the last two add two booleans, and the
  // middle one has the geometry alone. The values differ within each form, extremes included,
  // while the expected window stays the same.
  const std::vector<Call> calls = {
      {{Value(100), Value(50), Value(300), Value(200), Value(0), Value(0), Value(0)}},
      {{Value(100), Value(50), Value(300), Value(200), Value(-1), Value(0x7fffffff), Value(12345)}},
      {{Value(100), Value(50), Value(300), Value(200)}},
      {{Value(100), Value(50), Value(300), Value(200), Value::Bool(true), Value::Bool(false)}},
      {{Value(100), Value(50), Value(300), Value(200), Value::Bool(false), Value::Bool(true)}},
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    // A new object for each call, so that no call replaces the window of the one before.
    Value overlay = newOverlay();
    host().call(overlay, "Constructor", calls[i].arguments);
    OverlayNSWindow* w = windowOf(overlay);
    ASSERT_NE(w, nullptr) << "call " << i;
    EXPECT_TRUE(NSEqualRects(w->frame(), NSMakeRect(100, 650, 300, 200))) << "call " << i;
    EXPECT_EQ(w->level(), 102) << "call " << i;
    EXPECT_EQ(w->styleMask(), NSWindowStyleMaskBorderless) << "call " << i;
    EXPECT_EQ(w->collectionBehavior(), 0x141u) << "call " << i;
    EXPECT_FALSE(w->isVisible()) << "call " << i;
    EXPECT_FALSE(w->isKeyWindow()) << "call " << i;
    EXPECT_FALSE(w->ignoresMouseEvents()) << "call " << i;
  }
  EXPECT_TRUE(host().takeExceptions().empty());
}

// The reference screen is the first of the screens; its height alone enters the conversion.
TEST_F(Creation, TheFirstScreenIsTheReferenceAndOnlyItsHeightCounts) {
  // mainScreen is an index into screens, with -1 for none. expectedY is the first screen's height
  // less 50 and 200.
  struct Case {
    std::vector<NSRect> screens;
    int mainScreen;
    double expectedY;
  };
  const Case cases[] = {
      {{NSMakeRect(0, 0, 1440, 900), NSMakeRect(1440, 0, 800, 600)}, 1, 650},
      {{NSMakeRect(-200, -100, 1024, 700), NSMakeRect(0, 0, 1440, 900)}, 1, 450},
      {{}, -1, -250},
  };
  for (const Case& c : cases) {
    // The screens must be set before the overlay opens, since the conversion takes place while its
    // window is created.
    server().setScreenFrames(c.screens, c.mainScreen);
    Value overlay = openOverlay(100, 50, 300, 200);
    ASSERT_NE(windowOf(overlay), nullptr);
    EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(100, c.expectedY, 300, 200)))
        << "screens: " << c.screens.size() << ", y " << windowOf(overlay)->frame().origin.y;
  }
}

TEST_F(Creation, AFailedWindowCreationRaisesAndKeepsTheGeometry) {
  Value overlay = newOverlay();
  // Must come before construct, which makes the one creation that is to fail.
  server().failNextWindowCreations(1);
  construct(overlay, 10, 20, 30, 40);
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "UnsupportedOperationException");
  EXPECT_EQ(raised[0].message, "Failed to create window.");
  const OverlayClassData& r = record(overlay);
  EXPECT_EQ(r.WindowHandle, nullptr);
  // The geometry is recorded even though no window came of it, so a record with a null
  // WindowHandle can still hold a position and size.
  EXPECT_TRUE(hasGeometry(r, 10, 20, 30, 40));
}

// A second Constructor replaces the window: the first is detached, taken off the screen and
// released, and the object is not closed.
TEST_F(Creation, ASecondConstructorReplacesTheWindow) {
  Value overlay = openOverlay(100, 50, 300, 200);
  recordEvents(overlay, {"WindowClosed", "MouseDown"});
  OverlayNSWindow* first = windowOf(overlay);
  first->orderFront(nil);
  // The record's release would otherwise free the first window, and the checks on it below would
  // read freed memory.
  first->retain();
  construct(overlay, 400, 100, 200, 100);
  OverlayNSWindow* second = windowOf(overlay);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_TRUE(NSEqualRects(second->frame(), NSMakeRect(400, 700, 200, 100)));
  EXPECT_FALSE(first->isVisible());
  EXPECT_EQ(first->target(), nullptr);
  EXPECT_EQ(first->overlayView()->target(), nullptr);
  EXPECT_EQ(first->retainCount(), 1u) << "the record gave up its reference to the first window";
  first->release();
  EXPECT_TRUE(received().empty()) << "replacing the window does not close the object";

  paintOpaque(overlay);
  second->orderFront(nil);
  // The handlers belong to the object, not to a window: MouseDown was recorded before the second
  // Constructor and still arrives from the new window.
  server().click(onScreen(overlay, 10, 10));
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"MouseDown"});
}

TEST_F(Creation, DebugLinesFollowTheCreationOnlyWhileDebuggingIsOn) {
  Value quiet = openOverlay(0, 0, 10, 10);
  EXPECT_TRUE(debugLines().empty());
  setDebugging(true);
  Value overlay = newOverlay();
  // Called with the four numbers alone, this takes the path that logs rbCreateWindow2; the
  // construct helper at the end of the test takes the one that logs rbCreateWindow1.
  host().call(overlay, "Constructor", {Value(1), Value(2), Value(3), Value(4)});
  // The addresses are known only once the objects exist, so the expected texts are built after the
  // call. A 64-bit pointer usually prints as at most 18 characters, which with the 7 of the label
  // and the terminator makes 26.
  char target[32];
  std::snprintf(target, sizeof target, "target %p", static_cast<void*>(overlay.object()));
  char handle[40];
  std::snprintf(handle, sizeof handle, "handle %p", static_cast<void*>(windowOf(overlay)));
  char view[40];
  std::snprintf(view, sizeof view, "view %p", static_cast<void*>(viewOf(overlay)));
  // The target is expected twice, once after the window's initializer and once after the view's;
  // the handle comes last, when the view is already in place.
  EXPECT_TRUE(debugLinesInOrder({"rbCreateWindow2", "-[OverlayNSWindow initWithContentRect:styleMask:target:]", target,
                                 "-[OverlayNSView initWithFrame:andTarget:]", target, "fp1 MouseEnter", "fp2 MouseExit",
                                 view, "isOpaque 0", handle}));
  Value other = newOverlay();
  construct(other, 1, 2, 3, 4);
  EXPECT_TRUE(debugLinesInOrder({"rbCreateWindow1"}));
}

// Runs on a host that reports a version below 2012.0. The test asserts rbversion first, so a
// version that did not take effect fails there and not as a puzzling coordinate.
class CreationOnAnOldHost : public OverlayTest {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    c.version = 2011.04;
    return c;
  }
};

// Before 2012.0 the main screen is the reference screen, and without one the height is 0.
TEST_F(CreationOnAnOldHost, TheMainScreenIsTheReference) {
  ASSERT_LT(rbversion, 2012.0);
  struct Case {
    int mainScreen;
    double expectedY;
  };
  // Main screen 1 is 600 high: 600 - 250 = 350, without its own y origin of 300. Main screen 0
  // gives 900 - 250 = 650. With -1 the height is 0 although two screens exist, hence -250.
  const Case cases[] = {{1, 350}, {0, 650}, {-1, -250}};
  for (const Case& c : cases) {
    server().setScreenFrames({NSMakeRect(0, 0, 1440, 900), NSMakeRect(1440, 300, 800, 600)}, c.mainScreen);
    Value overlay = openOverlay(100, 50, 300, 200);
    ASSERT_NE(windowOf(overlay), nullptr);
    EXPECT_EQ(windowOf(overlay)->frame().origin.y, c.expectedY) << "main screen " << c.mainScreen;
  }
}

// Pins the version to the boundary itself, which tells a comparison that includes 2012.0 from one
// that begins just above it.
class CreationOnA2012Host : public OverlayTest {
 protected:
  HostConfig hostConfig() const override {
    HostConfig c;
    c.version = 2012.0;
    return c;
  }
};

// From 2012.0 itself the first screen is the reference, though the main screen is another.
TEST_F(CreationOnA2012Host, TheFirstScreenIsTheReference) {
  // Exact equality is sound here, because a double holds 2012.0 without rounding.
  ASSERT_EQ(rbversion, 2012.0);
  server().setScreenFrames({NSMakeRect(0, 0, 1440, 900), NSMakeRect(1440, 300, 800, 600)}, 1);
  Value overlay = openOverlay(100, 50, 300, 200);
  ASSERT_NE(windowOf(overlay), nullptr);
  EXPECT_EQ(windowOf(overlay)->frame().origin.y, 650) << "placed against the main screen, 600 points high";
}

}  // namespace

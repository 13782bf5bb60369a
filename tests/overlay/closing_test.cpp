// "Close" and the destruction of the object: WindowClosed, detaching, ordering out, releasing
// the window and the record's references, and what still reaches the object afterwards.
#include "platform/testing/Counters.h"
#include "platform/testing/WindowServerControl.h"
#include "simhost/HostObject.h"
#include "simhost/HostString.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/support/Arrays.h"

namespace {

using simhost::Value;

class Closing : public OverlayTest {
 protected:
  Value shownOverlay() {
    Value overlay = newOverlay();
    recordEvents(overlay, {"WindowClosed", "MouseDown", "MouseUp", "MouseEnter", "GotFocus", "LostFocus"});
    construct(overlay, 100, 50, 300, 200);
    windowOf(overlay)->orderFront(nil);
    return overlay;
  }
  // Gives the record a picture, a mask and a class name, as the program and the host would.
  void fillReferences(const Value& overlay) {
    host().set(overlay, "Pict", host().newInstance("Object"));
    host().set(overlay, "Mask", host().newInstance("Object"));
    record(overlay).WindowsClassName = Value::string("OverlayWindowClass").releaseString();
  }
};

// Cocoa's close (from a sibling plugin, or the program through the NSWindow wrapper) only
// takes the window off the screen: the record still owns it, and "Close" releases it once.
TEST_F(Closing, CocoasCloseLeavesTheWindowToTheRecord) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  NSInteger number = w->windowNumber();
  w->close();
  EXPECT_EQ(server().windowWithNumber(number), w);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(windowOf(overlay), w);
  EXPECT_EQ(w->retainCount(), 1u);
  host().call(overlay, "Close");
  EXPECT_EQ(server().windowWithNumber(number), nullptr);
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowClosed"});
}

TEST_F(Closing, CloseRaisesWindowClosedAndTearsEverythingDown) {
  Value overlay = shownOverlay();
  fillReferences(overlay);
  Value pict = host().get(overlay, "Pict");
  Value mask = host().get(overlay, "Mask");
  ASSERT_EQ(simhost::objectRefCount(pict.object()), 2);
  OverlayNSWindow* w = objc_retain(windowOf(overlay));
  OverlayNSView* v = w->overlayView();
  ASSERT_EQ(server().orderedWindows().size(), 1u);

  host().call(overlay, "Close");
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowClosed"});
  EXPECT_TRUE(host().takeExceptions().empty());
  const OverlayClassData& r = record(overlay);
  EXPECT_EQ(r.WindowHandle, nullptr);
  EXPECT_EQ(host().get(overlay, "WindowHandle").integer(), 0);
  EXPECT_EQ(r.Pict, nullptr);
  EXPECT_EQ(r.Mask, nullptr);
  EXPECT_EQ(r.WindowsClassName, nullptr);
  EXPECT_EQ(simhost::objectRefCount(pict.object()), 1) << "the record's reference was dropped";
  EXPECT_EQ(simhost::objectRefCount(mask.object()), 1);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(server().orderedWindows().empty());
  EXPECT_EQ(w->retainCount(), 1u) << "only the test's own reference is left";
  EXPECT_EQ(w->target(), nullptr);
  EXPECT_EQ(v->target(), nullptr);
  EXPECT_EQ(r.Alpha, 1.0) << "the rest of the record stays";
  EXPECT_EQ(r.Width, 300);
  w->release();
}

TEST_F(Closing, AfterCloseNothingReachesTheObject) {
  Value overlay = shownOverlay();
  record(overlay).MovableByWindowBackground = true;
  OverlayNSWindow* w = objc_retain(windowOf(overlay));
  OverlayNSView* v = w->overlayView();
  w->setFocus();
  host().call(overlay, "Close");
  received().clear();

  w->orderFront(nil);
  NSRect frame = w->frame();
  server().drag(NSMakePoint(frame.origin.x + 10, frame.origin.y + 10),
                NSMakePoint(frame.origin.x + 60, frame.origin.y + 40));
  EXPECT_TRUE(NSEqualRects(w->frame(), frame)) << "no window drag starts";
  v->mouseDown(
      NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, NSMakePoint(5, 5), 0, 0, w->windowNumber(), nil, 0, 1, 1));
  EXPECT_TRUE(v->mouseInside()) << "the view still follows the pointer";
  w->becomeKeyWindow();
  w->resignKeyWindow();
  EXPECT_TRUE(received().empty());
  w->orderOut(nil);
  w->release();
}

// Ordering out the key window makes it resign key; the target is gone by then, so the closing
// object hears of its closing only.
TEST_F(Closing, AKeyOverlayGetsWindowClosedAndNoLostFocus) {
  Value overlay = shownOverlay();
  host().call(overlay, "SetFocus");
  ASSERT_TRUE(windowOf(overlay)->isKeyWindow());
  received().clear();
  server().clearRecords();
  host().call(overlay, "Close");
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowClosed"});
  EXPECT_EQ(server().keyWindow(), nullptr);
  ASSERT_EQ(server().notifications().size(), 1u);
  EXPECT_EQ(server().notifications()[0].name, "NSWindowDidResignKeyNotification") << "the window did resign key";
}

// A view that still held a freed host object would hand it to the host with its next event; the
// host does not answer that quietly.
TEST_F(Closing, AStaleTargetEndsTheProcessAtTheNextEventLookup) {
  EXPECT_DEATH(
      {
        Value overlay = shownOverlay();
        OverlayNSWindow* w = objc_retain(windowOf(overlay));
        // Destruction that no longer finds the window leaves the view's target in place.
        record(overlay).WindowHandle = nullptr;
        overlay = Value();
        w->overlayView()->mouseUp(NSEvent::mouseEventWithType(NSEventTypeLeftMouseUp, NSMakePoint(5, 5), 0, 0,
                                                              w->windowNumber(), nil, 0, 1, 1));
      },
      "GetEventInstance for 0x[0-9a-f]+, which is not a live host object");
}

TEST_F(Closing, DestructionRaisesWindowClosedAgainAndChangesNothingElse) {
  int closed = 0;
  OverlayNSWindow* w = nullptr;
  {
    Value overlay = shownOverlay();
    host().setHandler(overlay, "WindowClosed", [&](const std::vector<Value>&) {
      ++closed;
      return Value();
    });
    w = objc_retain(windowOf(overlay));
    host().call(overlay, "Close");
    EXPECT_EQ(closed, 1);
    // The program may assign a picture again after closing; destruction drops it.
    host().set(overlay, "Pict", host().newInstance("Object"));
  }
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(w->retainCount(), 1u);
  EXPECT_TRUE(host().takeExceptions().empty());
  w->release();
}

TEST_F(Closing, CloseWithoutAWindowStillRaisesAndReleases) {
  Value overlay = newOverlay();
  recordEvents(overlay, {"WindowClosed"});
  server().failNextWindowCreations(1);
  construct(overlay, 1, 2, 3, 4);
  host().takeExceptions();
  fillReferences(overlay);
  host().call(overlay, "Close");
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowClosed"});
  EXPECT_EQ(record(overlay).Pict, nullptr);
  EXPECT_EQ(record(overlay).Mask, nullptr);
  EXPECT_EQ(record(overlay).WindowsClassName, nullptr);
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Closing, AWindowClosedHandlerThatThrowsDoesNotStopTheTeardown) {
  Value overlay = shownOverlay();
  fillReferences(overlay);
  host().setHandler(overlay, "WindowClosed", [](const std::vector<Value>&) -> Value {
    NSException::raise("NSGenericException", "closing handler failed");
  });
  host().call(overlay, "Close");
  EXPECT_TRUE(logContains("closing handler failed"));
  EXPECT_EQ(record(overlay).WindowHandle, nullptr);
  EXPECT_EQ(record(overlay).Pict, nullptr);
  EXPECT_TRUE(server().orderedWindows().empty());
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Closing, CloseFromInsideTheWindowClosedHandlerTearsDownOnce) {
  Value overlay = shownOverlay();
  fillReferences(overlay);
  int calls = 0;
  host().setHandler(overlay, "WindowClosed", [&](const std::vector<Value>&) {
    if (++calls < 5) host().call(overlay, "Close");
    return Value();
  });
  host().call(overlay, "Close");
  EXPECT_EQ(calls, 1) << "the nested Close does not raise WindowClosed again";
  EXPECT_EQ(record(overlay).WindowHandle, nullptr);
  EXPECT_EQ(record(overlay).Pict, nullptr);
  EXPECT_TRUE(server().orderedWindows().empty());
  host().call(overlay, "Close");
  EXPECT_EQ(calls, 2) << "a later Close raises it as usual";
  // The handler refers to this test's locals; the host's destruction of the object at the end
  // of the test raises WindowClosed once more.
  host().removeHandler(overlay, "WindowClosed");
}

TEST_F(Closing, CloseOffTheMainThreadTearsDownThenRaises) {
  Value overlay = shownOverlay();
  fillReferences(overlay);
  offMainThread([&] { host().call(overlay, "Close"); });
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowClosed"});
  EXPECT_EQ(record(overlay).WindowHandle, nullptr);
  EXPECT_EQ(record(overlay).Pict, nullptr);
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "ThreadAccessingUIException");
  EXPECT_EQ(raised[0].message, "This function must be called on main thread.");
}

// The record's reference is the window's last: releasing it frees the window, its view and the
// view's tracking area.
TEST_F(Closing, TheLastReleaseOfTheWindowFreesItsViewAndTrackingArea) {
  Value overlay = newOverlay();
  recordEvents(overlay, {"MouseEnter"});
  NSUInteger liveBefore = platform_testing::liveObjectCount();
  {
    NSAutoreleasePoolScope pool;
    construct(overlay, 100, 50, 300, 200);
  }
  OverlayNSView* v = objc_retain(viewOf(overlay));
  NSTrackingArea* area = objc_retain(v->trackingArea());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(platform_testing::installedView(area), v);
  {
    NSAutoreleasePoolScope pool;
    host().call(overlay, "Close");
  }
  EXPECT_EQ(v->retainCount(), 1u) << "the window and its content view let the view go";
  EXPECT_EQ(trackingAreasOf(v).size(), 1u);
  v->release();
  EXPECT_EQ(area->retainCount(), 1u) << "the view's dealloc removed its tracking area";
  EXPECT_EQ(platform_testing::installedView(area), nullptr);
  area->release();
  EXPECT_EQ(platform_testing::liveObjectCount(), liveBefore);
}

// Freeing the overlay's window and view runs every dealloc of their class chains: the plugin's
// classes let go of their view and image, NSView of its subviews, NSWindow of its place at the
// window server, and NSObject frees the objects.
TEST_F(Closing, DeallocRunsDownTheChainOfTheOverlaysClasses) {
  Value overlay = newOverlay();
  NSUInteger liveBefore = platform_testing::liveObjectCount();
  NSImage* image = NSImage::alloc()->initWithSize(NSMakeSize(4, 4));
  NSView* child = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, 10, 10));
  NSInteger number = 0;
  {
    NSAutoreleasePoolScope pool;
    construct(overlay, 100, 50, 300, 200);
    windowOf(overlay)->setNSImage(image);
    viewOf(overlay)->addSubview(child);
    number = windowOf(overlay)->windowNumber();
  }
  ASSERT_EQ(image->retainCount(), 2u);
  ASSERT_EQ(server().windowWithNumber(number), windowOf(overlay));
  setDebugging(true);
  {
    NSAutoreleasePoolScope pool;
    host().call(overlay, "Close");
  }
  EXPECT_TRUE(debugLinesInOrder({"-[OverlayNSView dealloc]"}));
  EXPECT_EQ(image->retainCount(), 1u) << "OverlayNSView's dealloc released the image";
  EXPECT_EQ(child->superview(), nullptr) << "NSView's dealloc let its subviews go";
  EXPECT_EQ(child->retainCount(), 1u);
  EXPECT_EQ(server().windowWithNumber(number), nullptr) << "NSWindow's dealloc left the window server";
  image->release();
  child->release();
  EXPECT_EQ(platform_testing::liveObjectCount(), liveBefore) << "NSObject's dealloc freed window and view";
}

TEST_F(Closing, DebugLinesOfClosingOnlyWhileDebuggingIsOn) {
  Value quiet = shownOverlay();
  host().call(quiet, "Close");
  EXPECT_TRUE(debugLines().empty());
  Value overlay = shownOverlay();
  setDebugging(true);
  host().call(overlay, "Close");
  EXPECT_TRUE(debugLinesInOrder({"Event WindowClosed 0x", "DestroyWindow", "-[OverlayNSWindow clearTarget]",
                                 "-[OverlayNSView clearTarget]", "-[OverlayNSView dealloc]"}));
}

}  // namespace

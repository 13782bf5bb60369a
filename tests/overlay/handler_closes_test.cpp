// A program's handler may close the overlay while the view or the window is still inside the
// method that raised the event. Closing releases the window and with it the view, so these
// tests call the methods directly, as AppKit may, with nothing else keeping the objects alive:
// the sanitizers see any touch of freed memory.
#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

class HandlerCloses : public OverlayTest {
 protected:
  // A shown overlay whose handler of the event closes it and answers nothing (a key not taken).
  Value overlayClosedBy(const std::string& event) {
    Value overlay = newOverlay();
    recordEvents(overlay, {"WindowClosed"});
    host().setHandler(overlay, event, [this, event, object = overlay.object()](const std::vector<Value>&) {
      received().push_back({event, {}});
      host().call(Value::retainObject(object), "Close");
      return Value();
    });
    construct(overlay, 100, 50, 300, 100);
    windowOf(overlay)->orderFront(nil);
    return overlay;
  }
};

TEST_F(HandlerCloses, SetFocusWithAGotFocusHandlerThatCloses) {
  Value overlay = overlayClosedBy("GotFocus");
  host().call(overlay, "SetFocus");
  EXPECT_EQ(receivedNames(), (std::vector<std::string>{"GotFocus", "WindowClosed"}));
  EXPECT_EQ(windowOf(overlay), nullptr);
  EXPECT_TRUE(server().orderedWindows().empty());
  EXPECT_EQ(server().keyWindow(), nullptr);
  EXPECT_TRUE(host().takeExceptions().empty());
}

// The window server keeps nothing alive while the window it clicks becomes key: when the
// program closes the overlay on GotFocus, the click ends there.
TEST_F(HandlerCloses, AClickThatMakesTheOverlayKeyWithAGotFocusHandlerThatCloses) {
  Value overlay = newOverlay();
  recordEvents(overlay, {"WindowClosed", "MouseDown"});
  bool armed = false;
  host().setHandler(overlay, "GotFocus", [&, object = overlay.object()](const std::vector<Value>&) {
    received().push_back({"GotFocus", {}});
    if (armed) host().call(Value::retainObject(object), "Close");
    return Value();
  });
  construct(overlay, 100, 50, 300, 100);
  paintOpaque(overlay);
  host().call(overlay, "SetFocus");  // from now on the overlay may become key
  windowOf(overlay)->orderOut(nil);
  windowOf(overlay)->orderFront(nil);
  ASSERT_FALSE(windowOf(overlay)->isKeyWindow());
  armed = true;
  received().clear();
  server().click(onScreen(overlay, 10, 10));
  EXPECT_EQ(receivedNames(), (std::vector<std::string>{"GotFocus", "WindowClosed"}));
  EXPECT_EQ(windowOf(overlay), nullptr);
  EXPECT_EQ(server().keyWindow(), nullptr);
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(HandlerCloses, TheViewsEventMethodsWithAHandlerThatCloses) {
  using Method = void (NSResponder::*)(NSEvent*);
  const struct {
    Method method;
    NSEventType type;
    const char* event;
  } cases[] = {
      {&NSResponder::mouseDown, NSEventTypeLeftMouseDown, "MouseDown"},
      {&NSResponder::mouseUp, NSEventTypeLeftMouseUp, "MouseUp"},
      {&NSResponder::mouseMoved, NSEventTypeMouseMoved, "MouseMoved"},
      {&NSResponder::mouseDragged, NSEventTypeLeftMouseDragged, "MouseDragged"},
      {&NSResponder::rightMouseDown, NSEventTypeRightMouseDown, "MouseDown"},
      {&NSResponder::rightMouseDown, NSEventTypeRightMouseDown, "menuForEvent"},
      {&NSResponder::rightMouseUp, NSEventTypeRightMouseUp, "MouseUp"},
      {&NSResponder::rightMouseDragged, NSEventTypeRightMouseDragged, "MouseDragged"},
      {&NSResponder::otherMouseDown, NSEventTypeOtherMouseDown, "MouseDown"},
      {&NSResponder::otherMouseUp, NSEventTypeOtherMouseUp, "MouseUp"},
      {&NSResponder::otherMouseDragged, NSEventTypeOtherMouseDragged, "MouseDragged"},
      {&NSResponder::mouseEntered, NSEventTypeMouseEntered, "MouseEnter"},
      {&NSResponder::mouseExited, NSEventTypeMouseExited, "MouseExit"},
      {&NSResponder::keyDown, NSEventTypeKeyDown, "KeyDown"},
      {&NSResponder::keyUp, NSEventTypeKeyUp, "KeyUp"},
  };
  for (const auto& c : cases) {
    Value overlay = overlayClosedBy(c.event);
    // A mouse-down after the handler would start a drag; a closed overlay must not.
    record(overlay).MovableByWindowBackground = true;
    OverlayNSView* view = viewOf(overlay);
    NSInteger number = windowOf(overlay)->windowNumber();
    NSPoint at = NSMakePoint(10, 20);
    NSEvent* event = nil;
    if (NSEvent::isKeyType(c.type)) {
      NSString* a = NSString::stringWithUTF8String("a");
      event = NSEvent::keyEventWithType(c.type, at, 0, 0, number, nil, a, a, NO, 0);
    } else if (c.type == NSEventTypeMouseEntered || c.type == NSEventTypeMouseExited) {
      event = NSEvent::enterExitEventWithType(c.type, at, 0, 0, number, nil, 0, 0, nullptr);
      // An exit is raised only after the pointer was taken to be inside.
      if (c.type == NSEventTypeMouseExited)
        view->mouseDown(NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, at, 0, 0, number, nil, 0, 1, 1));
    } else {
      event = NSEvent::mouseEventWithType(c.type, at, 0, 0, number, nil, 0, 1, 1);
    }
    received().clear();
    server().clearRecords();
    (view->*c.method)(event);
    EXPECT_EQ(receivedNames(), (std::vector<std::string>{c.event, "WindowClosed"})) << c.event;
    EXPECT_EQ(windowOf(overlay), nullptr) << c.event;
    EXPECT_FALSE(server().isDraggingWindow()) << c.event;
    EXPECT_TRUE(host().takeExceptions().empty()) << c.event;
  }
}

}  // namespace

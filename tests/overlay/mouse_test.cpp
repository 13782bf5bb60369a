// The overlay view's mouse events as a user produces them through the window server: positions
// measured from the top left, modifiers, the three buttons, enter and exit, the tracking area,
// dragging the window by its background, and exceptions from the program's handlers.
#include "platform/foundation/NSException.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/support/Arrays.h"

namespace {

using simhost::Value;

// The events shownOverlay records unless a test names its own. A recorded event lands in
// received() as its name and three integers: x and y from the top left, then the modifiers.
const std::vector<std::string> kMouseEvents = {"MouseDown",    "MouseUp",    "MouseMoved",
                                               "MouseDragged", "MouseEnter", "MouseExit"};

// Events reach the view by two routes. Calls on server() take screen points and let the simulated
// window server pick the view's methods; mouseEvent and enterExitEvent build an event that a test
// hands straight to one method, without the events that would surround it.
class Mouse : public OverlayTest {
 protected:
  // A shown overlay whose view is 100 points high, at content rectangle (100, 750, 300, 100).
  Value shownOverlay(const std::vector<std::string>& events = kMouseEvents, bool answer = false) {
    // The handlers go in before construct, because the view decides there whether it gets a
    // tracking area. Recorded later, MouseEnter and MouseExit would not bring one.
    Value overlay = newOverlay();
    recordEvents(overlay, events, answer);
    construct(overlay, 100, 50, 300, 100);
    paintOpaque(overlay);
    windowOf(overlay)->orderFront(nil);
    return overlay;
  }
  // x and y count from the window's bottom left, as AppKit delivers them, and the view turns y
  // over: (5, 5) in a view 100 high reaches a handler as (5, 95). The overlay must be constructed
  // first, since its window's number goes into the event.
  NSEvent* mouseEvent(NSEventType type, const Value& overlay, double x, double y, NSEventModifierFlags flags = 0) {
    return NSEvent::mouseEventWithType(type, NSMakePoint(x, y), flags, 0, windowOf(overlay)->windowNumber(), nil, 0, 1,
                                       1);
  }
  NSEvent* enterExitEvent(NSEventType type, const Value& overlay, double x, double y) {
    return NSEvent::enterExitEventWithType(type, NSMakePoint(x, y), 0, 0, windowOf(overlay)->windowNumber(), nil, 0, 0,
                                           nullptr);
  }
};

TEST_F(Mouse, AClickRaisesDownAndUpWithTheTopLeftPosition) {
  Value overlay = shownOverlay();
  // y is turned over before its fraction is dropped: 100 - 20.2 = 79.8 gives 79, where truncating
  // first would give 80.
  server().click(onScreen(overlay, 10.7, 20.2));
  EXPECT_EQ(received(),
            (std::vector<Received>{{"MouseDown", {10, 79, kPlainModifiers}}, {"MouseUp", {10, 79, kPlainModifiers}}}));
  EXPECT_TRUE(viewOf(overlay)->mouseInside()) << "a mouse-down sets MouseInside";
}

TEST_F(Mouse, PositionsOutsideTheViewTruncateTowardZero) {
  Value overlay = shownOverlay({"MouseDragged"});
  struct Case {
    double x, y;
    int64_t expectedX, expectedY;
  };
  // Negative results tell truncation from rounding down, which would turn -3.7 into -4 and -0.5
  // into -1. For y the flip comes first: 100 - 104.5 = -4.5 gives -4, and 100 + 20.25 = 120.25
  // gives 120.
  const Case cases[] = {
      {-3.7, 50, -3, 50}, {-0.5, 50, 0, 50}, {310.9, 50, 310, 50}, {5, 104.5, 5, -4}, {5, -20.25, 5, 120},
  };
  // The button goes down inside the view and stays down, so the moves arrive as drags and keep
  // coming to this view after the pointer has left it.
  server().pressMouse(onScreen(overlay, 150, 50));
  for (const Case& c : cases) {
    received().clear();
    server().moveMouse(onScreen(overlay, c.x, c.y));
    ASSERT_EQ(received().size(), 1u) << c.x << ", " << c.y;
    EXPECT_EQ(received()[0].args, (std::vector<int64_t>{c.expectedX, c.expectedY, kPlainModifiers}))
        << c.x << ", " << c.y;
  }
  server().releaseMouse(onScreen(overlay, 150, 50));
}

TEST_F(Mouse, ModifiersPassUnmasked) {
  Value overlay = shownOverlay({"MouseDown"});
  // Bits beyond the two named flags are set too, so a mask applied anywhere on the way to the
  // handler's third argument would show.
  const NSEventModifierFlags flags = NSEventModifierFlagShift | NSEventModifierFlagCommand | 0x102;  // with device bits
  server().click(onScreen(overlay, 5, 5), MouseButton::Left, flags);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].args[2], static_cast<int64_t>(flags));
}

TEST_F(Mouse, EveryButtonRaisesTheSameEventsAndGoesOnUpTheChain) {
  const struct {
    MouseButton button;
    const char* downSelector;
    const char* upSelector;
  } cases[] = {
      {MouseButton::Left, "mouseDown:", "mouseUp:"},
      {MouseButton::Right, "rightMouseDown:", "rightMouseUp:"},
      {MouseButton::Other, "otherMouseDown:", "otherMouseUp:"},
  };
  for (const auto& c : cases) {
    Value overlay = shownOverlay({"MouseDown", "MouseUp", "MouseDragged"});
    received().clear();
    server().clearRecords();
    // Two steps lead from (10, 90) through (20, 75) to (30, 60). Turned over, the y values are 10,
    // 25 and 40, and the release repeats the last position.
    server().drag(onScreen(overlay, 10, 90), onScreen(overlay, 30, 60), 2, c.button);
    EXPECT_EQ(received(), (std::vector<Received>{{"MouseDown", {10, 10, kPlainModifiers}},
                                                 {"MouseDragged", {20, 25, kPlainModifiers}},
                                                 {"MouseDragged", {30, 40, kPlainModifiers}},
                                                 {"MouseUp", {30, 40, kPlainModifiers}}}))
        << c.downSelector;
    EXPECT_TRUE(travelledUp(c.downSelector)) << "the inherited " << c.downSelector << " ran";
    EXPECT_TRUE(travelledUp(c.upSelector)) << "the inherited " << c.upSelector << " ran";
    overlay = Value();
  }
}

TEST_F(Mouse, AMouseDownHandlerAnsweringTrueStopsNeitherTheInheritedCallNorTheDrag) {
  Value overlay = shownOverlay({"MouseDown"}, true);
  record(overlay).MovableByWindowBackground = true;
  // The pointer travels +50 and -30, so the window's origin goes from (100, 750) to (150, 720)
  // although the handler answered true.
  server().drag(onScreen(overlay, 10, 10), onScreen(overlay, 60, -20), 2);
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"MouseDown"});
  EXPECT_TRUE(travelledUp("mouseDown:"));
  NSRect f = windowOf(overlay)->frame();
  EXPECT_TRUE(NSEqualRects(f, NSMakeRect(150, 720, 300, 100))) << f.origin.x << ", " << f.origin.y;
}

TEST_F(Mouse, WithMovableByWindowBackgroundALeftDragMovesTheWindowByThePointersTravel) {
  Value overlay = shownOverlay({"MouseDown", "MouseDragged", "MouseUp"});
  record(overlay).MovableByWindowBackground = true;
  // Both screen points are worked out before the drag begins, so the moving window does not shift
  // the end point. A travel of -50 and +20 puts the origin at (50, 770).
  server().drag(onScreen(overlay, 20, 20), onScreen(overlay, -30, 40), 4);
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(50, 770, 300, 100)));
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"MouseDown"})
      << "the drag's moves and release are the window server's";
  EXPECT_FALSE(server().isDraggingWindow());
  // The whole drag takes one request, made from the mouse-down; asking again at each move would
  // add entries.
  ASSERT_EQ(server().windowDragRequests().size(), 1u);
  EXPECT_EQ(server().windowDragRequests()[0].eventType, NSEventTypeLeftMouseDown);
  EXPECT_TRUE(server().windowDragRequests()[0].started);
}

TEST_F(Mouse, RightAndOtherButtonsNeverDragTheWindow) {
  for (MouseButton button : {MouseButton::Right, MouseButton::Other}) {
    Value overlay = shownOverlay({"MouseDragged"});
    // With the property on, the button alone decides that the window stays put. The view gets
    // ordinary drag events instead, one for each of the two steps.
    record(overlay).MovableByWindowBackground = true;
    server().drag(onScreen(overlay, 20, 20), onScreen(overlay, 70, 40), 2, button);
    EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(100, 750, 300, 100)));
    EXPECT_EQ(received().size(), 2u) << "the drag reached the view";
    EXPECT_TRUE(server().windowDragRequests().empty()) << "the overlay never asks for a drag";
    // Both passes share received(); without this the second button would count four events.
    received().clear();
  }
}

TEST_F(Mouse, WithoutMovableByWindowBackgroundTheWindowStays) {
  Value overlay = shownOverlay({});
  server().drag(onScreen(overlay, 20, 20), onScreen(overlay, 70, 40), 2);
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(100, 750, 300, 100)));
}

// Enter and exit follow MouseInside: a repeated enter raises nothing, an exit without an enter
// raises nothing, and a mouse-down counts as being inside.
// Handlers are looked up at every event: one added between two events is called at the second,
// one removed is not.
TEST_F(Mouse, AHandlerAddedOrRemovedBetweenTwoEventsIsUsedOrNot) {
  struct Case {
    const char* event;
    NSEventType type;
    // The lambdas capture nothing, so they convert to this plain function pointer. The view is an
    // argument because each pass makes a new overlay.
    void (*send)(OverlayNSView*, NSEvent*);
  };
  const Case cases[] = {
      {"MouseDown", NSEventTypeLeftMouseDown, [](OverlayNSView* v, NSEvent* e) { v->mouseDown(e); }},
      {"MouseUp", NSEventTypeLeftMouseUp, [](OverlayNSView* v, NSEvent* e) { v->mouseUp(e); }},
      {"MouseMoved", NSEventTypeMouseMoved, [](OverlayNSView* v, NSEvent* e) { v->mouseMoved(e); }},
      {"MouseDragged", NSEventTypeLeftMouseDragged, [](OverlayNSView* v, NSEvent* e) { v->mouseDragged(e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    Value overlay = shownOverlay({});
    auto raise = [&] {
      received().clear();
      c.send(viewOf(overlay), mouseEvent(c.type, overlay, 5, 5));
      return receivedNames();
    };
    // A view that remembered its handlers from construction would stay silent at the second check,
    // and one that kept a handler once found would still call it at the third.
    EXPECT_EQ(raise(), std::vector<std::string>{});
    recordEvents(overlay, {c.event});
    EXPECT_EQ(raise(), std::vector<std::string>{c.event});
    host().removeHandler(overlay, c.event);
    EXPECT_EQ(raise(), std::vector<std::string>{});
    host().call(overlay, "Close");
  }
}

TEST_F(Mouse, EnterAndExitFollowMouseInside) {
  struct Step {
    char call;  // 'e' enter, 'x' exit, 'd' mouse-down
    // Null when the step must raise nothing; the inherited method has to run even then.
    const char* raised;
  };
  // Each sequence gets a new overlay, which starts with MouseInside false. In the third, the
  // mouse-down has already set the flag, so the enter is silent but the exit is raised. In the
  // last, the exit clears the flag again, so the enter is raised.
  const std::vector<std::vector<Step>> sequences = {
      {{'e', "MouseEnter"}, {'e', nullptr}, {'x', "MouseExit"}, {'x', nullptr}},
      {{'x', nullptr}, {'e', "MouseEnter"}},
      {{'d', "MouseDown"}, {'e', nullptr}, {'x', "MouseExit"}},
      {{'d', "MouseDown"}, {'x', "MouseExit"}, {'e', "MouseEnter"}},
  };
  for (size_t s = 0; s < sequences.size(); ++s) {
    Value overlay = shownOverlay();
    OverlayNSView* view = viewOf(overlay);
    for (const Step& step : sequences[s]) {
      received().clear();
      bool inside = false;
      const char* inherited = step.call == 'e' ? "mouseEntered:" : step.call == 'x' ? "mouseExited:" : "mouseDown:";
      // Counting before and after singles out this step. In the first sequence mouseEntered: runs
      // twice, and a plain check that it ran would pass the second time because of the first.
      const long upBefore = travelledUpCount(inherited);
      switch (step.call) {
        case 'e':
          view->mouseEntered(enterExitEvent(NSEventTypeMouseEntered, overlay, 5, 5));
          inside = true;
          break;
        case 'x':
          view->mouseExited(enterExitEvent(NSEventTypeMouseExited, overlay, 5, 5));
          inside = false;
          break;
        case 'd':
          view->mouseDown(mouseEvent(NSEventTypeLeftMouseDown, overlay, 5, 5));
          inside = true;
          break;
      }
      std::vector<std::string> expected;
      if (step.raised) expected.push_back(step.raised);
      EXPECT_EQ(receivedNames(), expected) << "sequence " << s << ", step " << step.call;
      EXPECT_EQ(view->mouseInside(), inside) << "sequence " << s << ", step " << step.call;
      EXPECT_EQ(travelledUpCount(inherited), upBefore + 1)
          << "the inherited " << inherited << " ran, raised or not: sequence " << s << ", step " << step.call;
    }
  }
}

TEST_F(Mouse, ThePointerCrossingTheWindowRaisesEnterMovedAndExit) {
  Value overlay = shownOverlay();
  // This point lies outside the window, which spans (100, 750) to (400, 850), so the next move is
  // a crossing and raises MouseEnter, then MouseMoved at the same position.
  server().moveMouse(NSMakePoint(50, 50));
  server().moveMouse(onScreen(overlay, 10, 90));
  server().moveMouse(onScreen(overlay, 20.5, 80.5));
  // The exit position is not clamped to the view: x is 50 - 100 = -50, and y is 50 - 750 = -700
  // from the bottom, which is 100 + 700 = 800 from the top.
  server().moveMouse(NSMakePoint(50, 50));
  EXPECT_EQ(received(), (std::vector<Received>{{"MouseEnter", {10, 10, kPlainModifiers}},
                                               {"MouseMoved", {10, 10, kPlainModifiers}},
                                               {"MouseMoved", {20, 19, kPlainModifiers}},
                                               {"MouseExit", {-50, 800, kPlainModifiers}}}));
}

TEST_F(Mouse, ATrackingAreaExistsOnlyWhenEnterOrExitIsImplementedAtCreation) {
  struct Case {
    std::vector<std::string> handlers;
    bool tracking;
  };
  const Case cases[] = {
      {{}, false}, {{"MouseDown", "MouseMoved"}, false}, {{"MouseEnter"}, true}, {{"MouseExit"}, true}};
  for (const Case& c : cases) {
    Value overlay = newOverlay();
    // Either of the enter and exit handlers is enough for a tracking area; MouseMoved without them
    // is not.
    recordEvents(overlay, c.handlers);
    construct(overlay, 100, 50, 300, 100);
    OverlayNSView* view = viewOf(overlay);
    EXPECT_EQ(view->hasTracking(), c.tracking);
    ASSERT_EQ(trackingAreasOf(view).size(), c.tracking ? 1u : 0u);
    if (c.tracking) {
      NSTrackingArea* area = trackingAreasOf(view)[0];
      // AppKit takes an area off by the object itself, so the view must hold the very one that is
      // installed to be able to replace it.
      EXPECT_EQ(area, view->trackingArea());
      EXPECT_TRUE(NSEqualRects(area->rect(), NSMakeRect(0, 0, 300, 100)));
      EXPECT_EQ(area->options(), 0x83u);
      EXPECT_EQ(area->owner(), view);
    }
    // A handler added later does not give the view a tracking area.
    recordEvents(overlay, {"MouseEnter"});
    // A frame change renews the area, so a handler added since construction would show its effect
    // here. With tracking, the count stays at 1 because the old area is replaced, not joined by
    // another.
    windowOf(overlay)->setFrame(NSMakeRect(100, 700, 400, 150), YES);
    EXPECT_EQ(trackingAreasOf(view).size(), c.tracking ? 1u : 0u);
  }
}

TEST_F(Mouse, TheTrackingAreaFollowsEveryFrameChange) {
  Value overlay = shownOverlay();
  OverlayNSView* view = viewOf(overlay);
  // The second and third frames differ in origin alone. The area's rectangle is in view
  // coordinates, so it stays at (0, 0) and keeps its 50 by 20 size after that move.
  const NSRect frames[] = {NSMakeRect(100, 700, 400, 150), NSMakeRect(0, 0, 50, 20), NSMakeRect(10, 10, 50, 20)};
  for (const NSRect& frame : frames) {
    windowOf(overlay)->setFrame(frame, YES);
    ASSERT_EQ(trackingAreasOf(view).size(), 1u);
    EXPECT_TRUE(NSEqualRects(trackingAreasOf(view)[0]->rect(), NSMakeRect(0, 0, frame.size.width, frame.size.height)));
    EXPECT_TRUE(NSEqualRects(view->frame(), NSMakeRect(0, 0, frame.size.width, frame.size.height)));
  }
  // The new rectangle is the one the window server tracks.
  server().moveMouse(NSMakePoint(500, 500));
  // The window is now at (10, 10), 50 by 20. This point is 45 from its left edge and 15 above its
  // bottom, so y from the top is 20 - 15 = 5.
  server().moveMouse(NSMakePoint(55, 25));
  ASSERT_FALSE(received().empty());
  EXPECT_EQ(received()[0], (Received{"MouseEnter", {45, 5, kPlainModifiers}}));
}

TEST_F(Mouse, ACocoaExceptionFromAHandlerIsLoggedAndSwallowed) {
  Value overlay = shownOverlay({});
  // The body has no return statement, so without the written return type the lambda would return
  // void. The exception leaves the handler before there is any answer.
  host().setHandler(overlay, "MouseDown", [](const std::vector<Value>&) -> Value {
    NSException::raise("NSRangeException", "index %d beyond bounds", 7);
  });
  server().click(onScreen(overlay, 5, 5));
  EXPECT_TRUE(logContains("index 7 beyond bounds"));
  EXPECT_TRUE(travelledUp("mouseDown:")) << "the inherited method still ran";
  EXPECT_TRUE(host().takeExceptions().empty()) << "nothing reaches the host";
}

// A program may close the overlay from inside one of its mouse events.
TEST_F(Mouse, AHandlerThatClosesTheOverlayEndsTheEventSafely) {
  Value overlay = shownOverlay({"WindowClosed", "MouseUp"});
  record(overlay).MovableByWindowBackground = true;
  // This handler does not record itself, so MouseDown is absent from the names checked below. Its
  // answer comes back to a view whose window it has just closed.
  host().setHandler(overlay, "MouseDown", [&](const std::vector<Value>&) {
    host().call(overlay, "Close");
    return Value::Bool(false);
  });
  // The close comes before the window drag that MovableByWindowBackground would start, and the
  // release finds no overlay window, so neither a drag nor MouseUp follows.
  server().click(onScreen(overlay, 5, 5));
  EXPECT_EQ(record(overlay).WindowHandle, nullptr);
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"WindowClosed"});
  EXPECT_FALSE(server().isDraggingWindow());
}

TEST_F(Mouse, DebugLinesOfTheMouseMethodsOnlyWhileDebuggingIsOn) {
  Value overlay = shownOverlay();
  // Besides writing nothing, this click leaves MouseInside true, which is why the first
  // mouseExited: below raises its event and writes a line.
  server().click(onScreen(overlay, 5, 5));
  server().click(onScreen(overlay, 5, 5), MouseButton::Right);
  EXPECT_TRUE(debugLines().empty());
  setDebugging(true);
  OverlayNSView* view = viewOf(overlay);
  view->mouseExited(enterExitEvent(NSEventTypeMouseExited, overlay, 5, 5));
  // The repeated exit, like the repeated enter below, finds MouseInside already changed and writes
  // no line, so each pair leaves one label.
  view->mouseExited(enterExitEvent(NSEventTypeMouseExited, overlay, 5, 5));
  view->mouseEntered(enterExitEvent(NSEventTypeMouseEntered, overlay, 5, 5));
  view->mouseEntered(enterExitEvent(NSEventTypeMouseEntered, overlay, 5, 5));
  const struct {
    void (OverlayNSView::*method)(NSEvent*);
    NSEventType type;
  } calls[] = {
      {&OverlayNSView::mouseDown, NSEventTypeLeftMouseDown},
      {&OverlayNSView::mouseUp, NSEventTypeLeftMouseUp},
      {&OverlayNSView::mouseMoved, NSEventTypeMouseMoved},
      {&OverlayNSView::mouseDragged, NSEventTypeLeftMouseDragged},
      {&OverlayNSView::otherMouseDown, NSEventTypeOtherMouseDown},
      {&OverlayNSView::rightMouseUp, NSEventTypeRightMouseUp},
      {&OverlayNSView::otherMouseUp, NSEventTypeOtherMouseUp},
      {&OverlayNSView::rightMouseDragged, NSEventTypeRightMouseDragged},
      {&OverlayNSView::otherMouseDragged, NSEventTypeOtherMouseDragged},
  };
  // Nine calls leave six labels: mouseUp:, mouseMoved: and mouseDragged: write none, while the
  // right and other variants called here write their own selectors.
  for (const auto& c : calls) (view->*c.method)(mouseEvent(c.type, overlay, 5, 5));
  EXPECT_EQ(debugLabels(),
            (std::vector<std::string>{"QLX debug logging enabled.", "-[OverlayNSView mouseExited:]",
                                      "-[OverlayNSView mouseEntered:]", "-[OverlayNSView mouseDown:]",
                                      "-[OverlayNSView otherMouseDown:]", "-[OverlayNSView rightMouseUp:]",
                                      "-[OverlayNSView otherMouseUp:]", "-[OverlayNSView rightMouseDragged:]",
                                      "-[OverlayNSView otherMouseDragged:]"}));
}

}  // namespace

// Focus and key status of the overlay window: when it may become key, GotFocus and LostFocus,
// the fixed answers AppKit asks of window and view, and copying.
#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

// Drives key status in the window server and watches the window's answers, the events the program
// receives and the debug lines. The overlay refuses key status until setFocus gives it permission,
// after which clicks can make it key again. A key change runs the inherited method first, then
// raises the event on the target; setFocus makes the view first responder only after that. The
// tests open the overlay with shownOverlay, and those that need to take key status away use
// documentWindow.
class Focus : public OverlayTest {
 protected:
  // The handlers are set before construct, so an event raised while opening would be recorded too.
  // The window is painted and put on screen but not focused, so each test starts before the first
  // setFocus.
  Value shownOverlay() {
    Value overlay = newOverlay();
    recordEvents(overlay, {"GotFocus", "LostFocus", "MouseDown"});
    construct(overlay, 100, 50, 300, 200);
    paintOpaque(overlay);
    windowOf(overlay)->orderFront(nil);
    return overlay;
  }
  // An ordinary titled window of the program, which can become key.
  static NSWindow* documentWindow() {
    // The caller owns the window and must release it; with released-when-closed off, a close does
    // not give up that reference as well. It starts at x 600, right of the overlay, which spans
    // 100 to 400, so clicks on the overlay do not land on it.
    NSWindow* w = NSWindow::alloc()->initWithContentRect(NSMakeRect(600, 100, 300, 300), NSWindowStyleMaskTitled,
                                                         NSBackingStoreBuffered, NO);
    w->setReleasedWhenClosed(NO);
    return w;
  }
};

TEST_F(Focus, TheOverlayCannotBecomeKeyUntilSetFocusAndThenForGood) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  EXPECT_FALSE(w->canBecomeKeyWindow());
  server().click(onScreen(overlay, 10, 10));
  EXPECT_FALSE(w->isKeyWindow()) << "a click does not make the overlay key before setFocus";
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"MouseDown"}) << "but the click is delivered";
  w->makeKeyWindow();
  EXPECT_FALSE(w->isKeyWindow());

  received().clear();
  w->setFocus();
  EXPECT_TRUE(w->isKeyWindow());
  EXPECT_TRUE(w->canBecomeKeyWindow());
  EXPECT_EQ(w->firstResponder(), viewOf(overlay));
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"GotFocus"});

  NSWindow* other = documentWindow();
  received().clear();
  other->makeKeyAndOrderFront(nil);
  EXPECT_FALSE(w->isKeyWindow());
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"LostFocus"});
  EXPECT_TRUE(w->canBecomeKeyWindow()) << "losing key status does not take the permission back";

  received().clear();
  server().click(onScreen(overlay, 10, 10));
  EXPECT_TRUE(w->isKeyWindow()) << "a click makes it key again";
  // Key status comes first and the mouse event second, so a program hears GotFocus before the
  // MouseDown of the same click.
  EXPECT_EQ(receivedNames(), (std::vector<std::string>{"GotFocus", "MouseDown"}));
  other->release();
}

// Serves as a method body in the runtime, once in place of canBecomeKeyWindow and once under a new
// selector. It takes only the receiver and the selector, which the encoding passed with it has to
// match.
BOOL refuseKey(id, SEL) { return NO; }

// The window server asks the window by message: an answer changed in the runtime is the answer
// it acts on, whatever the C++ type it holds the window as.
TEST_F(Focus, TheWindowServersQuestionReachesTheOverlaysMethodByMessage) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  // With permission already given, the overlay's own answer is YES, so a refusal further on can
  // come only from the replaced method.
  w->setFocus();
  NSWindow* other = documentWindow();
  other->makeKeyAndOrderFront(nil);
  ASSERT_FALSE(w->isKeyWindow());

  SEL question = OBJC_SEL("canBecomeKeyWindow");
  // class_replaceMethod returns the implementation the class itself had, and null if it had only
  // inherited one. The returned pointer is needed again to put the method back.
  IMP overlays = class_replaceMethod(OverlayNSWindow::class_(), question, objc::imp(&refuseKey), "C@:");
  ASSERT_NE(overlays, nullptr) << "the overlay's class has its own canBecomeKeyWindow";
  server().click(onScreen(overlay, 10, 10));
  EXPECT_FALSE(w->isKeyWindow()) << "the click asked the runtime, which now says NO";
  EXPECT_TRUE(other->isKeyWindow());

  // The class is shared by the whole process, so without this step later overlays would refuse key
  // status too.
  class_replaceMethod(OverlayNSWindow::class_(), question, overlays, "C@:");
  server().click(onScreen(overlay, 10, 10));
  EXPECT_TRUE(w->isKeyWindow()) << "the overlay's own answer again";
  other->release();
}

// A method added to a framework class after the overlay's class was made is inherited at once.
TEST_F(Focus, AMethodAddedLaterToNSWindowIsFoundThroughRespondsToSelector) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  SEL added = sel_registerName("qlxTestAddedLater");
  EXPECT_FALSE(w->respondsToSelector(added));
  // The method goes on NSWindow, yet the overlay's class finds it, because lookup climbs the
  // superclasses when it is asked. The addition lasts for the rest of the process.
  ASSERT_TRUE(class_addMethod(NSWindow::class_(), added, objc::imp(&refuseKey), "C@:"));
  EXPECT_TRUE(w->respondsToSelector(added));
  EXPECT_FALSE(objc::send<BOOL>(w, added));
  NSView* view = NSView::alloc()->init();
  EXPECT_FALSE(view->respondsToSelector(added)) << "views do not have it";
  view->release();
}

TEST_F(Focus, SetFocusRaisesGotFocusBeforeMakingTheViewFirstResponder) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  NSResponder* responderDuringGotFocus = nullptr;
  host().setHandler(overlay, "GotFocus", [&](const std::vector<Value>&) {
    EXPECT_TRUE(w->isKeyWindow()) << "the window is key when the program hears of it";
    responderDuringGotFocus = w->firstResponder();
    // Passing nil makes the window itself first responder. If setFocus had made its own
    // makeFirstResponder call before the event, this would be the last word and the check after
    // setFocus would find the window, not the view.
    w->makeFirstResponder(nil);
    return Value();
  });
  setDebugging(true);
  w->setFocus();
  EXPECT_EQ(responderDuringGotFocus, viewOf(overlay));
  EXPECT_EQ(w->firstResponder(), viewOf(overlay)) << "makeFirstResponder: came after the event";
  EXPECT_TRUE(
      debugLinesInOrder({"-[OverlayNSWindow canBecomeKeyWindow]", "-[OverlayNSWindow becomeKeyWindow]",
                         "Event GotFocus 0x", "-[OverlayNSView acceptsFirstResponder] 1", "makeFirstResponder 1"}));
}

// A view that refuses first responder status leaves the window itself first responder; the
// window server counts that as done.
TEST_F(Focus, SetFocusWithAViewThatRefusesLeavesTheWindowFirstResponder) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  // The view has been first responder since creation; taking that away first lets the end state
  // show the refusal.
  w->makeFirstResponder(nil);
  w->setAcceptsFirst(NO);
  setDebugging(true);
  w->setFocus();
  EXPECT_TRUE(w->isKeyWindow());
  EXPECT_EQ(w->firstResponder(), w);
  EXPECT_TRUE(debugLinesInOrder({"-[OverlayNSView acceptsFirstResponder] 0", "makeFirstResponder 1"}));
}

// The inherited becomeKeyWindow and resignKeyWindow post the window's notifications: each
// focus event finds its notification already posted.
TEST_F(Focus, EachFocusEventComesAfterTheInheritedKeyChange) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  std::vector<std::string> postedBefore;
  for (const char* event : {"GotFocus", "LostFocus"}) {
    // The event name is captured by value because the loop variable is gone when the handler runs.
    // Other windows post notifications too, so only those with the overlay's number count.
    host().setHandler(overlay, event, [&, event](const std::vector<Value>&) {
      for (const WindowNotificationRecord& n : server().notifications()) {
        if (n.windowNumber == w->windowNumber()) postedBefore.push_back(std::string(event) + " after " + n.name);
      }
      return Value();
    });
  }
  NSWindow* other = documentWindow();
  server().clearRecords();
  w->setFocus();
  // Drops the become-key notification before the second change. Otherwise the LostFocus handler
  // would find it as well and add a third entry, LostFocus after NSWindowDidBecomeKeyNotification.
  server().clearRecords();
  other->makeKeyAndOrderFront(nil);
  EXPECT_EQ(postedBefore, (std::vector<std::string>{"GotFocus after NSWindowDidBecomeKeyNotification",
                                                    "LostFocus after NSWindowDidResignKeyNotification"}));
  other->release();
}

TEST_F(Focus, WithoutATargetTheKeyChangesRaiseNothing) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  w->clearTarget();
  w->setFocus();
  EXPECT_TRUE(w->isKeyWindow());
  NSWindow* other = documentWindow();
  other->makeKeyAndOrderFront(nil);
  EXPECT_TRUE(received().empty());
  other->release();
}

TEST_F(Focus, ACocoaExceptionFromAFocusHandlerIsLoggedAndSwallowed) {
  Value overlay = shownOverlay();
  host().setHandler(overlay, "GotFocus", [](const std::vector<Value>&) -> Value {
    NSException::raise("NSInternalInconsistencyException", "focus went wrong");
  });
  // The exception must not travel out through setFocus: the window stays key, the text goes to the
  // log, and the host is left with no exception to report.
  windowOf(overlay)->setFocus();
  EXPECT_TRUE(windowOf(overlay)->isKeyWindow());
  EXPECT_TRUE(logContains("focus went wrong"));
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Focus, WindowAndViewGiveTheirFixedAnswers) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  OverlayNSView* v = viewOf(overlay);
  NSEvent* click =
      NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, NSMakePoint(5, 5), 0, 0, w->windowNumber(), nil, 0, 1, 1);
  EXPECT_TRUE(w->acceptsMouseMovedEvents());
  EXPECT_TRUE(w->worksWhenModal());
  EXPECT_FALSE(w->isOpaque());
  EXPECT_FALSE(w->isReleasedWhenClosed());
  EXPECT_TRUE(w->becomeFirstResponder());
  EXPECT_TRUE(w->resignFirstResponder());
  EXPECT_FALSE(v->isOpaque());
  EXPECT_TRUE(v->mouseDownCanMoveWindow());
  EXPECT_TRUE(v->canBecomeKeyView());
  // One flag governs three answers. Setting it to YES, NO and YES again shows that both directions
  // take effect.
  for (BOOL accepts : {YES, NO, YES}) {
    w->setAcceptsFirst(accepts);
    EXPECT_EQ(w->acceptsFirstResponder(), accepts);
    EXPECT_EQ(v->acceptsFirstResponder(), accepts);
    EXPECT_EQ(v->acceptsFirstMouse(click), accepts);
  }
  w->setAcceptsMouseMovedEvents(NO);
  EXPECT_TRUE(w->acceptsMouseMovedEvents()) << "always, whatever was set";
}

TEST_F(Focus, CopyingAnswersTheSameWindowAndViewWithOneMoreReference) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  OverlayNSView* v = viewOf(overlay);
  for (NSResponder* object : {static_cast<NSResponder*>(w), static_cast<NSResponder*>(v)}) {
    // Others may hold references already, so the count is compared with its value just before the
    // copy, not with a fixed number.
    NSUInteger before = object->retainCount();
    NSObject* copy = object->copy();
    EXPECT_EQ(copy, object);
    EXPECT_EQ(object->retainCount(), before + 1);
    copy->release();
  }
}

TEST_F(Focus, DebugLinesOfTheAnswersOnlyWhileDebuggingIsOn) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  OverlayNSView* v = viewOf(overlay);
  auto ask = [&] {
    w->canBecomeKeyWindow();
    w->acceptsFirstResponder();
    w->becomeFirstResponder();
    w->resignFirstResponder();
    w->isReleasedWhenClosed();
    w->copy()->release();
    v->mouseDownCanMoveWindow();
    v->acceptsFirstMouse(nil);
    v->canBecomeKeyView();
    v->acceptsFirstResponder();
    v->copy()->release();
  };
  ask();
  EXPECT_TRUE(debugLines().empty());
  setDebugging(true);
  ask();
  // The whole list is compared: one line from switching debugging on, then one for each of the
  // eleven calls in ask, in their order. A call added there needs its label at the same place
  // here.
  EXPECT_EQ(debugLabels(), (std::vector<std::string>{
                               "QLX debug logging enabled.", "-[OverlayNSWindow canBecomeKeyWindow]",
                               "-[OverlayNSWindow acceptsFirstResponder] 1", "-[OverlayNSWindow becomeFirstResponder]",
                               "-[OverlayNSWindow resignFirstResponder]", "-[OverlayNSWindow isReleasedWhenClosed]",
                               "-[OverlayNSWindow copyWithZone:]", "-[OverlayNSView mouseDownCanMoveWindow]",
                               "-[OverlayNSView acceptsFirstMouse:] 1", "-[OverlayNSView canBecomeKeyView]",
                               "-[OverlayNSView acceptsFirstResponder] 1", "-[OverlayNSView copyWithZone:]"}));
}

// Each key change writes the method's label and the handler found, only while debugging is on.
TEST_F(Focus, KeyChangesWriteTheirLabelsOnlyWhileDebuggingIsOn) {
  Value overlay = shownOverlay();
  OverlayNSWindow* w = windowOf(overlay);
  NSWindow* other = documentWindow();
  auto gainAndLoseKey = [&] {
    w->setFocus();
    other->makeKeyAndOrderFront(nil);
  };
  gainAndLoseKey();
  EXPECT_TRUE(debugLines().empty());
  setDebugging(true);
  gainAndLoseKey();
  EXPECT_TRUE(debugLinesInOrder({"-[OverlayNSWindow becomeKeyWindow]", "Event GotFocus 0x",
                                 "-[OverlayNSWindow resignKeyWindow]", "Event LostFocus 0x"}));
  // Both runs raise their two events, so turning debugging on changes the log but not what the
  // program receives.
  EXPECT_EQ(receivedNames(), (std::vector<std::string>{"GotFocus", "LostFocus", "GotFocus", "LostFocus"}));
  other->release();
}

}  // namespace

// Input routed by the window server: which window and view a click reaches, mouse capture,
// key windows on click, keys, the wheel, context menus and window drags.
#include <gmock/gmock.h>

#include "tests/appkit/appkit_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Feeds synthetic mouse, key and wheel input to the window server and checks which window or view
// receives it. Input goes in through server(); the recording windows and views it reaches append
// their calls to one shared log, which the tests read back as selectors or as window coordinates.
// What ends in no call, such as beeps, unhandled events, menus popped up and window drags, is read
// from the server's own records. The log and those records grow until cleared, so a test with
// several phases clears them in between. Windows opened here are owned by the fixture, while the
// views map holds bare pointers that are good only as long as their window lives.
class WindowServerInputTest : public AppKitTest {
 protected:
  // A visible borderless window whose content view holds one recording view filling it.
  RecordingWindow* open(NSRect contentRect, const std::string& name, NSWindowLevel level = NSNormalWindowLevel,
                        BOOL canBecomeKey = NO) {
    RecordingWindow* window = RecordingWindow::make(contentRect, name, &log, canBecomeKey);
    window->setLevel(level);
    // The view starts at the content view's origin and fills it, so in these borderless windows a
    // logged position is the screen point minus the window's origin. The ".view" suffix keeps the
    // view's calls apart from those the window logs under its bare name.
    RecordingView* view =
        RecordingView::make(NSMakeRect(0, 0, contentRect.size.width, contentRect.size.height), name + ".view", &log);
    window->contentView()->addSubview(view);
    views[name] = view;
    window->orderFront(nil);
    windows.push_back(window);
    return window;
  }
  void TearDown() override {
    // Each window came from open() or the test with one reference, given back here before the base
    // class tears down. A window that a test releases itself must not be in this list, or it would
    // be released twice.
    for (NSWindow* window : windows) window->release();
    windows.clear();
    AppKitTest::TearDown();
  }
  // Calls of one selector, as "who@x,y".
  std::vector<std::string> hits(const std::string& what) {
    // Leaves the log as it was, so a test that loops over cases has to clear it itself. With %g
    // whole coordinates print without decimals, which is why expectations read "a.view@20,20".
    std::vector<std::string> out;
    for (const Call& c : log) {
      if (c.what != what) continue;
      char where[64];
      std::snprintf(where, sizeof where, "@%g,%g", c.where.x, c.where.y);
      out.push_back(c.who + where);
    }
    return out;
  }

  CallLog log;
  std::vector<NSWindow*> windows;
  std::map<std::string, RecordingView*> views;
};

// The point (200, 200) lies in both windows, at (100, 100) inside a and (50, 50) inside b, so the
// logged position confirms the receiver as well as the name does. The point (120, 120) is in a
// alone, and (50, 50) is in neither.
TEST_F(WindowServerInputTest, ClickGoesToTheFrontmostWindowUnderThePointer) {
  // Two overlapping windows, a at (100, 100) and b at (150, 150), both 200 x 200.
  struct Case {
    const char* name;
    NSWindowLevel levelA, levelB;
    bool aInFront, bIgnoresMouse, bHidden;
    NSPoint point;
    const char* expected;  // the view that gets the mouse-down, "" for none
  } cases[] = {
      {"later window in front", 0, 0, false, false, false, {200, 200}, "b.view@50,50"},
      {"reordered in front", 0, 0, true, false, false, {200, 200}, "a.view@100,100"},
      {"higher level beats order", 3, 0, false, false, false, {200, 200}, "a.view@100,100"},
      {"overlay level", 0, 102, true, false, false, {200, 200}, "b.view@50,50"},
      {"click-through window skipped", 0, 0, false, true, false, {200, 200}, "a.view@100,100"},
      {"hidden window skipped", 0, 0, false, false, true, {200, 200}, "a.view@100,100"},
      {"only the back window there", 0, 0, false, false, false, {120, 120}, "a.view@20,20"},
      {"desktop", 0, 0, false, false, false, {50, 50}, ""},
  };
  for (const Case& c : cases) {
    // Window a is ordered in first, so at equal levels b covers it unless the case brings a
    // forward again.
    RecordingWindow* a = open(NSMakeRect(100, 100, 200, 200), "a", c.levelA);
    RecordingWindow* b = open(NSMakeRect(150, 150, 200, 200), "b", c.levelB);
    // Ordering to the front works within a level: in the "overlay level" case a is brought forward
    // and still loses to b at level 102.
    if (c.aInFront) a->orderFront(nil);
    b->setIgnoresMouseEvents(c.bIgnoresMouse ? YES : NO);
    if (c.bHidden) b->orderOut(nil);
    // The first letter of the expected text picks the window, so expectations must begin with a or
    // b. An empty text starts with its terminator and stands for no window at all.
    EXPECT_EQ(server().windowForMouseAtPoint(c.point), *c.expected ? (c.expected[0] == 'a' ? a : b) : nullptr)
        << c.name;
    server().click(c.point);
    std::vector<std::string> expected;
    if (*c.expected) expected.push_back(c.expected);
    EXPECT_EQ(hits("mouseDown:"), expected) << c.name;
    // The windows go before the next case opens its own pair; left on screen, they would compete
    // for the same points.
    for (NSWindow* w : windows) w->release();
    windows.clear();
    log.clear();
  }
}

// The view hit by the press keeps the gesture for all three kinds of button, wherever the pointer
// goes. Positions stay relative to its window even outside it: (96.3, 250) becomes (-3.7, 150) for
// a window at (100, 100).
TEST_F(WindowServerInputTest, ViewHitAtMouseDownGetsDragsAndUpUntilRelease) {
  struct Case {
    MouseButton button;
    const char *down, *dragged, *up;
  } cases[] = {
      {MouseButton::Left, "mouseDown:", "mouseDragged:", "mouseUp:"},
      {MouseButton::Right, "rightMouseDown:", "rightMouseDragged:", "rightMouseUp:"},
      {MouseButton::Other, "otherMouseDown:", "otherMouseDragged:", "otherMouseUp:"},
  };
  for (const Case& c : cases) {
    open(NSMakeRect(100, 100, 100, 100), "a");
    open(NSMakeRect(300, 100, 100, 100), "b");
    server().pressMouse(NSMakePoint(110.7, 120.2), c.button, NSEventModifierFlagShift);
    server().moveMouse(NSMakePoint(96.3, 250));  // outside the window, above it
    server().moveMouse(NSMakePoint(350, 150));   // over the other window
    server().releaseMouse(NSMakePoint(350, 150), c.button);
    // The pointer is back over window a, but the release ended the capture and this window has not
    // asked for mouse-moved events, so the log must not grow.
    server().moveMouse(NSMakePoint(120, 120));  // no button: nothing for the view
    std::vector<std::string> calls;
    // The whole log is compared, not just one selector, so a call that strays to b.view or comes
    // in the wrong order fails too. One decimal hides the rounding noise of subtracting the window
    // origin.
    for (const Call& call : log) {
      char text[96];
      std::snprintf(text, sizeof text, "%s %s@%.1f,%.1f", call.who.c_str(), call.what.c_str(), call.where.x,
                    call.where.y);
      calls.push_back(text);
    }
    EXPECT_THAT(
        calls,
        ElementsAre(std::string("a.view ") + c.down + "@10.7,20.2", std::string("a.view ") + c.dragged + "@-3.7,150.0",
                    std::string("a.view ") + c.dragged + "@250.0,50.0", std::string("a.view ") + c.up + "@250.0,50.0"));
    for (NSWindow* w : windows) w->release();
    windows.clear();
    log.clear();
  }
}

TEST_F(WindowServerInputTest, MouseEventsCarryFlagsClicksButtonAndWindow) {
  NSWindow* window = open(NSMakeRect(0, 0, 100, 100), "a");
  NSEventModifierFlags flags = NSEventModifierFlagControl | NSEventModifierFlagCommand | 0x100;
  // Only the press is given a click count of 2; the release is expected to report the same count
  // without being told.
  server().pressMouse(NSMakePoint(10, 10), MouseButton::Right, flags, 2);
  server().releaseMouse(NSMakePoint(10, 10), MouseButton::Right, flags);
  server().click(NSMakePoint(10, 10), MouseButton::Other);
  // Two gestures of a press and a release each: entries 0 and 1 are the right button, 2 and 3 the
  // other one. The assertion stops the test before an index could run past a shorter log.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].type, NSEventTypeRightMouseDown);
  EXPECT_EQ(log[0].flags, flags);  // device-dependent bits stay
  EXPECT_EQ(log[0].clickCount, 2);
  EXPECT_EQ(log[1].clickCount, 2);
  EXPECT_EQ(log[0].buttonNumber, 1);
  EXPECT_EQ(log[2].buttonNumber, 2);
  EXPECT_EQ(log[0].windowNumber, window->windowNumber());
  // Asking a mouse event for key data raises, as on the real OS.
  NSAutoreleasePoolScope pool;
  // The event is built by hand with window number 0, which belongs to no window, so window()
  // answers null below. It comes back autoreleased, hence the pool.
  NSEvent* event = NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, NSZeroPoint, 0, 0, 0, nil, 0, 1, 1);
  EXPECT_THROW(event->characters(), NSException*);
  EXPECT_THROW(event->keyCode(), NSException*);
  EXPECT_EQ(event->window(), nullptr);
}

TEST_F(WindowServerInputTest, LeftClickMakesAWindowKeyOnlyWhenItCanBecomeKey) {
  open(NSMakeRect(0, 0, 100, 100), "plain", 0, NO);
  RecordingWindow* keyable = open(NSMakeRect(200, 0, 100, 100), "keyable", 0, YES);
  // A window that cannot become key still gets its click; only the change of key window is left
  // out.
  server().click(NSMakePoint(50, 50));
  EXPECT_EQ(server().keyWindow(), nullptr);
  EXPECT_THAT(hits("mouseDown:"), ElementsAre("plain.view@50,50"));
  // Right and other buttons never change the key window.
  server().click(NSMakePoint(250, 50), MouseButton::Right);
  server().click(NSMakePoint(250, 50), MouseButton::Other);
  EXPECT_EQ(server().keyWindow(), nullptr);
  server().click(NSMakePoint(250, 50));
  EXPECT_EQ(server().keyWindow(), keyable);
  // The filter names the window itself, whose view logs as "keyable.view". A single entry shows
  // that the two earlier clicks with other buttons did not make it key for a moment either.
  EXPECT_THAT(selectors(log, "keyable"), ElementsAre("becomeKeyWindow"));
}

// The click that makes a window key is used up when the view declines it: the view is asked once
// and then sees neither the mouse-down nor the mouse-up. The window becomes key all the same.
TEST_F(WindowServerInputTest, ActivatingClickReachesOnlyAViewThatAcceptsTheFirstMouse) {
  RecordingWindow* window = open(NSMakeRect(0, 0, 100, 100), "w", 0, YES);
  views["w"]->recording().acceptsFirstMouse_ = NO;
  server().click(NSMakePoint(50, 50));
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_THAT(selectors(log, "w.view"), ElementsAre("acceptsFirstMouse:"));
  log.clear();
  // The window is key now: the next click is delivered without asking.
  server().click(NSMakePoint(50, 50));
  EXPECT_THAT(selectors(log, "w.view"), ElementsAre("mouseDown:", "mouseUp:"));
}

// A window starts out as its own first responder. A left click moves that role to the view only if
// the view accepts it, and a right click leaves it alone even then.
TEST_F(WindowServerInputTest, LeftClickMakesAViewThatAcceptsItFirstResponder) {
  RecordingWindow* window = open(NSMakeRect(0, 0, 100, 100), "w");
  RecordingView* view = views["w"];
  server().click(NSMakePoint(50, 50));
  EXPECT_EQ(window->firstResponder(), window);
  view->recording().acceptsFirstResponder_ = YES;
  server().click(NSMakePoint(50, 50), MouseButton::Right);
  EXPECT_EQ(window->firstResponder(), window);
  server().click(NSMakePoint(50, 50));
  EXPECT_EQ(window->firstResponder(), view);
  // The order matters: becomeFirstResponder comes before the mouse-down of the same click, so a
  // handler already finds its view in the role. The first two clicks show no such call.
  EXPECT_THAT(selectors(log, "w.view"), ElementsAre("mouseDown:", "mouseUp:", "rightMouseDown:", "rightMouseUp:",
                                                    "becomeFirstResponder", "mouseDown:", "mouseUp:"));
}

TEST_F(WindowServerInputTest, KeysGoToTheKeyWindowsFirstResponderAndUpTheChain) {
  RecordingWindow* window = open(NSMakeRect(0, 0, 100, 100), "w", 0, YES);
  RecordingView* view = views["w"];
  view->recording().acceptsFirstResponder_ = YES;
  // Without a key window, the key reaches nobody and the application beeps.
  server().typeKey("a", 0);
  EXPECT_THAT(log, IsEmpty());
  // typeKey sends a press and a release, yet there is one beep: an unhandled key-up makes no
  // sound.
  EXPECT_EQ(server().beepCount(), 1u);
  window->makeKeyAndOrderFront(nil);
  window->makeFirstResponder(view);
  // Making the window key and the view first responder is logged as well. Clearing the log lets
  // the cases below index it from 0, and clearRecords sets the beep count back to 0.
  log.clear();
  server().clearRecords();

  struct Case {
    const char* characters;  // null: none at all
    uint16_t keyCode;
    bool hasCharacters;
    size_t utf16Length;
  } cases[] = {
      {"a", 0, true, 1},
      {"", 34, true, 0},                 // a dead key: empty characters, the real key code
      {nullptr, 65535, false, 0},        // the highest key code, no characters
      {"\xF0\x9F\x98\x80", 1, true, 2},  // outside the Basic Multilingual Plane: a surrogate pair
  };
  for (const Case& c : cases) {
    server().pressKey(c.characters, c.keyCode, NSEventModifierFlagOption);
    server().releaseKey(c.characters, c.keyCode, NSEventModifierFlagOption);
  }
  // Each case logs a key-down at 2 * i and a key-up at 2 * i + 1, so four cases make eight entries
  // and the last case sits at 6 and 7.
  ASSERT_EQ(log.size(), 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Call& down = log[2 * i];
    EXPECT_EQ(down.what, "keyDown:");
    EXPECT_EQ(log[2 * i + 1].what, "keyUp:");
    EXPECT_EQ(down.keyCode, cases[i].keyCode);
    // Null and empty characters must stay apart: both have length 0, but the dead key carries an
    // empty string while the null case carries none. The text itself can be compared only where
    // there is one.
    EXPECT_EQ(down.hasCharacters, cases[i].hasCharacters);
    EXPECT_EQ(down.characterCount, cases[i].utf16Length);
    if (cases[i].characters) {
      EXPECT_EQ(down.characters, cases[i].characters);
    }
    EXPECT_EQ(down.flags, NSEventModifierFlagOption);
    EXPECT_EQ(down.windowNumber, window->windowNumber());
  }
  EXPECT_EQ(server().beepCount(), 0u);

  // Passed on, a key-down travels to the window and beeps; a key-up is only recorded.
  view->recording().passOn = true;
  server().typeKey("b", 11);
  EXPECT_EQ(server().beepCount(), 1u);
  // Both halves of the keystroke end up in the record, although only the key-down beeped. The last
  // responder class shows that the key-down got past the view and ended at the window.
  ASSERT_EQ(server().unhandledEvents().size(), 2u);
  EXPECT_EQ(server().unhandledEvents()[0].selector, "keyDown:");
  EXPECT_EQ(server().unhandledEvents()[0].lastResponderClass, "RecordingWindow");
  EXPECT_EQ(server().unhandledEvents()[1].selector, "keyUp:");
}

TEST_F(WindowServerInputTest, WheelGoesToTheViewUnderThePointerAndUpTheChain) {
  RecordingWindow* window = open(NSMakeRect(100, 100, 300, 300), "w");
  // The inner view covers the window's lower-left 50 x 50 points. A wheel turn at (105.9, 100.4)
  // lands in it at (5.9, 0.4), while (300, 300) is (200, 200) in the window and reaches the larger
  // view.
  RecordingView* inner = RecordingView::make(NSMakeRect(0, 0, 50, 50), "inner", &log);
  views["w"]->addSubview(inner);
  server().scrollWheel(NSMakePoint(105.9, 100.4), 0, -1.5, NSEventModifierFlagShift);
  server().scrollWheel(NSMakePoint(300, 300), 2, 0);
  server().scrollWheel(NSMakePoint(50, 50), 1, 1);  // the desktop
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].who, "inner");
  // 105.9 - 100 is not exactly 5.9 in binary floating point, so the position is compared with a
  // tolerance.
  EXPECT_NEAR(log[0].where.x, 5.9, 1e-9);
  EXPECT_NEAR(log[0].where.y, 0.4, 1e-9);
  EXPECT_EQ(log[0].deltaY, -1.5);
  EXPECT_EQ(log[0].flags, NSEventModifierFlagShift | 0x100) << "with the device-dependent bit of pointer events";
  EXPECT_EQ(log[1].who, "w.view");
  EXPECT_EQ(log[1].deltaX, 2);
  inner->recording().passOn = true;
  views["w"]->recording().passOn = true;
  server().scrollWheel(NSMakePoint(110, 110), 0, 3);
  // The log was not cleared: two entries are from the earlier turns, and this one adds two more as
  // the inner view passes it to its superview. However many views saw it, it counts as a single
  // unhandled event.
  EXPECT_THAT(selectors(log), ElementsAre("scrollWheel:", "scrollWheel:", "scrollWheel:", "scrollWheel:"));
  ASSERT_EQ(server().unhandledEvents().size(), 1u);
  EXPECT_EQ(server().unhandledEvents()[0].selector, "scrollWheel:");
  EXPECT_EQ(server().unhandledEvents()[0].windowNumber, window->windowNumber());
}

// The record of events nobody handled keeps the first ones and drops the rest until it is
// cleared, so that a long run does not grow it.
TEST_F(WindowServerInputTest, TheUnhandledRecordKeepsTheFirstEventsUntilCleared) {
  open(NSMakeRect(100, 100, 200, 200), "w");
  views["w"]->recording().passOn = true;
  // With no key window this key-up is unhandled at once and becomes the oldest entry, told apart
  // from the wheel events by its selector.
  server().releaseKey("a", 0);
  // Together with the key-up this is one event more than the record holds. If the oldest were
  // dropped instead of the newest, the front entry would be a scrollWheel: and the key-up would be
  // gone.
  for (size_t i = 0; i < WindowServer::kUnhandledEventRecords; ++i) server().scrollWheel(NSMakePoint(110, 110), 0, 1);
  const auto& records = server().unhandledEvents();
  ASSERT_EQ(records.size(), WindowServer::kUnhandledEventRecords);
  EXPECT_EQ(records.front().selector, "keyUp:");
  EXPECT_EQ(records.back().selector, "scrollWheel:");
  server().clearRecords();
  server().releaseKey("a", 0);
  ASSERT_EQ(server().unhandledEvents().size(), 1u);
  EXPECT_EQ(server().unhandledEvents()[0].selector, "keyUp:");
}

// With passOn set, the view logs the call and then lets the inherited behaviour run. For a right
// mouse-down that means asking for a menu first and going up the responder chain only if there is
// none.
TEST_F(WindowServerInputTest, InheritedRightMouseDownPopsUpTheViewsMenu) {
  RecordingWindow* window = open(NSMakeRect(100, 100, 200, 200), "w");
  RecordingView* view = views["w"];
  view->recording().passOn = true;
  // No menu: the right click travels up the chain.
  server().click(NSMakePoint(110, 120), MouseButton::Right);
  EXPECT_THAT(selectors(log), ElementsAre("rightMouseDown:", "menuForEvent:", "rightMouseUp:"));
  EXPECT_THAT(server().menuPopUps(), IsEmpty());
  // The press and the release both went up the chain unanswered, so the click leaves two records.
  ASSERT_EQ(server().unhandledEvents().size(), 2u);
  EXPECT_EQ(server().unhandledEvents()[0].selector, "rightMouseDown:");
  log.clear();
  server().clearRecords();

  NSMenu* menu = NSMenu::alloc()->initWithTitle(NSString::stringWithUTF8String("Context"));
  menu->addItemWithTitle(NSString::stringWithUTF8String("Copy"), OBJC_SEL("copy:"), nil);
  menu->addItemWithTitle(NSString::stringWithUTF8String("Paste"), OBJC_SEL("paste:"), nil);
  view->setMenu(menu);
  // Read after the menu was given to the view, so any reference the view takes is already in the
  // count and a later difference could come only from showing the menu.
  NSUInteger count = menu->retainCount();
  server().pressMouse(NSMakePoint(130.5, 140), MouseButton::Right);
  server().moveMouse(NSMakePoint(150, 150));
  server().releaseMouse(NSMakePoint(150, 150), MouseButton::Right);
  // The menu takes the drag and the release; nothing goes up the chain.
  EXPECT_THAT(selectors(log), ElementsAre("rightMouseDown:", "menuForEvent:"));
  EXPECT_THAT(server().unhandledEvents(), IsEmpty());
  // The move and the release do not add a second menu. The record keeps the place of the press:
  // (130.5, 140) on screen is (30.5, 40) in a window at (100, 100).
  ASSERT_EQ(server().menuPopUps().size(), 1u);
  const MenuPopUpRecord& shown = server().menuPopUps()[0];
  EXPECT_EQ(shown.menu, menu);
  EXPECT_THAT(shown.itemTitles, ElementsAre("Copy", "Paste"));
  EXPECT_EQ(shown.view, view);
  EXPECT_EQ(shown.windowNumber, window->windowNumber());
  EXPECT_TRUE(NSEqualPoints(shown.locationInWindow, NSMakePoint(30.5, 40)));
  EXPECT_TRUE(NSEqualPoints(shown.locationOnScreen, NSMakePoint(130.5, 140)));
  // Showing a menu keeps no reference to it.
  EXPECT_EQ(menu->retainCount(), count);
  // After the menu closed, clicks reach the view again.
  log.clear();
  server().click(NSMakePoint(150, 150));
  EXPECT_THAT(selectors(log), ElementsAre("mouseDown:", "mouseUp:"));
  // The view lets go of the menu before the test gives back its own reference, so it is not left
  // pointing at a freed one.
  view->setMenu(nil);
  menu->release();
}

// A left click with Control held is a right click to the inherited mouseDown:: with a menu it
// pops up, takes the release and leaves no drag to start; without one, or without Control, the
// click goes up the chain as any other.
TEST_F(WindowServerInputTest, InheritedMouseDownPopsUpTheMenuOfAControlClick) {
  open(NSMakeRect(100, 100, 200, 200), "w");
  RecordingView* view = views["w"];
  view->recording().passOn = true;
  // Makes the view ask for a window drag from its mouse-down, so every case also shows whether the
  // button was still free after the inherited call.
  view->recording().dragsWindow = true;
  NSMenu* menu = NSMenu::alloc()->initWithTitle(NSString::stringWithUTF8String("Context"));
  menu->addItemWithTitle(NSString::stringWithUTF8String("Copy"), OBJC_SEL("copy:"), nil);
  const struct Case {
    const char* name;
    NSEventModifierFlags flags;
    bool hasMenu;
    std::vector<std::string> calls;
    size_t popUps;
  } cases[] = {
      {"control, a menu", NSEventModifierFlagControl, true, {"mouseDown:", "menuForEvent:"}, 1},
      {"control and shift, a menu",
       NSEventModifierFlagControl | NSEventModifierFlagShift,
       true,
       {"mouseDown:", "menuForEvent:"},
       1},
      {"control, no menu", NSEventModifierFlagControl, false, {"mouseDown:", "menuForEvent:"}, 0},
      {"no control, a menu", NSEventModifierFlagCommand, true, {"mouseDown:"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->setMenu(c.hasMenu ? menu : nil);
    server().pressMouse(NSMakePoint(130, 140), MouseButton::Left, c.flags);
    server().moveMouse(NSMakePoint(150, 150), c.flags);
    server().releaseMouse(NSMakePoint(150, 150), MouseButton::Left, c.flags);
    // No case expects a drag or a mouse-up at the view: with a menu on screen the menu takes them,
    // and otherwise the window drag does.
    EXPECT_EQ(selectors(log, "w.view"), c.calls);
    ASSERT_EQ(server().menuPopUps().size(), c.popUps);
    if (c.popUps) {
      EXPECT_EQ(server().menuPopUps()[0].view, view);
    }
    // The request is recorded in all cases, but it starts a drag only when no menu popped up. By
    // now the button is up, so a drag that did start has ended.
    ASSERT_EQ(server().windowDragRequests().size(), 1u);
    EXPECT_EQ(server().windowDragRequests()[0].started, c.popUps == 0) << "the menu has the button";
    EXPECT_FALSE(server().isDraggingWindow());
    log.clear();
    server().clearRecords();
    // Where a drag ran, the pointer's way from (130, 140) to (150, 150) carried the window to
    // (120, 110). Putting it back gives each case the same start.
    windows[0]->setFrameOrigin(NSMakePoint(100, 100));
  }
  view->setMenu(nil);
  menu->release();
}

// The window keeps its distance to the pointer as it was at the press. From (150, 150) to (190.5,
// 120) the pointer moves by (40.5, -30), which takes the origin from (100, 100) to (140.5, 70).
TEST_F(WindowServerInputTest, WindowDragFollowsThePointerUntilTheButtonComesUp) {
  RecordingWindow* window = open(NSMakeRect(100, 100, 200, 100), "w");
  RecordingView* view = views["w"];
  view->recording().dragsWindow = true;
  server().pressMouse(NSMakePoint(150, 150));
  EXPECT_TRUE(server().isDraggingWindow());
  server().moveMouse(NSMakePoint(160, 145));
  server().moveMouse(NSMakePoint(190.5, 120));
  EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(140.5, 70, 200, 100)));
  // The release has a position of its own, and the window follows it too: (50.5, -20) from the
  // press gives the origin (150.5, 80).
  server().releaseMouse(NSMakePoint(200.5, 130));
  EXPECT_FALSE(server().isDraggingWindow());
  EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(150.5, 80, 200, 100)));
  // The gesture belonged to the drag: the view saw its mouse-down only.
  EXPECT_THAT(selectors(log), ElementsAre("mouseDown:"));
  server().moveMouse(NSMakePoint(400, 400));
  EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(150.5, 80, 200, 100)));

  // Only a left-button gesture drags, and only while the button is down.
  NSAutoreleasePoolScope pool;
  server().pressMouse(NSMakePoint(200, 100), MouseButton::Right);
  // Built by hand and passed straight to the window, so the request is made while the right button
  // really is down and the event's type is what rules it out.
  NSEvent* right = NSEvent::mouseEventWithType(NSEventTypeRightMouseDown, NSMakePoint(5, 5), 0, 0,
                                               window->windowNumber(), nil, 0, 1, 1);
  window->performWindowDragWithEvent(right);
  EXPECT_FALSE(server().isDraggingWindow());
  server().releaseMouse(NSMakePoint(200, 100), MouseButton::Right);
  // Here the type is right, but no button is down any more, so there is no gesture to follow.
  NSEvent* left = NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, NSMakePoint(5, 5), 0, 0, window->windowNumber(),
                                              nil, 0, 1, 1);
  window->performWindowDragWithEvent(left);
  EXPECT_FALSE(server().isDraggingWindow());
  // Every request is recorded, also those that started nothing.
  const std::vector<WindowDragRequestRecord>& requests = server().windowDragRequests();
  // One request came from the view's own left mouse-down and two were made by hand above; the
  // right press did not make the view ask.
  ASSERT_EQ(requests.size(), 3u);
  const std::pair<NSEventType, bool> expected[] = {
      {NSEventTypeLeftMouseDown, true}, {NSEventTypeRightMouseDown, false}, {NSEventTypeLeftMouseDown, false}};
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].windowNumber, window->windowNumber()) << i;
    EXPECT_EQ(requests[i].eventType, expected[i].first) << i;
    EXPECT_EQ(requests[i].started, expected[i].second) << i;
  }
  server().clearRecords();
  EXPECT_TRUE(server().windowDragRequests().empty());
}

// Two conditions must hold, and the moves add them one by one: at (10, 10) the window is not key,
// at (20, 20) it is key but does not accept moves, and from (30, 30) on both are true. The event
// then goes to the first responder, not to the view under the pointer.
TEST_F(WindowServerInputTest, MouseMovedGoesToTheKeyWindowThatAcceptsIt) {
  RecordingWindow* window = open(NSMakeRect(0, 0, 100, 100), "w", 0, YES);
  RecordingView* view = views["w"];
  view->recording().acceptsFirstResponder_ = YES;
  server().moveMouse(NSMakePoint(10, 10));
  window->makeKeyAndOrderFront(nil);
  window->makeFirstResponder(view);
  server().moveMouse(NSMakePoint(20, 20));
  window->recording().acceptsMoved_ = YES;
  server().moveMouse(NSMakePoint(30, 30));
  server().moveMouse(NSMakePoint(300, 300));  // outside: still the key window's
  EXPECT_THAT(hits("mouseMoved:"), ElementsAre("w.view@30,30", "w.view@300,300"));
}

// A view that releases its window, the window's only owner, from its own mouse-down, as a
// program closing on a click does. It keeps itself alive for the rest of the call, as Cocoa code
// must: the window server holds nothing for the delivery.
struct ClosingViewFields {
  // The test's only reference to the window, handed over for the view to release.
  NSWindow* owner = nullptr;
  // Points at a variable of the test, because the result has to outlast the view that writes it.
  bool* goneAtOnce = nullptr;
};
class ClosingView : public RuntimeSubclass<ClosingView, RecordingView, ClosingViewFields> {
 public:
  static constexpr const char* kClassName = "ClosingView";
  // Only mouseDown: is replaced; other selectors are answered by RecordingView.
  static std::vector<runtime_class::Method> methods() { return {answer<&ClosingView::mouseDownImp>("mouseDown:")}; }

 private:
  void mouseDownImp(NSEvent* e) {
    objc_retain(this);
    // The inherited recording runs first, while the window still exists.
    objc::sendSuper<void>(RecordingView::class_(), this, OBJC_SEL("mouseDown:"), e);
    NSWindow* owner = fields().owner;
    // The number is read now because the window may not be touched after the release; it is enough
    // to ask the server afterwards whether the window is still known.
    NSInteger number = owner->windowNumber();
    fields().owner = nullptr;
    // This drops the last reference, so the window should go at once. The view can still be asked
    // for its superview and window only because of the reference taken at the top.
    objc_release(owner);
    *fields().goneAtOnce =
        platform_testing::windowServer().windowWithNumber(number) == nullptr && superview() == nullptr && !window();
    // May free the view, so nothing after this line can use its fields.
    objc_release(this);
  }
};

TEST_F(WindowServerInputTest, NothingIsKeptAliveForADelivery) {
  // Not added to the windows list: the view's handler gives this reference back, and TearDown must
  // not do so again.
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100, 100), 0, NSBackingStoreBuffered, NO);
  ClosingView* view = ClosingView::alloc();
  view->initWithFrame(NSMakeRect(0, 0, 100, 100));
  view->recording().name = "closing";
  view->recording().log = &log;
  view->fields().owner = window;
  bool goneAtOnce = false;
  view->fields().goneAtOnce = &goneAtOnce;
  window->contentView()->addSubview(view);
  // From here the view hierarchy alone keeps the view alive, so it goes together with the window.
  view->release();
  window->orderFront(nil);
  server().pressMouse(NSMakePoint(50, 50));
  EXPECT_TRUE(goneAtOnce) << "the window and its views go when the handler lets the window go";
  // The view that took the press is gone, so the release has to end the gesture without delivering
  // anything; the log still holds just the mouse-down.
  server().releaseMouse(NSMakePoint(50, 50));
  EXPECT_THAT(selectors(log), ElementsAre("mouseDown:"));
}

// A view that autoreleases one object per mouse-moved event, keeping a reference of its own to
// read the count, and sends one nested move from inside the first.
struct AutoreleasingViewFields {
  std::vector<NSObject*> objects;
  // True until the first event has sent its nested move, which keeps the nesting one level deep.
  bool nest = true;
  std::vector<NSUInteger> countsAfterNested;
};
class AutoreleasingView : public RuntimeSubclass<AutoreleasingView, RecordingView, AutoreleasingViewFields> {
 public:
  static constexpr const char* kClassName = "AutoreleasingView";
  static std::vector<runtime_class::Method> methods() {
    return {answer<&AutoreleasingView::mouseMovedImp>("mouseMoved:")};
  }

 private:
  void mouseMovedImp(NSEvent* e) {
    objc::sendSuper<void>(RecordingView::class_(), this, OBJC_SEL("mouseMoved:"), e);
    AutoreleasingViewFields& f = fields();
    // The extra reference keeps the object readable after its pool drains: the count is 2 while
    // the autorelease is pending and 1 once it has been carried out.
    NSObject* object = objc_retain(NSObject::alloc()->init());
    objc_autorelease(object);
    f.objects.push_back(object);
    if (!f.nest) return;
    // Cleared before the nested move, which enters this same method and would otherwise nest
    // without end.
    f.nest = false;
    platform_testing::windowServer().moveMouse(NSMakePoint(40, 40));
    // Read back in the outer event after the nested one has ended: object 0 belongs to the outer
    // event and still waits for its pool, so 2, while object 1 belongs to the nested one and is
    // already down to 1.
    f.countsAfterNested = {f.objects[0]->retainCount(), f.objects[1]->retainCount()};
  }
};

TEST_F(WindowServerInputTest, WhatAnEventAutoreleasesGoesWhenThatEventEnds) {
  // Assembled by hand because open() would put a plain RecordingView in it; adding it to the list
  // still leaves the release to TearDown.
  RecordingWindow* window = RecordingWindow::make(NSMakeRect(0, 0, 100, 100), "w", &log, YES);
  windows.push_back(window);
  window->recording().acceptsMoved_ = YES;
  AutoreleasingView* view = AutoreleasingView::alloc();
  view->initWithFrame(NSMakeRect(0, 0, 100, 100));
  view->recording().log = &log;
  view->recording().acceptsFirstResponder_ = YES;
  window->contentView()->addSubview(view);
  view->release();
  window->makeKeyAndOrderFront(nil);
  window->makeFirstResponder(view);
  for (double x : {20.0, 30.0}) server().moveMouse(NSMakePoint(x, 20));
  // Two moves are sent here and the first causes one more from inside its handler, which makes
  // three objects.
  ASSERT_EQ(view->fields().objects.size(), 3u);
  // The nested event drains only its own object; each outer event drains its own too.
  EXPECT_THAT(view->fields().countsAfterNested, ElementsAre(2u, 1u));
  // Both outer events have ended by now, so only the reference the view took for the test is left
  // on each object, and it is given back here.
  for (NSObject* object : view->fields().objects) {
    EXPECT_EQ(object->retainCount(), 1u);
    object->release();
  }
}

}  // namespace

// Windows and screens: creation, geometry, ordering, numbers, the key window and the first
// responder.
#include <gmock/gmock.h>

#include <cmath>

#include "tests/appkit/appkit_support.h"

using ::testing::ElementsAre;

namespace {

// Checks windows and screens against a simulated window server that holds the screen list, window
// numbers, front-to-back order and key window. The tests change state through window messages or
// through server() and then read it back from both sides. Recording windows and views add the
// order of the calls made during a change. Windows made here belong to the test, and several tests
// rely on a release or a close being the last, after which the server must no longer know the
// window.
class AppKitWindowTest : public AppKitTest {};

// objectAtIndex raises for an index past the end, which is why the count is asserted before screen
// 1 is read.
NSScreen* screenAt(NSUInteger index) { return static_cast<NSScreen*>(NSScreen::screens()->objectAtIndex(index)); }

TEST_F(AppKitWindowTest, ScreensAreConfiguredSeparatelyFromTheMainScreen) {
  EXPECT_EQ(NSScreen::screens()->count(), 1u);
  EXPECT_TRUE(NSEqualRects(screenAt(0)->frame(), NSMakeRect(0, 0, 1440, 900)));
  EXPECT_EQ(NSScreen::mainScreen(), screenAt(0));

  // The second argument is the index of the main screen. Making it 1 shows that the main screen
  // need not be the first in the list.
  server().setScreenFrames({NSMakeRect(0, 0, 1280, 800), NSMakeRect(1280, -200, 1920, 1080)}, 1);
  ASSERT_EQ(NSScreen::screens()->count(), 2u);
  EXPECT_EQ(NSScreen::mainScreen(), screenAt(1));
  EXPECT_EQ(screenAt(1)->frame().size.height, 1080);
  // Only the first screen carries the menu bar.
  EXPECT_LT(screenAt(0)->visibleFrame().size.height, 800);
  EXPECT_EQ(screenAt(1)->visibleFrame().size.height, 1080);

  // With no screens there is no main screen either, so callers of mainScreen() must be ready for
  // null.
  server().setScreenFrames({}, -1);
  EXPECT_EQ(NSScreen::screens()->count(), 0u);
  EXPECT_EQ(NSScreen::mainScreen(), nullptr);
}

TEST_F(AppKitWindowTest, NewBorderlessWindowHasContentViewAndIsHidden) {
  // The half point in y shows that the frame is kept as given, not rounded.
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(100, 650.5, 300, 200),
                                                            NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(100, 650.5, 300, 200)));
  EXPECT_TRUE(NSEqualRects(window->contentRectForFrameRect(window->frame()), window->frame()));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->isKeyWindow());
  EXPECT_FALSE(window->canBecomeKeyWindow());
  EXPECT_FALSE(window->hasShadow());
  EXPECT_EQ(window->alphaValue(), 1.0);
  EXPECT_STREQ(window->title()->UTF8String(), "");
  // The window is not deferred, so it has a number before it is shown.
  EXPECT_GT(window->windowNumber(), 0);

  NSView* content = window->contentView();
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(NSEqualRects(content->frame(), NSMakeRect(0, 0, 300, 200)));
  EXPECT_EQ(content->window(), window);
  EXPECT_EQ(content->nextResponder(), window);
  // This mask is what makes the content view follow the window when it is resized.
  EXPECT_EQ(content->autoresizingMask(), NSViewWidthSizable | NSViewHeightSizable);
  // Without a first-responder view the window is its own first responder.
  EXPECT_EQ(window->firstResponder(), window);
  window->release();
}

TEST_F(AppKitWindowTest, FrameAndContentRectanglesByStyle) {
  struct Case {
    NSWindowStyleMask style;
    // Height the title bar adds to the content. The origin is the lower left corner, so the bar
    // goes on top and x and y stay the same.
    double extraHeight;
    BOOL canBecomeKey;
  } cases[] = {
      {NSWindowStyleMaskBorderless, 0, NO},
      {NSWindowStyleMaskTitled, NSWindow::kTitleBarHeight, YES},
      {NSWindowStyleMaskTitled | NSWindowStyleMaskClosable, NSWindow::kTitleBarHeight, YES},
  };
  NSRect content = NSMakeRect(10, 20, 300, 200);
  for (const Case& c : cases) {
    NSRect frame = NSWindow::frameRectForContentRect(content, c.style);
    EXPECT_TRUE(NSEqualRects(frame, NSMakeRect(10, 20, 300, 200 + c.extraHeight))) << c.style;
    EXPECT_TRUE(NSEqualRects(NSWindow::contentRectForFrameRect(frame, c.style), content)) << c.style;
    // The initializer takes the content rectangle, so a titled window comes out taller than the
    // rectangle passed in.
    NSWindow* window = NSWindow::alloc()->initWithContentRect(content, c.style, NSBackingStoreBuffered, NO);
    EXPECT_TRUE(NSEqualRects(window->frame(), frame)) << c.style;
    EXPECT_TRUE(NSEqualRects(window->contentView()->frame(), NSMakeRect(0, 0, 300, 200))) << c.style;
    EXPECT_EQ(window->canBecomeKeyWindow(), c.canBecomeKey) << c.style;
    window->release();
  }
}

// No frame is larger than 10,000 points either way or of a negative size, whether the window is
// made with it or given it later; the origin stays as asked, and the content view, the
// backing store and a titled window's content rectangle follow the cut frame.
TEST_F(AppKitWindowTest, FramesStayWithinTheLargestSizeAndAreNeverNegative) {
  struct Case {
    const char* label;
    NSWindowStyleMask style;
    // The content size requested; the two sizes after it are what the window must end up with. In
    // the titled row, 10,000 of content plus the bar exceeds the limit, so the frame is cut to
    // 10,000 and the content loses the bar's height.
    NSSize asked;
    NSSize frame;
    NSSize content;
  } cases[] = {
      {"huge", NSWindowStyleMaskBorderless, NSMakeSize(100000, 100000), NSMakeSize(10000, 10000),
       NSMakeSize(10000, 10000)},
      {"one side huge", NSWindowStyleMaskBorderless, NSMakeSize(300, 1e300), NSMakeSize(300, 10000),
       NSMakeSize(300, 10000)},
      {"negative", NSWindowStyleMaskBorderless, NSMakeSize(-100, -5), NSMakeSize(0, 0), NSMakeSize(0, 0)},
      {"not a number", NSWindowStyleMaskBorderless, NSMakeSize(std::nan(""), 7), NSMakeSize(0, 7), NSMakeSize(0, 7)},
      {"titled at the limit", NSWindowStyleMaskTitled, NSMakeSize(200, 10000), NSMakeSize(200, 10000),
       NSMakeSize(200, 10000 - NSWindow::kTitleBarHeight)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The negative x shows that the limits apply to the size and not to the position.
    NSRect asked = NSRect{NSMakePoint(-20, 30), c.asked};
    NSWindow* made = NSWindow::alloc()->initWithContentRect(asked, c.style, NSBackingStoreBuffered, NO);
    // Starts small and gets the same rectangle through setFrame, so creation and resizing must cut
    // it alike.
    NSWindow* resized =
        NSWindow::alloc()->initWithContentRect(NSMakeRect(5, 5, 10, 10), c.style, NSBackingStoreBuffered, NO);
    resized->setFrame(made->frameRectForContentRect(asked), NO);
    for (NSWindow* window : {made, resized}) {
      EXPECT_TRUE(NSEqualRects(window->frame(), NSRect{asked.origin, c.frame}));
      EXPECT_TRUE(NSEqualSizes(window->contentView()->frame().size, c.content));
    }
    made->release();
    resized->release();
  }
}

// The backing store of the largest window is the largest frame in pixels, not the size asked.
TEST_F(AppKitWindowTest, TheBackingStoreOfAHugeWindowIsTheLargestFrame) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100000, 100000),
                                                            NSWindowStyleMaskBorderless, NSBackingStoreBuffered, NO);
  window->display();
  ASSERT_NE(window->graphicsContext(), nullptr);
  CGContextRef store = window->graphicsContext()->CGContext();
  // The limit is 10,000 points and the store has 10,000 pixels a side, so one point is one pixel
  // here.
  EXPECT_EQ(CGBitmapContextGetWidth(store), 10000u);
  EXPECT_EQ(CGBitmapContextGetHeight(store), 10000u);
  // The width of -3 becomes 0, and the store that existed a moment ago must go.
  window->setFrame(NSMakeRect(0, 0, -3, 40), YES);
  EXPECT_EQ(window->graphicsContext(), nullptr) << "a window without width has no backing store";
  window->release();
}

TEST_F(AppKitWindowTest, CreationFailsWhenTheServerRefusesAndLeaksNothing) {
  server().failNextWindowCreations(1);
  // The test keeps no pointer to the allocated object, so an initializer that returns null must
  // give the object up itself.
  EXPECT_EQ(NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO), nullptr);
  // The refusal was armed for one creation, so this one goes through.
  NSWindow* second = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  EXPECT_NE(second, nullptr);
  objc_release(second);
}

TEST_F(AppKitWindowTest, WindowNumbersAreUniqueAndDeferredWindowsGetTheirsWhenShown) {
  NSWindow* a = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  NSWindow* b = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  NSWindow* deferred = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, YES);
  EXPECT_NE(a->windowNumber(), b->windowNumber());
  // -1 stands for no number yet; ordering the window front gives it a real one.
  EXPECT_EQ(deferred->windowNumber(), -1);
  deferred->orderFront(nil);
  EXPECT_GT(deferred->windowNumber(), b->windowNumber());
  EXPECT_EQ(server().windowWithNumber(a->windowNumber()), a);
  // Saved before the release, because b cannot be asked afterwards.
  NSInteger gone = b->windowNumber();
  b->release();
  EXPECT_EQ(server().windowWithNumber(gone), nullptr);
  a->release();
  deferred->release();
}

TEST_F(AppKitWindowTest, OrderingKeepsLevelsApartAndFrontToBackWithinALevel) {
  // Sets the level while the window is still hidden, so each window joins the order at its own
  // level when it is shown.
  auto make = [](NSWindowLevel level) {
    NSWindow* w = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
    w->setLevel(level);
    return w;
  };
  NSWindow* normal1 = make(NSNormalWindowLevel);
  NSWindow* normal2 = make(NSNormalWindowLevel);
  NSWindow* overlay = make(102);
  NSWindow* floating = make(NSFloatingWindowLevel);
  overlay->orderFront(nil);
  normal1->orderFront(nil);
  floating->orderFront(nil);
  normal2->orderFront(nil);
  // Higher levels come first whatever the order of showing: overlay was shown first and stays on
  // top. Within the normal level, normal2 was shown after normal1 and so lies in front of it.
  EXPECT_THAT(server().orderedWindows(), ElementsAre(overlay, floating, normal2, normal1));
  // Ordering a visible window front again moves it ahead of its own level and no further.
  normal1->orderFront(nil);
  EXPECT_THAT(server().orderedWindows(), ElementsAre(overlay, floating, normal1, normal2));
  // A visible window that changes level moves to the front of its new level.
  normal2->setLevel(200);
  EXPECT_THAT(server().orderedWindows(), ElementsAre(normal2, overlay, floating, normal1));
  floating->orderOut(nil);
  EXPECT_FALSE(floating->isVisible());
  EXPECT_THAT(server().orderedWindows(), ElementsAre(normal2, overlay, normal1));
  for (NSWindow* w : {normal1, normal2, overlay, floating}) w->release();
  // Three of these windows were still on screen when released; being freed takes them out of the
  // order without an orderOut:.
  EXPECT_TRUE(server().orderedWindows().empty());
}

TEST_F(AppKitWindowTest, KeyWindowChangesOnlyThroughCanBecomeKeyWindow) {
  CallLog log;
  RecordingWindow* a = RecordingWindow::make(NSMakeRect(0, 0, 100, 100), "a", &log, YES);
  // The last argument is the window's answer to canBecomeKeyWindow.
  RecordingWindow* b = RecordingWindow::make(NSMakeRect(0, 0, 100, 100), "b", &log, NO);

  // The window is still shown when it refuses key status, and it hears no key message.
  b->makeKeyAndOrderFront(nil);
  EXPECT_TRUE(b->isVisible());
  EXPECT_FALSE(b->isKeyWindow());
  EXPECT_TRUE(log.empty());

  a->makeKeyAndOrderFront(nil);
  EXPECT_TRUE(a->isKeyWindow());
  b->recording().canBecomeKey_ = YES;
  b->makeKeyWindow();
  b->makeKeyWindow();  // already key: nothing is sent
  // The first entry is a becoming key; the other two come from b's first makeKeyWindow, the old
  // key window resigning before the new one is told.
  EXPECT_THAT(selectors(log), ElementsAre("becomeKeyWindow", "resignKeyWindow", "becomeKeyWindow"));
  EXPECT_EQ(log[1].who, "a");
  EXPECT_EQ(log[2].who, "b");
  // Each window hears of the change once the server already says so.
  EXPECT_THAT(a->recording().keyStateDuringCalls, ElementsAre(true, false));
  // keyStateDuringCalls holds isKeyWindow as seen inside each call. Window a saw true when it
  // became key and already false when told to resign.
  EXPECT_THAT(b->recording().keyStateDuringCalls, ElementsAre(true));
  // The inherited methods post the notifications.
  ASSERT_EQ(server().notifications().size(), 3u);
  // Notifications keep the order of the calls, so index 1 is a's resignation, the same as log[1].
  EXPECT_EQ(server().notifications()[1].name, "NSWindowDidResignKeyNotification");
  EXPECT_EQ(server().notifications()[1].windowNumber, a->windowNumber());
  a->release();
  b->release();
}

TEST_F(AppKitWindowTest, OrderingOutTheKeyWindowHandsKeyToTheFrontmostWindowThatCanTakeIt) {
  CallLog log;
  RecordingWindow* back = RecordingWindow::make(NSMakeRect(0, 0, 100, 100), "back", &log, YES);
  // Lies in front of back but cannot become key, so the search for the next key window has to pass
  // over it.
  RecordingWindow* middle = RecordingWindow::make(NSMakeRect(0, 0, 100, 100), "middle", &log, NO);
  RecordingWindow* front = RecordingWindow::make(NSMakeRect(0, 0, 100, 100), "front", &log, YES);
  back->orderFront(nil);
  middle->orderFront(nil);
  front->makeKeyAndOrderFront(nil);
  // Drops the call from front becoming key, leaving the handover alone.
  log.clear();
  front->orderOut(nil);
  EXPECT_EQ(server().keyWindow(), back);
  EXPECT_THAT(selectors(log), ElementsAre("resignKeyWindow", "becomeKeyWindow"));
  EXPECT_EQ(log[1].who, "back");
  // The casts give the list one element type; three RecordingWindow pointers could not initialize
  // a list of NSWindow pointers otherwise.
  for (NSWindow* w : {static_cast<NSWindow*>(back), static_cast<NSWindow*>(middle), static_cast<NSWindow*>(front)}) {
    w->release();
  }
  EXPECT_EQ(server().keyWindow(), nullptr);
}

TEST_F(AppKitWindowTest, MakeFirstResponderAsksBothSides) {
  struct Case {
    const char* name;
    BOOL newAccepts;
    BOOL currentResigns;
    // What makeFirstResponder returns. It is YES even when the new view refuses: the old one has
    // already resigned, so the window itself takes over. NO means the current responder would not
    // let go.
    BOOL answer;
    const char* firstResponderAfter;  // "new", "old" or "window"
    std::vector<std::string> calls;
  } cases[] = {
      {"accepted", YES, YES, YES, "new", {"old:resignFirstResponder", "new:becomeFirstResponder"}},
      {"refused by the new view", NO, YES, YES, "window", {"old:resignFirstResponder"}},
      {"refused by the current view", YES, NO, NO, "old", {"old:resignFirstResponder"}},
  };
  for (const Case& c : cases) {
    CallLog log;
    NSWindow* window =
        NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100, 100), 0, NSBackingStoreBuffered, NO);
    RecordingView* old = RecordingView::make(NSMakeRect(0, 0, 10, 10), "old", &log);
    RecordingView* fresh = RecordingView::make(NSMakeRect(10, 0, 10, 10), "new", &log);
    window->contentView()->addSubview(old);
    window->contentView()->addSubview(fresh);
    old->recording().acceptsFirstResponder_ = YES;
    // Asserted because the rows are meaningless unless old holds the focus first.
    ASSERT_TRUE(window->makeFirstResponder(old));
    // Forgets old's own becomeFirstResponder.
    log.clear();
    old->recording().refusesToResign_ = !c.currentResigns;
    fresh->recording().acceptsFirstResponder_ = c.newAccepts;
    EXPECT_EQ(window->makeFirstResponder(fresh), c.answer) << c.name;
    // The expected responder is named by text because the views do not exist yet when the table is
    // built.
    NSResponder* expected = std::string(c.firstResponderAfter) == "new"   ? static_cast<NSResponder*>(fresh)
                            : std::string(c.firstResponderAfter) == "old" ? static_cast<NSResponder*>(old)
                                                                          : window;
    EXPECT_EQ(window->firstResponder(), expected) << c.name;
    std::vector<std::string> calls;
    for (const Call& call : log) calls.push_back(call.who + ":" + call.what);
    EXPECT_EQ(calls, c.calls) << c.name;
    // Lifted so that the window is not torn down around a view that still refuses to resign.
    old->recording().refusesToResign_ = NO;
    window->release();
  }
}

TEST_F(AppKitWindowTest, FirstResponderFallsBackToTheWindowWhenItsViewGoes) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100, 100), 0, NSBackingStoreBuffered, NO);
  RecordingView* parent = RecordingView::make(NSMakeRect(0, 0, 50, 50), "parent", nullptr);
  RecordingView* child = RecordingView::make(NSMakeRect(0, 0, 10, 10), "child", nullptr);
  child->recording().acceptsFirstResponder_ = YES;
  window->contentView()->addSubview(parent);
  parent->addSubview(child);
  EXPECT_TRUE(window->makeFirstResponder(child));
  // Removing an ancestor of the first responder takes it out of the window.
  parent->removeFromSuperview();
  // The first responder was child, two levels down, and the message went to parent. The window has
  // to notice that the whole branch left.
  EXPECT_EQ(window->firstResponder(), window);
  // nil asks for no view in particular, and the window remains its own first responder.
  EXPECT_TRUE(window->makeFirstResponder(nil));
  window->release();
}

TEST_F(AppKitWindowTest, PropertiesKeepWhatIsSet) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100, 100), 0, NSBackingStoreBuffered, NO);
  window->setTitle(NSString::stringWithUTF8String("Overlay"));
  EXPECT_STREQ(window->title()->UTF8String(), "Overlay");
  bool refused = false;
  try {
    window->setTitle(nil);
  } catch (NSException* e) {
    // Checks the exception's name as well, so a failure of another kind does not pass for the
    // refusal.
    refused = e->name()->utf8() == "NSInvalidArgumentException";
  }
  EXPECT_TRUE(refused) << "a nil title is refused";
  // The refused call left the earlier title in place.
  EXPECT_STREQ(window->title()->UTF8String(), "Overlay");
  window->setBackgroundColor(NSColor::clearColor());
  // Compares pointers: clearColor() gives the same object each time, and the window hands back the
  // one it was given.
  EXPECT_EQ(window->backgroundColor(), NSColor::clearColor());
  window->setCollectionBehavior(0x141);
  EXPECT_EQ(window->collectionBehavior(), 0x141u);
  window->invalidateShadow();
  window->invalidateShadow();
  // Two calls in a row count as two; the server does not merge them.
  EXPECT_EQ(server().invalidateShadowCount(window), 2u);
  window->setIgnoresMouseEvents(YES);
  EXPECT_TRUE(window->ignoresMouseEvents());
  window->setMovableByWindowBackground(YES);
  EXPECT_TRUE(window->isMovableByWindowBackground());
  window->setFrame(NSMakeRect(5, 6, 70, 80), NO);
  EXPECT_TRUE(NSEqualRects(window->frame(), NSMakeRect(5, 6, 70, 80)));
  EXPECT_TRUE(NSEqualRects(window->contentView()->frame(), NSMakeRect(0, 0, 70, 80)));
  // The window's origin is added to the point: 1 + 5 = 6 and 2 + 6 = 8.
  EXPECT_TRUE(NSEqualPoints(window->convertPointToScreen(NSMakePoint(1, 2)), NSMakePoint(6, 8)));
  window->release();
}

// The hook other suites use to make a window message fail: it raises for as many sends as it
// was armed for, then the message works again; other messages are not affected.
TEST_F(AppKitWindowTest, MessagesATestMakesFailRaiseForTheirCountThenWork) {
  struct Case {
    const char* selector;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*send)(NSWindow*);
  } cases[] = {
      {"frame", [](NSWindow* w) { w->frame(); }},
      {"setFrame:display:", [](NSWindow* w) { w->setFrame(NSMakeRect(0, 0, 20, 20), NO); }},
      {"setAlphaValue:", [](NSWindow* w) { w->setAlphaValue(0.5); }},
      {"hasShadow", [](NSWindow* w) { w->hasShadow(); }},
      {"setHasShadow:", [](NSWindow* w) { w->setHasShadow(YES); }},
      {"invalidateShadow", [](NSWindow* w) { w->invalidateShadow(); }},
      {"title", [](NSWindow* w) { w->title(); }},
      {"setTitle:", [](NSWindow* w) { w->setTitle(NSString::stringWithUTF8String("t")); }},
      {"windowNumber", [](NSWindow* w) { w->windowNumber(); }},
      {"ignoresMouseEvents", [](NSWindow* w) { w->ignoresMouseEvents(); }},
      {"setIgnoresMouseEvents:", [](NSWindow* w) { w->setIgnoresMouseEvents(NO); }},
      {"setMovableByWindowBackground:", [](NSWindow* w) { w->setMovableByWindowBackground(NO); }},
      {"orderFront:", [](NSWindow* w) { w->orderFront(nil); }},
      {"orderOut:", [](NSWindow* w) { w->orderOut(nil); }},
      {"isVisible", [](NSWindow* w) { w->isVisible(); }},
  };
  // True only for NSInternalInconsistencyException. An NSException of another name counts as not
  // raised, so it would fail the checks that expect true.
  auto raises = [](const Case& c, NSWindow* w) {
    try {
      c.send(w);
    } catch (NSException* e) {
      return e->name()->utf8() == "NSInternalInconsistencyException";
    }
    return false;
  };
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  for (const Case& c : cases) {
    // Armed for two sends: the first and second sends of this selector raise and the third works.
    server().failNextMessages(c.selector, 2);
    EXPECT_TRUE(raises(c, window)) << c.selector;
    // Some message other than the armed one: the first row, or the second row when the first is
    // armed. Comparing addresses works because c refers to the array element itself.
    const Case& other = &c == &cases[0] ? cases[1] : cases[0];
    // Sent between the two failures, which also shows that another message does not use up the
    // count.
    EXPECT_FALSE(raises(other, window)) << other.selector << " while " << c.selector << " is armed";
    EXPECT_TRUE(raises(c, window)) << c.selector;
    EXPECT_FALSE(raises(c, window)) << c.selector << " still fails after its count";
  }
  window->release();
}

TEST_F(AppKitWindowTest, ResponderChainObjectsDoNotCopy) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  bool raised = false;
  try {
    // The result is dropped because the call is expected to raise, not to return an object.
    window->copy();
  } catch (NSException* e) {
    raised = e->name()->isEqualToString(NSString::stringWithUTF8String("NSInvalidArgumentException"));
  }
  EXPECT_TRUE(raised);
  window->release();
}

// A window subclass that only answers isReleasedWhenClosed NO.
class AnsweringNotReleasedWindow : public RuntimeSubclass<AnsweringNotReleasedWindow, NSWindow> {
 public:
  static constexpr const char* kClassName = "AnsweringNotReleasedWindow";
  static std::vector<runtime_class::Method> methods() {
    // Ties the selector to the member function, so a message sent to the object reaches the
    // override.
    return {answer<&AnsweringNotReleasedWindow::isReleasedWhenClosedImp>("isReleasedWhenClosed")};
  }

 private:
  BOOL isReleasedWhenClosedImp() { return NO; }
};

// close goes by the flag that setReleasedWhenClosed: set, not by a subclass's answer.
TEST_F(AppKitWindowTest, CloseReleasesAWindowReleasedWhenClosed) {
  NSWindow* answering =
      AnsweringNotReleasedWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  // Taken before close, since the window may not be touched once close has released it.
  NSInteger answeringNumber = answering->windowNumber();
  // Confirms that the override is in effect; otherwise the lookup after close would prove nothing
  // about ignoring it.
  EXPECT_FALSE(answering->isReleasedWhenClosed());
  // The flag was not changed, so close gives up the window's only reference and the test must not
  // release it again.
  answering->close();
  EXPECT_EQ(server().windowWithNumber(answeringNumber), nullptr) << "the override does not keep it";

  NSWindow* kept = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  NSWindow* released = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 10, 10), 0, NSBackingStoreBuffered, NO);
  // With the flag off, close takes the window off the screen but leaves the test's reference
  // alone.
  kept->setReleasedWhenClosed(NO);
  kept->orderFront(nil);
  released->orderFront(nil);
  NSInteger releasedNumber = released->windowNumber();
  kept->close();
  EXPECT_FALSE(kept->isVisible());
  // The window can still be asked for its number here, and the server still finds it by that
  // number.
  EXPECT_EQ(server().windowWithNumber(kept->windowNumber()), kept);
  released->close();
  EXPECT_EQ(server().windowWithNumber(releasedNumber), nullptr);
  // The balancing release for the window that close left alive; released has no such line because
  // close freed it.
  kept->release();
}

}  // namespace

// Tracking areas driven by pointer motion: entered, exited and moved by the options and the
// rectangle, the conditions under which an area is active, occlusion and drags.
#include <gmock/gmock.h>

#include <utility>

#include "tests/appkit/appkit_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Moves a simulated pointer in screen coordinates and checks which mouse calls reach the recording
// views. The fixture shows one window with a view filling it, and its windows and views append
// their calls to a shared log in the order they arrive. Tests add tracking areas, send motion
// through server(), then compare the log and empty it before the next step. What an area reports
// depends on where the previous motion left the pointer, so the order of the moves matters as much
// as the points.
class TrackingAreaTest : public AppKitTest {
 protected:
  void SetUp() override {
    AppKitTest::SetUp();
    // The window's corner is at (100, 100), so the screen point (160, 170) is logged as (60, 70).
    // The final NO means it cannot become key until a test sets canBecomeKey_.
    window = RecordingWindow::make(NSMakeRect(100, 100, 200, 200), "w", &log, NO);
    view = RecordingView::make(NSMakeRect(0, 0, 200, 200), "view", &log);
    window->contentView()->addSubview(view);
    window->orderFront(nil);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the window goes while the base fixture is still in place.
    objc_release(window);
    AppKitTest::TearDown();
  }
  // Adds an area over the rectangle (view coordinates) with the options; the view owns it.
  NSTrackingArea* track(NSRect rect, NSTrackingAreaOptions options) {
    NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(rect, options, view, nil);
    view->addTrackingArea(area);
    // alloc gave one reference and addTrackingArea another. After this release the view's is the
    // one left, so the returned pointer is good until the area is removed from the view or the
    // view goes.
    area->release();
    return area;
  }
  // "selector@x,y" of the calls so far, then forgets them.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    for (const Call& c : log) {
      char text[64];
      // %g prints whole coordinates without decimals, which is why the expected strings read
      // "@60,70".
      std::snprintf(text, sizeof text, "%s@%g,%g", c.what.c_str(), c.where.x, c.where.y);
      out.push_back(text);
    }
    log.clear();
    return out;
  }

  // The window and view write here through a raw pointer. As a member it outlives them, because
  // TearDown releases the window before members are destroyed.
  CallLog log;
  RecordingWindow* window = nullptr;
  RecordingView* view = nullptr;
};

TEST_F(TrackingAreaTest, EnteredMovedExitedFollowTheRectangleAndOptions) {
  // On screen the area spans 150 to 250 both ways. 0x83 joins the 0x81 and 0x82 of the table in
  // the next test.
  track(NSMakeRect(50, 50, 100, 100), 0x83);
  server().moveMouse(NSMakePoint(120, 120));  // in the window, outside the area
  EXPECT_THAT(take(), IsEmpty());
  server().moveMouse(NSMakePoint(160, 170));
  // The motion that crosses into the area gives both calls, the entry first.
  EXPECT_THAT(take(), ElementsAre("mouseEntered:@60,70", "mouseMoved:@60,70"));
  server().moveMouse(NSMakePoint(170, 170));
  EXPECT_THAT(take(), ElementsAre("mouseMoved:@70,70"));
  server().moveMouse(NSMakePoint(260, 270));  // the maximum edges are outside
  // The exit carries the point where the pointer landed, outside the area, and no mouseMoved: goes
  // with it.
  EXPECT_THAT(take(), ElementsAre("mouseExited:@160,170"));
  server().moveMouse(NSMakePoint(400, 400));
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(TrackingAreaTest, OptionsChooseWhatIsSentAndWhenTheAreaIsActive) {
  struct Case {
    const char* name;
    NSTrackingAreaOptions options;
    bool windowKey;
    std::vector<std::string> expected;
  } cases[] = {
      {"entered and exited only", 0x81, false, {"mouseEntered:@10,10", "mouseExited:@-50,-50"}},
      {"moved only", 0x82, false, {"mouseMoved:@10,10", "mouseMoved:@20,20"}},
      {"no active option", 0x03, false, {}},
      {"key window only, not key", 0x23, false, {}},
      {"key window only, key",
       0x23,
       true,
       {"mouseEntered:@10,10", "mouseMoved:@10,10", "mouseMoved:@20,20", "mouseExited:@-50,-50"}},
      {"active in the active application",
       0x43,
       false,
       {"mouseEntered:@10,10", "mouseMoved:@10,10", "mouseMoved:@20,20", "mouseExited:@-50,-50"}},
  };
  for (const Case& c : cases) {
    NSTrackingArea* area = track(view->bounds(), c.options);
    // Set in each round, so the row that needs a key window does not affect the row after it.
    window->recording().canBecomeKey_ = c.windowKey;
    if (c.windowKey) window->makeKeyAndOrderFront(nil);
    // Becoming key is logged too, as is losing it at the end of a round; neither belongs in the
    // expected lists.
    log.clear();
    // In window coordinates the three moves are (10, 10), (20, 20) and (-50, -50): in, within and
    // out.
    server().moveMouse(NSMakePoint(110, 110));
    server().moveMouse(NSMakePoint(120, 120));
    server().moveMouse(NSMakePoint(50, 50));
    EXPECT_EQ(take(), c.expected) << c.name;
    view->removeTrackingArea(area);
    // Ordering out takes key status away, and orderFront: shows the window again without giving it
    // back.
    window->orderOut(nil);
    window->orderFront(nil);
  }
}

TEST_F(TrackingAreaTest, AWindowInFrontHidesTheAreaAndClickThroughWindowsDoNot) {
  track(view->bounds(), 0x81);
  NSWindow* cover = NSWindow::alloc()->initWithContentRect(NSMakeRect(150, 150, 50, 50), 0, NSBackingStoreBuffered, NO);
  cover->orderFront(nil);
  server().moveMouse(NSMakePoint(120, 120));
  server().moveMouse(NSMakePoint(160, 160));  // over the cover
  // A cover that lets events through, and a window that leaves the screen, change what is under
  // the still pointer: the entry and the exit come before the next pointer event, where the
  // pointer stayed.
  cover->setIgnoresMouseEvents(YES);
  server().moveMouse(NSMakePoint(161, 161));
  window->orderOut(nil);
  server().moveMouse(NSMakePoint(162, 162));
  EXPECT_THAT(take(),
              ElementsAre("mouseEntered:@20,20", "mouseExited:@60,60", "mouseEntered:@60,60", "mouseExited:@61,61"));
  cover->release();
}

// A window moved under the still pointer: the entry and the exit are owed from the move on and
// come before the next pointer event, the click that finds the window there and the wheel that
// finds it gone.
TEST_F(TrackingAreaTest, AWindowMovedUnderTheStillPointerHearsOfItBeforeTheNextEvent) {
  track(view->bounds(), 0x81);
  server().moveMouse(NSMakePoint(400, 400));
  window->setFrameOrigin(NSMakePoint(350, 350));
  EXPECT_THAT(take(), IsEmpty()) << "nothing is delivered by the move itself";
  server().click(NSMakePoint(400, 400));
  EXPECT_THAT(take(), ElementsAre("mouseEntered:@50,50", "mouseDown:@50,50", "mouseUp:@50,50"));
  window->setFrameOrigin(NSMakePoint(100, 100));
  server().scrollWheel(NSMakePoint(400, 400), 0, 1);
  EXPECT_THAT(take(), ElementsAre("mouseExited:@300,300"));
}

TEST_F(TrackingAreaTest, DragsHoldEnterAndExitBackUnlessTheAreaAsksForThem) {
  for (NSTrackingAreaOptions options : {NSTrackingAreaOptions{0x81}, NSTrackingAreaOptions{0x481}}) {
    // On screen the area ends at 200, so (150, 150) is inside it and (250, 250) is outside it but
    // still in the window.
    NSTrackingArea* area = track(NSMakeRect(0, 0, 100, 100), options);
    server().moveMouse(NSMakePoint(150, 150));
    server().pressMouse(NSMakePoint(150, 150));
    server().moveMouse(NSMakePoint(250, 250));
    server().moveMouse(NSMakePoint(150, 150));
    server().moveMouse(NSMakePoint(250, 250));
    server().releaseMouse(NSMakePoint(250, 250));
    std::vector<std::string> calls;
    for (const Call& c : log) calls.push_back(c.what);
    // With the drag option, a crossing is reported right after the mouseDragged: that made it.
    // Without it, out, in and out again come down to one exit, since only the final position
    // counts at release.
    if (options & NSTrackingEnabledDuringMouseDrag) {
      EXPECT_THAT(calls, ElementsAre("mouseEntered:", "mouseDown:", "mouseDragged:", "mouseExited:", "mouseDragged:",
                                     "mouseEntered:", "mouseDragged:", "mouseExited:", "mouseUp:"));
    } else {
      // The exit is reported when the button comes up.
      EXPECT_THAT(calls, ElementsAre("mouseEntered:", "mouseDown:", "mouseDragged:", "mouseDragged:", "mouseDragged:",
                                     "mouseUp:", "mouseExited:"));
    }
    view->removeTrackingArea(area);
    // Parks the pointer off the window, and the log is cleared after it, so the second options
    // start from the same state as the first.
    server().moveMouse(NSMakePoint(400, 400));
    log.clear();
  }
}

TEST_F(TrackingAreaTest, ReplacedAreasStartOutsideAndVisibleRectAreasFollowTheBounds) {
  NSTrackingArea* first = track(view->bounds(), 0x81);
  server().moveMouse(NSMakePoint(110, 110));
  // Replacing the area while the pointer is inside: the new one hears an entry before the next
  // pointer event, where the pointer stayed; the removed one hears nothing more.
  view->removeTrackingArea(first);
  track(view->bounds(), 0x81);
  server().moveMouse(NSMakePoint(111, 111));
  EXPECT_THAT(take(), ElementsAre("mouseEntered:@10,10", "mouseEntered:@10,10"));

  // A visible-rect area grows with its view under the still pointer: the entry comes before
  // the next pointer event.
  server().moveMouse(NSMakePoint(150, 150));
  take();
  RecordingView* other = RecordingView::make(NSMakeRect(0, 0, 20, 20), "other", &log);
  window->contentView()->addSubview(other);
  NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(NSZeroRect, 0x281, other, nil);
  other->addTrackingArea(area);
  area->release();
  server().moveMouse(NSMakePoint(150, 150));
  other->setFrameSize(NSMakeSize(100, 100));
  server().moveMouse(NSMakePoint(151, 151));
  EXPECT_THAT(take(), ElementsAre("mouseEntered:@50,50"));
}

// A view that releases another window, that window's only owner, when the pointer leaves it.
struct LeavingViewFields {
  // An owned reference: the view takes over the creator's and gives it up on exit.
  NSWindow* releasesOnExit = nullptr;
};
class LeavingView : public RuntimeSubclass<LeavingView, RecordingView, LeavingViewFields> {
 public:
  static constexpr const char* kClassName = "LeavingView";
  static std::vector<runtime_class::Method> methods() { return {answer<&LeavingView::mouseExitedImp>("mouseExited:")}; }

 private:
  void mouseExitedImp(NSEvent* e) {
    // Goes first so that RecordingView logs the exit before the other window is released.
    objc::sendSuper<void>(RecordingView::class_(), this, OBJC_SEL("mouseExited:"), e);
    // The field is emptied before the release, so a second exit finds null and cannot release the
    // window twice.
    objc_release(std::exchange(fields().releasesOnExit, nullptr));
  }
};

// One move leaves an area of the window and enters one of the window beside it, and the exit's
// handler releases that second window: the entry owed to it is still delivered, and the window
// goes once the move is over.
TEST_F(TrackingAreaTest, AnExitThatClosesTheNextWindowLeavesItsEntryDelivered) {
  // Starts at x = 300, where the fixture's window ends, so one move from 150 to 350 leaves one and
  // enters the other.
  RecordingWindow* next = RecordingWindow::make(NSMakeRect(300, 100, 200, 200), "next", &log, NO);
  RecordingView* nextView = RecordingView::make(NSMakeRect(0, 0, 200, 200), "next.view", &log);
  next->contentView()->addSubview(nextView);
  NSTrackingArea* nextArea = NSTrackingArea::alloc()->initWithRect(nextView->bounds(), 0x81, nextView, nil);
  nextView->addTrackingArea(nextArea);
  nextArea->release();
  next->orderFront(nil);
  LeavingView* leaving = LeavingView::alloc();
  leaving->initWithFrame(NSMakeRect(0, 0, 200, 200));
  // Name and log are set by hand because this view is built with alloc and initWithFrame, not
  // RecordingView::make.
  leaving->recording().name = "leaving";
  leaving->recording().log = &log;
  // Hands over the test's own reference, so the test must not release next itself.
  leaving->fields().releasesOnExit = next;
  window->contentView()->addSubview(leaving);
  leaving->release();
  NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(leaving->bounds(), 0x81, leaving, nil);
  leaving->addTrackingArea(area);
  area->release();
  // Read now because next dangles after the move; the number can still be looked up.
  const NSInteger number = next->windowNumber();

  server().moveMouse(NSMakePoint(150, 150));
  log.clear();
  server().moveMouse(NSMakePoint(350, 150));
  std::vector<std::string> calls;
  for (const Call& c : log) calls.push_back(c.who + " " + c.what);
  EXPECT_THAT(calls, ElementsAre("leaving mouseExited:", "next.view mouseEntered:"));
  EXPECT_EQ(server().windowWithNumber(number), nullptr);
}

TEST_F(TrackingAreaTest, EnterAndExitEventsCarryTheirAreaAndWindow) {
  NSTrackingArea* area = track(view->bounds(), 0x81);
  server().moveMouse(NSMakePoint(110, 110), NSEventModifierFlagCommand);
  server().moveMouse(NSMakePoint(50, 50));
  // Asserted because log[0] is read below.
  ASSERT_EQ(log.size(), 2u);
  for (const Call& c : log) {
    EXPECT_EQ(c.trackingArea, area);
    EXPECT_EQ(c.windowNumber, window->windowNumber());
  }
  EXPECT_EQ(log[0].flags, NSEventModifierFlagCommand | 0x100) << "with the device-dependent bit of pointer events";
  // Takes the autoreleased event created below and lets it go when the test ends.
  NSAutoreleasePoolScope pool;
  NSEvent* event = NSEvent::enterExitEventWithTrackingArea(NSEventTypeMouseEntered, NSMakePoint(1, 2), 0, 0,
                                                           window->windowNumber(), area);
  // The event was given the window's number, not its pointer, and finds the window from it.
  EXPECT_EQ(event->window(), window);
  EXPECT_THROW(event->clickCount(), NSException*);
}

}  // namespace

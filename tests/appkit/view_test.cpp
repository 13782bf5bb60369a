// Views: the hierarchy and its ownership, autoresizing, hit-testing and coordinates, tracking
// areas and the responder chain of the inherited event methods.
#include <gmock/gmock.h>

#include "tests/appkit/appkit_support.h"
#include "tests/support/Arrays.h"

using ::testing::ElementsAre;

namespace {

// Builds small view trees by hand and checks who owns whom, how frames and points are worked out,
// and how an event climbs from a view to its window. Expected frames and points are exact numbers
// derived from nested origins and sizes. Ownership is checked through retain counts, so the
// releases that close the tests are part of what is tested: a superview holds one reference to a
// subview, and the creator must still give up its own.
class AppKitViewTest : public AppKitTest {};

TEST_F(AppKitViewTest, SuperviewOwnsItsSubviewsAndIsTheirNextResponder) {
  NSView* parent = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, 100, 100));
  NSView* other = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, 100, 100));
  NSView* child = NSView::alloc()->initWithFrame(NSMakeRect(10, 10, 20, 20));
  parent->addSubview(child);
  // One reference from alloc and one from the superview.
  EXPECT_EQ(child->retainCount(), 2u);
  EXPECT_EQ(child->superview(), parent);
  EXPECT_EQ(child->nextResponder(), parent);
  // Adding to another superview moves the view without changing its count.
  other->addSubview(child);
  EXPECT_TRUE(subviewsOf(parent).empty());
  EXPECT_THAT(subviewsOf(other), ElementsAre(child));
  // The old superview gave up its reference and the new one took its own, so the sum is unchanged.
  EXPECT_EQ(child->retainCount(), 2u);
  child->removeFromSuperview();
  EXPECT_EQ(child->retainCount(), 1u);
  EXPECT_EQ(child->nextResponder(), nullptr);
  // A view cannot become its own ancestor.
  child->addSubview(parent);
  // parent is below child at this point, so this call would close a loop in the hierarchy.
  EXPECT_THROW(parent->addSubview(child), NSException*);
  // Takes away child's reference, so that each release below gives up the last reference to its
  // view.
  parent->removeFromSuperview();
  parent->release();
  other->release();
  child->release();
}

TEST_F(AppKitViewTest, SubviewsFollowTheirSuperviewByAutoresizingMask) {
  // Superview 100 x 100 grows to 160 x 70 (+60 wide, -30 high); the child starts at
  // (10, 20) with size 40 x 30, so its margins are 10 / 50 across and 20 / 50 up.
  struct Case {
    // The change along an axis is shared equally among the parts the mask names. With both margins
    // and the width, +60 gives 20 to each: x 10 + 20 = 30, width 40 + 20 = 60. With the lower
    // margin and the height, -30 gives -15 to each: y 5, height 15. With no part named, the child
    // keeps its origin and size.
    NSAutoresizingMaskOptions mask;
    NSRect expected;
  } cases[] = {
      {NSViewNotSizable, NSMakeRect(10, 20, 40, 30)},
      {NSViewWidthSizable | NSViewHeightSizable, NSMakeRect(10, 20, 100, 0)},
      {NSViewMinXMargin, NSMakeRect(70, 20, 40, 30)},
      {NSViewMaxXMargin, NSMakeRect(10, 20, 40, 30)},
      {NSViewWidthSizable | NSViewMaxXMargin, NSMakeRect(10, 20, 70, 30)},
      {NSViewMinXMargin | NSViewWidthSizable | NSViewMaxXMargin, NSMakeRect(30, 20, 60, 30)},
      {NSViewMinYMargin, NSMakeRect(10, -10, 40, 30)},
      {NSViewMinYMargin | NSViewHeightSizable, NSMakeRect(10, 5, 40, 15)},
  };
  for (const Case& c : cases) {
    NSView* parent = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, 100, 100));
    RecordingView* child = RecordingView::make(NSMakeRect(10, 20, 40, 30), "child", nullptr);
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    // Resizing the superview is what moves the child; the mask must be set before this.
    parent->setFrame(NSMakeRect(0, 0, 160, 70));
    EXPECT_TRUE(NSEqualRects(child->frame(), c.expected))
        << "mask " << c.mask << ": " << child->frame().origin.x << "," << child->frame().origin.y << " "
        << child->frame().size.width << "x" << child->frame().size.height;
    parent->release();
  }
}

TEST_F(AppKitViewTest, WindowResizeReachesNestedViewsThroughTheirSetFrame) {
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 300, 200), 0, NSBackingStoreBuffered, NO);
  RecordingView* view = RecordingView::make(NSMakeRect(0, 0, 300, 200), "view", nullptr);
  RecordingView* inner = RecordingView::make(NSMakeRect(0, 0, 300, 200), "inner", nullptr);
  RecordingView* fixed = RecordingView::make(NSMakeRect(0, 0, 300, 200), "fixed", nullptr);
  // 18 makes both width and height follow the superview, as the frames below show; fixed keeps the
  // default mask.
  view->setAutoresizingMask(18);
  inner->setAutoresizingMask(18);
  window->contentView()->addSubview(view);
  view->addSubview(inner);
  view->addSubview(fixed);
  // Counted from here because creating and adding the view may already have gone through setFrame.
  int before = view->recording().setFrameCount;
  // Style 0 has no title bar, so the content view becomes 400 x 250 too and passes the change on
  // to view, which passes it to inner.
  window->setFrame(NSMakeRect(50, 50, 400, 250), NO);
  EXPECT_EQ(view->recording().setFrameCount, before + 1);
  EXPECT_TRUE(NSEqualRects(view->frame(), NSMakeRect(0, 0, 400, 250)));
  EXPECT_TRUE(NSEqualRects(inner->frame(), NSMakeRect(0, 0, 400, 250)));
  EXPECT_TRUE(NSEqualRects(fixed->frame(), NSMakeRect(0, 0, 300, 200)));
  // A view that does not resize its subviews leaves them alone.
  view->setAutoresizesSubviews(NO);
  window->setFrame(NSMakeRect(50, 50, 100, 100), NO);
  // The flag concerns what view does to its own subviews; its superview still resizes it.
  EXPECT_TRUE(NSEqualRects(view->frame(), NSMakeRect(0, 0, 100, 100)));
  EXPECT_TRUE(NSEqualRects(inner->frame(), NSMakeRect(0, 0, 400, 250)));
  window->release();
}

TEST_F(AppKitViewTest, HitTestFindsTheDeepestFrontmostViewAndCoordinatesConvert) {
  NSView* root = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, 200, 200));
  NSView* back = NSView::alloc()->initWithFrame(NSMakeRect(10, 10, 100, 100));
  NSView* front = NSView::alloc()->initWithFrame(NSMakeRect(50, 50, 100, 100));
  NSView* deep = NSView::alloc()->initWithFrame(NSMakeRect(5, 5, 10, 10));
  root->addSubview(back);
  root->addSubview(front);
  front->addSubview(deep);
  // In root's coordinates back spans 10 to 110, front 50 to 150 and deep 55 to 65. (80, 80) lies
  // in both back and front, and front wins because it was added later. (55, 54.9) falls just below
  // deep, and (200, 0) is on root's maximum edge, which is outside.
  struct Case {
    NSPoint point;
    NSView* expected;
  } cases[] = {
      {{20, 20}, back},    {{80, 80}, front},  {{57, 57}, deep},
      {{55, 54.9}, front}, {{190, 190}, root}, {{200, 0}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root->hitTest(c.point), c.expected) << c.point.x << "," << c.point.y;
  // A nil view stands for the window's base coordinates. These views have no window, so the
  // origins are summed up to root: 1 + 5 + 50 = 56 and 2 + 5 + 50 = 57.
  EXPECT_TRUE(NSEqualPoints(deep->convertPointToView(NSMakePoint(1, 2), nil), NSMakePoint(56, 57)));
  // The point goes up from back to root, (11, 12), then down into deep by taking 55 off both:
  // (-44, -43).
  EXPECT_TRUE(NSEqualPoints(deep->convertPointFromView(NSMakePoint(1, 2), back), NSMakePoint(-44, -43)));
  // front reaches past root's right edge: only the part inside root is visible.
  NSView* wide = NSView::alloc()->initWithFrame(NSMakeRect(150, 0, 100, 20));
  root->addSubview(wide);
  // wide spans 150 to 250 and root ends at 200, so 50 points of its width remain, given in wide's
  // own coordinates.
  EXPECT_TRUE(NSEqualRects(wide->visibleRect(), NSMakeRect(0, 0, 50, 20)));
  for (NSView* v : {back, front, deep, wide}) v->release();
  root->release();
}

TEST_F(AppKitViewTest, ViewsOwnTheirTrackingAreasButAreasDoNotOwnTheirOwner) {
  NSView* view = NSView::alloc()->initWithFrame(NSMakeRect(0, 0, 100, 100));
  NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(view->bounds(), 0x83, view, nil);
  // Were the owner retained, view and area would hold each other and neither would be freed.
  EXPECT_EQ(view->retainCount(), 1u);
  view->addTrackingArea(area);
  view->addTrackingArea(area);  // once only
  // The creator's reference and one from the view; the second add took none.
  EXPECT_EQ(area->retainCount(), 2u);
  EXPECT_THAT(trackingAreasOf(view), ElementsAre(area));
  EXPECT_EQ(area->options(), 0x83u);
  EXPECT_EQ(area->owner(), view);
  // Where an area is installed is recorded apart from its owner, though both are the same view
  // here.
  EXPECT_EQ(platform_testing::installedView(area), view);
  view->removeTrackingArea(area);
  EXPECT_TRUE(trackingAreasOf(view).empty());
  EXPECT_EQ(area->retainCount(), 1u);
  view->addTrackingArea(area);
  // The view now holds the last reference to the area.
  area->release();
  // The view's release frees the area with it (the fixture's ledger checks).
  view->release();
}

TEST_F(AppKitViewTest, InheritedEventMethodsTravelUpToTheWindowAndAreRecordedThere) {
  CallLog log;
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(0, 0, 100, 100), 0, NSBackingStoreBuffered, NO);
  RecordingView* outer = RecordingView::make(NSMakeRect(0, 0, 100, 100), "outer", &log);
  RecordingView* inner = RecordingView::make(NSMakeRect(0, 0, 50, 50), "inner", &log);
  window->contentView()->addSubview(outer);
  outer->addSubview(inner);
  // With passOn set, a recording view logs the event and then hands it up the responder chain.
  inner->recording().passOn = true;
  NSEvent* event = NSEvent::mouseEventWithType(NSEventTypeLeftMouseUp, NSMakePoint(5, 5), 0, 0, window->windowNumber(),
                                               nil, 0, 1, 0);
  inner->mouseUp(event);  // the outer view keeps it
  outer->recording().passOn = true;
  inner->mouseUp(event);  // now it goes all the way
  // Two calls for each event, inner then outer. The content view and the window are plain objects
  // and log nothing here.
  EXPECT_THAT(selectors(log), ElementsAre("mouseUp:", "mouseUp:", "mouseUp:", "mouseUp:"));
  // The first event stopped at outer, so the second is the only one to run off the end of the
  // chain.
  ASSERT_EQ(server().unhandledEvents().size(), 1u);
  const UnhandledEventRecord& record = server().unhandledEvents()[0];
  EXPECT_EQ(record.selector, "mouseUp:");
  EXPECT_EQ(record.type, NSEventTypeLeftMouseUp);
  EXPECT_EQ(record.lastResponderClass, "NSWindow");
  EXPECT_EQ(record.windowNumber, window->windowNumber());
  // Only an unhandled key-down beeps.
  EXPECT_EQ(server().beepCount(), 0u);
  window->release();
}

}  // namespace

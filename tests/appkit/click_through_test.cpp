// Pointer events through the transparent pixels of a window that is not opaque: where its
// backing store is (almost) fully transparent a click, a scroll or the pointer reaches the
// window below, until ignoresMouseEvents is set either way.
#include <gmock/gmock.h>

#include "tests/appkit/appkit_support.h"

using ::testing::ElementsAre;

namespace {

// The top window's four strips of 50 points, left to right, by the alpha they are painted with.
constexpr double kStripWidth = 50;
const struct Strip {
  const char* name;
  int alpha;  // -1: not painted at all
} kStrips[] = {{"opaque", 255}, {"faint", 13}, {"fainter", 12}, {"clear", -1}};

class ClickThroughTest : public AppKitTest {
 protected:
  void SetUp() override {
    AppKitTest::SetUp();
    below = RecordingWindow::make(NSMakeRect(0, 0, 400, 300), "below", &log, NO);
    belowView = RecordingView::make(NSMakeRect(0, 0, 400, 300), "below", &log);
    below->contentView()->addSubview(belowView);
    below->orderFront(nil);
    openTop();
  }
  // The window in front, not opaque, its background clear, with the four strips; never drawn
  // before the first event reaches it.
  void openTop() {
    objc_release(top);
    top = RecordingWindow::make(NSMakeRect(100, 100, 4 * kStripWidth, 100), "top", &log, NO);
    top->setOpaque(NO);
    top->setBackgroundColor(NSColor::clearColor());
    for (size_t i = 0; i < std::size(kStrips); ++i) {
      RecordingView* strip =
          RecordingView::make(NSMakeRect(i * kStripWidth, 0, kStripWidth, 100), kStrips[i].name, &log);
      if (kStrips[i].alpha >= 0)
        strip->recording().fill = NSColor::colorWithDeviceRed(1, 0, 0, kStrips[i].alpha / 255.0);
      top->contentView()->addSubview(strip);
      strips.push_back(strip);
    }
    top->orderFront(nil);
  }
  void TearDown() override {
    objc_release(top);
    objc_release(below);
    AppKitTest::TearDown();
  }
  // The screen point in the middle of a strip.
  static NSPoint overStrip(size_t index) { return NSMakePoint(100 + kStripWidth * (index + 0.5), 150); }
  // The alpha byte of the top window's backing store at a screen point.
  int storedAlphaAt(NSPoint screenPoint) {
    CGContextRef cg = top->graphicsContext()->CGContext();
    NSPoint p = top->convertPointFromScreen(screenPoint);
    size_t row = CGBitmapContextGetHeight(cg) - 1 - static_cast<size_t>(p.y);
    return static_cast<const uint8_t*>(
        CGBitmapContextGetData(cg))[row * CGBitmapContextGetBytesPerRow(cg) + static_cast<size_t>(p.x) * 4 + 3];
  }
  // Who received the calls of a selector, in order, then forgets the log.
  std::vector<std::string> receivers(const std::string& what) {
    std::vector<std::string> out;
    for (const Call& c : log) {
      if (c.what == what) out.push_back(c.who);
    }
    log.clear();
    return out;
  }

  CallLog log;
  RecordingWindow* below = nullptr;
  RecordingView* belowView = nullptr;
  RecordingWindow* top = nullptr;
  std::vector<RecordingView*> strips;
};

TEST_F(ClickThroughTest, TransparentPixelsPassEventsBelowUntilIgnoresMouseEventsIsSet) {
  enum class Setting { Never, Yes, No, YesThenNo, OpaqueWindow };
  const struct Case {
    const char* name;
    Setting setting;
    std::vector<std::string> expected;  // who gets the mouse-down over each strip, left to right
  } cases[] = {
      {"never set", Setting::Never, {"opaque", "faint", "below", "below"}},
      {"set YES", Setting::Yes, {"below", "below", "below", "below"}},
      {"set NO once", Setting::No, {"opaque", "faint", "fainter", "clear"}},
      {"set YES then NO", Setting::YesThenNo, {"opaque", "faint", "fainter", "clear"}},
      {"opaque window", Setting::OpaqueWindow, {"opaque", "faint", "fainter", "clear"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting == Setting::Yes || c.setting == Setting::YesThenNo) top->setIgnoresMouseEvents(YES);
    if (c.setting == Setting::No || c.setting == Setting::YesThenNo) top->setIgnoresMouseEvents(NO);
    top->setOpaque(c.setting == Setting::OpaqueWindow ? YES : NO);
    // The window's alpha value is applied on screen only; it takes no part in the decision.
    top->setAlphaValue(0.02);
    for (size_t i = 0; i < std::size(kStrips); ++i) server().click(overStrip(i));
    EXPECT_EQ(receivers("mouseDown:"), c.expected);
    for (size_t i = 0; i < std::size(kStrips); ++i) server().scrollWheel(overStrip(i), 0, 1);
    EXPECT_EQ(receivers("scrollWheel:"), c.expected);
    for (size_t i = 0; i < std::size(kStrips); ++i) {
      EXPECT_EQ(storedAlphaAt(overStrip(i)), std::max(kStrips[i].alpha, 0)) << "the strips are painted as intended";
    }
    // A fresh window for the next case: the setting cannot be taken back.
    strips.clear();
    openTop();
  }
}

// The pointer is inside the tracking areas of the window that would take a click there: over
// the transparent strip it leaves the top window's area and enters the one of the window below.
TEST_F(ClickThroughTest, TrackingAreasFollowTheSameDecision) {
  const NSTrackingAreaOptions options =
      NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways | NSTrackingInVisibleRect;
  server().moveMouse(NSMakePoint(1000, 800));  // off both windows while the areas are added
  for (RecordingView* view : {strips[1], belowView}) {
    NSTrackingArea* area = NSTrackingArea::alloc()->initWithRect(NSZeroRect, options, view, nil);
    view->addTrackingArea(area);
    area->release();
  }
  server().moveMouse(overStrip(1));
  server().moveMouse(overStrip(2));
  server().moveMouse(overStrip(1));
  EXPECT_THAT(receivers("mouseEntered:"), ElementsAre("faint", "below", "faint"));
}

// A view painted between two events counts for the second one: the window server routes
// pointer events over what the windows have drawn by then.
TEST_F(ClickThroughTest, WhatWasPaintedSinceTheLastEventCounts) {
  server().click(overStrip(3));
  strips[3]->recording().fill = NSColor::colorWithDeviceRed(0, 0, 1, 1);
  strips[3]->setNeedsDisplay(YES);
  server().click(overStrip(3));
  strips[0]->recording().fill = nil;
  strips[0]->setNeedsDisplay(YES);
  server().click(overStrip(0));
  EXPECT_THAT(receivers("mouseDown:"), ElementsAre("below", "clear", "below"));
}

}  // namespace

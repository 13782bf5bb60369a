// A user scrolls over the overlay: MouseWheel reaches the program with the position measured
// from the top left, the deltas as given and the modifier flags, and the wheel event never
// travels further up the responder chain.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/keys/OverlayInputTest.h"

namespace {

using simhost::Value;

struct WheelSeen {
  int calls = 0;
  int64_t x = 0, y = 0;
  double dx = 0, dy = 0;
  int64_t modifiers = 0;
};

class Wheel : public OverlayInputTest {
 protected:
  void handle(WheelSeen& seen, bool raises = false) {
    host().setHandler(overlay(), "MouseWheel", [&seen, raises](const std::vector<Value>& args) {
      ++seen.calls;
      seen.x = args.at(0).integer();
      seen.y = args.at(1).integer();
      seen.dx = args.at(2).real();
      seen.dy = args.at(3).real();
      seen.modifiers = args.at(4).integer();
      if (raises) NSException::raise("NSGenericException", "the wheel handler failed");
      return Value();
    });
  }
};

// Whether a wheel event is raised, by its deltas: only when both are zero is it left out; a
// NaN delta is not zero. The deltas arrive unscaled and with their signs.
TEST_F(Wheel, OnlyAMotionOfZeroInBothDirectionsRaisesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double dx, dy;
    bool raised;
  };
  const Case cases[] = {
      {0.0, 0.0, false}, {-0.0, 0.0, false}, {0.0, -1.5, true}, {2.25, 0.0, true}, {nan, 0.0, true}, {0.0, nan, true},
  };
  WheelSeen seen;
  handle(seen);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    seen = WheelSeen();
    server().scrollWheel(onScreen(40, 60), c.dx, c.dy);
    ASSERT_EQ(seen.calls, c.raised ? 1 : 0);
    if (!c.raised) continue;
    if (std::isnan(c.dx)) {
      EXPECT_TRUE(std::isnan(seen.dx));
    } else {
      EXPECT_EQ(seen.dx, c.dx);
    }
    if (std::isnan(c.dy)) {
      EXPECT_TRUE(std::isnan(seen.dy));
    } else {
      EXPECT_EQ(seen.dy, c.dy);
    }
  }
  EXPECT_EQ(unhandled("scrollWheel:"), 0u);
}

TEST_F(Wheel, ThePositionIsMeasuredFromTheTopLeftAndTruncated) {
  WheelSeen seen;
  handle(seen);
  const NSEventModifierFlags flags = NSEventModifierFlagShift | NSEventModifierFlagCommand | 0x20;
  server().scrollWheel(onScreen(5.9, 0.4), 0.0, -1.5, flags);
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.x, 5);
  EXPECT_EQ(seen.y, int64_t(kViewHeight) - 1) << "300 - 0.4 = 299.6, truncated";
  EXPECT_EQ(seen.dx, 0.0);
  EXPECT_EQ(seen.dy, -1.5);
  EXPECT_EQ(seen.modifiers, int64_t(flags | 0x100)) << "the flags go unmasked, with the bit the window server adds";
}

// Wheel events end at the overlay view, whatever the program does with them: handled, not
// implemented, failing, or with the host object already gone.
TEST_F(Wheel, WheelEventsNeverTravelUpTheChain) {
  server().scrollWheel(onScreen(20, 20), 0.0, 3.0);
  EXPECT_EQ(unhandled("scrollWheel:"), 0u) << "without a handler";

  WheelSeen seen;
  handle(seen, true);
  log().clear();
  server().scrollWheel(onScreen(20, 20), 0.0, 3.0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(unhandled("scrollWheel:"), 0u) << "with a handler that raises a Cocoa exception";
  EXPECT_EQ(log(), std::vector<std::string>{"the wheel handler failed"}) << "written with its description";

  handle(seen);
  server().scrollWheel(onScreen(20, 20), 0.0, 0.0);
  EXPECT_EQ(unhandled("scrollWheel:"), 0u) << "with a handler, for a motion of zero";

  NSView* kept = closeKeepingView();
  seen = WheelSeen();
  kept->scrollWheel(NSEvent::scrollWheelEventWithLocation(NSMakePoint(20, 20), 0, 0, 0, 0.0, 3.0));
  kept->release();
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(unhandled("scrollWheel:"), 0u) << "without a target";
}

TEST_F(Wheel, DebugLinesShowThePositionTheBoundsAndTheDeltas) {
  WheelSeen seen;
  handle(seen);
  // The window's first painting, which the event would otherwise end with.
  server().runDisplayCycle();
  setDebugging(true);
  log().clear();
  server().scrollWheel(onScreen(5.5, 20.25), -0.5, 1.5);
  std::vector<std::string> lines = debugLines();
  const std::vector<std::string> expected = {
      "QLX Debug: -[OverlayNSView scrollWheel:]",
      "QLX Debug: p.x 5.500000",
      "QLX Debug: p.y 20.250000",
      "QLX Debug: r.origin.x 0.000000",
      "QLX Debug: r.origin.y 0.000000",
      "QLX Debug: r.size.width 400.000000",
      "QLX Debug: r.size.height 300.000000",
      "QLX Debug: delta -0.500000, 1.500000",
      "QLX Debug: call event...",
  };
  // The "target" line carries an address; the others are exact.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0], expected[0]);
  EXPECT_EQ(lines[1].rfind("QLX Debug: target 0x", 0), 0u) << lines[1];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
            std::vector<std::string>(expected.begin() + 1, expected.end()));
}

}  // namespace

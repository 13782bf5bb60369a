// Opacity, click-through, dragging, shadow and the options that are only stored.
#include <cmath>

#include "tests/overlay/OverlayTest.h"

namespace {

using simhost::Value;

class Options : public OverlayTest {};

// Out-of-range values are clamped before they are stored, so 1.5 is kept as 1.0 and -0.2 as 0.0.
// NaN is not clamped: record, getter and window all show it as NaN. An object without a window
// stores the same result.
TEST_F(Options, AlphaIsClampedStoredAndApplied) {
  const double nan = std::nan("");
  const std::pair<double, double> cases[] = {{1.5, 1.0}, {-0.2, 0.0}, {0.25, 0.25}, {1.0, 1.0}, {0.0, 0.0}, {nan, nan}};
  Value overlay = openOverlay(100, 50, 300, 200);
  Value closed = newOverlay();
  for (auto [given, expected] : cases) {
    for (const Value* o : {&overlay, &closed}) host().set(*o, "Alpha", Value(given));
    // NaN never equals itself, so it needs its own test. The init-capture copies expected because
    // a structured binding cannot be captured by name before C++20.
    auto same = [want = expected](double v) { return std::isnan(want) ? std::isnan(v) : v == want; };
    EXPECT_TRUE(same(record(overlay).Alpha)) << given;
    EXPECT_TRUE(same(host().get(overlay, "Alpha").real())) << given;
    EXPECT_TRUE(same(windowOf(overlay)->alphaValue())) << given;
    EXPECT_TRUE(same(record(closed).Alpha)) << "without a window only stored: " << given;
  }
  EXPECT_TRUE(host().takeExceptions().empty());
}

TEST_F(Options, IgnoreMouseClicksReadsTheWindowAndLetsClicksThrough) {
  Value below = newOverlay();
  Value above = newOverlay();
  recordEvents(below, {"MouseDown"});
  recordEvents(above, {"MouseDown"});
  construct(below, 100, 50, 300, 200);
  construct(above, 150, 100, 300, 200);
  paintOpaque(below);
  paintOpaque(above);
  host().call(below, "Show");
  host().call(above, "Show");
  // Lies inside both windows. Counted from each overlay's top left corner it is (100, 150) in the
  // lower one and (50, 100) in the upper one, so the event arguments tell which of them took the
  // click.
  const NSPoint overlap = NSMakePoint(200, 700);

  host().set(above, "IgnoreMouseClicks", Value::Bool(true));
  EXPECT_TRUE(windowOf(above)->ignoresMouseEvents());
  EXPECT_TRUE(record(above).IgnoreMouseClicks);
  EXPECT_TRUE(host().get(above, "IgnoreMouseClicks").boolean());
  server().click(overlap);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].args, (std::vector<int64_t>{100, 150, kPlainModifiers})) << "the window below got the click";

  // Changed directly on the window, leaving the record at true, so the getter's false can come
  // from nowhere but the window.
  windowOf(above)->setIgnoresMouseEvents(NO);
  EXPECT_FALSE(host().get(above, "IgnoreMouseClicks").boolean()) << "the window's answer, not the stored field";
  // Drops the first click's event so that the size check counts the second click alone.
  received().clear();
  server().click(overlap);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].args, (std::vector<int64_t>{50, 100, kPlainModifiers})) << "the window above takes it again";

  Value unopened = newOverlay();
  host().set(unopened, "IgnoreMouseClicks", Value::Bool(true));
  EXPECT_TRUE(record(unopened).IgnoreMouseClicks);
  EXPECT_FALSE(host().get(unopened, "IgnoreMouseClicks").boolean()) << "no window answers false";
}

TEST_F(Options, MovableByWindowBackgroundReachesWindowAndRecord) {
  Value overlay = openOverlay(100, 50, 300, 200);
  paintOpaque(overlay);
  host().call(overlay, "Show");
  host().set(overlay, "MovableByWindowBackground", Value::Bool(true));
  EXPECT_TRUE(windowOf(overlay)->isMovableByWindowBackground());
  EXPECT_TRUE(record(overlay).MovableByWindowBackground);
  EXPECT_TRUE(host().get(overlay, "MovableByWindowBackground").boolean());
  // The drag goes 20 right and 40 up, which takes the frame's origin from (100, 650) to (120,
  // 690).
  server().drag(NSMakePoint(110, 660), NSMakePoint(130, 700), 2);
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(120, 690, 300, 200)));

  host().set(overlay, "MovableByWindowBackground", Value::Bool(false));
  EXPECT_FALSE(windowOf(overlay)->isMovableByWindowBackground());
  EXPECT_FALSE(host().get(overlay, "MovableByWindowBackground").boolean());
  // Starts inside the window at its new place, so a frame that stays put is due to the option
  // being off and not to a missed grab.
  server().drag(NSMakePoint(130, 700), NSMakePoint(150, 740), 2);
  EXPECT_TRUE(NSEqualRects(windowOf(overlay)->frame(), NSMakeRect(120, 690, 300, 200)));

  // Unlike IgnoreMouseClicks, this getter answers with the stored value when there is no window.
  Value unopened = newOverlay();
  host().set(unopened, "MovableByWindowBackground", Value::Bool(true));
  EXPECT_TRUE(host().get(unopened, "MovableByWindowBackground").boolean());
}

TEST_F(Options, AutoCaptureMouseAndWinIsTopMost) {
  Value overlay = openOverlay(100, 50, 300, 200);
  host().set(overlay, "AutoCaptureMouse", Value::Bool(true));
  EXPECT_TRUE(record(overlay).AutoCaptureMouse);
  EXPECT_TRUE(host().get(overlay, "AutoCaptureMouse").boolean());
  host().set(overlay, "AutoCaptureMouse", Value::Bool(false));
  EXPECT_FALSE(host().get(overlay, "AutoCaptureMouse").boolean());

  // Setting true has no visible effect: the property still reads false and the window keeps level
  // 102.
  host().set(overlay, "WinIsTopMost", Value::Bool(true));
  EXPECT_FALSE(host().get(overlay, "WinIsTopMost").boolean());
  EXPECT_EQ(windowOf(overlay)->level(), 102) << "the level stays the overlay's";
}

TEST_F(Options, ShadowIsReadSetAndInvalidatedOnTheWindow) {
  Value overlay = openOverlay(100, 50, 300, 200);
  EXPECT_TRUE(host().get(overlay, "hasShadow").boolean());
  host().set(overlay, "hasShadow", Value::Bool(false));
  EXPECT_FALSE(windowOf(overlay)->hasShadow());
  EXPECT_FALSE(host().get(overlay, "hasShadow").boolean());
  host().set(overlay, "hasShadow", Value::Bool(true));
  EXPECT_TRUE(windowOf(overlay)->hasShadow());

  // Taken after the shadow was switched off and on, so any invalidation those setters caused is
  // left out and the comparison is by difference.
  NSUInteger before = server().invalidateShadowCount(windowOf(overlay));
  host().call(overlay, "InvalidateShadow");
  EXPECT_EQ(server().invalidateShadowCount(windowOf(overlay)), before + 1);
  // The refused call must leave the count alone and raise exactly one exception.
  offMainThread([&] { host().call(overlay, "InvalidateShadow"); });
  EXPECT_EQ(server().invalidateShadowCount(windowOf(overlay)), before + 1) << "not from another thread";
  auto raised = host().takeExceptions();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].className, "ThreadAccessingUIException");

  // Without a window the shadow setting is not remembered, and InvalidateShadow does nothing.
  // Neither raises, which the last check can show because the thread exception was already taken
  // above.
  Value unopened = newOverlay();
  host().set(unopened, "hasShadow", Value::Bool(true));
  EXPECT_FALSE(host().get(unopened, "hasShadow").boolean());
  host().call(unopened, "InvalidateShadow");
  EXPECT_TRUE(host().takeExceptions().empty());
}

}  // namespace

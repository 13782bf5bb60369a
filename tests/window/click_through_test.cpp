// Clicks through a masked overlay: the window server gives the overlay a click only where its
// picture is painted, so a program's round mask decides which clicks it gets, and the window
// beneath gets the others, until the program sets "IgnoreMouseClicks".
#include "tests/overlay/OverlayTest.h"
#include "tests/window/MaskedOverlay.h"

namespace {

using simhost::Value;

// The overlay: 100 x 100 points at (100, 100) from the top left, its picture cut by a black
// disc of radius 40 in the middle of a white mask.
constexpr int64_t kSide = 100;
constexpr double kRadius = 40;

class ClickThrough : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    beneath = ordinaryKeyWindow(NSMakeRect(0, 600, 400, 280));
  }
  void TearDown() override {
    objc_release(beneath);
    OverlayTest::TearDown();
  }

  // A shown overlay showing the red picture cut by the round mask, as a program shows it,
  // recording the pointer's events.
  Value maskedOverlay() {
    Value overlay = newOverlay();
    recordEvents(overlay, {"MouseDown", "MouseWheel", "MouseEnter", "MouseExit"});
    construct(overlay, 100, 100, kSide, kSide);
    host().set(overlay, "Pict", squarePicture(kSide, [](int64_t, int64_t) { return simhost::RGBA{200, 30, 30, 255}; }));
    host().set(overlay, "Mask", roundMask(kSide, kRadius));
    host().call(overlay, "UpdateShow");
    return overlay;
  }

  // A point of the overlay, measured from its top left, on the screen.
  static NSPoint at(double x, double y) { return NSMakePoint(100 + x, 800 - y); }

  // Who took each event: "overlay" when the program received it, "beneath" when it reached
  // the end of the ordinary window's chain, "" when nobody did. Forgets what it read.
  std::string takenBy(const char* programEvent, const char* selector) {
    std::string who;
    for (const Received& r : received()) {
      if (r.name == programEvent) who += "overlay";
    }
    for (const UnhandledEventRecord& r : server().unhandledEvents()) {
      if (r.selector == selector && r.windowNumber == beneath->windowNumber()) who += "beneath";
    }
    received().clear();
    server().clearRecords();
    return who;
  }

  NSWindow* beneath = nullptr;
};

TEST_F(ClickThrough, TheMaskDecidesUntilTheProgramSetsIgnoreMouseClicks) {
  enum class Setting { Never, True, False, TrueThenFalse };
  // Inside the disc: its centre and just inside its edge; outside: just beyond the edge and a
  // corner.
  const NSPoint points[] = {at(50, 50), at(50 + kRadius - 4, 50), at(50 + kRadius + 4, 50), at(3, 3)};
  const struct Case {
    const char* name;
    Setting setting;
    std::vector<std::string> expected;  // who takes a click and a scroll at each point
  } cases[] = {
      {"never set", Setting::Never, {"overlay", "overlay", "beneath", "beneath"}},
      {"True", Setting::True, {"beneath", "beneath", "beneath", "beneath"}},
      {"False", Setting::False, {"overlay", "overlay", "overlay", "overlay"}},
      {"True, then False", Setting::TrueThenFalse, {"overlay", "overlay", "overlay", "overlay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value overlay = maskedOverlay();
    if (c.setting == Setting::True || c.setting == Setting::TrueThenFalse)
      host().set(overlay, "IgnoreMouseClicks", Value::Bool(true));
    if (c.setting == Setting::False || c.setting == Setting::TrueThenFalse)
      host().set(overlay, "IgnoreMouseClicks", Value::Bool(false));
    takenBy("", "");
    for (size_t i = 0; i < std::size(points); ++i) {
      server().click(points[i]);
      EXPECT_EQ(takenBy("MouseDown", "mouseDown:"), c.expected[i]) << "click at point " << i;
      server().scrollWheel(points[i], 0, 2);
      EXPECT_EQ(takenBy("MouseWheel", "scrollWheel:"), c.expected[i]) << "scroll at point " << i;
    }
    host().call(overlay, "Close");
  }
}

// The pointer enters the overlay where it enters the disc, not where it enters the rectangle.
TEST_F(ClickThrough, ThePointerEntersAndLeavesAtTheEdgeOfTheMask) {
  Value overlay = maskedOverlay();
  server().moveMouse(at(3, 3));
  server().moveMouse(at(50 + kRadius + 4, 50));
  EXPECT_TRUE(received().empty()) << "the transparent corner and rim are the window beneath's";
  server().moveMouse(at(50, 50));
  server().moveMouse(at(50 + kRadius + 4, 50));
  EXPECT_EQ(receivedNames(), (std::vector<std::string>{"MouseEnter", "MouseExit"}));
  host().call(overlay, "Close");
}

}  // namespace

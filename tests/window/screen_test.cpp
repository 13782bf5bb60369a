// The screen, end to end: a program shows a picture cut by a round mask, at alpha 0.8 and with
// its shadow, over the desktop and an ordinary window; the composited screen shows the picture
// mixed over what lies below inside the mask, the window beneath outside it and the shadow
// around it, and clicks follow what is on screen.
#include <cmath>

#include "platform/appkit/NSColor.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/window/MaskedOverlay.h"

namespace {

using simhost::Value;
using Pixel = ScreenImage::Pixel;

// The overlay: 200 x 200 points at (200, 300) from the top left, so (200, 400) to (400, 600) on
// the screen; its picture red above and yellow below, cut by a disc of radius 80 in the middle.
constexpr int64_t kSide = 200;
constexpr double kRadius = 80;
const simhost::RGBA kUpper = {200, 30, 30, 255}, kLower = {230, 200, 40, 255};
// The ordinary window's colour; it covers the upper half of the overlay.
const double kWindowColour[3] = {0.2, 0.7, 0.3};

class Screen : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    beneath = ordinaryKeyWindow(NSMakeRect(100, 500, 500, 300));
    beneath->setBackgroundColor(NSColor::colorWithDeviceRed(kWindowColour[0], kWindowColour[1], kWindowColour[2], 1.0));
  }
  void TearDown() override {
    objc_release(beneath);
    OverlayTest::TearDown();
  }

  // The program's side: Pict and Mask assigned, alpha 0.8, shadow on, shown with its content.
  Value showMaskedOverlay() {
    Value overlay = newOverlay();
    recordEvents(overlay, {"MouseDown"});
    construct(overlay, 200, 300, kSide, kSide);
    host().set(overlay, "Pict",
               squarePicture(kSide, [](int64_t, int64_t y) { return y < kSide / 2 ? kUpper : kLower; }));
    host().set(overlay, "Mask", roundMask(kSide, kRadius));
    host().set(overlay, "Alpha", Value(0.8));
    host().set(overlay, "hasShadow", Value::Bool(true));
    host().call(overlay, "UpdateShow");
    return overlay;
  }

  // Whether every channel of a pixel shows the colour mixed at 0.8 over what lay below, the
  // latter darkened by the overlay's shadow by at most half.
  static ::testing::AssertionResult mixedOver(Pixel seen, simhost::RGBA colour, Pixel below) {
    const int got[3] = {seen.r, seen.g, seen.b}, top[3] = {colour.r, colour.g, colour.b},
              under[3] = {below.r, below.g, below.b};
    for (int c = 0; c < 3; ++c) {
      double least = 0.8 * top[c] + 0.2 * 0.5 * under[c] - 1, most = 0.8 * top[c] + 0.2 * under[c] + 1;
      if (got[c] < least || got[c] > most)
        return ::testing::AssertionFailure()
               << "channel " << c << " is " << got[c] << ", not in [" << least << ", " << most << "]";
    }
    return ::testing::AssertionSuccess();
  }
  static int brightness(Pixel p) { return p.r + p.g + p.b; }

  NSWindow* beneath = nullptr;
};

TEST_F(Screen, AMaskedOverlayAtAlphaPointEightWithItsShadowOverTheDesktopAndAWindow) {
  // Points on the screen: inside the disc over the window and over the desktop; a corner of
  // the overlay outside the disc, over the window; just below the disc, over the desktop; the
  // desktop far away.
  const NSPoint insideOverWindow = NSMakePoint(300, 560), insideOverDesktop = NSMakePoint(300, 440),
                cornerOverWindow = NSMakePoint(205, 595), belowTheDisc = NSMakePoint(300, 417),
                farAway = NSMakePoint(1200, 100);
  ScreenImage before = server().compositeScreen();
  Value overlay = showMaskedOverlay();
  ScreenImage screen = server().compositeScreen();

  EXPECT_TRUE(
      mixedOver(screen.pixelAtScreenPoint(insideOverWindow), kUpper, before.pixelAtScreenPoint(insideOverWindow)));
  EXPECT_TRUE(
      mixedOver(screen.pixelAtScreenPoint(insideOverDesktop), kLower, before.pixelAtScreenPoint(insideOverDesktop)));
  const Pixel corner = screen.pixelAtScreenPoint(cornerOverWindow),
              window = before.pixelAtScreenPoint(cornerOverWindow);
  EXPECT_EQ(std::vector<int>({corner.r, corner.g, corner.b}), std::vector<int>({window.r, window.g, window.b}))
      << "outside the mask the window beneath shows unchanged";
  EXPECT_EQ(window.g, std::lround(kWindowColour[1] * 255)) << "and it is the window's colour";
  const Pixel desktop = screen.pixelAtScreenPoint(farAway);
  EXPECT_EQ(brightness(before.pixelAtScreenPoint(belowTheDisc)), brightness(desktop));
  EXPECT_LT(brightness(screen.pixelAtScreenPoint(belowTheDisc)), brightness(desktop) - 30)
      << "the shadow falls on the desktop just below the disc";
  const std::string png = ::testing::TempDir() + "overlay_screen.png";
  EXPECT_TRUE(server().writeScreenPNG(png)) << png;

  server().click(insideOverWindow);
  EXPECT_EQ(receivedNames(), std::vector<std::string>{"MouseDown"}) << "a click inside the mask reaches the overlay";
  received().clear();
  server().clearRecords();
  server().click(cornerOverWindow);
  EXPECT_TRUE(received().empty());
  std::vector<NSInteger> downs;
  for (const UnhandledEventRecord& r : server().unhandledEvents()) {
    if (r.selector == "mouseDown:") downs.push_back(r.windowNumber);
  }
  EXPECT_EQ(downs, std::vector<NSInteger>{beneath->windowNumber()})
      << "a click outside the mask reaches the window beneath";
  host().call(overlay, "Close");
}

}  // namespace

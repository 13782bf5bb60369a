// The composited screen: desktop, windows in order with their alpha and shadow, and the PNG;
// what the window server hands another display back end.
#include <gmock/gmock.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "tests/appkit/appkit_support.h"

namespace {

class CompositorTest : public AppKitTest {
 protected:
  void SetUp() override {
    AppKitTest::SetUp();
    server().setScreenFrames({NSMakeRect(0, 0, 400, 300)});
    server().setDesktopColor(0, 0, 200);
  }
  void TearDown() override {
    for (NSWindow* w : windows) w->release();
    AppKitTest::TearDown();
  }
  NSWindow* open(NSRect rect, NSColor* color, NSWindowLevel level = 0) {
    NSWindow* w = NSWindow::alloc()->initWithContentRect(rect, 0, NSBackingStoreBuffered, NO);
    w->setBackgroundColor(color);
    w->setLevel(level);
    w->orderFront(nil);
    windows.push_back(w);
    return w;
  }
  static std::string text(ScreenImage::Pixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
  }
  std::vector<NSWindow*> windows;
};

TEST_F(CompositorTest, WindowsAppearInOrderWithTheirAlpha) {
  open(NSMakeRect(50, 50, 100, 100), NSColor::redColor(), 3);
  open(NSMakeRect(100, 100, 100, 100), NSColor::greenColor());  // in front, but at a lower level
  NSWindow* faded = open(NSMakeRect(250, 50, 100, 100), NSColor::whiteColor());
  faded->setAlphaValue(0.5);
  NSWindow* hidden = open(NSMakeRect(0, 200, 50, 50), NSColor::redColor());
  hidden->orderOut(nil);
  ScreenImage image = server().compositeScreen();
  ASSERT_EQ(image.width, 400);
  ASSERT_EQ(image.height, 300);
  struct Probe {
    NSPoint point;
    const char* expected;
  } probes[] = {
      {{10, 290}, "0,0,200,255"},       // desktop
      {{60, 60}, "255,0,0,255"},        // the floating window
      {{120, 120}, "255,0,0,255"},      // where both are: the higher level wins
      {{180, 180}, "0,255,0,255"},      // the normal window alone
      {{300, 100}, "128,128,228,255"},  // white at half alpha over the desktop
      {{10, 210}, "0,0,200,255"},       // the hidden window is not there
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(text(image.pixelAtScreenPoint(p.point)), p.expected) << p.point.x << "," << p.point.y;
  }
  // Rows run from the top of the screen: the floating window's top-left pixel.
  EXPECT_EQ(text(image.pixel(50, 300 - 150)), "255,0,0,255");
  EXPECT_EQ(text(image.pixel(49, 300 - 150)), "0,0,200,255");
}

TEST_F(CompositorTest, ShadowsDarkenBelowWindowsThatHaveThem) {
  NSWindow* shadowed = open(NSMakeRect(50, 100, 100, 100), NSColor::whiteColor());
  NSWindow* flat = open(NSMakeRect(250, 100, 100, 100), NSColor::whiteColor());
  shadowed->setHasShadow(YES);
  flat->setHasShadow(NO);
  ScreenImage image = server().compositeScreen();
  // Just below the bottom edge, in the middle.
  ScreenImage::Pixel under = image.pixelAtScreenPoint(NSMakePoint(100, 98));
  ScreenImage::Pixel underFlat = image.pixelAtScreenPoint(NSMakePoint(300, 98));
  EXPECT_LT(under.b, 200);
  EXPECT_EQ(text(underFlat), "0,0,200,255");
  // Far from the window the shadow is gone.
  EXPECT_EQ(text(image.pixelAtScreenPoint(NSMakePoint(100, 60))), "0,0,200,255");
  // A transparent window casts no shadow.
  NSWindow* clear = open(NSMakeRect(150, 10, 80, 40), NSColor::clearColor());
  clear->setHasShadow(YES);
  clear->setOpaque(NO);
  image = server().compositeScreen();
  EXPECT_EQ(text(image.pixelAtScreenPoint(NSMakePoint(190, 8))), "0,0,200,255");
}

TEST_F(CompositorTest, PNGHoldsTheCompositedPixels) {
  open(NSMakeRect(20, 20, 60, 40), NSColor::redColor())->setHasShadow(NO);
  std::string path =
      (std::filesystem::temp_directory_path() / ("qlx_appkit_screen_" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(server().writeScreenPNG(path));
  ScreenImage image = server().compositeScreen();

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
  std::filesystem::remove(path);
  EXPECT_EQ(png.width, 400u);
  EXPECT_EQ(png.height, 300u);
  EXPECT_EQ(pixels, image.rgba);  // every pixel is opaque, so straight and premultiplied agree
  size_t top = 300 - 60;          // the window's top row
  const uint8_t* p = &pixels[(top * 400 + 20) * 4];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[2], 0);

  EXPECT_FALSE(server().writeScreenPNG("/nonexistent-directory/screen.png"));
  // Without a screen there is nothing to write.
  server().setScreenFrames({}, -1);
  EXPECT_FALSE(server().writeScreenPNG(path));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A display back end that keeps what the window server hands it, the pixels at the middle of
// each window read while they are lent.
class RecordingDisplay : public DisplayBackEnd {
 public:
  struct Shown {
    NSInteger windowNumber;
    NSRect frame;
    double alphaValue;
    bool hasShadow;
    int width, height;
    std::vector<uint8_t> middlePixel;  // B, G, R, A
  };
  ScreenImage present(const DisplayScene& scene) override {
    keep(scene);
    ScreenImage answer;
    answer.width = 7;  // no compositor would answer this for the screen used here
    return answer;
  }
  bool writeScreenshot(const DisplayScene& scene, const std::string& path) override {
    keep(scene);
    paths.push_back(path);
    return true;
  }
  void keep(const DisplayScene& scene) {
    screenFrames = scene.screenFrames;
    desktop.assign(scene.desktop, scene.desktop + 3);
    shown.clear();
    for (const DisplayWindow& w : scene.windows) {
      const uint8_t* middle = w.pixels + (w.height / 2) * w.bytesPerRow + (w.width / 2) * 4;
      shown.push_back({w.windowNumber, w.frame, w.alphaValue, w.hasShadow, w.width, w.height, {middle, middle + 4}});
    }
    ++scenes;
  }
  int scenes = 0;
  std::vector<NSRect> screenFrames;
  std::vector<uint8_t> desktop;
  std::vector<Shown> shown;
  std::vector<std::string> paths;
};

TEST_F(CompositorTest, AnotherDisplayBackEndGetsTheSceneInsteadOfTheCompositor) {
  NSWindow* back = open(NSMakeRect(50, 60, 100, 80), NSColor::redColor());
  NSWindow* front = open(NSMakeRect(120, 100, 40, 30), NSColor::greenColor());
  open(NSMakeRect(0, 0, 10, 10), NSColor::redColor())->orderOut(nil);
  back->setAlphaValue(2.0);  // shown as fully opaque
  front->setAlphaValue(0.25);
  back->setHasShadow(NO);
  front->setHasShadow(YES);
  RecordingDisplay display;
  server().setDisplayBackEnd(&display);

  EXPECT_EQ(server().compositeScreen().width, 7);
  ASSERT_EQ(display.scenes, 1);
  ASSERT_EQ(display.screenFrames.size(), 1u);
  EXPECT_TRUE(NSEqualRects(display.screenFrames[0], NSMakeRect(0, 0, 400, 300)));
  EXPECT_EQ(display.desktop, (std::vector<uint8_t>{0, 0, 200}));
  ASSERT_EQ(display.shown.size(), 2u);  // back to front, the hidden window left out
  const RecordingDisplay::Shown& first = display.shown[0];
  const RecordingDisplay::Shown& second = display.shown[1];
  EXPECT_EQ(first.windowNumber, back->windowNumber());
  EXPECT_EQ(second.windowNumber, front->windowNumber());
  EXPECT_TRUE(NSEqualRects(first.frame, NSMakeRect(50, 60, 100, 80)));
  EXPECT_EQ(first.width, 100);
  EXPECT_EQ(first.height, 80);
  EXPECT_EQ(first.alphaValue, 1.0);
  EXPECT_EQ(second.alphaValue, 0.25);
  EXPECT_FALSE(first.hasShadow);
  EXPECT_TRUE(second.hasShadow);
  EXPECT_EQ(first.middlePixel, (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(second.middlePixel, (std::vector<uint8_t>{0, 255, 0, 255}));

  std::string path = "/nonexistent-directory/screen.png";
  EXPECT_TRUE(server().writeScreenPNG(path));  // the back end's answer
  EXPECT_EQ(display.scenes, 2);
  EXPECT_EQ(display.paths, std::vector<std::string>{path});

  server().setDisplayBackEnd(nullptr);
  EXPECT_EQ(server().compositeScreen().width, 400);
  server().setDisplayBackEnd(&display);
  server().reset();  // chooses the headless display again
  EXPECT_EQ(server().compositeScreen().width, 1440);
  EXPECT_EQ(display.scenes, 2);
}

}  // namespace

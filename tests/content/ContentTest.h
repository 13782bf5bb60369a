// Fixture for the overlay's content: the plugin's objects linked into the simulated host with
// every sibling plugin loaded, images with a colour in each quadrant, and the pixels that the
// window's backing store and the screen show.
#pragma once

#include <string>

#include "platform/appkit/NSBitmapImageRep.h"
#include "platform/appkit/NSImage.h"
#include "platform/testing/CGPixels.h"
#include "simhost/siblings/Siblings.h"
#include "tests/overlay/OverlayTest.h"

class ContentTest : public OverlayTest {
 protected:
  simhost::HostConfig hostConfig() const override {
    simhost::HostConfig config;
    config.beforeLoad = [] { simhost::loadSiblings(simhost::SiblingPlugins::everything()); };
    return config;
  }

  // Every test starts with an overlay of 200 x 200 points, made and hidden.
  void SetUp() override {
    OverlayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    overlay_ = openOverlay(100, 100, 200, 200);
    ASSERT_NE(viewOf(overlay_), nil);
  }
  void TearDown() override {
    if (overlay_.object()) host().call(overlay_, "Close");
    overlay_ = Value();
    OverlayTest::TearDown();
  }

  struct Colour {
    uint8_t r, g, b, a;
    bool operator==(const Colour&) const = default;
    friend void PrintTo(const Colour& c, std::ostream* os) {
      *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
    }
  };
  static constexpr Colour kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
      kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

  // An opaque image: red top left, green top right, blue bottom left, white bottom right (+1).
  static CGImageRef quadrantCGImage(size_t width, size_t height) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef cg =
        CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                              static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    const double w = double(width) / 2, h = double(height) / 2;
    const struct {
      CGRect rect;
      Colour colour;
    } quadrants[] = {{CGRectMake(0, h, w, h), kRed},
                     {CGRectMake(w, h, w, h), kGreen},
                     {CGRectMake(0, 0, w, h), kBlue},
                     {CGRectMake(w, 0, w, h), kWhite}};
    for (const auto& q : quadrants) {
      CGContextSetRGBFillColor(cg, q.colour.r / 255.0, q.colour.g / 255.0, q.colour.b / 255.0, 1);
      CGContextFillRect(cg, q.rect);
    }
    CGImageRef image = CGBitmapContextCreateImage(cg);
    CGContextRelease(cg);
    return image;
  }
  // The same as an NSImage of the same size in points (+1).
  static NSImage* quadrantNSImage(size_t width, size_t height) {
    CGImageRef cg = quadrantCGImage(width, height);
    NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithCGImage(cg);
    CGImageRelease(cg);
    NSImage* image = NSImage::alloc()->initWithSize(NSMakeSize(double(width), double(height)));
    image->addRepresentation(rep);
    rep->release();
    return image;
  }

  // The backing store's pixel at a point of the view (origin bottom left, y up).
  static Colour stored(const Value& overlay, size_t x, size_t y) {
    CGContextRef cg = windowOf(overlay)->graphicsContext()->CGContext();
    CGPixelRGBA p = CGBitmapContextGetPixel(cg, x, CGBitmapContextGetHeight(cg) - 1 - y);
    return {p.r, p.g, p.b, p.a};
  }
  static Colour onScreenAt(const ScreenImage& screen, NSPoint point) {
    ScreenImage::Pixel p = screen.pixelAtScreenPoint(point);
    return {p.r, p.g, p.b, p.a};
  }

  // Probes of a 200 x 200 view showing a quadrant image scaled to it: the middle of each
  // quadrant and two corners.
  struct Probe {
    size_t x, y;
    Colour colour;
  };
  static std::vector<Probe> quadrantProbes() {
    return {{50, 150, kRed}, {150, 150, kGreen}, {50, 50, kBlue}, {150, 50, kWhite}, {0, 0, kBlue}, {199, 199, kGreen}};
  }
  static ::testing::AssertionResult showsQuadrants(const Value& overlay) {
    for (const Probe& p : quadrantProbes()) {
      const Colour c = stored(overlay, p.x, p.y);
      if (c != p.colour) {
        return ::testing::AssertionFailure() << "at " << p.x << ", " << p.y << ": " << int(c.r) << " " << int(c.g)
                                             << " " << int(c.b) << " " << int(c.a);
      }
    }
    return ::testing::AssertionSuccess();
  }
  static ::testing::AssertionResult isTransparent(const Value& overlay) {
    for (const Probe& p : quadrantProbes()) {
      if (stored(overlay, p.x, p.y) != kClear) return ::testing::AssertionFailure() << "at " << p.x << ", " << p.y;
    }
    return ::testing::AssertionSuccess();
  }

  int drawLookups() { return host().eventLookups("Draw"); }

  Value overlay_;
};

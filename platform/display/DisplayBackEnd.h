// The display side of the window server, behind one narrow interface. The window server keeps
// the windows, their order and their backing stores; at each request to show the screen it
// hands a back end a scene (the screens, the desktop colour and the visible windows from the
// back to the front, each with its pixels, place, alpha and shadow) and the back end puts it
// on a display. The headless back end, selected by default, composites the scene in memory and
// writes it as a PNG file; a back end that shows real windows implements the same two calls
// and needs nothing of AppKit. Places are Core Graphics rectangles and points (AppKit's CGRect
// and CGPoint are the same structures).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/coregraphics/CoreGraphics.h"

// The screen as shown: 8-bit premultiplied RGBA pixels, rows from the top of the screen area
// down (as an image file stores them), one point per pixel.
struct ScreenImage {
  int width = 0;
  int height = 0;
  // The screen area covered, in Cocoa coordinates.
  CGRect area{};
  std::vector<uint8_t> rgba;
  // The pixel at a point of the screen area given in Cocoa coordinates (y up), as
  // {r, g, b, a}; all zero outside.
  struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
  };
  Pixel pixelAtScreenPoint(CGPoint point) const;
  Pixel pixel(int column, int rowFromTop) const;
};

// One visible window as the window server hands it over. The pixels are the window's backing
// store, borrowed for the call: premultiplied, one little-endian 32-bit word per pixel with
// alpha in the high byte (bytes B, G, R, A), rows from the top of the window down, one point
// per pixel.
struct DisplayWindow {
  int64_t windowNumber = 0;
  CGRect frame{};         // Cocoa coordinates
  double alphaValue = 1;  // between 0 and 1
  bool hasShadow = false;
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  size_t bytesPerRow = 0;
};

struct DisplayScene {
  std::vector<CGRect> screenFrames;    // Cocoa coordinates, the first one carrying the menu bar
  uint8_t desktop[3] = {};             // red, green, blue
  std::vector<DisplayWindow> windows;  // back to front
};

class DisplayBackEnd {
 public:
  virtual ~DisplayBackEnd() = default;
  // Shows the scene and answers the picture on the display, over the union of the screens
  // (empty when there is none or the back end cannot read its display back).
  virtual ScreenImage present(const DisplayScene& scene) = 0;
  // Shows the scene and writes the picture as a PNG file; false when it cannot be written.
  virtual bool writeScreenshot(const DisplayScene& scene, const std::string& path) = 0;
};

// The back end that composites in memory; the window server's display until another is chosen.
DisplayBackEnd& headlessDisplay();
// The most pixels the headless back end's picture has across and down: a scene beyond it is cut.
constexpr int kHeadlessDisplayLargestExtent = 16384;

// The few shapes a scenario paints: on host pictures (pixel by pixel, rows from the top) and on
// the Core Graphics context an overlay's Draw event hands over (with positions from the top
// left, as on pictures), where a picture can be drawn too.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/coregraphics/CoreGraphics.h"
#include "simhost/Value.h"

namespace scenario {

struct RGBAColour {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Paint {
  enum class Shape { Fill, Rect, Circle, Gradient, Picture };
  Shape shape = Shape::Fill;
  // Rect: x, y, width, height; Circle: centre x, centre y, radius; Picture: x, y of its top left
  std::vector<double> numbers;
  RGBAColour colour;       // the gradient's first colour
  RGBAColour second;       // the gradient's last colour
  bool across = false;     // a gradient from left to right rather than from top to bottom
  simhost::Value picture;  // the host picture drawn, at its own size
};

// Paints over what the picture holds, mixing by the colour's alpha (not a Picture paint).
void paintPicture(const simhost::Value& picture, const Paint& paint);
void paintContext(CGContextRef context, const Paint& paint);

}  // namespace scenario

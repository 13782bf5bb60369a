#include "tools/scenario/Drawing.h"

#include <algorithm>
#include <cmath>

#include "simhost/pictures/Pictures.h"

namespace scenario {

namespace {

uint8_t mix(uint8_t from, uint8_t to, double t) { return static_cast<uint8_t>(std::lround(from + (to - from) * t)); }

RGBAColour gradientAt(const Paint& paint, double t) {
  const RGBAColour &a = paint.colour, &b = paint.second;
  return RGBAColour{mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t)};
}

// Whether the shape covers the pixel whose centre is at (x, y), and with which colour.
bool covers(const Paint& paint, double x, double y, int64_t width, int64_t height, RGBAColour& colour) {
  const std::vector<double>& n = paint.numbers;
  colour = paint.colour;
  switch (paint.shape) {
    case Paint::Shape::Fill:
      return true;
    case Paint::Shape::Rect:
      return x >= n[0] && x < n[0] + n[2] && y >= n[1] && y < n[1] + n[3];
    case Paint::Shape::Circle:
      return std::hypot(x - n[0], y - n[1]) <= n[2];
    case Paint::Shape::Gradient: {
      double extent = paint.across ? width : height;
      colour = gradientAt(paint, extent > 1 ? ((paint.across ? x : y) - 0.5) / (extent - 1) : 0);
      return true;
    }
  }
  return false;
}

// Source over destination, both straight (not premultiplied).
simhost::RGBA over(RGBAColour top, simhost::RGBA below) {
  double a = top.a / 255.0, b = below.a / 255.0, out = a + b * (1 - a);
  if (out <= 0) return simhost::RGBA{0, 0, 0, 0};
  auto channel = [&](uint8_t t, uint8_t u) {
    return static_cast<uint8_t>(std::lround((t * a + u * b * (1 - a)) / out));
  };
  return simhost::RGBA{channel(top.r, below.r), channel(top.g, below.g), channel(top.b, below.b),
                       static_cast<uint8_t>(std::lround(out * 255))};
}

void fillRect(CGContextRef context, RGBAColour c, double x, double y, double width, double height,
              double contextHeight) {
  CGContextSetRGBFillColor(context, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  CGContextFillRect(context, CGRectMake(x, contextHeight - y - height, width, height));
}

}  // namespace

void paintPicture(const simhost::Value& value, const Paint& paint) {
  auto picture = simhost::pictureHandle(value);
  simhost::PictureState& state = simhost::pictureState(picture);
  for (int64_t y = 0; y < state.height; ++y) {
    for (int64_t x = 0; x < state.width; ++x) {
      RGBAColour colour;
      if (!covers(paint, x + 0.5, y + 0.5, state.width, state.height, colour)) continue;
      simhost::setPixel(picture, x, y, over(colour, simhost::pixelAt(picture, x, y)));
    }
  }
}

void paintContext(CGContextRef context, const Paint& paint) {
  const double width = static_cast<double>(CGBitmapContextGetWidth(context));
  const double height = static_cast<double>(CGBitmapContextGetHeight(context));
  const std::vector<double>& n = paint.numbers;
  switch (paint.shape) {
    case Paint::Shape::Fill:
      fillRect(context, paint.colour, 0, 0, width, height, height);
      break;
    case Paint::Shape::Rect:
      fillRect(context, paint.colour, n[0], n[1], n[2], n[3], height);
      break;
    case Paint::Shape::Circle:
      // One row of the disc at a time, each as wide as the disc at the row's middle.
      for (double y = std::floor(n[1] - n[2]); y < n[1] + n[2]; ++y) {
        double dy = y + 0.5 - n[1], half = n[2] * n[2] - dy * dy;
        if (half > 0) fillRect(context, paint.colour, n[0] - std::sqrt(half), y, 2 * std::sqrt(half), 1, height);
      }
      break;
    case Paint::Shape::Gradient: {
      double extent = paint.across ? width : height;
      for (double at = 0; at < extent; ++at) {
        RGBAColour c = gradientAt(paint, extent > 1 ? at / (extent - 1) : 0);
        if (paint.across) {
          fillRect(context, c, at, 0, 1, height, height);
        } else {
          fillRect(context, c, 0, at, width, 1, height);
        }
      }
      break;
    }
  }
}

}  // namespace scenario

#include "tools/scenario/Drawing.h"

#include <gd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "simhost/HostObject.h"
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
    case Paint::Shape::Picture:
      return false;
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

// The colour the shape gives the pixel at column x of row y, which it covers.
RGBAColour colourAt(const Paint& paint, int64_t x, int64_t y, int64_t width, int64_t height) {
  RGBAColour colour;
  covers(paint, x + 0.5, y + 0.5, width, height, colour);
  return colour;
}

// The columns [from, to) of row y that the shape covers: every shape covers one run of a row. The
// run is first found by arithmetic, then its ends are settled pixel by pixel with covers(), so
// that it holds exactly the pixels covers() takes.
std::pair<int64_t, int64_t> coveredSpan(const Paint& paint, int64_t y, int64_t width, int64_t height) {
  const std::vector<double>& n = paint.numbers;
  double first = 0, last = double(width);  // the columns from first up to last
  if (paint.shape == Paint::Shape::Rect) {
    first = std::ceil(n[0] - 0.5);
    last = std::ceil(n[0] + n[2] - 0.5);
  } else if (paint.shape == Paint::Shape::Circle) {
    double dy = y + 0.5 - n[1], half = std::sqrt(std::max(0.0, n[2] * n[2] - dy * dy));
    first = std::ceil(n[0] - half - 0.5);
    last = std::floor(n[0] + half - 0.5) + 1;
  }
  auto column = [width](double x) { return static_cast<int64_t>(std::clamp(x, 0.0, double(width))); };
  int64_t from = column(first), to = std::max(from, column(last));
  RGBAColour unused;
  auto inside = [&](int64_t x) { return covers(paint, x + 0.5, y + 0.5, width, height, unused); };
  while (from > 0 && inside(from - 1)) --from;
  while (from < to && !inside(from)) ++from;
  while (to < width && inside(to)) ++to;
  while (to > from && !inside(to - 1)) --to;
  return {from, to};
}

// The pixels of a picture's rows in its native form, for writing in place: a Core Graphics
// bitmap context's memory (handed out by CGBitmapContextGetData, as to a program that draws into
// its own bitmap) or a gd image's rows.
class PixelRows {
 public:
  explicit PixelRows(const simhost::PictureState& state) {
    if (state.context) {
      data_ = static_cast<uint8_t*>(CGBitmapContextGetData(state.context));
      bytesPerRow_ = CGBitmapContextGetBytesPerRow(state.context);
      if (data_) bytesPerPixel_ = CGBitmapContextGetBitsPerPixel(state.context) / 8;
    } else if (state.gd &&
               (state.form == simhost::NativeForm::GDTrueColor || state.form == simhost::NativeForm::GDPalette)) {
      gd_ = state.gd;
      bytesPerPixel_ = gd_->trueColor ? sizeof(int) : 1;
    }
  }
  size_t bytesPerPixel() const { return bytesPerPixel_; }
  // Null for a row the gd image does not have (taken out of its record).
  uint8_t* row(int64_t y) const {
    if (data_) return data_ + size_t(y) * bytesPerRow_;
    if (gd_->trueColor) return reinterpret_cast<uint8_t*>(gd_->tpixels[y]);
    return gd_->pixels[y];
  }

 private:
  uint8_t* data_ = nullptr;
  size_t bytesPerRow_ = 0;
  gdImagePtr gd_ = nullptr;
  size_t bytesPerPixel_ = 0;
};

// The last pixel blended: the colour painted over it, what it held and what it holds since, in
// the picture's own form. A pixel that holds the same bytes and gets the same colour ends the
// same, so its bytes are copied; an opaque colour ends the same over anything.
struct BlendCache {
  explicit BlendCache(size_t bytesPerPixel) : below(bytesPerPixel), result(bytesPerPixel) {}
  bool valid = false;
  RGBAColour colour;
  std::vector<uint8_t> below, result;
  bool holds(RGBAColour c, const uint8_t* pixel) const {
    return valid && c.r == colour.r && c.g == colour.g && c.b == colour.b && c.a == colour.a &&
           (c.a == 255 || std::memcmp(pixel, below.data(), below.size()) == 0);
  }
};

// Copies one pixel's bytes over count pixels.
void repeatPixel(uint8_t* to, const uint8_t* pixel, size_t bytesPerPixel, int64_t count) {
  if (bytesPerPixel == 4 && reinterpret_cast<uintptr_t>(to) % alignof(uint32_t) == 0) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    std::fill_n(reinterpret_cast<uint32_t*>(to), count, word);
    return;
  }
  for (int64_t i = 0; i < count; ++i) std::memcpy(to + size_t(i) * bytesPerPixel, pixel, bytesPerPixel);
}

// Paints the colour over the columns [from, to) of a row: each pixel mixed with what it holds
// through the host's own pixel writer, once for each different pixel met; the bytes of the
// others copied from it.
void blendSpan(REALpicture picture, uint8_t* row, int64_t y, int64_t from, int64_t to, RGBAColour colour,
               BlendCache& cache, size_t bytesPerPixel) {
  for (int64_t x = from; x < to; ++x) {
    uint8_t* pixel = row + size_t(x) * bytesPerPixel;
    if (!cache.holds(colour, pixel)) {
      std::memcpy(cache.below.data(), pixel, bytesPerPixel);
      simhost::setPixel(picture, x, y, over(colour, simhost::pixelAt(picture, x, y)));
      std::memcpy(cache.result.data(), pixel, bytesPerPixel);
      cache.colour = colour;
      cache.valid = true;
      if (colour.a != 255) continue;
      // Opaque: every other pixel of the run ends the same.
      repeatPixel(pixel + bytesPerPixel, pixel, bytesPerPixel, to - x - 1);
      return;
    }
    if (colour.a == 255) {
      repeatPixel(pixel, cache.result.data(), bytesPerPixel, to - x);
      return;
    }
    std::memcpy(pixel, cache.result.data(), bytesPerPixel);
  }
}

// The picture drawn with its top left at (x, y) from the context's top left, as a program draws
// one in Draw: it asks the host for the picture's Core Graphics image (cut by the picture's
// mask) and draws that at the picture's size.
void drawPicture(CGContextRef context, const simhost::Value& picture, double x, double y, double contextHeight) {
  using CopyOSHandle = void* (*)(REALpicture, int64_t);
  constexpr int64_t kMacCGImage = 0;
  auto copy = reinterpret_cast<CopyOSHandle>(
      simhost::classOf(picture.object())->findMethod("CopyOSHandle(type As Picture.HandleType) As Ptr"));
  auto* image = copy ? static_cast<CGImageRef>(copy(simhost::pictureHandle(picture), kMacCGImage)) : nullptr;
  if (!image) return;
  const double width = double(CGImageGetWidth(image)), height = double(CGImageGetHeight(image));
  CGContextDrawImage(context, CGRectMake(x, contextHeight - y - height, width, height), image);
  CGImageRelease(image);
}

void fillRect(CGContextRef context, RGBAColour c, double x, double y, double width, double height,
              double contextHeight) {
  CGContextSetRGBFillColor(context, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
  CGContextFillRect(context, CGRectMake(x, contextHeight - y - height, width, height));
}

}  // namespace

void paintPicture(const simhost::Value& value, const Paint& paint) {
  REALpicture picture = simhost::pictureHandle(value);
  const simhost::PictureState& state = simhost::pictureState(picture);
  PixelRows rows(state);
  if (!rows.bytesPerPixel()) return;
  const int64_t width = state.width, height = state.height;
  // An across gradient has a colour per column, and so a cache entry per column.
  std::vector<RGBAColour> columns;
  if (paint.shape == Paint::Shape::Gradient && paint.across)
    for (int64_t x = 0; x < width; ++x) columns.push_back(colourAt(paint, x, 0, width, height));
  std::vector<BlendCache> caches(std::max<size_t>(columns.size(), 1), BlendCache(rows.bytesPerPixel()));
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = rows.row(y);
    if (!row) continue;
    const auto [from, to] = coveredSpan(paint, y, width, height);
    if (columns.empty()) {
      RGBAColour colour = colourAt(paint, 0, y, width, height);
      blendSpan(picture, row, y, from, to, colour, caches[0], rows.bytesPerPixel());
    } else {
      for (int64_t x = from; x < to; ++x)
        blendSpan(picture, row, y, x, x + 1, columns[size_t(x)], caches[size_t(x)], rows.bytesPerPixel());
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
    case Paint::Shape::Picture:
      drawPicture(context, paint.picture, n[0], n[1], height);
      break;
  }
}

}  // namespace scenario

// The headless display: composites the scene in memory, as the window server shows it. The
// desktop colour first, then the windows from the back to the front, each with its alpha value;
// a window with a shadow casts a soft shadow (its own alpha, blurred, darkened and moved down a
// little) before it is drawn. One point is one pixel. A screenshot is that picture as a PNG.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/coregraphics/PixmanImage.h"
#include "platform/display/DisplayBackEnd.h"

namespace {

constexpr int kShadowRadius = 6;        // box blur radius, in pixels
constexpr int kShadowOffsetDown = 4;    // how far the shadow falls below the window
constexpr double kShadowOpacity = 0.4;  // darkness of the shadow under an opaque pixel

int extentOf(double points) {
  if (!(points > 0)) return 0;
  return static_cast<int>(std::min<double>(std::ceil(points), kHeadlessDisplayLargestExtent));
}

// Box blur of an 8-bit plane, in place, along rows then columns.
void boxBlur(std::vector<uint8_t>& plane, int width, int height, int stride, int radius) {
  std::vector<uint8_t> line(static_cast<size_t>(std::max(width, height)));
  int span = 2 * radius + 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &plane[static_cast<size_t>(y) * stride];
    int sum = 0;
    for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < width) ? row[x] : 0;
    for (int x = 0; x < width; ++x) {
      line[x] = static_cast<uint8_t>(sum / span);
      int out = x - radius, in = x + radius + 1;
      sum += (in < width ? row[in] : 0) - (out >= 0 ? row[out] : 0);
    }
    std::copy(line.begin(), line.begin() + width, row);
  }
  for (int x = 0; x < width; ++x) {
    int sum = 0;
    for (int y = -radius; y <= radius; ++y)
      sum += (y >= 0 && y < height) ? plane[static_cast<size_t>(y) * stride + x] : 0;
    for (int y = 0; y < height; ++y) {
      line[y] = static_cast<uint8_t>(sum / span);
      int out = y - radius, in = y + radius + 1;
      sum += (in < height ? plane[static_cast<size_t>(in) * stride + x] : 0) -
             (out >= 0 ? plane[static_cast<size_t>(out) * stride + x] : 0);
    }
    for (int y = 0; y < height; ++y) plane[static_cast<size_t>(y) * stride + x] = line[y];
  }
}

void compositeShadow(pixman_image_t* screen, pixman_image_t* backing, int width, int height, int left, int top,
                     double windowAlpha) {
  int r = kShadowRadius;
  int maskWidth = width + 2 * r, maskHeight = height + 2 * r;
  int stride = (maskWidth + 3) & ~3;
  std::vector<uint8_t> plane(static_cast<size_t>(stride) * maskHeight, 0);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixman_image_get_data(backing));
  int backingStride = pixman_image_get_stride(backing);
  double scale = kShadowOpacity * windowAlpha;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * backingStride);
    uint8_t* out = &plane[static_cast<size_t>(y + r) * stride + r];
    for (int x = 0; x < width; ++x) out[x] = static_cast<uint8_t>(std::lround((row[x] >> 24) * scale));
  }
  boxBlur(plane, maskWidth, maskHeight, stride, r);
  PixmanImage mask(
      pixman_image_create_bits(PIXMAN_a8, maskWidth, maskHeight, reinterpret_cast<uint32_t*>(plane.data()), stride));
  pixman_color_t black = {0, 0, 0, 0xffff};
  PixmanImage shade(pixman_image_create_solid_fill(&black));
  if (!mask || !shade) return;
  pixman_image_composite32(PIXMAN_OP_OVER, shade.get(), mask.get(), screen, 0, 0, 0, 0, left - r,
                           top - r + kShadowOffsetDown, maskWidth, maskHeight);
}

}  // namespace

ScreenImage::Pixel ScreenImage::pixel(int column, int rowFromTop) const {
  if (column < 0 || rowFromTop < 0 || column >= width || rowFromTop >= height) return Pixel();
  const uint8_t* p = &rgba[(static_cast<size_t>(rowFromTop) * width + column) * 4];
  return Pixel{p[0], p[1], p[2], p[3]};
}

ScreenImage::Pixel ScreenImage::pixelAtScreenPoint(CGPoint point) const {
  double column = std::floor(point.x - area.origin.x);
  double rowFromBottom = std::floor(point.y - area.origin.y);
  if (!(column >= 0 && column < width && rowFromBottom >= 0 && rowFromBottom < height)) return Pixel();
  return pixel(static_cast<int>(column), height - 1 - static_cast<int>(rowFromBottom));
}

namespace {

// Every pixel of a window composited over the screen at its place, with its alpha and shadow.
void compositeWindow(pixman_image_t* screen, const DisplayWindow& window, CGRect area) {
  PixmanImage backing(pixman_image_create_bits(PIXMAN_a8r8g8b8, window.width, window.height,
                                               reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(window.pixels)),
                                               static_cast<int>(window.bytesPerRow)));
  if (!backing) return;
  double areaTop = area.origin.y + area.size.height;
  int left = static_cast<int>(std::lround(window.frame.origin.x - area.origin.x));
  int top = static_cast<int>(std::lround(areaTop - (window.frame.origin.y + window.height)));
  double alpha = window.alphaValue;
  if (window.hasShadow) compositeShadow(screen, backing.get(), window.width, window.height, left, top, alpha);
  pixman_color_t fade = {0, 0, 0, static_cast<uint16_t>(std::lround(alpha * 0xffff))};
  PixmanImage mask(pixman_image_create_solid_fill(&fade));
  pixman_image_composite32(PIXMAN_OP_OVER, backing.get(), mask.get(), screen, 0, 0, 0, 0, left, top, window.width,
                           window.height);
}

bool isEmpty(CGRect r) { return !(r.size.width > 0 && r.size.height > 0); }

// The smallest rectangle holding both, an empty one counting for nothing (as NSUnionRect).
CGRect unionRect(CGRect a, CGRect b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  const CGFloat x0 = std::fmin(a.origin.x, b.origin.x), y0 = std::fmin(a.origin.y, b.origin.y);
  const CGFloat x1 = std::fmax(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const CGFloat y1 = std::fmax(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
}

ScreenImage composite(const DisplayScene& scene) {
  ScreenImage result;
  CGRect area{};
  for (CGRect frame : scene.screenFrames) area = unionRect(area, frame);
  result.area = area;
  result.width = extentOf(area.size.width);
  result.height = extentOf(area.size.height);
  if (!result.width || !result.height) return result;

  PixmanImage screen(pixman_image_create_bits(PIXMAN_a8r8g8b8, result.width, result.height, nullptr, 0));
  if (!screen) {
    result.width = result.height = 0;
    return result;
  }
  pixman_color_t desktop = {static_cast<uint16_t>(scene.desktop[0] * 257),
                            static_cast<uint16_t>(scene.desktop[1] * 257),
                            static_cast<uint16_t>(scene.desktop[2] * 257), 0xffff};
  pixman_box32_t all = {0, 0, result.width, result.height};
  pixman_image_fill_boxes(PIXMAN_OP_SRC, screen.get(), &desktop, 1, &all);
  for (const DisplayWindow& window : scene.windows) {
    if (window.pixels && window.width > 0 && window.height > 0) compositeWindow(screen.get(), window, area);
  }

  result.rgba.resize(static_cast<size_t>(result.width) * result.height * 4);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixman_image_get_data(screen.get()));
  int stride = pixman_image_get_stride(screen.get());
  for (int y = 0; y < result.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * stride);
    uint8_t* out = &result.rgba[static_cast<size_t>(y) * result.width * 4];
    for (int x = 0; x < result.width; ++x) {
      uint32_t p = row[x];
      out[4 * x + 0] = static_cast<uint8_t>(p >> 16);
      out[4 * x + 1] = static_cast<uint8_t>(p >> 8);
      out[4 * x + 2] = static_cast<uint8_t>(p);
      out[4 * x + 3] = static_cast<uint8_t>(p >> 24);
    }
  }
  return result;
}

// A failed write is answered as false, for the caller to report; libpng's own handlers would
// also print it on standard error.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here; only plain values live in this frame.
bool writePNGRows(FILE* file, png_bytep* rows, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writePNG(const ScreenImage& image, const std::string& path) {
  if (!image.width || !image.height) return false;
  // PNG stores colour unpremultiplied.
  std::vector<uint8_t> straight(image.rgba);
  for (size_t i = 0; i < straight.size(); i += 4) {
    unsigned a = straight[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      straight[i + c] = a ? static_cast<uint8_t>(std::min(255u, (straight[i + c] * 255u + a / 2) / a)) : 0;
    }
  }
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[y] = &straight[static_cast<size_t>(y) * image.width * 4];
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = writePNGRows(file, rows.data(), image.width, image.height);
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

class HeadlessDisplay : public DisplayBackEnd {
 public:
  ScreenImage present(const DisplayScene& scene) override { return composite(scene); }
  bool writeScreenshot(const DisplayScene& scene, const std::string& path) override {
    return writePNG(composite(scene), path);
  }
};

}  // namespace

DisplayBackEnd& headlessDisplay() {
  // Never destroyed: the window server may show the screen while the process exits.
  static HeadlessDisplay* display = new HeadlessDisplay();
  return *display;
}

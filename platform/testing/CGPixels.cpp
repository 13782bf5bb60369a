// One pixel of a bitmap context or an image, read from Core Graphics' private state through
// the same pixman source its drawing reads.
#include "platform/testing/CGPixels.h"

#include <cstring>

#include "platform/coregraphics/CGPrivate.h"

namespace {

CGPixelRGBA readPixel(pixman_image_t* source, size_t x, size_t row) {
  uint32_t word = 0;  // a8b8g8r8: bytes R, G, B, A in memory
  PixmanImage one(pixman_image_create_bits(PIXMAN_a8b8g8r8, 1, 1, &word, 4));
  if (!source || !one) return CGPixelRGBA{0, 0, 0, 0};
  pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, one.get(), static_cast<int>(x), static_cast<int>(row), 0, 0,
                           0, 0, 1, 1);
  CGPixelRGBA p;
  std::memcpy(&p, &word, 4);
  return p;
}

}  // namespace

CGPixelRGBA CGImageGetPixel(CGImageRef image, size_t x, size_t row) {
  if (!image || x >= CGState(image)->width || row >= CGState(image)->height) return CGPixelRGBA{0, 0, 0, 0};
  PixmanImage source = CGImageMakePixmanSource(image);
  return readPixel(source.get(), x, row);
}

CGPixelRGBA CGBitmapContextGetPixel(CGContextRef context, size_t x, size_t row) {
  if (!context) return CGPixelRGBA{0, 0, 0, 0};
  CGContextSettlePixels(CGState(context));
  const CGContextPrivate* s = CGState(context);
  if (x >= s->width || row >= s->height) return CGPixelRGBA{0, 0, 0, 0};
  PixmanImage source = CGMakePixmanSource(s->layout, s->data, s->width, s->height, s->bytesPerRow);
  return readPixel(source.get(), x, row);
}

// Images over data providers, masked images, and the pixman sources that drawing reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/coregraphics/CGPrivate.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(CGImage, NSObject)

CGImage* CGImage::initWithProvider(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                                   CGDataProviderRef provider) {
  CGPixelLayout layout;
  size_t needed = 0;
  if (!provider || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      !CGFindPixelLayout(bitsPerComponent, bitsPerPixel, space, bitmapInfo, false, &layout) ||
      bytesPerRow < layout.bytesPerRowFor(width) || !CGNeededBytes(layout, width, height, bytesPerRow, &needed) ||
      provider->size() < needed) {
    release();
    return nil;
  }
  auto* state = new CGImagePrivate();
  static_cast<CGRaster&>(*state) = CGRaster{width, height, bytesPerRow, bitmapInfo, layout, objc_retain(space)};
  state->provider = objc_retain(provider);
  state_ = state;
  return this;
}

CGImage* CGImage::initWithImageAndMask(CGImageRef image, CGImageRef mask) {
  if (!image || !mask || !mask->state()->layout.hasColour || image->state()->width != mask->state()->width ||
      image->state()->height != mask->state()->height) {
    release();
    return nil;
  }
  // The masked image describes itself as premultiplied ARGB in one little-endian word, the
  // form in which it is drawn.
  const CGImagePrivate* base = image->state();
  const CGBitmapInfo info = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
  CGPixelLayout layout;
  CGFindPixelLayout(8, 32, base->space, info, false, &layout);
  auto* state = new CGImagePrivate();
  static_cast<CGRaster&>(*state) =
      CGRaster{base->width, base->height, base->width * 4, info, layout, objc_retain(base->space)};
  state->maskedImage = objc_retain(image);
  state->mask = objc_retain(mask);
  state_ = state;
  return this;
}

void CGImage::dealloc() {
  if (state_) {
    objc_release(state_->space);
    objc_release(state_->provider);
    objc_release(state_->maskedImage);
    objc_release(state_->mask);
    delete state_;
    state_ = nullptr;
  }
  CxxObject::dealloc();
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         CGColorSpaceRef space, CGBitmapInfo bitmapInfo, CGDataProviderRef provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent) {
  if (decode) return nullptr;  // decode arrays are not supported
  return CGImage::alloc()->initWithProvider(width, height, bitsPerComponent, bitsPerPixel, bytesPerRow, space,
                                            bitmapInfo, provider);
}

CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask) {
  if (!image || !mask) return nullptr;
  return CGImage::alloc()->initWithImageAndMask(image, mask);
}

size_t CGImageGetWidth(CGImageRef i) { return i ? i->state()->width : 0; }
size_t CGImageGetHeight(CGImageRef i) { return i ? i->state()->height : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef i) { return i ? i->state()->layout.bitsPerComponent : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef i) { return i ? i->state()->layout.bitsPerPixel : 0; }
size_t CGImageGetBytesPerRow(CGImageRef i) { return i ? i->state()->bytesPerRow : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef i) { return i ? i->state()->alphaInfo() : kCGImageAlphaNone; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef i) { return i ? i->state()->bitmapInfo : 0; }
CGColorSpaceRef CGImageGetColorSpace(CGImageRef i) { return i ? i->state()->space : nullptr; }
CGDataProviderRef CGImageGetDataProvider(CGImageRef i) { return i ? i->state()->provider : nullptr; }
CGImageRef CGImageRetain(CGImageRef i) { return objc_retain(i); }
void CGImageRelease(CGImageRef i) { objc_release(i); }

namespace {

// A pixman image over the memory when pixman can address it in place (4-byte aligned rows and
// start), otherwise over an aligned copy that the image owns.
PixmanImage rawImage(pixman_format_code_t format, const void* data, size_t width, size_t height, size_t bytesPerRow) {
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  if (bytesPerRow % 4 == 0 && reinterpret_cast<uintptr_t>(data) % 4 == 0 && bytesPerRow <= INT32_MAX) {
    return PixmanImage(pixman_image_create_bits(format, w, h, static_cast<uint32_t*>(const_cast<void*>(data)),
                                                static_cast<int>(bytesPerRow)));
  }
  PixmanImage copy(pixman_image_create_bits(format, w, h, nullptr, 0));
  if (!copy) return copy;
  auto* out = reinterpret_cast<uint8_t*>(pixman_image_get_data(copy.get()));
  const size_t stride = static_cast<size_t>(pixman_image_get_stride(copy.get()));
  const size_t rowBytes = (width * PIXMAN_FORMAT_BPP(format) + 7) / 8;
  for (size_t y = 0; y < height; ++y)
    std::memcpy(out + y * stride, static_cast<const uint8_t*>(data) + y * bytesPerRow, rowBytes);
  return copy;
}

}  // namespace

PixmanImage CGMakePixmanSource(const CGPixelLayout& layout, const void* data, size_t width, size_t height,
                               size_t bytesPerRow) {
  if (!data || width == 0 || height == 0) return nullptr;
  PixmanImage raw = rawImage(layout.format, data, width, height, bytesPerRow);
  if (!raw || !layout.straightAlpha) return raw;
  // Straight alpha: the colour (alpha ignored) through the alpha (as the mask) gives the
  // premultiplied pixels.
  PixmanImage colour(pixman_image_create_bits(layout.opaqueFormat, static_cast<int>(width), static_cast<int>(height),
                                              pixman_image_get_data(raw.get()), pixman_image_get_stride(raw.get())));
  PixmanImage out(
      pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(width), static_cast<int>(height), nullptr, 0));
  if (!colour || !out) return nullptr;
  pixman_image_composite32(PIXMAN_OP_SRC, colour.get(), raw.get(), out.get(), 0, 0, 0, 0, 0, 0, static_cast<int>(width),
                           static_cast<int>(height));
  return out;
}

PixmanImage CGImageMakePixmanSource(CGImageRef image) {
  if (!image) return nullptr;
  const CGImagePrivate* s = image->state();
  if (!s->maskedImage) {
    return CGMakePixmanSource(s->layout, s->provider->bytes(), s->width, s->height, s->bytesPerRow);
  }
  const int w = static_cast<int>(s->width), h = static_cast<int>(s->height);
  PixmanImage colour = CGImageMakePixmanSource(s->maskedImage);
  // The mask's red, as stored (its alpha not used), becomes the alpha of a normalised copy
  // read as RGBA words; the inverse of that alpha is the coverage.
  const CGImagePrivate* m = s->mask->state();
  PixmanImage maskBase =
      m->maskedImage ? CGImageMakePixmanSource(s->mask)
                     : rawImage(m->layout.opaqueFormat, m->provider->bytes(), m->width, m->height, m->bytesPerRow);
  PixmanImage normalised(pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, nullptr, 0));
  PixmanImage coverage(pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0));
  PixmanImage out(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0));
  if (!colour || !maskBase || !normalised || !coverage || !out) return nullptr;
  pixman_image_composite32(PIXMAN_OP_SRC, maskBase.get(), nullptr, normalised.get(), 0, 0, 0, 0, 0, 0, w, h);
  PixmanImage redAsAlpha(pixman_image_create_bits(PIXMAN_r8g8b8a8, w, h, pixman_image_get_data(normalised.get()),
                                                  pixman_image_get_stride(normalised.get())));
  if (!redAsAlpha) return nullptr;
  const pixman_color_t opaque = {0, 0, 0, 0xFFFF};
  const pixman_box32_t all = {0, 0, w, h};
  pixman_image_fill_boxes(PIXMAN_OP_SRC, coverage.get(), &opaque, 1, &all);
  pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, redAsAlpha.get(), nullptr, coverage.get(), 0, 0, 0, 0, 0, 0, w, h);
  pixman_image_composite32(PIXMAN_OP_SRC, colour.get(), coverage.get(), out.get(), 0, 0, 0, 0, 0, 0, w, h);
  return out;
}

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
  if (!image || x >= image->state()->width || row >= image->state()->height) return CGPixelRGBA{0, 0, 0, 0};
  PixmanImage source = CGImageMakePixmanSource(image);
  return readPixel(source.get(), x, row);
}

CGPixelRGBA CGBitmapContextGetPixel(CGContextRef context, size_t x, size_t row) {
  if (!context) return CGPixelRGBA{0, 0, 0, 0};
  CGContextSettlePixels(context->state());
  const CGContextPrivate* s = context->state();
  if (x >= s->width || row >= s->height) return CGPixelRGBA{0, 0, 0, 0};
  PixmanImage source = CGMakePixmanSource(s->layout, s->data, s->width, s->height, s->bytesPerRow);
  return readPixel(source.get(), x, row);
}

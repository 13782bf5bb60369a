// Images over data providers, masked images, and the pixman sources that drawing reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/coregraphics/CGPrivate.h"

namespace {

// Gives back what the creators below retained: the colour space for both kinds of image, the
// provider for a plain one, the two source images for a masked one. A new retained field needs its
// release here.
void releaseImage(CGImagePrivate& image) {
  CGColorSpaceRelease(image.space);
  CGDataProviderRelease(image.provider);
  CGImageRelease(image.maskedImage);
  CGImageRelease(image.mask);
}

// Set by the constructor function below and read by both creators, so no image can be made before
// that has run.
Class imageClass = Nil;

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerCGImage() {
  imageClass = CGRegisterClass<kCGImageState, &releaseImage>("CGImage");
}

CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                         CGColorSpaceRef space, CGBitmapInfo bitmapInfo, CGDataProviderRef provider,
                         const CGFloat* decode, bool shouldInterpolate, CGColorRenderingIntent intent) {
  if (decode) return nullptr;  // decode arrays are not supported
  CGPixelLayout layout;
  size_t needed = 0;
  // The order matters: the layout is filled in before the row length and byte count are worked out
  // from it. The size limit lets width and height later be cast to int for pixman. The last row
  // needs only its pixels: 10 by 3 at 32 bits with 64 bytes per row needs 2 * 64 + 40 = 168 bytes.
  if (!provider || width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      !CGFindPixelLayout(bitsPerComponent, bitsPerPixel, space, bitmapInfo, false, &layout) ||
      bytesPerRow < layout.bytesPerRowFor(width) || !CGNeededBytes(layout, width, height, bytesPerRow, &needed) ||
      CGState(provider)->size < needed) {
    return nullptr;
  }
  // Nothing is created or retained until every check has passed, so the early return has nothing
  // to undo.
  CGImageRef image = CGCreateObject<CGImageRef>(imageClass, kCGImageState);
  CGImagePrivate* state = CGState(image);
  // Assigns only the raster base of the state and leaves the image's own fields alone. The retain
  // on the space is balanced in releaseImage.
  static_cast<CGRaster&>(*state) = CGRaster{width, height, bytesPerRow, bitmapInfo, layout, CGColorSpaceRetain(space)};
  // The pixels are not copied; they stay in the provider's memory, which this reference keeps
  // alive.
  state->provider = CGDataProviderRetain(provider);
  return image;
}

// Composes no pixels: it records the two images, and CGImageMakePixmanSource combines them each
// time a source is asked for.
CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask) {
  if (!image || !mask) return nullptr;
  const CGImagePrivate* base = CGState(image);
  const CGImagePrivate* cut = CGState(mask);
  // The mask needs colour because its red channel is what gets read, and equal sizes because the
  // two are combined pixel by pixel without scaling.
  if (!cut->layout.hasColour || base->width != cut->width || base->height != cut->height) return nullptr;
  // The masked image describes itself as premultiplied ARGB in one little-endian word, the
  // form in which it is drawn.
  const CGBitmapInfo info = static_cast<CGBitmapInfo>(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Little;
  CGPixelLayout layout;
  CGFindPixelLayout(8, 32, base->space, info, false, &layout);
  CGImageRef masked = CGCreateObject<CGImageRef>(imageClass, kCGImageState);
  CGImagePrivate* state = CGState(masked);
  static_cast<CGRaster&>(*state) =
      CGRaster{base->width, base->height, base->width * 4, info, layout, CGColorSpaceRetain(base->space)};
  // A set maskedImage is what marks the image as masked when it is drawn.
  state->maskedImage = CGImageRetain(image);
  state->mask = CGImageRetain(mask);
  return masked;
}

size_t CGImageGetWidth(CGImageRef i) { return i ? CGState(i)->width : 0; }
size_t CGImageGetHeight(CGImageRef i) { return i ? CGState(i)->height : 0; }
size_t CGImageGetBitsPerComponent(CGImageRef i) { return i ? CGState(i)->layout.bitsPerComponent : 0; }
size_t CGImageGetBitsPerPixel(CGImageRef i) { return i ? CGState(i)->layout.bitsPerPixel : 0; }
size_t CGImageGetBytesPerRow(CGImageRef i) { return i ? CGState(i)->bytesPerRow : 0; }
CGImageAlphaInfo CGImageGetAlphaInfo(CGImageRef i) { return i ? CGState(i)->alphaInfo() : kCGImageAlphaNone; }
CGBitmapInfo CGImageGetBitmapInfo(CGImageRef i) { return i ? CGState(i)->bitmapInfo : 0; }
// This getter and the next hand out the image's own reference without a retain, so a caller that
// outlives the image must retain the result.
CGColorSpaceRef CGImageGetColorSpace(CGImageRef i) { return i ? CGState(i)->space : nullptr; }
CGDataProviderRef CGImageGetDataProvider(CGImageRef i) { return i ? CGState(i)->provider : nullptr; }
CGImageRef CGImageRetain(CGImageRef i) { return CGRetainObject(i); }
void CGImageRelease(CGImageRef i) { CGReleaseObject(i); }

namespace {

// A pixman image over the memory when pixman can address it in place (4-byte aligned rows and
// start), otherwise over an aligned copy that the image owns.
PixmanImage rawImage(pixman_format_code_t format, const void* data, size_t width, size_t height, size_t bytesPerRow) {
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // pixman takes the bits as 32-bit words and the stride as an int, which gives the three
  // conditions. An image made this way borrows the memory, so the data must outlive it.
  if (bytesPerRow % 4 == 0 && reinterpret_cast<uintptr_t>(data) % 4 == 0 && bytesPerRow <= INT32_MAX) {
    return PixmanImage(pixman_image_create_bits(format, w, h, static_cast<uint32_t*>(const_cast<void*>(data)),
                                                static_cast<int>(bytesPerRow)));
  }
  // With no bits given, pixman allocates them and picks its own stride, which can differ from
  // bytesPerRow.
  PixmanImage copy(pixman_image_create_bits(format, w, h, nullptr, 0));
  if (!copy) return copy;
  auto* out = reinterpret_cast<uint8_t*>(pixman_image_get_data(copy.get()));
  const size_t stride = static_cast<size_t>(pixman_image_get_stride(copy.get()));
  // Copies only the pixels of a row, since the source may end right after the last pixel. Five
  // pixels of 24 bits take 15 bytes, while pixman's rows are 16 bytes long.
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
  // Such a result may still point into the caller's data, while the straight-alpha path below
  // returns an image with its own pixels.
  if (!raw || !layout.straightAlpha) return raw;
  // Straight alpha: the colour (alpha ignored) through the alpha (as the mask) gives the
  // premultiplied pixels.
  PixmanImage colour(pixman_image_create_bits(layout.opaqueFormat, static_cast<int>(width), static_cast<int>(height),
                                              pixman_image_get_data(raw.get()), pixman_image_get_stride(raw.get())));
  PixmanImage out(
      pixman_image_create_bits(PIXMAN_a8r8g8b8, static_cast<int>(width), static_cast<int>(height), nullptr, 0));
  if (!colour || !out) return nullptr;
  // The opaque view reads alpha as full, so each channel is scaled once by the stored alpha: red
  // 200 with alpha 128 becomes about 100, and the result's alpha is 128.
  pixman_image_composite32(PIXMAN_OP_SRC, colour.get(), raw.get(), out.get(), 0, 0, 0, 0, 0, 0, static_cast<int>(width),
                           static_cast<int>(height));
  return out;
}

PixmanImage CGImageMakePixmanSource(CGImageRef image) {
  if (!image) return nullptr;
  const CGImagePrivate* s = CGState(image);
  if (!s->maskedImage) {
    return CGMakePixmanSource(s->layout, CGState(s->provider)->data, s->width, s->height, s->bytesPerRow);
  }
  const int w = static_cast<int>(s->width), h = static_cast<int>(s->height);
  // Recurses, so an image that is itself masked arrives here already composed and premultiplied.
  PixmanImage colour = CGImageMakePixmanSource(s->maskedImage);
  // The mask's red, as stored (its alpha not used), becomes the alpha of a normalised copy
  // read as RGBA words; the inverse of that alpha is the coverage.
  const CGImagePrivate* m = CGState(s->mask);
  // A masked mask is composed first, so its red already includes the effect of its own mask. A
  // plain one is read through the opaque format, which keeps its stored alpha from counting.
  PixmanImage maskBase = m->maskedImage ? CGImageMakePixmanSource(s->mask)
                                        : rawImage(m->layout.opaqueFormat, CGState(m->provider)->data, m->width,
                                                   m->height, m->bytesPerRow);
  PixmanImage normalised(pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, nullptr, 0));
  PixmanImage coverage(pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0));
  PixmanImage out(pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0));
  // One check covers all five images, and those that were made are freed on return by their
  // owners.
  if (!colour || !maskBase || !normalised || !coverage || !out) return nullptr;
  pixman_image_composite32(PIXMAN_OP_SRC, maskBase.get(), nullptr, normalised.get(), 0, 0, 0, 0, 0, 0, w, h);
  // Shares the memory of normalised, where red sits in the low byte of each word; this format
  // calls that same byte alpha. Normalised must be filled before this view is read, and must
  // outlive it.
  PixmanImage redAsAlpha(pixman_image_create_bits(PIXMAN_r8g8b8a8, w, h, pixman_image_get_data(normalised.get()),
                                                  pixman_image_get_stride(normalised.get())));
  if (!redAsAlpha) return nullptr;
  const pixman_color_t opaque = {0, 0, 0, 0xFFFF};
  const pixman_box32_t all = {0, 0, w, h};
  // The next step multiplies what is already in coverage, so it has to start out full.
  pixman_image_fill_boxes(PIXMAN_OP_SRC, coverage.get(), &opaque, 1, &all);
  // Scales coverage by one minus the source alpha: mask red 0 leaves 255, red 64 leaves 191 and
  // red 255 leaves 0, so white in the mask hides the image.
  pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, redAsAlpha.get(), nullptr, coverage.get(), 0, 0, 0, 0, 0, 0, w, h);
  // Multiplies all four channels by the coverage, which keeps the result premultiplied: an opaque
  // pixel under coverage 191 ends with alpha 191.
  pixman_image_composite32(PIXMAN_OP_SRC, colour.get(), coverage.get(), out.get(), 0, 0, 0, 0, 0, 0, w, h);
  return out;
}

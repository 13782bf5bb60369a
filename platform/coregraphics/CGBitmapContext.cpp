// Bitmap contexts over caller or own memory, and their queries.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/coregraphics/CGPrivate.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(CGContext, NSObject)

CGContext* CGContext::initBitmap(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
                                 CGColorSpaceRef space, CGBitmapInfo bitmapInfo) {
  CGPixelLayout layout;
  const bool ok = width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX;
  size_t bitsPerPixel = 0;
  if (ok) {
    // The bits per pixel follow from the components and the alpha info.
    const CGImageAlphaInfo alpha = bitmapInfo & kCGBitmapAlphaInfoMask;
    if (alpha == kCGImageAlphaOnly)
      bitsPerPixel = bitsPerComponent;
    else if (bitsPerComponent == 5)
      bitsPerPixel = 16;
    else
      bitsPerPixel = 4 * bitsPerComponent;
  }
  if (!ok || !CGFindPixelLayout(bitsPerComponent, bitsPerPixel, space, bitmapInfo, true, &layout)) {
    release();
    return nil;
  }
  const size_t minimumRow = layout.bytesPerRowFor(width);
  if (bytesPerRow == 0) bytesPerRow = (minimumRow + 3) / 4 * 4;
  size_t total = 0;
  // pixman addresses whole words: rows and memory must be aligned to 4 bytes.
  if (bytesPerRow < minimumRow || bytesPerRow % 4 != 0 || bytesPerRow > INT32_MAX ||
      reinterpret_cast<uintptr_t>(data) % 4 != 0 || __builtin_mul_overflow(bytesPerRow, height, &total)) {
    release();
    return nil;
  }
  auto* state = new CGContextPrivate();
  // The caller of memory it gave may write there at any time.
  state->memoryHandedOut = data != nullptr;
  if (!data) {
    state->ownedData = std::calloc(total, 1);
    if (!state->ownedData) {
      delete state;
      release();
      return nil;
    }
    data = state->ownedData;
  }
  state->data = data;
  static_cast<CGRaster&>(*state) = CGRaster{width, height, bytesPerRow, bitmapInfo, layout, objc_retain(space)};
  state->gstate.clip = CGDeviceBox{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  state_ = state;
  return this;
}

void CGContext::dealloc() {
  if (state_) {
    objc_release(state_->space);
    std::free(state_->ownedData);
    delete state_;
    state_ = nullptr;
  }
  CxxObject::dealloc();
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
                                   CGColorSpaceRef space, uint32_t bitmapInfo) {
  return CGContext::alloc()->initBitmap(data, width, height, bitsPerComponent, bytesPerRow, space, bitmapInfo);
}

void CGContextSettlePixels(CGContextPrivate* c) {
  if (!c->clearPending) return;
  c->clearPending = false;
  // The pixels only: drawing never writes the rest of a row.
  const size_t pixelBytes = c->layout.bytesPerRowFor(c->width);
  auto* row = static_cast<uint8_t*>(c->data);
  for (size_t y = 0; y < c->height; ++y, row += c->bytesPerRow) std::memset(row, 0, pixelBytes);
}

void* CGBitmapContextGetData(CGContextRef c) {
  if (!c) return nullptr;
  CGContextSettlePixels(c->state());
  // The caller may write anywhere from now on.
  c->state()->memoryHandedOut = true;
  c->state()->knownClear = false;
  return c->state()->data;
}

const void* CGBitmapContextPixelsForReading(CGContextRef c) {
  if (!c) return nullptr;
  CGContextSettlePixels(c->state());
  return c->state()->data;
}
size_t CGBitmapContextGetWidth(CGContextRef c) { return c ? c->state()->width : 0; }
size_t CGBitmapContextGetHeight(CGContextRef c) { return c ? c->state()->height : 0; }
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) { return c ? c->state()->layout.bitsPerComponent : 0; }
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) { return c ? c->state()->layout.bitsPerPixel : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) { return c ? c->state()->bytesPerRow : 0; }
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c) { return c ? c->state()->alphaInfo() : kCGImageAlphaNone; }
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) { return c ? c->state()->bitmapInfo : 0; }
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c) { return c ? c->state()->space : nullptr; }

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
  if (!c) return nullptr;
  CGContextSettlePixels(c->state());
  const CGContextPrivate* s = c->state();
  CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(s->data, s->bytesPerRow * s->height);
  if (!provider) return nullptr;
  CGImageRef image =
      CGImageCreate(s->width, s->height, s->layout.bitsPerComponent, s->layout.bitsPerPixel, s->bytesPerRow, s->space,
                    s->bitmapInfo, provider, nullptr, true, kCGRenderingIntentDefault);
  CGDataProviderRelease(provider);
  return image;
}

CGContextRef CGContextRetain(CGContextRef c) { return objc_retain(c); }
void CGContextRelease(CGContextRef c) { objc_release(c); }

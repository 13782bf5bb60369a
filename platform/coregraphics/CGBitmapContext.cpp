// Bitmap contexts over caller or own memory, and their queries.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/coregraphics/CGBitmapContextReading.h"
#include "platform/coregraphics/CGPrivate.h"

namespace {

// ownedData is null when the caller supplied the memory, and free ignores null, so only memory
// allocated by CGBitmapContextCreate is freed. The colour space release balances the retain made
// there.
void releaseContext(CGContextPrivate& context) {
  CGColorSpaceRelease(context.space);
  std::free(context.ownedData);
}

Class contextClass = Nil;

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerCGContext() {
  contextClass = CGRegisterClass<kCGContextState, &releaseContext>("CGContext");
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow,
                                   CGColorSpaceRef space, uint32_t bitmapInfo) {
  CGPixelLayout layout;
  // Sizes are later narrowed to int32_t for the clip box and to int for pixman, hence the upper
  // limit.
  const bool ok = width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX;
  size_t bitsPerPixel = 0;
  if (ok) {
    // The bits per pixel follow from the components and the alpha info.
    const auto alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
    if (alpha == kCGImageAlphaOnly)
      bitsPerPixel = bitsPerComponent;
    else if (bitsPerComponent == 5)
      bitsPerPixel = 16;
    else
      bitsPerPixel = 4 * bitsPerComponent;
  }
  if (!ok || !CGFindPixelLayout(bitsPerComponent, bitsPerPixel, space, bitmapInfo, true, &layout)) return nullptr;
  const size_t minimumRow = layout.bytesPerRowFor(width);
  // Rounds up to a multiple of 4: a minimum of 6 bytes gives rows of 8.
  if (bytesPerRow == 0) bytesPerRow = (minimumRow + 3) / 4 * 4;
  size_t total = 0;
  // pixman addresses whole words: rows and memory must be aligned to 4 bytes.
  if (bytesPerRow < minimumRow || bytesPerRow % 4 != 0 || bytesPerRow > INT32_MAX ||
      reinterpret_cast<uintptr_t>(data) % 4 != 0 || __builtin_mul_overflow(bytesPerRow, height, &total)) {
    return nullptr;
  }
  // The caller of memory it gave may write there at any time.
  const bool memoryHandedOut = data != nullptr;
  void* owned = data ? nullptr : std::calloc(total, 1);
  if (!data && !owned) return nullptr;
  // Every failure return lies above this point, before the object exists or the colour space is
  // retained, so none has anything to undo.
  CGContextRef context = CGCreateObject<CGContextRef>(contextClass, kCGContextState);
  CGContextPrivate* state = CGState(context);
  static_cast<CGRaster&>(*state) = CGRaster{width, height, bytesPerRow, bitmapInfo, layout, CGColorSpaceRetain(space)};
  state->ownedData = owned;
  state->data = data ? data : owned;
  state->memoryHandedOut = memoryHandedOut;
  // The clip starts as the whole bitmap. Drawing intersects its boxes with the clip, which keeps
  // writes inside the memory.
  state->gstate.clip = CGDeviceBox{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return context;
}

// Writes the zeros that a whole-bitmap clear in CGDrawing.cpp left pending. It must run before
// pixels are read or partly drawn over; otherwise old content shows through.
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
  // Settling comes before the pointer is handed out, since a later settle would wipe what the
  // caller wrote. Once memoryHandedOut is set, fillSolid no longer defers clears.
  CGContextSettlePixels(CGState(c));
  // The caller may write anywhere from now on.
  CGState(c)->memoryHandedOut = true;
  CGState(c)->knownClear = false;
  return CGState(c)->data;
}

// Leaves knownClear and memoryHandedOut alone, so later clears can still be deferred. Such a clear
// does not show through a pointer kept from earlier, so readers should ask again for each read.
CGBitmapContextPixels CGBitmapContextPixelsForReading(CGContextRef c) {
  if (!c) return CGBitmapContextPixels();
  CGContextPrivate* s = CGState(c);
  CGContextSettlePixels(s);
  return CGBitmapContextPixels{s->data, s->width, s->height, s->bytesPerRow};
}
size_t CGBitmapContextGetWidth(CGContextRef c) { return c ? CGState(c)->width : 0; }
size_t CGBitmapContextGetHeight(CGContextRef c) { return c ? CGState(c)->height : 0; }
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c) { return c ? CGState(c)->layout.bitsPerComponent : 0; }
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c) { return c ? CGState(c)->layout.bitsPerPixel : 0; }
size_t CGBitmapContextGetBytesPerRow(CGContextRef c) { return c ? CGState(c)->bytesPerRow : 0; }
CGImageAlphaInfo CGBitmapContextGetAlphaInfo(CGContextRef c) { return c ? CGState(c)->alphaInfo() : kCGImageAlphaNone; }
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c) { return c ? CGState(c)->bitmapInfo : 0; }
// The reference is not retained for the caller; the context keeps its own until it is released.
CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef c) { return c ? CGState(c)->space : nullptr; }

CGImageRef CGBitmapContextCreateImage(CGContextRef c) {
  if (!c) return nullptr;
  CGContextSettlePixels(CGState(c));
  const CGContextPrivate* s = CGState(c);
  // The provider gets a copy, so later drawing does not change the image. The product cannot
  // overflow, because creation checked it.
  CGDataProviderRef provider = CGDataProviderCreateWithCopyOfData(s->data, s->bytesPerRow * s->height);
  if (!provider) return nullptr;
  CGImageRef image =
      CGImageCreate(s->width, s->height, s->layout.bitsPerComponent, s->layout.bitsPerPixel, s->bytesPerRow, s->space,
                    s->bitmapInfo, provider, nullptr, true, kCGRenderingIntentDefault);
  // Drops this function's own reference, whether or not the image was made.
  CGDataProviderRelease(provider);
  return image;
}

CGContextRef CGContextRetain(CGContextRef c) { return CGRetainObject(c); }
void CGContextRelease(CGContextRef c) { CGReleaseObject(c); }

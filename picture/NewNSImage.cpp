#include "picture/NewNSImage.h"

#include <AppKit/AppKit.h>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/FreeLater.h"
#include "hostapi/Globals.h"
#include "picture/PictureCGImage.h"
#include "picture/PictureEditor.h"
#include "picture/PictureHelpers.h"
#include "picture/PictureHostInterface.h"
#include "picture/PixelConversion.h"
#include "picture/PixelKernels.h"
#include "picture/RowBands.h"

namespace {

BitmapTarget targetOf(NSBitmapImageRep* rep) {
  return BitmapTarget{rep->bitmapData(), static_cast<size_t>(rep->bytesPerRow()),
                      static_cast<size_t>(rep->bitsPerPixel() / 8)};
}

// The readers' cursors walk the rows the bands converted, as a row loop moves them, so that
// what they note on the way (a row out of range, a missing row) is noted on this thread.
void walkRows(int64_t height, PictureReader& pixels, PictureReader* maskPixels) {
  for (int64_t y = 0; y < height; ++y) {
    pixels.AddPixelRow();
    if (maskPixels) maskPixels->AddPixelRow();
  }
}

// An autoreleased representation with its own buffer, rows and pixel size of its choosing; nil
// when Cocoa makes none. Without a bitmap format the samples are R, G, B (, A) with alpha
// premultiplied.
NSBitmapImageRep* newRepresentation(int64_t width, int64_t height, bool alpha) {
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithBitmapDataPlanes(
      nullptr, width, height, 8, alpha ? 4 : 3, alpha ? YES : NO, NO, NSCalibratedRGBColorSpace, 0, 0);
  return objc_autorelease(rep);
}

// Path A: the picture's colour cut by the mask. Both readers close on every way out.
NSImage* composeMasked(REALpicture picture, REALpicture mask) {
  PictureReader pixels, maskPixels;
  QLX_DEBUG("GetPictureReader picture...");
  if (!pixels.GetPictureReader(picture)) return nil;
  QLX_DEBUG("GetPictureReader mask...");
  if (!maskPixels.GetPictureReader(mask)) return nil;
  const int64_t w = pixels.Width(), h = pixels.Height();
  QLX_DEBUG("width", static_cast<long long>(w));
  QLX_DEBUG("height", static_cast<long long>(h));
  // Neither scaled nor cropped: a mask of another size is refused.
  if (maskPixels.Width() != w || maskPixels.Height() != h) return nil;
  NSBitmapImageRep* rep = newRepresentation(w, h, true);
  if (!rep) return nil;
  const BitmapTarget target = targetOf(rep);
  const size_t width = static_cast<size_t>(w), height = static_cast<size_t>(h > 0 ? h : 0);
  const PixelRows picturePixels = RowsOf(pixels), maskRows = RowsOf(maskPixels);
  const size_t touched = TouchedBytes(target, width, height, 2);
  const MaskedConversion conversion{
      picturePixels, maskRows, target, width, height,
      MaskedRowKernelFor(ActivePixelKernels(), picturePixels.kind(), maskRows.kind(), target.bytesPerPixel, touched)};
  ComposeMaskedRows(conversion, ConversionBands(height, touched));
  walkRows(h, pixels, &maskPixels);
  NSImage* image = NSImage::alloc()->initWithSize(NSMakeSize(static_cast<double>(w), static_cast<double>(h)));
  if (image) image->addRepresentation(rep);
  return image;
}

// Path B: the host's native image, which the caller gets its own reference to.
NSImage* nativeImage(REALpicture picture) {
  QLX_DEBUG("CopyPictureOSHandleNSImage...");
  auto* image = static_cast<NSImage*>(CopyPictureOSHandle(picture, kHandleTypeNSImage));
  QLX_DEBUG("NSImage", static_cast<void*>(image));
  return objc_retain(image);
}

// Path C: the host's Core Graphics image in a representation of its own.
NSImage* imageOfCGImage(REALpicture picture) {
  QLX_DEBUG("MyREALCopyPictureCGImage...");
  CGImageRef cg = MyREALCopyPictureCGImage(picture);
  if (!cg) return nil;
  const size_t w = CGImageGetWidth(cg), h = CGImageGetHeight(cg);
  QLX_DEBUG("w", static_cast<unsigned long>(w));
  QLX_DEBUG("h", static_cast<unsigned long>(h));
  NSBitmapImageRep* rep = objc_autorelease(NSBitmapImageRep::alloc()->initWithCGImage(cg));
  CGImageRelease(cg);
  // An image without the representation would show nothing: the pixel paths are tried instead.
  if (!rep) return nil;
  NSImage* image = NSImage::alloc()->initWithSize(NSMakeSize(static_cast<double>(w), static_cast<double>(h)));
  if (image) image->addRepresentation(rep);
  return image;
}

// Path E: the colours without transparency.
NSImage* copyOpaque(REALpicture picture) {
  QLX_DEBUG("PictureReader...");
  PictureReader pixels;
  if (!pixels.GetPictureReader(picture)) return nil;
  const int64_t w = pixels.Width(), h = pixels.Height();
  NSBitmapImageRep* rep = newRepresentation(w, h, false);
  if (!rep) return nil;
  if (PixelChannelsOfFormat(pixels.Format())) {
    const BitmapTarget target = targetOf(rep);
    const size_t width = static_cast<size_t>(w), height = static_cast<size_t>(h > 0 ? h : 0);
    const PixelRows picturePixels = RowsOf(pixels);
    const size_t touched = TouchedBytes(target, width, height, 1);
    const OpaqueConversion conversion{
        picturePixels, target, width, height,
        OpaqueRowKernelFor(ActivePixelKernels(), picturePixels.kind(), target.bytesPerPixel, touched)};
    CopyOpaqueRows(conversion, ConversionBands(height, touched));
    walkRows(h, pixels, nullptr);
  }
  NSImage* image = NSImage::alloc()->initWithSize(NSZeroSize);
  if (!image) return nil;
  image->addRepresentation(rep);
  image->setSize(NSMakeSize(static_cast<double>(w), static_cast<double>(h)));
  return image;
}

}  // namespace

NSImage* NewNSImage(REALpicture picture, REALpicture mask) {
  QLX_DEBUG("NewNSImage", static_cast<void*>(picture), static_cast<void*>(mask));
  if (mask) return composeMasked(picture, mask);
  QLX_DEBUG("NewNSImage", static_cast<void*>(picture));
  if (!CheckedApplication) DetectApplicationKind();
  if (!IsConsole) {
    NSImage* image = rbversion >= kNativeHandleVersion ? nativeImage(picture) : nil;
    if (!image) image = imageOfCGImage(picture);
    if (image) return image;
  }
  QLX_DEBUG("MyREALGetPictureMask...");
  REALobject own = PictureObject(MyREALGetPictureMask(picture, false));
  rbFreeLater dropOwn(&own);
  if (own) {
    QLX_DEBUG("Picture has mask, so redirect");
    return NewNSImage(picture, reinterpret_cast<REALpicture>(own));
  }
  return copyOpaque(picture);
}

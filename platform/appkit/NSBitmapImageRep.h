// NSBitmapImageRep: pixels in memory. Made with its own buffer (of unspecified content, as on the
// real OS; rows padded to 16 bytes when bytesPerRow is 0) or over the caller's, or from a Core Graphics image. Without
// a bitmap-format argument the samples are meshed in the order of the colour space with alpha last, colour
// premultiplied by alpha. Supported: 8 bits per sample, meshed (not planar), RGB with or without alpha and white (grey)
// with or without alpha; anything else answers nil. Callers address pixels through bitmapData, bytesPerRow and
// bitsPerPixel. The Core Graphics image of RGB pixels in 24 or 32 bits shares the representation's own buffer and is
// kept; asking for bitmapData again (the caller may write) lets it go, or, while someone else still holds it, gives the
// representation a copy of the pixels first, so that the image keeps what it showed.
#pragma once

#include "platform/appkit/NSImageRep.h"
#include "platform/foundation/NSString.h"

extern NSString* const NSCalibratedRGBColorSpace;
extern NSString* const NSDeviceRGBColorSpace;
extern NSString* const NSCalibratedWhiteColorSpace;
extern NSString* const NSDeviceWhiteColorSpace;

class NSBitmapImageRep : public NSImageRep {
 public:
  OBJC_BINDING(NSBitmapImageRep)
  NSBitmapImageRep* initWithBitmapDataPlanes(unsigned char** planes, NSInteger pixelsWide, NSInteger pixelsHigh,
                                             NSInteger bitsPerSample, NSInteger samplesPerPixel, BOOL hasAlpha,
                                             BOOL isPlanar, NSString* colorSpaceName, NSInteger bytesPerRow,
                                             NSInteger bitsPerPixel) {
    return send<NSBitmapImageRep*>(
        OBJC_SEL("initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:hasAlpha:isPlanar:"
                 "colorSpaceName:bytesPerRow:bitsPerPixel:"),
        planes, pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel, hasAlpha, isPlanar, colorSpaceName, bytesPerRow,
        bitsPerPixel);
  }
  // Keeps (retains) the image; its pixels are copied into a buffer of 8-bit premultiplied RGBA
  // the first time bitmapData is asked for. nil for a NULL image.
  NSBitmapImageRep* initWithCGImage(CGImageRef image) {
    return send<NSBitmapImageRep*>(OBJC_SEL("initWithCGImage:"), image);
  }

  unsigned char* bitmapData() { return send<unsigned char*>(OBJC_SEL("bitmapData")); }
  NSInteger bytesPerRow() const { return send<NSInteger>(OBJC_SEL("bytesPerRow")); }
  NSInteger bitsPerPixel() const { return send<NSInteger>(OBJC_SEL("bitsPerPixel")); }
  NSInteger bitsPerSample() const { return send<NSInteger>(OBJC_SEL("bitsPerSample")); }
  NSInteger samplesPerPixel() const { return send<NSInteger>(OBJC_SEL("samplesPerPixel")); }
  BOOL isPlanar() const { return send<BOOL>(OBJC_SEL("isPlanar")); }
  NSString* colorSpaceName() const { return send<NSString*>(OBJC_SEL("colorSpaceName")); }
};

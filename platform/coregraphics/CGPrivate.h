// The state of colour spaces, data providers, contexts and images, and the pixman images made
// over them. Internal to the Core Graphics stand-in.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/coregraphics/CGDataProviderCopy.h"
#include "platform/coregraphics/CGPixelLayout.h"
#include "platform/coregraphics/CoreGraphics.h"
#include "platform/coregraphics/PixmanImage.h"
#include "platform/objc/NSObjectPrivate.h"

// A device-space box in pixels, rows counted from the top of the memory.
struct CGDeviceBox {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

struct CGColorSpacePrivate {
  CGColorSpaceModel model = kCGColorSpaceModelRGB;
};

struct CGDataProviderPrivate {
  void* info = nullptr;
  const void* data = nullptr;
  size_t size = 0;
  CGDataProviderReleaseDataCallback release = nullptr;
  // The private copy of the bytes, when the provider made one.
  void* owned = nullptr;
};

struct CGGState {
  CGFloat fill[4] = {0, 0, 0, 1};
  CGFloat alpha = 1;
  CGBlendMode blendMode = kCGBlendModeNormal;
  CGInterpolationQuality interpolation = kCGInterpolationDefault;
  CGAffineTransform ctm = {1, 0, 0, 1, 0, 0};
  CGDeviceBox clip;
};

// What contexts and images both describe: the size, the rows and the layout of their pixels.
// The colour space is retained by the owner of the raster.
struct CGRaster {
  size_t width = 0, height = 0, bytesPerRow = 0;
  CGBitmapInfo bitmapInfo = 0;
  CGPixelLayout layout;
  CGColorSpaceRef space = nullptr;

  CGImageAlphaInfo alphaInfo() const { return static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask); }
};

struct CGContextPrivate : CGRaster {
  void* data = nullptr;
  void* ownedData = nullptr;
  // Every pixel is known to be zero: the last drawing cleared the whole bitmap, and nobody was
  // ever handed its memory to write to. A fill of zeros then changes nothing and is skipped.
  bool knownClear = false;
  bool memoryHandedOut = false;
  // That clear is not yet written: it is written before the pixels are read or drawn into, and
  // dropped when a copy replaces every pixel first.
  bool clearPending = false;
  CGGState gstate;
  std::vector<CGGState> saved;
};

struct CGImagePrivate : CGRaster {
  CGDataProviderRef provider = nullptr;
  // For an image made with CGImageCreateWithMask: the two images it draws.
  CGImageRef maskedImage = nullptr;
  CGImageRef mask = nullptr;
};

// Each object keeps its state in one ivar of its runtime class, built by the function that
// creates it and destroyed by its dealloc.
inline constinit const IvarState<CGColorSpacePrivate> kCGColorSpaceState("CGColorSpace");
inline constinit const IvarState<CGDataProviderPrivate> kCGDataProviderState("CGDataProvider");
inline constinit const IvarState<CGContextPrivate> kCGContextState("CGContext");
inline constinit const IvarState<CGImagePrivate> kCGImageState("CGImage");

inline CGColorSpacePrivate* CGState(CGColorSpaceRef space) {
  return &kCGColorSpaceState.of(reinterpret_cast<id>(space));
}
inline CGDataProviderPrivate* CGState(CGDataProviderRef provider) {
  return &kCGDataProviderState.of(reinterpret_cast<id>(provider));
}
inline CGContextPrivate* CGState(CGContextRef context) { return &kCGContextState.of(reinterpret_cast<id>(context)); }
inline CGImagePrivate* CGState(CGImageRef image) { return &kCGImageState.of(reinterpret_cast<id>(image)); }

// A new object (+1) of a Core Graphics class, its state built: what every create function
// starts from.
template <class Ref, class State>
Ref CGCreateObject(Class cls, const IvarState<State>& kind) {
  id object = objc::sendClass<id>(cls, OBJC_SEL("alloc"));
  kind.build(object);
  return reinterpret_cast<Ref>(object);
}

// The dealloc of a Core Graphics class: releases what the state holds, destroys the state and
// ends with NSObject's.
template <const auto& Kind, auto ReleaseState>
void CGDeallocObject(id self, SEL) {
  ReleaseState(Kind.of(self));
  Kind.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

// Registers a Core Graphics class under NSObject, with its state ivar and that dealloc.
template <const auto& Kind, auto ReleaseState>
Class CGRegisterClass(const char* name) {
  return Kind.makeClass(NSObject::class_(), {runtime_class::Function<&CGDeallocObject<Kind, ReleaseState>>("dealloc")});
}

// The retain and release of a Core Graphics kind: CFRetain and CFRelease, NULL allowed.
template <class Ref>
Ref CGRetainObject(Ref object) {
  if (object) CFRetain(object);
  return object;
}
template <class Ref>
void CGReleaseObject(Ref object) {
  if (object) CFRelease(object);
}

// A premultiplied pixman image over pixels of the layout (memory that pixman cannot address in
// place, or straight alpha, goes through a copy owned by the pixman image). Null when empty or
// out of memory.
PixmanImage CGMakePixmanSource(const CGPixelLayout& layout, const void* data, size_t width, size_t height,
                               size_t bytesPerRow);

// A premultiplied pixman image of the image's pixels (any temporary memory is owned by the
// pixman image and freed with it). Null when the image is empty or memory runs out.
PixmanImage CGImageMakePixmanSource(CGImageRef image);

// Writes a pending clear into the memory.
void CGContextSettlePixels(CGContextPrivate* context);

// Pixman over a context's memory. Straight-alpha contexts are drawn through a premultiplied
// working copy that CGContextDrawingTarget writes back when it ends.
class CGContextDrawingTarget {
 public:
  explicit CGContextDrawingTarget(CGContextPrivate* context);
  ~CGContextDrawingTarget();
  CGContextDrawingTarget(const CGContextDrawingTarget&) = delete;
  CGContextDrawingTarget& operator=(const CGContextDrawingTarget&) = delete;
  pixman_image_t* image() const { return image_.get(); }

 private:
  CGContextPrivate* context_;
  PixmanImage image_;
  std::vector<uint32_t> working_;
};

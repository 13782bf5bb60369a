// Small helpers shared by the Core Graphics tests: owned references and raw bytes of a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/coregraphics/CGDataProviderCopy.h"
#include "platform/coregraphics/CoreGraphics.h"
#include "platform/objc/NSObject.h"
#include "platform/testing/CGPixels.h"

struct CGReleaser {
  void operator()(CFTypeRef object) const { CFRelease(object); }
};
template <class Ref>
using CGOwned = std::unique_ptr<std::remove_pointer_t<Ref>, CGReleaser>;
using Context = CGOwned<CGContextRef>;
using Image = CGOwned<CGImageRef>;

// The object behind a Core Graphics reference, as toll-free bridging sees it.
inline NSObject* bridged(CFTypeRef object) { return static_cast<NSObject*>(const_cast<void*>(object)); }

inline Context makeContext(size_t width, size_t height, CGBitmapInfo info, size_t bytesPerRow = 0, void* data = nullptr,
                           size_t bitsPerComponent = 8) {
  CGColorSpaceRef space =
      (info & kCGBitmapAlphaInfoMask) == kCGImageAlphaOnly ? nullptr : CGColorSpaceCreateDeviceRGB();
  Context c(CGBitmapContextCreate(data, width, height, bitsPerComponent, bytesPerRow, space, info));
  CGColorSpaceRelease(space);
  return c;
}

// The four bytes of pixel x in memory row `row` of a 32-bit context.
inline std::array<uint8_t, 4> rawPixel(CGContextRef c, size_t x, size_t row) {
  std::array<uint8_t, 4> bytes;
  const auto* base = static_cast<const uint8_t*>(CGBitmapContextGetData(c));
  std::memcpy(bytes.data(), base + row * CGBitmapContextGetBytesPerRow(c) + x * 4, 4);
  return bytes;
}

inline bool operator==(const CGPixelRGBA& a, const CGPixelRGBA& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline std::ostream& operator<<(std::ostream& os, const CGPixelRGBA& p) {
  return os << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

inline void fill(CGContextRef c, CGRect rect, CGFloat r, CGFloat g, CGFloat b, CGFloat a,
                 CGBlendMode mode = kCGBlendModeCopy) {
  CGContextSaveGState(c);
  CGContextSetBlendMode(c, mode);
  CGContextSetRGBFillColor(c, r, g, b, a);
  CGContextFillRect(c, rect);
  CGContextRestoreGState(c);
}

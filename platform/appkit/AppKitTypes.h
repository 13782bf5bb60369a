// Geometry and small shared types of the AppKit stand-in. NSPoint, NSSize and NSRect are the
// Core Graphics structures under their AppKit names, as on the real OS; this is the one place
// that says so.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cmath>

#include "platform/objc/runtime.h"

// Like their Core Graphics originals, these have no default member values: initialise them
// ({} gives zeros).
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

typedef struct _NSZone NSZone;

inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return NSPoint{x, y}; }
inline NSSize NSMakeSize(CGFloat w, CGFloat h) { return NSSize{w, h}; }
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return NSRect{{x, y}, {w, h}}; }
inline constexpr NSRect NSZeroRect{};
inline constexpr NSPoint NSZeroPoint{};
inline constexpr NSSize NSZeroSize{};

inline CGFloat NSMinX(NSRect r) { return r.origin.x; }
inline CGFloat NSMinY(NSRect r) { return r.origin.y; }
inline CGFloat NSMaxX(NSRect r) { return r.origin.x + r.size.width; }
inline CGFloat NSMaxY(NSRect r) { return r.origin.y + r.size.height; }
inline CGFloat NSWidth(NSRect r) { return r.size.width; }
inline CGFloat NSHeight(NSRect r) { return r.size.height; }
inline BOOL NSIsEmptyRect(NSRect r) { return !(r.size.width > 0 && r.size.height > 0); }
inline BOOL NSEqualPoints(NSPoint a, NSPoint b) { return a.x == b.x && a.y == b.y; }
inline BOOL NSEqualSizes(NSSize a, NSSize b) { return a.width == b.width && a.height == b.height; }
inline BOOL NSEqualRects(NSRect a, NSRect b) {
  return NSEqualPoints(a.origin, b.origin) && NSEqualSizes(a.size, b.size);
}
// Whether the point lies in the rectangle, the minimum edges included and the maximum edges
// excluded, as for an unflipped view.
inline BOOL NSPointInRect(NSPoint p, NSRect r) {
  return p.x >= NSMinX(r) && p.x < NSMaxX(r) && p.y >= NSMinY(r) && p.y < NSMaxY(r);
}
inline NSRect NSIntersectionRect(NSRect a, NSRect b) {
  CGFloat x0 = std::fmax(NSMinX(a), NSMinX(b)), y0 = std::fmax(NSMinY(a), NSMinY(b));
  CGFloat x1 = std::fmin(NSMaxX(a), NSMaxX(b)), y1 = std::fmin(NSMaxY(a), NSMaxY(b));
  if (!(x1 > x0 && y1 > y0)) return NSZeroRect;
  return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}
inline NSRect NSUnionRect(NSRect a, NSRect b) {
  if (NSIsEmptyRect(a)) return b;
  if (NSIsEmptyRect(b)) return a;
  CGFloat x0 = std::fmin(NSMinX(a), NSMinX(b)), y0 = std::fmin(NSMinY(a), NSMinY(b));
  CGFloat x1 = std::fmax(NSMaxX(a), NSMaxX(b)), y1 = std::fmax(NSMaxY(a), NSMaxY(b));
  return NSMakeRect(x0, y0, x1 - x0, y1 - y0);
}
inline NSRect NSOffsetRect(NSRect r, CGFloat dx, CGFloat dy) {
  return NSMakeRect(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

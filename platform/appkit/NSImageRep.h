// NSImageRep: one representation of an image, with a size in points and in pixels, that can
// give a Core Graphics image of itself for drawing. A subclass sets the sizes and the alpha
// flag from its initialisers and answers CGImage.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSImageRep : public NSObject {
 public:
  OBJC_BINDING(NSImageRep)
  NSImageRep* init() { return send<NSImageRep*>(OBJC_SEL("init")); }
  NSSize size() const { return send<NSSize>(OBJC_SEL("size")); }
  void setSize(NSSize size) { send<void>(OBJC_SEL("setSize:"), size); }
  NSInteger pixelsWide() const { return send<NSInteger>(OBJC_SEL("pixelsWide")); }
  void setPixelsWide(NSInteger pixels) { send<void>(OBJC_SEL("setPixelsWide:"), pixels); }
  NSInteger pixelsHigh() const { return send<NSInteger>(OBJC_SEL("pixelsHigh")); }
  void setPixelsHigh(NSInteger pixels) { send<void>(OBJC_SEL("setPixelsHigh:"), pixels); }
  BOOL hasAlpha() const { return send<BOOL>(OBJC_SEL("hasAlpha")); }
  void setAlpha(BOOL alpha) { send<void>(OBJC_SEL("setAlpha:"), alpha); }
  // An autoreleased image of the representation's pixels as they are now, or NULL.
  CGImageRef CGImage() { return send<CGImageRef>(OBJC_SEL("CGImage")); }
};

// NSImageRep: one representation of an image, with a size in points and in pixels, that can
// give a Core Graphics image of itself for drawing.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSImageRep : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSImageRep)
  NSSize size() const { return size_; }
  void setSize(NSSize size) { size_ = size; }
  NSInteger pixelsWide() const { return pixelsWide_; }
  NSInteger pixelsHigh() const { return pixelsHigh_; }
  BOOL hasAlpha() const { return send<BOOL>(OBJC_SEL("hasAlpha")); }
  // An autoreleased image of the representation's pixels as they are now, or NULL.
  CGImageRef CGImage() { return send<CGImageRef>(OBJC_SEL("CGImage")); }

 private:
  // The methods that answer the messages above, this class's entries in the runtime.
  BOOL hasAlphaImp() const { return NO; }
  CGImageRef CGImageImp() { return nullptr; }

 protected:
  NSImageRep() = default;
  NSSize size_{};
  NSInteger pixelsWide_ = 0;
  NSInteger pixelsHigh_ = 0;
};

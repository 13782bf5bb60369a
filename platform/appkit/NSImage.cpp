#include "platform/appkit/NSImage.h"

#include <algorithm>
#include <cmath>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSBitmapImageRep.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSImage, NSObject, OBJC_METHOD(NSImage, "addRepresentation:", addRepresentationImp),
                                    OBJC_METHOD(NSImage, "drawInRect:fromRect:operation:fraction:", drawInRectImp),
                                    OBJC_METHOD(NSImage, "initWithSize:", initWithSizeImp),
                                    OBJC_METHOD(NSImage, "unlockFocus", unlockFocusImp))

NSImage* NSImage::initWithSizeImp(NSSize size) {
  if (NSImageInitFails(getClass())) {
    release();
    return nil;
  }
  size_ = size;
  return this;
}

void NSImage::addRepresentationImp(NSImageRep* rep) {
  if (!rep) return;
  if (std::find(representations_.begin(), representations_.end(), rep) != representations_.end()) return;
  representations_.push_back(objc_retain(rep));
}

void NSImage::removeRepresentation(NSImageRep* rep) {
  auto found = std::find(representations_.begin(), representations_.end(), rep);
  if (found == representations_.end()) return;
  representations_.erase(found);
  rep->release();
}

void NSImage::drawInRectImp(NSRect destination, NSRect source, NSCompositingOperation operation, double fraction) {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  CGContextRef cg = context ? context->CGContext() : nullptr;
  if (!cg || representations_.empty() || NSIsEmptyRect(destination)) return;
  NSImageRep* rep = representations_.front();
  CGImageRef image = rep->CGImage();
  if (!image) return;
  // The image's extent in points: its own size, or the representation's when it has none.
  NSSize extent = size_.width > 0 && size_.height > 0 ? size_ : rep->size();
  if (!(extent.width > 0 && extent.height > 0)) return;
  if (NSIsEmptyRect(source)) source = NSRect{NSZeroPoint, extent};
  // Draw the whole image scaled so that the source rectangle lands on the destination, and
  // clip to the destination.
  double kx = destination.size.width / source.size.width, ky = destination.size.height / source.size.height;
  NSRect whole = NSMakeRect(destination.origin.x - source.origin.x * kx, destination.origin.y - source.origin.y * ky,
                            extent.width * kx, extent.height * ky);
  CGContextSaveGState(cg);
  CGContextClipToRect(cg, destination);
  CGContextSetBlendMode(cg, qlx_blendModeForOperation(operation));
  CGContextSetAlpha(cg, std::clamp(fraction, 0.0, 1.0));
  CGContextDrawImage(cg, whole, image);
  CGContextRestoreGState(cg);
}

void NSImage::lockFocus() {
  if (focusContext_) return;
  const size_t width = static_cast<size_t>(std::ceil(std::max(size_.width, 0.0)));
  const size_t height = static_cast<size_t>(std::ceil(std::max(size_.height, 0.0)));
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGContextRef cg = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kBackingStoreBitmapInfo);
  CGColorSpaceRelease(space);
  if (!cg) return;
  focusContext_ = NSGraphicsContext::alloc()->initWithCGContext(cg, NO);
  CGContextRelease(cg);
  contextBeforeFocus_ = objc_retain(NSGraphicsContext::currentContext());
  NSGraphicsContext::setCurrentContext(focusContext_);
  drawInRect(NSMakeRect(0, 0, static_cast<double>(width), static_cast<double>(height)), NSZeroRect,
             NSCompositingOperationCopy, 1.0);
}

void NSImage::unlockFocusImp() {
  if (!focusContext_) return;
  NSGraphicsContext::setCurrentContext(contextBeforeFocus_);
  objc_release(contextBeforeFocus_);
  contextBeforeFocus_ = nil;
  CGImageRef drawn = CGBitmapContextCreateImage(focusContext_->CGContext());
  focusContext_->release();
  focusContext_ = nil;
  NSBitmapImageRep* rep = NSBitmapImageRep::alloc()->initWithCGImage(drawn);
  CGImageRelease(drawn);
  if (!rep) return;
  for (NSImageRep* old : representations_) old->release();
  representations_.assign(1, rep);
}

void NSImage::dealloc() {
  objc_release(focusContext_);
  objc_release(contextBeforeFocus_);
  for (NSImageRep* rep : representations_) rep->release();
  representations_.clear();
  CxxObject::dealloc();
}

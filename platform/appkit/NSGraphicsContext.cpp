#include "platform/appkit/NSGraphicsContext.h"

#include <vector>

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSGraphicsContext, NSObject,
                                    OBJC_METHOD(NSGraphicsContext, "saveGraphicsState", saveGraphicsStateImp),
                                    OBJC_METHOD(NSGraphicsContext, "restoreGraphicsState", restoreGraphicsStateImp),
                                    OBJC_CLASS_METHOD(NSGraphicsContext, "currentContext", currentContextImp),
                                    OBJC_CLASS_METHOD(NSGraphicsContext, "setCurrentContext:", setCurrentContextImp))

namespace {
thread_local NSGraphicsContext* currentContext_ = nil;
}

NSGraphicsContext* NSGraphicsContext::currentContextImp() { return currentContext_; }

void NSGraphicsContext::setCurrentContextImp(NSGraphicsContext* context) {
  objc_retain(context);
  NSGraphicsContext* old = currentContext_;
  currentContext_ = context;
  objc_release(old);
}

NSGraphicsContext* NSGraphicsContext::initWithCGContext(CGContextRef context, BOOL flipped) {
  context_ = CGContextRetain(context);
  flipped_ = flipped;
  return this;
}

NSGraphicsContext* NSGraphicsContext::graphicsContextWithCGContext(CGContextRef context, BOOL flipped) {
  if (!context) return nil;
  return objc_autorelease(NSGraphicsContext::alloc()->initWithCGContext(context, flipped));
}

NSGraphicsContext* NSGraphicsContext::graphicsContextWithGraphicsPort(void* port, BOOL flipped) {
  return graphicsContextWithCGContext(static_cast<CGContextRef>(port), flipped);
}

void NSGraphicsContext::saveGraphicsStateImp() {
  if (context_) CGContextSaveGState(context_);
}

void NSGraphicsContext::restoreGraphicsStateImp() {
  if (context_) CGContextRestoreGState(context_);
}

void NSGraphicsContext::flushGraphics() {
  if (context_) CGContextFlush(context_);
}

void NSGraphicsContext::dealloc() {
  if (context_) CGContextRelease(context_);
  context_ = nullptr;
  CxxObject::dealloc();
}

CGBlendMode qlx_blendModeForOperation(NSCompositingOperation operation) {
  switch (operation) {
    case NSCompositingOperationClear:
      return kCGBlendModeClear;
    case NSCompositingOperationCopy:
      return kCGBlendModeCopy;
    default:
      return kCGBlendModeNormal;
  }
}

// NSGraphicsContext: the Cocoa face of a Core Graphics context. Each thread has its own current
// context (retained while current); the window server makes a window's context current around
// drawRect:. saveGraphicsState and restoreGraphicsState push and pop the Core Graphics state.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

typedef NSUInteger NSCompositingOperation;
enum : NSUInteger {
  NSCompositingOperationClear = 0,
  NSCompositingOperationCopy = 1,
  NSCompositingOperationSourceOver = 2,
};

class NSGraphicsContext : public NSObject {
 public:
  OBJC_BINDING(NSGraphicsContext)
  // The calling thread's current context, or nil; no reference is added.
  static NSGraphicsContext* currentContext() {
    return objc::sendClass<NSGraphicsContext*>(class_(), OBJC_SEL("currentContext"));
  }
  // Retains the new context, releases the old one; nil leaves the thread without a context.
  static void setCurrentContext(NSGraphicsContext* context) {
    return objc::sendClass<void>(class_(), OBJC_SEL("setCurrentContext:"), context);
  }
  // Autoreleased contexts over a Core Graphics context, which they retain.
  static NSGraphicsContext* graphicsContextWithCGContext(CGContextRef context, BOOL flipped) {
    return objc::sendClass<NSGraphicsContext*>(class_(), OBJC_SEL("graphicsContextWithCGContext:flipped:"), context,
                                               flipped);
  }
  static NSGraphicsContext* graphicsContextWithGraphicsPort(void* port, BOOL flipped) {
    return objc::sendClass<NSGraphicsContext*>(class_(), OBJC_SEL("graphicsContextWithGraphicsPort:flipped:"), port,
                                               flipped);
  }
  // Not in the real API: the owned (+1) form, for the window's backing store.
  NSGraphicsContext* initWithCGContext(CGContextRef context, BOOL flipped) {
    return send<NSGraphicsContext*>(OBJC_SEL("initWithCGContext:flipped:"), context, flipped);
  }

  CGContextRef CGContext() const { return send<CGContextRef>(OBJC_SEL("CGContext")); }
  // The same Core Graphics context, as the older API names it.
  void* graphicsPort() const { return send<void*>(OBJC_SEL("graphicsPort")); }
  BOOL isFlipped() const { return send<BOOL>(OBJC_SEL("isFlipped")); }
  // The operation NSImage drawing uses when it is given none.
  NSCompositingOperation compositingOperation() const {
    return send<NSCompositingOperation>(OBJC_SEL("compositingOperation"));
  }
  void setCompositingOperation(NSCompositingOperation operation) {
    send<void>(OBJC_SEL("setCompositingOperation:"), operation);
  }

  void saveGraphicsState() { send<void>(OBJC_SEL("saveGraphicsState")); }
  void restoreGraphicsState() { send<void>(OBJC_SEL("restoreGraphicsState")); }
  void flushGraphics() { send<void>(OBJC_SEL("flushGraphics")); }
};

// The Core Graphics blend mode of a compositing operation.
CGBlendMode qlx_blendModeForOperation(NSCompositingOperation operation);

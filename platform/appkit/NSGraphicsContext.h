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

class NSGraphicsContext : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSGraphicsContext)
  // The calling thread's current context, or nil; no reference is added.
  static NSGraphicsContext* currentContext() {
    return objc::sendClass<NSGraphicsContext*>(class_(), OBJC_SEL("currentContext"));
  }
  // Retains the new context, releases the old one; nil leaves the thread without a context.
  static void setCurrentContext(NSGraphicsContext* context) {
    return objc::sendClass<void>(class_(), OBJC_SEL("setCurrentContext:"), context);
  }
  // Autoreleased contexts over a Core Graphics context, which they retain.
  static NSGraphicsContext* graphicsContextWithCGContext(CGContextRef context, BOOL flipped);
  static NSGraphicsContext* graphicsContextWithGraphicsPort(void* port, BOOL flipped);
  // Not in the real API: the owned (+1) form, for the window's backing store.
  NSGraphicsContext* initWithCGContext(CGContextRef context, BOOL flipped);

  CGContextRef CGContext() const { return context_; }
  // The same Core Graphics context, as the older API names it.
  void* graphicsPort() const { return context_; }
  BOOL isFlipped() const { return flipped_; }
  // The operation NSImage drawing uses when it is given none.
  NSCompositingOperation compositingOperation() const { return operation_; }
  void setCompositingOperation(NSCompositingOperation operation) { operation_ = operation; }

  void saveGraphicsState() { send<void>(OBJC_SEL("saveGraphicsState")); }
  void restoreGraphicsState() { send<void>(OBJC_SEL("restoreGraphicsState")); }
  void flushGraphics();

  void dealloc();

 private:
  NSGraphicsContext() = default;
  CGContextRef context_ = nullptr;
  BOOL flipped_ = NO;
  NSCompositingOperation operation_ = NSCompositingOperationSourceOver;

 private:
  // The methods that answer the messages above.
  void saveGraphicsStateImp();
  void restoreGraphicsStateImp();
  static NSGraphicsContext* currentContextImp();
  static void setCurrentContextImp(NSGraphicsContext* context);
};

// The Core Graphics blend mode of a compositing operation.
CGBlendMode qlx_blendModeForOperation(NSCompositingOperation operation);

/*
 * Wraps a Core Graphics context in an Objective-C object and records, per thread, which wrapper is
 * current. Both factories end in initWithCGContext, which takes a reference on the Core Graphics
 * context that dealloc gives back. Drawing code fetches the current wrapper, asks it for its
 * CGContext and draws there.
 */
#include "platform/appkit/NSGraphicsContext.h"

#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

struct GraphicsContextState {
  CGContextRef context = nullptr;
  BOOL flipped = NO;
  NSCompositingOperation operation = NSCompositingOperationSourceOver;
};

constinit const IvarState<GraphicsContextState> kState("NSGraphicsContext");

// Owns one reference to its object; setCurrentContext is the one place that writes it.
thread_local NSGraphicsContext* currentContext_ = nil;

id currentContext(id, SEL) { return currentContext_; }

void setCurrentContext(id, SEL, NSGraphicsContext* context) {
  // Retaining the new context before releasing the old one matters when they are the same object:
  // a count of 1 goes to 2 and back to 1 instead of touching 0.
  objc_retain(context);
  NSGraphicsContext* old = currentContext_;
  currentContext_ = context;
  objc_release(old);
}

id initWithCGContext(id self, SEL, CGContextRef context, BOOL flipped) {
  GraphicsContextState& state = kState.build(self);
  state.context = CGContextRetain(context);
  state.flipped = flipped;
  return self;
}

id graphicsContextWithCGContext(id cls, SEL, CGContextRef context, BOOL flipped) {
  // Turned away before alloc, so there is nothing to release.
  if (!context) return nil;
  auto* made = static_cast<NSGraphicsContext*>(objc::sendClass<id>(reinterpret_cast<Class>(cls), OBJC_SEL("alloc")));
  return objc_autorelease(made->initWithCGContext(context, flipped));
}

id graphicsContextWithGraphicsPort(id cls, SEL, void* port, BOOL flipped) {
  return graphicsContextWithCGContext(cls, nullptr, static_cast<CGContextRef>(port), flipped);
}

CGContextRef cgContext(id self, SEL) { return kState.of(self).context; }
void* graphicsPort(id self, SEL) { return kState.of(self).context; }
BOOL isFlipped(id self, SEL) { return kState.of(self).flipped; }
NSCompositingOperation compositingOperation(id self, SEL) { return kState.of(self).operation; }
// Changes only the stored value; the blend mode of the Core Graphics context stays as it is.
void setCompositingOperation(id self, SEL, NSCompositingOperation operation) { kState.of(self).operation = operation; }

void saveGraphicsState(id self, SEL) {
  // initWithCGContext does not reject null, so the wrapper may hold no context; saving, restoring
  // and flushing then do nothing.
  if (CGContextRef context = kState.of(self).context) CGContextSaveGState(context);
}

void restoreGraphicsState(id self, SEL) {
  if (CGContextRef context = kState.of(self).context) CGContextRestoreGState(context);
}

void flushGraphics(id self, SEL) {
  if (CGContextRef context = kState.of(self).context) CGContextFlush(context);
}

void deallocContext(id self, SEL) {
  // The context pointer lives in the state, so it is released before the state is destroyed.
  if (CGContextRef context = kState.of(self).context) CGContextRelease(context);
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

CGBlendMode qlx_blendModeForOperation(NSCompositingOperation operation) {
  switch (operation) {
    case NSCompositingOperationClear:
      return kCGBlendModeClear;
    case NSCompositingOperationCopy:
      return kCGBlendModeCopy;
    default:
      // Source-over and any value not listed use normal blending.
      return kCGBlendModeNormal;
  }
}

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSGraphicsContext() {
  kState.makeClass(
      NSObject::class_(),
      {Function<&initWithCGContext>("initWithCGContext:flipped:"), Function<&cgContext>("CGContext"),
       Function<&graphicsPort>("graphicsPort"), Function<&isFlipped>("isFlipped"),
       Function<&compositingOperation>("compositingOperation"),
       Function<&setCompositingOperation>("setCompositingOperation:"),
       Function<&saveGraphicsState>("saveGraphicsState"), Function<&restoreGraphicsState>("restoreGraphicsState"),
       Function<&flushGraphics>("flushGraphics"), Function<&deallocContext>("dealloc"),
       ClassFunction<&currentContext>("currentContext"), ClassFunction<&setCurrentContext>("setCurrentContext:"),
       ClassFunction<&graphicsContextWithCGContext>("graphicsContextWithCGContext:flipped:"),
       ClassFunction<&graphicsContextWithGraphicsPort>("graphicsContextWithGraphicsPort:flipped:")});
}

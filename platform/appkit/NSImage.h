// NSImage: a size in points and the representations that hold the pixels. Drawing uses the
// first representation, scaled from the source rectangle (in the image's points; the zero
// rectangle means the whole image) onto the destination rectangle of the current context.
#pragma once

#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSImageRep.h"
#include "platform/foundation/NSArray.h"

class NSImage : public NSObject {
 public:
  OBJC_BINDING(NSImage)
  NSImage* initWithSize(NSSize size) { return send<NSImage*>(OBJC_SEL("initWithSize:"), size); }
  NSImage* init() { return send<NSImage*>(OBJC_SEL("init")); }
  NSSize size() const { return send<NSSize>(OBJC_SEL("size")); }
  void setSize(NSSize size) { send<void>(OBJC_SEL("setSize:"), size); }
  // The image retains its representations.
  void addRepresentation(NSImageRep* rep) { send<void>(OBJC_SEL("addRepresentation:"), rep); }
  void removeRepresentation(NSImageRep* rep) { send<void>(OBJC_SEL("removeRepresentation:"), rep); }
  // Autoreleased.
  NSArray* representations() const { return send<NSArray*>(OBJC_SEL("representations")); }

  void drawInRect(NSRect destination, NSRect source, NSCompositingOperation operation, double fraction) {
    return send<void>(OBJC_SEL("drawInRect:fromRect:operation:fraction:"), destination, source, operation, fraction);
  }
  // lockFocus makes a graphics context over a bitmap of the image's size current, holding what
  // the image showed; unlockFocus puts the previous context back and makes the drawing the
  // image's only representation. Focus does not nest.
  void lockFocus() { send<void>(OBJC_SEL("lockFocus")); }
  void unlockFocus() { send<void>(OBJC_SEL("unlockFocus")); }
};

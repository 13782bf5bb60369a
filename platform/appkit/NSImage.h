// NSImage: a size in points and the representations that hold the pixels. Drawing uses the
// first representation, scaled from the source rectangle (in the image's points; the zero
// rectangle means the whole image) onto the destination rectangle of the current context.
#pragma once

#include <vector>

#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSImageRep.h"

class NSImage : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSImage)
  NSImage* initWithSize(NSSize size) { return send<NSImage*>(OBJC_SEL("initWithSize:"), size); }
  NSImage* init() { return initWithSize(NSZeroSize); }
  NSSize size() const { return size_; }
  void setSize(NSSize size) { size_ = size; }
  // The image retains its representations.
  void addRepresentation(NSImageRep* rep) { send<void>(OBJC_SEL("addRepresentation:"), rep); }
  void removeRepresentation(NSImageRep* rep);
  const std::vector<NSImageRep*>& representations() const { return representations_; }

  void drawInRect(NSRect destination, NSRect source, NSCompositingOperation operation, double fraction) {
    return send<void>(OBJC_SEL("drawInRect:fromRect:operation:fraction:"), destination, source, operation, fraction);
  }
  // lockFocus makes a graphics context over a bitmap of the image's size current, holding what
  // the image showed; unlockFocus puts the previous context back and makes the drawing the
  // image's only representation. Focus does not nest.
  void lockFocus();
  void unlockFocus() { send<void>(OBJC_SEL("unlockFocus")); }
  void dealloc();

 private:
  NSImage() = default;
  NSGraphicsContext* focusContext_ = nil;
  NSGraphicsContext* contextBeforeFocus_ = nil;
  NSSize size_{};
  std::vector<NSImageRep*> representations_;

 private:
  // The methods that answer the messages above.
  void addRepresentationImp(NSImageRep* rep);
  void drawInRectImp(NSRect destination, NSRect source, NSCompositingOperation operation, double fraction);
  NSImage* initWithSizeImp(NSSize size);
  void unlockFocusImp();
};

// A view that paints its whole frame with an opaque colour and takes no events: hitTest:
// answers nil, so a click over it reaches the view it sits in. Tests put one into an overlay's
// view to give the window painted pixels, as an opaque picture would; a window that is not
// opaque takes clicks only over painted pixels.
#pragma once

#include "platform/appkit/NSView.h"
#include "tests/support/RuntimeSubclass.h"

class PaintedBackdrop : public RuntimeSubclass<PaintedBackdrop, NSView> {
 public:
  static constexpr const char* kClassName = "PaintedBackdrop";
  static std::vector<runtime_class::Method> methods();
  // Adds a backdrop that fills the view and follows its size; the view keeps the only
  // reference to it.
  static void fill(NSView* view);

 private:
  NSView* hitTestImp(NSPoint) { return nil; }
  void drawRectImp(NSRect dirtyRect);
};

// A view that paints its whole frame with an opaque colour and takes no events: hitTest:
// answers nil, so a click over it reaches the view it sits in. Tests put one into an overlay's
// view to give the window painted pixels, as an opaque picture would; a window that is not
// opaque takes clicks only over painted pixels.
#pragma once

#include "platform/appkit/NSView.h"

class PaintedBackdrop : public NSView {
 public:
  OBJC_CLASS_INTERFACE(PaintedBackdrop)
  // Adds a backdrop that fills the view and follows its size; the view keeps the only
  // reference to it.
  static void fill(NSView* view);

  NSView* hitTest(NSPoint) { return nil; }
  void drawRect(NSRect dirtyRect);

 protected:
  PaintedBackdrop() = default;
};

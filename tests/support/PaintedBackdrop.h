// A view that paints its whole frame and takes no events: hitTest: answers nil, so a click
// over it reaches the view it sits in. Tests put one into an overlay's view to give the window
// painted pixels, as the overlay's own painting of a picture would: a window that is not
// opaque takes clicks only over its painted pixels.
#pragma once

#include "platform/appkit/NSView.h"

class NSImage;

class PaintedBackdrop : public NSView {
 public:
  OBJC_CLASS_INTERFACE(PaintedBackdrop)
  // Adds a backdrop that fills the view and follows its size, painted opaque grey or, given an
  // image, with that image scaled to the view (copied, transparent pixels included); the view
  // keeps the only reference to the backdrop, the backdrop one to the image.
  static void fill(NSView* view, NSImage* image = nil);

  NSView* hitTest(NSPoint) override { return nil; }
  void drawRect(NSRect dirtyRect) override;
  void dealloc() override;

 protected:
  PaintedBackdrop() = default;

 private:
  NSImage* image_ = nil;
};

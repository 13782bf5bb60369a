#include "tests/support/PaintedBackdrop.h"

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphics.h"
#include "platform/appkit/NSImage.h"

OBJC_CLASS_IMPLEMENTATION(PaintedBackdrop, NSView)

void PaintedBackdrop::fill(NSView* view, NSImage* image) {
  NSRect bounds = view->bounds();
  PaintedBackdrop* backdrop = PaintedBackdrop::alloc();
  backdrop->initWithFrame(NSMakeRect(0, 0, bounds.size.width, bounds.size.height));
  backdrop->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
  backdrop->image_ = objc_retain(image);
  view->addSubview(backdrop);
  backdrop->release();
}

void PaintedBackdrop::drawRect(NSRect dirtyRect) {
  if (image_) {
    image_->drawInRect(bounds(), NSZeroRect, NSCompositingOperationCopy, 1.0);
    return;
  }
  NSColor::colorWithDeviceRed(0.5, 0.5, 0.5, 1.0)->set();
  NSRectFill(dirtyRect);
}

void PaintedBackdrop::dealloc() {
  objc_release(image_);
  image_ = nil;
  NSView::dealloc();
}

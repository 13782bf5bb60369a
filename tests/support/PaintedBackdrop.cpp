#include "tests/support/PaintedBackdrop.h"

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphics.h"

OBJC_CLASS_IMPLEMENTATION(PaintedBackdrop, NSView, OBJC_METHOD(PaintedBackdrop, "hitTest:", hitTest),
                          OBJC_METHOD(PaintedBackdrop, "drawRect:", drawRect))

void PaintedBackdrop::fill(NSView* view) {
  NSRect bounds = view->bounds();
  PaintedBackdrop* backdrop = PaintedBackdrop::alloc();
  backdrop->initWithFrame(NSMakeRect(0, 0, bounds.size.width, bounds.size.height));
  backdrop->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
  view->addSubview(backdrop);
  backdrop->release();
}

void PaintedBackdrop::drawRect(NSRect dirtyRect) {
  NSColor::colorWithDeviceRed(0.5, 0.5, 0.5, 1.0)->set();
  NSRectFill(dirtyRect);
}

/*
 * Gives a view a grey, opaque child that resizes with it: methods() lists the overrides for the
 * runtime class, and drawing fills just the dirty rectangle.
 */
#include "tests/support/PaintedBackdrop.h"

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSGraphics.h"

std::vector<runtime_class::Method> PaintedBackdrop::methods() {
  return {answer<&PaintedBackdrop::hitTestImp>("hitTest:"), answer<&PaintedBackdrop::drawRectImp>("drawRect:")};
}

void PaintedBackdrop::fill(NSView* view) {
  NSRect bounds = view->bounds();
  PaintedBackdrop* backdrop = PaintedBackdrop::alloc();
  backdrop->initWithFrame(NSMakeRect(0, 0, bounds.size.width, bounds.size.height));
  backdrop->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
  view->addSubview(backdrop);
  // Drops the reference from alloc; addSubview: has retained the backdrop by now.
  backdrop->release();
}

void PaintedBackdrop::drawRectImp(NSRect dirtyRect) {
  NSColor::colorWithDeviceRed(0.5, 0.5, 0.5, 1.0)->set();
  NSRectFill(dirtyRect);
}

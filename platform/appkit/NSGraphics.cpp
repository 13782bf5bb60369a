/*
 * Fills rectangles through the thread's current graphics context and does nothing without one.
 */
#include "platform/appkit/NSGraphics.h"

void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation) {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  CGContextRef cg = context ? context->CGContext() : nullptr;
  if (!cg) return;
  // Saving and restoring keeps the blend mode from affecting later drawing.
  CGContextSaveGState(cg);
  CGContextSetBlendMode(cg, qlx_blendModeForOperation(operation));
  CGContextFillRect(cg, rect);
  CGContextRestoreGState(cg);
}

void NSRectFill(NSRect rect) { NSRectFillUsingOperation(rect, NSCompositingOperationCopy); }

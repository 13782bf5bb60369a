// Drawing functions of AppKit that work on the current graphics context.
#pragma once

#include "platform/appkit/NSGraphicsContext.h"

// Fills the rectangle with the current fill colour, replacing what was there (copy), so that
// NSColor clearColor makes the area fully transparent.
extern "C" {
void NSRectFill(NSRect rect);
void NSRectFillUsingOperation(NSRect rect, NSCompositingOperation operation);
}

// The reference screen and the conversions of the overlay's content rectangle between host
// coordinates (top left of the reference screen, y down) and Cocoa screen coordinates (bottom
// left of the first screen, y up).
#pragma once

#include <AppKit/AppKit.h>

#include "hostapi/OverlayClassData.h"

// The frame height of the reference screen, chosen afresh on every call: the first screen, or
// the main screen on hosts before 2012.0; 0 without a screen.
double ReferenceScreenHeight();

// Left, Top, Width and Height of the record as a Cocoa content rectangle.
NSRect HostToCocoaContentRect(const OverlayClassData& data, double screenHeight);
// Writes a Cocoa content rectangle into Left, Top, Width and Height, truncated toward zero.
void StoreCocoaContentRect(OverlayClassData& data, NSRect content, double screenHeight);

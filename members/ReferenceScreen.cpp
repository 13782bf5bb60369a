/*
 * Converts overlay rectangles between host coordinates, with Top counted downward, and Cocoa's,
 * with y counted upward from the lower edge.
 */
#include "members/ReferenceScreen.h"

#include <AppKit/AppKit.h>

#include "hostapi/Globals.h"
#include "hostapi/Truncate.h"

double ReferenceScreenHeight() {
  NSScreen* screen = nil;
  if (rbversion < kREALVersion2012) {
    screen = NSScreen::mainScreen();
  } else {
    // The first screen holds Cocoa's origin, while mainScreen follows the keyboard focus.
    screen = static_cast<NSScreen*>(NSScreen::screens()->firstObject());
  }
  NSRect frame = screen ? screen->frame() : NSZeroRect;
  return frame.size.height;
}

// With screen height 900, Top 100 and Height 200, y is 900 - 100 - 200 = 600.
NSRect HostToCocoaContentRect(const OverlayClassData& data, double screenHeight) {
  double height = static_cast<double>(data.Height);
  return NSMakeRect(static_cast<double>(data.Left), screenHeight - static_cast<double>(data.Top) - height,
                    static_cast<double>(data.Width), height);
}

void StoreCocoaContentRect(OverlayClassData& data, NSRect content, double screenHeight) {
  data.Left = TruncateToInteger(content.origin.x);
  data.Top = TruncateToInteger(screenHeight - content.size.height - content.origin.y);
  data.Height = TruncateToInteger(content.size.height);
  data.Width = TruncateToInteger(content.size.width);
}

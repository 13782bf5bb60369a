// NSScreen: a display as the window server reports it. Frames in points, the origin at the
// bottom left of the first screen, y up. mainScreen (the screen with the key window on the
// real OS) and screens (the first one carries the menu bar) are separate answers; tests set
// both through the window server.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/foundation/NSArray.h"

class NSScreen : public NSObject {
 public:
  OBJC_BINDING(NSScreen)
  // nil when there is no screen.
  static NSScreen* mainScreen() { return objc::sendClass<NSScreen*>(class_(), OBJC_SEL("mainScreen")); }
  // Autoreleased; empty when there is no screen.
  static NSArray* screens() { return objc::sendClass<NSArray*>(class_(), OBJC_SEL("screens")); }

  NSRect frame() const { return send<NSRect>(OBJC_SEL("frame")); }
  // The frame less the menu bar on the first screen.
  NSRect visibleFrame() const { return send<NSRect>(OBJC_SEL("visibleFrame")); }
  double backingScaleFactor() const { return send<double>(OBJC_SEL("backingScaleFactor")); }
};

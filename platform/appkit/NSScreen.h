// NSScreen: a display as the window server reports it. Frames in points, the origin at the
// bottom left of the first screen, y up. mainScreen (the screen with the key window on the
// real OS) and screens (the first one carries the menu bar) are separate answers; tests set
// both through the window server.
#pragma once

#include <vector>

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSScreen : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSScreen)
  // nil when there is no screen.
  static NSScreen* mainScreen() { return objc::sendClass<NSScreen*>(class_(), OBJC_SEL("mainScreen")); }
  // Empty when there is no screen.
  static std::vector<NSScreen*> screens();

  NSRect frame() const { return frame_; }
  // The frame less the menu bar on the first screen.
  NSRect visibleFrame() const { return visibleFrame_; }
  double backingScaleFactor() const { return 1.0; }

 private:
  friend class WindowServer;
  NSScreen() = default;
  NSRect frame_{};
  NSRect visibleFrame_{};

 private:
  // The methods that answer the messages above.
  static NSScreen* mainScreenImp();
};

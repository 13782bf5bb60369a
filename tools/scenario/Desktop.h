// The desktop a scenario sets up around the overlays: the screens, the desktop's colour or
// picture, and the ordinary windows of other programs, each with its name; and the screenshot
// of it all.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/appkit/AppKitTypes.h"
#include "tools/scenario/Names.h"
#include "tools/scenario/StepContext.h"

class NSWindow;

namespace scenario {

// A point given from the top left of the first screen, y down (as the overlay's Left and Top),
// in Cocoa coordinates (origin at the bottom left of the first screen, y up).
NSPoint cocoaPoint(double x, double y);

class Desktop {
 public:
  Desktop(const StepContext& context, Names& names) : context_(context), names_(names) {}
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  // Closes and releases the windows it made.
  void close();

  void stepScreens(const Step& s);
  void stepDesktop(const Step& s);
  void stepWindow(const Step& s);
  // Writes the screens as the user sees them to a PNG file.
  void stepScreenshot(const Step& s);

  // The name of the window with that number, or "" when it is none of the scenario's windows.
  std::string windowNamed(NSInteger number) const;

 private:
  const StepContext& context_;
  Names& names_;
  std::map<std::string, NSWindow*> windows_;  // one reference each
  std::vector<NSWindow*> pictureWindows_;     // the desktop picture's, one reference each
};

}  // namespace scenario

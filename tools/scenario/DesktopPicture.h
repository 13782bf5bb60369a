// The desktop picture, as the real desktop shows it: one window per screen at the desktop's
// window level, behind every other window, that takes no mouse events and paints the picture
// scaled to the screen.
#pragma once

#include <string>
#include <vector>

class NSWindow;

namespace scenario {

// The windows (one reference each), shown; empty with the reason when the PNG file does not
// load.
std::vector<NSWindow*> makeDesktopPictureWindows(const std::string& pngPath, std::string& error);

}  // namespace scenario

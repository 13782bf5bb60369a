/*
 * Carries out the scenario steps that set up screens, desktop and named windows, and writes the
 * composited screen to a PNG file. Steps give positions from the top left with y down;
 * cocoaPoint() converts them by the first screen's frame at that moment, so the screens have to be
 * set before the windows placed on them. The window map holds the references that close() gives
 * back and that windowNamed() searches.
 */
#include "tools/scenario/Desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSWindow.h"
#include "platform/display/DisplayBackEnd.h"
#include "platform/testing/WindowServerControl.h"
#include "tools/scenario/DesktopPicture.h"

namespace scenario {

// The first screen's top edge is where y is 0: on a screen 900 points high, y = 100 becomes 800.
// Without screens the top counts as 0, so y is just negated.
NSPoint cocoaPoint(double x, double y) {
  std::vector<NSScreen*> screens = platform_testing::windowServer().screens();
  double top = screens.empty() ? 0 : NSMaxY(screens.front()->frame());
  return NSMakePoint(x, top - y);
}

void Desktop::close() {
  for (auto& [name, w] : windows_) {
    // The windows are made with setReleasedWhenClosed(NO), so closing leaves the reference held
    // here for the next line to release.
    w->close();
    objc_release(w);
  }
  windows_.clear();
  for (NSWindow* w : pictureWindows_) {
    w->close();
    objc_release(w);
  }
  pictureWindows_.clear();
}

// Places the screens side by side with their top edges level, the first one's bottom left at the
// origin: 800x600 and 1024x768 give (0, 0, 800, 600) and (800, -168, 1024, 768).
void Desktop::stepScreens(const Step& s) {
  std::vector<NSRect> frames;
  if (!(s.args.size() == 1 && s.args[0].text == "none")) {
    double left = 0, top = 0;
    for (const Token& t : s.args) {
      int width = 0, height = 0, used = 0;
      // %n does not count in sscanf's result; it tells how many characters were read, so that
      // trailing text is refused: 800x600x2 reads 7 of 9.
      if (std::sscanf(t.text.c_str(), "%dx%d%n", &width, &height, &used) != 2 || used != int(t.text.size()) ||
          width < 1 || height < 1 || width > 8192 || height > 8192)
        context_.fail("a screen is WIDTHxHEIGHT (1 to 8192 each), not " + t.text);
      if (frames.empty()) top = height;
      frames.push_back(NSMakeRect(left, top - height, width, height));
      left += width;
    }
  }
  // Beyond the widest screen image a screenshot would cut the screens on the right off.
  if (frames.size() > 1 && NSMaxX(frames.back()) > kHeadlessDisplayLargestExtent)
    context_.fail("the screens are at most " + std::to_string(kHeadlessDisplayLargestExtent) +
                  " points wide together (the widest screen image), and these are " +
                  std::to_string(static_cast<long long>(NSMaxX(frames.back()))));
  platform_testing::windowServer().setScreenFrames(frames, frames.empty() ? -1 : 0);
}

void Desktop::stepDesktop(const Step& s) {
  if (s.args[0].kind == Token::Kind::Integer) {
    RGBAColour c = context_.colour(s.args, 0);
    platform_testing::windowServer().setDesktopColor(c.r, c.g, c.b);
    return;
  }
  if (s.args[0].text != "picture") context_.fail("desktop takes R G B or picture \"FILE.png\"");
  for (NSWindow* w : pictureWindows_) objc_release(w);
  pictureWindows_.clear();
  std::string error;
  pictureWindows_ = makeDesktopPictureWindows(context_.readablePath(s.args[1].text), error);
  // With no screens the list is empty though nothing failed, so the error text decides and not the
  // list.
  if (!error.empty()) context_.fail(error);
}

void Desktop::stepWindow(const Step& s) {
  const std::string& name = s.args[0].text;
  // Checked before the window exists: a second window under the same name would overwrite the
  // map's pointer and lose its reference.
  names_.requireNew(name);
  double left = s.args[1].number(), top = s.args[2].number();
  double width = s.args[3].number(), height = s.args[4].number();
  if (width < 1 || height < 1 || width > 8192 || height > 8192)
    context_.fail("a window is 1 to 8192 points wide and high");
  RGBAColour c = context_.colour(s.args, 5);
  // A Cocoa rectangle starts at its bottom left, so the lower edge is converted: top 100 and
  // height 200 on a screen 900 high give y = 600.
  NSPoint bottomLeft = cocoaPoint(left, top + height);
  NSWindow* window = NSWindow::alloc()->initWithContentRect(NSMakeRect(bottomLeft.x, bottomLeft.y, width, height),
                                                            NSWindowStyleMaskTitled, NSBackingStoreBuffered, NO);
  if (!window) context_.fail("the window server made no window");
  window->setReleasedWhenClosed(NO);
  window->setTitle(NSString::stringWithUTF8String(name.c_str()));
  window->setBackgroundColor(NSColor::colorWithDeviceRed(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0));
  window->makeKeyAndOrderFront(nil);
  windows_[name] = window;
  names_.add(name, Names::Kind::Window);
}

void Desktop::stepScreenshot(const Step& s) {
  context_.requireFiles();
  const std::string& path = s.args[0].text;
  platform_testing::WindowServerControl& server = platform_testing::windowServer();
  ScreenImage image = server.compositeScreen();
  if (!image.width) context_.fail("there is no screen to write");
  // Written under another name and renamed when complete, so that a screenshot that fails leaves
  // no file behind; the file is opened here first so that a failure is told with the system's
  // reason.
  const std::string temporary = path + ".tmp";
  int error = 0;
  if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
    std::fclose(file);
    // Cleared so that a value left by an earlier call is not reported as the reason; a failure
    // that sets no errno is told as EIO.
    errno = 0;
    if (!server.writeScreenPNG(temporary)) error = errno ? errno : EIO;
    if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    // The reason is already saved in error, so whatever remove() does to errno does not change the
    // message.
    if (error) std::remove(temporary.c_str());
  } else {
    error = errno;
  }
  if (error) context_.fail("cannot write " + path + ": " + std::strerror(error));
  context_.print("screen written to " + path + " (" + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + ")");
}

// The desktop picture's windows are not in this map, so their numbers give the empty string too.
std::string Desktop::windowNamed(NSInteger number) const {
  for (const auto& [name, window] : windows_)
    if (window->windowNumber() == number) return name;
  return "";
}

}  // namespace scenario

// The window server as tests, the simulated host and the tools drive it: screens, input
// injection, records, failure hooks and the display. AppKit never includes this header.
#pragma once

#include "platform/appkit/WindowServer.h"

namespace platform_testing {

class WindowServerControl : public WindowServer {
 public:
  using WindowServer::reset;

  using WindowServer::orderedWindows;
  using WindowServer::setMainScreenIndex;
  using WindowServer::setScreenFrames;
  using WindowServer::windowForMouseAtPoint;

  using WindowServer::click;
  using WindowServer::drag;
  using WindowServer::isButtonDown;
  using WindowServer::isDraggingWindow;
  using WindowServer::moveMouse;
  using WindowServer::pressKey;
  using WindowServer::pressMouse;
  using WindowServer::releaseKey;
  using WindowServer::releaseMouse;
  using WindowServer::scrollWheel;
  using WindowServer::typeKey;

  using WindowServer::beepCount;
  using WindowServer::clearRecords;
  using WindowServer::setRecordWatcher;
  using WindowServer::menuPopUps;
  using WindowServer::notifications;
  using WindowServer::unhandledEvents;
  using WindowServer::windowDragRequests;
  NSUInteger invalidateShadowCount(const NSWindow* window) const { return shadowInvalidations(window); }

  using WindowServer::setNextWindowNumber;

  using WindowServer::failNextMessages;
  using WindowServer::failNextWindowCreations;

  using WindowServer::compositeScreen;
  using WindowServer::setDesktopColor;
  using WindowServer::setDisplayBackEnd;
  using WindowServer::writeScreenPNG;

 private:
  friend class ::WindowServer;  // makes the one window server of the process
  WindowServerControl() = default;
};

// The view a tracking area is installed in (nil when none).
NSView* installedView(NSTrackingArea* area);

// The process's window server.
inline WindowServerControl& windowServer() { return static_cast<WindowServerControl&>(WindowServer::shared()); }

}  // namespace platform_testing

// Fixture and recording responders for the AppKit tests. Each test starts and ends with a
// fresh window server (one 1440 x 900 screen, nothing recorded) and no current graphics
// context, inside the platform fixture that checks the live-object ledger.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/AppKit.h"
#include "platform/testing/WindowServerControl.h"
#include "tests/support/PlatformTest.h"

class AppKitTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  platform_testing::WindowServerControl& server() { return platform_testing::windowServer(); }
};

// One call of an AppKit method on a recording responder.
struct Call {
  std::string who;   // the responder's name
  std::string what;  // the selector, "mouseDown:", "becomeKeyWindow", ...
  NSPoint where{};   // the event's locationInWindow (zero for calls without an event)
  NSEventType type = 0;
  // What else the event carried, by its kind.
  NSEventModifierFlags flags = 0;
  NSInteger windowNumber = 0;
  NSInteger clickCount = 0;                      // mouse events
  NSInteger buttonNumber = -1;                   // mouse events
  bool hasCharacters = false;                    // key events: characters is not nil
  std::string characters;                        // key events, as UTF-8
  size_t characterCount = 0;                     // key events, in UTF-16 units
  uint16_t keyCode = 0;                          // key events
  double deltaX = 0, deltaY = 0;                 // scroll events
  const NSTrackingArea* trackingArea = nullptr;  // enter and exit events
};
using CallLog = std::vector<Call>;

// A view that records every event method and, when passOn is set, then calls the inherited
// method (which hands the event up the responder chain).
class RecordingView : public NSView {
 public:
  OBJC_CLASS_INTERFACE(RecordingView)
  // An autoreleased view.
  static RecordingView* make(NSRect frame, const std::string& name, CallLog* log);

  void mouseDown(NSEvent* e);
  void mouseUp(NSEvent* e);
  void mouseMoved(NSEvent* e);
  void mouseDragged(NSEvent* e);
  void mouseEntered(NSEvent* e);
  void mouseExited(NSEvent* e);
  void rightMouseDown(NSEvent* e);
  void rightMouseUp(NSEvent* e);
  void rightMouseDragged(NSEvent* e);
  void otherMouseDown(NSEvent* e);
  void otherMouseUp(NSEvent* e);
  void otherMouseDragged(NSEvent* e);
  void scrollWheel(NSEvent* e);
  void keyDown(NSEvent* e);
  void keyUp(NSEvent* e);
  NSMenu* menuForEvent(NSEvent* e);
  BOOL acceptsFirstResponder() { return acceptsFirstResponder_; }
  BOOL becomeFirstResponder();
  BOOL resignFirstResponder();
  BOOL acceptsFirstMouse(NSEvent* e);
  void drawRect(NSRect dirtyRect);
  void setFrame(NSRect frame);

  std::string name;
  CallLog* log = nullptr;
  bool passOn = false;
  BOOL acceptsFirstResponder_ = NO;
  BOOL acceptsFirstMouse_ = YES;
  BOOL refusesToResign_ = NO;
  // When set, drawRect: fills the dirty rectangle with this colour (NSRectFill).
  NSColor* fill = nil;
  // When set, mouseDown: starts a window drag with its event.
  bool dragsWindow = false;
  int drawCount = 0;
  NSRect lastDirtyRect{};
  bool contextWasCurrent = false;
  int setFrameCount = 0;

 protected:
  RecordingView() = default;

 private:
  void record(const char* what, NSEvent* e);
};

// A window whose answer to canBecomeKeyWindow is chosen by the test and that records its key
// and first-responder calls.
class RecordingWindow : public NSWindow {
 public:
  OBJC_CLASS_INTERFACE(RecordingWindow)
  // An owned (+1) visible-or-not borderless window with the given content rectangle.
  static RecordingWindow* make(NSRect contentRect, const std::string& name, CallLog* log, BOOL canBecomeKey = YES);

  BOOL canBecomeKeyWindow() { return canBecomeKey_; }
  void becomeKeyWindow();
  void resignKeyWindow();
  BOOL acceptsMouseMovedEvents() { return acceptsMoved_; }
  BOOL resignFirstResponder();

  std::string name;
  CallLog* log = nullptr;
  BOOL canBecomeKey_ = YES;
  BOOL acceptsMoved_ = NO;
  // Whether the window server already answered isKeyWindow YES / NO when the call came.
  std::vector<bool> keyStateDuringCalls;

 protected:
  RecordingWindow() = default;
};

// The selectors of a log, in order, optionally only those of one responder.
std::vector<std::string> selectors(const CallLog& log, const std::string& who = "");

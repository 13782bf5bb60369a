// Fixture and recording responders for the AppKit tests. Each test starts and ends with a
// fresh window server (one 1440 x 900 screen, nothing recorded) and no current graphics
// context, inside the platform fixture that checks the live-object ledger.
#pragma once

#include <string>
#include <vector>

#include "platform/appkit/AppKit.h"
#include "platform/testing/WindowServerControl.h"
#include "tests/support/PlatformTest.h"
#include "tests/support/RuntimeSubclass.h"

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

struct RecordingViewFields {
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
};

// A view that records every event method and, when passOn is set, then calls the inherited
// method (which hands the event up the responder chain).
class RecordingView : public RuntimeSubclass<RecordingView, NSView, RecordingViewFields> {
 public:
  static constexpr const char* kClassName = "RecordingView";
  static std::vector<runtime_class::Method> methods();
  // An autoreleased view.
  static RecordingView* make(NSRect frame, const std::string& name, CallLog* log);
  // What every recording view keeps, subclasses too.
  RecordingViewFields& recording() const { return fields(); }

 protected:
  void record(const char* what, NSEvent* e) const;
  void mouseDownImp(NSEvent* e);
  void mouseUpImp(NSEvent* e);
  void mouseMovedImp(NSEvent* e);
  void mouseDraggedImp(NSEvent* e);
  void mouseEnteredImp(NSEvent* e);
  void mouseExitedImp(NSEvent* e);
  void rightMouseDownImp(NSEvent* e);
  void rightMouseUpImp(NSEvent* e);
  void rightMouseDraggedImp(NSEvent* e);
  void otherMouseDownImp(NSEvent* e);
  void otherMouseUpImp(NSEvent* e);
  void otherMouseDraggedImp(NSEvent* e);
  void scrollWheelImp(NSEvent* e);
  void keyDownImp(NSEvent* e);
  void keyUpImp(NSEvent* e);
  NSMenu* menuForEventImp(NSEvent* e);
  BOOL acceptsFirstResponderImp() { return recording().acceptsFirstResponder_; }
  BOOL becomeFirstResponderImp();
  BOOL resignFirstResponderImp();
  BOOL acceptsFirstMouseImp(NSEvent* e);
  void drawRectImp(NSRect dirtyRect);
  void setFrameImp(NSRect frame);
};

struct RecordingWindowFields {
  std::string name;
  CallLog* log = nullptr;
  BOOL canBecomeKey_ = YES;
  BOOL acceptsMoved_ = NO;
  // Whether the window server already answered isKeyWindow YES / NO when the call came.
  std::vector<bool> keyStateDuringCalls;
};

// A window whose answer to canBecomeKeyWindow is chosen by the test and that records its key
// and first-responder calls.
class RecordingWindow : public RuntimeSubclass<RecordingWindow, NSWindow, RecordingWindowFields> {
 public:
  static constexpr const char* kClassName = "RecordingWindow";
  static std::vector<runtime_class::Method> methods();
  // An owned (+1) visible-or-not borderless window with the given content rectangle.
  static RecordingWindow* make(NSRect contentRect, const std::string& name, CallLog* log, BOOL canBecomeKey = YES);
  RecordingWindowFields& recording() const { return fields(); }

 private:
  BOOL canBecomeKeyWindowImp() { return recording().canBecomeKey_; }
  void becomeKeyWindowImp();
  void resignKeyWindowImp();
  BOOL acceptsMouseMovedEventsImp() { return recording().acceptsMoved_; }
  BOOL resignFirstResponderImp();
};

// The selectors of a log, in order, optionally only those of one responder.
std::vector<std::string> selectors(const CallLog& log, const std::string& who = "");

// The window server: one per process. It owns the screens, keeps the windows in order (by
// level, then front to back), knows which are visible and which is key, hands out window
// numbers, routes injected input the way the real one does, and records what reached nobody
// (events at the end of the responder chain, beeps, context menus shown, window
// notifications). Tests, the simulated host and the tools inject input, read the records, arm
// failures and set the screens through platform_testing::WindowServerControl
// (platform/testing/WindowServerControl.h); AppKit reaches only the public side. reset() brings
// it back to its starting state for the next test: one screen of 1440 x 900 points, nothing
// recorded, no button held.
//
// Input is injected at screen positions in Cocoa coordinates (points, origin at the bottom left
// of the first screen, y up), as a user would give it:
// - every pointer event (buttons, moves, drags, enter and exit, wheel) carries the given
//   modifier flags with the device-dependent bit 0x100 that the real window server adds;
// - a mouse-down goes to the frontmost visible window under the pointer that takes it (higher
//   levels first), at the deepest view under it; that view gets the dragged and up events of
//   the button until it is released (mouse capture);
// - which window takes a pointer event, as the real window server decides it: a window whose
//   ignoresMouseEvents is YES takes none; an opaque window (setOpaque: YES, the flag the window
//   server was given, not a subclass's answer to isOpaque) and a window that was ever sent
//   setIgnoresMouseEvents: (even NO, even once) take the whole frame; any other window takes
//   the event only where the pixel of its backing store under the pointer has an alpha of at
//   least kMinimumHitAlpha (13 of 255, about 5 %), so that almost fully transparent pixels let
//   the event through to what lies below. The window's alphaValue plays no part. The same
//   decision places mouse-down, scroll and the tracking areas: over a transparent pixel the
//   pointer is outside every tracking area of that window and inside those of the window
//   below, as it is for clicks. Dragged and up events follow the mouse capture, and mouse-moved
//   events the key window, whatever pixel lies under the pointer;
// - a left mouse-down makes the window key when it can become key (the click is then delivered
//   only if the view accepts the first mouse) and makes the view first responder when it
//   accepts that;
// - pointer motion drives the tracking areas (entered, exited, moved) and sends mouse-moved
//   events to the key window's first responder when the window accepts them;
// - key events go to the key window's first responder, scroll events to the view under the
//   pointer; every one of them travels up the chain when a responder passes it on;
// - a window drag started by performWindowDragWithEvent: moves the window by the pointer's
//   travel until the left button comes up; the dragged and up events of that gesture are the
//   window server's and reach no view;
// - a context menu popped up during a mouse-down (a right one, or a left one with Control held)
//   takes the release of that button, and no window drag starts while it is open.
// Nothing is retained around a delivery (AppKit promises no reference to the window or the
// responder while the responder handles an event), so code that lets its window go from inside
// a handler and then goes on must keep itself alive; the window server finds a window again by
// its number after anything that may have freed it. Only several tracking deliveries owed by
// one move keep their areas and windows until the last has been delivered, because the later
// ones read what an earlier owner may free.
// Each injected event runs inside its own autorelease pool, as one turn of the event loop.
// Pointer events find the screen as the previous turn left it: windows needing display are
// drawn before the event is routed, so hit-testing reads what is on screen, and the tracking
// areas are evaluated against the windows as they now are, with the pointer where it was: a
// window that was moved, shown or hidden under a still pointer has its entered and exited
// events delivered before the pointer event that follows, not after it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/appkit/AppKitTypes.h"
#include "platform/appkit/NSEvent.h"
#include "platform/display/DisplayBackEnd.h"

class NSScreen;
class NSWindow;
class NSView;
class NSMenu;
class NSResponder;
class NSTrackingArea;

enum class MouseButton { Left = 0, Right = 1, Other = 2 };

// An event that travelled to the end of the responder chain.
struct UnhandledEventRecord {
  std::string selector;  // "keyDown:", "mouseDown:", ...
  NSEventType type = 0;
  std::string lastResponderClass;  // class of the responder that ended the chain; "" for none
  NSInteger windowNumber = 0;
};

// A context menu that was shown. The pointers identify the objects and are never followed:
// they may be gone by the time a test reads the record.
struct MenuPopUpRecord {
  const NSMenu* menu = nullptr;
  std::vector<std::string> itemTitles;
  const NSView* view = nullptr;
  NSInteger windowNumber = 0;
  NSPoint locationInWindow{};
  NSPoint locationOnScreen{};
};

// A performWindowDragWithEvent: that the window server was asked for, whether or not it
// started a drag (only a left-button gesture with the button down does).
struct WindowDragRequestRecord {
  NSInteger windowNumber = 0;
  NSEventType eventType = 0;  // 0 for a nil event
  bool started = false;
};

struct WindowNotificationRecord {
  std::string name;  // "NSWindowDidBecomeKeyNotification", ...
  NSInteger windowNumber = 0;
};

class WindowServer {
 public:
  // The process's one window server. It is made as the class of the test control, which
  // makes its controls public, so shared() is defined with that class
  // (platform/testing/WindowServerControl.cpp); AppKit sees only this class.
  static WindowServer& shared();
  // --- What AppKit asks ---
  std::vector<NSScreen*> screens() const { return screens_; }
  NSScreen* mainScreen() const;
  NSWindow* windowWithNumber(NSInteger number) const;
  NSWindow* keyWindow() const { return keyWindow_; }
  NSPoint mouseLocation() const { return mouseLocation_; }
  NSEventModifierFlags modifierFlags() const { return modifierFlags_; }
  // The least alpha of a backing-store pixel that takes a pointer event in a window that is
  // not opaque and was never told whether it ignores mouse events.
  static constexpr uint8_t kMinimumHitAlpha = 13;
  // The first kUnhandledEventRecords events that reached the end of a responder chain since the
  // records were last cleared are kept; later ones are dropped, as the real OS drops them all,
  // so that a long run does not grow.
  static constexpr size_t kUnhandledEventRecords = 1024;
  // One display cycle: every visible window whose views need display draws them.
  void runDisplayCycle();

  // --- What AppKit tells ---
  // Whether a window creation fails (a failure armed for tests).
  bool consumeWindowCreationFailure();
  // Raises NSInternalInconsistencyException when a failure of the NSWindow message is armed.
  void raiseIfFailing(const char* selector);
  NSInteger nextWindowNumber() { return nextWindowNumber_++; }
  void registerWindow(NSWindow* window);
  void unregisterWindow(NSWindow* window);
  void orderWindowFront(NSWindow* window);
  void orderWindowOut(NSWindow* window);
  void windowLevelChanged(NSWindow* window);
  bool isWindowVisible(const NSWindow* window) const;
  void makeWindowKey(NSWindow* window);
  void forgetView(const NSView* view);
  void beginWindowDrag(NSWindow* window, NSEvent* event);
  void noteUnhandledEvent(SEL selector, NSEvent* event, NSResponder* lastResponder);
  void noteBeep() {
    ++beeps_;
    recorded();
  }
  void noteMenuPopUp(NSMenu* menu, NSEvent* event, NSView* view);
  void postWindowNotification(const char* name, NSWindow* window);
  double nextTimestamp() { return timestamp_ += 0.01; }
  NSInteger nextEventNumber() { return ++eventNumber_; }

  WindowServer(const WindowServer&) = delete;
  WindowServer& operator=(const WindowServer&) = delete;

 protected:
  // The controls that tests, the simulated host and the tools reach through
  // platform_testing::WindowServerControl (platform/testing/WindowServerControl.h).
  WindowServer();
  // Back to one 1440 x 900 screen, no button held, no drag, no records, no failure hooks,
  // the default desktop colour and display. Windows that are still alive stay known (they
  // deregister when they are freed) but are ordered out and none is key.
  void reset();

  // The frames of the screens, the first one carrying the menu bar; mainScreenIndex chooses
  // the answer of mainScreen (-1: nil). An empty list means no screen at all.
  void setScreenFrames(const std::vector<NSRect>& frames, int mainScreenIndex = 0);
  void setMainScreenIndex(int index);
  // Visible windows, front to back.
  std::vector<NSWindow*> orderedWindows() const { return order_; }
  // The window that a click at the screen point reaches: visible, higher levels first, then
  // front to back, the first that takes the event there (see above). nil over the desktop.
  NSWindow* windowForMouseAtPoint(NSPoint screenPoint) const;

  // Input.
  bool isButtonDown(MouseButton button) const { return buttons_[static_cast<int>(button)].down; }
  // Moves the pointer: dragged events while a button is down, moved events otherwise.
  void moveMouse(NSPoint screenPoint, NSEventModifierFlags flags = 0);
  void pressMouse(NSPoint screenPoint, MouseButton button = MouseButton::Left, NSEventModifierFlags flags = 0,
                  NSInteger clickCount = 1);
  void releaseMouse(NSPoint screenPoint, MouseButton button = MouseButton::Left, NSEventModifierFlags flags = 0);
  // Press and release at one point.
  void click(NSPoint screenPoint, MouseButton button = MouseButton::Left, NSEventModifierFlags flags = 0,
             NSInteger clickCount = 1);
  // Press at from, move to to in the given number of steps, release at to.
  void drag(NSPoint from, NSPoint to, int steps = 4, MouseButton button = MouseButton::Left,
            NSEventModifierFlags flags = 0);
  void scrollWheel(NSPoint screenPoint, double deltaX, double deltaY, NSEventModifierFlags flags = 0);
  // Key events to the key window's first responder. characters is UTF-8, may be empty (a dead
  // key) or null (no characters at all); charactersIgnoringModifiers defaults to characters.
  void pressKey(const char* characters, uint16_t keyCode, NSEventModifierFlags flags = 0, bool isARepeat = false,
                const char* charactersIgnoringModifiers = nullptr);
  void releaseKey(const char* characters, uint16_t keyCode, NSEventModifierFlags flags = 0,
                  const char* charactersIgnoringModifiers = nullptr);
  void typeKey(const char* characters, uint16_t keyCode, NSEventModifierFlags flags = 0);
  // Whether a window drag is running.
  bool isDraggingWindow() const { return drag_.active; }

  // Records (see kUnhandledEventRecords, which also bounds the drag requests kept).
  const std::vector<UnhandledEventRecord>& unhandledEvents() const { return unhandled_; }
  NSUInteger beepCount() const { return beeps_; }
  const std::vector<MenuPopUpRecord>& menuPopUps() const { return popUps_; }
  const std::vector<WindowNotificationRecord>& notifications() const { return notifications_; }
  const std::vector<WindowDragRequestRecord>& windowDragRequests() const { return dragRequests_; }
  void clearRecords();
  // Called after each record is added, once the window server is done with it, so that a
  // watcher can tell what happened where it happened, between the application's own doings;
  // reset() removes it.
  void setRecordWatcher(std::function<void()> watcher) { recordWatcher_ = std::move(watcher); }
  // How many times invalidateShadow was sent to the window (the window server would
  // recompute its shadow).
  static NSUInteger shadowInvalidations(const NSWindow* window);

  // The number the next window gets (numbers keep growing from there); lets a test reach
  // numbers that do not fit in 32 bits.
  void setNextWindowNumber(NSInteger number) { nextWindowNumber_ = number; }

  // Failure hooks. The next count window creations fail (initWithContentRect: answers nil).
  void failNextWindowCreations(int count) { failWindowCreations_ = count; }
  // The next count sends of the NSWindow message (by selector, e.g. "orderFront:") raise
  // NSInternalInconsistencyException, as a failing window would.
  void failNextMessages(const std::string& selector, int count = 1) { failingMessages_[selector] = count; }

  // Display. Shows the screen through the display back end: the desktop colour, then the
  // visible windows back to front, each with its alpha value and, when it has a shadow, a soft
  // shadow below it. Runs a display cycle first; answers the picture the back end shows.
  ScreenImage compositeScreen();
  // Shows the screen and has the back end write it as a PNG file; false when it cannot.
  bool writeScreenPNG(const std::string& path);
  void setDesktopColor(uint8_t red, uint8_t green, uint8_t blue);
  // The display back end that shows the screen (not owned; nullptr: the headless one, which
  // reset() chooses again).
  void setDisplayBackEnd(DisplayBackEnd* backEnd);

 private:
  struct ButtonState {
    bool down = false;
    const NSView* view = nullptr;  // the view hit at mouse-down, not retained
    NSInteger windowNumber = 0;    // the window of the mouse-down (0: none)
    NSInteger clickCount = 1;
  };
  struct DragState {
    bool active = false;
    NSInteger windowNumber = 0;
    NSPoint last{};
  };
  // An entered, exited or moved event owed to a tracking area's owner (see DeliveryLease for
  // what keeps the area and window alive while it waits).
  struct TrackingDelivery {
    NSTrackingArea* area;
    NSWindow* window;
    NSEventType type;
  };
  using TrackingDeliveries = std::vector<TrackingDelivery>;
  class DeliveryLease;

  // The scene the display back end is handed: the screens, the desktop and the windows.
  DisplayScene sceneOf(const std::vector<NSWindow*>& frontToBack) const;
  // Whether the visible window takes a pointer event at the screen point.
  static bool takesMouseEvent(const NSWindow* window, NSPoint screenPoint);
  void deliverButtonDown(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags, NSInteger clickCount);
  void deliverButtonUp(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags);
  void deliverDragged(MouseButton button, NSEventModifierFlags flags);
  // Moves the dragged window by the pointer's travel since the last step; false when the
  // window is gone.
  bool moveDraggedWindow(NSPoint screenPoint);
  // A mouse event at the screen point, in the window's coordinates.
  NSEvent* makeMouseEvent(NSWindow* window, NSEventType type, NSPoint screenPoint, NSEventModifierFlags flags,
                          NSInteger clickCount, float pressure);
  // Sends the event to the view (or to the window when there is none). Neither is retained for
  // the call: AppKit promises no such reference, so a responder whose handler may let its
  // window go keeps itself alive.
  static void sendMouseEvent(NSWindow* window, NSView* view, NSEvent* event, void (NSResponder::*method)(NSEvent*));
  void deliverMoved(NSEventModifierFlags flags);
  void updateTrackingAreas(bool pointerMoved, NSEventModifierFlags flags);
  // What the previous turn left owed before a pointer event is routed: the display cycle, and
  // the tracking areas of windows that changed under the still pointer.
  void settleBeforeRouting();
  // Appends what the view's tracking areas owe for the pointer at its window's point.
  void collectTrackingDeliveries(NSWindow* window, NSView* view, NSPoint pointer, bool insideTop, bool pointerMoved,
                                 bool buttonHeld, TrackingDeliveries& out);
  void deliverTracking(const TrackingDelivery& delivery, NSEventModifierFlags flags);
  void recorded() {
    if (recordWatcher_) recordWatcher_();
  }
  void makeKey(NSWindow* window);
  void chooseNewKeyWindow();
  void deliverKey(NSEventType type, const char* characters, const char* charactersIgnoringModifiers, uint16_t keyCode,
                  NSEventModifierFlags flags, bool isARepeat);

  std::vector<NSScreen*> screens_;
  int mainScreenIndex_ = 0;
  std::vector<NSWindow*> windows_;  // every live window, in creation order
  std::vector<NSWindow*> order_;    // visible windows, front to back
  NSWindow* keyWindow_ = nullptr;
  NSInteger nextWindowNumber_ = 1;
  int failWindowCreations_ = 0;
  std::map<std::string, int> failingMessages_;

  NSPoint mouseLocation_{};
  NSEventModifierFlags modifierFlags_ = 0;
  ButtonState buttons_[3];
  DragState drag_;
  bool menuTracking_ = false;
  MouseButton menuButton_ = MouseButton::Right;
  double timestamp_ = 0;
  NSInteger eventNumber_ = 0;

  std::vector<UnhandledEventRecord> unhandled_;
  NSUInteger beeps_ = 0;
  std::vector<MenuPopUpRecord> popUps_;
  std::vector<WindowNotificationRecord> notifications_;
  std::vector<WindowDragRequestRecord> dragRequests_;
  std::function<void()> recordWatcher_;
  uint8_t desktop_[3] = {};
  DisplayBackEnd* display_ = nullptr;
  // Emptied lists kept for the next pointer event, so that tracking does not allocate on every
  // move; an event sent from inside a delivery takes another list.
  std::vector<TrackingDeliveries> spareDeliveries_;
};

// Routing of injected input: which window and view an event reaches and in which order the
// AppKit methods are called. See WindowServer.h for the rules.
#include <cmath>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/WindowServer.h"

namespace {

// Code below picks a row of kButtonEvents by casting a MouseButton to int, so the rows must stay
// in the order of that enum's values. Adding a button also means widening the loop in moveMouse
// and the test in updateTrackingAreas, which both count three.
struct ButtonEvents {
  NSEventType down, up, dragged;
  void (NSResponder::*downMethod)(NSEvent*);
  void (NSResponder::*upMethod)(NSEvent*);
  void (NSResponder::*draggedMethod)(NSEvent*);
};

// One row per button: the event types and the responder methods that receive them.
const ButtonEvents kButtonEvents[3] = {
    {NSEventTypeLeftMouseDown, NSEventTypeLeftMouseUp, NSEventTypeLeftMouseDragged, &NSResponder::mouseDown,
     &NSResponder::mouseUp, &NSResponder::mouseDragged},
    {NSEventTypeRightMouseDown, NSEventTypeRightMouseUp, NSEventTypeRightMouseDragged, &NSResponder::rightMouseDown,
     &NSResponder::rightMouseUp, &NSResponder::rightMouseDragged},
    {NSEventTypeOtherMouseDown, NSEventTypeOtherMouseUp, NSEventTypeOtherMouseDragged, &NSResponder::otherMouseDown,
     &NSResponder::otherMouseUp, &NSResponder::otherMouseDragged},
};

// The device-dependent bit that the real window server sets in every pointer event it sends
// (IOKit's NX_NONCOALSESCEDMASK): a plain click's modifierFlags are 0x100 there, not 0.
constexpr NSEventModifierFlags kPointerEventDeviceBits = 0x100;

// nil means there is no content view or the hit test found nothing; callers then let the window
// itself receive the event.
NSView* viewAtPoint(NSWindow* window, NSPoint locationInWindow) {
  NSView* content = qlx_windowState(window).contentView;
  return content ? content->hitTest(locationInWindow) : nil;
}

}  // namespace

// Runs before the callers store the new position and flags, so changes made since the last event
// are laid out first and any enter or exit they cause is reported at the old pointer position. The
// hit test that follows then works on current geometry.
void WindowServer::settleBeforeRouting() {
  runDisplayCycle();
  updateTrackingAreas(false, modifierFlags_);
}

void WindowServer::pressMouse(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags,
                              NSInteger clickCount) {
  // A second press of a held button first ends the earlier one, so that its view gets the up event
  // before buttons_ is overwritten.
  if (isButtonDown(button)) releaseMouse(screenPoint, button, flags);
  EventPoolScope pool;
  settleBeforeRouting();
  mouseLocation_ = screenPoint;
  modifierFlags_ = flags;
  deliverButtonDown(screenPoint, button, flags, clickCount);
  // The handlers may have moved or changed windows and views under a still pointer. Passing false
  // lets entries and exits through but no mouse-moved events.
  updateTrackingAreas(false, flags);
  runDisplayCycle();
}

// Takes a screen point and converts it to the window's coordinates. Callers pass pressure 1 while
// a button is down (press and drag) and 0 for releases and plain moves.
NSEvent* WindowServer::makeMouseEvent(NSWindow* window, NSEventType type, NSPoint screenPoint,
                                      NSEventModifierFlags flags, NSInteger clickCount, float pressure) {
  return NSEvent::mouseEventWithType(
      type, qlx_windowPointFromScreen(window, screenPoint), flags | kPointerEventDeviceBits, nextTimestamp(),
      qlx_windowState(window).windowNumber, nil, nextEventNumber(), clickCount, pressure);
}

void WindowServer::sendMouseEvent(NSWindow* window, NSView* view, NSEvent* event,
                                  void (NSResponder::*method)(NSEvent*)) {
  NSResponder* responder = view ? static_cast<NSResponder*>(view) : window;
  (responder->*method)(event);
}

void WindowServer::deliverButtonDown(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags,
                                     NSInteger clickCount) {
  // The view and window number stay at their defaults until the press is really delivered, but
  // down is set at once. A press that stops at one of the returns below therefore still counts as
  // held for moveMouse and updateTrackingAreas.
  ButtonState& state = buttons_[static_cast<int>(button)];
  state = ButtonState();
  state.down = true;
  state.clickCount = clickCount;
  // A press while a context menu is open closes the menu and goes no further.
  if (menuTracking_) {
    menuTracking_ = false;
    return;
  }
  NSWindow* target = windowForMouseAtPoint(screenPoint);
  if (!target) return;
  // The window server holds windows by number, not by reference: after anything that reaches
  // the application (becoming key, first responder changes) it finds the window again and
  // stops when the application has let it go.
  const NSInteger number = qlx_windowState(target).windowNumber;
  const ButtonEvents& kind = kButtonEvents[static_cast<int>(button)];
  NSPoint location = qlx_windowPointFromScreen(target, screenPoint);
  // Read before the window is made key, because the first-mouse test below needs to know whether
  // this very click activated it.
  bool wasKey = target->isKeyWindow();
  if (button == MouseButton::Left && !wasKey && target->canBecomeKeyWindow()) {
    target->makeKeyAndOrderFront(nil);
    if (windowWithNumber(number) != target) return;
  }
  // Hit-tested only after the window became key, since the handlers that ran then may have changed
  // the view tree.
  NSView* view = viewAtPoint(target, location);
  NSEvent* event = makeMouseEvent(target, kind.down, screenPoint, flags, clickCount, 1.0f);
  if (button == MouseButton::Left && view) {
    // The click that activates a window reaches the view only if the view accepts the first
    // mouse; a view that accepts first responder status becomes first responder.
    if (!wasKey && target->isKeyWindow() && !view->acceptsFirstMouse(event)) return;
    // The outcome of makeFirstResponder is not consulted: the view receives mouseDown even if the
    // change was refused.
    if (view != qlx_windowFirstResponder(target) && view->acceptsFirstResponder()) {
      target->makeFirstResponder(view);
      if (windowWithNumber(number) != target) return;
    }
  }
  // Stored before the handler runs, so that a drag or release triggered from inside it already
  // finds its receiver. Later drags and the release go to this view wherever the pointer is by
  // then.
  state.view = view;
  state.windowNumber = number;
  sendMouseEvent(target, view, event, kind.downMethod);
}

void WindowServer::releaseMouse(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags) {
  EventPoolScope pool;
  mouseLocation_ = screenPoint;
  modifierFlags_ = flags;
  deliverButtonUp(screenPoint, button, flags);
  updateTrackingAreas(false, flags);
  runDisplayCycle();
}

// Ends a press without a new hit test: the receiver is the view recorded by deliverButtonDown.
// Does nothing if the button is not down.
void WindowServer::deliverButtonUp(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags) {
  ButtonState& state = buttons_[static_cast<int>(button)];
  if (!state.down) return;
  // Copied and cleared before anything is sent, so handlers see the button as up and a nested
  // release of it returns at the test above.
  ButtonState pressed = state;
  state = ButtonState();
  // The release that ends a window drag applies the last movement and is not passed on as mouseUp.
  if (button == MouseButton::Left && drag_.active) {
    moveDraggedWindow(screenPoint);
    drag_ = DragState();
    return;
  }
  if (menuTracking_ && button == menuButton_) {
    menuTracking_ = false;
    return;
  }
  // If the window has gone since the press, the release is dropped rather than sent to whatever is
  // now under the pointer.
  NSWindow* target = windowWithNumber(pressed.windowNumber);
  if (!target) return;
  const ButtonEvents& kind = kButtonEvents[static_cast<int>(button)];
  sendMouseEvent(target, const_cast<NSView*>(pressed.view),
                 makeMouseEvent(target, kind.up, screenPoint, flags, pressed.clickCount, 0.0f), kind.upMethod);
}

// Moves the window by the pointer's travel since the last call. With the origin at (100, 200),
// last at (310, 420) and the pointer now at (315, 410), the new origin is (105, 190). Returns
// false if the window is gone, on which moveMouse ends the drag.
bool WindowServer::moveDraggedWindow(NSPoint screenPoint) {
  NSWindow* window = windowWithNumber(drag_.windowNumber);
  if (!window) return false;
  NSRect frame = window->frame();
  window->setFrameOrigin(
      NSMakePoint(frame.origin.x + screenPoint.x - drag_.last.x, frame.origin.y + screenPoint.y - drag_.last.y));
  drag_.last = screenPoint;
  return true;
}

// Clicks are not counted here: a double click is two calls, the first with clickCount 1 and the
// second with 2.
void WindowServer::click(NSPoint screenPoint, MouseButton button, NSEventModifierFlags flags, NSInteger clickCount) {
  pressMouse(screenPoint, button, flags, clickCount);
  releaseMouse(screenPoint, button, flags);
}

void WindowServer::drag(NSPoint from, NSPoint to, int steps, MouseButton button, NSEventModifierFlags flags) {
  pressMouse(from, button, flags);
  // At least one move is made, which also keeps the division below from dividing by zero.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    // Counting from 1 leaves out the start, where the press already happened, and ends on the
    // target: from x 0 to 100 in 4 steps gives moves at 25, 50, 75 and 100.
    double t = static_cast<double>(i) / steps;
    moveMouse(NSMakePoint(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), flags);
  }
  releaseMouse(to, button, flags);
}

void WindowServer::moveMouse(NSPoint screenPoint, NSEventModifierFlags flags) {
  EventPoolScope pool;
  settleBeforeRouting();
  mouseLocation_ = screenPoint;
  modifierFlags_ = flags;
  // The lowest-numbered held button decides the kind of event: with left and right both down, only
  // left-dragged events are sent.
  int held = -1;
  for (int b = 0; b < 3 && held < 0; ++b) {
    if (buttons_[b].down) held = b;
  }
  if (held < 0) {
    deliverMoved(flags);
  } else if (held == static_cast<int>(MouseButton::Left) && drag_.active) {
    // The window server moves the window itself; the application sees no dragged event.
    if (!moveDraggedWindow(screenPoint)) drag_ = DragState();
  } else if (!menuTracking_) {
    deliverDragged(static_cast<MouseButton>(held), flags);
  }
  updateTrackingAreas(true, flags);
  runDisplayCycle();
}

// The event keeps going to the pressed view after the pointer leaves it, so its location can lie
// outside that view or window.
void WindowServer::deliverDragged(MouseButton button, NSEventModifierFlags flags) {
  const ButtonState& state = buttons_[static_cast<int>(button)];
  NSWindow* target = windowWithNumber(state.windowNumber);
  if (!target) return;
  const ButtonEvents& kind = kButtonEvents[static_cast<int>(button)];
  sendMouseEvent(target, const_cast<NSView*>(state.view),
                 makeMouseEvent(target, kind.dragged, mouseLocation_, flags, state.clickCount, 1.0f),
                 kind.draggedMethod);
}

void WindowServer::deliverMoved(NSEventModifierFlags flags) {
  // Mouse-moved events go to the key window's first responder, when that window asks for them.
  NSWindow* key = keyWindow_;
  // The pointer need not be over the key window. This path is separate from tracking areas, so a
  // first responder that also owns a mouse-moved area under the pointer gets mouseMoved twice for
  // one move.
  if (!key || !key->acceptsMouseMovedEvents()) return;
  NSEvent* event = makeMouseEvent(key, NSEventTypeMouseMoved, mouseLocation_, flags, 0, 0.0f);
  qlx_windowFirstResponder(key)->mouseMoved(event);
}

// A list of deliveries lent from the window server's spares for one update, given back empty.
// When it holds several deliveries their areas and windows are kept until it is given back,
// released in the order they were kept: an owner's handler may free what a later delivery
// reads. A single delivery reads its area and window before its owner's handler runs and
// never after, so it holds nothing.
class WindowServer::DeliveryLease {
 public:
  // Taking the list out of the spares means that an update started from inside an owner's handler
  // gets a different list and cannot disturb the one being walked. With no spare left, the lease
  // starts with a fresh list, which joins the spares afterwards.
  explicit DeliveryLease(std::vector<TrackingDeliveries>& spare) : spare_(spare) {
    if (spare_.empty()) return;
    list_.swap(spare_.back());
    spare_.pop_back();
  }
  ~DeliveryLease() {
    if (kept_) {
      for (const TrackingDelivery& d : list_) {
        objc_release(d.area);
        objc_release(d.window);
      }
    }
    list_.clear();
    spare_.push_back(std::move(list_));
  }
  // A copy would release the same areas and windows a second time.
  DeliveryLease(const DeliveryLease&) = delete;
  DeliveryLease& operator=(const DeliveryLease&) = delete;
  TrackingDeliveries& list() { return list_; }
  // Called once the list is complete, before anything is delivered.
  void keepWhatSeveralRead() {
    // From here on the list must not change, because the destructor releases exactly the entries
    // it finds in it.
    if (list_.size() < 2) return;
    for (const TrackingDelivery& d : list_) {
      objc_retain(d.area);
      objc_retain(d.window);
    }
    kept_ = true;
  }

 private:
  std::vector<TrackingDeliveries>& spare_;
  TrackingDeliveries list_;
  bool kept_ = false;
};

// Works in two phases: all windows are walked first and the crossings only noted, then they are
// delivered. Owners' handlers thus run after the walk over windows_ and the view trees has
// finished.
void WindowServer::updateTrackingAreas(bool pointerMoved, NSEventModifierFlags flags) {
  bool buttonHeld = buttons_[0].down || buttons_[1].down || buttons_[2].down;
  NSWindow* top = windowForMouseAtPoint(mouseLocation_);
  DeliveryLease lease(spareDeliveries_);
  TrackingDeliveries& deliveries = lease.list();
  for (NSWindow* window : windows_) {
    // Only the topmost window under the pointer can contain it. Areas in the windows it covers
    // count as left, even if their rectangles lie under the pointer.
    bool insideTop = window == top && isWindowVisible(window);
    collectTrackingDeliveries(window, qlx_windowState(window).contentView,
                              qlx_windowPointFromScreen(window, mouseLocation_), insideTop, pointerMoved, buttonHeld,
                              deliveries);
  }
  lease.keepWhatSeveralRead();
  // Exits first, then entries, then moves, so that an owner hears it left one area before it
  // hears it entered the next.
  for (NSEventType type : {NSEventTypeMouseExited, NSEventTypeMouseEntered, NSEventTypeMouseMoved}) {
    for (const TrackingDelivery& d : deliveries) {
      if (d.type == type) deliverTracking(d, flags);
    }
  }
}

// Visits a view's own areas before those of its subviews, so among events of one type the outer
// view's owner hears first.
void WindowServer::collectTrackingDeliveries(NSWindow* window, NSView* view, NSPoint pointer, bool insideTop,
                                             bool pointerMoved, bool buttonHeld, TrackingDeliveries& out) {
  if (!view) return;
  bool isKey = keyWindow_ == window;
  const ViewState& state = qlx_viewState(view);
  for (NSTrackingArea* area : state.trackingAreas) {
    TrackingAreaState& tracked = qlx_trackingAreaState(area);
    NSTrackingAreaOptions options = tracked.options;
    // An area that is not active counts as not containing the pointer, so one limited to the key
    // window reports an exit when its window stops being key.
    bool active = (options & (NSTrackingActiveAlways | NSTrackingActiveInActiveApp)) ||
                  ((options & NSTrackingActiveInKeyWindow) && isKey) ||
                  ((options & NSTrackingActiveWhenFirstResponder) && isKey && qlx_windowFirstResponder(window) == view);
    bool inside = false;
    if (insideTop && active) {
      // With NSTrackingInVisibleRect the area's own rectangle is ignored. The rectangle is then
      // shifted into window coordinates: (0, 0, 50, 20) in a view at (30, 40) spans x 30 to 80 and
      // y 40 to 60, so a pointer at (60, 45) is inside.
      NSRect rect = (options & NSTrackingInVisibleRect) ? view->visibleRect() : tracked.rect;
      NSPoint origin = qlx_viewOriginInWindow(view);
      inside = NSPointInRect(pointer, NSOffsetRect(rect, origin.x, origin.y));
    }
    // While frozen, pointerInside keeps its old value. If the pointer leaves during a drag, the
    // difference is still there at the update after the release, and the exit is sent then.
    bool frozen = buttonHeld && !(options & NSTrackingEnabledDuringMouseDrag);
    // Here pointerInside is only compared; deliverTracking changes it when the event is sent.
    if ((options & NSTrackingMouseEnteredAndExited) && !frozen && inside != tracked.bookkeeping.pointerInside) {
      out.push_back({area, window, inside ? NSEventTypeMouseEntered : NSEventTypeMouseExited});
    }
    // Areas that did not ask for entries and exits get no such delivery, so their state has to be
    // recorded right here.
    if (!(options & NSTrackingMouseEnteredAndExited)) tracked.bookkeeping.pointerInside = inside;
    if (pointerMoved && !buttonHeld && (options & NSTrackingMouseMoved) && inside) {
      out.push_back({area, window, NSEventTypeMouseMoved});
    }
  }
  for (NSView* child : state.subviews) {
    collectTrackingDeliveries(window, child, pointer, insideTop, pointerMoved, buttonHeld, out);
  }
}

void WindowServer::deliverTracking(const TrackingDelivery& d, NSEventModifierFlags flags) {
  // Read at delivery and not during the walk, so a change of owner made by an earlier handler in
  // the same update takes effect.
  NSResponder* owner = qlx_trackingAreaState(d.area).owner;
  if (!owner) return;
  if (d.type == NSEventTypeMouseMoved) {
    owner->mouseMoved(makeMouseEvent(d.window, NSEventTypeMouseMoved, mouseLocation_, flags, 0, 0.0f));
    return;
  }
  // Set before the handler is called; otherwise an update nested inside the handler would find the
  // same crossing and report it again.
  qlx_trackingAreaBookkeeping(d.area).pointerInside = d.type == NSEventTypeMouseEntered;
  NSPoint location = qlx_windowPointFromScreen(d.window, mouseLocation_);
  NSEvent* event =
      NSEvent::enterExitEventWithTrackingArea(d.type, location, flags | kPointerEventDeviceBits, nextTimestamp(),
                                              qlx_windowState(d.window).windowNumber, d.area);
  if (d.type == NSEventTypeMouseEntered) {
    owner->mouseEntered(event);
  } else {
    owner->mouseExited(event);
  }
}

// The wheel goes to the window under the pointer, key or not. Tracking areas are not updated here
// after the handler; content that scrolled under the pointer is noticed by the next
// updateTrackingAreas call, such as the one in settleBeforeRouting.
void WindowServer::scrollWheel(NSPoint screenPoint, double deltaX, double deltaY, NSEventModifierFlags flags) {
  EventPoolScope pool;
  settleBeforeRouting();
  mouseLocation_ = screenPoint;
  modifierFlags_ = flags;
  if (NSWindow* target = windowForMouseAtPoint(screenPoint)) {
    NSPoint location = qlx_windowPointFromScreen(target, screenPoint);
    NSEvent* event = NSEvent::scrollWheelEventWithLocation(location, flags | kPointerEventDeviceBits, nextTimestamp(),
                                                           target->windowNumber(), deltaX, deltaY);
    NSView* view = viewAtPoint(target, location);
    NSResponder* responder = view ? static_cast<NSResponder*>(view) : target;
    responder->scrollWheel(event);
  }
  runDisplayCycle();
}

void WindowServer::pressKey(const char* characters, uint16_t keyCode, NSEventModifierFlags flags, bool isARepeat,
                            const char* charactersIgnoringModifiers) {
  deliverKey(NSEventTypeKeyDown, characters, charactersIgnoringModifiers, keyCode, flags, isARepeat);
}

void WindowServer::releaseKey(const char* characters, uint16_t keyCode, NSEventModifierFlags flags,
                              const char* charactersIgnoringModifiers) {
  deliverKey(NSEventTypeKeyUp, characters, charactersIgnoringModifiers, keyCode, flags, false);
}

void WindowServer::typeKey(const char* characters, uint16_t keyCode, NSEventModifierFlags flags) {
  pressKey(characters, keyCode, flags);
  releaseKey(characters, keyCode, flags);
}

// Keys go to the key window's first responder wherever the pointer is. Unlike pointer events, they
// carry the flags exactly as given, without kPointerEventDeviceBits.
void WindowServer::deliverKey(NSEventType type, const char* characters, const char* charactersIgnoringModifiers,
                              uint16_t keyCode, NSEventModifierFlags flags, bool isARepeat) {
  EventPoolScope pool;
  modifierFlags_ = flags;
  NSString* text = characters ? NSString::stringWithUTF8String(characters) : nil;
  // Without a separate text, both strings are the same. A caller imitating Control-C would pass
  // the control character U+0003 as characters and "c" here.
  NSString* plain = charactersIgnoringModifiers ? NSString::stringWithUTF8String(charactersIgnoringModifiers) : text;
  NSWindow* key = keyWindow_;
  // With no key window the event carries the screen position and window number 0.
  NSPoint location = key ? qlx_windowPointFromScreen(key, mouseLocation_) : mouseLocation_;
  NSEvent* event = NSEvent::keyEventWithType(type, location, flags, nextTimestamp(), key ? key->windowNumber() : 0, nil,
                                             text, plain, isARepeat ? YES : NO, keyCode);
  SEL selector = type == NSEventTypeKeyDown ? OBJC_SEL("keyDown:") : OBJC_SEL("keyUp:");
  if (!key) {
    // No window takes keys: the application beeps.
    noteUnhandledEvent(selector, event, nullptr);
    // Only the key down beeps, so a typed key that nobody takes sounds once, not twice.
    if (type == NSEventTypeKeyDown) NSBeep();
  } else if (type == NSEventTypeKeyDown) {
    qlx_windowFirstResponder(key)->keyDown(event);
  } else {
    qlx_windowFirstResponder(key)->keyUp(event);
  }
  runDisplayCycle();
}

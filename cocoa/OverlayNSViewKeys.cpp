// Keyboard, scroll-wheel and context-menu calls of OverlayNSView, raised as the KeyDown, KeyUp,
// MouseWheel and menuForEvent events of the host object that owns the window.
//
// Every host reference taken here (the typed characters, the event wrapper, the object the
// program answers) lives in a scope guard, so that it is dropped on every way out, Cocoa
// exceptions and others alike. Cocoa exceptions never reach AppKit from here: they are written
// to the system log and the method goes on as for an event the program did not take.
#include <AppKit/AppKit.h>
#include <Foundation/Foundation.h>

#include <cstdint>

#include "cocoa/KeepAlive.h"
#include "cocoa/OverlayNSView.h"
#include "hostapi/CocoaGuard.h"
#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/EventLookup.h"
#include "hostapi/FreeLater.h"
#include "hostapi/OverlayClass.h"
#include "hostapi/Strings.h"
#include "hostapi/Truncate.h"
#include "hostapi/Wrappers.h"

namespace {

// Raises KeyDown or KeyUp and answers whether the program took the key. A key that raised a
// Cocoa exception on its way counts as not taken, so the caller passes it on.
bool RaiseKeyEvent(REALobject target, NSEvent* event, OverlayEvent number, const char* eventLabel) {
  return CatchCocoa(
      [&]() -> bool {
        void* handler = FindEventHandler(target, number);
        QLX_DEBUG(eventLabel, handler);
        if (!handler) return false;

        // The view owns the one reference of the typed characters; nil or empty characters (a
        // dead key) give no string at all.
        REALstring key = nullptr;
        rbFreeLater dropKey(&key);
        key = CFString2RBString(event ? (CFStringRef)event->characters() : nullptr);
        // The key code is unsigned: 65535 stays 65535. The modifier flags go unmasked.
        int64_t keyCode = event ? static_cast<int64_t>(event->keyCode()) : 0;
        int64_t modifiers = event ? static_cast<int64_t>(event->modifierFlags()) : 0;

        RBBoolean handled =
            CallEventHandler<RBBoolean, REALstring, int64_t, int64_t>(handler, target, key, keyCode, modifiers);
        return handled != 0;
      },
      [&](NSException* e) {
        // dropKey has released the characters by now.
        NSLog((NSString*)CFSTR("%@"), e);
        return false;
      });
}

// The menu held by an NSMenuQLX object, retained and autoreleased so that it outlives the
// wrapper for the caller; nil for anything else, and when the class is not loaded.
NSMenu* MenuHeldBy(REALobject returned) {
  auto* menu = static_cast<NSMenu*>(ReadFixedWrapper(returned, WrapperClass::kNSMenu));
  return objc_autorelease(objc_retain(menu));
}

// Asks the program's menuForEvent handler for a context menu.
NSMenu* AskProgramForMenu(REALobject target, NSEvent* event) {
  return CatchCocoa(
      [&]() -> NSMenu* {
        void* handler = FindEventHandler(target, kEventMenuForEvent);
        QLX_DEBUG("Event menuForEvent", handler);
        if (!handler) return nil;

        // Declared in this order so that the returned object is dropped before the wrapper.
        REALobject wrapper = nullptr;
        rbFreeLater dropWrapper(&wrapper);
        REALobject returned = nullptr;
        rbFreeLater dropReturned(&returned);

        // The registered NSEventQLX of the event with one more reference, or a new one that is
        // registered; nil for a nil event and when the class cannot be instantiated.
        if (event) wrapper = NewFixedWrapper(WrapperClass::kNSEvent, event);
        returned = CallEventHandler<REALobject, REALobject>(handler, target, wrapper);
        QLX_DEBUG("menu", static_cast<void*>(returned));
        return MenuHeldBy(returned);
      },
      [&](NSException* e) {
        // The guards have dropped the wrapper and the returned object by now.
        NSLog((NSString*)CFSTR("%@"), e);
        return nil;
      });
}

}  // namespace

// A handler that closes the overlay releases this view; a key it declined still goes to the
// inherited method, so the view keeps itself alive until then.
void OverlayNSView::keyDownImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView keyDown:]", static_cast<void*>(event));
  if (ivars().target && RaiseKeyEvent(ivars().target, event, kEventKeyDown, "Event KeyDown")) return;
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("keyDown:"), event);
}

void OverlayNSView::keyUpImp(NSEvent* event) {
  KeepAlive keep(this);
  QLX_DEBUG("-[OverlayNSView keyUp:]", static_cast<void*>(event));
  if (ivars().target && RaiseKeyEvent(ivars().target, event, kEventKeyUp, "Event KeyUp")) return;
  objc::sendSuper<void>(NSView::class_(), this, OBJC_SEL("keyUp:"), event);
}

// Wheel events end here, taken or not: the inherited scrollWheel: is never called, so nothing
// further up the responder chain scrolls under the overlay.
void OverlayNSView::scrollWheelImp(NSEvent* event) {
  QLX_DEBUG("-[OverlayNSView scrollWheel:]");
  QLX_DEBUG("target", static_cast<void*>(ivars().target));
  if (!ivars().target) return;

  NSRect r = bounds();
  NSPoint p = event ? event->locationInWindow() : NSZeroPoint;
  QLX_DEBUG("p.x", p.x);
  QLX_DEBUG("p.y", p.y);
  QLX_DEBUG("r.origin.x", r.origin.x);
  QLX_DEBUG("r.origin.y", r.origin.y);
  QLX_DEBUG("r.size.width", r.size.width);
  QLX_DEBUG("r.size.height", r.size.height);
  int64_t modifiers = event ? static_cast<int64_t>(event->modifierFlags()) : 0;

  void* handler = FindEventHandler(ivars().target, kEventMouseWheel);
  if (!handler) return;

  double dx = event ? event->deltaX() : 0.0;
  double dy = event ? event->deltaY() : 0.0;
  QLX_DEBUG("delta", dx, dy);
  // A NaN delta compares unequal to zero and is raised.
  if (dx == 0.0 && dy == 0.0) return;

  CatchCocoa(
      [&] {
        QLX_DEBUG("call event...");
        // The position measured from the top left of the view, as for the mouse events.
        int64_t x = TruncateToInteger(p.x);
        int64_t y = TruncateToInteger(r.size.height - p.y);
        CallEventHandler<void, int64_t, int64_t, double, double, int64_t>(handler, ivars().target, x, y, dx, dy,
                                                                          modifiers);
      },
      [&](NSException* e) { NSLog((NSString*)CFSTR("%@"), e); });
}

// The context menu is the program's alone: the inherited menuForEvent: (the view's own menu)
// is never asked, so without an NSMenuQLX from the program there is no menu.
NSMenu* OverlayNSView::menuForEventImp(NSEvent* event) {
  QLX_DEBUG("-[OverlayNSView menuForEvent:]", static_cast<void*>(event));
  NSMenu* menu = ivars().target ? AskProgramForMenu(ivars().target, event) : nil;
  QLX_DEBUG("return", static_cast<void*>(menu));
  return menu;
}

// NSResponder: the responder chain. Every event method that a subclass does not override hands
// the event to the next responder; at the end of the chain the event is recorded as unhandled
// (noResponderFor:), and an unhandled key-down beeps, as on the real OS.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSEvent;

class NSResponder : public NSObject {
 public:
  OBJC_BINDING(NSResponder)
  NSResponder* init() { return send<NSResponder*>(OBJC_SEL("init")); }

  // The next responder is not retained: views point at their superview, content views at
  // their window.
  NSResponder* nextResponder() const { return send<NSResponder*>(OBJC_SEL("nextResponder")); }
  void setNextResponder(NSResponder* responder) { send<void>(OBJC_SEL("setNextResponder:"), responder); }

  BOOL acceptsFirstResponder() { return send<BOOL>(OBJC_SEL("acceptsFirstResponder")); }
  BOOL becomeFirstResponder() { return send<BOOL>(OBJC_SEL("becomeFirstResponder")); }
  BOOL resignFirstResponder() { return send<BOOL>(OBJC_SEL("resignFirstResponder")); }

  void mouseDown(NSEvent* event) { send<void>(OBJC_SEL("mouseDown:"), event); }
  void mouseUp(NSEvent* event) { send<void>(OBJC_SEL("mouseUp:"), event); }
  void mouseMoved(NSEvent* event) { send<void>(OBJC_SEL("mouseMoved:"), event); }
  void mouseDragged(NSEvent* event) { send<void>(OBJC_SEL("mouseDragged:"), event); }
  void mouseEntered(NSEvent* event) { send<void>(OBJC_SEL("mouseEntered:"), event); }
  void mouseExited(NSEvent* event) { send<void>(OBJC_SEL("mouseExited:"), event); }
  void rightMouseDown(NSEvent* event) { send<void>(OBJC_SEL("rightMouseDown:"), event); }
  void rightMouseUp(NSEvent* event) { send<void>(OBJC_SEL("rightMouseUp:"), event); }
  void rightMouseDragged(NSEvent* event) { send<void>(OBJC_SEL("rightMouseDragged:"), event); }
  void otherMouseDown(NSEvent* event) { send<void>(OBJC_SEL("otherMouseDown:"), event); }
  void otherMouseUp(NSEvent* event) { send<void>(OBJC_SEL("otherMouseUp:"), event); }
  void otherMouseDragged(NSEvent* event) { send<void>(OBJC_SEL("otherMouseDragged:"), event); }
  void scrollWheel(NSEvent* event) { send<void>(OBJC_SEL("scrollWheel:"), event); }
  void keyDown(NSEvent* event) { send<void>(OBJC_SEL("keyDown:"), event); }
  void keyUp(NSEvent* event) { send<void>(OBJC_SEL("keyUp:"), event); }

  // Sent to the last responder of the chain when nobody took an event; beeps for keyDown:.
  void noResponderFor(SEL eventSelector) { send<void>(OBJC_SEL("noResponderFor:"), eventSelector); }

  // AppKit's responders do not adopt NSCopying: the inherited copyWithZone: raises
  // NSInvalidArgumentException (unrecognized selector). Subclasses that can be copied override it.
  NSObject* copyWithZone(NSZone* zone) { return send<NSObject*>(OBJC_SEL("copyWithZone:"), zone); }
  NSObject* copy() { return copyWithZone(nullptr); }
};

// Plays the system alert sound; here it is counted by the window server.
extern "C" void NSBeep(void);

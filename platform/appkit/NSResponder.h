// NSResponder: the responder chain. Every event method that a subclass does not override hands
// the event to the next responder; at the end of the chain the event is recorded as unhandled
// (noResponderFor:), and an unhandled key-down beeps, as on the real OS.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/CxxObject.h"

class NSEvent;

class NSResponder : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSResponder)
  NSResponder* init() { return this; }

  // The next responder is not retained: views point at their superview, content views at
  // their window.
  NSResponder* nextResponder() const { return nextResponder_; }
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

 private:
  // The methods that answer the messages above, this class's entries in the runtime.
  void setNextResponderImp(NSResponder* responder) { nextResponder_ = responder; }
  BOOL acceptsFirstResponderImp() { return NO; }
  BOOL becomeFirstResponderImp() { return YES; }
  BOOL resignFirstResponderImp() { return YES; }
  void mouseDownImp(NSEvent* event);
  void mouseUpImp(NSEvent* event);
  void mouseMovedImp(NSEvent* event);
  void mouseDraggedImp(NSEvent* event);
  void mouseEnteredImp(NSEvent* event);
  void mouseExitedImp(NSEvent* event);
  void rightMouseDownImp(NSEvent* event);
  void rightMouseUpImp(NSEvent* event);
  void rightMouseDraggedImp(NSEvent* event);
  void otherMouseDownImp(NSEvent* event);
  void otherMouseUpImp(NSEvent* event);
  void otherMouseDraggedImp(NSEvent* event);
  void scrollWheelImp(NSEvent* event);
  void keyDownImp(NSEvent* event);
  void keyUpImp(NSEvent* event);
  void noResponderForImp(SEL eventSelector);
  NSObject* copyWithZoneImp(NSZone* zone);

 protected:
  NSResponder() = default;

 private:
  // Hands the event to the next responder, or records it as unhandled at the end of the chain.
  void passToNextResponder(SEL selector, NSEvent* event);

  NSResponder* nextResponder_ = nil;
};

// Plays the system alert sound; here it is counted by the window server.
extern "C" void NSBeep(void);

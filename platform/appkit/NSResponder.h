// NSResponder: the responder chain. Every event method that a subclass does not override hands
// the event to the next responder; at the end of the chain the event is recorded as unhandled
// (noResponderFor:), and an unhandled key-down beeps, as on the real OS.
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSEvent;

class NSResponder : public CxxObject {
 public:
  // Deleted by the runtime's dealloc of the object's own class, through the C++ subclasses
  // that override its virtual methods.
  virtual ~NSResponder() = default;
  OBJC_CLASS_INTERFACE(NSResponder)
  NSResponder* init() { return this; }

  // The next responder is not retained: views point at their superview, content views at
  // their window.
  NSResponder* nextResponder() const { return nextResponder_; }
  virtual void setNextResponder(NSResponder* responder) { nextResponder_ = responder; }

  virtual BOOL acceptsFirstResponder() { return NO; }
  virtual BOOL becomeFirstResponder() { return YES; }
  virtual BOOL resignFirstResponder() { return YES; }

  virtual void mouseDown(NSEvent* event);
  virtual void mouseUp(NSEvent* event);
  virtual void mouseMoved(NSEvent* event);
  virtual void mouseDragged(NSEvent* event);
  virtual void mouseEntered(NSEvent* event);
  virtual void mouseExited(NSEvent* event);
  virtual void rightMouseDown(NSEvent* event);
  virtual void rightMouseUp(NSEvent* event);
  virtual void rightMouseDragged(NSEvent* event);
  virtual void otherMouseDown(NSEvent* event);
  virtual void otherMouseUp(NSEvent* event);
  virtual void otherMouseDragged(NSEvent* event);
  virtual void scrollWheel(NSEvent* event);
  virtual void keyDown(NSEvent* event);
  virtual void keyUp(NSEvent* event);

  // Sent to the last responder of the chain when nobody took an event; beeps for keyDown:.
  virtual void noResponderFor(SEL eventSelector);

  // AppKit's responders do not adopt NSCopying: the inherited copyWithZone: raises
  // NSInvalidArgumentException (unrecognized selector). Subclasses that can be copied override it.
  virtual NSObject* copyWithZone(NSZone* zone);
  NSObject* copy() { return copyWithZone(nullptr); }

 protected:
  NSResponder() = default;

 private:
  // Hands the event to the next responder, or records it as unhandled at the end of the chain.
  void passToNextResponder(SEL selector, void (NSResponder::*method)(NSEvent*), NSEvent* event);

  NSResponder* nextResponder_ = nil;
};

// Plays the system alert sound; here it is counted by the window server.
void NSBeep(void);

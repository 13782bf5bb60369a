#include "platform/appkit/NSResponder.h"

#include <cstring>

#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

OBJC_CLASS_IMPLEMENTATION(NSResponder, NSObject)

void NSResponder::passToNextResponder(SEL selector, void (NSResponder::*method)(NSEvent*), NSEvent* event) {
  if (nextResponder_) {
    (nextResponder_->*method)(event);
    return;
  }
  WindowServer::shared().noteUnhandledEvent(selector, event, this);
  noResponderFor(selector);
}

void NSResponder::mouseDown(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseDown:"), &NSResponder::mouseDown, e); }
void NSResponder::mouseUp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseUp:"), &NSResponder::mouseUp, e); }
void NSResponder::mouseMoved(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseMoved:"), &NSResponder::mouseMoved, e); }
void NSResponder::mouseDragged(NSEvent* e) {
  passToNextResponder(OBJC_SEL("mouseDragged:"), &NSResponder::mouseDragged, e);
}
void NSResponder::mouseEntered(NSEvent* e) {
  passToNextResponder(OBJC_SEL("mouseEntered:"), &NSResponder::mouseEntered, e);
}
void NSResponder::mouseExited(NSEvent* e) {
  passToNextResponder(OBJC_SEL("mouseExited:"), &NSResponder::mouseExited, e);
}
void NSResponder::rightMouseDown(NSEvent* e) {
  passToNextResponder(OBJC_SEL("rightMouseDown:"), &NSResponder::rightMouseDown, e);
}
void NSResponder::rightMouseUp(NSEvent* e) {
  passToNextResponder(OBJC_SEL("rightMouseUp:"), &NSResponder::rightMouseUp, e);
}
void NSResponder::rightMouseDragged(NSEvent* e) {
  passToNextResponder(OBJC_SEL("rightMouseDragged:"), &NSResponder::rightMouseDragged, e);
}
void NSResponder::otherMouseDown(NSEvent* e) {
  passToNextResponder(OBJC_SEL("otherMouseDown:"), &NSResponder::otherMouseDown, e);
}
void NSResponder::otherMouseUp(NSEvent* e) {
  passToNextResponder(OBJC_SEL("otherMouseUp:"), &NSResponder::otherMouseUp, e);
}
void NSResponder::otherMouseDragged(NSEvent* e) {
  passToNextResponder(OBJC_SEL("otherMouseDragged:"), &NSResponder::otherMouseDragged, e);
}
void NSResponder::scrollWheel(NSEvent* e) {
  passToNextResponder(OBJC_SEL("scrollWheel:"), &NSResponder::scrollWheel, e);
}
void NSResponder::keyDown(NSEvent* e) { passToNextResponder(OBJC_SEL("keyDown:"), &NSResponder::keyDown, e); }
void NSResponder::keyUp(NSEvent* e) { passToNextResponder(OBJC_SEL("keyUp:"), &NSResponder::keyUp, e); }

void NSResponder::noResponderFor(SEL eventSelector) {
  if (eventSelector && sel_isEqual(eventSelector, OBJC_SEL("keyDown:"))) NSBeep();
}

NSObject* NSResponder::copyWithZone(NSZone*) {
  NSException::raise("NSInvalidArgumentException", "-[%s copyWithZone:]: unrecognized selector sent to instance %p",
                     object_getClassName(this), static_cast<void*>(this));
}

void NSBeep(void) { WindowServer::shared().noteBeep(); }

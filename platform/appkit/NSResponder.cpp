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

void NSResponder::mouseDown(NSEvent* e) { passToNextResponder("mouseDown:", &NSResponder::mouseDown, e); }
void NSResponder::mouseUp(NSEvent* e) { passToNextResponder("mouseUp:", &NSResponder::mouseUp, e); }
void NSResponder::mouseMoved(NSEvent* e) { passToNextResponder("mouseMoved:", &NSResponder::mouseMoved, e); }
void NSResponder::mouseDragged(NSEvent* e) { passToNextResponder("mouseDragged:", &NSResponder::mouseDragged, e); }
void NSResponder::mouseEntered(NSEvent* e) { passToNextResponder("mouseEntered:", &NSResponder::mouseEntered, e); }
void NSResponder::mouseExited(NSEvent* e) { passToNextResponder("mouseExited:", &NSResponder::mouseExited, e); }
void NSResponder::rightMouseDown(NSEvent* e) {
  passToNextResponder("rightMouseDown:", &NSResponder::rightMouseDown, e);
}
void NSResponder::rightMouseUp(NSEvent* e) { passToNextResponder("rightMouseUp:", &NSResponder::rightMouseUp, e); }
void NSResponder::rightMouseDragged(NSEvent* e) {
  passToNextResponder("rightMouseDragged:", &NSResponder::rightMouseDragged, e);
}
void NSResponder::otherMouseDown(NSEvent* e) {
  passToNextResponder("otherMouseDown:", &NSResponder::otherMouseDown, e);
}
void NSResponder::otherMouseUp(NSEvent* e) { passToNextResponder("otherMouseUp:", &NSResponder::otherMouseUp, e); }
void NSResponder::otherMouseDragged(NSEvent* e) {
  passToNextResponder("otherMouseDragged:", &NSResponder::otherMouseDragged, e);
}
void NSResponder::scrollWheel(NSEvent* e) { passToNextResponder("scrollWheel:", &NSResponder::scrollWheel, e); }
void NSResponder::keyDown(NSEvent* e) { passToNextResponder("keyDown:", &NSResponder::keyDown, e); }
void NSResponder::keyUp(NSEvent* e) { passToNextResponder("keyUp:", &NSResponder::keyUp, e); }

void NSResponder::noResponderFor(SEL eventSelector) {
  if (eventSelector && std::strcmp(eventSelector, "keyDown:") == 0) NSBeep();
}

NSObject* NSResponder::copyWithZone(NSZone*) {
  NSException::raise("NSInvalidArgumentException", "-[%s copyWithZone:]: unrecognized selector sent to instance %p",
                     object_getClassName(this), static_cast<void*>(this));
}

void NSBeep(void) { WindowServer::shared().noteBeep(); }

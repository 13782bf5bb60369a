#include "platform/appkit/NSResponder.h"

#include <cstring>

#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(
    NSResponder, NSObject, OBJC_METHOD(NSResponder, "setNextResponder:", setNextResponderImp),
    OBJC_METHOD(NSResponder, "acceptsFirstResponder", acceptsFirstResponderImp),
    OBJC_METHOD(NSResponder, "becomeFirstResponder", becomeFirstResponderImp),
    OBJC_METHOD(NSResponder, "resignFirstResponder", resignFirstResponderImp),
    OBJC_METHOD(NSResponder, "mouseDown:", mouseDownImp), OBJC_METHOD(NSResponder, "mouseUp:", mouseUpImp),
    OBJC_METHOD(NSResponder, "mouseMoved:", mouseMovedImp), OBJC_METHOD(NSResponder, "mouseDragged:", mouseDraggedImp),
    OBJC_METHOD(NSResponder, "mouseEntered:", mouseEnteredImp),
    OBJC_METHOD(NSResponder, "mouseExited:", mouseExitedImp),
    OBJC_METHOD(NSResponder, "rightMouseDown:", rightMouseDownImp),
    OBJC_METHOD(NSResponder, "rightMouseUp:", rightMouseUpImp),
    OBJC_METHOD(NSResponder, "rightMouseDragged:", rightMouseDraggedImp),
    OBJC_METHOD(NSResponder, "otherMouseDown:", otherMouseDownImp),
    OBJC_METHOD(NSResponder, "otherMouseUp:", otherMouseUpImp),
    OBJC_METHOD(NSResponder, "otherMouseDragged:", otherMouseDraggedImp),
    OBJC_METHOD(NSResponder, "scrollWheel:", scrollWheelImp), OBJC_METHOD(NSResponder, "keyDown:", keyDownImp),
    OBJC_METHOD(NSResponder, "keyUp:", keyUpImp), OBJC_METHOD(NSResponder, "noResponderFor:", noResponderForImp),
    OBJC_METHOD(NSResponder, "copyWithZone:", copyWithZoneImp))

void NSResponder::passToNextResponder(SEL selector, NSEvent* event) {
  if (nextResponder_) {
    objc::send<void>(nextResponder_, selector, event);
    return;
  }
  WindowServer::shared().noteUnhandledEvent(selector, event, this);
  noResponderFor(selector);
}

void NSResponder::mouseDownImp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseDown:"), e); }
void NSResponder::mouseUpImp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseUp:"), e); }
void NSResponder::mouseMovedImp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseMoved:"), e); }
void NSResponder::mouseDraggedImp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseDragged:"), e); }
void NSResponder::mouseEnteredImp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseEntered:"), e); }
void NSResponder::mouseExitedImp(NSEvent* e) { passToNextResponder(OBJC_SEL("mouseExited:"), e); }
void NSResponder::rightMouseDownImp(NSEvent* e) { passToNextResponder(OBJC_SEL("rightMouseDown:"), e); }
void NSResponder::rightMouseUpImp(NSEvent* e) { passToNextResponder(OBJC_SEL("rightMouseUp:"), e); }
void NSResponder::rightMouseDraggedImp(NSEvent* e) { passToNextResponder(OBJC_SEL("rightMouseDragged:"), e); }
void NSResponder::otherMouseDownImp(NSEvent* e) { passToNextResponder(OBJC_SEL("otherMouseDown:"), e); }
void NSResponder::otherMouseUpImp(NSEvent* e) { passToNextResponder(OBJC_SEL("otherMouseUp:"), e); }
void NSResponder::otherMouseDraggedImp(NSEvent* e) { passToNextResponder(OBJC_SEL("otherMouseDragged:"), e); }
void NSResponder::scrollWheelImp(NSEvent* e) { passToNextResponder(OBJC_SEL("scrollWheel:"), e); }
void NSResponder::keyDownImp(NSEvent* e) { passToNextResponder(OBJC_SEL("keyDown:"), e); }
void NSResponder::keyUpImp(NSEvent* e) { passToNextResponder(OBJC_SEL("keyUp:"), e); }

void NSResponder::noResponderForImp(SEL eventSelector) {
  if (eventSelector && sel_isEqual(eventSelector, OBJC_SEL("keyDown:"))) NSBeep();
}

NSObject* NSResponder::copyWithZoneImp(NSZone*) {
  NSException::raise("NSInvalidArgumentException", "-[%s copyWithZone:]: unrecognized selector sent to instance %p",
                     object_getClassName(this), static_cast<void*>(this));
}

void NSBeep(void) { WindowServer::shared().noteBeep(); }

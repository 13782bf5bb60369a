#include "platform/appkit/NSEvent.h"

#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSEvent, NSObject, OBJC_METHOD(NSEvent, "characters", charactersImp),
                                    OBJC_METHOD(NSEvent, "deltaX", deltaXImp),
                                    OBJC_METHOD(NSEvent, "deltaY", deltaYImp),
                                    OBJC_METHOD(NSEvent, "keyCode", keyCodeImp))

bool NSEvent::isMouseType(NSEventType type) {
  switch (type) {
    case NSEventTypeLeftMouseDown:
    case NSEventTypeLeftMouseUp:
    case NSEventTypeRightMouseDown:
    case NSEventTypeRightMouseUp:
    case NSEventTypeMouseMoved:
    case NSEventTypeLeftMouseDragged:
    case NSEventTypeRightMouseDragged:
    case NSEventTypeOtherMouseDown:
    case NSEventTypeOtherMouseUp:
    case NSEventTypeOtherMouseDragged:
      return true;
    default:
      return false;
  }
}

bool NSEvent::isKeyType(NSEventType type) {
  return type == NSEventTypeKeyDown || type == NSEventTypeKeyUp || type == NSEventTypeFlagsChanged;
}

namespace {

bool isEnterExitType(NSEventType type) { return type == NSEventTypeMouseEntered || type == NSEventTypeMouseExited; }

// Key-down and key-up carry characters; a flags-changed event has only its key code.
bool hasCharacters(NSEventType type) { return type == NSEventTypeKeyDown || type == NSEventTypeKeyUp; }

bool hasDeltas(NSEventType type) { return NSEvent::isMouseType(type) || type == NSEventTypeScrollWheel; }

}  // namespace

NSEvent* NSEvent::make(NSEventType type, bool kindMatches, const char* constructor, NSPoint location,
                       NSEventModifierFlags flags, double timestamp, NSInteger windowNumber) {
  if (!kindMatches) {
    NSException::raise("NSInternalInconsistencyException", "+[NSEvent %s]: type %lu does not belong here", constructor,
                       type);
  }
  NSEvent* e = NSEvent::alloc();
  e->type_ = type;
  e->location_ = location;
  e->modifierFlags_ = flags;
  e->timestamp_ = timestamp;
  e->windowNumber_ = windowNumber;
  return objc_autorelease(e);
}

NSEvent* NSEvent::mouseEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                                     NSInteger windowNumber, NSObject*, NSInteger eventNumber, NSInteger clickCount,
                                     float pressure) {
  NSEvent* e = make(type, isMouseType(type), "mouseEventWithType:...", location, flags, timestamp, windowNumber);
  e->eventNumber_ = eventNumber;
  e->clickCount_ = clickCount;
  e->pressure_ = pressure;
  return e;
}

NSEvent* NSEvent::keyEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                                   NSInteger windowNumber, NSObject*, NSString* characters,
                                   NSString* charactersIgnoringModifiers, BOOL isARepeat, uint16_t keyCode) {
  NSEvent* e = make(type, isKeyType(type), "keyEventWithType:...", location, flags, timestamp, windowNumber);
  e->characters_ = objc_retain(characters);
  e->charactersIgnoringModifiers_ = objc_retain(charactersIgnoringModifiers);
  e->isARepeat_ = isARepeat;
  e->keyCode_ = keyCode;
  return e;
}

NSEvent* NSEvent::enterExitEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                         double timestamp, NSInteger windowNumber, NSObject*, NSInteger eventNumber,
                                         NSInteger trackingNumber, void* userData) {
  NSEvent* e =
      make(type, isEnterExitType(type), "enterExitEventWithType:...", location, flags, timestamp, windowNumber);
  e->eventNumber_ = eventNumber;
  e->trackingNumber_ = trackingNumber;
  e->userData_ = userData;
  return e;
}

NSEvent* NSEvent::enterExitEventWithTrackingArea(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                                 double timestamp, NSInteger windowNumber,
                                                 NSTrackingArea* trackingArea) {
  // As on the real OS, the user data of a tracking-area event is the area's user info.
  NSEvent* e = enterExitEventWithType(type, location, flags, timestamp, windowNumber, nil, 0,
                                      reinterpret_cast<NSInteger>(trackingArea),
                                      trackingArea ? trackingArea->userInfo() : nullptr);
  e->trackingArea_ = objc_retain(trackingArea);
  return e;
}

NSEvent* NSEvent::scrollWheelEventWithLocation(NSPoint location, NSEventModifierFlags flags, double timestamp,
                                               NSInteger windowNumber, double deltaX, double deltaY) {
  NSEvent* e =
      make(NSEventTypeScrollWheel, true, "scrollWheelEventWithLocation:...", location, flags, timestamp, windowNumber);
  e->deltaX_ = deltaX;
  e->deltaY_ = deltaY;
  return e;
}

NSWindow* NSEvent::window() const {
  return windowNumber_ > 0 ? WindowServer::shared().windowWithNumber(windowNumber_) : nullptr;
}

void NSEvent::requireKind(bool ok, const char* selector) const {
  if (!ok) {
    NSException::raise("NSInternalInconsistencyException", "Invalid message sent to event \"NSEvent: type=%lu\": %s",
                       type_, selector);
  }
}

NSInteger NSEvent::clickCount() const {
  requireKind(isMouseType(type_), "clickCount");
  return clickCount_;
}

NSInteger NSEvent::buttonNumber() const {
  requireKind(isMouseType(type_), "buttonNumber");
  switch (type_) {
    case NSEventTypeRightMouseDown:
    case NSEventTypeRightMouseUp:
    case NSEventTypeRightMouseDragged:
      return 1;
    case NSEventTypeOtherMouseDown:
    case NSEventTypeOtherMouseUp:
    case NSEventTypeOtherMouseDragged:
      return 2;
    default:
      return 0;
  }
}

NSInteger NSEvent::eventNumber() const {
  requireKind(isMouseType(type_) || isEnterExitType(type_), "eventNumber");
  return eventNumber_;
}

float NSEvent::pressure() const {
  requireKind(isMouseType(type_), "pressure");
  return pressure_;
}

NSString* NSEvent::charactersImp() const {
  requireKind(hasCharacters(type_), "characters");
  return characters_;
}

NSString* NSEvent::charactersIgnoringModifiers() const {
  requireKind(hasCharacters(type_), "charactersIgnoringModifiers");
  return charactersIgnoringModifiers_;
}

BOOL NSEvent::isARepeat() const {
  requireKind(hasCharacters(type_), "isARepeat");
  return isARepeat_;
}

uint16_t NSEvent::keyCodeImp() const {
  requireKind(isKeyType(type_), "keyCode");
  return keyCode_;
}

NSTrackingArea* NSEvent::trackingArea() const {
  requireKind(isEnterExitType(type_), "trackingArea");
  return trackingArea_;
}

NSInteger NSEvent::trackingNumber() const {
  requireKind(isEnterExitType(type_), "trackingNumber");
  return trackingNumber_;
}

void* NSEvent::userData() const {
  requireKind(isEnterExitType(type_), "userData");
  return userData_;
}

double NSEvent::deltaXImp() const {
  requireKind(hasDeltas(type_), "deltaX");
  return deltaX_;
}

double NSEvent::deltaYImp() const {
  requireKind(hasDeltas(type_), "deltaY");
  return deltaY_;
}

double NSEvent::deltaZ() const {
  requireKind(hasDeltas(type_), "deltaZ");
  return 0;
}

NSString* NSEvent::description() const {
  return NSString::stringWithFormat("NSEvent: type=%lu loc=(%g,%g) flags=0x%lx win=%ld", type_, location_.x,
                                    location_.y, modifierFlags_, windowNumber_);
}

void NSEvent::dealloc() {
  objc_release(characters_);
  objc_release(charactersIgnoringModifiers_);
  objc_release(trackingArea_);
  characters_ = charactersIgnoringModifiers_ = nil;
  trackingArea_ = nil;
  CxxObject::dealloc();
}

/*
 * Implements the Objective-C class NSEvent as free functions over one EventState per object,
 * registered as methods under their selectors when the program loads. The class methods that
 * create events all end up in make, which checks the type, allocates the object and fills the
 * fields common to every kind; each then adds the data of its own kind. Most getters read back
 * through stateFor, which checks the type again, so data is answered only for kinds that have it.
 * An event holds references to its strings and tracking area until dealloc.
 */
#include "platform/appkit/NSEvent.h"

#include <type_traits>

#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

// One struct serves all kinds of event. The defaults matter: a constructor sets just the fields of
// its own kind, and whatever it leaves alone reads as zero or nil, such as trackingArea in an
// event made from a tracking number and user data.
struct EventState {
  NSEventType type = 0;
  NSPoint location{};
  NSEventModifierFlags modifierFlags = 0;
  double timestamp = 0;
  NSInteger windowNumber = 0;
  NSInteger eventNumber = 0;
  NSInteger clickCount = 0;
  float pressure = 0;
  // This string, the next one and trackingArea are owned references, released in deallocEvent.
  NSString* characters = nil;
  NSString* charactersIgnoringModifiers = nil;
  BOOL isARepeat = NO;
  uint16_t keyCode = 0;
  NSTrackingArea* trackingArea = nil;
  NSInteger trackingNumber = 0;
  // Stored as given; the event neither owns nor frees what it points to.
  void* userData = nullptr;
  double deltaX = 0;
  double deltaY = 0;
};

constinit const IvarState<EventState> kState("NSEvent");

bool anyType(NSEventType) { return true; }
bool isMouseType(NSEventType type) { return NSEvent::isMouseType(type); }
bool isKeyType(NSEventType type) { return NSEvent::isKeyType(type); }
bool isEnterExitType(NSEventType type) { return type == NSEventTypeMouseEntered || type == NSEventTypeMouseExited; }
// Enter and exit events count as mouse events only for eventNumber. isMouseType leaves them out,
// so clickCount, pressure and buttonNumber raise for them.
bool isMouseOrEnterExitType(NSEventType type) { return isMouseType(type) || isEnterExitType(type); }
// Key-down and key-up carry characters; a flags-changed event has only its key code.
bool hasCharacters(NSEventType type) { return type == NSEventTypeKeyDown || type == NSEventTypeKeyUp; }
bool hasDeltas(NSEventType type) { return isMouseType(type) || type == NSEventTypeScrollWheel; }

// The state of an event asked for data of its kind; raises for data the kind does not have.
const EventState& stateFor(id self, bool (*kindHas)(NSEventType), SEL selector) {
  const EventState& e = kState.of(self);
  if (!kindHas(e.type)) {
    // The message names the selector that was sent, which is why the getters pass theirs on.
    // Asking a scroll event for keyCode reports type=22 and keyCode.
    NSException::raise("NSInternalInconsistencyException", "Invalid message sent to event \"NSEvent: type=%lu\": %s",
                       e.type, sel_getName(selector));
  }
  return e;
}

// The IMP answering one field of an event, for the kinds that have it.
template <auto Field, bool (*KindHas)(NSEventType)>
std::remove_cvref_t<decltype(std::declval<EventState>().*Field)> field(id self, SEL selector) {
  // Field and KindHas are template arguments, so each pairing becomes a separate function with the
  // plain (self, selector) signature a method implementation needs. The value is returned by copy;
  // object pointers come back with no reference added.
  return stateFor(self, KindHas, selector).*Field;
}

// A new autoreleased event with the fields every kind has; raises when the type does not
// belong to the constructor.
NSEvent* make(id cls, NSEventType type, bool kindMatches, const char* constructor, NSPoint location,
              NSEventModifierFlags flags, double timestamp, NSInteger windowNumber) {
  // Checked before alloc, so a rejected type leaves no half-made object behind. A mouse event
  // asked for with type 10 (key down) stops here, because isMouseType(10) is false.
  if (!kindMatches) {
    NSException::raise("NSInternalInconsistencyException", "+[NSEvent %s]: type %lu does not belong here", constructor,
                       type);
  }
  // alloc goes to the class that received the message, so a subclass gets an instance of itself.
  auto* event = static_cast<NSEvent*>(objc::sendClass<id>(reinterpret_cast<Class>(cls), OBJC_SEL("alloc")));
  // No init is sent; build sets up the state here, and it has to come before any kState.of on this
  // event.
  EventState& e = kState.build(event);
  e.type = type;
  e.location = location;
  e.modifierFlags = flags;
  e.timestamp = timestamp;
  e.windowNumber = windowNumber;
  // The autorelease pool takes over the reference from alloc. The event stays alive while the
  // calling constructor fills in the rest, and no constructor has to release it.
  return objc_autorelease(event);
}

// The unnamed NSObject* is the context argument of the selector. It holds its place in the
// signature and is not stored.
id mouseEvent(id cls, SEL, NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
              NSInteger windowNumber, NSObject*, NSInteger eventNumber, NSInteger clickCount, float pressure) {
  NSEvent* event =
      make(cls, type, isMouseType(type), "mouseEventWithType:...", location, flags, timestamp, windowNumber);
  EventState& e = kState.of(event);
  e.eventNumber = eventNumber;
  e.clickCount = clickCount;
  e.pressure = pressure;
  return event;
}

id keyEvent(id cls, SEL, NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
            NSInteger windowNumber, NSObject*, NSString* characters, NSString* charactersIgnoringModifiers,
            BOOL isARepeat, uint16_t keyCode) {
  NSEvent* event = make(cls, type, isKeyType(type), "keyEventWithType:...", location, flags, timestamp, windowNumber);
  EventState& e = kState.of(event);
  // The strings are retained, not copied, and nil is accepted. A flags-changed event also passes
  // isKeyType, so strings given for it are kept and later released, but hasCharacters stops the
  // getters from answering them.
  e.characters = objc_retain(characters);
  e.charactersIgnoringModifiers = objc_retain(charactersIgnoringModifiers);
  e.isARepeat = isARepeat;
  e.keyCode = keyCode;
  return event;
}

id enterExitEvent(id cls, SEL, NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                  NSInteger windowNumber, NSObject*, NSInteger eventNumber, NSInteger trackingNumber, void* userData) {
  NSEvent* event =
      make(cls, type, isEnterExitType(type), "enterExitEventWithType:...", location, flags, timestamp, windowNumber);
  EventState& e = kState.of(event);
  e.eventNumber = eventNumber;
  e.trackingNumber = trackingNumber;
  e.userData = userData;
  return event;
}

// Builds on enterExitEvent by a direct call, so there is no selector to pass. The event number is
// 0 and the tracking number is the address of the area; a nil area gives tracking number 0 and
// null user data.
id trackingAreaEvent(id cls, SEL, NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                     NSInteger windowNumber, NSTrackingArea* trackingArea) {
  // As on the real OS, the user data of a tracking-area event is the area's user info.
  id event =
      enterExitEvent(cls, nullptr, type, location, flags, timestamp, windowNumber, nil, 0,
                     reinterpret_cast<NSInteger>(trackingArea), trackingArea ? trackingArea->userInfo() : nullptr);
  // This reference keeps the area alive as long as the event, so the address used as the tracking
  // number cannot pass to another object meanwhile.
  kState.of(event).trackingArea = objc_retain(trackingArea);
  return event;
}

// The type is fixed rather than passed in, so the kind check in make is given true.
id scrollWheelEvent(id cls, SEL, NSPoint location, NSEventModifierFlags flags, double timestamp, NSInteger windowNumber,
                    double deltaX, double deltaY) {
  NSEvent* event = make(cls, NSEventTypeScrollWheel, true, "scrollWheelEventWithLocation:...", location, flags,
                        timestamp, windowNumber);
  EventState& e = kState.of(event);
  e.deltaX = deltaX;
  e.deltaY = deltaY;
  return event;
}

NSWindow* window(id self, SEL) {
  // Read without a kind check, since every kind has a window number. Zero and negative numbers
  // stand for no window and skip the lookup.
  NSInteger number = kState.of(self).windowNumber;
  return number > 0 ? WindowServer::shared().windowWithNumber(number) : nullptr;
}

NSInteger buttonNumber(id self, SEL selector) {
  // stateFor has already raised for anything but a mouse type, so the default case is reached only
  // by left-button and mouse-moved events.
  switch (stateFor(self, isMouseType, selector).type) {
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

double deltaZ(id self, SEL selector) {
  // Called only for its check: kinds without deltas raise here as they do for deltaX and deltaY.
  // No z value is stored, so the answer is 0.
  stateFor(self, hasDeltas, selector);
  return 0;
}

NSString* describeEvent(id self, SEL) {
  // Goes straight to the state, so any kind of event can be described. A key-down with Shift at
  // (3,4) in window 7 gives "NSEvent: type=10 loc=(3,4) flags=0x20000 win=7".
  const EventState& e = kState.of(self);
  return NSString::stringWithFormat("NSEvent: type=%lu loc=(%g,%g) flags=0x%lx win=%ld", e.type, e.location.x,
                                    e.location.y, e.modifierFlags, e.windowNumber);
}

void deallocEvent(id self, SEL) {
  // The references are released while the state still exists, then the state is destroyed, and
  // NSObject's dealloc comes last because it ends the object itself. Releasing nil does nothing,
  // so the kind of event need not be tested.
  EventState& e = kState.of(self);
  objc_release(e.characters);
  objc_release(e.charactersIgnoringModifiers);
  objc_release(e.trackingArea);
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSEvent() {
  // This table decides which kinds may read which field, through the predicate beside each member
  // pointer. keyCode takes isKeyType, for instance, while characters takes the narrower
  // hasCharacters. The selector strings must match those sent by the header's wrappers letter for
  // letter, as methods are found by name.
  kState.makeClass(
      NSObject::class_(),
      {Function<&field<&EventState::type, anyType>>("type"),
       Function<&field<&EventState::location, anyType>>("locationInWindow"),
       Function<&field<&EventState::modifierFlags, anyType>>("modifierFlags"),
       Function<&field<&EventState::timestamp, anyType>>("timestamp"),
       Function<&field<&EventState::windowNumber, anyType>>("windowNumber"),
       Function<&window>("window"),
       Function<&field<&EventState::clickCount, isMouseType>>("clickCount"),
       Function<&buttonNumber>("buttonNumber"),
       Function<&field<&EventState::eventNumber, isMouseOrEnterExitType>>("eventNumber"),
       Function<&field<&EventState::pressure, isMouseType>>("pressure"),
       Function<&field<&EventState::characters, hasCharacters>>("characters"),
       Function<&field<&EventState::charactersIgnoringModifiers, hasCharacters>>("charactersIgnoringModifiers"),
       Function<&field<&EventState::isARepeat, hasCharacters>>("isARepeat"),
       Function<&field<&EventState::keyCode, isKeyType>>("keyCode"),
       Function<&field<&EventState::trackingArea, isEnterExitType>>("trackingArea"),
       Function<&field<&EventState::trackingNumber, isEnterExitType>>("trackingNumber"),
       Function<&field<&EventState::userData, isEnterExitType>>("userData"),
       Function<&field<&EventState::deltaX, hasDeltas>>("deltaX"),
       Function<&field<&EventState::deltaY, hasDeltas>>("deltaY"),
       Function<&deltaZ>("deltaZ"),
       Function<&describeEvent>("description"),
       Function<&deallocEvent>("dealloc"),
       ClassFunction<&mouseEvent>(
           "mouseEventWithType:location:modifierFlags:timestamp:windowNumber:context:eventNumber:clickCount:pressure:"),
       ClassFunction<&keyEvent>("keyEventWithType:location:modifierFlags:timestamp:windowNumber:context:characters:"
                                "charactersIgnoringModifiers:isARepeat:keyCode:"),
       ClassFunction<&enterExitEvent>(
           "enterExitEventWithType:location:modifierFlags:timestamp:windowNumber:context:eventNumber:trackingNumber:"
           "userData:"),
       ClassFunction<&trackingAreaEvent>(
           "enterExitEventWithType:location:modifierFlags:timestamp:windowNumber:trackingArea:"),
       ClassFunction<&scrollWheelEvent>(
           "scrollWheelEventWithLocation:modifierFlags:timestamp:windowNumber:deltaX:deltaY:")});
}

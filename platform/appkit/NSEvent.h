// NSEvent: one input event. Events made by the window server carry what AppKit's carry: the
// location in the window's coordinates (screen coordinates without a window), the modifier
// flags, and the data of their kind (click count and button for mouse events, characters and
// key code for key events, deltas for scroll events, the tracking area for enter and exit).
// Asking an event for data its kind does not have raises NSInternalInconsistencyException,
// as the real class does.
#pragma once

#include <cstdint>

#include "platform/appkit/AppKitTypes.h"
#include "platform/foundation/NSString.h"

class NSWindow;
class NSTrackingArea;

typedef NSUInteger NSEventType;
enum : NSUInteger {
  NSEventTypeLeftMouseDown = 1,
  NSEventTypeLeftMouseUp = 2,
  NSEventTypeRightMouseDown = 3,
  NSEventTypeRightMouseUp = 4,
  NSEventTypeMouseMoved = 5,
  NSEventTypeLeftMouseDragged = 6,
  NSEventTypeRightMouseDragged = 7,
  NSEventTypeMouseEntered = 8,
  NSEventTypeMouseExited = 9,
  NSEventTypeKeyDown = 10,
  NSEventTypeKeyUp = 11,
  NSEventTypeFlagsChanged = 12,
  NSEventTypeScrollWheel = 22,
  NSEventTypeOtherMouseDown = 25,
  NSEventTypeOtherMouseUp = 26,
  NSEventTypeOtherMouseDragged = 27,
};

typedef NSUInteger NSEventModifierFlags;
enum : NSUInteger {
  NSEventModifierFlagCapsLock = 1UL << 16,
  NSEventModifierFlagShift = 1UL << 17,
  NSEventModifierFlagControl = 1UL << 18,
  NSEventModifierFlagOption = 1UL << 19,
  NSEventModifierFlagCommand = 1UL << 20,
  NSEventModifierFlagNumericPad = 1UL << 21,
  NSEventModifierFlagHelp = 1UL << 22,
  NSEventModifierFlagFunction = 1UL << 23,
  NSEventModifierFlagDeviceIndependentFlagsMask = 0xffff0000UL,
};

class NSEvent : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSEvent)

  // The public constructors of the real class; all answer autoreleased events.
  static NSEvent* mouseEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                                     NSInteger windowNumber, NSObject* context, NSInteger eventNumber,
                                     NSInteger clickCount, float pressure);
  static NSEvent* keyEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                                   NSInteger windowNumber, NSObject* context, NSString* characters,
                                   NSString* charactersIgnoringModifiers, BOOL isARepeat, uint16_t keyCode);
  static NSEvent* enterExitEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                         double timestamp, NSInteger windowNumber, NSObject* context,
                                         NSInteger eventNumber, NSInteger trackingNumber, void* userData);
  // Scroll-wheel events have no public constructor on the real OS (they come from the window
  // server); this one serves the window server and tests.
  static NSEvent* scrollWheelEventWithLocation(NSPoint location, NSEventModifierFlags flags, double timestamp,
                                               NSInteger windowNumber, double deltaX, double deltaY);
  // An enter or exit event for a tracking area, as the window server makes them.
  static NSEvent* enterExitEventWithTrackingArea(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                                 double timestamp, NSInteger windowNumber,
                                                 NSTrackingArea* trackingArea);

  NSEventType type() const { return type_; }
  NSPoint locationInWindow() const { return location_; }
  NSEventModifierFlags modifierFlags() const { return modifierFlags_; }
  double timestamp() const { return timestamp_; }
  NSInteger windowNumber() const { return windowNumber_; }
  // The window of the event, looked up by its number, so that an event kept longer than its
  // window answers nil.
  NSWindow* window() const;

  // Mouse events only.
  NSInteger clickCount() const;
  NSInteger buttonNumber() const;
  NSInteger eventNumber() const;
  float pressure() const;
  // Key events only; characters may be empty (a dead key) or nil.
  NSString* characters() const { return send<NSString*>(OBJC_SEL("characters")); }
  NSString* charactersIgnoringModifiers() const;
  BOOL isARepeat() const;
  uint16_t keyCode() const { return send<uint16_t>(OBJC_SEL("keyCode")); }
  // Enter and exit events only.
  NSTrackingArea* trackingArea() const;
  NSInteger trackingNumber() const;
  void* userData() const;
  // Mouse and scroll events; 0 for mouse events that do not move.
  double deltaX() const { return send<double>(OBJC_SEL("deltaX")); }
  double deltaY() const { return send<double>(OBJC_SEL("deltaY")); }
  double deltaZ() const;

  NSString* description() const;
  void dealloc();

  static bool isMouseType(NSEventType type);
  static bool isKeyType(NSEventType type);

 private:
  NSEvent() = default;
  // A new autoreleased event with the fields every kind has; raises when the type does not
  // belong to the constructor.
  static NSEvent* make(NSEventType type, bool kindMatches, const char* constructor, NSPoint location,
                       NSEventModifierFlags flags, double timestamp, NSInteger windowNumber);
  void requireKind(bool ok, const char* selector) const;

  NSEventType type_ = 0;
  NSPoint location_{};
  NSEventModifierFlags modifierFlags_ = 0;
  double timestamp_ = 0;
  NSInteger windowNumber_ = 0;
  NSInteger eventNumber_ = 0;
  NSInteger clickCount_ = 0;
  float pressure_ = 0;
  NSString* characters_ = nil;
  NSString* charactersIgnoringModifiers_ = nil;
  BOOL isARepeat_ = NO;
  uint16_t keyCode_ = 0;
  NSTrackingArea* trackingArea_ = nil;
  NSInteger trackingNumber_ = 0;
  void* userData_ = nullptr;
  double deltaX_ = 0;
  double deltaY_ = 0;

 private:
  // The methods that answer the messages above.
  NSString* charactersImp() const;
  double deltaXImp() const;
  double deltaYImp() const;
  uint16_t keyCodeImp() const;
};

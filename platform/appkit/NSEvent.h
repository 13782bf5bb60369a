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

class NSEvent : public NSObject {
 public:
  OBJC_BINDING(NSEvent)

  // The public constructors of the real class; all answer autoreleased events.
  static NSEvent* mouseEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                                     NSInteger windowNumber, NSObject* context, NSInteger eventNumber,
                                     NSInteger clickCount, float pressure) {
    return static_cast<NSEvent*>(objc::sendClass<id>(
        class_(),
        OBJC_SEL("mouseEventWithType:location:modifierFlags:timestamp:windowNumber:context:eventNumber:clickCount:"
                 "pressure:"),
        type, location, flags, timestamp, windowNumber, context, eventNumber, clickCount, pressure));
  }
  static NSEvent* keyEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags, double timestamp,
                                   NSInteger windowNumber, NSObject* context, NSString* characters,
                                   NSString* charactersIgnoringModifiers, BOOL isARepeat, uint16_t keyCode) {
    return static_cast<NSEvent*>(objc::sendClass<id>(
        class_(),
        OBJC_SEL("keyEventWithType:location:modifierFlags:timestamp:windowNumber:context:characters:"
                 "charactersIgnoringModifiers:isARepeat:keyCode:"),
        type, location, flags, timestamp, windowNumber, context, characters, charactersIgnoringModifiers, isARepeat,
        keyCode));
  }
  static NSEvent* enterExitEventWithType(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                         double timestamp, NSInteger windowNumber, NSObject* context,
                                         NSInteger eventNumber, NSInteger trackingNumber, void* userData) {
    return static_cast<NSEvent*>(objc::sendClass<id>(
        class_(),
        OBJC_SEL("enterExitEventWithType:location:modifierFlags:timestamp:windowNumber:context:eventNumber:"
                 "trackingNumber:userData:"),
        type, location, flags, timestamp, windowNumber, context, eventNumber, trackingNumber, userData));
  }
  // Scroll-wheel events have no public constructor on the real OS (they come from the window
  // server); this one serves the window server and tests.
  static NSEvent* scrollWheelEventWithLocation(NSPoint location, NSEventModifierFlags flags, double timestamp,
                                               NSInteger windowNumber, double deltaX, double deltaY) {
    return static_cast<NSEvent*>(objc::sendClass<id>(
        class_(), OBJC_SEL("scrollWheelEventWithLocation:modifierFlags:timestamp:windowNumber:deltaX:deltaY:"),
        location, flags, timestamp, windowNumber, deltaX, deltaY));
  }
  // An enter or exit event for a tracking area, as the window server makes them.
  static NSEvent* enterExitEventWithTrackingArea(NSEventType type, NSPoint location, NSEventModifierFlags flags,
                                                 double timestamp, NSInteger windowNumber,
                                                 NSTrackingArea* trackingArea) {
    return static_cast<NSEvent*>(objc::sendClass<id>(
        class_(), OBJC_SEL("enterExitEventWithType:location:modifierFlags:timestamp:windowNumber:trackingArea:"), type,
        location, flags, timestamp, windowNumber, trackingArea));
  }

  NSEventType type() const { return send<NSEventType>(OBJC_SEL("type")); }
  NSPoint locationInWindow() const { return send<NSPoint>(OBJC_SEL("locationInWindow")); }
  NSEventModifierFlags modifierFlags() const { return send<NSEventModifierFlags>(OBJC_SEL("modifierFlags")); }
  double timestamp() const { return send<double>(OBJC_SEL("timestamp")); }
  NSInteger windowNumber() const { return send<NSInteger>(OBJC_SEL("windowNumber")); }
  // The window of the event, looked up by its number, so that an event kept longer than its
  // window answers nil.
  NSWindow* window() const { return send<NSWindow*>(OBJC_SEL("window")); }

  // Mouse events only.
  NSInteger clickCount() const { return send<NSInteger>(OBJC_SEL("clickCount")); }
  NSInteger buttonNumber() const { return send<NSInteger>(OBJC_SEL("buttonNumber")); }
  NSInteger eventNumber() const { return send<NSInteger>(OBJC_SEL("eventNumber")); }
  float pressure() const { return send<float>(OBJC_SEL("pressure")); }
  // Key events only; characters may be empty (a dead key) or nil.
  NSString* characters() const { return send<NSString*>(OBJC_SEL("characters")); }
  NSString* charactersIgnoringModifiers() const { return send<NSString*>(OBJC_SEL("charactersIgnoringModifiers")); }
  BOOL isARepeat() const { return send<BOOL>(OBJC_SEL("isARepeat")); }
  uint16_t keyCode() const { return send<uint16_t>(OBJC_SEL("keyCode")); }
  // Enter and exit events only.
  NSTrackingArea* trackingArea() const { return send<NSTrackingArea*>(OBJC_SEL("trackingArea")); }
  NSInteger trackingNumber() const { return send<NSInteger>(OBJC_SEL("trackingNumber")); }
  void* userData() const { return send<void*>(OBJC_SEL("userData")); }
  // Mouse and scroll events; 0 for mouse events that do not move.
  double deltaX() const { return send<double>(OBJC_SEL("deltaX")); }
  double deltaY() const { return send<double>(OBJC_SEL("deltaY")); }
  double deltaZ() const { return send<double>(OBJC_SEL("deltaZ")); }

  static constexpr bool isMouseType(NSEventType type) {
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
  static constexpr bool isKeyType(NSEventType type) {
    return type == NSEventTypeKeyDown || type == NSEventTypeKeyUp || type == NSEventTypeFlagsChanged;
  }
};

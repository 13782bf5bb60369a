// NSTrackingArea: a rectangle of a view in which the window server reports the pointer
// entering, leaving and moving to an owner. The owner is not retained (it is usually the view
// that holds the area, which would otherwise never be freed).
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSResponder;

typedef NSUInteger NSTrackingAreaOptions;
enum : NSUInteger {
  NSTrackingMouseEnteredAndExited = 0x01,
  NSTrackingMouseMoved = 0x02,
  NSTrackingCursorUpdate = 0x04,
  NSTrackingActiveWhenFirstResponder = 0x10,
  NSTrackingActiveInKeyWindow = 0x20,
  NSTrackingActiveInActiveApp = 0x40,
  NSTrackingActiveAlways = 0x80,
  NSTrackingAssumeInside = 0x100,
  NSTrackingInVisibleRect = 0x200,
  NSTrackingEnabledDuringMouseDrag = 0x400,
};

class NSTrackingArea : public NSObject {
 public:
  OBJC_BINDING(NSTrackingArea)
  NSTrackingArea* initWithRect(NSRect rect, NSTrackingAreaOptions options, NSResponder* owner, NSObject* userInfo) {
    return send<NSTrackingArea*>(OBJC_SEL("initWithRect:options:owner:userInfo:"), rect, options, owner, userInfo);
  }

  NSRect rect() const { return send<NSRect>(OBJC_SEL("rect")); }
  NSTrackingAreaOptions options() const { return send<NSTrackingAreaOptions>(OBJC_SEL("options")); }
  NSResponder* owner() const { return send<NSResponder*>(OBJC_SEL("owner")); }
  NSObject* userInfo() const { return send<NSObject*>(OBJC_SEL("userInfo")); }
};

// NSTrackingArea: a rectangle of a view in which the window server reports the pointer
// entering, leaving and moving to an owner. The owner is not retained (it is usually the view
// that holds the area, which would otherwise never be freed).
#pragma once

#include "platform/appkit/AppKitTypes.h"
#include "platform/objc/NSObject.h"

class NSResponder;
class NSView;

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

class NSTrackingArea : public CxxObject {
 public:
  OBJC_FRAMEWORK_CLASS(NSTrackingArea)
  NSTrackingArea* initWithRect(NSRect rect, NSTrackingAreaOptions options, NSResponder* owner, NSObject* userInfo) {
    return send<NSTrackingArea*>(OBJC_SEL("initWithRect:options:owner:userInfo:"), rect, options, owner, userInfo);
  }

  NSRect rect() const { return rect_; }
  NSTrackingAreaOptions options() const { return options_; }
  NSResponder* owner() const { return owner_; }
  NSObject* userInfo() const { return userInfo_; }
  void dealloc();

  // The window server's bookkeeping: the view the area is installed in (set by addTrackingArea:,
  // cleared by removeTrackingArea:) and whether the pointer was last seen inside.
  NSView* installedView() const { return view_; }
  bool pointerInside() const { return inside_; }

 private:
  friend class NSView;
  friend class WindowServer;
  NSTrackingArea() = default;

  NSRect rect_{};
  NSTrackingAreaOptions options_ = 0;
  NSResponder* owner_ = nil;
  NSObject* userInfo_ = nil;
  NSView* view_ = nil;
  bool inside_ = false;

 private:
  // The methods that answer the messages above.
  NSTrackingArea* initWithRectImp(NSRect rect, NSTrackingAreaOptions options, NSResponder* owner, NSObject* userInfo);
};

#include "platform/appkit/NSTrackingArea.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSTrackingArea, NSObject,
                                    OBJC_METHOD(NSTrackingArea,
                                                "initWithRect:options:owner:userInfo:", initWithRectImp))

NSTrackingArea* NSTrackingArea::initWithRectImp(NSRect rect, NSTrackingAreaOptions options, NSResponder* owner,
                                                NSObject* userInfo) {
  rect_ = rect;
  options_ = options;
  owner_ = owner;
  userInfo_ = objc_retain(userInfo);
  // An area that assumes the pointer starts inside sends no entered event for the first motion
  // inside it.
  inside_ = (options & NSTrackingAssumeInside) != 0;
  return this;
}

void NSTrackingArea::dealloc() {
  objc_release(userInfo_);
  userInfo_ = nil;
  CxxObject::dealloc();
}

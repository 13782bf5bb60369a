#include "platform/appkit/NSTrackingArea.h"

#include "platform/appkit/AppKitPrivate.h"

using runtime_class::Function;

namespace {

const IvarState<TrackingAreaState>& kState = qlx_trackingAreaStateIvar;

id initWithRect(id self, SEL, NSRect rect, NSTrackingAreaOptions options, NSResponder* owner, NSObject* userInfo) {
  TrackingAreaState& state = kState.build(self);
  state.rect = rect;
  state.options = options;
  state.owner = owner;
  state.userInfo = objc_retain(userInfo);
  // An area that assumes the pointer starts inside sends no entered event for the first motion
  // inside it.
  state.bookkeeping.pointerInside = (options & NSTrackingAssumeInside) != 0;
  return self;
}

NSRect rect(id self, SEL) { return kState.of(self).rect; }
NSTrackingAreaOptions options(id self, SEL) { return kState.of(self).options; }
NSResponder* owner(id self, SEL) { return kState.of(self).owner; }
NSObject* userInfo(id self, SEL) { return kState.of(self).userInfo; }

void deallocTrackingArea(id self, SEL) {
  objc_release(kState.of(self).userInfo);
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerNSTrackingArea() {
  kState.makeClass(NSObject::class_(),
                   {Function<&initWithRect>("initWithRect:options:owner:userInfo:"), Function<&rect>("rect"),
                    Function<&options>("options"), Function<&owner>("owner"), Function<&userInfo>("userInfo"),
                    Function<&deallocTrackingArea>("dealloc")});
}

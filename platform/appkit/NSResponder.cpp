#include "platform/appkit/NSResponder.h"

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

namespace {

struct ResponderState {
  NSResponder* nextResponder = nil;
};

constinit const IvarState<ResponderState> kState("NSResponder");

id initResponder(id self, SEL) {
  kState.build(self);
  return objc::sendSuper<id>(NSObject::class_(), self, OBJC_SEL("init"));
}

NSResponder* nextResponder(id self, SEL) { return kState.of(self).nextResponder; }
void setNextResponder(id self, SEL, NSResponder* responder) { kState.of(self).nextResponder = responder; }

BOOL answerNo(id, SEL) { return NO; }
BOOL answerYes(id, SEL) { return YES; }

// Every event method: hands the event to the next responder under the same selector, or
// records it as unhandled at the end of the chain.
void passToNextResponder(id self, SEL selector, NSEvent* event) {
  if (NSResponder* next = kState.of(self).nextResponder) {
    objc::send<void>(next, selector, event);
    return;
  }
  auto* responder = static_cast<NSResponder*>(self);
  WindowServer::shared().noteUnhandledEvent(selector, event, responder);
  responder->noResponderFor(selector);
}

void noResponderFor(id, SEL, SEL eventSelector) {
  if (eventSelector && sel_isEqual(eventSelector, OBJC_SEL("keyDown:"))) NSBeep();
}

NSObject* copyWithZone(id self, SEL, NSZone*) {
  NSException::raise("NSInvalidArgumentException", "-[%s copyWithZone:]: unrecognized selector sent to instance %p",
                     object_getClassName(self), static_cast<void*>(self));
}

void deallocResponder(id self, SEL) {
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

constexpr const char* kEventSelectors[] = {
    "mouseDown:",    "mouseUp:",           "mouseMoved:",   "mouseDragged:",      "mouseEntered:",
    "mouseExited:",  "rightMouseDown:",    "rightMouseUp:", "rightMouseDragged:", "otherMouseDown:",
    "otherMouseUp:", "otherMouseDragged:", "scrollWheel:",  "keyDown:",           "keyUp:",
};

}  // namespace

// Registered with the other framework classes, after the root class and before the
// responders' subclasses.
__attribute__((constructor(102))) static void qlx_registerNSResponder() {
  std::vector<ObjcMethod> methods = {{"init", objc::imp(&initResponder)},
                                     {"nextResponder", objc::imp(&nextResponder)},
                                     {"setNextResponder:", objc::imp(&setNextResponder)},
                                     {"acceptsFirstResponder", objc::imp(&answerNo)},
                                     {"becomeFirstResponder", objc::imp(&answerYes)},
                                     {"resignFirstResponder", objc::imp(&answerYes)},
                                     {"noResponderFor:", objc::imp(&noResponderFor)},
                                     {"copyWithZone:", objc::imp(&copyWithZone)},
                                     {"dealloc", objc::imp(&deallocResponder)}};
  for (const char* selector : kEventSelectors) methods.push_back({selector, objc::imp(&passToNextResponder)});
  qlx_defineClass(NSObject::class_(), "NSResponder", methods, {}, IvarState<ResponderState>::size(),
                  IvarState<ResponderState>::alignment());
}

void NSBeep(void) { WindowServer::shared().noteBeep(); }

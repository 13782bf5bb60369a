/*
 * Provides the default behaviour of the responder chain. One shared function stands behind all the
 * event selectors and resends the event to the next responder under the selector it arrived with,
 * so an override anywhere along the chain can take it. When the chain ends, the window server
 * records the event and the last responder is told that nobody handled it. Focus questions get
 * fixed answers: a responder does not accept first responder status by default, but agrees to gain
 * or give it up when asked.
 */
#include "platform/appkit/NSResponder.h"

#include "platform/appkit/AppKitPrivate.h"
#include "platform/appkit/WindowServer.h"
#include "platform/foundation/NSException.h"

using runtime_class::Function;

namespace {

struct ResponderState {
  NSResponder* nextResponder = nil;
};

constinit const IvarState<ResponderState> kState("NSResponder");

id initResponder(id self, SEL) {
  // The state has to exist before nextResponder or an event method is used, so subclasses must
  // reach this init through their superclass call.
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
  // For a chain A, B, C without overrides, a keyDown: sent to A is resent to B and then C. C has
  // no next responder, so C is the one recorded and sent noResponderFor:.
  if (NSResponder* next = kState.of(self).nextResponder) {
    objc::send<void>(next, selector, event);
    return;
  }
  auto* responder = static_cast<NSResponder*>(self);
  // Recording comes before the message, so the event is noted even if a subclass overrides
  // noResponderFor: and does something else.
  WindowServer::shared().noteUnhandledEvent(selector, event, responder);
  responder->noResponderFor(selector);
}

void noResponderFor(id, SEL, SEL eventSelector) {
  if (eventSelector && sel_isEqual(eventSelector, OBJC_SEL("keyDown:"))) NSBeep();
}

NSObject* copyWithZone(id self, SEL, NSZone*) {
  // Names the receiver's runtime class, so a subclass that has no copyWithZone: of its own appears
  // under its own name. The exception ends the call, which is why no value is returned.
  NSException::raise("NSInvalidArgumentException", "-[%s copyWithZone:]: unrecognized selector sent to instance %p",
                     object_getClassName(self), static_cast<void*>(self));
}

void deallocResponder(id self, SEL) {
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

// A selector listed here gets the pass-on behaviour at registration. The functions bound to these
// names must take a single event argument.
constexpr const char* kEventSelectors[] = {
    "mouseDown:",    "mouseUp:",           "mouseMoved:",   "mouseDragged:",      "mouseEntered:",
    "mouseExited:",  "rightMouseDown:",    "rightMouseUp:", "rightMouseDragged:", "otherMouseDown:",
    "otherMouseUp:", "otherMouseDragged:", "scrollWheel:",  "keyDown:",           "keyUp:",
};

}  // namespace

// Registered with the other framework classes, after the root class and before the
// responders' subclasses.
__attribute__((constructor(102))) static void qlx_registerNSResponder() {
  std::vector<runtime_class::Method> methods = {Function<&initResponder>("init"),
                                                Function<&nextResponder>("nextResponder"),
                                                Function<&setNextResponder>("setNextResponder:"),
                                                Function<&answerNo>("acceptsFirstResponder"),
                                                Function<&answerYes>("becomeFirstResponder"),
                                                Function<&answerYes>("resignFirstResponder"),
                                                Function<&noResponderFor>("noResponderFor:"),
                                                Function<&copyWithZone>("copyWithZone:"),
                                                Function<&deallocResponder>("dealloc")};
  // The same function is bound to every name; it tells the events apart by the selector argument
  // it receives.
  for (const char* selector : kEventSelectors) methods.push_back(Function<&passToNextResponder>(selector));
  kState.makeClass(NSObject::class_(), methods);
}

void NSBeep(void) { WindowServer::shared().noteBeep(); }

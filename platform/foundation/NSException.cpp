#include "platform/foundation/NSException.h"

#include "platform/objc/NSObjectPrivate.h"

namespace {

struct ExceptionState {
  NSString* name = nil;
  NSString* reason = nil;
  NSObject* userInfo = nil;
};

constinit const IvarState<ExceptionState> kState("NSException");

id initWithName(id self, SEL, NSString* name, NSString* reason, NSObject* userInfo) {
  ExceptionState& state = kState.build(self);
  state.name = objc_retain(name);
  state.reason = objc_retain(reason);
  state.userInfo = objc_retain(userInfo);
  return self;
}

id exceptionWithName(id cls, SEL, NSString* name, NSString* reason, NSObject* userInfo) {
  auto* e = static_cast<NSException*>(objc::sendClass<id>(reinterpret_cast<Class>(cls), OBJC_SEL("alloc")));
  return objc_autorelease(e->initWithName(name, reason, userInfo));
}

// Raising throws the object itself; whoever catches it does not own it (it is autoreleased).
void raise(id self, SEL) { throw static_cast<NSException*>(self); }

NSString* name(id self, SEL) { return kState.of(self).name; }
NSString* reason(id self, SEL) { return kState.of(self).reason; }
NSObject* userInfo(id self, SEL) { return kState.of(self).userInfo; }

void deallocException(id self, SEL) {
  ExceptionState& state = kState.of(self);
  objc_release(state.name);
  objc_release(state.reason);
  objc_release(state.userInfo);
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

Class qlx_registerNSException() {
  return qlx_defineClass(NSObject::class_(), "NSException",
                         {{"initWithName:reason:userInfo:", objc::imp(&initWithName)},
                          {"raise", objc::imp(&raise)},
                          {"name", objc::imp(&name)},
                          {"reason", objc::imp(&reason)},
                          {"userInfo", objc::imp(&userInfo)},
                          {"description", objc::imp(&reason)},
                          {"dealloc", objc::imp(&deallocException)}},
                         {{"exceptionWithName:reason:userInfo:", objc::imp(&exceptionWithName)}},
                         IvarState<ExceptionState>::size(), IvarState<ExceptionState>::alignment());
}

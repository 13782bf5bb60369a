/*
 * Implements exceptions as runtime objects that carry a name, a reason and a user info object.
 * exceptionWithName allocates, initialises and autoreleases one; raise throws its pointer, so the
 * throw leaves through the message send that called it. The three fields are set once and released
 * in deallocException.
 */
#include "platform/foundation/NSException.h"

#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

struct ExceptionState {
  NSString* name = nil;
  NSString* reason = nil;
  NSObject* userInfo = nil;
};

constinit const IvarState<ExceptionState> kState("NSException");

id initWithName(id self, SEL, NSString* name, NSString* reason, NSObject* userInfo) {
  ExceptionState& state = kState.build(self);
  // The exception holds its own references, because the scope that made these objects may be gone
  // by the time a handler reads them.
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

// The accessors return the stored pointer without a retain, so the result is borrowed from the
// exception.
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

// description is bound to the same function as reason, so %@ prints an exception as its reason
// text.
Class qlx_registerNSException() {
  return kState.makeClass(NSObject::class_(),
                          {Function<&initWithName>("initWithName:reason:userInfo:"), Function<&raise>("raise"),
                           Function<&name>("name"), Function<&reason>("reason"), Function<&userInfo>("userInfo"),
                           Function<&reason>("description"), Function<&deallocException>("dealloc"),
                           ClassFunction<&exceptionWithName>("exceptionWithName:reason:userInfo:")});
}

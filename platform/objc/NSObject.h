// The root class NSObject as the frameworks' C++ view of it: a class without data members whose
// `this` is the runtime object, with inline methods that send the messages. Manual reference
// counting: alloc/init give +1, retain, release, autorelease, dealloc at zero.
#pragma once

#include <atomic>

#include "platform/objc/message.h"

class NSString;

// The class object and the allocator of a framework class reached through the runtime.
#define OBJC_BINDING(Name)                         \
  static Class class_() {                          \
    static const Class cls = objc_getClass(#Name); \
    return cls;                                    \
  }                                                \
  static Name* alloc() { return static_cast<Name*>(objc::sendClass<id>(class_(), OBJC_SEL("alloc"))); }

class NSObject : public objc_object {
 public:
  OBJC_BINDING(NSObject)
  NSObject* init() { return send<NSObject*>(OBJC_SEL("init")); }

  // The class object, as [object class] answers it.
  Class getClass() const { return send<Class>(OBJC_SEL("class")); }

  NSObject* retain() { return send<NSObject*>(OBJC_SEL("retain")); }
  void release() { send<void>(OBJC_SEL("release")); }
  NSObject* autorelease() { return send<NSObject*>(OBJC_SEL("autorelease")); }
  NSUInteger retainCount() const { return send<NSUInteger>(OBJC_SEL("retainCount")); }

  BOOL isKindOfClass(Class cls) const { return send<BOOL>(OBJC_SEL("isKindOfClass:"), cls); }
  BOOL isMemberOfClass(Class cls) const { return send<BOOL>(OBJC_SEL("isMemberOfClass:"), cls); }
  BOOL respondsToSelector(SEL selector) const { return send<BOOL>(OBJC_SEL("respondsToSelector:"), selector); }
  NSString* description() const { return send<NSString*>(OBJC_SEL("description")); }

  // Takes the object out of the live-object count: for process-wide singletons that live for
  // the whole process, so that ledgers balance around their first use.
  void makeImmortal();

  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

 protected:
  // A binding is never constructed: every object comes from +alloc.
  NSObject() = delete;

  template <class R, class... A>
  R send(SEL selector, A... arguments) const {
    return objc::send<R>(const_cast<NSObject*>(this), selector, arguments...);
  }
};

// Typed helpers so that call sites keep their static types; a message to nil does nothing.
template <class T>
T* objc_retain(T* object) {
  if (object) object->retain();
  return object;
}
template <class T>
void objc_release(T* object) {
  if (object) object->release();
}
template <class T>
T* objc_autorelease(T* object) {
  if (object) object->autorelease();
  return object;
}

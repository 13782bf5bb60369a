#include "platform/objc/NSObject.h"

#include "platform/foundation/NSAutoreleasePool.h"
#include "platform/foundation/NSString.h"

void objc_noteObjectBorn();
void objc_noteObjectGone();

Class NSObject::class_() {
  static Class cls = objc_allocateClassPair(Nil, "NSObject");
  return cls;
}

NSObject::NSObject() { objc_noteObjectBorn(); }

NSObject::~NSObject() {
  if (!immortal_) objc_noteObjectGone();
}

NSObject* NSObject::retain() {
  ++retainCount_;
  return this;
}

void NSObject::release() {
  if (--retainCount_ == 0) dealloc();
}

NSObject* NSObject::autorelease() {
  NSAutoreleasePool::addObject(this);
  return this;
}

NSUInteger NSObject::retainCount() const { return retainCount_.load(); }

BOOL NSObject::isKindOfClass(Class cls) const {
  for (Class c = objcClass(); c; c = class_getSuperclass(c)) {
    if (c == cls) return YES;
  }
  return NO;
}

NSString* NSObject::description() const {
  return NSString::stringWithFormat("<%s: %p>", object_getClassName(const_cast<NSObject*>(this)),
                                    static_cast<const void*>(this));
}

void NSObject::dealloc() { delete this; }

void NSObject::makeImmortal() {
  if (immortal_) return;
  immortal_ = true;
  objc_noteObjectGone();
}

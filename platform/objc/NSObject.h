// The root class: manual reference counting (alloc/init give +1, retain, release, autorelease,
// dealloc at zero) and class membership.
#pragma once

#include <atomic>

#include "platform/objc/runtime.h"

class NSString;

// Declares the class object and the allocator of a class. Put it in the public part of the
// class body; define the class object with OBJC_CLASS_IMPLEMENTATION in one source file.
#define OBJC_CLASS_INTERFACE(Name)                            \
  static Class class_();                                      \
  Class objcClass() const override { return Name::class_(); } \
  static Name* alloc() { return new Name(); }

#define OBJC_CLASS_IMPLEMENTATION(Name, Super)                         \
  Class Name::class_() {                                               \
    static Class cls = objc_allocateClassPair(Super::class_(), #Name); \
    return cls;                                                        \
  }

class NSObject {
 public:
  static Class class_();
  virtual Class objcClass() const { return NSObject::class_(); }
  static NSObject* alloc() { return new NSObject(); }
  NSObject* init() { return this; }

  // The class object, as [object class] answers it.
  Class getClass() const { return objcClass(); }

  NSObject* retain();
  void release();
  NSObject* autorelease();
  NSUInteger retainCount() const;

  BOOL isKindOfClass(Class cls) const;
  BOOL isMemberOfClass(Class cls) const { return objcClass() == cls; }
  virtual NSString* description() const;

  // Frees the object; overrides release what they own and end with the inherited dealloc.
  virtual void dealloc();

  // Takes the object out of the live-object count: for process-wide singletons that live for
  // the whole process, so that ledgers balance around their first use.
  void makeImmortal();

  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;

 protected:
  NSObject();
  virtual ~NSObject();

 private:
  std::atomic<NSUInteger> retainCount_{1};
  bool immortal_ = false;
};

// Typed helpers so that call sites keep their static types, and a message to nil does nothing.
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

// The frameworks' classes that are still C++ classes with data members and virtual methods
// (AppKit, Core Graphics and the CF dictionary) until they too are made with the runtime API.
// Each is a runtime class all the same: its objects carry isa and NSObject's reference count
// right behind it, so every message of NSObject reaches them, and the runtime's dealloc and
// description of each class call the C++ methods of that class.
#pragma once

#include "platform/objc/NSObjectPrivate.h"

class CxxObject : public NSObject {
 public:
  // The end of a class's dealloc chain: each class's dealloc releases what it owns and ends with
  // the inherited dealloc; the runtime's dealloc of the object's class then deletes the object.
  void dealloc() {}
  NSString* description() const;

 protected:
  CxxObject();
  ~CxxObject();

 private:
  // Laid out as NSObject's ivars after isa, which the root class's methods read.
  NSObjectTail tail_;
};

// The runtime's dealloc and description of a C++ framework class T: the object's own class is
// T, so T's methods are the most derived ones and T's destructor the right one.
template <class T>
void qlx_cxxDealloc(id self, SEL) {
  T* object = static_cast<T*>(static_cast<NSObject*>(self));
  object->dealloc();
  delete object;
}
template <class T>
NSString* qlx_cxxDescription(id self, SEL) {
  return static_cast<T*>(static_cast<NSObject*>(self))->description();
}

// Registers the runtime class of a C++ framework class.
Class qlx_registerCxxClass(Class superclass, const char* name, IMP dealloc, IMP description);

template <class T>
T* qlx_adoptCxxObject(T* object, Class cls) {
  object->class_pointer = cls;
  return object;
}

// Declares the class object and the allocator of a C++ framework class. Put it in the public
// part of the class body; define the class object with OBJC_CLASS_IMPLEMENTATION in one source.
#define OBJC_CLASS_INTERFACE(Name) \
  static Class class_();           \
  static Name* alloc() { return qlx_adoptCxxObject(new Name(), Name::class_()); }

#define OBJC_CLASS_IMPLEMENTATION(Name, Super)                                                              \
  Class Name::class_() {                                                                                    \
    static const Class cls = qlx_registerCxxClass(Super::class_(), #Name, objc::imp(&qlx_cxxDealloc<Name>), \
                                                  objc::imp(&qlx_cxxDescription<Name>));                    \
    return cls;                                                                                             \
  }

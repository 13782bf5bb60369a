// The subclasses that tests make of AppKit's classes (and of each other), made at run time the
// way a program makes them: a class pair under the superclass, each method the subclass
// overrides added before the pair is registered, the subclass's own fields in one ivar named
// after the class. The C++ class is the binding, without data members: its methods answer the
// messages (listed in methods()), and fields() reaches the ivar, built on first use and
// destroyed by the class's dealloc, which then sends the inherited one.
#pragma once

#include <vector>

#include "platform/objc/NSObjectPrivate.h"

// For a subclass that only overrides methods.
struct NoFields {};

template <class Self, class Super, class Fields = NoFields>
class RuntimeSubclass : public Super {
 public:
  static Class class_() {
    static const Class cls = define();
    return cls;
  }
  static Self* alloc() { return static_cast<Self*>(objc::sendClass<id>(class_(), OBJC_SEL("alloc"))); }
  Fields& fields() const { return state().build(const_cast<RuntimeSubclass*>(this)); }

 protected:
  // A method of the subclass: the member function that answers the selector.
  template <auto Member>
  static runtime_class::Method answer(const char* selector) {
    return runtime_class::Answer<Member>(selector);
  }

 private:
  static const IvarState<Fields>& state() {
    static constinit const IvarState<Fields> fieldsIvar(Self::kClassName);
    return fieldsIvar;
  }
  static void dealloc(id self, SEL) {
    state().destroy(self);
    objc::sendSuper<void>(Super::class_(), self, OBJC_SEL("dealloc"));
  }
  static Class define() {
    std::vector<runtime_class::Method> methods = Self::methods();
    methods.push_back(runtime_class::Function<&dealloc>("dealloc"));
    return state().makeClass(Super::class_(), methods);
  }
};

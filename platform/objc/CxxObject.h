// The frameworks' classes that are still C++ classes with data members (AppKit, Core Graphics
// and the CF dictionary) until they too are made with the runtime API. Each is a runtime class
// all the same: its objects carry isa and NSObject's reference count right behind it, so every
// message of NSObject reaches them; the methods listed in a class's table answer messages, and
// the runtime's dealloc and description of each class call the C++ methods of that class.
#pragma once

#include <type_traits>

#include "platform/objc/NSObjectPrivate.h"

class CxxObject : public NSObject {
 public:
  // The end of a class's dealloc chain: each class's dealloc releases what it owns and ends with
  // the inherited dealloc; the runtime's dealloc of the object's class then deletes the object.
  void dealloc() {}
  NSString* description() const;

 protected:
  // [super selector]: the method as superclass (the superclass of the implementing class) has it.
  template <class R, class... A>
  R sendSuper(Class superclass, SEL selector, A... arguments) const {
    return objc::sendSuper<R>(superclass, const_cast<CxxObject*>(this), selector, arguments...);
  }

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

// The IMP of a C++ method of class T: calls it on the receiver, which is a T.
template <class T, auto Method>
struct CxxMethod;
template <class T, class C, class R, class... A, R (C::*Method)(A...)>
struct CxxMethod<T, Method> {
  static R call(id self, SEL, A... arguments) {
    return (static_cast<T*>(static_cast<NSObject*>(self))->*Method)(arguments...);
  }
};
template <class T, class C, class R, class... A, R (C::*Method)(A...) const>
struct CxxMethod<T, Method> {
  static R call(id self, SEL, A... arguments) {
    return (static_cast<T*>(static_cast<NSObject*>(self))->*Method)(arguments...);
  }
};

// The IMP of a static C++ function answering a class method.
template <auto Function>
struct CxxClassMethod;
template <class R, class... A, R (*Function)(A...)>
struct CxxClassMethod<Function> {
  static R call(id, SEL, A... arguments) { return Function(arguments...); }
};

// One row of a class's method table: the selector and the C++ method of Name that answers it.
#define OBJC_METHOD(Name, selector, method) \
  ObjcMethod { selector, objc::imp(&CxxMethod<Name, &Name::method>::call) }
// A class method of Name, answered by a static function of Name.
#define OBJC_CLASS_METHOD(Name, selector, function) \
  ObjcMethod { selector, objc::imp(&CxxClassMethod<&Name::function>::call), true }

// Registers the runtime class of a C++ class with its +alloc, its dealloc, its description and
// the methods of its table.
Class qlx_registerCxxClass(Class superclass, const char* name, IMP alloc, IMP dealloc, IMP description,
                           std::initializer_list<ObjcMethod> methods = {});

template <class T>
T* qlx_adoptCxxObject(T* object, Class cls) {
  // A vtable pointer would come before isa: the C++ pointer would not be the runtime object.
  static_assert(!std::is_polymorphic_v<T>, "framework classes answer messages, not virtual calls");
  object->class_pointer = cls;
  return object;
}

// The superclass of a framework class being registered: registered first when it is a C++
// framework class itself, looked up when it is a runtime class (NSObject).
template <class Super>
Class qlx_frameworkSuperclass() {
  if constexpr (requires { Super::registerClass(); }) {
    return Super::registerClass();
  } else {
    return Super::class_();
  }
}

// +alloc of a C++ class: a new object of the receiving class.
#define QLX_CXX_ALLOC_INSTANCE(Name) \
  static id allocInstance(id cls, SEL) { return qlx_adoptCxxObject(new Name(), reinterpret_cast<Class>(cls)); }

#define QLX_CXX_CLASS_ROWS(Name) \
  objc::imp(&Name::allocInstance), objc::imp(&qlx_cxxDealloc<Name>), objc::imp(&qlx_cxxDescription<Name>)

// Declares the class object and the allocator of a framework class. The frameworks register
// their classes when they are loaded, as on the real OS, so the class object is looked up by
// name and +alloc is a message. Put it in the public part of the class body; define the class
// with OBJC_FRAMEWORK_CLASS_IMPLEMENTATION in one source.
#define OBJC_FRAMEWORK_CLASS(Name)                                                                      \
  static Class class_() {                                                                               \
    static const Class cls = objc_getClass(#Name);                                                      \
    return cls;                                                                                         \
  }                                                                                                     \
  static Name* alloc() { return static_cast<Name*>(objc::sendClass<id>(class_(), OBJC_SEL("alloc"))); } \
  static Class registerClass();                                                                         \
  QLX_CXX_ALLOC_INSTANCE(Name)

// The methods that the class answers by message follow as OBJC_METHOD and OBJC_CLASS_METHOD
// rows. The class is registered when the frameworks are loaded, after the root class and
// before any other code of theirs runs.
#define OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(Name, Super, ...)                                                   \
  Class Name::registerClass() {                                                                                 \
    static const Class cls =                                                                                    \
        qlx_registerCxxClass(qlx_frameworkSuperclass<Super>(), #Name, QLX_CXX_CLASS_ROWS(Name), {__VA_ARGS__}); \
    return cls;                                                                                                 \
  }                                                                                                             \
  __attribute__((constructor(102))) static void qlx_register##Name() { Name::registerClass(); }

// Declares the class object and the allocator of a C++ subclass of a framework class made
// outside the frameworks (the plugin's window and view, the tests' recording views). Put it in the public part of the
// class body; define the class with OBJC_CLASS_IMPLEMENTATION in one source, which registers it on first use.
#define OBJC_CLASS_INTERFACE(Name)                                                \
  static Class class_();                                                          \
  static Name* alloc() { return qlx_adoptCxxObject(new Name(), Name::class_()); } \
  QLX_CXX_ALLOC_INSTANCE(Name)

// The methods that the class answers by message follow as OBJC_METHOD rows; a subclass lists
// each method it overrides, so that a message reaches it whatever the static type of the caller.
#define OBJC_CLASS_IMPLEMENTATION(Name, Super, ...)                                                                 \
  Class Name::class_() {                                                                                            \
    static const Class cls = qlx_registerCxxClass(Super::class_(), #Name, QLX_CXX_CLASS_ROWS(Name), {__VA_ARGS__}); \
    return cls;                                                                                                     \
  }

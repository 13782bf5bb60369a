// Making a Cocoa subclass at run time through the object runtime's C API, as C++ code does it:
// a class pair under the framework class, the instance variables in one ivar of the class's own
// name, and every method added with class_addMethod before the pair is registered. The methods
// are member functions of the class's binding (a C++ class without data members whose `this` is
// the runtime object); an inherited method is reached with objc::sendSuper.
#pragma once

#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/Foundation.h>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <type_traits>

namespace runtime_class {

// The type encoding of one argument or result, as the compiler's @encode spells it.
template <class T>
std::string EncodingOf() {
  using Bare = std::remove_cv_t<T>;
  if constexpr (std::is_void_v<Bare>)
    return "v";
  else if constexpr (std::is_same_v<Bare, bool>)
    return "B";
  else if constexpr (std::is_same_v<Bare, signed char>)
    return "c";
  else if constexpr (std::is_same_v<Bare, unsigned char>)
    return "C";
  else if constexpr (std::is_same_v<Bare, int>)
    return "i";
  else if constexpr (std::is_same_v<Bare, unsigned>)
    return "I";
  else if constexpr (std::is_same_v<Bare, long> || std::is_same_v<Bare, long long>)
    return "q";
  else if constexpr (std::is_same_v<Bare, unsigned long> || std::is_same_v<Bare, unsigned long long>)
    return "Q";
  else if constexpr (std::is_same_v<Bare, double>)
    return "d";
  else if constexpr (std::is_same_v<Bare, float>)
    return "f";
  else if constexpr (std::is_same_v<Bare, SEL>)
    return ":";
  else if constexpr (std::is_same_v<Bare, Class>)
    return "#";
  else if constexpr (std::is_same_v<Bare, CGPoint>)
    return "{CGPoint=dd}";
  else if constexpr (std::is_same_v<Bare, CGSize>)
    return "{CGSize=dd}";
  else if constexpr (std::is_same_v<Bare, CGRect>)
    return "{CGRect={CGPoint=dd}{CGSize=dd}}";
  else if constexpr (std::is_convertible_v<Bare, const objc_object*>)
    return "@";
  else {
    static_assert(std::is_pointer_v<Bare>, "a method argument without a type encoding");
    return "^v";
  }
}

template <class R, class... A>
const char* TypesOf() {
  static const std::string encoded = EncodingOf<R>() + "@:" + (std::string() + ... + EncodingOf<A>());
  return encoded.c_str();
}

struct Method {
  const char* selector;
  IMP implementation;
  const char* types;
};

// A member function of the binding C as the method of its selector: the IMP calls it on the
// receiver, which is the runtime object itself.
template <auto Member>
struct MemberImp;
template <class C, class R, class... A, R (C::*Member)(A...)>
struct MemberImp<Member> {
  static R call(id self, SEL, A... arguments) {
    return (static_cast<C*>(static_cast<NSObject*>(self))->*Member)(arguments...);
  }
  static const char* types() { return TypesOf<R, A...>(); }
};
template <class C, class R, class... A, R (C::*Member)(A...) const>
struct MemberImp<Member> {
  static R call(id self, SEL, A... arguments) {
    return (static_cast<const C*>(static_cast<NSObject*>(self))->*Member)(arguments...);
  }
  static const char* types() { return TypesOf<R, A...>(); }
};

template <auto Member>
Method Answer(const char* selector) {
  return Method{selector, objc::imp(&MemberImp<Member>::call), MemberImp<Member>::types()};
}

// Makes and registers the class; Nil when the runtime refuses it (its name is taken, or it
// will not hold the ivar), since such a class could not keep its fields.
Class MakeClass(Class superclass, const char* name, const char* ivarName, size_t ivarSize, size_t ivarAlignment,
                std::initializer_list<Method> methods);

// The ivar that holds a class's fields. The fields start zero-filled, as every ivar does, so
// a struct of pointers and flags needs neither construction nor destruction.
template <class Fields>
class IvarFields {
  static_assert(std::is_trivial_v<Fields>, "the fields of a runtime class are zero-filled, like any ivar");

 public:
  constexpr IvarFields(const char* className, const char* ivarName) : className_(className), ivarName_(ivarName) {}
  const char* ivarName() const { return ivarName_; }
  Fields& of(const NSObject* object) const {
    if (offset_ < 0) offset_ = ivar_getOffset(class_getInstanceVariable(objc_getClass(className_), ivarName_));
    return *reinterpret_cast<Fields*>(reinterpret_cast<char*>(const_cast<NSObject*>(object)) + offset_);
  }

 private:
  const char* className_;
  const char* ivarName_;
  mutable ptrdiff_t offset_ = -1;
};

}  // namespace runtime_class

// Making a class at run time through the object runtime's C API, as C++ code does it: a class
// pair under the superclass, the class's fields in one ivar, and every method added with
// class_addMethod (with the type encoding of its C++ signature) before the pair is registered.
// The frameworks make their own classes this way, and so do the subclasses made outside them.
// A method is either a member function of the class's binding (a C++ class without data members
// whose `this` is the runtime object) or a function taking the receiver and the selector first;
// an inherited method is reached with objc::sendSuper.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstdarg>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/objc/message.h"

namespace runtime_class {

// The type encoding of a structure passed by value other than the geometry ones, as the
// compiler's @encode spells it: given beside the structure's declaration.
template <class T>
struct StructEncoding;

// The type encoding of one argument or result, as the compiler's @encode spells it.
template <class T>
std::string EncodingOf() {
  using Bare = std::remove_cv_t<T>;
  if constexpr (std::is_void_v<Bare>)
    return "v";
  else if constexpr (std::is_enum_v<Bare>)
    return EncodingOf<std::underlying_type_t<Bare>>();
  else if constexpr (std::is_same_v<Bare, bool>)
    return "B";
  else if constexpr (std::is_same_v<Bare, char> || std::is_same_v<Bare, signed char>)
    return "c";
  else if constexpr (std::is_same_v<Bare, unsigned char>)
    return "C";
  else if constexpr (std::is_same_v<Bare, short>)
    return "s";
  else if constexpr (std::is_same_v<Bare, unsigned short> || std::is_same_v<Bare, char16_t>)
    return "S";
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
  else if constexpr (std::is_same_v<Bare, long double>)
    return "D";
  else if constexpr (std::is_same_v<Bare, CGPoint>)
    return std::string("{CGPoint=") + EncodingOf<CGFloat>() + EncodingOf<CGFloat>() + "}";
  else if constexpr (std::is_same_v<Bare, CGSize>)
    return std::string("{CGSize=") + EncodingOf<CGFloat>() + EncodingOf<CGFloat>() + "}";
  else if constexpr (std::is_same_v<Bare, CGRect>)
    // NSRect is this structure, and the real OS's headers encode it under this name.
    return std::string("{CGRect=") + EncodingOf<CGPoint>() + EncodingOf<CGSize>() + "}";
  else if constexpr (std::is_same_v<Bare, SEL>)
    return ":";
  else if constexpr (std::is_same_v<Bare, Class>)
    return "#";
  else if constexpr (std::is_convertible_v<Bare, const objc_object*>)
    return "@";
  else if constexpr (std::is_same_v<Bare, char*> || std::is_same_v<Bare, const char*>)
    return "*";
  else if constexpr (std::is_pointer_v<Bare> || std::is_same_v<Bare, std::remove_cv_t<va_list>>)
    // Where va_list is a structure (arm64) it is still passed as the list's address.
    return "^v";
  else
    return StructEncoding<Bare>::value();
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
  // A class method, which goes to the metaclass.
  bool onClass = false;
};

// A member function of the binding C as the method of its selector: the IMP calls it on the
// receiver, which is the runtime object itself.
template <auto Member>
struct MemberImp;
template <class C, class R, class... A, R (C::*Member)(A...)>
struct MemberImp<Member> {
  static R call(id self, SEL, A... arguments) { return (static_cast<C*>(self)->*Member)(arguments...); }
  static const char* types() { return TypesOf<R, A...>(); }
};
template <class C, class R, class... A, R (C::*Member)(A...) const>
struct MemberImp<Member> {
  static R call(id self, SEL, A... arguments) { return (static_cast<const C*>(self)->*Member)(arguments...); }
  static const char* types() { return TypesOf<R, A...>(); }
};

template <auto Member>
Method Answer(const char* selector) {
  return Method{selector, objc::imp(&MemberImp<Member>::call), MemberImp<Member>::types()};
}

// A function that takes the receiver and the selector before the message's arguments, as the
// method of its selector.
template <auto F>
struct FunctionImp;
template <class Self, class R, class... A, R (*F)(Self, SEL, A...)>
struct FunctionImp<F> {
  static_assert(std::is_pointer_v<Self>, "a method's receiver is an object");
  static const char* types() { return TypesOf<R, A...>(); }
};

template <auto F>
Method Function(const char* selector) {
  return Method{selector, objc::imp(F), FunctionImp<F>::types()};
}
template <auto F>
Method ClassFunction(const char* selector) {
  return Method{selector, objc::imp(F), FunctionImp<F>::types(), true};
}

// The ivar that holds a class's fields; a class without fields has none (size 0).
struct FieldsIvar {
  const char* name = nullptr;
  size_t size = 0;
  size_t alignment = 1;
};

// Adds the instance methods to the class and the class methods to its metaclass.
inline void AddMethods(Class cls, const std::vector<Method>& methods) {
  Class meta = object_getClass(reinterpret_cast<id>(cls));
  for (const Method& m : methods) {
    class_addMethod(m.onClass ? meta : cls, sel_registerName(m.selector), m.implementation, m.types);
  }
}

// Makes and registers the class; Nil when the runtime refuses it (its name is taken, or it
// will not hold the ivar), since such a class could not keep its fields. The caller decides
// what a refusal means: the frameworks stop the process, a plugin must not.
inline Class MakeClass(Class superclass, const char* name, const std::vector<Method>& methods,
                       const FieldsIvar& fields = {}) {
  Class cls = objc_allocateClassPair(superclass, name, 0);
  if (!cls) return Nil;
  if (fields.size) {
    unsigned char log2Alignment = 0;
    while ((size_t{1} << log2Alignment) < fields.alignment) ++log2Alignment;
    if (!class_addIvar(cls, fields.name, fields.size, log2Alignment, "?")) {
      objc_disposeClassPair(cls);
      return Nil;
    }
  }
  AddMethods(cls, methods);
  objc_registerClassPair(cls);
  return cls;
}

// The ivar that holds a class's fields. The fields start zero-filled, as every ivar does, so
// a struct of pointers and flags needs neither construction nor destruction.
template <class Fields>
class IvarFields {
  static_assert(std::is_trivial_v<Fields>, "the fields of a runtime class are zero-filled, like any ivar");

 public:
  constexpr IvarFields(const char* className, const char* ivarName) : className_(className), ivarName_(ivarName) {}
  FieldsIvar ivar() const { return {ivarName_, sizeof(Fields), alignof(Fields)}; }
  Fields& of(const objc_object* object) const {
    if (offset_ < 0) offset_ = ivar_getOffset(class_getInstanceVariable(objc_getClass(className_), ivarName_));
    return *reinterpret_cast<Fields*>(reinterpret_cast<char*>(const_cast<objc_object*>(object)) + offset_);
  }

 private:
  const char* className_;
  const char* ivarName_;
  mutable ptrdiff_t offset_ = -1;
};

}  // namespace runtime_class

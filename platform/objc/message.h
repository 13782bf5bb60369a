// Sending a message from C++: the one place that knows how a runtime dispatches. On GCC's runtime
// a send looks the method up and calls it through the exact C type of the method; on the real
// OS it calls objc_msgSend through that type (and on x86-64 its floating-point and struct-return
// variants where the result needs them). A message to nil answers zero on both.
#pragma once

#include <type_traits>

#include "platform/objc/runtime.h"

// A send calls the method through the types of the binding that sends it (NSString*), while
// the method was written with the runtime's (id): the same C types to the ABI, different ones
// to clang's check of indirect calls, which therefore stays off where a message is dispatched.
#if defined(__clang__)
#define QLX_OBJC_DISPATCH __attribute__((no_sanitize("function")))
#else
#define QLX_OBJC_DISPATCH
#endif

namespace objc {

// An IMP is called only through the type it was written with; the detour through a plain
// function type is how C++ says so without warning about the cast.
template <class F>
F implementation_cast(IMP imp) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(imp));
}
template <class F>
IMP imp(F function) {
  return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function));
}

template <class R>
R zero() {
  if constexpr (!std::is_void_v<R>) return R{};
}

#if defined(__APPLE__) || defined(QLX_OBJC_APPLE_RUNTIME)

// The entry points are declared without a type: each call casts them to the method's own.
template <class Method, class Entry>
Method entry(Entry function) {
  return reinterpret_cast<Method>(reinterpret_cast<void (*)()>(function));
}

// Which entry the real runtime wants for a result type. The _stret and _fpret entries exist on
// x86-64 alone, so they are named only there: arm64 sends every result through objc_msgSend.
#if defined(__x86_64__)
// A struct that does not come back in registers (more than 16 bytes, or not trivially copyable)
// goes through the _stret entries, a long double through _fpret.
template <class R>
constexpr bool returnsInMemory() {
  if constexpr (std::is_class_v<R>) return sizeof(R) > 16 || !std::is_trivially_copyable_v<R>;
  return false;
}
template <class R>
auto sendEntry() {
  if constexpr (returnsInMemory<R>()) {
    return &objc_msgSend_stret;
  } else if constexpr (std::is_same_v<R, long double>) {
    return &objc_msgSend_fpret;
  } else {
    return &objc_msgSend;
  }
}
template <class R>
auto superEntry() {
  if constexpr (returnsInMemory<R>()) {
    return &objc_msgSendSuper_stret;
  } else {
    return &objc_msgSendSuper;
  }
}
#else
template <class R>
auto sendEntry() {
  return &objc_msgSend;
}
template <class R>
auto superEntry() {
  return &objc_msgSendSuper;
}
#endif

template <class R, class... A>
R send(id self, SEL selector, A... arguments) {
  // For nil the runtime clears the result registers only: a struct result that comes back in
  // memory (x86-64's _stret, arm64's larger structs) would be left as it was.
  if constexpr (std::is_class_v<R>) {
    if (!self) return zero<R>();
  }
  return entry<R (*)(id, SEL, A...)>(sendEntry<R>())(self, selector, arguments...);
}

template <class R, class... A>
R sendSuper(Class superclass, id self, SEL selector, A... arguments) {
  // The super entries do not test the receiver: with nil the method itself would run.
  if (!self) return zero<R>();
  objc_super super{self, superclass};
  return entry<R (*)(objc_super*, SEL, A...)>(superEntry<R>())(&super, selector, arguments...);
}

#else

template <class R, class... A>
QLX_OBJC_DISPATCH R send(id self, SEL selector, A... arguments) {
  if (!self) return zero<R>();
  IMP method = objc_msg_lookup(self, selector);
  return implementation_cast<R (*)(id, SEL, A...)>(method)(self, selector, arguments...);
}

// [super selector]: the method as the superclass of the implementing class has it, sent to self.
template <class R, class... A>
QLX_OBJC_DISPATCH R sendSuper(Class superclass, id self, SEL selector, A... arguments) {
  if (!self) return zero<R>();
  objc_super super{self, superclass};
  IMP method = objc_msg_lookup_super(&super, selector);
  return implementation_cast<R (*)(id, SEL, A...)>(method)(self, selector, arguments...);
}

#endif

// Sends to a class object (class methods).
template <class R, class... A>
R sendClass(Class cls, SEL selector, A... arguments) {
  return send<R>(reinterpret_cast<id>(cls), selector, arguments...);
}

}  // namespace objc

// The selector of a literal name, registered once per use site.
#define OBJC_SEL(name)                                    \
  ([]() -> SEL {                                          \
    static const SEL registered = sel_registerName(name); \
    return registered;                                    \
  }())

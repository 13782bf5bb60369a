#include "platform/objc/NSObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/foundation/NSAutoreleasePool.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/NSObjectPrivate.h"

namespace {

std::atomic<NSUInteger> liveObjects{0};

// The reference count and flag live right behind isa in every object.
constexpr ptrdiff_t kTailOffset = sizeof(Class);

id allocObject(id cls, SEL) {
  Class c = reinterpret_cast<Class>(cls);
  // What class_createInstance does, with malloc in place of its calloc: glibc serves calloc
  // past its per-thread cache, which made every short-lived object (an event per pointer
  // move) take the allocator's slow path. object_dispose frees it.
  const size_t size = class_getInstanceSize(c);
  id object = static_cast<id>(std::malloc(size));
  if (!object) return nil;
  object_setClass(object, c);
  // The ivars start zeroed, as the real OS's alloc leaves them. (Clearing the whole block right
  // after malloc would be turned back into calloc by the compiler.)
  std::memset(reinterpret_cast<char*>(object) + sizeof(Class), 0, size - sizeof(Class));
  new (&qlx_objectTail(object)) NSObjectTail();
  ++liveObjects;
  return object;
}

id returnSelf(id self, SEL) { return self; }
Class classOf(id self, SEL) { return object_getClass(self); }
Class classItself(id self, SEL) { return reinterpret_cast<Class>(self); }
void doNothing(id, SEL) {}
NSUInteger immortalCount(id, SEL) { return ~NSUInteger{0}; }

id retainObject(id self, SEL) {
  ++qlx_objectTail(self).retainCount;
  return self;
}

void releaseObject(id self, SEL) {
  if (--qlx_objectTail(self).retainCount == 0) objc::send<void>(self, OBJC_SEL("dealloc"));
}

id autoreleaseObject(id self, SEL) {
  NSAutoreleasePool::addObject(static_cast<NSObject*>(self));
  return self;
}

NSUInteger retainCountOf(id self, SEL) { return qlx_objectTail(self).retainCount.load(); }

void deallocObject(id self, SEL) {
  if (!qlx_objectTail(self).immortal) --liveObjects;
  object_dispose(self);
}

BOOL isKindOf(id self, SEL, Class cls) {
  for (Class c = object_getClass(self); c; c = class_getSuperclass(c)) {
    if (c == cls) return YES;
  }
  return NO;
}
BOOL isMemberOf(id self, SEL, Class cls) { return object_getClass(self) == cls ? YES : NO; }
BOOL respondsTo(id self, SEL, SEL selector) { return class_respondsToSelector(object_getClass(self), selector); }

NSString* describe(id self, SEL) {
  return NSString::stringWithFormat("<%s: %p>", object_getClassName(self), static_cast<void*>(self));
}

// What the real runtime answers to a selector that nobody implements.
id unrecognized(id self, SEL selector) {
  const bool toClass = class_isMetaClass(object_getClass(self));
  NSException::raise("NSInvalidArgumentException", "%c[%s %s]: unrecognized selector sent to %s %p",
                     toClass ? '+' : '-', object_getClassName(self), sel_getName(selector),
                     toClass ? "class" : "instance", static_cast<void*>(self));
}
IMP forwardUnrecognized(id, SEL) { return objc::imp(&unrecognized); }

// The root class: isa, NSObject's tail, and the methods every object and class answers.
Class registerRoot() {
  __objc_msg_forward2 = forwardUnrecognized;
  Class root = objc_allocateClassPair(Nil, "NSObject", 0);
  class_addIvar(root, "isa", sizeof(Class), 3, "#");
  class_addIvar(root, "qlx_tail", sizeof(NSObjectTail), 3, "?");
  using runtime_class::ClassFunction;
  using runtime_class::Function;
  runtime_class::AddMethods(root, {
                                      Function<&returnSelf>("init"),
                                      Function<&classOf>("class"),
                                      Function<&retainObject>("retain"),
                                      Function<&releaseObject>("release"),
                                      Function<&autoreleaseObject>("autorelease"),
                                      Function<&retainCountOf>("retainCount"),
                                      Function<&deallocObject>("dealloc"),
                                      Function<&isKindOf>("isKindOfClass:"),
                                      Function<&isMemberOf>("isMemberOfClass:"),
                                      Function<&respondsTo>("respondsToSelector:"),
                                      Function<&describe>("description"),
                                      // Class objects are never freed: retain and release do nothing to them.
                                      ClassFunction<&allocObject>("alloc"),
                                      ClassFunction<&classItself>("class"),
                                      ClassFunction<&returnSelf>("retain"),
                                      ClassFunction<&doNothing>("release"),
                                      ClassFunction<&returnSelf>("autorelease"),
                                      ClassFunction<&immortalCount>("retainCount"),
                                      ClassFunction<&respondsTo>("respondsToSelector:"),
                                  });
  objc_registerClassPair(root);
  return root;
}

}  // namespace

NSObjectTail& qlx_objectTail(id object) {
  return *reinterpret_cast<NSObjectTail*>(reinterpret_cast<char*>(object) + kTailOffset);
}

std::string qlx_stateIvarName(const char* className) { return std::string("qlx_") + className + "_state"; }

void qlx_classRefused(const char* className) {
  std::fprintf(stderr, "the runtime refused class %s or its state\n", className);
  std::abort();
}

void NSObject::makeImmortal() {
  NSObjectTail& tail = qlx_objectTail(this);
  if (tail.immortal) return;
  tail.immortal = true;
  --liveObjects;
}

// The frameworks' classes exist before any other code of the process runs, as on the real OS.
__attribute__((constructor(101))) static void registerFoundation() {
  registerRoot();
  qlx_registerFoundationClasses();
}

NSUInteger qlx_liveObjectCount() { return liveObjects.load(); }

// GCC says AddressSanitizer with a macro, clang with a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QLX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QLX_ADDRESS_SANITIZER 1
#endif

#if defined(QLX_ADDRESS_SANITIZER)
// LeakSanitizer's suppressions for every program that loads the frameworks, one per line:
// - libobjc.so: GCC's runtime copies each class's name, ivar list and method list when a class
//   is made, and keeps them in its class tables for the life of the process, as every
//   Objective-C runtime does; it has no call that frees them.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libobjc.so\n";
}
#endif

// How the frameworks make their classes with the runtime API: the root's reference count, the
// per-class state kept in one ivar, and a class defined from a table of methods.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"
#include "platform/objc/RuntimeClass.h"

// What NSObject keeps after isa: the reference count and whether the object left the ledger.
struct NSObjectTail {
  std::atomic<NSUInteger> retainCount{1};
  bool immortal = false;
};

NSObjectTail& qlx_objectTail(id object);

// The name of the ivar that holds a class's state: one per class, since the runtime refuses an
// ivar whose name a superclass already uses.
std::string qlx_stateIvarName(const char* className);

// Stops the process: the runtime refused a framework class or its state ivar, and a framework
// class that cannot hold its state cannot work.
[[noreturn]] void qlx_classRefused(const char* className);

// The state of a class kept in its state ivar: built by the class's init methods,
// destroyed by its dealloc. An object released before any init ran has none to destroy, as
// the real OS's zero-filled ivars need no release.
template <class State>
class IvarState {
 public:
  constexpr explicit IvarState(const char* className) : className_(className) {}

  State& of(id object) const { return slot(object).state; }
  State& build(id object) const {
    Slot& s = slot(object);
    if (!s.built) {
      new (&s.state) State();
      s.built = true;
    }
    return s.state;
  }
  void destroy(id object) const {
    Slot& s = slot(object);
    if (!s.built) return;
    s.state.~State();
    s.built = false;
  }
  // Makes and registers the class that holds this state, under superclass with the given
  // methods; stops the process when the runtime refuses it.
  Class makeClass(Class superclass, const std::vector<runtime_class::Method>& methods) const {
    const std::string ivarName = qlx_stateIvarName(className_);
    Class cls = runtime_class::MakeClass(superclass, className_, methods, {ivarName.c_str(), size(), alignment()});
    if (!cls) qlx_classRefused(className_);
    return cls;
  }
  static size_t size();
  static size_t alignment();

 private:
  struct Slot {
    bool built;
    union {
      State state;
    };
    Slot() = delete;
    ~Slot() = delete;
  };
  Slot& slot(id object) const {
    if (offset_ < 0) {
      Ivar ivar = class_getInstanceVariable(objc_getClass(className_), qlx_stateIvarName(className_).c_str());
      offset_ = ivar_getOffset(ivar);
    }
    return *reinterpret_cast<Slot*>(reinterpret_cast<char*>(object) + offset_);
  }
  const char* className_;
  mutable ptrdiff_t offset_ = -1;
};

template <class State>
size_t IvarState<State>::size() {
  return sizeof(Slot);
}
template <class State>
size_t IvarState<State>::alignment() {
  return alignof(Slot);
}

// Registers NSString, NSArray, NSException and NSAutoreleasePool under the root class.
void qlx_registerFoundationClasses();
Class qlx_registerNSArray();
Class qlx_registerNSString();
Class qlx_registerNSException();
Class qlx_registerNSAutoreleasePool();

class NSAutoreleasePool;
// The pool an event loop wraps one event in, pushed on the thread's stack, and its pop, which
// drains it (with any pool left above it) and keeps it for the thread's next event: the real
// runtime pushes and pops a pool boundary per event without making an object.
NSAutoreleasePool* qlx_pushEventPool();
void qlx_popEventPool(NSAutoreleasePool* pool);

// The counts a reference ledger reads (platform/testing/Counters.cpp): framework objects alive
// in the process, and the objects autoreleased with no pool in place, which nothing releases
// until the ledger does.
NSUInteger qlx_liveObjectCount();
struct AutoreleasedWithoutPool {
  std::mutex lock;
  std::vector<NSObject*> objects;
};
AutoreleasedWithoutPool& qlx_autoreleasedWithoutPool();

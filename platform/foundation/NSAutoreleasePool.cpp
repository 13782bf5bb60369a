#include "platform/foundation/NSAutoreleasePool.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/corefoundation/CFString.h"
#include "platform/foundation/NSLog.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

struct PoolState {
  std::vector<NSObject*> objects;
};

constinit const IvarState<PoolState> kState("NSAutoreleasePool");

// A thread's pools, innermost last, and the emptied list of a drained pool, lent to the
// thread's next pool the way the real runtime keeps a page for reuse, so that a pool per event
// does not allocate its list each time. One thread-local object, reached once per entry and
// handed down: in a shared library each reach costs calls into the dynamic linker.
// Event pools are kept idle between events and freed with the thread.
struct ThreadPools {
  std::vector<id> stack;
  std::vector<NSObject*> spare;
  std::vector<NSObject*> idleEventPools;
  ~ThreadPools() {
    for (NSObject* pool : idleEventPools) pool->release();
  }
};
thread_local ThreadPools threadPools;

id initPool(id self, SEL) {
  ThreadPools& pools = threadPools;
  kState.build(self);
  kState.of(self).objects.swap(pools.spare);
  pools.stack.push_back(self);
  return self;
}

void releaseObjects(id self, ThreadPools& pools) {
  // Releasing an object may autorelease others into this pool; drain until empty.
  // Those come after the ones already there, in the order they arrive.
  std::vector<NSObject*>& objects = kState.of(self).objects;
  for (size_t i = 0; i < objects.size(); ++i) objects[i]->release();
  objects.clear();
  std::vector<NSObject*>& spare = pools.spare;
  if (objects.capacity() > spare.capacity()) objects.swap(spare);
}

void drain(id self, SEL) { static_cast<NSObject*>(self)->release(); }

// Drains the pool and takes it off the thread's stack, with any pool pushed above it.
void popPool(id self, ThreadPools& pools) {
  std::vector<id>& poolStack = pools.stack;
  auto found = std::find(poolStack.begin(), poolStack.end(), self);
  if (found != poolStack.end()) {
    // Pools pushed above this one are drained with it.
    while (poolStack.back() != self) static_cast<NSObject*>(poolStack.back())->release();
    releaseObjects(self, pools);
    poolStack.pop_back();
  } else {
    releaseObjects(self, pools);
  }
}

void deallocPool(id self, SEL) {
  popPool(self, threadPools);
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

void addObject(id, SEL, NSObject* object) {
  const std::vector<id>& poolStack = threadPools.stack;
  if (!poolStack.empty()) {
    kState.of(poolStack.back()).objects.push_back(object);
    return;
  }
  NSLog((NSString*)CFSTR(
            "*** __NSAutoreleaseNoPool(): Object %p of class %s autoreleased with no pool in place - just leaking"),
        static_cast<void*>(object), object_getClassName(object));
  AutoreleasedWithoutPool& list = qlx_autoreleasedWithoutPool();
  std::lock_guard<std::mutex> guard(list.lock);
  list.objects.push_back(object);
}

}  // namespace

NSAutoreleasePool* qlx_pushEventPool() {
  ThreadPools& pools = threadPools;
  std::vector<NSObject*>& idle = pools.idleEventPools;
  if (idle.empty()) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    // Kept for the thread's life, outside the count of live objects.
    pool->makeImmortal();
    return pool;
  }
  NSObject* pool = idle.back();
  idle.pop_back();
  pools.stack.push_back(pool);
  return static_cast<NSAutoreleasePool*>(pool);
}

void qlx_popEventPool(NSAutoreleasePool* pool) {
  ThreadPools& pools = threadPools;
  popPool(pool, pools);
  pools.idleEventPools.push_back(pool);
}

Class qlx_registerNSAutoreleasePool() {
  return kState.makeClass(NSObject::class_(),
                          {Function<&initPool>("init"), Function<&drain>("drain"), Function<&deallocPool>("dealloc"),
                           ClassFunction<&addObject>("addObject:")});
}

void qlx_registerFoundationClasses() {
  qlx_registerNSString();
  qlx_registerNSArray();
  qlx_registerNSException();
  qlx_registerNSAutoreleasePool();
}

AutoreleasedWithoutPool& qlx_autoreleasedWithoutPool() {
  static AutoreleasedWithoutPool* list = new AutoreleasedWithoutPool();
  return *list;
}

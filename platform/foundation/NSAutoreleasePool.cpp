#include "platform/foundation/NSAutoreleasePool.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/NSLog.h"

OBJC_CLASS_IMPLEMENTATION(NSAutoreleasePool, NSObject)

namespace {

thread_local std::vector<NSAutoreleasePool*> poolStack;

struct Leaked {
  std::mutex lock;
  std::vector<NSObject*> objects;
};

Leaked& leaked() {
  static Leaked* list = new Leaked();
  return *list;
}

}  // namespace

NSAutoreleasePool* NSAutoreleasePool::init() {
  poolStack.push_back(this);
  return this;
}

void NSAutoreleasePool::releaseObjects() {
  // Releasing an object may autorelease others into this pool; drain until empty.
  while (!objects_.empty()) {
    std::vector<NSObject*> batch;
    batch.swap(objects_);
    for (NSObject* object : batch) object->release();
  }
}

void NSAutoreleasePool::dealloc() {
  auto self = std::find(poolStack.begin(), poolStack.end(), this);
  if (self != poolStack.end()) {
    // Pools pushed above this one are drained with it.
    while (poolStack.back() != this) poolStack.back()->release();
    releaseObjects();
    poolStack.pop_back();
  } else {
    releaseObjects();
  }
  NSObject::dealloc();
}

void NSAutoreleasePool::addObject(NSObject* object) {
  if (!poolStack.empty()) {
    poolStack.back()->objects_.push_back(object);
    return;
  }
  NSLog("*** __NSAutoreleaseNoPool(): Object %p of class %s autoreleased with no pool in place - just leaking",
        static_cast<void*>(object), object_getClassName(object));
  std::lock_guard<std::mutex> guard(leaked().lock);
  leaked().objects.push_back(object);
}

NSUInteger NSAutoreleasePool::leakedObjectCount() {
  std::lock_guard<std::mutex> guard(leaked().lock);
  return leaked().objects.size();
}

void NSAutoreleasePool::releaseLeakedObjects() {
  std::vector<NSObject*> objects;
  {
    std::lock_guard<std::mutex> guard(leaked().lock);
    objects.swap(leaked().objects);
  }
  for (NSObject* object : objects) object->release();
}

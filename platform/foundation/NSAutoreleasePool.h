// Autorelease pools: a stack per thread. An object autoreleased while no pool is in place is
// reported on standard error, as the real runtime does, and kept on a list that tests can read.
#pragma once

#include <vector>

#include "platform/objc/NSObject.h"

class NSAutoreleasePool : public NSObject {
 public:
  OBJC_CLASS_INTERFACE(NSAutoreleasePool)
  NSAutoreleasePool* init();
  // Releasing a pool drains it (and any pool pushed above it) and pops it off the stack.
  void drain() { release(); }
  void dealloc() override;

  static void addObject(NSObject* object);
  // Objects autoreleased with no pool in place since the process started.
  static NSUInteger leakedObjectCount();
  // Releases and forgets the objects autoreleased with no pool in place.
  static void releaseLeakedObjects();

 private:
  NSAutoreleasePool() = default;
  void releaseObjects();
  std::vector<NSObject*> objects_;
};

// Scope guard: a pool for the lifetime of a block.
class NSAutoreleasePoolScope {
 public:
  NSAutoreleasePoolScope() : pool_(NSAutoreleasePool::alloc()->init()) {}
  ~NSAutoreleasePoolScope() { pool_->release(); }
  NSAutoreleasePoolScope(const NSAutoreleasePoolScope&) = delete;
  NSAutoreleasePoolScope& operator=(const NSAutoreleasePoolScope&) = delete;

 private:
  NSAutoreleasePool* pool_;
};

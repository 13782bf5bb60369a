// Autorelease pools: a stack per thread. An object autoreleased while no pool is in place is
// reported on standard error, as the real runtime does, and kept on a list that tests can read.
#pragma once

#include "platform/objc/NSObject.h"

class NSAutoreleasePool : public NSObject {
 public:
  OBJC_BINDING(NSAutoreleasePool)
  NSAutoreleasePool* init() { return send<NSAutoreleasePool*>(OBJC_SEL("init")); }
  // Releasing a pool drains it (and any pool pushed above it) and pops it off the stack.
  void drain() { send<void>(OBJC_SEL("drain")); }
  static void addObject(NSObject* object) { objc::sendClass<void>(class_(), OBJC_SEL("addObject:"), object); }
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

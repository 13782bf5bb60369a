// The ledger's counters, read from the root class's and the autorelease pools' private state.
#include "platform/testing/Counters.h"

#include "platform/objc/NSObjectPrivate.h"

NSUInteger platform_testing::liveObjectCount() { return qlx_liveObjectCount(); }

NSUInteger platform_testing::autoreleasedWithoutPoolCount() {
  AutoreleasedWithoutPool& list = qlx_autoreleasedWithoutPool();
  std::lock_guard<std::mutex> guard(list.lock);
  return list.objects.size();
}

void platform_testing::releaseAutoreleasedWithoutPool() {
  AutoreleasedWithoutPool& list = qlx_autoreleasedWithoutPool();
  std::vector<NSObject*> objects;
  {
    std::lock_guard<std::mutex> guard(list.lock);
    objects.swap(list.objects);
  }
  for (NSObject* object : objects) object->release();
}

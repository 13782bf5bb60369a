// Counters of the frameworks for reference ledgers. A window's shadow invalidations are on
// platform_testing::WindowServerControl.
#pragma once

#include "platform/objc/runtime.h"

namespace platform_testing {

// Number of framework objects alive in the process.
NSUInteger liveObjectCount();
// Objects autoreleased with no pool in place since the process started (or the last release).
NSUInteger autoreleasedWithoutPoolCount();
// Releases and forgets the objects autoreleased with no pool in place.
void releaseAutoreleasedWithoutPool();

}  // namespace platform_testing

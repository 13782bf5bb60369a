// Failure hooks of the frameworks for tests and fuzzers. The window server's (window creations,
// NSWindow messages) are on platform_testing::WindowServerControl.
#pragma once

#include "platform/objc/runtime.h"

namespace platform_testing {

// The next count initialisers of images and representations of exactly that class answer nil
// (releasing the object), as an initialiser does when memory runs out.
void failNextImageInits(Class cls, int count = 1);

}  // namespace platform_testing

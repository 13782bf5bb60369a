// Image failures are armed in AppKit's own table, which the image initialisers consume.
#include "platform/testing/Failures.h"

#include "platform/appkit/AppKitPrivate.h"

void platform_testing::failNextImageInits(Class cls, int count) { qlx_pendingImageInitFailures()[cls] = count; }

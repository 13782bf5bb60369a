// Foundation as Objective-C sees it on the real OS, as far as hostapi/CocoaGuard.mm uses it,
// declared from the documentation: the root class and NSException, the class Objective-C
// exceptions are caught by (its exception type is Foundation's, so the guard imports it).
#pragma once

#include <objc/runtime.h>

__attribute__((objc_root_class))
@interface NSObject {
  Class isa;
}
@end

__attribute__((objc_exception))
@interface NSException : NSObject
@end

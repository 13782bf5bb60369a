// What host/CocoaGuard.mm needs of Foundation when the Mac slices are built here without the
// SDK: the root class and NSException, an exception class (its type information is Foundation's,
// not emitted by every file that catches it). On a Mac the SDK's header takes this one's place.
#pragma once

#define nil nullptr

__attribute__((objc_root_class)) @interface NSObject {
  Class isa;
}
@end

__attribute__((objc_exception)) @interface NSException : NSObject
@end

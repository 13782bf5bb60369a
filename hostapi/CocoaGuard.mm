// The real OS's form of CocoaGuard.cpp, built there in its place: an Objective-C exception is
// caught by its class with @try/@catch, which needs Objective-C++. It includes the real
// Foundation, not the bindings, so it declares the guard itself; the C linkage and the pointer
// types keep it the same function that CocoaGuard.h declares. Not built here.
#import <Foundation/Foundation.h>

extern "C" NSException* QLXCatchCocoaException(void (*body)(void* context), void* context);

NSException* QLXCatchCocoaException(void (*body)(void* context), void* context) {
  @try {
    body(context);
    return nil;
  } @catch (NSException* e) {
    return e;
  }
}

/*
 * Turns a thrown Cocoa exception into a plain return value for CatchCocoa.
 */
#include "hostapi/CocoaGuard.h"

NSException* QLXCatchCocoaException(void (*body)(void* context), void* context) {
  try {
    body(context);
    return nil;
  } catch (NSException* e) {
    return e;
  }
}

#include "platform/foundation/NSException.h"

#include <cstdarg>

OBJC_CLASS_IMPLEMENTATION(NSException, NSObject)

NSException* NSException::initWithName(NSString* name, NSString* reason, NSObject* userInfo) {
  name_ = objc_retain(name);
  reason_ = objc_retain(reason);
  userInfo_ = objc_retain(userInfo);
  return this;
}

NSException* NSException::exceptionWithName(NSString* name, NSString* reason, NSObject* userInfo) {
  return objc_autorelease(NSException::alloc()->initWithName(name, reason, userInfo));
}

void NSException::raise(const char* name, const char* format, ...) {
  va_list args;
  va_start(args, format);
  NSString* reason = objc_autorelease(NSString::alloc()->initWithFormat(format, args));
  va_end(args);
  throw exceptionWithName(NSString::stringWithUTF8String(name), reason, nil);
}

NSString* NSException::description() const { return reason_; }

void NSException::dealloc() {
  objc_release(name_);
  objc_release(reason_);
  objc_release(userInfo_);
  NSObject::dealloc();
}

// NSException: thrown as an autoreleased pointer and caught with catch (NSException* e). It does
// not derive from std::exception, so one catch clause separates Cocoa exceptions from others.
#pragma once

#include "platform/foundation/NSString.h"

class NSException : public NSObject {
 public:
  OBJC_CLASS_INTERFACE(NSException)
  NSException* initWithName(NSString* name, NSString* reason, NSObject* userInfo);
  static NSException* exceptionWithName(NSString* name, NSString* reason, NSObject* userInfo);
  // Throws a new exception whose reason is formatted like stringWithFormat.
  [[noreturn]] static void raise(const char* name, const char* format, ...);
  [[noreturn]] void raise() { throw this; }

  NSString* name() const { return name_; }
  NSString* reason() const { return reason_; }
  NSObject* userInfo() const { return userInfo_; }
  // The reason, as the real class describes itself.
  NSString* description() const override;
  void dealloc() override;

 private:
  NSException() = default;
  NSString* name_ = nil;
  NSString* reason_ = nil;
  NSObject* userInfo_ = nil;
};

// NSException: a runtime object raised by throwing its pointer and caught with
// catch (NSException* e). It is no std::exception, so one catch clause separates Cocoa
// exceptions from others.
#pragma once

#include <cstdarg>

#include "platform/foundation/NSString.h"

class NSException : public NSObject {
 public:
  OBJC_BINDING(NSException)
  NSException* initWithName(NSString* name, NSString* reason, NSObject* userInfo) {
    return send<NSException*>(OBJC_SEL("initWithName:reason:userInfo:"), name, reason, userInfo);
  }
  static NSException* exceptionWithName(NSString* name, NSString* reason, NSObject* userInfo) {
    return static_cast<NSException*>(
        objc::sendClass<id>(class_(), OBJC_SEL("exceptionWithName:reason:userInfo:"), name, reason, userInfo));
  }
  [[noreturn]] void raise() {
    send<void>(OBJC_SEL("raise"));
    __builtin_unreachable();
  }

  NSString* name() const { return send<NSString*>(OBJC_SEL("name")); }
  NSString* reason() const { return send<NSString*>(OBJC_SEL("reason")); }
  NSObject* userInfo() const { return send<NSObject*>(OBJC_SEL("userInfo")); }
  // The reason, as the real class describes itself.
  NSString* description() const { return send<NSString*>(OBJC_SEL("description")); }

  // Raises a new exception whose reason is formatted like stringWithFormat.
  [[noreturn]] static void raise(const char* name, const char* format, ...);
};

inline void NSException::raise(const char* name, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  NSString* reason = objc_autorelease(NSString::alloc()->initWithFormat(format, arguments));
  va_end(arguments);
  exceptionWithName(NSString::stringWithUTF8String(name), reason, nil)->raise();
}

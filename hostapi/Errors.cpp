#include "hostapi/Errors.h"

#include <Foundation/Foundation.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "hostapi/DebugLog.h"
#include "hostapi/EntryPoints.h"
#include "hostapi/FreeLater.h"
#include "hostapi/Globals.h"
#include "hostapi/Strings.h"
#include "hostapi/Wrappers.h"

namespace {

constexpr const char* kFallbackExceptionClass = "RuntimeException";

// Host class and base message for the kinds of standard exception, tested in this order.
struct StandardExceptionRow {
  bool (*matches)(const std::exception& e);
  const char* hostClass;
  const char* baseMessage;
};

template <class Kind>
bool isKind(const std::exception& e) {
  return dynamic_cast<const Kind*>(&e) != nullptr;
}

const StandardExceptionRow kStandardExceptions[] = {
    {isKind<std::bad_alloc>, "OutOfMemoryException", "Failed to allocate memory"},
    {isKind<std::range_error>, "OutOfBoundsException", "C++ reports range error"},
    {isKind<std::out_of_range>, "OutOfBoundsException", "C++ reports range error"},
    {isKind<std::overflow_error>, "OutOfBoundsException", "C++ reports overflow error"},
    {isKind<std::underflow_error>, "OutOfBoundsException", "C++ reports underflow error"},
    {[](const std::exception&) { return true; }, kFallbackExceptionClass, "C++ Exception"},
};

// A new host exception object of the class, else of the fallback class; null when the host
// makes neither.
REALobject NewHostException(const char* className) {
  REALobject exception = REALnewInstance(className);
  if (!exception) exception = REALnewInstance(kFallbackExceptionClass);
  return exception;
}

Class NSExceptionClass() { return NSException::class_(); }

}  // namespace

void RaiseException(const char* className, const char* message, uint32_t encoding, int64_t errorNumber) {
  REALstring text =
      message ? REALBuildUnicodeString(message, static_cast<int64_t>(std::strlen(message)), encoding) : nullptr;
  REALobject exception = nullptr;
  // Drops the exception object first, then the message.
  rbFreeLater release(&exception, &text);
  exception = NewHostException(className);
  if (!exception) return;
  REALSetPropValueString(exception, "Message", text);
  REALSetPropValueInteger(exception, "ErrorNumber", errorNumber);
  REALRaiseException(exception);
}

void RaiseRuntimeException(const std::exception& e) {
  for (const StandardExceptionRow& row : kStandardExceptions) {
    if (!row.matches(e)) continue;
    std::string message = row.baseMessage;
    const char* what = e.what();
    if (!what || !*what) {
      message += ".";
    } else {
      message += ": ";
      message += what;
    }
    RaiseException(row.hostClass, message.c_str());
    return;
  }
}

namespace {

// The host exception for e, made by the sibling plugin when it can, raised and let go of.
void RaiseHostExceptionFor(NSException* e, NSString* name, NSString* reason) {
  REALobject exception = nullptr;
  rbFreeLater release(&exception);
  if (objc::sendClass<BOOL>(NSExceptionClass(), OBJC_SEL("respondsToSelector:"), OBJC_SEL("NewNSExceptionQLX:"))) {
    // The sibling plugin makes its own exception object, with one reference for us.
    exception = objc::sendClass<REALobject>(NSExceptionClass(), OBJC_SEL("NewNSExceptionQLX:"), e);
  } else {
    exception = NewHostException("NSExceptionQLX");
    if (exception) {
      NSString* text = NSString::stringWithFormat("A Cocoa %@ was not handled: %@", name, reason);
      REALstring message = text ? CFString2RBString((CFStringRef)text) : nullptr;
      rbFreeLater dropMessage(&message);
      REALSetPropValueString(exception, "Message", message);
    }
  }
  if (exception) REALRaiseException(exception);
}

}  // namespace

void RaiseNSExceptionQLX(NSException* e) {
  QLX_DEBUG("RaiseNSExceptions", static_cast<void*>(e));
  NSString* name = e ? e->name() : nil;
  NSString* reason = e ? e->reason() : nil;
  NSObject* userInfo = e ? e->userInfo() : nil;
  NSLog((NSString*)CFSTR("A %@: %@, Info: %@\n"), name, reason, userInfo);
  RaiseHostExceptionFor(e, name, reason);
  // Written once the exception object is let go of.
  QLX_DEBUG("RaiseNSExceptions ends", static_cast<void*>(e));
}

void CocoaInit() {
  if (CocoaInited) return;
  // Set first: the steps below run once per process even when they find nothing.
  CocoaInited = true;
  QLX_DEBUG("CocoaInit", "Overlay");
  if (!instances) FindInstancesDictionary();
  if (!ExceptionsInitialized) {
    QLX_DEBUG("Initialize Exceptions...");
    if (objc::sendClass<BOOL>(NSExceptionClass(), OBJC_SEL("respondsToSelector:"), OBJC_SEL("PrepareNSExceptionQLX"))) {
      objc::sendClass<void>(NSExceptionClass(), OBJC_SEL("PrepareNSExceptionQLX"));
      ExceptionsInitialized = true;
    } else {
      QLX_DEBUG("PrepareNSExceptionQLX not found");
    }
  }
}

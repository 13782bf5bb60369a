// Host exceptions: raising them by class name, from standard exceptions and from Cocoa
// exceptions, the catch-and-translate convention of members called by the host, and the
// one-time Cocoa set-up.
#pragma once

#include <Foundation/Foundation.h>

#include <cstdint>
#include <exception>

#include "hostapi/CocoaGuard.h"
#include "sdk/REALplugin.h"

// Raises a host exception of the class (falling back to "RuntimeException") with the message
// read in the encoding; returns to the caller, which returns to the host right after.
void RaiseException(const char* className, const char* message, uint32_t encoding = kREALTextEncodingUTF8,
                    int64_t errorNumber = 0);
void RaiseRuntimeException(const std::exception& e);
void RaiseNSExceptionQLX(NSException* e);
void CocoaInit();

// Runs body; a Cocoa exception is raised as a host exception and the empty value answered.
// Other exceptions pass on to the host.
template <class Result, class Body>
Result TranslateCocoaExceptions(Result emptyValue, Body&& body) {
  return CatchCocoa([&]() -> Result { return body(); },
                    [&](NSException* e) {
                      RaiseNSExceptionQLX(e);
                      return emptyValue;
                    });
}

template <class Body>
void TranslateCocoaExceptions(Body&& body) {
  CatchCocoa(body, [](NSException* e) { RaiseNSExceptionQLX(e); });
}

// The same inside an autorelease pool of its own, for Cocoa work the host starts: the pool is
// released on every way out, after a Cocoa exception has been raised as a host exception.
template <class Body>
void TranslateCocoaExceptionsInPool(Body&& body) {
  NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
  try {
    CatchCocoa(body, [](NSException* e) { RaiseNSExceptionQLX(e); });
  } catch (...) {
    pool->release();
    throw;
  }
  pool->release();
}

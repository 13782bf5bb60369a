// Holds one reference to a Cocoa object for the rest of a scope, as Cocoa code retains self
// around a call that may let it go. Every method that calls the program and then goes on with
// its own window or view keeps it this way: the program's handler may close the overlay, which
// releases the window and with it the view, and the caller's reference is then the last one.
#pragma once

#include <Foundation/Foundation.h>

class KeepAlive {
 public:
  explicit KeepAlive(NSObject* object) : object_(objc_retain(object)) {}
  ~KeepAlive() { objc_release(object_); }
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

 private:
  NSObject* object_;
};

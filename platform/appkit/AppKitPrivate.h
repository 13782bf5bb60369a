// Helpers shared by the AppKit sources; not part of the public headers.
#pragma once

#include <vector>

#include "platform/objc/NSObject.h"

// Holds one reference to an object (nil allowed) for a scope, so that an object called during
// event delivery or drawing outlives the call even if the call drops every other reference.
template <class T>
class RetainScope {
 public:
  explicit RetainScope(T* object) : object_(objc_retain(object)) {}
  ~RetainScope() { objc_release(object_); }
  RetainScope(const RetainScope&) = delete;
  RetainScope& operator=(const RetainScope&) = delete;
  T* get() const { return object_; }

 private:
  T* object_;
};

// The same for a list of objects.
template <class T>
class RetainAllScope {
 public:
  explicit RetainAllScope(std::vector<T*> objects) : objects_(std::move(objects)) {
    for (T* object : objects_) objc_retain(object);
  }
  ~RetainAllScope() {
    for (T* object : objects_) objc_release(object);
  }
  RetainAllScope(const RetainAllScope&) = delete;
  RetainAllScope& operator=(const RetainAllScope&) = delete;
  const std::vector<T*>& objects() const { return objects_; }

 private:
  std::vector<T*> objects_;
};

// NSArray: an immutable ordered list of objects, each retained while the array holds it.
#pragma once

#include "platform/objc/NSObject.h"

class NSArray : public NSObject {
 public:
  OBJC_BINDING(NSArray)
  // An autoreleased array of the first count objects.
  static NSArray* arrayWithObjects(const id* objects, NSUInteger count) {
    return static_cast<NSArray*>(objc::sendClass<id>(class_(), OBJC_SEL("arrayWithObjects:count:"), objects, count));
  }

  NSUInteger count() const { return send<NSUInteger>(OBJC_SEL("count")); }
  // Raises NSRangeException outside the range, as the real class does.
  id objectAtIndex(NSUInteger index) const { return send<id>(OBJC_SEL("objectAtIndex:"), index); }
  // nil when the array is empty.
  id firstObject() const { return send<id>(OBJC_SEL("firstObject")); }
};

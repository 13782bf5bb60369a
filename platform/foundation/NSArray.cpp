/*
 * Implements an immutable array as a runtime class whose elements sit in a C++ vector attached to
 * each instance. arrayWithObjects fills the vector once, the readers only look at it, and
 * deallocArray gives back the references taken at creation. Callers reach these functions through
 * the selectors bound in qlx_registerNSArray.
 */
#include "platform/foundation/NSArray.h"

#include <vector>

#include "platform/foundation/NSException.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::ClassFunction;
using runtime_class::Function;

namespace {

struct ArrayState {
  std::vector<id> objects;
};

constinit const IvarState<ArrayState> kState("NSArray");

id arrayWithObjects(id cls, SEL, const id* objects, NSUInteger count) {
  id array = objc::sendClass<id>(reinterpret_cast<Class>(cls), OBJC_SEL("alloc"));
  ArrayState& state = kState.build(array);
  state.objects.assign(objects, objects + count);
  // One retain per slot, so an object listed twice is retained twice; deallocArray walks the same
  // slots to balance it.
  for (id object : state.objects) objc_retain(static_cast<NSObject*>(object));
  return objc_autorelease(static_cast<NSArray*>(array));
}

NSUInteger count(id self, SEL) { return kState.of(self).objects.size(); }

id objectAtIndex(id self, SEL, NSUInteger index) {
  const std::vector<id>& objects = kState.of(self).objects;
  // With three elements, index 3 raises with bounds [0 .. 2]; with none, the signed cast gives an
  // upper bound of -1 rather than a huge unsigned number.
  if (index >= objects.size()) {
    NSException::raise("NSRangeException", "-[NSArray objectAtIndex:]: index %lu beyond bounds [0 .. %ld]", index,
                       static_cast<long>(objects.size()) - 1);
  }
  return objects[index];
}

id firstObject(id self, SEL) {
  const std::vector<id>& objects = kState.of(self).objects;
  return objects.empty() ? nil : objects.front();
}

void deallocArray(id self, SEL) {
  // The elements must be released before destroy, which takes the vector away.
  for (id object : kState.of(self).objects) objc_release(static_cast<NSObject*>(object));
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

Class qlx_registerNSArray() {
  return kState.makeClass(
      NSObject::class_(),
      {Function<&count>("count"), Function<&objectAtIndex>("objectAtIndex:"), Function<&firstObject>("firstObject"),
       Function<&deallocArray>("dealloc"), ClassFunction<&arrayWithObjects>("arrayWithObjects:count:")});
}

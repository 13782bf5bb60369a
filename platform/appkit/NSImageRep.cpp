/*
 * Backs the image representation class with a small record of sizes and an alpha flag that is
 * reached through its setters and getters. The methods are plain functions bound to selectors when
 * the class is made at load, so a call made through the header class ends up here. The base
 * answers no image, which leaves that to subclasses. Separately, a per-class table of pending
 * failures lets a caller make image initialisation fail a set number of times.
 */
#include "platform/appkit/NSImageRep.h"

#include <map>

#include "platform/appkit/AppKitPrivate.h"

using runtime_class::Function;

namespace {

struct ImageRepState {
  NSSize size{};
  NSInteger pixelsWide = 0;
  NSInteger pixelsHigh = 0;
  BOOL hasAlpha = NO;
};

constinit const IvarState<ImageRepState> kState("NSImageRep");

id initImageRep(id self, SEL) {
  kState.build(self);
  return self;
}

NSSize size(id self, SEL) { return kState.of(self).size; }
void setSize(id self, SEL, NSSize size) { kState.of(self).size = size; }
NSInteger pixelsWide(id self, SEL) { return kState.of(self).pixelsWide; }
void setPixelsWide(id self, SEL, NSInteger pixels) { kState.of(self).pixelsWide = pixels; }
NSInteger pixelsHigh(id self, SEL) { return kState.of(self).pixelsHigh; }
void setPixelsHigh(id self, SEL, NSInteger pixels) { kState.of(self).pixelsHigh = pixels; }
BOOL hasAlpha(id self, SEL) { return kState.of(self).hasAlpha; }
void setAlpha(id self, SEL, BOOL alpha) { kState.of(self).hasAlpha = alpha; }
// A representation without pixels of its own has no image to give.
CGImageRef noImage(id, SEL) { return nullptr; }

// The state goes first, because the superclass's dealloc ends the object that it belongs to.
void deallocImageRep(id self, SEL) {
  kState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

}  // namespace

Class qlx_registerNSImageRep() {
  // The static local makes the class on the first call only, so calling this again returns the
  // same class.
  static const Class cls = kState.makeClass(
      NSObject::class_(),
      {Function<&initImageRep>("init"), Function<&size>("size"), Function<&setSize>("setSize:"),
       Function<&pixelsWide>("pixelsWide"), Function<&setPixelsWide>("setPixelsWide:"),
       Function<&pixelsHigh>("pixelsHigh"), Function<&setPixelsHigh>("setPixelsHigh:"), Function<&hasAlpha>("hasAlpha"),
       Function<&setAlpha>("setAlpha:"), Function<&noImage>("CGImage"), Function<&deallocImageRep>("dealloc")});
  return cls;
}

// Registered with the other framework classes, after the root class.
__attribute__((constructor(102))) static void qlx_registerImageRepAtLoad() { qlx_registerNSImageRep(); }

std::map<Class, int>& qlx_pendingImageInitFailures() {
  static std::map<Class, int> failures;
  return failures;
}

// Uses up one pending failure for exactly this class; a superclass's entry does not count. With a
// count of 2 the answers are true, true, then false, and the entry stays in the map at 0.
bool NSImageInitFails(Class cls) {
  std::map<Class, int>& failures = qlx_pendingImageInitFailures();
  auto found = failures.find(cls);
  if (found == failures.end() || found->second <= 0) return false;
  --found->second;
  return true;
}

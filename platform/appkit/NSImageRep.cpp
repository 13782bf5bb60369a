#include "platform/appkit/NSImageRep.h"

#include <map>

#include "platform/appkit/AppKitPrivate.h"
#include "platform/testing/Failures.h"

OBJC_FRAMEWORK_CLASS_IMPLEMENTATION(NSImageRep, NSObject, OBJC_METHOD(NSImageRep, "hasAlpha", hasAlphaImp),
                                    OBJC_METHOD(NSImageRep, "CGImage", CGImageImp))

namespace {
std::map<Class, int>& pendingFailures() {
  static std::map<Class, int> failures;
  return failures;
}
}  // namespace

void platform_testing::failNextImageInits(Class cls, int count) { pendingFailures()[cls] = count; }

bool NSImageInitFails(Class cls) {
  auto found = pendingFailures().find(cls);
  if (found == pendingFailures().end() || found->second <= 0) return false;
  --found->second;
  return true;
}

/*
 * Forwards the generic Core Foundation calls to the matching NSObject methods. Each call first
 * passes its argument and its own name through qlx_cfObject, so a NULL stops the process with the
 * caller's name in the message.
 */
#include "platform/corefoundation/CFBase.h"

#include <cstdio>
#include <cstdlib>

#include "platform/corefoundation/CFPrivate.h"

// The cast is unchecked: cf must really point to an NSObject.
NSObject* qlx_cfObject(CFTypeRef cf, const char* function) {
  if (!cf) {
    std::fprintf(stderr, "*** %s() called with NULL ***\n", function);
    std::abort();
  }
  return static_cast<NSObject*>(const_cast<void*>(cf));
}

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
  qlx_cfObject(cf, "CFRetain")->retain();
  return cf;
}

void CFRelease(CFTypeRef cf) { qlx_cfObject(cf, "CFRelease")->release(); }

CFTypeRef CFAutorelease(CFTypeRef cf) {
  qlx_cfObject(cf, "CFAutorelease")->autorelease();
  return cf;
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
  return static_cast<CFIndex>(qlx_cfObject(cf, "CFGetRetainCount")->retainCount());
}

}  // extern "C"

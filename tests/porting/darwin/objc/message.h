// The real OS runtime's message entry points, declared as its headers declare them when the
// old dispatch prototypes are off: callers cast them to the exact type of the method.
#pragma once

#include <objc/runtime.h>

extern "C" {
struct objc_super {
  id receiver;
  Class super_class;
};

void objc_msgSend(void);
void objc_msgSendSuper(void);
#if defined(__x86_64__)
void objc_msgSend_stret(void);
void objc_msgSendSuper_stret(void);
void objc_msgSend_fpret(void);
#endif
}

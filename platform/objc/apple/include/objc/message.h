// This runtime's <objc/message.h>, followed by the real OS runtime's message entry points as that
// OS declares them with the old dispatch prototypes off (each caller casts them to the method's
// exact type). A build that sends through them (QLX_APPLE_GLUE) finds this header before the
// runtime's own; objc_msgSend_x86_64.S beside it defines them.
#pragma once

#include_next <objc/message.h>

#ifdef __cplusplus
#include <cstddef>

extern "C" {
void objc_msgSend(void);
void objc_msgSend_stret(void);
void objc_msgSend_fpret(void);
void objc_msgSendSuper(void);
void objc_msgSendSuper_stret(void);
}

// The entry points read objc_super as the real OS lays it out, {receiver, super_class}; this
// runtime names the first field self.
static_assert(offsetof(objc_super, self) == 0, "objc_super starts with the receiver");
static_assert(offsetof(objc_super, super_class) == sizeof(id), "the superclass is its second word");
static_assert(sizeof(objc_super) == 2 * sizeof(id), "objc_super is two words");
#endif

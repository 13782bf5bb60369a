// Helpers shared by the Core Foundation and Core Graphics sources; not part of the public headers.
#pragma once

#include "platform/corefoundation/CFBase.h"
#include "platform/objc/NSObject.h"

// The object behind a Core Foundation reference; stops the process for NULL, naming the
// function that received it.
NSObject* qlx_cfObject(CFTypeRef cf, const char* function);

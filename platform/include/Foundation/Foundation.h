// Foundation at its real include path, with the object runtime's bindings (sending messages and
// making classes at run time) and Core Foundation, which Foundation brings in on the real OS too.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSAutoreleasePool.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/NSObject.h"
#include "platform/objc/RuntimeClass.h"

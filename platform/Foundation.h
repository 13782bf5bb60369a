// Umbrella header of the object runtime and Foundation stand-ins.
#pragma once

#include "platform/corefoundation/CFString.h"
#include "platform/foundation/NSAutoreleasePool.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/NSObject.h"
#include "platform/objc/runtime.h"
#include "platform/system/pthread_main_np.h"

#include "platform/appkit/NSImageRep.h"

OBJC_CLASS_IMPLEMENTATION(NSImageRep, NSObject)

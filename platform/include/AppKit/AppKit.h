// AppKit at its real include path: the classes and functions the frameworks declare, without
// the window server's test controls.
#pragma once

#include <Foundation/Foundation.h>

#include "platform/appkit/AppKitTypes.h"
#include "platform/appkit/NSBitmapImageRep.h"
#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSEvent.h"
#include "platform/appkit/NSGraphics.h"
#include "platform/appkit/NSGraphicsContext.h"
#include "platform/appkit/NSImage.h"
#include "platform/appkit/NSImageRep.h"
#include "platform/appkit/NSMenu.h"
#include "platform/appkit/NSResponder.h"
#include "platform/appkit/NSScreen.h"
#include "platform/appkit/NSTrackingArea.h"
#include "platform/appkit/NSView.h"
#include "platform/appkit/NSWindow.h"

// Umbrella header of the AppKit stand-in.
#pragma once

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
#include "platform/appkit/WindowServer.h"

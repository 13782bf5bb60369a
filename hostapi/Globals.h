// The plugin's process-wide values, all of them, in one place. There is one thread, the host's
// main thread, and each value is written once (at load or on first use) or as a single byte, so
// none takes a lock. Tests never reset them: a test that needs other values runs in a process of
// its own. Defined in hostapi/Globals.cpp.
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

#include "sdk/REALplugin.h"

// Set by REALPluginMain, in this order, and never again.
// The host's resolver, stored even when null.
extern REALResolver gResolver;
// The host version, such as 2013.04; 0.0 until read, and for a host without "REALGetRBVersion".
extern double rbversion;
// The class-definition version chosen from rbversion; 15 before the load.
extern uint32_t CurrentREALControlVersion;

// The hidden shared property "Debugging": the debug log writes while it is 1. Off at load.
extern uint8_t DebuggingEnabled;

// Set by CocoaInit, once: that it ran, and that the sibling plugins' exception class methods
// were found.
extern bool CocoaInited;
extern bool ExceptionsInitialized;
// The sibling plugins' dictionary from Cocoa objects to their wrappers, owned by them; null until
// found (by CocoaInit, or later by RegisterInstance), never cleared.
extern CFMutableDictionaryRef instances;

// The application kind, detected from the host's application classes once per process; a
// successful lock of either native picture form also sets its flag. Only ever false to true.
extern bool CheckedApplication;
extern bool IsDesktop;
extern bool IsConsole;

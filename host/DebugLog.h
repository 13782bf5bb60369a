// The debug log: a process-wide switch, off at load, flipped by the hidden shared property
// "Debugging". While it is on, members write one line per step through LogMessageX.
#pragma once

#include <cstdint>

#include "host/Globals.h"
#include "sdk/REALplugin.h"

extern const char* const kDebugPrefix;

// Writes unconditionally (callers test the switch): formats into a 4096-byte stack buffer,
// cutting longer text to 4095 bytes, and hands it to NSLog.
void LogMessageX(const char* format, ...) __attribute__((format(printf, 1, 2)));

RBBoolean getDebugging(void);
void setDebugging(RBBoolean value);

// One debug line "prefix label values..." when the switch is on. The switch is tested before
// any value is computed.
#define QLX_DEBUG(format, label, ...)                                                   \
  do {                                                                                  \
    if (DebuggingEnabled == 1) LogMessageX(format, kDebugPrefix, label, ##__VA_ARGS__); \
  } while (0)

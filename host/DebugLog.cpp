/*
 * Writes debug lines through a stack buffer and keeps the switch that QLX_DEBUG tests.
 */
#include "host/DebugLog.h"

#include <Foundation/Foundation.h>

#include <cstdarg>
#include <cstdio>

#include "host/Globals.h"

const char* const kDebugPrefix = "QLX Debug: ";

void LogMessageX(const char* format, ...) {
  char buffer[4096] = {};
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Passed as an argument, so a percent sign in the text is not taken for a conversion.
  NSLog((NSString*)CFSTR("%s\n"), buffer);
}

RBBoolean getDebugging(void) { return DebuggingEnabled; }

void setDebugging(RBBoolean value) {
  uint8_t old = DebuggingEnabled;
  // Stored as exactly 1, since QLX_DEBUG compares with 1.
  DebuggingEnabled = value ? 1 : 0;
  if (value && old == 0) LogMessageX("%s%s", kDebugPrefix, "QLX debug logging enabled.");
}

/*
 * Formats debug lines in a bounded buffer for NSLog, and checks at build time the formats that
 * LogDebugLine passes in.
 */
#include "hostapi/DebugLog.h"

#include <Foundation/Foundation.h>

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "hostapi/Globals.h"

const char* const kDebugPrefix = "QLX Debug: ";

// The formats of the debug lines are fixed texts that the log's readers match on.
static_assert(std::string_view(debuglog::kFormat<>.data()) == "%s%s");
static_assert(std::string_view(debuglog::kFormat<bool>.data()) == "%s%s %d");
static_assert(std::string_view(debuglog::kFormat<uint32_t>.data()) == "%s%s %u");
// Holds only where size_t is unsigned long; with another underlying type the build stops here.
static_assert(std::string_view(debuglog::kFormat<size_t>.data()) == "%s%s %lu");
static_assert(std::string_view(debuglog::kFormat<long long, long long, long long, long long>.data()) ==
              "%s%s %lld, %lld, %lld, %lld");
static_assert(std::string_view(debuglog::kFormat<double, double>.data()) == "%s%s %f, %f");
static_assert(std::string_view(debuglog::kFormat<void*, const void*>.data()) == "%s%s %p, %p");
static_assert(std::string_view(debuglog::kFormat<const char*>.data()) == "%s%s %s");

void LogMessageX(const char* format, ...) {
  char buffer[4096] = {};
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The finished text is passed as an argument, so a percent sign in it is not read as a
  // conversion.
  NSLog((NSString*)CFSTR("%s\n"), buffer);
}

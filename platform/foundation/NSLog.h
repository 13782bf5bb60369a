// NSLog: one line on standard error, "date time process[pid:tid] text", with %@ rendering an
// object's description. Tests read the lines instead through platform_testing::setLogCapture.
#pragma once

#include <cstdarg>

class NSString;

extern "C" {
void NSLog(NSString* format, ...);
void NSLogv(NSString* format, va_list arguments);
}

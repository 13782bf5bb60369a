// NSLog: one line on standard error, "date time process[pid:tid] text", with %@ rendering an
// object's description. A capture hook lets tests read the lines instead.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

class NSString;

extern "C" {
void NSLog(NSString* format, ...);
void NSLogv(NSString* format, va_list arguments);
}

// While a capture is installed, each line's text (without the date and process prefix and
// without a trailing newline) goes to it instead of standard error.
using NSLogCapture = std::function<void(const std::string& text)>;
void NSLogSetCapture(NSLogCapture capture);

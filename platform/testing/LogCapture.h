// Reading NSLog's lines instead of standard error.
#pragma once

#include <functional>
#include <string>

namespace platform_testing {

// While a capture is installed, each line's text (without the date and process prefix and
// without a trailing newline) goes to it instead of standard error; an empty one removes it.
using LogCapture = std::function<void(const std::string& text)>;
void setLogCapture(LogCapture capture);

}  // namespace platform_testing

// The state behind an NSString, for the Core Foundation functions that work on it directly.
#pragma once

#include <string>

#include "platform/foundation/NSString.h"

// A new string (+1) that takes the code units over without copying them.
NSString* qlx_newStringWithUnits(std::u16string units);
const std::u16string& qlx_stringUnits(const NSString* string);

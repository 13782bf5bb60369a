// The printf family with %@: every conversion other than %@ is formatted by the C library, %@
// inserts the description of an NSObject argument. Used by NSLog and stringWithFormat.
#pragma once

#include <cstdarg>
#include <string>

std::string qlx_formatWithObjects(const char* format, va_list arguments);

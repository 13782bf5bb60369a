// Truncation of Cocoa coordinates (doubles) into host Integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncates toward zero (-3.7 gives -3). A value beyond the Integer range gives the nearest
// end of the range and NaN gives 0, where a plain conversion would be undefined.
inline int64_t TruncateToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (value >= kLimit) return std::numeric_limits<int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

/*
 * Forwards to the one shared dispatch pool, starting its threads if needed.
 */
#include "platform/testing/DispatchControl.h"

#include "platform/system/DispatchPool.h"

namespace platform_testing {

size_t dispatchPoolThreads() { return qlx_dispatchPoolThreads(); }
// A width of 0 becomes 1.
size_t setDispatchWidth(size_t threads) { return qlx_dispatchSetWidth(threads); }

}  // namespace platform_testing

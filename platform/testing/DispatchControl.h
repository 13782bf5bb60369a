// The stand-in's dispatch threads as tests and benchmarks see them: how many the pool has, and a
// limit on how many threads an apply uses, so that a conversion can be run by a chosen number of
// threads.
#pragma once

#include <cstddef>

namespace platform_testing {

// The pool's threads beside the calling thread (one fewer than the processors the process may
// run on).
size_t dispatchPoolThreads();
// Lets each later apply use at most `threads` threads, the calling thread included (1 runs every
// iteration on the calling thread); answers the limit in force, which is at most one more than
// the pool has.
size_t setDispatchWidth(size_t threads);

}  // namespace platform_testing

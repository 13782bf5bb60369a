// The threads behind the stand-in's global dispatch queues, for the test control
// (platform/testing/DispatchControl.h): how many there are, and how many of them, with the
// calling thread, an apply may use.
#pragma once

#include <cstddef>

// The threads that run iterations beside the calling thread: one fewer than the processors the
// process may run on, made on the first apply and kept for the life of the process.
size_t qlx_dispatchPoolThreads();
// The threads an apply runs its iterations on, the calling thread included: at least 1, at most
// one more than the pool has (a larger number is taken as that). Answers the width now in force.
size_t qlx_dispatchSetWidth(size_t threads);

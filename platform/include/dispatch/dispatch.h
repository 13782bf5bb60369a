// Grand Central Dispatch as the plugin uses it, declared as the real OS's C interface has it
// for C++: a global concurrent queue of a quality-of-service class, and dispatch_apply_f, which
// runs a function once per iteration on that queue's threads and the calling thread and returns
// when every iteration has run. The stand-in's queue is a pool of threads made once, as many as
// the process may run on at once (platform/system/dispatch.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/qos.h>

// The queue types: in C++ each kind of queue derives from the plain queue, so a global queue is
// handed to dispatch_apply_f as it comes.
struct dispatch_object_s {};
struct dispatch_queue_s : dispatch_object_s {};
struct dispatch_queue_global_s : dispatch_queue_s {};
typedef struct dispatch_queue_s* dispatch_queue_t;
typedef struct dispatch_queue_global_s* dispatch_queue_global_t;

extern "C" {
// The global concurrent queue of a quality-of-service class (a qos_class_t); flags is reserved
// and must be 0. Null for a class the OS does not know.
dispatch_queue_global_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags);
// Calls work(context, i) for every i from 0 to iterations - 1, concurrently on the queue's
// threads and the calling thread, in no set order; returns once every call has returned.
void dispatch_apply_f(size_t iterations, dispatch_queue_t queue, void* context, void (*work)(void* context, size_t iteration));
}

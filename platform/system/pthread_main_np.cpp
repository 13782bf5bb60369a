/*
 * Compares the kernel's thread id with the process id, equal only in the first thread.
 */
#include "platform/system/pthread_main_np.h"

#include <sys/syscall.h>
#include <unistd.h>

extern "C" int pthread_main_np(void) { return syscall(SYS_gettid) == getpid() ? 1 : 0; }

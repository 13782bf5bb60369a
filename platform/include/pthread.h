// The C library's <pthread.h> with the real OS's pthread_main_np, which the C library here
// lacks.
#pragma once

#include_next <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif
// Whether the calling thread is the process's first thread.
int pthread_main_np(void);
#ifdef __cplusplus
}
#endif

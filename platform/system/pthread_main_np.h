// Whether the calling thread is the process's first thread.
#pragma once

extern "C" int pthread_main_np(void);

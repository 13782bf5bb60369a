// The real OS's sysctl by name, as its manual page declares it: what the plugin asks the kernel
// about the processor. The C library here has no such header.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);
#ifdef __cplusplus
}
#endif

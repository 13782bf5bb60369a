// The real OS's sysctl by name, as its manual page declares it: what the plugin and the
// frameworks ask the kernel about the processor. glibc no longer ships a <sys/sysctl.h>; a C
// library that still has one keeps its declarations.
#pragma once

#if __has_include_next(<sys/sysctl.h>)
#include_next <sys/sysctl.h>
#endif

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
// Copies the value of the named variable to oldp, at most *oldlenp bytes, and sets *oldlenp to
// its size (with oldp null, only the size). 0, or -1 with errno set: ENOENT for a name it does
// not know, ENOMEM when the value does not fit (as much as fits is copied), EPERM for a new
// value, since every name it knows is read-only.
int sysctlbyname(const char* name, void* oldp, size_t* oldlenp, void* newp, size_t newlen);
#ifdef __cplusplus
}
#endif

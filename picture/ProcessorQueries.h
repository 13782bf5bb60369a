// What the pixel code asks of the processor it runs on, answered by the OS: the one place that
// knows how each OS describes its processors.
#pragma once

#include <cstddef>

// The size of the last-level cache (the one a core shares with its neighbours), read once; 8 MiB
// when the OS does not say.
size_t LastLevelCacheBytes();
// Whether the AVX2 kernels may run: the processor has AVX2 and the OS keeps its registers. Read
// once; false off x86-64.
bool ProcessorHasAVX2();

// A data provider over a private copy of the bytes, which the stand-in's frameworks and the
// tests make images with. Not in the real API, so not reached from platform/include.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstddef>

extern "C" CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, size_t size);

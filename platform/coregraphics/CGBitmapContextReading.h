// A bitmap context's memory for the stand-in's own readers of backing stores (the window
// server's scene, hit testing), which never write to it: with any pending clear written and
// with its size, in one answer, since hit testing asks on every pointer event. Unlike
// CGBitmapContextGetData it lets the context keep what it knows of its memory. Not in the real
// API, so not reached from platform/include; AppKit reads Core Graphics through the real API
// and this header alone.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstddef>

struct CGBitmapContextPixels {
  const void* data = nullptr;
  size_t width = 0;
  size_t height = 0;
  size_t bytesPerRow = 0;
};

// All zero for no context.
CGBitmapContextPixels CGBitmapContextPixelsForReading(CGContextRef context);

// Reading single pixels of bitmap contexts and images, for tests and tools; not in the real API.
#pragma once

#include <CoreGraphics/CoreGraphics.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// A pixel as red, green, blue and alpha, each 0 to 255, colour premultiplied by alpha as
// pixman and the premultiplied formats keep it (straight formats are premultiplied on the way
// out). Formats without alpha answer alpha 255. row counts from the first row in memory (the
// top of the picture). Out of range answers all zero.
struct CGPixelRGBA {
  uint8_t r, g, b, a;
};
CGPixelRGBA CGBitmapContextGetPixel(CGContextRef context, size_t x, size_t row);
CGPixelRGBA CGImageGetPixel(CGImageRef image, size_t x, size_t row);

}  // extern "C"

#include "platform/coregraphics/CGPixelLayout.h"

#include <bit>
#include <iterator>

static_assert(std::endian::native == std::endian::little,
              "the pixman formats below name 32-bit words of a little-endian machine");

namespace {

// pixman names the bits of a native 32-bit word, high to low. On this little-endian machine the
// default (big) byte order "R G B A in memory" is therefore the word A B G R, and 32Little keeps
// the word in the order the alpha info names. Rows list the fields of CGPixelLayout in order.
constexpr uint32_t kBig = kCGBitmapByteOrder32Big;
constexpr uint32_t kLittle = kCGBitmapByteOrder32Little;

const CGPixelLayout kLayouts[] = {
    // 32 bits, memory in the named order (default and 32Big).
    {8, 32, kCGImageAlphaNone, kBig, PIXMAN_x8b8g8r8, PIXMAN_x8b8g8r8, false, true, true},
    {8, 32, kCGImageAlphaPremultipliedLast, kBig, PIXMAN_a8b8g8r8, PIXMAN_x8b8g8r8, false, true, true},
    {8, 32, kCGImageAlphaPremultipliedFirst, kBig, PIXMAN_b8g8r8a8, PIXMAN_b8g8r8x8, false, true, true},
    {8, 32, kCGImageAlphaLast, kBig, PIXMAN_a8b8g8r8, PIXMAN_x8b8g8r8, true, true, true},
    {8, 32, kCGImageAlphaFirst, kBig, PIXMAN_b8g8r8a8, PIXMAN_b8g8r8x8, true, true, true},
    {8, 32, kCGImageAlphaNoneSkipLast, kBig, PIXMAN_x8b8g8r8, PIXMAN_x8b8g8r8, false, true, true},
    {8, 32, kCGImageAlphaNoneSkipFirst, kBig, PIXMAN_b8g8r8x8, PIXMAN_b8g8r8x8, false, true, true},
    // 32 bits, one little-endian word in the named order.
    {8, 32, kCGImageAlphaNone, kLittle, PIXMAN_r8g8b8x8, PIXMAN_r8g8b8x8, false, true, true},
    {8, 32, kCGImageAlphaPremultipliedLast, kLittle, PIXMAN_r8g8b8a8, PIXMAN_r8g8b8x8, false, true, true},
    {8, 32, kCGImageAlphaPremultipliedFirst, kLittle, PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, false, true, true},
    {8, 32, kCGImageAlphaLast, kLittle, PIXMAN_r8g8b8a8, PIXMAN_r8g8b8x8, true, true, true},
    {8, 32, kCGImageAlphaFirst, kLittle, PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, true, true, true},
    {8, 32, kCGImageAlphaNoneSkipLast, kLittle, PIXMAN_r8g8b8x8, PIXMAN_r8g8b8x8, false, true, true},
    {8, 32, kCGImageAlphaNoneSkipFirst, kLittle, PIXMAN_x8r8g8b8, PIXMAN_x8r8g8b8, false, true, true},
    // 24 bits R G B in memory: images only.
    {8, 24, kCGImageAlphaNone, kBig, PIXMAN_b8g8r8, PIXMAN_b8g8r8, false, true, false},
    // Alpha only, one byte.
    {8, 8, kCGImageAlphaOnly, kBig, PIXMAN_a8, PIXMAN_a8, false, false, true},
    // 16 bits x1r5g5b5 in a little-endian half word.
    {5, 16, kCGImageAlphaNoneSkipFirst, kCGBitmapByteOrder16Little, PIXMAN_x1r5g5b5, PIXMAN_x1r5g5b5, false, true,
     true},
};

}  // namespace

bool CGFindPixelLayout(size_t bitsPerComponent, size_t bitsPerPixel, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                       bool forContext, CGPixelLayout* out) {
  if (bitmapInfo & kCGBitmapFloatComponents) return false;
  const auto alpha = static_cast<CGImageAlphaInfo>(bitmapInfo & kCGBitmapAlphaInfoMask);
  uint32_t order = bitmapInfo & kCGBitmapByteOrderMask;
  // The default order of 8-bit components is the big one.
  if (order == kCGBitmapByteOrderDefault && bitsPerComponent == 8) order = kBig;
  for (const CGPixelLayout& row : kLayouts) {
    if (row.bitsPerComponent != bitsPerComponent || row.bitsPerPixel != bitsPerPixel || row.alphaInfo != alpha ||
        row.byteOrder != order)
      continue;
    if (forContext && !row.contextAllowed) return false;
    // Colour needs an RGB colour space; alpha only needs none.
    if (row.hasColour && (!space || CGColorSpaceGetModel(space) != kCGColorSpaceModelRGB)) return false;
    *out = row;
    // The order as asked for: a default order stays the default.
    out->byteOrder = bitmapInfo & kCGBitmapByteOrderMask;
    return true;
  }
  return false;
}

bool CGNeededBytes(const CGPixelLayout& layout, size_t width, size_t height, size_t bytesPerRow, size_t* out) {
  if (width == 0 || height == 0) {
    *out = 0;
    return true;
  }
  size_t rows = 0;
  if (__builtin_mul_overflow(height - 1, bytesPerRow, &rows)) return false;
  size_t last = 0;
  if (__builtin_mul_overflow(width, layout.bitsPerPixel, &last)) return false;
  return !__builtin_add_overflow(rows, (last + 7) / 8, out);
}

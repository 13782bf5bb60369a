// The vector kernels for x86-64: SSE2, which every such processor has, and AVX2, compiled per
// function (target attribute) so that nothing else in the library needs the wider instructions.
//
// Both compositions widen each byte to 16 bits, multiply colour by alpha, and divide by 255 as
// (v * 0x8081) >> 23, PixelDiv255Multiply of picture/PixelMath.h, which is floor(v / 255) for
// every product of two bytes. The colour's fourth byte is set to 255, so that the same multiply
// gives back alpha in the fourth place.
//
// The file is empty on other processors: a universal build compiles each source once for every
// architecture, so the choice is made here and not by the build.
#if defined(__x86_64__)

#include <immintrin.h>

#include "picture/PixelKernelTables.h"
#include "picture/PixelKernels.h"
#include "picture/PixelMath.h"
#include "picture/ProcessorQueries.h"

#define QLX_AVX2 __attribute__((target("avx2")))

namespace {

constexpr uint32_t kOpaqueAlpha = 0xFF000000u;
constexpr short kDivide255 = static_cast<short>(kPixelDiv255Multiplier);

// The pixels to write one by one before out + pixels x bytesPerPixel is aligned for streaming
// stores; width when no such start exists in the row.
size_t pixelsBeforeAlignment(const uint8_t* out, size_t bytesPerPixel, size_t alignment, size_t width) {
  for (size_t k = 0; k < width && k < alignment; ++k) {
    if ((reinterpret_cast<uintptr_t>(out + k * bytesPerPixel) & (alignment - 1)) == 0) return k;
  }
  return width;
}

// The first pixels of a row by the reference, so that the vector stores start aligned when
// streaming; the number written.
size_t maskedHead(bool stream, size_t alignment, PixelRowSource picture, PixelRowSource mask, uint8_t* out,
                  size_t width) {
  if (!stream) return 0;
  const size_t head = pixelsBeforeAlignment(out, kMaskedBytesPerPixel, alignment, width);
  ComposeMaskedRowReference(picture, mask, out, kMaskedBytesPerPixel, head);
  return head;
}

size_t opaqueHead(bool stream, size_t alignment, PixelRowSource picture, uint8_t* out, size_t width) {
  if (!stream) return 0;
  const size_t head = pixelsBeforeAlignment(out, kOpaqueBytesPerPixel, alignment, width);
  CopyOpaqueRowReference(picture, out, kOpaqueBytesPerPixel, head);
  return head;
}

// --- SSE2: four pixels in 32-bit lanes; a channel is moved by shifts, having no byte shuffle.

template <unsigned From, unsigned To>
__m128i moveByte(__m128i words) {
  const __m128i byte = _mm_and_si128(_mm_srli_epi32(words, static_cast<int>(8 * From)), _mm_set1_epi32(0xFF));
  return _mm_slli_epi32(byte, static_cast<int>(8 * To));
}

template <size_t Layout>
__m128i colourWordsSSE2(__m128i pixels) {
  constexpr PixelChannels c = kColourLayouts.at[Layout];
  return _mm_or_si128(_mm_or_si128(moveByte<c.red, 0>(pixels), moveByte<c.green, 1>(pixels)),
                      moveByte<c.blue, 2>(pixels));
}

__m128i divide255SSE2(__m128i products) {
  return _mm_srli_epi16(_mm_mulhi_epu16(products, _mm_set1_epi16(kDivide255)), kPixelDiv255HighShift);
}

template <size_t Layout, size_t Mask, bool Stream>
void composeMaskedSSE2(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t, size_t width) {
  size_t x = maskedHead(Stream, 16, picture, mask, out, width);
  const bool stream = Stream && x < width;
  const __m128i zero = _mm_setzero_si128(), alphaByte = _mm_set1_epi32(static_cast<int>(kOpaqueAlpha));
  for (; x + 4 <= width; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture.row + 4 * x));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.row + 4 * x));
    const __m128i colour = _mm_or_si128(colourWordsSSE2<Layout>(p), alphaByte);
    __m128i alpha = moveByte<kMaskBytes.at[Mask], 0>(_mm_xor_si128(m, _mm_set1_epi32(-1)));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 8));
    alpha = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i low = divide255SSE2(_mm_mullo_epi16(_mm_unpacklo_epi8(colour, zero), _mm_unpacklo_epi8(alpha, zero)));
    const __m128i high =
        divide255SSE2(_mm_mullo_epi16(_mm_unpackhi_epi8(colour, zero), _mm_unpackhi_epi8(alpha, zero)));
    auto* to = reinterpret_cast<__m128i*>(out + 4 * x);
    if (stream) {
      _mm_stream_si128(to, _mm_packus_epi16(low, high));
    } else {
      _mm_storeu_si128(to, _mm_packus_epi16(low, high));
    }
  }
  ComposeMaskedRowReference(SkipPixels(picture, x), SkipPixels(mask, x), out + 4 * x, kMaskedBytesPerPixel, width - x);
  if (stream) _mm_sfence();
}

// Four pixels' R, G, B in the first 12 bytes, the rest zero.
template <size_t Layout>
__m128i packedColourSSE2(const uint8_t* pixels) {
  const __m128i words = colourWordsSSE2<Layout>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
  // Two 3-byte colours per 64-bit half, then the upper half moved down against the lower.
  const __m128i pairs = _mm_or_si128(_mm_and_si128(words, _mm_set1_epi64x(0xFFFFFF)),
                                     _mm_and_si128(_mm_srli_epi64(words, 8), _mm_set1_epi64x(0xFFFFFF000000)));
  return _mm_or_si128(_mm_move_epi64(pairs), _mm_slli_si128(_mm_srli_si128(pairs, 8), 6));
}

template <size_t Layout, bool Stream>
void copyOpaqueSSE2(PixelRowSource picture, uint8_t* out, size_t, size_t width) {
  size_t x = opaqueHead(Stream, 16, picture, out, width);
  const bool stream = Stream && x < width;
  for (; x + 16 <= width; x += 16) {
    const uint8_t* p = picture.row + 4 * x;
    const __m128i g0 = packedColourSSE2<Layout>(p), g1 = packedColourSSE2<Layout>(p + 16),
                  g2 = packedColourSSE2<Layout>(p + 32), g3 = packedColourSSE2<Layout>(p + 48);
    const __m128i words[3] = {_mm_or_si128(g0, _mm_slli_si128(g1, 12)),
                              _mm_or_si128(_mm_srli_si128(g1, 4), _mm_slli_si128(g2, 8)),
                              _mm_or_si128(_mm_srli_si128(g2, 8), _mm_slli_si128(g3, 4))};
    auto* to = reinterpret_cast<__m128i*>(out + 3 * x);
    for (int i = 0; i < 3; ++i) {
      if (stream) {
        _mm_stream_si128(to + i, words[i]);
      } else {
        _mm_storeu_si128(to + i, words[i]);
      }
    }
  }
  CopyOpaqueRowReference(SkipPixels(picture, x), out + 3 * x, kOpaqueBytesPerPixel, width - x);
  if (stream) _mm_sfence();
}

// --- AVX2: eight pixels, channels moved by byte shuffles within each 128-bit half.

constexpr uint8_t kZeroByte = 0x80;  // a shuffle index that gives 0

struct ShuffleControl {
  uint8_t bytes[32];
};

template <size_t Layout>
constexpr ShuffleControl colourControl() {
  constexpr PixelChannels c = kColourLayouts.at[Layout];
  ShuffleControl s{};
  for (int i = 0; i < 32; ++i) {
    const int pixel = (i % 16) / 4, byte = i % 4;
    s.bytes[i] = byte == 3 ? kZeroByte
                           : static_cast<uint8_t>(4 * pixel + (byte == 0   ? c.red
                                                               : byte == 1 ? c.green
                                                                           : c.blue));
  }
  return s;
}

template <size_t Mask>
constexpr ShuffleControl maskControl() {
  ShuffleControl s{};
  for (int i = 0; i < 32; ++i) s.bytes[i] = static_cast<uint8_t>(4 * ((i % 16) / 4) + kMaskBytes.at[Mask]);
  return s;
}

// Four pixels' R, G, B packed into the first 12 bytes of each half.
template <size_t Layout>
constexpr ShuffleControl opaqueControl() {
  constexpr PixelChannels c = kColourLayouts.at[Layout];
  ShuffleControl s{};
  for (int i = 0; i < 32; ++i) {
    const int inHalf = i % 16, pixel = inHalf / 3, byte = inHalf % 3;
    s.bytes[i] = inHalf >= 12 ? kZeroByte
                              : static_cast<uint8_t>(4 * pixel + (byte == 0   ? c.red
                                                                  : byte == 1 ? c.green
                                                                              : c.blue));
  }
  return s;
}

template <const ShuffleControl& Control>
QLX_AVX2 __m256i controlVector() {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Control.bytes));
}

template <size_t Layout>
constexpr ShuffleControl kColourControl = colourControl<Layout>();
template <size_t Mask>
constexpr ShuffleControl kMaskControl = maskControl<Mask>();
template <size_t Layout>
constexpr ShuffleControl kOpaqueControl = opaqueControl<Layout>();

QLX_AVX2 __m256i divide255AVX2(__m256i products) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(products, _mm256_set1_epi16(kDivide255)), kPixelDiv255HighShift);
}

template <size_t Layout, size_t Mask, bool Stream>
QLX_AVX2 void composeMaskedAVX2(PixelRowSource picture, PixelRowSource mask, uint8_t* out, size_t, size_t width) {
  size_t x = maskedHead(Stream, 32, picture, mask, out, width);
  const bool stream = Stream && x < width;
  const __m256i colourShuffle = controlVector<kColourControl<Layout>>();
  const __m256i maskShuffle = controlVector<kMaskControl<Mask>>();
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1),
                alphaByte = _mm256_set1_epi32(static_cast<int>(kOpaqueAlpha));
  for (; x + 8 <= width; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture.row + 4 * x));
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask.row + 4 * x));
    const __m256i colour = _mm256_or_si256(_mm256_shuffle_epi8(p, colourShuffle), alphaByte);
    const __m256i alpha = _mm256_xor_si256(_mm256_shuffle_epi8(m, maskShuffle), ones);
    const __m256i low =
        divide255AVX2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(colour, zero), _mm256_unpacklo_epi8(alpha, zero)));
    const __m256i high =
        divide255AVX2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(colour, zero), _mm256_unpackhi_epi8(alpha, zero)));
    auto* to = reinterpret_cast<__m256i*>(out + 4 * x);
    if (stream) {
      _mm256_stream_si256(to, _mm256_packus_epi16(low, high));
    } else {
      _mm256_storeu_si256(to, _mm256_packus_epi16(low, high));
    }
  }
  ComposeMaskedRowReference(SkipPixels(picture, x), SkipPixels(mask, x), out + 4 * x, kMaskedBytesPerPixel, width - x);
  if (stream) _mm_sfence();
}

// Eight pixels' R, G, B in 24 bytes: the halves' 12 bytes lie in 32-bit words 0 to 2 and 4 to 6.
// Each output word is put together from two of them by a word permutation and a blend.
QLX_AVX2 __m256i packedColourAVX2(const uint8_t* pixels, __m256i shuffle) {
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels)), shuffle);
}

template <size_t Layout, bool Stream>
QLX_AVX2 void copyOpaqueAVX2(PixelRowSource picture, uint8_t* out, size_t, size_t width) {
  size_t x = opaqueHead(Stream, 32, picture, out, width);
  const bool stream = Stream && x < width;
  const __m256i shuffle = controlVector<kOpaqueControl<Layout>>();
  // Word k of the 24 packed bytes is word k (k < 3) or k + 1 of the shuffled pixels.
  const __m256i firstOf0 = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0),
                thenOf1 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, 1),
                restOf1 = _mm256_setr_epi32(2, 4, 5, 6, 0, 0, 0, 0),
                thenOf2 = _mm256_setr_epi32(0, 0, 0, 0, 0, 1, 2, 4),
                restOf2 = _mm256_setr_epi32(5, 6, 0, 0, 0, 0, 0, 0), allOf3 = _mm256_setr_epi32(0, 0, 0, 1, 2, 4, 5, 6);
  for (; x + 32 <= width; x += 32) {
    const uint8_t* p = picture.row + 4 * x;
    const __m256i a = packedColourAVX2(p, shuffle), b = packedColourAVX2(p + 32, shuffle),
                  c = packedColourAVX2(p + 64, shuffle), d = packedColourAVX2(p + 96, shuffle);
    const __m256i words[3] = {
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, firstOf0), _mm256_permutevar8x32_epi32(b, thenOf1), 0xC0),
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(b, restOf1), _mm256_permutevar8x32_epi32(c, thenOf2), 0xF0),
        _mm256_blend_epi32(_mm256_permutevar8x32_epi32(c, restOf2), _mm256_permutevar8x32_epi32(d, allOf3), 0xFC)};
    auto* to = reinterpret_cast<__m256i*>(out + 3 * x);
    for (int i = 0; i < 3; ++i) {
      if (stream) {
        _mm256_stream_si256(to + i, words[i]);
      } else {
        _mm256_storeu_si256(to + i, words[i]);
      }
    }
  }
  CopyOpaqueRowReference(SkipPixels(picture, x), out + 3 * x, kOpaqueBytesPerPixel, width - x);
  if (stream) _mm_sfence();
}

// --- The kernels of each set by streaming choice, colour layout and mask byte.

template <size_t Layout, size_t Mask, bool Stream>
struct SSE2Kernels {
  static constexpr MaskedRowKernel masked = composeMaskedSSE2<Layout, Mask, Stream>;
  static constexpr OpaqueRowKernel opaque = copyOpaqueSSE2<Layout, Stream>;
};

template <size_t Layout, size_t Mask, bool Stream>
struct AVX2Kernels {
  static constexpr MaskedRowKernel masked = composeMaskedAVX2<Layout, Mask, Stream>;
  static constexpr OpaqueRowKernel opaque = copyOpaqueAVX2<Layout, Stream>;
};

bool hasSSE2() { return true; }

}  // namespace

const PixelKernelSet kSSE2PixelKernels = MakePixelKernelSet<SSE2Kernels>("sse2", hasSSE2);
const PixelKernelSet kAVX2PixelKernels = MakePixelKernelSet<AVX2Kernels>("avx2", ProcessorHasAVX2);

#endif  // __x86_64__

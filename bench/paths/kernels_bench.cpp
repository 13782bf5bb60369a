// The pixel kernels on pictures of three sizes, against a read-two-write-one stream kernel over
// the same memory and against pixman's closest composites; and a streaming copy of the output's
// bytes, what a display adds at the least. Every run cycles through sets of buffers that together
// exceed the last-level cache four times, so that each size is measured from memory, as a picture
// converted for display is.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

#include "bench/paths/PathsBench.h"
#include "picture/PixelConversion.h"
#include "picture/PixelKernels.h"
#include "picture/ProcessorQueries.h"
#include "picture/RowBands.h"
#include "platform/testing/DispatchControl.h"

namespace {

// One picture's worth of buffers: picture and mask in the host's default layout (padding, red,
// green, blue), and an output of packed pixels.
struct BufferSet {
  std::vector<uint8_t> picture, mask, out;
};

// The sets for a size: at least two, and four last-level caches together.
std::vector<BufferSet> bufferSets(const PictureSize& size, size_t outBytesPerPixel) {
  const size_t pixels = size.pixels(), perSet = pixels * (8 + outBytesPerPixel);
  const size_t count = std::max<size_t>(2, 4 * LastLevelCacheBytes() / perSet + 1);
  std::vector<BufferSet> sets(count);
  uint8_t seed = 1;
  for (BufferSet& set : sets) {
    set.picture.resize(4 * pixels);
    set.mask.resize(4 * pixels);
    set.out.resize(outBytesPerPixel * pixels);
    for (size_t i = 0; i < 4 * pixels; ++i)
      set.picture[i] = static_cast<uint8_t>(i * seed), set.mask[i] = static_cast<uint8_t>(i >> 7);
    ++seed;
  }
  return sets;
}

constexpr PixelChannels kHostLayout = {1, 2, 3, 1};

// out = a + b, byte by byte: two reads and a write at the widest the processor has (AVX2 on
// x86-64, Advanced SIMD on arm64), which no kernel reading the same memory can beat by much.
#if defined(__x86_64__)
__attribute__((target("avx2"))) void streamRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi8(x, y));
  }
}

// A copy whose stores bypass the cache, as a copy into a backing store that is read only later
// should be; the bytes before the first 32-byte boundary and after the last are copied plainly.
__attribute__((target("avx2"))) void streamingCopy(const uint8_t* from, uint8_t* to, size_t bytes) {
  const size_t head = std::min(bytes, (32 - reinterpret_cast<uintptr_t>(to) % 32) % 32);
  std::memcpy(to, from, head);
  size_t i = head;
  for (; i + 32 <= bytes; i += 32)
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
  _mm_sfence();
  std::memcpy(to + i, from + i, bytes - i);
}
#elif defined(__aarch64__)
void streamRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 16) vst1q_u8(out + i, vaddq_u8(vld1q_u8(a + i), vld1q_u8(b + i)));
}

// The C library's copy, which on arm64 chooses its own stores for a copy of this size.
void streamingCopy(const uint8_t* from, uint8_t* to, size_t bytes) { std::memcpy(to, from, bytes); }
#endif

void BM_Stream(benchmark::State& state, PictureSize size) {
  std::vector<BufferSet> sets = bufferSets(size, 4);
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& set = sets[next];
    streamRow(set.picture.data(), set.mask.data(), set.out.data(), set.out.size());
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 12));
}

// The output's bytes (R, G, B, A for every pixel) copied from one buffer into another.
void BM_Copy(benchmark::State& state, PictureSize size) {
  std::vector<BufferSet> sets = bufferSets(size, 4);
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& set = sets[next];
    streamingCopy(set.out.data(), set.picture.data(), set.out.size());
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 8));
}

// The kernels of a set row by row, as NewNSImage runs them; the set's choice of streaming for
// an output of that size unless one is asked for.
enum class Streaming { kAsChosen, kNever, kAlways };

void BM_Masked(benchmark::State& state, PictureSize size, const PixelKernelSet* set, Streaming streaming) {
  std::vector<BufferSet> sets = bufferSets(size, 4);
  const size_t width = size.width, rowIn = 4 * width, rowOut = kMaskedBytesPerPixel * width;
  const size_t touchedBytes = streaming == Streaming::kAsChosen ? (rowOut + 2 * rowIn) * size.height
                              : streaming == Streaming::kNever  ? 0
                                                                : SIZE_MAX;
  const MaskedRowKernel kernel = MaskedRowKernelFor(*set, {nullptr, kHostLayout, 4}, {nullptr, kHostLayout, 4},
                                                    kMaskedBytesPerPixel, touchedBytes);
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& s = sets[next];
    for (size_t y = 0; y < size.height; ++y)
      kernel({s.picture.data() + y * rowIn, kHostLayout, 4}, {s.mask.data() + y * rowIn, kHostLayout, 4},
             s.out.data() + y * rowOut, kMaskedBytesPerPixel, width);
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 12));
}

void BM_Opaque(benchmark::State& state, PictureSize size, const PixelKernelSet* set) {
  std::vector<BufferSet> sets = bufferSets(size, kOpaqueBytesPerPixel);
  const size_t width = size.width, rowIn = 4 * width, rowOut = kOpaqueBytesPerPixel * width;
  const OpaqueRowKernel kernel =
      OpaqueRowKernelFor(*set, {nullptr, kHostLayout, 4}, kOpaqueBytesPerPixel, (rowOut + rowIn) * size.height);
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& s = sets[next];
    for (size_t y = 0; y < size.height; ++y)
      kernel({s.picture.data() + y * rowIn, kHostLayout, 4}, s.out.data() + y * rowOut, kOpaqueBytesPerPixel, width);
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 7));
}

// pixman's SRC from the host's layout (the word B G R X, b8g8r8x8) into R, G, B, A bytes
// (a8b8g8r8) through an a8 mask, and without mask into R, G, B bytes (b8g8r8). pixman rounds the
// product to nearest, where the composition truncates: the nearest it has, not the same result.
void pixmanSource(benchmark::State& state, PictureSize size, bool masked) {
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  std::vector<BufferSet> sets = bufferSets(size, masked ? 4 : 3);
  struct Images {
    pixman_image_t *source, *mask, *dest;
  };
  std::vector<Images> images;
  for (BufferSet& s : sets) {
    images.push_back(
        {pixman_image_create_bits(PIXMAN_b8g8r8x8, w, h, reinterpret_cast<uint32_t*>(s.picture.data()), w * 4),
         masked ? pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(s.mask.data()), w) : nullptr,
         pixman_image_create_bits(masked ? PIXMAN_a8b8g8r8 : PIXMAN_b8g8r8, w, h,
                                  reinterpret_cast<uint32_t*>(s.out.data()), w * (masked ? 4 : 3))});
  }
  size_t next = 0;
  for (auto _ : state) {
    const Images& i = images[next];
    pixman_image_composite32(PIXMAN_OP_SRC, i.source, i.mask, i.dest, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::ClobberMemory();
    next = (next + 1) % images.size();
  }
  for (const Images& i : images) {
    pixman_image_unref(i.source);
    if (i.mask) pixman_image_unref(i.mask);
    pixman_image_unref(i.dest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * (masked ? 9 : 7)));
}

// The conversions as NewNSImage runs them, in bands over as many threads as `threads` allows
// (0: every thread the pool has), with the widest set's kernels.
MaskedConversion maskedConversion(BufferSet& s, const PictureSize& size, MaskedRowKernel kernel) {
  const size_t rowIn = 4 * size.width;
  return MaskedConversion{{s.picture.data(), rowIn, nullptr, kHostLayout, 4},
                          {s.mask.data(), rowIn, nullptr, kHostLayout, 4},
                          {s.out.data(), kMaskedBytesPerPixel * size.width, kMaskedBytesPerPixel},
                          size.width,
                          size.height,
                          kernel};
}

// Sets the pool's width for a benchmark's run, and every thread back afterwards.
class DispatchWidth {
 public:
  explicit DispatchWidth(size_t threads) { platform_testing::setDispatchWidth(threads ? threads : SIZE_MAX); }
  ~DispatchWidth() { platform_testing::setDispatchWidth(SIZE_MAX); }
  DispatchWidth(const DispatchWidth&) = delete;
  DispatchWidth& operator=(const DispatchWidth&) = delete;
};

// bands 0: as many as NewNSImage would cut.
void BM_MaskedBands(benchmark::State& state, PictureSize size, size_t threads, size_t bands) {
  std::vector<BufferSet> sets = bufferSets(size, 4);
  const size_t touched = (kMaskedBytesPerPixel + 8) * size.pixels();
  const MaskedRowKernel kernel = MaskedRowKernelFor(ActivePixelKernels(), {nullptr, kHostLayout, 4},
                                                    {nullptr, kHostLayout, 4}, kMaskedBytesPerPixel, touched);
  if (!bands) bands = ConversionBands(size.height, touched);
  DispatchWidth width(threads);
  // The pool's threads start on the first apply, which allocates: the count starts after it.
  ComposeMaskedRows(maskedConversion(sets[0], size, kernel), bands);
  const size_t allocated = AllocationCount();
  size_t next = 0;
  for (auto _ : state) {
    ComposeMaskedRows(maskedConversion(sets[next], size, kernel), bands);
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.counters["allocations"] =
      static_cast<double>(AllocationCount() - allocated) / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 12));
}

void BM_OpaqueBands(benchmark::State& state, PictureSize size) {
  std::vector<BufferSet> sets = bufferSets(size, kOpaqueBytesPerPixel);
  const size_t rowIn = 4 * size.width, rowOut = kOpaqueBytesPerPixel * size.width;
  const size_t touched = (rowOut + rowIn) * size.height;
  const OpaqueRowKernel kernel =
      OpaqueRowKernelFor(ActivePixelKernels(), {nullptr, kHostLayout, 4}, kOpaqueBytesPerPixel, touched);
  const size_t bands = ConversionBands(size.height, touched);
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& s = sets[next];
    CopyOpaqueRows({{s.picture.data(), rowIn, nullptr, kHostLayout, 4},
                    {s.out.data(), rowOut, kOpaqueBytesPerPixel},
                    size.width,
                    size.height,
                    kernel},
                   bands);
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 7));
}

// The stream kernel over the same buffers in the conversion's bands by as many threads: the
// memory's speed for the bytes the conversion reads and writes.
void BM_StreamBands(benchmark::State& state, PictureSize size, size_t threads) {
  std::vector<BufferSet> sets = bufferSets(size, 4);
  const size_t row = 4 * size.width;
  const size_t bands = ConversionBands(size.height, (kMaskedBytesPerPixel + 8) * size.pixels());
  DispatchWidth width(threads);
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& s = sets[next];
    RunBands(size.height, bands, [&](RowBand band) {
      const size_t at = band.first * row;
      streamRow(s.picture.data() + at, s.mask.data() + at, s.out.data() + at, (band.end - band.first) * row);
    });
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 12));
}

// The output's bytes copied as BM_Copy copies them, in the conversion's bands over the cores.
void BM_CopyBands(benchmark::State& state, PictureSize size) {
  std::vector<BufferSet> sets = bufferSets(size, 4);
  const size_t row = 4 * size.width;
  const size_t bands = ConversionBands(size.height, 8 * size.pixels());
  size_t next = 0;
  for (auto _ : state) {
    BufferSet& s = sets[next];
    RunBands(size.height, bands, [&](RowBand band) {
      const size_t at = band.first * row;
      streamingCopy(s.out.data() + at, s.picture.data() + at, (band.end - band.first) * row);
    });
    benchmark::ClobberMemory();
    next = (next + 1) % sets.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.pixels() * 8));
}

}  // namespace

std::vector<size_t> ScalingThreads() {
  std::vector<size_t> counts;
  for (size_t threads : kScalingThreads) {
    if (threads <= platform_testing::dispatchPoolThreads() + 1) counts.push_back(threads);
  }
  return counts;
}

void RegisterKernelBenchmarks() {
  for (const PictureSize& size : kPictureSizes) {
    const std::string at = "/" + size.name();
    RegisterPathBenchmark("stream" + at, BM_Stream, size);
    RegisterPathBenchmark("copy" + at, BM_Copy, size);
    RegisterPathBenchmark("copy over the cores" + at, BM_CopyBands, size);
    for (size_t i = 0; i < kPixelKernelSetCount; ++i) {
      const PixelKernelSet* set = kPixelKernelSets[i];
      if (!set->available()) continue;
      RegisterPathBenchmark(std::string("masked ") + set->name + at, BM_Masked, size, set, Streaming::kAsChosen);
      RegisterPathBenchmark(std::string("opaque ") + set->name + at, BM_Opaque, size, set);
    }
    // The widest set with and without streaming, whichever the rule chose above.
    const PixelKernelSet* widest = &ActivePixelKernels();
    RegisterPathBenchmark(std::string("masked ") + widest->name + " cached" + at, BM_Masked, size, widest,
                          Streaming::kNever);
    RegisterPathBenchmark(std::string("masked ") + widest->name + " streaming" + at, BM_Masked, size, widest,
                          Streaming::kAlways);
    RegisterPathBenchmark(std::string("masked ") + widest->name + " over the cores" + at, BM_MaskedBands, size,
                          size_t{0}, size_t{0});
    // Where the conversion would stay on one thread, cut into bands all the same: the reason it
    // does not.
    if (ConversionBands(size.height, (kMaskedBytesPerPixel + 8) * size.pixels()) == 1)
      RegisterPathBenchmark(std::string("masked ") + widest->name + " forced over the cores" + at, BM_MaskedBands, size,
                            size_t{0}, std::min<size_t>(size.height, 2 * platform_testing::dispatchPoolThreads() + 2));
    RegisterPathBenchmark(std::string("opaque ") + widest->name + " over the cores" + at, BM_OpaqueBands, size);
    RegisterPathBenchmark("pixman masked" + at, pixmanSource, size, true);
    RegisterPathBenchmark("pixman opaque" + at, pixmanSource, size, false);
  }
  const PictureSize& large = kPictureSizes[2];
  for (size_t threads : ScalingThreads()) {
    const std::string by = " by " + std::to_string(threads) + "/" + large.name();
    RegisterPathBenchmark(std::string("masked ") + ActivePixelKernels().name + by, BM_MaskedBands, large, threads,
                          size_t{0});
    RegisterPathBenchmark("stream" + by, BM_StreamBands, large, threads);
  }
}

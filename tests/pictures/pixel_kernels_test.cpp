// Every vector kernel of every set the processor runs gives the reference's bytes: on every
// (channel, mask) pair, on short rows at every alignment with padded rows and guard bytes, and on
// seeded random pictures. QLX_PIXEL_KERNEL_CASE=n replays the random case n alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "picture/PixelKernels.h"
#include "picture/PixelMath.h"
#include "platform/testing/LogCapture.h"

namespace {

// One kernel under test: the set, streaming or not, the colour layout and mask byte.
struct KernelCase {
  const PixelKernelSet* set;
  bool stream;
  size_t layout, mask;
  std::string name() const {
    return std::string(set->name) + (stream ? " streaming" : "") + " layout " + std::to_string(layout) + " mask " +
           std::to_string(mask);
  }
  PixelChannels colour() const { return kColourLayouts.at[layout]; }
  PixelChannels maskChannels() const {
    const uint8_t m = kMaskBytes.at[mask];
    return PixelChannels{m, m, m, m};
  }
  // The set's kernels; the reference's where the set has none.
  MaskedRowKernel maskedKernel() const {
    MaskedRowKernel kernel = set->masked[stream][layout][mask];
    return kernel ? kernel : ComposeMaskedRowReference;
  }
  OpaqueRowKernel opaqueKernel() const {
    OpaqueRowKernel kernel = set->opaque[stream][layout];
    return kernel ? kernel : CopyOpaqueRowReference;
  }
};

std::vector<KernelCase> vectorKernels() {
  std::vector<KernelCase> cases;
  for (size_t s = 0; s < kPixelKernelSetCount; ++s) {
    const PixelKernelSet* set = kPixelKernelSets[s];
    if (!set->available()) continue;
    for (int stream = 0; stream < 2; ++stream) {
      for (size_t l = 0; l < kColourLayouts.count; ++l) {
        for (size_t m = 0; m < kMaskBytes.count; ++m) {
          if (set->masked[stream][l][m]) cases.push_back({set, stream == 1, l, m});
        }
      }
    }
  }
  return cases;
}

// The set every processor of the architecture runs: SSE2 on x86-64, Advanced SIMD on arm64.
#if defined(__x86_64__)
constexpr const char* kBaselineSet = "sse2";
#elif defined(__aarch64__)
constexpr const char* kBaselineSet = "neon";
#endif

// Without QLX_PIXEL_KERNELS the widest set runs; a set it names runs; a name of no set is told
// once in the log and the widest set runs (the suite runs with each, see CMakeLists.txt).
TEST(PixelKernels, TheProcessorRunsVectorKernelsAndTheChoiceHonoursTheVariable) {
#if defined(__x86_64__) || defined(__aarch64__)
  bool baseline = false;
  for (const KernelCase& k : vectorKernels()) baseline = baseline || std::string(k.set->name) == kBaselineSet;
  ASSERT_TRUE(baseline) << "no " << kBaselineSet << " kernels run on this processor";
#endif
  std::vector<std::string> logged;
  platform_testing::setLogCapture([&](const std::string& line) { logged.push_back(line); });
  const char* forced = std::getenv("QLX_PIXEL_KERNELS");
  const PixelKernelSet* widest = nullptr;
  bool named = false;
  std::string names;
  for (size_t i = 0; i < kPixelKernelSetCount; ++i) {
    if (!kPixelKernelSets[i]->available()) continue;
    widest = kPixelKernelSets[i];
    named = named || (forced && std::string(forced) == widest->name);
    names += (names.empty() ? "" : ", ") + std::string(widest->name);
  }
  EXPECT_STREQ(ActivePixelKernels().name, named ? forced : widest->name);
  EXPECT_STREQ(ActivePixelKernels().name, named ? forced : widest->name) << "the choice stays";
  platform_testing::setLogCapture(nullptr);
  if (forced && !named) {
    ASSERT_EQ(logged.size(), 1u) << "told once";
    EXPECT_EQ(logged[0], std::string("QLX_PIXEL_KERNELS=") + forced +
                             " names no pixel kernel set this processor runs (" + names + "): " + widest->name +
                             " is used");
  } else {
    EXPECT_TRUE(logged.empty());
  }
}

// Each colour byte takes every value under every mask value: picture pixel i has channels
// i mod 256 (red), its complement (green) and i mod 256 xor 0x5A (blue); the mask byte is i / 256.
// The bytes a layout does not read hold noise. Checked against the arithmetic itself.
TEST(PixelKernels, MaskedCompositionOnEveryChannelAndMaskPair) {
  constexpr size_t kPairs = 65536;
  std::mt19937 noise(1);
  for (const KernelCase& k : vectorKernels()) {
    SCOPED_TRACE(k.name());
    const PixelChannels c = k.colour();
    std::vector<uint8_t> picture(4 * kPairs), mask(4 * kPairs), out(4 * kPairs);
    for (size_t i = 0; i < kPairs; ++i) {
      for (int b = 0; b < 4; ++b)
        picture[4 * i + b] = static_cast<uint8_t>(noise()), mask[4 * i + b] = static_cast<uint8_t>(noise());
      picture[4 * i + c.red] = static_cast<uint8_t>(i);
      picture[4 * i + c.green] = static_cast<uint8_t>(~i);
      picture[4 * i + c.blue] = static_cast<uint8_t>(i ^ 0x5A);
      mask[4 * i + kMaskBytes.at[k.mask]] = static_cast<uint8_t>(i >> 8);
    }
    k.set->masked[k.stream][k.layout][k.mask]({picture.data(), c, 4}, {mask.data(), k.maskChannels(), 4}, out.data(), 4,
                                              kPairs);
    size_t wrong = 0;
    for (size_t i = 0; i < kPairs && wrong < 5; ++i) {
      const uint8_t r = static_cast<uint8_t>(i), g = static_cast<uint8_t>(~i), b = static_cast<uint8_t>(i ^ 0x5A),
                    a = static_cast<uint8_t>(255 - (i >> 8));
      const uint8_t expected[4] = {static_cast<uint8_t>(r * a / 255), static_cast<uint8_t>(g * a / 255),
                                   static_cast<uint8_t>(b * a / 255), a};
      for (int j = 0; j < 4; ++j) {
        if (out[4 * i + j] != expected[j]) {
          ++wrong;
          ADD_FAILURE() << "pixel " << i << " byte " << j << ": " << int{out[4 * i + j]} << ", expected "
                        << int{expected[j]};
        }
      }
    }
  }
}

TEST(PixelKernels, OpaqueCopyOnEveryChannelValue) {
  std::mt19937 noise(2);
  std::vector<uint8_t> picture(4 * 256 * 4);
  for (uint8_t& byte : picture) byte = static_cast<uint8_t>(noise());
  for (const KernelCase& k : vectorKernels()) {
    if (k.mask != 0) continue;
    SCOPED_TRACE(k.name());
    const PixelChannels c = k.colour();
    const size_t width = picture.size() / 4;
    std::vector<uint8_t> out(3 * width), expected(3 * width);
    k.set->opaque[k.stream][k.layout]({picture.data(), c, 4}, out.data(), 3, width);
    for (size_t i = 0; i < width; ++i) {
      expected[3 * i] = picture[4 * i + c.red];
      expected[3 * i + 1] = picture[4 * i + c.green];
      expected[3 * i + 2] = picture[4 * i + c.blue];
    }
    EXPECT_EQ(out, expected);
  }
}

// Bytes on a 64-byte boundary, so that an offset from the start means the same alignment in
// every copy.
template <class T>
struct Aligned64 {
  using value_type = T;
  Aligned64() = default;
  template <class U>
  Aligned64(const Aligned64<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64})); }
  void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{64}); }
  bool operator==(const Aligned64&) const { return true; }
};
using Bytes = std::vector<uint8_t, Aligned64<uint8_t>>;

// A picture in memory: rows of 4-byte pixels, and an output with padded rows and guard bytes
// before and after, all filled with noise that must survive where nothing is written.
struct Scene {
  size_t width, height, sourceOffset, outOffset, padding, outPixel;
  Bytes picture, mask, out;
  static constexpr size_t kGuard = 64;

  Scene(size_t w, size_t h, size_t sourceOff, size_t outOff, size_t pad, size_t pixelBytes, uint32_t seed)
      : width(w), height(h), sourceOffset(sourceOff), outOffset(outOff), padding(pad), outPixel(pixelBytes) {
    std::mt19937 noise(seed);
    picture.resize(sourceOffset + sourceRow() * h);
    mask.resize(sourceOffset + sourceRow() * h);
    out.resize(2 * kGuard + outOffset + outRow() * h);
    for (auto* bytes : {&picture, &mask, &out}) {
      for (uint8_t& byte : *bytes) byte = static_cast<uint8_t>(noise());
    }
  }
  size_t sourceRow() const { return 4 * width + 4 * (padding % 3); }
  size_t outRow() const { return outPixel * width + padding; }
  // The output starts outOffset bytes past a 64-byte boundary, after the guard bytes.
  uint8_t* outStart(Bytes& bytes) const { return bytes.data() + kGuard + outOffset; }

  // Runs a row kernel over every row, into out or into a copy of it made before.
  void composeMasked(MaskedRowKernel kernel, PixelChannels colour, PixelChannels maskAt, Bytes& into) {
    for (size_t y = 0; y < height; ++y) {
      kernel({picture.data() + sourceOffset + y * sourceRow(), colour, 4},
             {mask.data() + sourceOffset + y * sourceRow(), maskAt, 4}, outStart(into) + y * outRow(), outPixel, width);
    }
  }
  void copyOpaque(OpaqueRowKernel kernel, PixelChannels colour, Bytes& into) {
    for (size_t y = 0; y < height; ++y)
      kernel({picture.data() + sourceOffset + y * sourceRow(), colour, 4}, outStart(into) + y * outRow(), outPixel,
             width);
  }
};

// The bytes where two outputs differ, as text for the first few.
std::string differences(const Bytes& got, const Bytes& expected) {
  std::string text;
  int shown = 0;
  for (size_t i = 0; i < got.size() && shown < 4; ++i) {
    if (got[i] == expected[i]) continue;
    text += " byte " + std::to_string(i) + ": " + std::to_string(got[i]) + " not " + std::to_string(expected[i]);
    ++shown;
  }
  return text;
}

TEST(PixelKernels, ShortRowsAtEveryStartWithPaddedRowsAndGuardBytes) {
  for (const KernelCase& k : vectorKernels()) {
    for (size_t width = 1; width <= 67; ++width) {
      for (size_t offset = 0; offset < 36; ++offset) {
        Scene masked(width, 3, offset % 4, offset, 5 + offset % 11, 4, static_cast<uint32_t>(width * 64 + offset));
        Bytes expected = masked.out, got = masked.out;
        masked.composeMasked(ComposeMaskedRowReference, k.colour(), k.maskChannels(), expected);
        masked.composeMasked(k.set->masked[k.stream][k.layout][k.mask], k.colour(), k.maskChannels(), got);
        ASSERT_TRUE(got == expected) << k.name() << ", masked, width " << width << ", offset " << offset
                                     << differences(got, expected);
        if (k.mask != 0) continue;
        Scene opaque(width, 3, offset % 4, offset, 5 + offset % 11, 3, static_cast<uint32_t>(width * 64 + offset));
        expected = opaque.out, got = opaque.out;
        opaque.copyOpaque(CopyOpaqueRowReference, k.colour(), expected);
        opaque.copyOpaque(k.set->opaque[k.stream][k.layout], k.colour(), got);
        ASSERT_TRUE(got == expected) << k.name() << ", opaque, width " << width << ", offset " << offset
                                     << differences(got, expected);
      }
    }
  }
}

// A row that a damaged picture lacks is null: every kernel, the reference's and each vector
// set's, writes each of the row's pixels as zeros and nothing beyond them, at widths that end in
// the head, the vector loop and the remainder.
TEST(PixelKernels, AMissingRowIsWrittenAsZeroPixels) {
  struct Row {
    const char* name;
    bool masked, pictureMissing;
  };
  const Row rows[] = {{"masked, no picture row", true, true},
                      {"masked, no mask row", true, false},
                      {"opaque, no picture row", false, true}};
  std::vector<KernelCase> kernels;
  for (size_t l = 0; l < kColourLayouts.count; ++l) {
    for (size_t m = 0; m < kMaskBytes.count; ++m) kernels.push_back({&kReferencePixelKernels, false, l, m});
  }
  for (const KernelCase& k : vectorKernels()) kernels.push_back(k);
  std::mt19937 noise(3);
  Bytes present(4 * 67);
  for (uint8_t& byte : present) byte = static_cast<uint8_t>(noise());
  for (const KernelCase& k : kernels) {
    for (const Row& row : rows) {
      if (!row.masked && k.mask != 0) continue;
      for (size_t width : {1, 7, 8, 16, 40, 67}) {
        SCOPED_TRACE(k.name() + ", " + row.name + ", width " + std::to_string(width));
        const size_t pixelBytes = row.masked ? kMaskedBytesPerPixel : kOpaqueBytesPerPixel;
        Bytes out(Scene::kGuard + pixelBytes * width + Scene::kGuard);
        for (uint8_t& byte : out) byte = static_cast<uint8_t>(noise());
        Bytes expected = out;
        std::fill_n(expected.begin() + Scene::kGuard, pixelBytes * width, 0);
        const PixelRowSource picture{row.pictureMissing ? nullptr : present.data(), k.colour(), 4};
        const PixelRowSource mask{row.pictureMissing ? present.data() : nullptr, k.maskChannels(), 4};
        uint8_t* to = out.data() + Scene::kGuard;
        if (row.masked) {
          k.maskedKernel()(picture, mask, to, pixelBytes, width);
        } else {
          k.opaqueKernel()(picture, to, pixelBytes, width);
        }
        ASSERT_TRUE(out == expected) << differences(out, expected);
      }
    }
  }
}

// FNV-1a over bytes, folded into a running checksum.
uint64_t checksum(uint64_t sum, const Bytes& bytes) {
  for (uint8_t byte : bytes) sum = (sum ^ byte) * 0x100000001B3ull;
  return sum;
}

// Random case n: a picture of up to 700 x 9 pixels at random alignments, one kernel of the
// list, masked or opaque. Its output's checksum, by the kernel or by the reference.
uint64_t randomCase(uint32_t n, const std::vector<KernelCase>& kernels, bool reference) {
  std::mt19937 draw(n);
  const KernelCase& k = kernels[draw() % kernels.size()];
  const bool masked = draw() % 2 == 0;
  const size_t width = 1 + draw() % 700, height = 1 + draw() % 9, offset = draw() % 64, padding = draw() % 40;
  Scene scene(width, height, offset % 4, offset, padding, masked ? 4 : 3, n);
  if (masked) {
    scene.composeMasked(reference ? ComposeMaskedRowReference : k.set->masked[k.stream][k.layout][k.mask], k.colour(),
                        k.maskChannels(), scene.out);
  } else {
    scene.copyOpaque(reference ? CopyOpaqueRowReference : k.set->opaque[k.stream][k.layout], k.colour(), scene.out);
  }
  return checksum(0xCBF29CE484222325ull, scene.out);
}

TEST(PixelKernels, SeededRandomPicturesSumToTheReferenceChecksum) {
  const std::vector<KernelCase> kernels = vectorKernels();
  // Only on a processor of another architecture; the test above fails where a set must exist.
  if (kernels.empty()) GTEST_SKIP() << "no vector kernels run on this processor";
  uint32_t first = 0, count = 2000;
  if (const char* replay = std::getenv("QLX_PIXEL_KERNEL_CASE"))
    first = static_cast<uint32_t>(std::atol(replay)), count = 1;
  uint64_t fast = 0, reference = 0;
  std::vector<uint32_t> failing;
  for (uint32_t n = first; n < first + count; ++n) {
    const uint64_t f = randomCase(n, kernels, false), r = randomCase(n, kernels, true);
    fast += f, reference += r;
    if (f != r && failing.size() < 5) failing.push_back(n);
  }
  EXPECT_EQ(fast, reference);
  for (uint32_t n : failing)
    ADD_FAILURE() << "case " << n << " (" << kernels[std::mt19937(n)() % kernels.size()].name()
                  << ") differs; replay it with QLX_PIXEL_KERNEL_CASE=" << n;
}

}  // namespace

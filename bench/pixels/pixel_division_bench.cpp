// Premultiplying RGBA rows (the masked composition's inner loop) with each form of the division
// by 255 of picture/PixelMath.h, against a memory-bandwidth reference: memcpy of the same bytes. The
// medians of repeated runs are compared in one run and printed as ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/MedianReporter.h"
#include "picture/PixelMath.h"

namespace {

constexpr size_t kWidth = 1024, kHeight = 256, kBytes = kWidth * kHeight * 4;

const std::vector<uint8_t>& source() {
  static const std::vector<uint8_t> pixels = [] {
    std::vector<uint8_t> p(kBytes);
    std::mt19937 random(7);
    for (auto& b : p) b = static_cast<uint8_t>(random());
    return p;
  }();
  return pixels;
}

// Colour from bytes 0 to 2, alpha from byte 3, as the masked composition takes them.
template <uint32_t (*Premultiply)(uint8_t, uint8_t, uint8_t, uint8_t)>
void premultiplyRows(const uint8_t* __restrict in, uint8_t* __restrict out, size_t pixels) {
  for (size_t i = 0; i < pixels * 4; i += 4) {
    const uint32_t word = Premultiply(in[i], in[i + 1], in[i + 2], in[i + 3]);
    std::memcpy(out + i, &word, 4);
  }
}

template <uint32_t (*Premultiply)(uint8_t, uint8_t, uint8_t, uint8_t)>
void BM_Premultiply(benchmark::State& state) {
  const auto& in = source();
  std::vector<uint8_t> out(kBytes);
  for (auto _ : state) {
    premultiplyRows<Premultiply>(in.data(), out.data(), kWidth * kHeight);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

void BM_Memcpy(benchmark::State& state) {
  const auto& in = source();
  std::vector<uint8_t> out(kBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), kBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
}

struct Variant {
  const char* name;
  void (*function)(benchmark::State&);
};
const Variant kVariants[] = {
    {"premultiply/reference", BM_Premultiply<PixelPremultiplyRGBReference>},
    {"premultiply/shift-add", BM_Premultiply<PixelPremultiplyRGBShiftAdd>},
    {"premultiply/packed", BM_Premultiply<PixelPremultiplyRGBPacked>},
    {"memcpy", BM_Memcpy},
};

// The console output, plus the medians kept for the ratios.
class RatioReporter : public MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double reference = median("premultiply/reference"), copy = median("memcpy");
    if (reference <= 0 || copy <= 0) return;
    std::printf("\nmedians for %zu bytes (ratios: time / reference time, time / memcpy time)\n", kBytes);
    for (const Variant& v : kVariants) {
      const double t = median(v.name);
      std::printf("  %-24s %10.1f us   %6.3f   %7.3f\n", v.name, t / 1e3, t / reference, t / copy);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Variant& v : kVariants)
    benchmark::RegisterBenchmark(v.name, v.function)->Repetitions(9)->ReportAggregatesOnly(true);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// NewNSImage's two pixel paths, the masked composition (a picture and a mask) and the opaque copy
// (a picture without mask or host image), on desktop pictures of three sizes, each measured in
// the same run against two references of the same pixel count:
// - memcpy of the picture's bytes, cycling through buffers that together exceed the last-level
//   cache, so that it runs at memory bandwidth;
// - pixman's nearest composite: SRC of the picture's layout through an a8 mask into the
//   masked composition's layout (R, G, B, A in memory), and SRC without mask into R, G, B bytes
//   for the opaque copy, each into a destination made per call, as NewNSImage makes its
//   representation per call.
// The pictures lie in the host's default layout (padding, red, green, blue in memory). The
// medians are printed with their ratios at the end; run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/DesktopHost.h"
#include "bench/support/MedianReporter.h"
#include "picture/NewNSImage.h"
#include "platform/Foundation.h"
#include "platform/appkit/NSImage.h"
#include "simhost/Host.h"
#include "simhost/pictures/Pictures.h"

namespace {

struct Size {
  int64_t width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
  size_t bytes() const { return static_cast<size_t>(width * height * 4); }
};
const Size kSizes[] = {{256, 256}, {1920, 1080}, {3840, 2160}};

// The last-level cache of the first processor, from sysfs, else as the C library reports it.
size_t lastLevelCache() {
  std::ifstream in("/sys/devices/system/cpu/cpu0/cache/index3/size");
  size_t kilobytes = 0;
  if (in >> kilobytes) return kilobytes * 1024;
  const long bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
  return bytes > 0 ? static_cast<size_t>(bytes) : size_t{64} << 20;
}

simhost::Value picture(const Size& size, bool hostHasImage, uint8_t seed) {
  simhost::PictureOptions options;
  options.width = size.width;
  options.height = size.height;
  options.form = simhost::NativeForm::CGContext;
  options.hostHasNativeImage = hostHasImage;
  simhost::Value p = simhost::newPicture(options);
  auto* data = static_cast<uint8_t*>(CGBitmapContextGetData(simhost::pictureState(p).context));
  const size_t rowBytes = CGBitmapContextGetBytesPerRow(simhost::pictureState(p).context);
  for (size_t i = 0; i < rowBytes * static_cast<size_t>(size.height); ++i) data[i] = static_cast<uint8_t>(i * seed);
  return p;
}

void convert(benchmark::State& state, REALpicture picture, REALpicture mask, size_t bytes) {
  for (auto _ : state) {
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSImage* image = NewNSImage(picture, mask);
    if (!image) state.SkipWithError("NewNSImage answered null");
    benchmark::DoNotOptimize(image);
    objc_release(image);
    pool->release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_Masked(benchmark::State& state, Size size) {
  simhost::Value p = picture(size, true, 7), mask = picture(size, true, 13);
  convert(state, simhost::pictureHandle(p), simhost::pictureHandle(mask), size.bytes());
}

void BM_Opaque(benchmark::State& state, Size size) {
  simhost::Value p = picture(size, false, 7);
  convert(state, simhost::pictureHandle(p), nullptr, size.bytes());
}

void BM_Memcpy(benchmark::State& state, Size size) {
  const size_t bytes = size.bytes();
  const size_t pairs = std::max<size_t>(2, 4 * lastLevelCache() / (2 * bytes) + 1);
  std::vector<std::vector<uint8_t>> from(pairs, std::vector<uint8_t>(bytes, 1)), to(pairs, std::vector<uint8_t>(bytes));
  size_t next = 0;
  for (auto _ : state) {
    std::memcpy(to[next].data(), from[next].data(), bytes);
    benchmark::DoNotOptimize(to[next].data());
    benchmark::ClobberMemory();
    next = (next + 1) % pairs;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// SRC from a source of that layout into a destination of that layout, through an a8 mask when
// asked.
void pixmanSource(benchmark::State& state, Size size, pixman_format_code_t from, pixman_format_code_t to, bool masked) {
  const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
  std::vector<uint32_t> pixels(size.bytes() / 4, 0x00336699u);
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h, 0x80);
  pixman_image_t* source = pixman_image_create_bits(from, w, h, pixels.data(), w * 4);
  pixman_image_t* mask =
      masked ? pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(alpha.data()), w) : nullptr;
  for (auto _ : state) {
    pixman_image_t* dest = pixman_image_create_bits(to, w, h, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, source, mask, dest, 0, 0, 0, 0, 0, 0, w, h);
    benchmark::DoNotOptimize(pixman_image_get_data(dest));
    pixman_image_unref(dest);
  }
  pixman_image_unref(source);
  if (mask) pixman_image_unref(mask);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size.bytes()));
}

// The host's default layout is the little-endian word B G R X (b8g8r8x8); R, G, B, A in memory
// is a8b8g8r8, R, G, B bytes are b8g8r8.
void BM_PixmanMasked(benchmark::State& state, Size size) {
  pixmanSource(state, size, PIXMAN_b8g8r8x8, PIXMAN_a8b8g8r8, true);
}
void BM_PixmanOpaque(benchmark::State& state, Size size) {
  pixmanSource(state, size, PIXMAN_b8g8r8x8, PIXMAN_b8g8r8, false);
}
// pixman's own layouts, for which it has fast paths: what a tuned composition can reach.
void BM_PixmanMaskedNative(benchmark::State& state, Size size) {
  pixmanSource(state, size, PIXMAN_x8r8g8b8, PIXMAN_a8r8g8b8, true);
}

struct Variant {
  const char* name;
  void (*function)(benchmark::State&, Size);
};
enum { kMasked, kPixmanMasked, kOpaque, kPixmanOpaque, kPixmanNative, kCopy };
// In the order of the enumeration above.
const Variant kVariants[] = {
    {"masked", BM_Masked},
    {"pixman SRC a8 mask", BM_PixmanMasked},
    {"opaque", BM_Opaque},
    {"pixman SRC 24-bit", BM_PixmanOpaque},
    {"pixman SRC a8 mask, x8r8g8b8 to a8r8g8b8", BM_PixmanMaskedNative},
    {"memcpy", BM_Memcpy},
};

std::string runName(const Variant& v, const Size& size) { return std::string(v.name) + "/" + size.name(); }

// The console output, plus the medians (or, without repetitions, the single runs) for the ratios.
class RatioReporter : public MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nmedians in ms; ratios of the masked composition (A) and the opaque copy (E) to memcpy and\n"
        "to their pixman composite, and of A to pixman in its own layouts\n");
    std::printf("%-10s %8s %8s %8s %8s %8s %8s  %7s %8s %7s %8s %8s\n", "size", "masked", "pixmanA8", "opaque",
                "pixman24", "pxNative", "memcpy", "A/copy", "A/pixman", "E/copy", "E/pixman", "A/native");
    for (const Size& size : kSizes) {
      const double a = median(kMasked, size), pa = median(kPixmanMasked, size), e = median(kOpaque, size),
                   pe = median(kPixmanOpaque, size), native = median(kPixmanNative, size), copy = median(kCopy, size);
      if (!(copy > 0 && pa > 0 && pe > 0 && native > 0)) continue;
      std::printf("%-10s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f  %7.2f %8.2f %7.2f %8.2f %8.2f\n", size.name().c_str(), a,
                  pa, e, pe, native, copy, a / copy, a / pa, e / copy, e / pe, a / native);
    }
  }

 private:
  // In milliseconds, the unit every run reports in; 0 when not run.
  double median(int variant, const Size& size) const {
    return MedianReporter::median(runName(kVariants[variant], size));
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  AttachPluginToDesktopHost();
  for (const Size& size : kSizes) {
    for (const Variant& v : kVariants)
      benchmark::RegisterBenchmark(runName(v, size).c_str(), v.function, size)->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

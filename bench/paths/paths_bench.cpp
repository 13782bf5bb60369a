// Runs every benchmark of the hot paths in one process and prints, from the medians, the ratios
// each path is held to. Run pinned to one core with repetitions:
//   taskset -c 3 build/dev/bench/paths/bench_paths --benchmark_repetitions=5
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/paths/PathsBench.h"
#include "bench/support/DesktopHost.h"
#include "bench/support/MedianReporter.h"
#include "platform/Foundation.h"

namespace {

// A ratio of two medians: the time of `of` over the time of `to`, or its inverse for speeds.
struct Ratio {
  std::string label, of, to;
  bool speed;  // to / of: how many times as fast `of` runs
  double target;
};

std::vector<Ratio> ratios() {
  std::vector<Ratio> list;
  for (const PictureSize& size : kPictureSizes) {
    const std::string at = "/" + size.name();
    for (const char* set : {"reference", "sse2", "avx2"}) {
      const std::string masked = std::string("masked ") + set + at, opaque = std::string("opaque ") + set + at;
      const bool widest = std::string(set) == "avx2";
      const bool large = size.width == 3840;
      list.push_back({"masked " + std::string(set) + " vs stream" + at, masked, "stream" + at, true,
                      widest ? (large                ? 1.0
                                : size.width == 1920 ? 0.9
                                                     : 0)
                             : 0});
      list.push_back(
          {"masked " + std::string(set) + " vs pixman" + at, masked, "pixman masked" + at, true, widest ? 5.0 : 0});
      list.push_back(
          {"opaque " + std::string(set) + " vs stream" + at, opaque, "stream" + at, true, widest && large ? 0.9 : 0});
      list.push_back({"opaque " + std::string(set) + " vs pixman" + at, opaque, "pixman opaque" + at, true, 0});
    }
    list.push_back({"masked avx2 cached vs stream" + at, "masked avx2 cached" + at, "stream" + at, true, 0});
    list.push_back({"masked avx2 streaming vs stream" + at, "masked avx2 streaming" + at, "stream" + at, true, 0});
  }
  list.push_back(
      {"NewNSImage 3840x2160 over the composition", "NewNSImage masked/3840x2160", "masked avx2/3840x2160", false, 0});
  list.push_back({"Update 3840x2160 over the composition", "Update/3840x2160", "masked avx2/3840x2160", false, 1.5});
  list.push_back({"mouse moved over the bare handler", "mouse moved", "bare handler", false, 2.0});
  list.push_back({"the view's part over the bare handler", "mouse moved, view", "bare handler", false, 0});
  list.push_back({"cached entry call over a direct call", "cached entry call", "direct call", false, 1.2});
  return list;
}

// The console output, then the ratios of the medians (or, without repetitions, of the runs).
class RatioReporter : public MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nprocessor: %s\nratios of medians (speed: times as fast; cost: times as long); spread is the\n"
        "coefficient of variation of the repetitions of each side\n",
        ProcessorName().c_str());
    std::printf("%-46s %11s %6s %11s %6s %6s %s\n", "", "us", "cv", "us", "cv", "ratio", "target");
    for (const Ratio& r : ratios()) {
      const double of = median(r.of), to = median(r.to);
      if (!(of > 0 && to > 0)) continue;
      const double value = r.speed ? to / of : of / to;
      std::string target = "";
      if (r.target > 0) {
        const bool met = r.speed ? value >= r.target : value <= r.target;
        target =
            std::string(r.speed ? ">= " : "<= ") + std::to_string(r.target).substr(0, 3) + (met ? " met" : " NOT MET");
      }
      std::printf("%-46s %11.4f %5.1f%% %11.4f %5.1f%% %6.2f %s\n", r.label.c_str(), of, 100 * spread(r.of), to,
                  100 * spread(r.to), value, target.c_str());
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  AttachPluginToDesktopHost();
  RegisterKernelBenchmarks();
  RegisterUpdateBenchmarks();
  RegisterEventBenchmarks();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

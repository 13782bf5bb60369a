// Runs every benchmark of the hot paths in one process and prints, from the medians, the ratios
// each path is held to. Run pinned, with repetitions: to one core for the one-thread rows,
//   taskset -c 3 build/dev/bench/paths/bench_paths --benchmark_repetitions=5
// and to the cores the conversion may spread over for the rows over the cores and the scaling
// (the pool is sized by the processors the process may run on):
//   taskset -c 0-7 build/dev/bench/paths/bench_paths --benchmark_repetitions=5
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/paths/PathsBench.h"
#include "bench/support/DesktopHost.h"
#include "bench/support/MedianReporter.h"
#include "picture/PixelKernels.h"
#include "platform/Foundation.h"
#include "platform/testing/DispatchControl.h"

namespace {

// A ratio of medians: the time of `of` over the time of `to` (the sum of the medians it names),
// or its inverse for speeds.
struct Ratio {
  std::string label, of;
  std::vector<std::string> to;
  bool speed;  // to / of: how many times as fast `of` runs
  double target;
};

// The threads a conversion over the cores runs on: the pool's and the calling thread.
size_t conversionThreads() { return platform_testing::dispatchPoolThreads() + 1; }

// The names of the sets the processor runs, the widest (the one NewNSImage chooses) last.
std::vector<std::string> runnableSets() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kPixelKernelSetCount; ++i) {
    if (kPixelKernelSets[i]->available()) names.push_back(kPixelKernelSets[i]->name);
  }
  return names;
}

std::vector<Ratio> ratios() {
  std::vector<Ratio> list;
  const std::vector<std::string> sets = runnableSets();
  const std::string widest = sets.back();
  for (const PictureSize& size : kPictureSizes) {
    const std::string at = "/" + size.name();
    const bool large = size.width == 3840;
    for (const std::string& set : sets) {
      const std::string masked = "masked " + set + at, opaque = "opaque " + set + at;
      const bool targeted = set == widest && set != "reference";
      list.push_back({"masked " + set + " vs stream" + at,
                      masked,
                      {"stream" + at},
                      true,
                      targeted ? (large                ? 1.0
                                  : size.width == 1920 ? 0.9
                                                       : 0)
                               : 0});
      list.push_back({"masked " + set + " vs pixman" + at, masked, {"pixman masked" + at}, true, targeted ? 5.0 : 0});
      list.push_back({"opaque " + set + " vs stream" + at, opaque, {"stream" + at}, true, targeted && large ? 0.9 : 0});
      list.push_back({"opaque " + set + " vs pixman" + at, opaque, {"pixman opaque" + at}, true, 0});
    }
    // The bands over every core against the one thread; the two large sizes are held to their
    // targets only where there are four cores or more to spread over.
    const bool cores = conversionThreads() >= 4;
    const double bandsTarget = large ? (cores ? 0.5 : 0) : size.width == 1920 ? (cores ? 0.6 : 0) : 1.05;
    list.push_back({"masked " + widest + " over the cores vs one thread" + at,
                    "masked " + widest + " over the cores" + at,
                    {"masked " + widest + at},
                    false,
                    bandsTarget});
    list.push_back({"masked " + widest + " forced over the cores vs one thread" + at,
                    "masked " + widest + " forced over the cores" + at,
                    {"masked " + widest + at},
                    false,
                    0});
    list.push_back({"opaque " + widest + " over the cores vs one thread" + at,
                    "opaque " + widest + " over the cores" + at,
                    {"opaque " + widest + at},
                    false,
                    0});
    for (const char* stores : {" cached", " streaming"}) {
      const std::string name = "masked " + widest + stores;
      list.push_back({name + " vs stream" + at, name + at, {"stream" + at}, true, 0});
    }
  }
  for (size_t threads : ScalingThreads()) {
    const std::string by = " by " + std::to_string(threads);
    list.push_back({"masked " + widest + by + " vs stream" + by, "masked " + widest + by + "/3840x2160",
                    {"stream" + by + "/3840x2160"}, true, 0.8});
  }
  const std::string composition = "masked " + widest + "/3840x2160";
  list.push_back({"NewNSImage 3840x2160 over the composition", "NewNSImage masked/3840x2160", {composition}, false, 0});
  list.push_back({"Update 3840x2160 over the composition", "Update/3840x2160", {composition}, false, 0});
  // Update's floor: the conversion and the window's display of its image, each measured alone
  // on the same pictures and window, both over the cores. What Update adds beyond them (opening
  // the readers, the image's objects, the pool) is what the target bounds.
  list.push_back({"Update over NewNSImage plus the display", "Update/3840x2160",
                  {"NewNSImage masked/3840x2160", "display/3840x2160"}, false, 1.15});
  // The parts against the references from memory, as information: the Update reads the same
  // picture every time, which the caches partly keep, and its display moves channels.
  list.push_back({"display over a copy, over the cores", "display/3840x2160", {"copy over the cores/3840x2160"},
                  false, 0});
  list.push_back({"Update over the composition plus a copy, over the cores",
                  "Update/3840x2160",
                  {"masked " + widest + " over the cores/3840x2160", "copy over the cores/3840x2160"},
                  false,
                  0});
  list.push_back({"mouse moved over the bare handler", "mouse moved", {"bare handler"}, false, 0});
  list.push_back({"the view's part over the bare handler", "mouse moved, view", {"bare handler"}, false, 2.0});
  list.push_back({"cached entry call over a direct call", "cached entry call", {"direct call"}, false, 1.2});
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
    std::printf("threads: this process may run on %zu processors; a conversion over the cores uses them all\n",
                conversionThreads());
    std::string skipped;
    for (size_t threads : kScalingThreads) {
      if (threads > conversionThreads()) skipped += " " + std::to_string(threads);
    }
    if (!skipped.empty()) std::printf("scaling rows not measured (more threads than processors):%s\n", skipped.c_str());
    if (conversionThreads() < 4) std::printf("fewer than four processors: the large sizes over the cores untargeted\n");
    std::printf("%-46s %11s %6s %11s %6s %6s %s\n", "", "us", "cv", "us", "cv", "ratio", "target");
    for (const Ratio& r : ratios()) {
      const double of = median(r.of), to = sum(r.to);
      if (!(of > 0 && to > 0)) continue;
      const double value = r.speed ? to / of : of / to;
      std::string target = "";
      if (r.target > 0) {
        const bool met = r.speed ? value >= r.target : value <= r.target;
        char text[32];
        std::snprintf(text, sizeof text, "%s %.2f", r.speed ? ">=" : "<=", r.target);
        target = std::string(text) + (met ? " met" : " NOT MET");
      }
      std::printf("%-46s %11.4f %5.1f%% %11.4f %5.1f%% %6.2f %s\n", r.label.c_str(), of, 100 * spread(r.of), to,
                  100 * largestSpread(r.to), value, target.c_str());
    }
  }

 private:
  // The sum of the medians, 0 when one of them did not run.
  double sum(const std::vector<std::string>& names) const {
    double total = 0;
    for (const std::string& name : names) {
      if (!(median(name) > 0)) return 0;
      total += median(name);
    }
    return total;
  }
  // For a sum, the largest spread of its parts, which the sum's own spread does not exceed.
  double largestSpread(const std::vector<std::string>& names) const {
    double largest = 0;
    for (const std::string& name : names) largest = std::max(largest, spread(name));
    return largest;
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

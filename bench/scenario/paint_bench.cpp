// The shapes a scenario paints on host pictures (fill, rect, circle, gradient), on a 4096 x 4096
// desktop picture (a Core Graphics bitmap context) and a console one (a gd image), measured in
// the same run against memset of the picture's bytes. Each run paints alternately in two
// colours, so that every pixel really changes. The medians are printed with their ratios to
// memset at the end; run with --benchmark_repetitions=5. Target: a fill at most 3 times memset.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/DesktopHost.h"
#include "bench/support/MedianReporter.h"
#include "platform/Foundation.h"
#include "simhost/pictures/Pictures.h"
#include "tools/scenario/Drawing.h"

namespace {

// Measures one memset and every pairing of kShapes with kForms, then relates their medians. main
// registers each pairing under the name runName builds, and RatioReporter looks the medians up by
// that same name once all runs are over. BM_Paint makes its picture and both paints before the
// timed loop, so only the painting and its autorelease pool are measured.
constexpr int64_t kSide = 4096;
constexpr size_t kBytes = size_t(kSide) * kSide * 4;

using scenario::Paint;
using scenario::RGBAColour;

void BM_Memset(benchmark::State& state) {
  std::vector<uint8_t> bytes(kBytes, 1);
  int turn = 0;
  for (auto _ : state) {
    std::memset(bytes.data(), ++turn & 1 ? 0x40 : 0x80, kBytes);
    // Together with ClobberMemory this makes the bytes count as read, so the compiler cannot drop
    // the memset.
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

struct Shape {
  const char* name;
  Paint::Shape shape;
  std::vector<double> numbers;
  uint8_t alpha;
  bool across;
};
// The plain fill must stay first: Finalize takes kShapes[0] for the check against the target.
const Shape kShapes[] = {
    {"fill", Paint::Shape::Fill, {}, 255, false},
    {"fill half transparent", Paint::Shape::Fill, {}, 128, false},
    {"rect", Paint::Shape::Rect, {100, 100, 3896, 3896}, 255, false},
    {"circle", Paint::Shape::Circle, {2048, 2048, 2000}, 255, false},
    {"gradient down", Paint::Shape::Gradient, {}, 255, false},
    {"gradient across", Paint::Shape::Gradient, {}, 255, true},
};

void BM_Paint(benchmark::State& state, const Shape& shape, simhost::NativeForm form) {
  simhost::PictureOptions options;
  options.width = options.height = kSide;
  options.form = form;
  simhost::Value picture = simhost::newPicture(options);
  Paint paints[2];
  // The two paints differ only in colour: red goes from 20 to 200 and blue from 220 to 30, while
  // green stays 90. A gradient's second colour changes in red alone, from 250 to 10.
  for (int i = 0; i < 2; ++i) {
    paints[i].shape = shape.shape;
    paints[i].numbers = shape.numbers;
    paints[i].colour = RGBAColour{uint8_t(i ? 200 : 20), 90, uint8_t(i ? 30 : 220), shape.alpha};
    paints[i].second = RGBAColour{uint8_t(i ? 10 : 250), 160, 70, shape.alpha};
    paints[i].across = shape.across;
  }
  int turn = 0;
  for (auto _ : state) {
    NSAutoreleasePoolScope pool;
    // turn is raised before it is tested, so the first iteration uses paints[1], the second
    // paints[0], and so on.
    scenario::paintPicture(picture, paints[++turn & 1]);
    benchmark::ClobberMemory();
  }
  // Counts the whole picture whatever area the shape covers, the same 4096 * 4096 * 4 bytes as
  // memset.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

struct Form {
  const char* name;
  simhost::NativeForm form;
};
const Form kForms[] = {{"cg", simhost::NativeForm::CGContext}, {"gd", simhost::NativeForm::GDTrueColor}};

std::string runName(const Shape& shape, const Form& form) { return std::string(shape.name) + " " + form.name; }

class RatioReporter : public MedianReporter {
 public:
  // The base class finishes its own output first, so the ratios follow the table. The figures
  // print as milliseconds because main registers every benchmark with that unit.
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double memset = median("memset");
    std::printf("\n%s\nmedians in ms of a 4096 x 4096 picture; ratio: times memset of its 64 MiB\n",
                ProcessorName().c_str());
    std::printf("%-28s %9s %7s %6s\n", "", "median", "ratio", "cv");
    // The spread is a fraction, so 0.012 prints as 1.2%. Without repetitions there is none and the
    // column shows 0.0%.
    std::printf("%-28s %9.3f %7s %5.1f%%\n", "memset", memset, "1.00", 100 * spread("memset"));
    for (const Form& form : kForms) {
      for (const Shape& shape : kShapes) {
        const std::string name = runName(shape, form);
        // A benchmark left out by a filter has the median 0; skipping it also keeps the division
        // below from dividing by zero.
        if (!(memset > 0 && median(name) > 0)) continue;
        std::printf("%-28s %9.3f %7.2f %5.1f%%\n", name.c_str(), median(name), median(name) / memset,
                    100 * spread(name));
      }
    }
    for (const Form& form : kForms) {
      const std::string fill = runName(kShapes[0], form);
      if (memset > 0 && median(fill) > 0)
        std::printf("%s over memset %.2f (target at most 3): %s\n", fill.c_str(), median(fill) / memset,
                    median(fill) / memset <= 3 ? "met" : "NOT MET");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Comes after the argument check, so an unknown option ends the program before the plugin is
  // attached.
  AttachPluginToDesktopHost();
  benchmark::RegisterBenchmark("memset", BM_Memset)->Unit(benchmark::kMillisecond);
  for (const Form& form : kForms) {
    for (const Shape& shape : kShapes)
      benchmark::RegisterBenchmark(runName(shape, form).c_str(), BM_Paint, shape, form.form)
          ->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

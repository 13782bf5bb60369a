// What a message costs: the same answer (a counter read from the object and incremented) got by
// a message sent through the bindings' glue to a method of a class made with the runtime API,
// by a direct call of a function that is not inlined, and by a virtual call; and NSString's
// length through its binding. The medians are printed with their ratios to the direct and the
// virtual call at the end; run with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/support/MedianReporter.h"
#include "platform/foundation/NSString.h"
#include "platform/objc/NSObjectPrivate.h"

using runtime_class::Function;

namespace {

struct Counter {
  long value = 0;
};

__attribute__((noinline)) long nextDirect(Counter* counter) { return ++counter->value; }

class Counting {
 public:
  virtual ~Counting() = default;
  virtual long next() = 0;
};
class CountingImpl final : public Counting {
 public:
  long next() override { return ++counter_.value; }

 private:
  Counter counter_;
};
// A second implementation, chosen by a value the compiler cannot know, so that the call is not
// devirtualised.
class CountingTwice final : public Counting {
 public:
  long next() override { return value_ += 2; }

 private:
  long value_ = 0;
};
volatile bool countTwice = false;
Counting* newCounting() {
  if (countTwice) return new CountingTwice();
  return new CountingImpl();
}

constinit const IvarState<Counter> kCounterState("CounterQLXBench");
long nextByMessage(id self, SEL) { return ++kCounterState.of(self).value; }
id initCounter(id self, SEL) {
  kCounterState.build(self);
  return self;
}
void deallocCounter(id self, SEL) {
  kCounterState.destroy(self);
  objc::sendSuper<void>(NSObject::class_(), self, OBJC_SEL("dealloc"));
}

NSObject* newMessageCounter() {
  static const Class cls = kCounterState.makeClass(
      NSObject::class_(),
      {Function<&initCounter>("init"), Function<&nextByMessage>("next"), Function<&deallocCounter>("dealloc")});
  return static_cast<NSObject*>(objc::sendClass<id>(cls, OBJC_SEL("alloc")))->init();
}

void BM_Message(benchmark::State& state) {
  NSObject* counter = newMessageCounter();
  for (auto _ : state) benchmark::DoNotOptimize(objc::send<long>(counter, OBJC_SEL("next")));
  counter->release();
}

void BM_DirectCall(benchmark::State& state) {
  Counter counter;
  for (auto _ : state) benchmark::DoNotOptimize(nextDirect(&counter));
}

void BM_VirtualCall(benchmark::State& state) {
  Counting* counting = newCounting();
  for (auto _ : state) benchmark::DoNotOptimize(counting->next());
  delete counting;
}

void BM_NSStringLength(benchmark::State& state) {
  NSString* text = NSString::alloc()->initWithUTF8String("overlay");
  for (auto _ : state) benchmark::DoNotOptimize(text->length());
  text->release();
}

BENCHMARK(BM_Message);
BENCHMARK(BM_DirectCall);
BENCHMARK(BM_VirtualCall);
BENCHMARK(BM_NSStringLength);

// Prints the runs as the console does, then the medians (or single runs) in nanoseconds with
// their ratios.
class RatioReporter : public MedianReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double direct = median("BM_DirectCall"), virtualCall = median("BM_VirtualCall");
    if (!(direct > 0 && virtualCall > 0)) return;
    std::printf("\n%-18s %8s %9s %10s\n", "call", "ns", "/direct", "/virtual");
    for (const char* name : {"BM_Message", "BM_NSStringLength", "BM_VirtualCall", "BM_DirectCall"}) {
      const double t = median(name);
      std::printf("%-18s %8.2f %9.2f %10.2f\n", name, t, t / direct, t / virtualCall);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

// The benchmark program of the plugin's hot paths: what every part registers, and the sizes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct PictureSize {
  size_t width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
  size_t pixels() const { return width * height; }
};
constexpr PictureSize kPictureSizes[] = {{256, 256}, {1920, 1080}, {3840, 2160}};

// The heap allocations of the process so far (the C library's functions, which operator new
// calls, are counted).
size_t AllocationCount();

// The thread counts of the scaling rows, and those of them that this process can run: at most
// the processors it may run on.
constexpr size_t kScalingThreads[] = {1, 2, 4, 8};
std::vector<size_t> ScalingThreads();

// A benchmark with the given name, timed in microseconds.
template <class... Args>
void RegisterPathBenchmark(const std::string& name, void (*function)(benchmark::State&, Args...), Args... args) {
  benchmark::RegisterBenchmark(name.c_str(), function, args...)->Unit(benchmark::kMicrosecond);
}

void RegisterKernelBenchmarks();
void RegisterUpdateBenchmarks();
void RegisterEventBenchmarks();

// The console reporter of the benchmark programs: prints the runs as the console does and keeps,
// per benchmark name, the median of its repetitions (or the time of its one run, without
// repetitions) and the coefficient of variation, so that a program can print the ratios of one
// run after its table. Times are in each benchmark's own unit.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians_[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "cv") {
        spread_[name] = run.real_accumulated_time;
      } else if (run.run_type == Run::RT_Iteration) {
        medians_.emplace(name, run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  // 0 for a benchmark that did not run.
  double median(const std::string& name) const {
    auto found = medians_.find(name);
    return found == medians_.end() ? 0 : found->second;
  }
  double spread(const std::string& name) const {
    auto found = spread_.find(name);
    return found == spread_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> medians_, spread_;
};

// The processor's model name, for the figures a program prints.
inline std::string ProcessorName() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

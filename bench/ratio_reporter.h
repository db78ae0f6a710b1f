// A console reporter that also keeps each benchmark's time, so that a
// benchmark can be given against its memcpy at the end: with repetitions,
// the fastest run, the figure least disturbed by other work on the machine,
// and the slowest, for the spread.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Statistics for ComputeStatistics("min", Fastest) and ("max", Slowest).
inline double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
inline double Slowest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // The name as registered, without the repetitions a benchmark may set itself.
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                times_[name] = slowest_[name] = r.GetAdjustedRealTime();
            if (r.run_type != Run::RT_Aggregate) continue;
            if (r.aggregate_name == "min") times_[name] = r.GetAdjustedRealTime();
            if (r.aggregate_name == "max") slowest_[name] = r.GetAdjustedRealTime();
        }
    }
    // The fastest run; 0 for a benchmark that did not run.
    double time(const std::string& name) const { return Find(times_, name); }
    // The slowest run over the fastest, less one: 0.05 for 5 %.
    double spread(const std::string& name) const {
        const double fastest = time(name);
        return fastest > 0 ? Find(slowest_, name) / fastest - 1 : 0;
    }

private:
    static double Find(const std::map<std::string, double>& m, const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }
    std::map<std::string, double> times_;
    std::map<std::string, double> slowest_;
};

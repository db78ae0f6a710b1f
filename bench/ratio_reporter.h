// A console reporter that also keeps each benchmark's time and counters, so
// that a benchmark can be given against its memcpy at the end: with
// repetitions, those of the "min" statistic, the figures least disturbed by
// other work on the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool fastest = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
            if (fastest || (r.run_type == Run::RT_Iteration && r.repetitions <= 1)) {
                times_[r.run_name.str()] = r.GetAdjustedRealTime();
                for (const auto& [key, counter] : r.counters) counters_[r.run_name.str() + "/" + key] = counter.value;
            }
        }
    }
    double time(const std::string& name) const { return Find(times_, name); }
    // A user counter of the benchmark, as kept with its time.
    double counter(const std::string& name, const std::string& key) const { return Find(counters_, name + "/" + key); }

private:
    static double Find(const std::map<std::string, double>& m, const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_;
};

// A console reporter that also keeps each benchmark's time, so that a
// benchmark can be given against its memcpy at the end: with repetitions,
// the fastest run, the figure least disturbed by other work on the machine.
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
            if (fastest || (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
                times_[r.run_name.str()] = r.GetAdjustedRealTime();
        }
    }
    double time(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times_;
};

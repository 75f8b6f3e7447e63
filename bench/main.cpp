// The benchmarks, each printed with its ratio to the baseline it names, then the limits.
//
//     build/dice-race-bench [--benchmark_filter=REGEX] [other Google Benchmark flags]
//
// The baselines run first, so that every figure after them can be read against them.
#include "bench/beside.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

namespace bench {

namespace {

struct Reading {
    std::string name, baseline;
    Limit limit;
};

// A function-local static, since the Beside calls of other files run while namespace-scope objects
// are still being initialised: the first call builds the vector, in whatever order the files come.
std::vector<Reading>& Readings() {
    static std::vector<Reading> readings;
    return readings;
}

// The reading that names this benchmark most closely, or the default one.
Reading ReadingOf(const std::string& run) {
    Reading best{run, MemsetScreen12, {}};
    std::size_t best_length = 0;
    for (const Reading& r : Readings()) {
        // The slash lets "BM_Frame/title_heaviest" claim
        // "BM_Frame/title_heaviest/iterations:40/manual_time", while "BM_PAINT/whole_screen" does
        // not claim "BM_PAINT/whole_screen_other_border". Of several matches the longest name
        // wins, and of equal names the first registered.
        const bool named = run == r.name || run.starts_with(r.name + "/");
        if (named && r.name.size() > best_length) {
            best = r;
            best_length = r.name.size();
        }
    }
    return best;
}

std::string Seconds(double s) {
    char text[32];
    if (s >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    else if (s >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f us", s * 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f ns", s * 1e9);
    return text;
}

std::string Ratio(double r) {
    char text[32];
    // Small ratios get more decimals: 0.03125 keeps four, 2.5 prints as "2.50" and 250 as "250".
    std::snprintf(text, sizeof text, r >= 100 ? "%.0f" : r >= 1 ? "%.2f" : "%.4f", r);
    return text;
}

// The console report, each line labelled with its ratio, and a table of the readings at the end.
class BesideReporter final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> labelled = runs;
        for (Run& run : labelled) {
            // Failed runs and aggregates go to the console unlabelled and get no row; a run of
            // zero iterations would divide by zero below.
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            // The accumulated time is the sum over all iterations, in seconds; under UseManualTime
            // it is the sum of the times the benchmark set itself.
            const double seconds = run.real_accumulated_time / double(run.iterations);
            // The same prefix main selects for its first pass. A baseline that runs again replaces
            // its earlier figure.
            if (name.starts_with("BM_Mem")) {
                baselines_[name] = seconds;
                continue;
            }
            const Reading reading = ReadingOf(name);
            const auto baseline = baselines_.find(reading.baseline);
            // Without its baseline measured a figure has no ratio, so it gets neither label nor
            // row, and its limit is not counted.
            if (baseline == baselines_.end()) continue;
            const double ratio = seconds / baseline->second;
            const std::string own = run.report_label;
            // Drops "BM_", giving a label such as "1.50 x Memset/640/480". A baseline name must
            // have at least three characters, or substr throws.
            run.report_label = Ratio(ratio) + " x " + reading.baseline.substr(3);
            if (!own.empty()) run.report_label += " (" + own + ")";
            rows_.push_back({name.substr(0, name.find("/iterations:")), seconds, reading, ratio});
        }
        ConsoleReporter::ReportRuns(labelled);
    }

    // Each figure beside its baseline, and whether it keeps its limit.
    void table() const {
        std::printf("\n%-44s %12s %10s  %-16s %s\n", "benchmark", "time", "ratio", "baseline",
                    "limit");
        int missed = 0;
        for (const Row& row : rows_) {
            std::string limit;
            // Stays true for a row without limits, so such a row never counts as missed.
            bool kept = true;
            if (row.reading.limit.ratio > 0) {
                limit = "<= " + Ratio(row.reading.limit.ratio) + " x";
                // The ratio may equal its limit, but the time below must stay strictly under its
                // own; a row with both has to keep both.
                kept = row.ratio <= row.reading.limit.ratio;
            }
            if (row.reading.limit.seconds > 0) {
                limit += (limit.empty() ? "< " : ", < ") + Seconds(row.reading.limit.seconds);
                kept = kept && row.seconds < row.reading.limit.seconds;
            }
            if (!limit.empty()) limit += kept ? "  kept" : "  MISSED";
            missed += kept ? 0 : 1;
            std::printf("%-44s %12s %10s  %-16s %s\n", row.name.c_str(),
                        Seconds(row.seconds).c_str(), Ratio(row.ratio).c_str(),
                        row.reading.baseline.substr(3).c_str(), limit.c_str());
        }
        for (const auto& [name, seconds] : baselines_)
            std::printf("%-44s %12s\n", name.c_str(), Seconds(seconds).c_str());
        std::printf("%d limit%s missed\n", missed, missed == 1 ? "" : "s");
    }

  private:
    struct Row {
        std::string name;
        double seconds;
        Reading reading;
        double ratio;
    };
    std::map<std::string, double> baselines_;
    std::vector<Row> rows_;
};

} // namespace

bool Beside(std::string name, std::string baseline, Limit limit) {
    Readings().push_back({std::move(name), std::move(baseline), limit});
    return true;
}

} // namespace bench

int main(int argc, char** argv) {
    // Removes the flags the library knows from argv, so what is left is unrecognised; the filter
    // can be read only after this.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::string filter = benchmark::GetBenchmarkFilter();
    bench::BesideReporter reporter;
    // The explicit pattern overrides the command line's filter, so the baselines run whatever was
    // asked for. Both passes share one reporter, which carries the baseline times into the second.
    benchmark::RunSpecifiedBenchmarks(&reporter, "^BM_Mem");
    // A leading "-" negates the pattern: everything but the baselines. A filter from the user is
    // passed on as it is.
    benchmark::RunSpecifiedBenchmarks(&reporter, filter.empty() || filter == "." || filter == "all"
                                                     ? std::string("-^BM_Mem")
                                                     : filter);
    reporter.table();
    benchmark::Shutdown();
    // Missed limits are only reported; they do not change the exit code.
    return 0;
}

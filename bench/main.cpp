// Runs every benchmark, then prints each performance figure side by side with its bound.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One bounded figure: which counter of which run to look up, how to label it, and what limit it is
// held to. Both lookup strings must match what the benchmarks register and store in their
// counters, since a mismatch shows up only as "not measured".
struct Figure {
    const char* benchmark;  // the run's name, as Google Benchmark reports it
    const char* counter;
    const char* what;
    double bound;
    bool below;  // the figure must stay under the bound (else: at most the bound)
};

// Rows print in this order, and only counters listed here affect the exit status. A benchmark with
// two bounded counters takes two rows.
const std::vector<Figure> kFigures = {
    {"BM_StartupToFirstScreen", "first_screen_ms", "start-up to the first screen (ms)", 200, false},
    {"BM_StartupToFirstScreen", "peak_mib", "peak memory (MiB)", 16, false},
    {"BM_ImportOneMebibytePlan", "peak_mib", "peak memory, importing a 1 MiB plan (MiB)", 16,
     false},
    {"BM_ImportOneMebibyteOfBlankLines", "peak_mib",
     "peak memory, importing a 1 MiB plan of blank lines (MiB)", 16, false},
    {"BM_ImportOversizedPlan", "peak_mib", "peak memory, refusing a 100 MiB plan (MiB)", 16, false},
    {"BM_MenuMoveBytes", "bytes_per_move", "bytes to the terminal per menu move", 200, false},
    {"BM_LinkAt9600/read:0/adapter:0", "ratio", "programming, pty: time / (line + pauses)", 1.05,
     false},
    {"BM_LinkAt9600/read:0/adapter:1", "ratio", "programming, USB adapter: time / (line + pauses)",
     1.05, false},
    {"BM_LinkAt9600/read:1/adapter:0", "ratio", "reading, pty: time / (line + pauses)", 1.05,
     false},
    {"BM_LinkAt9600/read:1/adapter:1", "ratio", "reading, USB adapter: time / (line + pauses)",
     1.05, false},
    {"BM_CpuWhileGreeting", "cpu_share", "share of a core while greeting a silent radio", 0.001,
     true},
    {"BM_CpuWhileWaiting", "cpu_share", "share of a core while waiting for a record", 0.01, true},
    {"BM_SeveralPortsAt9600", "ratio", "4 radios at once, USB adapters: time / one radio's", 1.10,
     false},
    {"BM_SeveralPortsAt9600", "cpu_share", "share of a core programming 4 radios at once", 0.05,
     true},
    {"BM_NetworkPortAt9600", "ratio", "programming through ser2net on loopback / directly", 1.05,
     false},
    {"BM_NetworkPortAt9600", "extra_per_rtt",
     "relay 10 ms each way: extra time per line / round trip", 1.10, false},
};

class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    // The base class call keeps the usual console output; without it the runs would be recorded
    // but not shown.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            for (const auto& [name, counter] : run.counters) {
                // The key joins run name and counter name with a bar, as in
                // "BM_CpuWhileGreeting/...|cpu_share". A later run with the same name replaces the
                // earlier value.
                values[run.benchmark_name() + "|" + name] = counter.value;
            }
        }
    }
    std::map<std::string, double> values;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-58s %12s %10s  %s\n", "figure", "measured", "bound", "");
    bool allWithin = true;
    for (const Figure& figure : kFigures) {
        std::string key;
        for (const auto& [name, value] : reporter.values) {
            // The run name is matched as a prefix because the library appends settings such as
            // "/iterations:1" to it. The counter must match whole, so "ratio" does not pick up
            // another counter.
            if (name.rfind(std::string(figure.benchmark), 0) == 0 &&
                name.substr(name.find('|') + 1) == figure.counter) {
                key = name;
                break;
            }
        }
        // A figure without a value, for instance because a filter left its benchmark out, counts
        // as a failure.
        if (key.empty()) {
            std::printf("%-58s %12s %10g  not measured\n", figure.what, "-", figure.bound);
            allWithin = false;
            continue;
        }
        const double value = reporter.values[key];
        // A value equal to its bound differs by kind: a ratio of exactly 1.05 against 1.05 is ok,
        // while a cpu_share of exactly 0.05 against 0.05 is OVER. A NaN fails both comparisons.
        const bool within = figure.below ? value < figure.bound : value <= figure.bound;
        allWithin = allWithin && within;
        std::printf("%-58s %12.4g %10g  %s\n", figure.what, value, figure.bound,
                    within ? "ok" : "OVER");
    }
    // The exit status lets a script detect a missed bound.
    return allWithin ? 0 : 1;
}

// The real program importing a channel plan as large as it accepts (1 MiB): the most memory it
// holds, as the kernel counts it for the child process. A plan is read whole, so the bound on
// the text is what keeps this figure small; its rows are taken one at a time, so a plan of
// blank lines costs no more than its text. The last run is a file over the bound, refused.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// 99 channel rows, each with a long note in a column the import ignores, to `size` bytes.
std::string Plan(std::size_t size) {
    std::string text = "canal;tx_mhz;rx_mhz;note\r\n";
    const std::size_t row = (size - text.size()) / 99;
    for (int n = 1; n <= 99; ++n) {
        std::string line = std::to_string(n) + ";145,0125;145,6125;";
        line.resize(row - 2, 'x');
        text += line + "\r\n";
    }
    text.resize(size, ' ');
    return text;
}

// A heading, blank lines to `size` bytes, and one channel row.
std::string BlankLinesPlan(std::size_t size) {
    const std::string heading = "canal;tx_mhz;rx_mhz\r\n";
    const std::string row = "1;145,0125;145,6125\r\n";
    std::string text = heading;
    while (text.size() + 2 + row.size() <= size) text += "\r\n";
    return text + row;
}

// Peak memory (MiB) of `tr8 channels import`, or -1 when it could not run.
double ImportPeakMiB(const fs::path& csv, const fs::path& out, int& exitCode) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        const std::string config = std::string(TR8_SOURCE_DIR) + "/data/PROGDEF.TR8";
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(TR8_BINARY, "tr8", "channels", "import", config.c_str(), csv.c_str(), out.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return -1;
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The plan is made and written before the program starts, and is gone from this process by then:
// a child starts with its parent's memory counted as its own.
void ImportOf(benchmark::State& state, std::string (*plan)(std::size_t), std::size_t size,
              int expectedCode) {
    const fs::path dir =
        fs::temp_directory_path() / ("tr8-import-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path csv = dir / "plan.csv";
    std::ofstream(csv, std::ios::binary) << plan(size);
    double worst = 0;
    for (auto _ : state) {
        int code = -1;
        const double peak = ImportPeakMiB(csv, dir / "OUT.TR8", code);
        if (peak < 0 || code != expectedCode) {
            state.SkipWithError("the import did not end as expected");
            break;
        }
        worst = std::max(worst, peak);
    }
    state.counters["peak_mib"] = worst;
    fs::remove_all(dir);
}

void BM_ImportOneMebibytePlan(benchmark::State& state) {
    ImportOf(state, &Plan, tr8::platform::kTextInputLimit, 0);
}
BENCHMARK(BM_ImportOneMebibytePlan)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportOneMebibyteOfBlankLines(benchmark::State& state) {
    ImportOf(state, &BlankLinesPlan, tr8::platform::kTextInputLimit, 0);
}
BENCHMARK(BM_ImportOneMebibyteOfBlankLines)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportOversizedPlan(benchmark::State& state) {
    ImportOf(state, &Plan, 100 * tr8::platform::kTextInputLimit, 1);
}
BENCHMARK(BM_ImportOversizedPlan)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

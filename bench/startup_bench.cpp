// The real program on a pseudo-terminal: the time from its start to the first screen it shows
// (the preliminary help), and the most memory it holds on its way to the menu bar.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

struct Run {
    double firstScreenMs = -1;
    double peakMiB = -1;
};

// Reads what the program sends until `marker` shows or the deadline passes.
bool ReadUntil(int fd, std::string& seen, const std::string& marker, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (seen.find(marker) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

Run StartOnce() {
    Run run;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return run;
    if (child == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::execl(TR8_BINARY, "tr8", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    // "AIDE" is the title of the preliminary help: the first screen a user sees.
    if (ReadUntil(master, seen, "AIDE", 5000)) {
        run.firstScreenMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // A lost Enter shows below as a time-out waiting for the menu bar.
        [[maybe_unused]] const ssize_t sent = ::write(master, "\r", 1);
        ReadUntil(master, seen, "Sortie", 5000);
    }
    ::kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    // Drain the terminal so the program's last writes never block its exit.
    for (int i = 0; i < 100 && ::wait4(child, &status, WNOHANG, &usage) == 0; ++i) {
        std::string rest;
        ReadUntil(master, rest, "\x01", 20);
    }
    ::close(master);
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return run;
}

void BM_StartupToFirstScreen(benchmark::State& state) {
    double worstMs = 0;
    double worstMiB = 0;
    for (auto _ : state) {
        const Run run = StartOnce();
        if (run.firstScreenMs < 0) {
            state.SkipWithError("the program showed no screen");
            return;
        }
        worstMs = std::max(worstMs, run.firstScreenMs);
        worstMiB = std::max(worstMiB, run.peakMiB);
        state.SetIterationTime(run.firstScreenMs / 1000.0);
    }
    state.counters["first_screen_ms"] = worstMs;
    state.counters["peak_mib"] = worstMiB;
}
BENCHMARK(BM_StartupToFirstScreen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The radio link's costs: a whole programming and a whole reading against the simulated radio on
// a pseudo-terminal paced at 9600 bit/s, set against the time their bytes need on the line plus
// the fixed pauses of the exchange, once over the plain pseudo-terminal and once through a model
// of a common USB serial adapter (which charges what a pseudo-terminal hides); and the processor
// time used while the exchange waits for a radio that does not answer.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file.h"
#include "cpu_time.h"
#include "link/radio_exchange.h"
#include "platform/serial_device.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/serial_ops.h"

using namespace tr8;
using tr8::bench::CpuSeconds;

namespace {

// Start bit, eight data bits, stop bit.
constexpr double kByteSeconds = 10.0 / 9600.0;
// Waits of a programming that the line time does not cover: the first 100 ms slice of the wait
// after "FIN", within which its reply comes. A reading has none: every wait of it ends when the
// line it waits for is in.
constexpr double kProgrammingPauseSeconds = 0.100;
constexpr double kReadingPauseSeconds = 0.0;

struct PtyBench {
    explicit PtyBench(radiosim::SimFaults faults,
                      platform::SerialOps& ops = platform::SystemSerialOps())
        : radio(faults), pty(radio) {
        if (const std::string error = pty.Start(); !error.empty()) throw std::runtime_error(error);
        port = std::make_unique<link::SerialPort>(link::DeviceLine::Fixed(pty.SlavePath(), ops));
    }
    ~PtyBench() {
        port.reset();
        pty.Stop();
    }
    radiosim::RadioSim radio;
    radiosim::PtyRadio pty;
    std::unique_ptr<link::SerialPort> port;
    link::SystemLinkClock clock;
    link::NoKeys keys;
    link::NoView view;
};

// A whole programming (range 0: 0) or reading (1) of the image at 9600 bit/s, over the plain
// pseudo-terminal (range 1: 0), through the USB adapter model (1), or through an adapter whose
// driver does not take the request for low latency (2: shown, not bounded).
void BM_LinkAt9600(benchmark::State& state) {
    const bool programming = state.range(0) == 0;
    testing::UsbAdapterModel adapter(state.range(1) != 2);
    radiosim::SimFaults faults;
    faults.paced = true;
    PtyBench bench(faults, state.range(1) != 0 ? static_cast<platform::SerialOps&>(adapter)
                                               : platform::SystemSerialOps());
    link::RadioExchange exchange(*bench.port, bench.clock, bench.keys, bench.view);
    if (!exchange.ConnectRadio().Ok()) {
        state.SkipWithError("no connection");
        return;
    }
    link::RadioImage image{};
    for (std::size_t w = 0; w < image.size(); ++w) image[w] = static_cast<std::uint16_t>(w * 31);
    double ratio = 0;
    double lineSeconds = 0;
    double elapsedSeconds = 0;
    for (auto _ : state) {
        const auto bytesBefore = bench.port->BytesSent() + bench.port->BytesDelivered();
        const auto start = std::chrono::steady_clock::now();
        link::RadioImage back{};
        const link::LinkResult result =
            programming ? exchange.ProgramRadio(image) : exchange.ReadRadio(back);
        const auto end = std::chrono::steady_clock::now();
        if (!result.Ok()) {
            state.SkipWithError("exchange failed");
            return;
        }
        const auto bytes = bench.port->BytesSent() + bench.port->BytesDelivered() - bytesBefore;
        lineSeconds = static_cast<double>(bytes) * kByteSeconds;
        elapsedSeconds = std::chrono::duration<double>(end - start).count();
        ratio = elapsedSeconds /
                (lineSeconds + (programming ? kProgrammingPauseSeconds : kReadingPauseSeconds));
        state.SetIterationTime(elapsedSeconds);
    }
    state.counters["line_s"] = lineSeconds;
    state.counters["elapsed_s"] = elapsedSeconds;
    // At most 1.05: the time taken over the line time plus the fixed pauses.
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_LinkAt9600)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"read", "adapter"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The program itself, `tr8 program`, greeting a silent radio for `seconds`: its processor time
// and its wall time, from its start to its end. False when it could not be run.
bool GreetSilentRadio(const std::string& device, const std::filesystem::path& file, int seconds,
                      double& cpu, double& wall) {
    const std::filesystem::path home = file.parent_path();
    std::vector<std::string> args = {TR8_BINARY, "program", file.string(),          "--port",
                                     device,     "--wait",  std::to_string(seconds)};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string dataHome = "XDG_DATA_HOME=" + home.string();
    char* envp[] = {dataHome.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, TR8_BINARY, &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds_of = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    cpu = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    return true;
}

// Processor time over wall time of the program greeting a silent radio, ten greetings a second:
// the difference between a run of 11 seconds of greetings and one of 1 second, so that what the
// start and the end cost falls out. The simulated radio runs in this process, not in the
// program's.
void BM_CpuWhileGreeting(benchmark::State& state) {
    radiosim::SimFaults faults;
    faults.silent = true;
    radiosim::RadioSim radio(faults);
    radiosim::PtyRadio pty(radio);
    if (const std::string error = pty.Start(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tr8-bench-greeting-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "RADIO.TR8";
    if (!config::WriteImageFile(file, config::Image{})) {
        state.SkipWithError("cannot write the configuration");
        return;
    }
    double share = 0;
    for (auto _ : state) {
        double shortCpu = 0, shortWall = 0, longCpu = 0, longWall = 0;
        if (!GreetSilentRadio(pty.SlavePath(), file, 1, shortCpu, shortWall) ||
            !GreetSilentRadio(pty.SlavePath(), file, 11, longCpu, longWall)) {
            state.SkipWithError("the program could not be run");
            break;
        }
        share = (longCpu - shortCpu) / (longWall - shortWall);
        state.SetIterationTime(longWall);
    }
    std::filesystem::remove_all(dir);
    // Below 0.001: one write per greeting, no settings per line, every wait blocks.
    state.counters["cpu_share"] = share;
}
BENCHMARK(BM_CpuWhileGreeting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A keyboard on which Esc is pressed after a while, from another thread.
class LateEsc final : public link::KeyHook {
  public:
    explicit LateEsc(std::chrono::milliseconds after) {
        thread_ = std::thread([this, after] {
            std::this_thread::sleep_for(after);
            pressed_ = true;
            signal_.Notify();
        });
    }
    ~LateEsc() override { thread_.join(); }
    int WaitFd() const override { return signal_.Fd(); }
    bool KeyWaiting() override { return pressed_ && !read_; }
    std::uint8_t ReadKey() override {
        read_ = true;
        return link::kEscKey;
    }
    void FlushKeys() override {}

  private:
    platform::WakeSignal signal_;
    std::atomic<bool> pressed_{false};
    bool read_ = false;
    std::thread thread_;
};

// Processor time over wall time while the exchange waits for a record's reply, which has no
// time limit, from a radio that has fallen silent. The simulated radio runs in this process and
// is counted too.
void BM_CpuWhileWaiting(benchmark::State& state) {
    radiosim::SimFaults faults;
    faults.silentFromRecord = 3;
    PtyBench bench(faults);
    double share = 0;
    for (auto _ : state) {
        LateEsc keys(std::chrono::milliseconds(3000));
        link::RadioExchange exchange(*bench.port, bench.clock, keys, bench.view);
        if (!exchange.ConnectRadio().Ok()) {
            state.SkipWithError("no connection");
            return;
        }
        const double cpuBefore = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const link::LinkResult result = exchange.ProgramRadio(link::RadioImage{});
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.status != link::LinkStatus::Abandoned) {
            state.SkipWithError("the wait did not end by Esc");
            return;
        }
        share = (CpuSeconds() - cpuBefore) / wall;
        state.SetIterationTime(wall);
    }
    // Below 0.01: every wait blocks.
    state.counters["cpu_share"] = share;
}
BENCHMARK(BM_CpuWhileWaiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

// The radio link's costs: a whole programming against the simulated radio on a pseudo-terminal
// paced at 9600 bit/s, set against the time its bytes need on the line plus the fixed delays of
// the exchange; and the processor time used while the exchange waits for a radio that does not
// answer.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "link/radio_exchange.h"
#include "platform/serial_device.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"

using namespace tr8;

namespace {

// Start bit, eight data bits, stop bit.
constexpr double kByteSeconds = 10.0 / 9600.0;
// Waits of a programming that the line time does not cover: the reply to "PROG" is allowed
// 40 ms, and the reply to "FIN" comes within the first 100 ms slice of its wait.
constexpr double kFixedDelaySeconds = 0.040 + 0.100;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct PtyBench {
    explicit PtyBench(radiosim::SimFaults faults) : radio(faults), pty(radio) {
        if (const std::string error = pty.Start(); !error.empty()) throw std::runtime_error(error);
        port = std::make_unique<link::SerialPort>(link::DeviceLine::Fixed(pty.SlavePath()));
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

void BM_ProgrammingAt9600(benchmark::State& state) {
    radiosim::SimFaults faults;
    faults.paced = true;
    PtyBench bench(faults);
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
        const link::LinkResult result = exchange.ProgramRadio(image);
        const auto end = std::chrono::steady_clock::now();
        if (!result.Ok()) {
            state.SkipWithError("programming failed");
            return;
        }
        const auto bytes = bench.port->BytesSent() + bench.port->BytesDelivered() - bytesBefore;
        lineSeconds = static_cast<double>(bytes) * kByteSeconds;
        elapsedSeconds = std::chrono::duration<double>(end - start).count();
        ratio = elapsedSeconds / (lineSeconds + kFixedDelaySeconds);
        state.SetIterationTime(elapsedSeconds);
    }
    state.counters["line_s"] = lineSeconds;
    state.counters["elapsed_s"] = elapsedSeconds;
    // At most 1.05: the time taken over the line time plus the fixed delays.
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_ProgrammingAt9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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

// Processor time over wall time while the exchange waits on a silent radio: `what` 0 greets it
// (a greeting every 100 ms), 1 waits for a record's reply, which has no time limit.
void BM_CpuWhileWaiting(benchmark::State& state) {
    const bool greeting = state.range(0) == 0;
    radiosim::SimFaults faults;
    if (greeting) faults.silent = true;
    faults.silentFromRecord = 3;
    PtyBench bench(faults);
    double share = 0;
    for (auto _ : state) {
        LateEsc keys(std::chrono::milliseconds(3000));
        link::RadioExchange exchange(*bench.port, bench.clock, keys, bench.view);
        if (!greeting) {
            radiosim::SimFaults answering = faults;
            answering.silent = false;
            bench.pty.WithRadio([&](radiosim::RadioSim& r) {
                r.Faults() = answering;
                return 0;
            });
            if (!exchange.ConnectRadio().Ok()) {
                state.SkipWithError("no connection");
                return;
            }
        }
        const double cpuBefore = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const link::LinkResult result =
            greeting ? exchange.ConnectRadio() : exchange.ProgramRadio(link::RadioImage{});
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
BENCHMARK(BM_CpuWhileWaiting)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

// Several cables at once: four simulated radios, each a process of its own on its own
// pseudo-terminal paced at 9600 bit/s, each reached through its own USB adapter model, are
// programmed by one `tr8 program` with four ports; the time is set against that of one radio on
// one port, measured in the same run, and the program's processor time against the time taken.
// The program runs in this process (so that the adapter model can stand between it and the
// devices) and the radios do not, so this process's processor time is the program's own.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/link_commands.h"
#include "config/config_file.h"
#include "cpu_time.h"
#include "link/serial_port.h"
#include "support/serial_ops.h"

using namespace tr8;
using tr8::bench::CpuSeconds;

namespace {

constexpr std::size_t kPorts = 4;

// `tr8-radiosim --paced` in a process of its own; the device it prints.
class RadioProcess {
  public:
    RadioProcess() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string program = TR8_RADIOSIM;
        std::string paced = "--paced";
        char* argv[] = {program.data(), paced.data(), nullptr};
        char* envp[] = {nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        char c = 0;
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') device_ += c;
        ::close(out[0]);
    }
    ~RadioProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    const std::string& Device() const { return device_; }

  private:
    pid_t pid_ = -1;
    std::string device_;
};

// One `tr8 program FILE --port ... --force` over `devices`, each through its own adapter; its
// wall time and processor time in seconds. False when it did not program every radio.
bool ProgramAtOnce(const std::vector<std::string>& devices, const std::filesystem::path& file,
                   const std::filesystem::path& backups, double& wall, double& cpu) {
    std::deque<testing::UsbAdapterModel> adapters(devices.size());
    cli::LinkEnvironment environment;
    environment.openLine = [&](const std::string& device) -> std::unique_ptr<link::SerialLine> {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i] == device) return link::DeviceLine::Fixed(device, adapters[i]);
        return link::DeviceLine::Fixed(device);
    };
    environment.backupDir = backups;
    // The board drawn as on a terminal, at its pace, into nothing.
    std::ostringstream board;
    environment.progress = &board;
    std::vector<std::string> args = {file.string(), "--force"};
    for (const auto& device : devices) {
        args.push_back("--port");
        args.push_back(device);
    }
    std::ostringstream out;
    std::ostringstream err;
    cli::Output io{out, err};
    cli::Options options;
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int code = cli::RunProgramWith(options, args, io, environment);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = CpuSeconds() - cpuBefore;
    return code == 0;
}

// The time to program four radios at once over the time to program one (at most 1.10), and the
// share of a core the program took for the four (under 0.05).
void BM_SeveralPortsAt9600(benchmark::State& state) {
    std::deque<RadioProcess> radios(kPorts);
    std::vector<std::string> devices;
    for (const auto& radio : radios) {
        if (radio.Device().empty()) {
            state.SkipWithError("the simulated radio did not start");
            return;
        }
        devices.push_back(radio.Device());
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("tr8-bench-fleet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "FLOTTE.TR8";
    config::Image image{};
    for (std::size_t w = 0; w < image.size(); ++w) image[w] = static_cast<std::uint16_t>(w * 31);
    if (!config::WriteImageFile(file, image)) {
        state.SkipWithError("cannot write the configuration");
        return;
    }
    double ratio = 0;
    double share = 0;
    double oneSeconds = 0;
    double allSeconds = 0;
    for (auto _ : state) {
        double oneCpu = 0, allCpu = 0;
        if (!ProgramAtOnce({devices.front()}, file, dir / "backups", oneSeconds, oneCpu) ||
            !ProgramAtOnce(devices, file, dir / "backups", allSeconds, allCpu)) {
            state.SkipWithError("a programming failed");
            break;
        }
        ratio = allSeconds / oneSeconds;
        share = allCpu / allSeconds;
        state.SetIterationTime(oneSeconds + allSeconds);
    }
    std::filesystem::remove_all(dir);
    state.counters["one_s"] = oneSeconds;
    state.counters["all_s"] = allSeconds;
    state.counters["ratio"] = ratio;
    state.counters["cpu_share"] = share;
}
BENCHMARK(BM_SeveralPortsAt9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

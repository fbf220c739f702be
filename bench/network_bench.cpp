// A radio on another machine: one programming of the simulated radio paced at 9600 bit/s through
// ser2net on loopback (rfc2217://127.0.0.1:PORT) set against the same programming of the same
// radio directly on its pseudo-terminal; and through a relay in front of ser2net that holds every
// byte a chosen time each way, the extra time per line exchanged set against the round trip it
// adds (each line waits for its reply, so a line should cost one round trip more, no more).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "link/network_line.h"
#include "link/radio_exchange.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/loopback_server.h"
#include "support/ser2net_process.h"

using namespace tr8;

namespace {

using Clock = std::chrono::steady_clock;

// The lines a programming exchanges after the greeting: PROG, the records, FIN.
constexpr double kLinesExchanged = 1 + 158 + 1;
// The delay the relay adds each way.
constexpr auto kRelayDelay = std::chrono::milliseconds(10);

// A relay on a loopback port that passes one client's bytes to `upstream` and back, each chunk
// `delay` after it came.
class DelayRelay {
  public:
    DelayRelay(int upstream, std::chrono::milliseconds delay) : delay_(delay) {
        listen_ = testing::ListenOnLoopback(port_);
        thread_ = std::thread([this, upstream] { Relay(upstream); });
    }
    ~DelayRelay() {
        stop_.store(true);
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

  private:
    struct Chunk {
        Clock::time_point due;
        std::vector<char> bytes;
    };

    void Relay(int upstream) {
        const int client = ::accept(listen_, nullptr, nullptr);
        if (client < 0) return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(upstream));
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int fds[2] = {client, server};
        std::deque<Chunk> queues[2];  // [0]: towards the server, [1]: towards the client
        bool open = true;
        while (open && !stop_.load()) {
            int timeout = 50;
            const auto now = Clock::now();
            for (auto& queue : queues) {
                if (queue.empty()) continue;
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().due - now)
                        .count();
                timeout = std::min<int>(timeout, static_cast<int>(std::max<long>(0, left)));
            }
            pollfd waits[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            ::poll(waits, 2, timeout);
            for (int side = 0; side < 2; ++side) {
                if (!(waits[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[4096];
                const long n = ::recv(fds[side], buffer, sizeof buffer, 0);
                if (n <= 0) {
                    open = false;
                    break;
                }
                queues[side].push_back({Clock::now() + delay_, {buffer, buffer + n}});
                // Acknowledged at once, as the far end of a network would: the relay adds its
                // delay and nothing else.
                ::setsockopt(fds[side], IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            }
            for (int side = 0; side < 2; ++side) {
                while (!queues[side].empty() && queues[side].front().due <= Clock::now()) {
                    const auto& bytes = queues[side].front().bytes;
                    (void)::send(fds[1 - side], bytes.data(), bytes.size(), MSG_NOSIGNAL);
                    queues[side].pop_front();
                }
            }
        }
        ::close(client);
        ::close(server);
    }

    std::chrono::milliseconds delay_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One programming of `radio` through `line`, in seconds (negative when it failed), with the
// waits of the batch commands.
double ProgrammingSeconds(std::unique_ptr<link::SerialLine> line) {
    link::SerialPort port(std::move(line));
    link::SystemLinkClock clock;
    link::NoKeys keys;
    link::NoView view;
    link::RadioExchange exchange(port, clock, keys, view, link::BatchTiming(10'000, false));
    if (!exchange.ConnectRadio().Ok()) return -1;
    link::RadioImage image{};
    for (std::size_t w = 0; w < image.size(); ++w) image[w] = static_cast<std::uint16_t>(w * 31);
    const auto start = Clock::now();
    if (!exchange.ProgramRadio(image).Ok()) return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_NetworkPortAt9600(benchmark::State& state) {
    if (testing::Ser2netProgram().empty()) {
        state.SkipWithError("ser2net is not installed (scripts/deps --tests)");
        return;
    }
    radiosim::SimFaults faults;
    faults.paced = true;
    radiosim::RadioSim radio(faults);
    radiosim::PtyRadio pty(radio);
    if (!pty.Start().empty()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("tr8-bench-net-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    double direct = 0, remote = 0, relayed = 0;
    for (auto _ : state) {
        direct = ProgrammingSeconds(link::DeviceLine::Fixed(pty.SlavePath()));
        {
            // Configured as the README advises.
            testing::Ser2net server(dir, {pty.SlavePath()}, false);
            if (!server.Started()) {
                state.SkipWithError("ser2net did not start");
                break;
            }
            remote = ProgrammingSeconds(std::make_unique<link::NetworkLine>(
                "rfc2217://127.0.0.1:" + std::to_string(server.Port(0))));
            DelayRelay relay(server.Port(0), kRelayDelay);
            relayed = ProgrammingSeconds(std::make_unique<link::NetworkLine>(relay.Url()));
        }
        if (direct <= 0 || remote <= 0 || relayed <= 0) {
            state.SkipWithError("a programming failed");
            break;
        }
        state.SetIterationTime(direct + remote + relayed);
    }
    std::filesystem::remove_all(dir);
    pty.Stop();
    const double roundTrip = 2 * std::chrono::duration<double>(kRelayDelay).count();
    const double extraPerLine = (relayed - remote) / kLinesExchanged;
    state.counters["direct_s"] = direct;
    state.counters["ser2net_s"] = remote;
    state.counters["relay_s"] = relayed;
    state.counters["ratio"] = remote / direct;
    state.counters["extra_per_line_ms"] = extraPerLine * 1000;
    state.counters["extra_per_rtt"] = extraPerLine / roundTrip;
}
BENCHMARK(BM_NetworkPortAt9600)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

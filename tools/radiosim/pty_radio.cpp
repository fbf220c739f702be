#include "radiosim/pty_radio.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace tr8::radiosim {

PtyRadio::PtyRadio(RadioSim& radio) : radio_(radio) {}

PtyRadio::~PtyRadio() {
    Stop();
}

std::string PtyRadio::Start() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return std::string("posix_openpt: ") + std::strerror(errno);
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        return std::string("grantpt/unlockpt: ") + std::strerror(errno);
    }
    const char* name = ::ptsname(master_);
    if (!name) return std::string("ptsname: ") + std::strerror(errno);
    slavePath_ = name;
    thread_ = std::thread(&PtyRadio::Run, this);
    return {};
}

// On the master side of a pseudo-terminal the settings calls reach the slave's settings.
bool PtyRadio::DeviceSettings(termios& settings) const {
    return ::tcgetattr(master_, &settings) == 0;
}

bool PtyRadio::SetDeviceSettings(const termios& settings) const {
    return ::tcsetattr(master_, TCSANOW, &settings) == 0;
}

void PtyRadio::Stop() {
    if (thread_.joinable()) {
        stop_.Notify();
        thread_.join();
    }
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

namespace {
// At 9600 bit/s with a start and a stop bit a byte takes 10/9600 s.
constexpr auto kByteTime = std::chrono::microseconds(1042);
}  // namespace

void PtyRadio::Write(const std::string& bytes) {
    bool paced = false;
    {
        std::lock_guard lock(mutex_);
        paced = radio_.Faults().paced;
    }
    auto next = std::chrono::steady_clock::now();
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (paced) {
            // Each byte reaches the other end once its whole frame has been on the line.
            next += kByteTime;
            std::this_thread::sleep_until(next);
            pollfd stop{stop_.Fd(), POLLIN, 0};
            // A zero timeout only looks at the signal, so stopping cuts a paced reply short
            // between two bytes.
            if (::poll(&stop, 1, 0) > 0) return;
        }
        const std::size_t chunk = paced ? 1 : bytes.size() - done;
        const ssize_t written = ::write(master_, bytes.data() + done, chunk);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        done += static_cast<std::size_t>(written);
        bytesWritten_.fetch_add(static_cast<std::uint64_t>(written), std::memory_order_release);
    }
}

void PtyRadio::Run() {
    using Clock = std::chrono::steady_clock;
    // What the radio has sent and when it reaches the tool; `taken`: the bytes it answers, counted
    // once it has reached the tool.
    struct Arrival {
        Clock::time_point due;
        std::string bytes;
        std::uint64_t taken = 0;
    };
    std::deque<Arrival> arrivals;
    char buffer[512];
    for (;;) {
        int timeoutMs = -1;
        if (!arrivals.empty()) {
            const auto rest =
                std::chrono::ceil<std::chrono::milliseconds>(arrivals.front().due - Clock::now());
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, rest.count()));
        }
        pollfd fds[2] = {{master_, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) return;
        while (!arrivals.empty() && arrivals.front().due <= Clock::now()) {
            Write(arrivals.front().bytes);
            bytesRead_.fetch_add(arrivals.front().taken, std::memory_order_release);
            arrivals.pop_front();
        }
        if (fds[0].revents & POLLNVAL) return;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLHUP | POLLERR)) {
                // Nobody has the device open: it is looked at again a little later.
                pollfd stop{stop_.Fd(), POLLIN, 0};
                const int pause = timeoutMs < 0 ? 5 : std::min(timeoutMs, 5);
                if (::poll(&stop, 1, pause) > 0) return;
            }
            continue;
        }
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0) continue;  // the tool has closed the device since the poll
        const auto received = Clock::now();
        std::string reply;
        bool paced = false;
        int replyDelayMs = 0;
        int lineDelayMs = 0;
        {
            std::lock_guard lock(mutex_);
            paced = radio_.Faults().paced;
            replyDelayMs = radio_.Faults().replyDelayMs;
            lineDelayMs = radio_.Faults().lineDelayMs;
        }
        if (paced) {
            // A pseudo-terminal passes bytes at once; a serial line would have needed this long
            // to bring them in.
            lineFree_ = std::max(lineFree_, Clock::now()) + count * kByteTime;
            std::this_thread::sleep_until(lineFree_);
        }
        {
            std::lock_guard lock(mutex_);
            reply = radio_.Receive(std::string_view(buffer, static_cast<std::size_t>(count)));
        }
        // Each line of the answer on its way: after the adapter's delay, and after the radio's
        // time over it, which starts once it is done with the line before.
        Clock::time_point ready = received;
        if (!arrivals.empty()) ready = std::max(ready, arrivals.back().due);
        std::size_t start = 0;
        while (start < reply.size()) {
            std::size_t end = reply.find('\n', start);
            end = end == std::string::npos ? reply.size() : end + 1;
            Arrival arrival;
            arrival.bytes = reply.substr(start, end - start);
            if (lineDelayMs > 0) {
                ready += std::chrono::milliseconds(lineDelayMs);
                arrival.due = ready + std::chrono::milliseconds(replyDelayMs);
            } else {
                arrival.due = std::max(ready, received + std::chrono::milliseconds(replyDelayMs));
            }
            arrivals.push_back(std::move(arrival));
            start = end;
        }
        if (!arrivals.empty())
            arrivals.back().taken += static_cast<std::uint64_t>(count);
        else
            bytesRead_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_release);
    }
}

}  // namespace tr8::radiosim

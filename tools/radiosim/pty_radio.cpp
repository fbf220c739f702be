/*
 * Puts the simulated radio behind the master side of a pseudo-terminal. Start opens both sides and
 * launches a thread whose loop, Run, reads a chunk, hands it to the radio under the mutex and
 * passes the reply to Write. Stop wakes that thread through the stop signal, which Run and Write
 * poll, joins it and closes the descriptors. The two byte counters let another thread tell when
 * the exchange has settled.
 */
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
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) return std::string("open ") + slavePath_ + ": " + std::strerror(errno);
    // Raw mode turns off echo and carriage-return translation. Otherwise the terminal would send
    // the radio's own replies back to it and turn the CR that ends a line into a line feed.
    termios raw{};
    if (::tcgetattr(slave_, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    thread_ = std::thread(&PtyRadio::Run, this);
    return {};
}

// The thread is joined before the descriptors close because Run and Write still use the master.
// Setting both to -1 makes a second call, such as the destructor's, harmless; it also cleans up
// after a Start that failed halfway.
void PtyRadio::Stop() {
    if (thread_.joinable()) {
        stop_.Notify();
        thread_.join();
    }
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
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
    char buffer[512];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents & POLLIN) return;
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return;
            continue;
        }
        const ssize_t count = ::read(master_, buffer, sizeof buffer);
        if (count <= 0) {
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return;
        }
        std::string reply;
        bool paced = false;
        int replyDelayMs = 0;
        {
            // The settings are copied so that the waits below run without the mutex and WithRadio
            // is not held up by them.
            std::lock_guard lock(mutex_);
            paced = radio_.Faults().paced;
            replyDelayMs = radio_.Faults().replyDelayMs;
        }
        if (paced) {
            // A pseudo-terminal passes bytes at once; a serial line would have needed this long
            // to bring them in.
            lineFree_ = std::max(lineFree_, std::chrono::steady_clock::now()) + count * kByteTime;
            std::this_thread::sleep_until(lineFree_);
        }
        {
            // The radio's onProgrammed callback runs inside Receive with this mutex held, so it
            // must not call WithRadio, which would lock the same mutex again.
            std::lock_guard lock(mutex_);
            reply = radio_.Receive(std::string_view(buffer, static_cast<std::size_t>(count)));
        }
        if (!reply.empty() && replyDelayMs > 0) {
            // As an adapter that hands received bytes over late: the answer reaches the tool
            // this much after the radio sent it.
            pollfd stop{stop_.Fd(), POLLIN, 0};
            // Serves as a sleep that can be interrupted: a timeout returns 0 and the reply goes
            // out, while a stop drops it.
            if (::poll(&stop, 1, replyDelayMs) > 0) return;
        }
        if (!reply.empty()) Write(reply);
        // Added last, with release order: a thread that sees this count in Settled also sees the
        // bytesWritten_ total of the answer.
        bytesRead_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_release);
    }
}

}  // namespace tr8::radiosim

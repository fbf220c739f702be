#pragma once

// Another program holding a device open, as a terminal program does: a child process that opens
// it, sets its speed and exclusive mode when asked, and waits to be ended; it holds nothing else
// of the test's. The child makes only
// async-signal-safe calls, so it may be started while the test runs threads.

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace tr8::testing {

// Ends the child `pid` at once, as kill -9 does, and waits for it; `pid` is then -1.
inline void EndChild(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

class HoldingProcess {
  public:
    struct How {
        speed_t speed = 0;  // 0: the device's settings are left alone
        bool exclusive = false;
    };

    explicit HoldingProcess(const std::string& device, How how) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Nothing of the test's own is held: the other end of a pseudo-terminal it made
            // would make this process the line's peer.
            const unsigned keep = static_cast<unsigned>(ready[1]);
            ::close_range(3, keep - 1, 0);
            ::close_range(keep + 1, ~0u, 0);
            const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            char answer = fd >= 0 ? '1' : '0';
            termios settings{};
            if (fd >= 0 && how.speed != 0 &&
                (::tcgetattr(fd, &settings) != 0 || ::cfsetispeed(&settings, how.speed) != 0 ||
                 ::cfsetospeed(&settings, how.speed) != 0 ||
                 ::tcsetattr(fd, TCSANOW, &settings) != 0))
                answer = '0';
            if (fd >= 0 && how.exclusive && ::ioctl(fd, TIOCEXCL) != 0) answer = '0';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &answer, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char answer = '0';
        holds_ = pid_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    explicit HoldingProcess(const std::string& device) : HoldingProcess(device, How{}) {}
    ~HoldingProcess() { Kill(); }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    // True once the child has the device open as asked.
    bool Holds() const { return holds_; }
    pid_t Pid() const { return pid_; }
    // Ends it at once, as kill -9 does: it puts nothing back.
    void Kill() { EndChild(pid_); }

  private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

}  // namespace tr8::testing

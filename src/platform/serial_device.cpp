#include "platform/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/terminal.h"

namespace tr8::platform {

namespace {

SerialOpenError ErrorKind(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
            return SerialOpenError::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return SerialOpenError::PermissionDenied;
        case EBUSY:
        case EWOULDBLOCK:
            return SerialOpenError::Busy;
        default:
            return SerialOpenError::Other;
    }
}

void SetModemLine(int fd, int line, bool on) {
    if (fd < 0) return;
    int bits = line;
    // A pseudo-terminal has no modem lines and refuses these; nothing is lost.
    (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

// The device open now and its settings as found, for the emergency restore. One serial device
// is open at a time in this program; a second one simply takes the place.
volatile std::sig_atomic_t gEmergencyFd = -1;
termios gEmergencySettings{};

}  // namespace

void SerialEmergencyRestore() {
    const int fd = gEmergencyFd;
    if (fd < 0) return;
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIC, &lines);
    (void)::tcsetattr(fd, TCSANOW, &gEmergencySettings);
}

SerialDevice::~SerialDevice() {
    Close();
}

std::optional<SerialOpenFailure> SerialDevice::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SerialOpenFailure{ErrorKind(errno), errno};
    if (!IsTerminal(fd)) {
        ::close(fd);
        return SerialOpenFailure{SerialOpenError::NotSerial, ENOTTY};
    }
    // TIOCEXCL keeps other programs out while we hold the line; the lock also keeps out programs
    // that follow the lock convention, and privileged ones, which TIOCEXCL does not stop.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return SerialOpenFailure{ErrorKind(error == EWOULDBLOCK ? EBUSY : error), error};
    }
    (void)::ioctl(fd, TIOCEXCL);
    termios saved{};
    if (::tcgetattr(fd, &saved) != 0) {
        const int error = errno;
        ::close(fd);
        return SerialOpenFailure{SerialOpenError::NotSerial, error};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    fd_ = fd;
    path_ = path;
    savedSettings_.resize(sizeof(termios));
    std::memcpy(savedSettings_.data(), &saved, sizeof(termios));
    gEmergencyFd = -1;
    gEmergencySettings = saved;
    gEmergencyFd = fd;
    if (!ApplyLineSettings()) {
        const int error = errno;
        Close();
        return SerialOpenFailure{SerialOpenError::NotSerial, error};
    }
    SetDtr(true);
    SetRts(false);
    return std::nullopt;
}

bool SerialDevice::ApplyLineSettings() {
    if (fd_ < 0) return false;
    termios settings{};
    if (::tcgetattr(fd_, &settings) != 0) return false;
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
    return ::tcsetattr(fd_, TCSANOW, &settings) == 0;
}

void SerialDevice::SetDtr(bool on) {
    SetModemLine(fd_, TIOCM_DTR, on);
}
void SerialDevice::SetRts(bool on) {
    SetModemLine(fd_, TIOCM_RTS, on);
}

bool SerialDevice::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{fd_, POLLOUT, 0};
                (void)::poll(&out, 1, 100);
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

SerialReadResult SerialDevice::Read(std::span<std::uint8_t> buffer, int cancelFd) {
    if (fd_ < 0) return {SerialReadStatus::Closed, 0};
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {SerialReadStatus::Closed, 0};
        }
        if (cancelFd >= 0 && (fds[1].revents & POLLIN)) return {SerialReadStatus::Cancelled, 0};
        if (fds[0].revents & POLLIN) {
            const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
            if (count > 0) return {SerialReadStatus::Data, static_cast<std::size_t>(count)};
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return {SerialReadStatus::Closed, 0};
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return {SerialReadStatus::Closed, 0};
    }
}

void SerialDevice::Close() {
    if (fd_ < 0) return;
    if (gEmergencyFd == fd_) gEmergencyFd = -1;
    SetRts(false);
    SetDtr(false);
    if (savedSettings_.size() == sizeof(termios)) {
        termios saved{};
        std::memcpy(&saved, savedSettings_.data(), sizeof(termios));
        (void)::tcsetattr(fd_, TCSANOW, &saved);
    }
    (void)::ioctl(fd_, TIOCNXCL);
    (void)::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    savedSettings_.clear();
}

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::Notify() const {
    const std::uint64_t one = 1;
    // Only the level matters: a full counter is as raised as it gets.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

void WakeSignal::Drain() const {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t count = ::read(fd_, &value, sizeof value);
}

bool WaitReadable(std::span<const int> fds, int timeoutMs) {
    std::vector<pollfd> polled;
    for (const int fd : fds) {
        if (fd >= 0) polled.push_back({fd, POLLIN, 0});
    }
    for (;;) {
        const int ready = ::poll(polled.data(), polled.size(), timeoutMs < 0 ? -1 : timeoutMs);
        if (ready < 0 && errno == EINTR) {
            // A signal handler may have raised one of the fds: look again without blocking.
            timeoutMs = 0;
            continue;
        }
        return ready > 0;
    }
}

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
volatile int gInterruptFd = -1;
struct sigaction gOldInt {};
struct sigaction gOldTerm {};

extern "C" void OnInterrupt(int) {
    gInterrupted = 1;
    const int fd = gInterruptFd;
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
}

}  // namespace

InterruptWatch::InterruptWatch(const WakeSignal& signal) {
    gInterrupted = 0;
    gInterruptFd = signal.Fd();
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &gOldInt);
    ::sigaction(SIGTERM, &action, &gOldTerm);
}

InterruptWatch::~InterruptWatch() {
    ::sigaction(SIGINT, &gOldInt, nullptr);
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    gInterruptFd = -1;
}

bool InterruptWatch::Interrupted() const {
    return gInterrupted != 0;
}

}  // namespace tr8::platform

#include <grp.h>

namespace tr8::platform {

std::string DeviceGroupName(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->gr_name;
}

}  // namespace tr8::platform

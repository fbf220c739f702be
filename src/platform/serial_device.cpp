#include "platform/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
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
#include <filesystem>
#include <iterator>
#include <mutex>

#include "platform/exit.h"
#include "platform/tty.h"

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

SerialOpenFailure Failure(SerialOpenError error, int systemError) {
    SerialOpenFailure failure;
    failure.error = error;
    failure.systemError = systemError;
    return failure;
}

// The devices open now and their settings as found, for the emergency restore: every serial
// device this program holds open has a slot, so that several cables at once are all put back.
// A slot is taken and given back by the thread that opens and closes its device; the signal
// handler only reads. A slot's `fd` is -1 while the slot is free or being filled.
struct EmergencySlot {
    volatile std::sig_atomic_t fd = -1;
    termios settings{};
    volatile std::sig_atomic_t lowLatency = 0;  // to be cleared again
    volatile std::sig_atomic_t exclusive = 0;   // to be released
    // The lock files to remove; a path too long for its room is left to `Close`.
    static constexpr std::size_t kLockFiles = 4;
    char lockFiles[kLockFiles][256]{};
    volatile std::sig_atomic_t lockFileCount = 0;
};
constexpr std::size_t kEmergencySlots = 64;
EmergencySlot gEmergency[kEmergencySlots];
std::mutex gEmergencyMutex;

// The slot of `fd` (-1: a free one), or nothing.
EmergencySlot* FindEmergencySlot(int fd) {
    for (EmergencySlot& slot : gEmergency)
        if (slot.fd == fd) return &slot;
    return nullptr;
}

void RestoreEmergencySlot(const EmergencySlot& slot) {
    const int fd = slot.fd;
    if (fd < 0) return;
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(fd, TIOCMBIC, &lines);
    (void)::tcsetattr(fd, TCSANOW, &slot.settings);
    if (slot.lowLatency) {
        serial_struct info{};
        if (::ioctl(fd, TIOCGSERIAL, &info) == 0) {
            info.flags &= ~ASYNC_LOW_LATENCY;
            (void)::ioctl(fd, TIOCSSERIAL, &info);
        }
    }
    if (slot.exclusive) (void)::ioctl(fd, TIOCNXCL);
    for (int i = 0; i < slot.lockFileCount; ++i) (void)::unlink(slot.lockFiles[i]);
}

void KeepLockFiles(EmergencySlot& slot, const std::vector<std::filesystem::path>& files) {
    slot.lockFileCount = 0;
    int count = 0;
    for (const auto& file : files) {
        const std::string& text = file.native();
        if (count == static_cast<int>(EmergencySlot::kLockFiles) ||
            text.size() >= sizeof slot.lockFiles[0])
            continue;
        std::memcpy(slot.lockFiles[count], text.c_str(), text.size() + 1);
        ++count;
    }
    slot.lockFileCount = count;
}

}  // namespace

int SerialOps::Open(const char* path, int flags) {
    return ::open(path, flags);
}
int SerialOps::Close(int fd) {
    return ::close(fd);
}
int SerialOps::Lock(int fd, bool exclusive) {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for its
    // holder.
    return ::flock(fd, exclusive ? LOCK_EX | LOCK_NB : LOCK_UN);
}
int SerialOps::GetSettings(int fd, termios& settings) {
    return ::tcgetattr(fd, &settings);
}
int SerialOps::SetSettings(int fd, const termios& settings) {
    return ::tcsetattr(fd, TCSANOW, &settings);
}
int SerialOps::SetModemLines(int fd, int lines, bool on) {
    // These requests set or clear just the bits in lines, so changing RTS leaves DTR alone.
    return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines);
}
// On failure the output is left untouched, so the caller has to give it a starting value.
int SerialOps::GetExclusive(int fd, bool& exclusive) {
    int value = 0;
    if (::ioctl(fd, TIOCGEXCL, &value) != 0) return -1;
    exclusive = value != 0;
    return 0;
}
int SerialOps::SetExclusive(int fd, bool exclusive) {
    return ::ioctl(fd, exclusive ? TIOCEXCL : TIOCNXCL);
}
int SerialOps::GetLowLatency(int fd, bool& on) {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return -1;
    on = (info.flags & ASYNC_LOW_LATENCY) != 0;
    return 0;
}
// Reads the driver's record first and changes one flag in it, because TIOCSSERIAL writes the whole
// record back.
int SerialOps::SetLowLatency(int fd, bool on) {
    serial_struct info{};
    if (::ioctl(fd, TIOCGSERIAL, &info) != 0) return -1;
    if (on)
        info.flags |= ASYNC_LOW_LATENCY;
    else
        info.flags &= ~ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &info);
}
long SerialOps::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}
int SerialOps::Drain(int fd) {
    return ::tcdrain(fd);
}
long SerialOps::Read(int fd, void* data, std::size_t size) {
    return ::read(fd, data, size);
}

SerialOps& SystemSerialOps() {
    static SerialOps ops;
    return ops;
}

void SerialEmergencyRestore() {
    for (const EmergencySlot& slot : gEmergency) RestoreEmergencySlot(slot);
}

SerialDevice::~SerialDevice() {
    Close();
}

std::optional<SerialOpenFailure> SerialDevice::Open(const std::string& path) {
    return Open(path, ThisAccount());
}

std::optional<SerialOpenFailure> SerialDevice::Open(const std::string& path,
                                                    const DiscoveryContext& machine) {
    Close();
    notes_.clear();
    {
        static bool registered = false;
        std::lock_guard lock(gEmergencyMutex);
        if (!registered) AddEmergencyRestore(SerialEmergencyRestore);
        registered = true;
    }
    // Looked at before the device is opened: opening a serial device that nobody has open
    // raises its modem lines.
    if (auto lock = FindPortLock(path, machine)) {
        SerialOpenFailure locked = Failure(SerialOpenError::Locked, EBUSY);
        locked.lock = *lock;
        return locked;
    }
    const int fd = ops_->Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Failure(ErrorKind(errno), errno);
    bool exclusiveSet = false;
    const auto refuse = [&](SerialOpenError error, int systemError) {
        if (exclusiveSet) ops_->SetExclusive(fd, false);
        locks_.Release();
        ops_->Close(fd);
        return Failure(error, systemError);
    };
    // Memory can run out in the looks at the machine below: the device is then let go as it
    // was found before the failure goes on.
    termios saved{};
    try {
        if (!IsTerminal(fd)) return refuse(SerialOpenError::NotSerial, ENOTTY);
        // The lock keeps out programs that follow the lock convention; exclusive mode keeps out the
        // others, except privileged ones, which open a device held exclusively all the same: such a
        // hold is looked at first, and it is another program's, to be left alone.
        if (ops_->Lock(fd, true) != 0) {
            const int error = errno;
            return refuse(ErrorKind(error == EWOULDBLOCK ? EBUSY : error), error);
        }
        bool heldExclusively = false;
        if (ops_->GetExclusive(fd, heldExclusively) == 0 && heldExclusively) {
            // A pseudo-terminal keeps the exclusive mode of a program that has ended as long as its
            // other end stays open: a mode that no program holding the device explains, every
            // program looked at, is such a leftover.
            PortUsage usage = FindPortUse(path, machine);
            if (usage.use != PortUse::Free || ops_->SetExclusive(fd, false) != 0) {
                SerialOpenFailure busy = refuse(SerialOpenError::Busy, EBUSY);
                busy.holders = std::move(usage.holders);
                return busy;
            }
            notes_.push_back(SerialOpenNote::StaleExclusiveCleared);
        }
        PortLock holder;
        switch (locks_.Take(path, machine, holder)) {
            case PortLockFiles::Outcome::Taken:
                break;
            case PortLockFiles::Outcome::Held: {
                SerialOpenFailure locked = refuse(SerialOpenError::Locked, EBUSY);
                locked.lock = std::move(holder);
                return locked;
            }
            case PortLockFiles::Outcome::FolderRefused:
                notes_.push_back(SerialOpenNote::LockFolderRefused);
                break;
        }
        exclusiveSet = ops_->SetExclusive(fd, true) == 0;
        // Looked at once the device is held exclusively, so that no program comes in after the
        // look.
        if (PortUsage usage = FindPortUse(path, machine); !usage.holders.empty()) {
            SerialOpenFailure inUse = refuse(SerialOpenError::InUse, 0);
            inUse.holders = std::move(usage.holders);
            return inUse;
        }
        if (ops_->GetSettings(fd, saved) != 0) {
            const int error = errno;
            return refuse(SerialOpenError::NotSerial, error);
        }
        // The device stays non-blocking: a program that opened it too may take the bytes between
        // the reader's wait and its read, and a blocking read would then wait for ever, past every
        // limit and past the end of the program.

        path_ = path;
        savedSettings_.resize(sizeof(termios));
        std::memcpy(savedSettings_.data(), &saved, sizeof(termios));
        fd_ = fd;
        exclusiveSet_ = exclusiveSet;
    } catch (...) {
        if (fd_ < 0) refuse(SerialOpenError::Other, 0);
        throw;
    }
    EmergencySlot* slot = nullptr;
    {
        std::lock_guard lock(gEmergencyMutex);
        slot = FindEmergencySlot(-1);
        if (slot) {
            slot->settings = saved;
            slot->exclusive = exclusiveSet;
            slot->lowLatency = 0;
            KeepLockFiles(*slot, locks_.Files());
            slot->fd = fd;
        }
    }
    // A native UART without the flag and a pseudo-terminal refuse; they are used as they are.
    bool lowLatency = false;
    lowLatencySet_ = ops_->GetLowLatency(fd, lowLatency) == 0 && !lowLatency &&
                     ops_->SetLowLatency(fd, true) == 0;
    if (slot) slot->lowLatency = lowLatencySet_;
    if (!ApplyLineSettings()) {
        const int error = errno;
        Close();
        return Failure(SerialOpenError::NotSerial, error);
    }
    // A device that refuses DTR has no modem lines: RTS is then never asked for again, which
    // spares two calls for every line sent.
    modemLines_ = ops_->SetModemLines(fd_, TIOCM_DTR, true) == 0;
    SetRts(false);
    return std::nullopt;
}

// Starts from the settings saved by Open, not the current ones, so repeated calls give the same
// result.
bool SerialDevice::ApplyLineSettings() {
    if (fd_ < 0) return false;
    if (savedSettings_.size() != sizeof(termios)) return false;
    termios settings{};
    std::memcpy(&settings, savedSettings_.data(), sizeof(termios));
    ::cfmakeraw(&settings);
    // CSIZE is a mask over the size bits and has to be cleared before CS8 goes in. Clearing PARENB
    // and CSTOPB gives no parity and one stop bit; CLOCAL then ignores the carrier line.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte is there, with no
    // timeout.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0) return false;
    return ops_->SetSettings(fd_, settings) == 0;
}

void SerialDevice::SetDtr(bool on) {
    if (fd_ >= 0 && modemLines_) (void)ops_->SetModemLines(fd_, TIOCM_DTR, on);
}
void SerialDevice::SetRts(bool on) {
    if (fd_ >= 0 && modemLines_) (void)ops_->SetModemLines(fd_, TIOCM_RTS, on);
}

bool SerialDevice::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return false;
    // A line takes about 1 ms a byte; a device that takes nothing for this long is stuck.
    constexpr int kStuckMs = 2000;
    std::size_t done = 0;
    int waitedMs = 0;
    while (done < bytes.size()) {
        const long written = ops_->Write(fd_, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN && waitedMs < kStuckMs) {
                pollfd out{fd_, POLLOUT, 0};
                (void)::poll(&out, 1, 100);
                waitedMs += 100;
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    while (ops_->Drain(fd_) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Blocks until data, cancellation or loss of the device. The buffer must have room, since a read
// of 0 bytes is reported as Closed.
SerialReadResult SerialDevice::Read(std::span<std::uint8_t> buffer, int cancelFd) {
    if (fd_ < 0) return {SerialReadStatus::Closed, 0};
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        // A negative cancelFd shortens the list to the device alone, so the wait cannot be
        // cancelled.
        const int ready = ::poll(fds, cancelFd >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {SerialReadStatus::Closed, 0};
        }
        // Checked before the data, so a cancel wins when both are ready. The cancel descriptor is
        // not drained here and cancels later reads too until someone drains it.
        if (cancelFd >= 0 && (fds[1].revents & POLLIN)) return {SerialReadStatus::Cancelled, 0};
        if (fds[0].revents & POLLIN) {
            const long count = ops_->Read(fd_, buffer.data(), buffer.size());
            if (count > 0) return {SerialReadStatus::Data, static_cast<std::size_t>(count)};
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return {SerialReadStatus::Closed, 0};
        }
        // Tested after POLLIN, so bytes that arrived before a hang-up are still delivered.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return {SerialReadStatus::Closed, 0};
    }
}

void SerialDevice::Close() {
    if (fd_ < 0) return;
    SetRts(false);
    SetDtr(false);
    if (savedSettings_.size() == sizeof(termios)) {
        termios saved{};
        std::memcpy(&saved, savedSettings_.data(), sizeof(termios));
        (void)ops_->SetSettings(fd_, saved);
    }
    if (lowLatencySet_) (void)ops_->SetLowLatency(fd_, false);
    if (exclusiveSet_) (void)ops_->SetExclusive(fd_, false);
    // The slot goes only now: a second signal while the device is being put back puts it back
    // all the same (twice does no harm), and before the descriptor can be another file's.
    {
        std::lock_guard lock(gEmergencyMutex);
        if (EmergencySlot* slot = FindEmergencySlot(fd_)) slot->fd = -1;
    }
    (void)ops_->Lock(fd_, false);
    ops_->Close(fd_);
    locks_.Release();
    fd_ = -1;
    exclusiveSet_ = false;
    lowLatencySet_ = false;
    modemLines_ = false;
    savedSettings_.clear();
}

// Non-blocking, so Notify can be called from a signal handler and Drain returns at once when
// nothing was raised.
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
    // One read resets the counter to zero, so three Notify calls need a single Drain.
    [[maybe_unused]] const ssize_t count = ::read(fd_, &value, sizeof value);
}

// True when some descriptor has an event, which includes a hang-up or error as well as data.
// Negative descriptors are skipped, and a negative timeout waits without limit.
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

Arrival WaitInputOrWake(int wakeFd) {
    const int fds[] = {STDIN_FILENO, wakeFd};
    (void)WaitReadable(fds, -1);
    return WaitReadable(std::span(fds, 1), 0) ? Arrival::Input : Arrival::Wake;
}

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
volatile int gInterruptFd = -1;
const char* volatile gLastWords = nullptr;
struct sigaction gOldActions[std::size(kTerminatingSignals)]{};

// Restricted to flags, system calls and strlen, because it can interrupt the program anywhere.
extern "C" void OnInterrupt(int sig) {
    if (gInterrupted != 0) {
        // The first one has not ended the program: end it now, with the port put back.
        SerialEmergencyRestore();
        if (const char* words = gLastWords) {
            [[maybe_unused]] const ssize_t written =
                ::write(STDERR_FILENO, words, std::strlen(words));
        }
        ::_exit(1);
    }
    gInterrupted = sig;
    const int fd = gInterruptFd;
    if (fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
}

}  // namespace

// The state is process-wide, so one watch at a time. The signal object and the lastWords text must
// outlive the watch, as only the descriptor and the pointer are kept.
InterruptWatch::InterruptWatch(const WakeSignal& signal, const char* lastWords) {
    gInterrupted = 0;
    gInterruptFd = signal.Fd();
    gLastWords = lastWords;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Blocks the whole set while the handler runs, so a second terminating signal is handled after
    // the first has been recorded.
    for (const int sig : kTerminatingSignals) sigaddset(&action.sa_mask, sig);
    for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i)
        ::sigaction(kTerminatingSignals[i], &action, &gOldActions[i]);
}

InterruptWatch::~InterruptWatch() {
    // The old handlers return before the globals are cleared, so OnInterrupt does not lose its
    // descriptor while still installed.
    for (std::size_t i = 0; i < std::size(kTerminatingSignals); ++i)
        ::sigaction(kTerminatingSignals[i], &gOldActions[i], nullptr);
    gInterruptFd = -1;
    gLastWords = nullptr;
}

bool InterruptWatch::Interrupted() const {
    return gInterrupted != 0;
}

// Zero when no signal has arrived since the latest watch was constructed.
int InterruptWatch::Signal() const {
    return gInterrupted;
}

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "signal " + std::to_string(signal);
    }
}

}  // namespace tr8::platform

#include <grp.h>

namespace tr8::platform {

// Empty when the path cannot be examined, the group has no entry, or its record does not fit the
// buffer.
std::string DeviceGroupName(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // The name points into the local buffer; the returned string is a copy of it.
    return found->gr_name;
}

}  // namespace tr8::platform

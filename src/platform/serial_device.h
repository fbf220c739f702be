#pragma once

// The serial line as the operating system offers it: a terminal device set to 9600 bit/s, 8 data
// bits, no parity, 1 stop bit, raw, no flow control, held exclusively, with its modem lines, and
// put back as it was found when closed. Also the small waiting tools the radio link needs: a
// wake-up signal another thread or a signal handler can raise, and one wait on several of them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tr8::platform {

enum class SerialOpenError {
    NotFound,          // no such device
    PermissionDenied,  // the account may not open it
    Busy,              // another program holds it
    NotSerial,         // it is not a terminal device
    Other,
};

struct SerialOpenFailure {
    SerialOpenError error = SerialOpenError::Other;
    int systemError = 0;  // errno
};

enum class SerialReadStatus { Data, Cancelled, Closed };

struct SerialReadResult {
    SerialReadStatus status = SerialReadStatus::Closed;
    std::size_t count = 0;
};

class SerialDevice {
  public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens the device exclusively, keeps its settings to put back at `Close`, applies the line
    // settings and raises DTR. Nothing on failure.
    std::optional<SerialOpenFailure> Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // 9600 bit/s, 8N1, raw, no flow control. False when the device refuses them.
    bool ApplyLineSettings();
    // Modem lines; a device that has none (a pseudo-terminal) is left alone without error.
    void SetDtr(bool on);
    void SetRts(bool on);

    // Writes every byte and returns once they have left the line; false on a write error.
    bool Write(std::span<const std::uint8_t> bytes);

    // Waits until bytes arrive (and reads what is there), `cancelFd` becomes readable, or the
    // device goes away. Safe to call from one thread while another writes.
    SerialReadResult Read(std::span<std::uint8_t> buffer, int cancelFd);

    // Drops DTR and RTS, puts the settings found at `Open` back and closes. Safe to repeat.
    void Close();

  private:
    int fd_ = -1;
    std::string path_;
    std::vector<std::uint8_t> savedSettings_;  // the termios found at open
};

// Puts the device open at this moment back to the settings it was found with, using only
// async-signal-safe calls: for the emergency end of the program on a second signal.
void SerialEmergencyRestore();

// A level that one side raises and the other waits on through `Fd`; `Notify` is safe from any
// thread and from a signal handler.
class WakeSignal {
  public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void Notify() const;
    // Lowers the level; notifications after this call raise it again.
    void Drain() const;
    int Fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// Blocks until one of `fds` (negative entries are ignored) is readable or `timeoutMs` pass
// (negative: no limit). True when one is readable.
bool WaitReadable(std::span<const int> fds, int timeoutMs);

// Raises `signal` on SIGINT and SIGTERM while it lives, instead of ending the program; the
// previous handlers come back when it goes. One at a time.
class InterruptWatch {
  public:
    explicit InterruptWatch(const WakeSignal& signal);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool Interrupted() const;
};

}  // namespace tr8::platform

namespace tr8::platform {

// The name of the group that owns a device file ("dialout" on most systems); empty when unknown.
std::string DeviceGroupName(const std::string& path);

}  // namespace tr8::platform

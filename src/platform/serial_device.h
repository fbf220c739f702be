#pragma once

// The serial line as the operating system offers it: a terminal device set to 9600 bit/s, 8 data
// bits, no parity, 1 stop bit, raw, no flow control, held exclusively, asked for low latency,
// with its modem lines, and put back as it was found when closed. Also the small waiting tools
// the radio link needs: a wake-up signal another thread or a signal handler can raise, and one
// wait on several of them.
//
// On a USB serial adapter every drain, every modem-line change and every settings change is a
// round trip over USB, and received bytes are handed over at the adapter's latency-timer ticks
// (16 ms, 1 ms once low latency is set): the device is therefore set up once per opening, and a
// batch of bytes costs one write and one drain.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/port_lock.h"
#include "platform/serial_discovery.h"

struct termios;

namespace tr8::platform {

// The calls the serial device makes to the system, one per operation, so that a test can count
// them and a benchmark can charge what a real adapter charges for each. Every call answers as
// the system call does: 0 (or a count) on success, -1 with errno set on failure.
class SerialOps {
  public:
    virtual ~SerialOps() = default;
    virtual int Open(const char* path, int flags);
    virtual int Close(int fd);
    virtual int Lock(int fd, bool exclusive);  // flock, without blocking; false: unlock
    virtual int GetSettings(int fd, termios& settings);
    virtual int SetSettings(int fd, const termios& settings);
    // Raises (`on`) or drops the modem lines `lines` (TIOCM_DTR, TIOCM_RTS).
    virtual int SetModemLines(int fd, int lines, bool on);
    // Whether some program has set exclusive mode on the device (TIOCGEXCL); setting it
    // (TIOCEXCL) and clearing it (TIOCNXCL).
    virtual int GetExclusive(int fd, bool& exclusive);
    virtual int SetExclusive(int fd, bool exclusive);
    // The driver's low-latency flag (ASYNC_LOW_LATENCY through TIOCGSERIAL and TIOCSSERIAL).
    virtual int GetLowLatency(int fd, bool& on);
    virtual int SetLowLatency(int fd, bool on);
    virtual long Write(int fd, const void* data, std::size_t size);
    // Returns once everything written has left the line (tcdrain).
    virtual int Drain(int fd);
    // Called when the device is readable; takes what the driver has handed over.
    virtual long Read(int fd, void* data, std::size_t size);
};

// The system's own calls.
SerialOps& SystemSerialOps();

enum class SerialOpenError {
    NotFound,          // no such device
    PermissionDenied,  // the account may not open it
    Busy,              // another program holds it (its flock or exclusive mode)
    Locked,            // another program's lock file stands for it
    InUse,             // other programs have it open, and would take what comes in
    NotSerial,         // it is not a terminal device
    Other,
};

struct SerialOpenFailure {
    SerialOpenError error = SerialOpenError::Other;
    int systemError = 0;              // errno
    std::vector<PortHolder> holders;  // busy, in use: the programs seen holding it
    PortLock lock;                    // locked: whose lock file
};

// What an opening that went ahead met on the way.
enum class SerialOpenNote {
    LockFolderRefused,      // the lock folder may not be written in: the device has no lock file
    StaleExclusiveCleared,  // exclusive mode that no program holding the device explained
};

enum class SerialReadStatus { Data, Cancelled, Closed };

struct SerialReadResult {
    SerialReadStatus status = SerialReadStatus::Closed;
    std::size_t count = 0;
};

class SerialDevice {
  public:
    explicit SerialDevice(SerialOps& ops = SystemSerialOps()) : ops_(&ops) {}
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens the device exclusively, writes its lock files, keeps its settings to put back at
    // `Close`, asks for low latency (silently going without it where the driver refuses),
    // applies the line settings and raises DTR. Everything that refuses a device is looked at
    // first, before any of its settings changes, so that a refused device is left exactly as it
    // was: another program's lock file (locked), its flock or exclusive mode (busy), other
    // programs that have it open (in use), as `machine` sees them. Nothing on failure.
    std::optional<SerialOpenFailure> Open(const std::string& path, const DiscoveryContext& machine);
    // As the running program's account sees the machine.
    std::optional<SerialOpenFailure> Open(const std::string& path);
    // What the last opening met on the way.
    const std::vector<SerialOpenNote>& OpenNotes() const { return notes_; }
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // 9600 bit/s, 8N1, raw, no flow control. False when the device refuses them. `Open` applies
    // them; they need applying again only when they have been changed.
    bool ApplyLineSettings();
    // True when the driver took the request for low latency at `Open`.
    bool LowLatency() const { return lowLatencySet_; }
    // Modem lines; a device that has none (a pseudo-terminal) is left alone without error.
    void SetDtr(bool on);
    void SetRts(bool on);

    // Writes every byte (in one write, unless the driver takes fewer) and returns once they have
    // left the line; false on a write error.
    bool Write(std::span<const std::uint8_t> bytes);

    // Waits until bytes arrive (and reads what is there), `cancelFd` becomes readable, or the
    // device goes away. Safe to call from one thread while another writes.
    SerialReadResult Read(std::span<std::uint8_t> buffer, int cancelFd);

    // Drops DTR and RTS, puts the settings and the low-latency flag found at `Open` back,
    // releases exclusive mode when `Open` set it, closes and removes the lock files. Safe to
    // repeat.
    void Close();

  private:
    SerialOps* ops_;
    int fd_ = -1;
    bool exclusiveSet_ = false;   // exclusive mode was set by this program
    bool lowLatencySet_ = false;  // low latency was off and this program set it
    bool modemLines_ = false;     // the device took DTR at opening (a pseudo-terminal has none)
    std::string path_;
    std::vector<std::uint8_t> savedSettings_;  // the termios found at open
    PortLockFiles locks_;
    std::vector<SerialOpenNote> notes_;
};

// Puts every serial device open at this moment back to the settings it was found with and
// removes its lock files, using only async-signal-safe calls: for the emergency end of the
// program on a second signal. Up to 64 devices open at once are covered; a device beyond them
// is put back only by its `Close`. Every opening registers it with the exit procedure's
// emergency restores.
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

// What ended a wait for standard input.
enum class Arrival {
    Input,  // standard input is readable: a line, or its end
    Wake,   // only the other descriptor is
};

// Blocks until standard input or `wakeFd` is readable.
Arrival WaitInputOrWake(int wakeFd);

// Raises `signal` on SIGINT, SIGTERM, SIGHUP and SIGQUIT while it lives, instead of ending the
// program; the previous handlers come back when it goes. One at a time: a command that drives
// several ports at once has one watch, whose `signal` the waits of every port look at. A second
// of these signals while the first is still being dealt with ends the program at once: every
// open serial device is put back (`SerialEmergencyRestore`), `lastWords` goes to standard error
// and the exit code is 1.
class InterruptWatch {
  public:
    explicit InterruptWatch(const WakeSignal& signal, const char* lastWords = nullptr);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool Interrupted() const;
    // The signal that came first; 0 while none has.
    int Signal() const;
};

// "SIGHUP", "SIGTERM", ... for the terminating signals; "signal N" for others.
std::string SignalName(int signal);

}  // namespace tr8::platform

namespace tr8::platform {

// The name of the group that owns a device file ("dialout" on most systems); empty when unknown.
std::string DeviceGroupName(const std::string& path);

}  // namespace tr8::platform

#pragma once

// The serial port the radio is plugged into: the port record with its two byte queues, the line
// that carries the bytes (a serial device, or in tests a simulated radio), and the receive side
// that stands in for the receive interrupt.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/byte_queue.h"
#include "link/exchange_host.h"
#include "link/exchange_ledger.h"
#include "platform/serial_device.h"
#include "platform/serial_discovery.h"

namespace tr8::link {

// Busy: the device would not open (another program holds it exclusively, or its flock); Locked:
// another program's lock file stands for it; InUse: other programs have it open too and would
// take the radio's replies. The errors after Lost are those of a port on the network (see
// link/network_line.h).
enum class PortError {
    NotFound,
    PermissionDenied,
    Busy,
    Locked,
    InUse,
    NotSerial,
    Other,
    Lost,
    BadAddress,       // not of the form rfc2217://HOST:PORT
    Unresolved,       // the host name does not resolve
    Refused,          // nothing listens at the address
    Unreachable,      // no answer from the address
    RemoteBusy,       // the server serves the port to another client
    SettingsRefused,  // the server did not take the line's settings
    NotRfc2217,       // the server does not speak the COM-PORT option
};

struct PortFailure {
    PortFailure() = default;
    PortFailure(PortError error_, std::string device_, int systemError_ = 0)
        : error(error_), device(std::move(device_)), systemError(systemError_) {}

    PortError error = PortError::Other;
    std::string device;
    int systemError = 0;
    // What was found out about the failure on the machine (see `ExplainPortFailure`).
    std::vector<platform::PortHolder> holders;  // busy, locked, in use: the programs holding it
    std::string lockFile;                       // locked by a file that names no program: that file
    // Busy, nobody holding it, every program looked at: exclusive mode left by a program that
    // has ended, on a pseudo-terminal whose other end stays open.
    bool exclusiveLeftOver = false;
    std::string group;             // no permission: the device's group
    bool groupHasNothing = false;  // no permission: the device's mode gives its group nothing
    // No permission: the account is in the device's group, but this session began before.
    bool sessionPredatesGroup = false;
    bool brailleDriver = false;  // not found: the braille driver is installed
    bool remote = false;         // the port is on the network; `device` is its HOST:PORT
    std::string detail;          // settings refused: what the server answered
    // Lost during a programming, after which the end line could not go out: the radio is left
    // waiting for it.
    bool endUnsent = false;
};

// Looks on the machine for what the user needs to be told about `failure`: who holds a busy
// device, the group of a device that may not be opened, a braille driver that may have taken an
// adapter away.
void ExplainPortFailure(PortFailure& failure, const platform::DiscoveryContext& context);

// Where the user names the device: the interactive tool's --com1 / --com2, or a batch
// command's --port.
enum class PortAdvice { ComOptions, PortOption };

// What the user is told, in French (CP437 bytes): the device, what went wrong and what to do.
std::string PortFailureText(const PortFailure& failure, PortAdvice advice = PortAdvice::ComOptions);
// The same for a port on the network (`remote`), defined with the network line.
std::string NetworkFailureText(const PortFailure& failure);
// What is added when the end line of a programming could not go out (`endUnsent`).
std::string EndUnsentText();
// The part of it for a busy device, after the device's name: who may hold it and what to do.
std::string PortBusyText(const PortFailure& failure);
// The programs holding a device as the user is told of them, in the names' own UTF-8:
// "minicom (pid 4242), ModemManager (pid 812)".
std::string HolderList(const std::vector<platform::PortHolder>& holders);

// What to do about a device this account may not open (CP437): the group to join and how, or
// that the device's mode gives its group nothing. Empty when access is allowed.
std::string AccessAdvice(platform::PortAccess access, const std::string& group);

class SerialPort;

// What carries bytes between the port and the radio.
class SerialLine {
  public:
    virtual ~SerialLine() = default;
    // Opens the line for `portNumber` (0 = COM1, else COM2); an open line for the same port is
    // kept as it is. Received bytes are handed to `port.Deliver` from then on, possibly from
    // another thread.
    virtual std::optional<PortFailure> Open(std::uint16_t portNumber, SerialPort& port) = 0;
    // Raises RTS, sends the bytes, waits until they have left, drops RTS.
    virtual bool Send(std::span<const std::uint8_t> bytes) = 0;
    // Drops DTR and puts the device back as it was found. Safe to repeat.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // True once the open line went away (an adapter pulled out).
    virtual bool Lost() const { return false; }
    // What the last opening met on the way, for the user (CP437): a lock folder that may not be
    // written in, ...
    virtual std::vector<std::string> OpenNotes() const { return {}; }
    // The device in use, or the one that would be opened for `portNumber`; empty when there is
    // none.
    virtual std::string DeviceName(std::uint16_t portNumber) const {
        (void)portNumber;
        return {};
    }
    // What the user is told once the open line went away.
    virtual PortFailure LostFailure(std::uint16_t portNumber) const {
        return {PortError::Lost, DeviceName(portNumber), 0};
    }
    // How much later than from a port of this machine a reply may arrive (a network's round
    // trip), in milliseconds; every wait for the radio with a limit is that much longer.
    virtual int ReplyAllowanceMs() const { return 0; }
    // Something about the open line the user should know, once; empty when there is nothing.
    virtual std::string TakeNotice() { return {}; }
};

// Devices named for COM1 and COM2 (`--com1`, `--com2`); an empty name is found at open.
struct PortDevices {
    std::string com1;
    std::string com2;
};

// The device for a port: the one named, else the first (COM1) or second (COM2) USB serial port
// the discovery finds (stable by-id names first, in their order, then by device name), else
// /dev/ttyS0 / /dev/ttyS1; COM2 without a device of its own falls back to COM1's.
std::string ChooseDevice(std::uint16_t portNumber, const PortDevices& devices,
                         const platform::DiscoveryContext& context);

// A serial device reached through the operating system, with a reader thread in the place of the
// receive interrupt. A device that another program has open as well (a terminal program, a modem
// manager's probe, which take no flock and set no exclusive mode) or holds by its lock file is
// refused at opening, before anything is sent or changed: that program would take the radio's
// replies.
class DeviceLine final : public SerialLine {
  public:
    // `ops`: the system calls of the device (a test or a benchmark may put its own in between).
    explicit DeviceLine(PortDevices devices,
                        platform::DiscoveryContext context = platform::ThisAccount(),
                        platform::SerialOps& ops = platform::SystemSerialOps());
    // Always the one device, whatever the port number.
    static std::unique_ptr<DeviceLine> Fixed(
        const std::string& path, platform::SerialOps& ops = platform::SystemSerialOps());
    ~DeviceLine() override;

    std::optional<PortFailure> Open(std::uint16_t portNumber, SerialPort& port) override;
    bool Send(std::span<const std::uint8_t> bytes) override;
    void Close() override;
    bool IsOpen() const override { return device_.IsOpen(); }
    bool Lost() const override { return lost_.load(); }
    std::vector<std::string> OpenNotes() const override;
    std::string DeviceName(std::uint16_t portNumber) const override;

  private:
    void ReaderLoop(SerialPort* port);

    PortDevices devices_;
    platform::DiscoveryContext context_;
    std::optional<std::uint16_t> openPortNumber_;
    platform::SerialDevice device_;
    platform::WakeSignal stopReader_;
    std::thread reader_;
    std::atomic<bool> lost_{false};
};

enum class WaitResult { Line, Key, Timeout, Lost };

class SerialPort {
  public:
    explicit SerialPort(std::unique_ptr<SerialLine> line);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // The port record. Nothing but 9600 bit/s, 8 data bits, no parity, 1 stop bit is used.
    std::uint16_t portNumber = 0;  // 0 = COM1, 1 = COM2
    std::uint16_t baud = 9600;
    std::uint8_t dataBits = 8;
    std::uint8_t parity = 0;  // 0 none, 1 odd, 2 even
    std::uint8_t stopBits = 1;

    // Start-up set-up of the record and both queues; touches no device.
    void SerialDefaults();
    // Opens the line; may be called any number of times: an open line is kept as it is, with
    // its settings. A changed `portNumber` moves to the other device.
    std::optional<PortFailure> OpenPort();
    // Puts the device back as it was found; the port may be opened again later.
    void ClosePort();

    ByteQueue& TransmitQueue() { return transmit_; }
    ByteQueue& ReceiveQueue() { return receive_; }

    // Empties a queue; for the receive queue also forgets a line feed dropped at a full queue.
    void ClearQueue(ByteQueue& queue);
    bool PutByte(ByteQueue& queue, std::uint8_t byte) { return queue.PutByte(byte); }
    bool GetByte(ByteQueue& queue, std::uint8_t& byte) { return queue.GetByte(byte); }
    // Sends everything in the transmit queue as one batch and returns once it has left; false
    // when the line refused it.
    bool SendQueued();

    // True while a whole line is waiting in the receive queue.
    bool LineReceived() const { return receive_.LineReceived(); }
    void ClearLineReceived() { receive_.ClearLineReceived(); }

    // Blocks until a whole line is waiting, a key is waiting (when `keys` is given), the line is
    // lost, or `timeoutMs` pass on `clock` (negative: no limit), widened by the line's reply
    // allowance. Never spins. A key waiting is told before a line waiting.
    WaitResult WaitForLineOrKey(int timeoutMs, KeyHook* keys, LinkClock& clock);

    // The receive side: a byte that arrived from the radio. Called by the line, possibly from
    // its own thread.
    void Deliver(std::uint8_t byte);
    // Wakes a wait in progress (the line went away).
    void WakeWaiter() { wake_.Notify(); }
    // Readable while a line may be waiting; for a key wait elsewhere that also watches the line.
    int WakeFd() const { return wake_.Fd(); }

    // Bytes sent and bytes that arrived since the port was made.
    std::uint64_t BytesSent() const { return bytesSent_.load(std::memory_order_acquire); }
    std::uint64_t BytesDelivered() const { return bytesDelivered_.load(std::memory_order_acquire); }

    bool Lost() const { return line_->Lost(); }
    bool IsOpen() const { return line_->IsOpen(); }
    std::vector<std::string> OpenNotes() const { return line_->OpenNotes(); }
    std::string DeviceName() const { return line_->DeviceName(portNumber); }
    PortFailure LostFailure() const { return line_->LostFailure(portNumber); }
    std::string TakeNotice() { return line_->TakeNotice(); }

    // The account of the lines sent to the radio and its replies. It lives with the port, so
    // that what the connection learnt of the radio's pace holds for the exchanges that follow.
    ExchangeLedger& Ledger() { return ledger_; }

  private:
    std::unique_ptr<SerialLine> line_;
    ByteQueue transmit_;
    ByteQueue receive_;
    ExchangeLedger ledger_;
    platform::WakeSignal wake_;
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<std::uint64_t> bytesDelivered_{0};
};

}  // namespace tr8::link

#pragma once

// A serial port on another machine, served over TCP by a telnet server with the COM-PORT option
// (RFC 2217, as ser2net serves one): the connection, the port's settings and modem lines through
// the option, and the bytes of the line with the telnet commands taken out of what arrives and
// 0xFF doubled in what is sent.
//
// ser2net on a pseudo-terminal sends its telnet negotiation as soon as a client connects, sends
// modem-state notifications nobody asked for at any time, answers every setting but DTR and RTS
// (which a pseudo-terminal does not have), and answers a second client with a line of text
// ("Port already in use") before closing.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/serial_device.h"

namespace tr8::platform {

// A host and a TCP port, as given: a name, an IPv4 address or an IPv6 address (without its
// brackets).
struct NetworkEndpoint {
    std::string host;
    std::uint16_t port = 0;
};

// Every address `endpoint` stands for, as "address port" texts that compare equal for one
// endpoint under any of its names; empty when the name does not resolve.
std::vector<std::string> ResolvedAddresses(const NetworkEndpoint& endpoint);

enum class RemoteError {
    Unresolved,       // the host name does not resolve
    Refused,          // nothing listens there
    Unreachable,      // no answer within the connection's limit, or no route
    Busy,             // the server serves the port to another client
    SettingsRefused,  // the server did not take 9600 bit/s 8N1 without flow control
    NoComPort,        // the server answers, but not with the COM-PORT option
    Lost,             // the connection went away
    Other,
};

struct RemoteFailure {
    RemoteError error = RemoteError::Other;
    int systemError = 0;  // errno, or the resolver's code for Unresolved
    std::string detail;   // SettingsRefused and Lost: what the server said
    // Lost: the server closed the connection before it said a word. ser2net turns a client away
    // as busy with a notice, then a reset that throws the notice away if it was not read yet.
    bool unanswered = false;
};

class Rfc2217Client {
  public:
    Rfc2217Client() = default;
    ~Rfc2217Client();
    Rfc2217Client(const Rfc2217Client&) = delete;
    Rfc2217Client& operator=(const Rfc2217Client&) = delete;

    // Connects (within `connectLimitMs`), asks for the COM-PORT option and binary transmission,
    // sets 9600 bit/s, 8 data bits, no parity, 1 stop bit and no flow control, raises DTR, and
    // waits up to `settingsLimitMs` for the server to confirm the settings. The round trip is
    // measured on the first confirmation. Nothing is left open on failure.
    std::optional<RemoteFailure> Open(const NetworkEndpoint& endpoint, int connectLimitMs = 5000,
                                      int settingsLimitMs = 3000);
    bool IsOpen() const { return fd_ >= 0; }

    // The time from asking for the speed to its confirmation.
    std::chrono::microseconds RoundTrip() const { return roundTrip_; }
    // True when the server confirmed the DTR setting of `Open`; a server in front of a
    // pseudo-terminal never does, and the line is used all the same.
    bool ModemLinesConfirmed() const { return dtrConfirmed_.load(); }

    // Asks the server to raise or drop RTS, without waiting for an answer.
    bool SetRts(bool on);
    // Sends the bytes of the line, 0xFF doubled; false when the connection failed. Safe while
    // another thread reads.
    bool Write(std::span<const std::uint8_t> bytes);

    // Waits until bytes of the line arrive, `cancelFd` becomes readable, or the connection goes
    // away; the telnet commands among them are answered or dropped, and the line's own bytes go
    // into `buffer`. A read that got only telnet commands is Data with no count.
    SerialReadResult Read(std::span<std::uint8_t> buffer, int cancelFd);

    // Drops DTR and RTS, then closes. Safe to repeat.
    void Close();

  private:
    // Takes `size` received bytes through the telnet decoder; the line's bytes go to `out`.
    std::size_t Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* out);
    void Command(std::uint8_t verb, std::uint8_t option);
    void Subnegotiation();
    bool SendRaw(const std::vector<std::uint8_t>& bytes);
    bool SendControl(std::uint8_t value);

    int fd_ = -1;
    std::mutex writeMutex_;
    std::chrono::microseconds roundTrip_{0};

    // The telnet decoder's state between reads.
    enum class Decoding { Data, Iac, Verb, Sub, SubIac };
    Decoding decoding_ = Decoding::Data;
    std::uint8_t verb_ = 0;
    std::vector<std::uint8_t> sub_;
    bool willSent_[256] = {};  // options this end has offered or accepted
    bool doSent_[256] = {};    // options asked of the other end or accepted from it

    // What the server confirmed, as it answered (codes of the COM-PORT option).
    std::optional<std::uint32_t> baud_;
    std::optional<std::uint8_t> dataSize_, parity_, stopSize_;
    std::optional<std::uint8_t> flow_;
    bool sawTelnet_ = false;  // the server spoke telnet at all
    std::atomic<bool> dtrConfirmed_{false};
    std::vector<std::uint8_t> textBeforeOption_;  // the line's bytes before the option answered
};

}  // namespace tr8::platform

#pragma once

// A serial port on another machine, reached as rfc2217://HOST:PORT (a ser2net connection with
// the telnet(rfc2217) accepter, say). For the exchange it behaves as a local port: 9600 bit/s 8N1
// without flow control set at connection, DTR raised, RTS raised and dropped around each batch;
// since the network cannot tell when the bytes have left the far port, a batch takes the time its
// bytes take on the line. The locks and the programs holding the far device are the server's to
// check: a server that serves the port to someone else answers so, and that is a busy port.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "link/serial_port.h"
#include "platform/rfc2217_client.h"

namespace tr8::link {

inline constexpr std::string_view kNetworkPortScheme = "rfc2217://";

// Whether a port as the user names it is on the network: it begins with rfc2217://.
bool IsNetworkPort(std::string_view name);
// The host and port of rfc2217://HOST:PORT (HOST a name, an IPv4 address or an IPv6 address in
// brackets; PORT 1 to 65535); nothing when it is not of that form.
std::optional<platform::NetworkEndpoint> ParseNetworkPort(std::string_view name);
// HOST:PORT as the board, the messages and the log show it ("[::1]:3001" for IPv6), without
// control characters; the name as given when it is not of the form.
std::string ShownNetworkPort(std::string_view name);
// HOST-PORT with only characters that are safe in a file name, for the names of backups.
std::string NetworkPortFileName(std::string_view name);
// True when two network ports reach the same address and port under any of their names.
bool SameNetworkPort(std::string_view first, std::string_view second);

class NetworkLine final : public SerialLine {
  public:
    explicit NetworkLine(std::string name);
    ~NetworkLine() override;

    std::optional<PortFailure> Open(std::uint16_t portNumber, SerialPort& port) override;
    bool Send(std::span<const std::uint8_t> bytes) override;
    void Close() override;
    bool IsOpen() const override { return client_.IsOpen(); }
    bool Lost() const override { return lost_.load(); }
    std::string DeviceName(std::uint16_t portNumber) const override;
    PortFailure LostFailure(std::uint16_t portNumber) const override;
    int ReplyAllowanceMs() const override;
    std::string TakeNotice() override;

  private:
    void ReaderLoop(SerialPort* port);

    std::string name_;
    platform::Rfc2217Client client_;
    platform::WakeSignal stopReader_;
    std::thread reader_;
    std::atomic<bool> lost_{false};
    bool noticeGiven_ = false;
};

// The line for a port as the user names it: a device, or a port on the network.
std::unique_ptr<SerialLine> LineFor(const std::string& name);
// The line of the interactive tool's COM 1 and COM 2, either of which may be on the network.
std::unique_ptr<SerialLine> LineFor(const PortDevices& devices,
                                    const platform::DiscoveryContext& context);

}  // namespace tr8::link

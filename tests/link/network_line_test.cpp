// A port on the network: its address as the user writes it, and the line against a scripted
// telnet server on loopback (settings confirmed or refused, bytes both ways, commands in the
// middle of the data, a busy port, nothing listening).

#include "link/network_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"

namespace tr8::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(NetworkPortName, ParsesHostAndPortAndShowsThem) {
    struct Case {
        const char* name;
        const char* host;  // nullptr: not a network port of the right form
        int port;
        const char* shown;
        const char* fileName;
    };
    const Case cases[] = {
        {"rfc2217://bench:3001", "bench", 3001, "bench:3001", "bench-3001"},
        {"RFC2217://Bench.local:3002/", "Bench.local", 3002, "Bench.local:3002",
         "Bench.local-3002"},
        {"rfc2217://127.0.0.1:65535", "127.0.0.1", 65535, "127.0.0.1:65535", "127.0.0.1-65535"},
        {"rfc2217://[::1]:3001", "::1", 3001, "[::1]:3001", "__1-3001"},
        {"rfc2217://[fe80::1%eth0]:7", "fe80::1%eth0", 7, "[fe80::1%eth0]:7", "fe80__1_eth0-7"},
        {"rfc2217://bench", nullptr, 0, "", ""},
        {"rfc2217://bench:0", nullptr, 0, "", ""},
        {"rfc2217://bench:65536", nullptr, 0, "", ""},
        {"rfc2217://bench:30x1", nullptr, 0, "", ""},
        {"rfc2217://:3001", nullptr, 0, "", ""},
        {"rfc2217://::1:3001", "::1", 3001, "[::1]:3001", "__1-3001"},
        {"rfc2217://[::1]3001", nullptr, 0, "", ""},
        {"rfc2217://[bench]:3001", nullptr, 0, "", ""},
        {"rfc2217://be/nch:3001", nullptr, 0, "", ""},
        {"rfc2217://bench:3001\x1b[2J", nullptr, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsNetworkPort(c.name));
        const auto endpoint = ParseNetworkPort(c.name);
        if (!c.host) {
            EXPECT_FALSE(endpoint);
            continue;
        }
        ASSERT_TRUE(endpoint);
        EXPECT_EQ(endpoint->host, c.host);
        EXPECT_EQ(endpoint->port, c.port);
        EXPECT_EQ(ShownNetworkPort(c.name), c.shown);
        EXPECT_EQ(NetworkPortFileName(c.name), c.fileName);
    }
    for (const char* local : {"/dev/ttyUSB0", "rfc2217:/x", "bench:3001", ""})
        EXPECT_FALSE(IsNetworkPort(local)) << local;
}

TEST(NetworkPortName, OneEndpointUnderTwoNamesIsTheSame) {
    EXPECT_TRUE(SameNetworkPort("rfc2217://localhost:3001", "rfc2217://127.0.0.1:3001"));
    EXPECT_TRUE(SameNetworkPort("rfc2217://127.0.0.1:3001", "rfc2217://127.0.0.1:3001/"));
    EXPECT_FALSE(SameNetworkPort("rfc2217://127.0.0.1:3001", "rfc2217://127.0.0.1:3002"));
    EXPECT_FALSE(SameNetworkPort("rfc2217://127.0.0.1:3001", "rfc2217://127.0.0.2:3001"));
}

// Telnet and COM-PORT codes the scripted server speaks.
constexpr std::uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDo = 253;

// A server on a loopback port that accepts one client and runs `script` on the connection.
class ScriptedServer {
  public:
    explicit ScriptedServer(std::function<void(int fd)> script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no loopback port");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            script_(fd);
            ::close(fd);
        });
    }
    ~ScriptedServer() {
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    std::string Url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }

  private:
    std::function<void(int)> script_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

void Send(int fd, const Bytes& bytes) {
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Reads from `fd` until `done` holds for what came, or the client closes.
Bytes ReadUntil(int fd, const std::function<bool(const Bytes&)>& done) {
    Bytes got;
    while (!done(got)) {
        std::uint8_t buffer[256];
        const long n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

Bytes Answer(std::uint8_t code, const Bytes& value) {
    Bytes bytes = {kIac, kSb, 44, code};
    for (const auto byte : value) bytes.push_back(byte);
    bytes.push_back(kIac);
    bytes.push_back(kSe);
    return bytes;
}

// What a server in front of a pseudo-terminal answers to the settings, at `baud`; no answer to
// DTR, as there.
void ConfirmSettings(int fd, std::uint32_t baud) {
    // The negotiation the server sends on its own when a client comes.
    Send(fd, {kIac, kWill, 3, kIac, kDo, 3, kIac, kWill, 1, kIac, kDo, 44});
    // Up to the request for DTR, the last of the settings.
    (void)ReadUntil(fd, [](const Bytes& got) { return Contains(got, {kIac, kSb, 44, 5, 8}); });
    Bytes answer =
        Answer(101, {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                     static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)});
    for (const auto& more :
         {Answer(102, {8}), Answer(103, {1}), Answer(104, {1}), Answer(105, {1})})
        answer.insert(answer.end(), more.begin(), more.end());
    Send(fd, answer);
}

// What the port's receive queue gives once the line has delivered `count` bytes (the queue
// itself passes over 00h and FFh).
std::string Received(SerialPort& port, std::size_t count) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port.BytesDelivered() < count && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string text;
    std::uint8_t byte = 0;
    while (port.GetByte(port.ReceiveQueue(), byte)) text += static_cast<char>(byte);
    return text;
}

TEST(NetworkLine, CarriesBytesBothWaysWithTheTelnetCommandsTakenOut) {
    Bytes fromClient;
    ScriptedServer server([&](int fd) {
        ConfirmSettings(fd, 9600);
        // The batch, between RTS raised and RTS dropped.
        fromClient = ReadUntil(fd, [](const Bytes& got) {
            return Contains(got, {kIac, kSb, 44, 5, 12, kIac, kSe});
        });
        // A line with an FFh in it, a modem-state notification and an option request in the
        // middle, split over two writes, one of them inside a command.
        Send(fd, {'A', kIac, kIac, 'B', kIac, kSb, 44, 107, 0x30, kIac});
        Send(fd, {kSe, 'C', kIac, kWill, 0, '\r', '\n'});
        (void)ReadUntil(fd, [](const Bytes&) { return false; });
    });
    auto owned = std::make_unique<NetworkLine>(server.Url());
    NetworkLine& line = *owned;
    SerialPort port(std::move(owned));
    ASSERT_FALSE(port.OpenPort());
    EXPECT_FALSE(port.TakeNotice().empty());  // DTR was never confirmed ...
    EXPECT_TRUE(port.TakeNotice().empty());   // ... and that is said once

    const Bytes batch = {'1', 0xFF, '2', 0xFF, 0xFF, '\r', '\n'};
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(line.Send(batch));
    // The batch takes its time on the far line: 7 bytes at 9600 bit/s.
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::microseconds(7 * 1041));
    // Six bytes: the doubled FFh is one, the commands none.
    EXPECT_EQ(Received(port, 6), "ABC\r\n");
    EXPECT_EQ(port.BytesDelivered(), 6u);
    port.ClosePort();

    const Bytes rtsOn = {kIac, kSb, 44, 5, 11, kIac, kSe};
    const auto start =
        std::search(fromClient.begin(), fromClient.end(), rtsOn.begin(), rtsOn.end());
    ASSERT_NE(start, fromClient.end());
    const Bytes expected = {'1',  kIac, kIac, '2', kIac, kIac, kIac, kIac, '\r',
                            '\n', kIac, kSb,  44,  5,    12,   kIac, kSe};
    EXPECT_EQ(Bytes(start + static_cast<long>(rtsOn.size()), fromClient.end()), expected);
}

TEST(NetworkLine, ARefusedSettingABusyPortOrAnotherServerIsNamed) {
    struct Case {
        const char* what;
        std::function<void(int)> script;
        PortError error;
        const char* text;
    };
    const Case cases[] = {
        {"a server that keeps its own speed", [](int fd) { ConfirmSettings(fd, 115200); },
         PortError::SettingsRefused,
         "refuse le réglage 9600 bit/s 8N1 sans contrôle de flux "
         "(115200 bit/s au lieu de 9600)"},
        {"a port served to another client",
         [](int fd) {
             Send(fd, Bytes{'P', 'o', 'r', 't', ' ', 'a', 'l', 'r', 'e',  'a', 'd',
                            'y', ' ', 'i', 'n', ' ', 'u', 's', 'e', '\r', '\n'});
         },
         PortError::RemoteBusy, "port occupé sur 127.0.0.1:"},
        {"a server that speaks no telnet",
         [](int fd) {
             Send(fd, Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
             (void)ReadUntil(fd, [](const Bytes&) { return false; });
         },
         PortError::NotRfc2217, "ne répond pas en RFC 2217"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        SerialPort port(std::make_unique<NetworkLine>(server.Url()));
        const auto failure = port.OpenPort();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error, c.error);
        EXPECT_NE(platform::Cp437ToUtf8(PortFailureText(*failure)).find(c.text), std::string::npos)
            << platform::Cp437ToUtf8(PortFailureText(*failure));
        EXPECT_FALSE(port.IsOpen());
    }
}

TEST(NetworkLine, NothingListeningIsARefusedConnection) {
    int port = 0;
    {
        // A port that was free a moment ago, and is closed again.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
        ::close(fd);
    }
    const std::string url = "rfc2217://127.0.0.1:" + std::to_string(port);
    SerialPort serial(std::make_unique<NetworkLine>(url));
    const auto failure = serial.OpenPort();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, PortError::Refused);
    EXPECT_EQ(platform::Cp437ToUtf8(PortFailureText(*failure))
                  .rfind("connexion refusée par 127.0.0.1:" + std::to_string(port), 0),
              0u);
}

TEST(NetworkLine, LostAndMalformedAreToldWithTheAddress) {
    PortFailure lost = NetworkLine("rfc2217://bench:3001").LostFailure(0);
    lost.endUnsent = true;
    const std::string text = platform::Cp437ToUtf8(PortFailureText(lost));
    EXPECT_EQ(text.rfind("liaison perdue avec bench:3001", 0), 0u) << text;
    EXPECT_NE(text.find("la ligne de fin (FIN) n'a pas pu être envoyée"), std::string::npos);

    SerialPort port(std::make_unique<NetworkLine>("rfc2217://bench"));
    const auto failure = port.OpenPort();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->error, PortError::BadAddress);
    EXPECT_EQ(platform::Cp437ToUtf8(PortFailureText(*failure)),
              "adresse de port réseau invalide : rfc2217://bench ; la forme est "
              "rfc2217://MACHINE:PORT");
}

}  // namespace
}  // namespace tr8::link

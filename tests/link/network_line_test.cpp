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
#include "support/loopback_server.h"

namespace tr8::link {
namespace {

using namespace tr8::testing::telnet;
using testing::ScriptedServer;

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

TEST(NetworkLine, WaitsForTheRadioAreWidenedByTheRoundTrip) {
    // A server a second away: it confirms the speed a second after being asked, and answers a
    // line 300 ms after it came.
    ScriptedServer server([](int fd) {
        (void)ReadUntil(fd, [](const Bytes& got) { return Contains(got, {kIac, kSb, 44, 5, 8}); });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Bytes answer = Answer(101, {0, 0, 0x25, 0x80});
        for (const auto& more :
             {Answer(102, {8}), Answer(103, {1}), Answer(104, {1}), Answer(105, {1})})
            answer.insert(answer.end(), more.begin(), more.end());
        Send(fd, answer);
        (void)ReadUntil(fd, [](const Bytes& got) { return Contains(got, {'\n'}); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Send(fd, {'O', 'K', '\r', '\n'});
        (void)ReadUntil(fd, [](const Bytes&) { return false; });
    });
    SerialPort port(std::make_unique<NetworkLine>(server.Url()));
    ASSERT_FALSE(port.OpenPort());
    for (const char c : std::string("L\r\n"))
        port.PutByte(port.TransmitQueue(), static_cast<std::uint8_t>(c));
    ASSERT_TRUE(port.SendQueued());
    SystemLinkClock clock;
    // 50 ms from a port of this machine; the round trip of a second on top.
    EXPECT_EQ(port.WaitForLineOrKey(50, nullptr, clock), WaitResult::Line);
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
        // ser2net's busy notice is followed by a reset, which throws it away if unread.
        {"a port turned away first without a word, then as busy",
         [calls = std::make_shared<int>(0)](int fd) {
             if ((*calls)++ > 0)
                 Send(fd, Bytes{'P', 'o', 'r', 't', ' ', 'i', 'n', ' ', 'u', 's', 'e'});
         },
         PortError::RemoteBusy, "port occupé sur 127.0.0.1:"},
        {"a port turned away as busy, then without a word",
         [calls = std::make_shared<int>(0)](int fd) {
             if ((*calls)++ == 0)
                 Send(fd, Bytes{'P', 'o', 'r', 't', ' ', 'i', 'n', ' ', 'u', 's', 'e'});
         },
         PortError::RemoteBusy, "port occupé sur 127.0.0.1:"},
        {"a server that always closes without a word", [](int) {}, PortError::Lost,
         "liaison perdue avec 127.0.0.1:"},
        {"a server that says why it closes",
         [](int fd) {
             Send(fd, Bytes{'\r', '\n', 'N', 'o', ' ', 'd', 'e', 'v', 'i', 'c', 'e', '\x07', '\r',
                            '\n', 'm', 'o', 'r', 'e'});
             // Closed only once the client has read it all: a reset would throw it away.
             ::shutdown(fd, SHUT_WR);
             (void)ReadUntil(fd, [](const Bytes&) { return false; });
         },
         PortError::Lost, "(le serveur a dit « No device ») ; vérifiez le réseau"},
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
    const int port = testing::FreeLoopbackPort();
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

TEST(NetworkLine, EitherComPortMayBeOnTheNetwork) {
    const auto line =
        LineFor(PortDevices{"/dev/ttyUSB9", "rfc2217://[::1]:3002"}, platform::ThisAccount());
    EXPECT_EQ(line->DeviceName(0), "/dev/ttyUSB9");
    EXPECT_EQ(line->DeviceName(1), "[::1]:3002");
    EXPECT_EQ(LineFor("rfc2217://bench:3001")->DeviceName(0), "bench:3001");
    EXPECT_EQ(LineFor("/dev/ttyUSB3")->DeviceName(0), "/dev/ttyUSB3");
}

}  // namespace
}  // namespace tr8::link

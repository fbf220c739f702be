#pragma once

// Servers on the loopback interface for the tests of ports on the network.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tr8::testing {

// Whether something listens on loopback TCP port `port`, as the kernel's table says.
inline bool ListeningOnLoopback(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local.ends_with(wanted) && state == "0A") return true;
    }
    return false;
}

// A socket listening on a free loopback port; its port in `port`.
inline int ListenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no loopback port");
    port = ntohs(address.sin_port);
    return fd;
}

// A server on a loopback port that runs `script` on each connection, one after another.
class ScriptedServer {
  public:
    explicit ScriptedServer(std::function<void(int fd)> script) : script_(std::move(script)) {
        listen_ = ListenOnLoopback(port_);
        thread_ = std::thread([this] {
            for (;;) {
                const int fd = ::accept(listen_, nullptr, nullptr);
                if (fd < 0) return;
                script_(fd);
                ::close(fd);
            }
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

// A loopback TCP port that nothing listens on at the moment it is returned.
inline int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    if (port == 0) throw std::runtime_error("no loopback port");
    return port;
}

// What a telnet server with the COM-PORT option sends and reads, for scripted servers.
namespace telnet {

using Bytes = std::vector<std::uint8_t>;

// Telnet and COM-PORT codes the scripted server speaks.
constexpr std::uint8_t kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDo = 253;

inline void Send(int fd, const Bytes& bytes) {
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

// Reads from `fd` until `done` holds for what came, or the client closes.
inline Bytes ReadUntil(int fd, const std::function<bool(const Bytes&)>& done) {
    Bytes got;
    while (!done(got)) {
        std::uint8_t buffer[256];
        const long n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

inline bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

inline Bytes Answer(std::uint8_t code, const Bytes& value) {
    Bytes bytes = {kIac, kSb, 44, code};
    for (const auto byte : value) bytes.push_back(byte);
    bytes.push_back(kIac);
    bytes.push_back(kSe);
    return bytes;
}

// What a server in front of a pseudo-terminal answers to the settings, at `baud`; no answer to
// DTR, as there.
inline void ConfirmSettings(int fd, std::uint32_t baud) {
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

}  // namespace telnet

}  // namespace tr8::testing

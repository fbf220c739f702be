/*
 * Writes a ser2net configuration with one connection per device, starts the program on it and
 * waits for the ports to listen. The constructor does all of this and reports no failed start, so
 * callers ask Started() before they use a port. Kill, which the destructor also calls, ends the
 * process and collects it.
 */
#pragma once

// ser2net, the serial port server, run on loopback for the tests and benchmarks of ports on the
// network.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_server.h"

extern char** environ;

namespace tr8::testing {

// The ser2net program; empty when it is not installed.
inline std::string Ser2netProgram() {
    for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

// ser2net serving each device on its own loopback port, at 115200 bit/s as configured, with the
// telnet(rfc2217) accepter; with `chardelay` false, configured as the README advises.
class Ser2net {
  public:
    Ser2net(const std::filesystem::path& dir, const std::vector<std::string>& devices,
            bool chardelay = true) {
        std::ofstream yaml(dir / "ser2net.yaml");
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // Filled in the order of devices, so index i in Url, Shown and Port means devices[i].
            ports_.push_back(testing::FreeLoopbackPort());
            yaml << "connection: &radio" << i << "\n"
                 << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << ports_.back() << "\n"
                 << "  connector: serialdev," << devices[i] << ",115200n81,local\n";
            if (!chardelay) yaml << "  options:\n    chardelay: false\n";
        }
        // Closed before the process starts, so that ser2net finds the whole text in the file.
        yaml.close();
        const std::string program = Ser2netProgram();
        // With -n ser2net does not detach, so pid_ remains the server that Kill signals and waits
        // for.
        std::vector<std::string> args = {program,
                                         "-n",
                                         "-u",
                                         "-c",
                                         (dir / "ser2net.yaml").string(),
                                         "-P",
                                         (dir / "ser2net.pid").string()};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must stay unchanged until the spawn.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (dir / "ser2net.log").string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The actions run in the order they were added: standard output is already the log here,
        // so errors join it.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // One deadline serves all ports: if the first takes 50 s, the others have 10 s between
        // them. After a failed spawn there is no wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (const int port : ports_)
            while (pid_ > 0 && !ListeningOnLoopback(port) && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Ser2net() { Kill(SIGTERM); }
    // Asks the ports anew at each call; with no devices, pid_ alone decides.
    bool Started() const {
        for (const int port : ports_)
            if (!ListeningOnLoopback(port)) return false;
        return pid_ > 0;
    }
    std::string Url(std::size_t i) const {
        return "rfc2217://127.0.0.1:" + std::to_string(ports_[i]);
    }
    std::string Shown(std::size_t i) const { return "127.0.0.1:" + std::to_string(ports_[i]); }
    int Port(std::size_t i) const { return ports_[i]; }
    void Kill(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        // Blocks until the process has exited, so the signal must be one that ends it. With pid_
        // then at -1, a second Kill does nothing.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    std::vector<int> ports_;
};

}  // namespace tr8::testing

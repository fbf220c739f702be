#pragma once

// The batch commands that talk to a radio: program, read and verify. Each connects as the
// interactive tool does (greetings about every 100 ms, here for at most --wait seconds), waits at
// most --timeout seconds for each reply or record, makes no alarm sound, and ends on Ctrl-C with
// the port put back. Programming one radio after another (--repeat) waits for each next radio
// until Ctrl-C, or for --wait seconds when it is given. program and verify given several ports
// (--port over and over, or --all-ports) drive the radio of each at once, every port with its
// own session, thread and waits.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "cli/commands.h"
#include "link/exchange_host.h"
#include "link/serial_port.h"
#include "platform/serial_discovery.h"

namespace tr8::cli {

inline constexpr int kDefaultWaitSeconds = 30;

// What the link commands use from around them; the defaults are the real ones.
struct LinkEnvironment {
    // The line to the radio through `device` (the one given, or the one chosen for COM 1);
    // empty: the device itself.
    std::function<std::unique_ptr<link::SerialLine>(const std::string& device)> openLine;
    // The machine whose ports the automatic choice looks at; nothing: this account's own.
    std::optional<platform::DiscoveryContext> machine;
    // Called once the port is made, before anything is sent.
    std::function<void(link::SerialPort&)> portMade;
    link::LinkClock* clock = nullptr;  // nothing: the machine's clock
    link::KeyHook* keys = nullptr;     // nothing: Ctrl-C (and SIGTERM) only
    // Where backups go; nothing: link::BackupDirectory().
    std::optional<std::filesystem::path> backupDir;
    std::function<std::chrono::system_clock::time_point()> now;  // nothing: the present time
    // Where the progress bar is drawn; nothing: standard error, when it is a terminal.
    std::ostream* progress = nullptr;
};

int RunProgramWith(const Options& options, std::span<const std::string> args, Output& io,
                   LinkEnvironment& environment);
int RunReadWith(const Options& options, std::span<const std::string> args, Output& io,
                LinkEnvironment& environment);
int RunVerifyWith(const Options& options, std::span<const std::string> args, Output& io,
                  LinkEnvironment& environment);

}  // namespace tr8::cli

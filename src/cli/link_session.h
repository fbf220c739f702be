#pragma once

// One connected session with a radio on one port: the port opened and put back, the exchange,
// the signals that end it, its backups, and what it tells the user of its outcome.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/link_arguments.h"
#include "cli/link_commands.h"
#include "cli/link_views.h"
#include "config/config_file.h"
#include "link/backups.h"
#include "link/port_name.h"
#include "link/radio_exchange.h"
#include "link/safe_programming.h"
#include "link/serial_port.h"
#include "platform/exit.h"
#include "platform/serial_device.h"

namespace tr8::cli {

// A CP437 text as UTF-8.
std::string Utf8(std::string_view cp437);

// SIGINT (Ctrl-C), SIGTERM, SIGHUP (the terminal or the ssh session closed) and SIGQUIT, watched
// once for the whole command, whatever the number of ports. A second signal ends the command at
// once, with every port put back all the same.
class Interrupts {
  public:
    explicit Interrupts(const char* lastWords) : watch_(signal_, lastWords) {}
    int Fd() const { return signal_.Fd(); }
    bool Interrupted() const { return watch_.Interrupted(); }
    int Signal() const { return watch_.Signal(); }

  private:
    platform::WakeSignal signal_;
    platform::InterruptWatch watch_;
};

// The signals as one exchange's Esc: the exchange ends at its next look at the keyboard, the end
// line of a programming still goes out, and the port is put back as the command returns.
class InterruptKeys final : public link::KeyHook {
  public:
    explicit InterruptKeys(const Interrupts& interrupts) : interrupts_(interrupts) {}
    int WaitFd() const override { return interrupts_.Fd(); }
    bool KeyWaiting() override { return interrupts_.Interrupted() && !delivered_; }
    std::uint8_t ReadKey() override {
        delivered_ = true;
        return link::kEscKey;
    }
    void FlushKeys() override {}

  private:
    const Interrupts& interrupts_;
    bool delivered_ = false;
};

// How a session of several ports at once differs from one on its own.
struct PortPlace {
    std::string device;             // the device given
    const Interrupts* interrupts;   // the command's watch of the signals
    std::unique_ptr<RunView> view;  // the port's line of the board
    std::string backupTag;          // in the names of its backups
};

// One connected session with the radio; the port is put back when it goes.
class Session {
  public:
    Session(const Options& options, const LinkArguments& arguments, LinkEnvironment& environment,
            std::string progressLabel);
    // One of several ports at once.
    Session(const Options& options, const LinkArguments& arguments, LinkEnvironment& environment,
            PortPlace place);
    ~Session();

    // Opens and sets up the port before anything is sent; what went wrong, for the user (UTF-8).
    // What the opening met on the way is told by `NotePort`.
    std::optional<std::string> Open();

    link::RadioExchange& Exchange() { return *exchange_; }
    link::KeyHook& Keys() {
        return environment_.keys ? *environment_.keys : static_cast<link::KeyHook&>(*keys_);
    }
    bool Interrupted() const { return interrupts_ && interrupts_->Interrupted(); }
    void EndProgress() { view_->Finish(); }
    void Relabel(std::string label) { view_->Relabel(std::move(label)); }
    void Say(std::string_view text) { view_->Say(text); }
    // A question whose answer is read from `io`: where the bar goes, and whenever the answer
    // comes from a terminal, on standard error wherever that goes (into a journal through tee),
    // so that a run never waits for an answer to a question nobody sees.
    void Ask(std::string_view text, Output& io);
    void ShowWaiting(bool show) { view_->ShowWaiting(show); }
    // The next line typed; nothing at the end of the input or once a signal has come.
    std::optional<std::string> Answer(Output& io);
    // The device the session uses, as the user is told of it.
    std::string Device() const { return link::ShownDeviceName(port_->DeviceName()); }

    // Says, once, that the automatic choice found no USB serial port.
    void NotePort(Output& io);

    // Connects; false after telling why not.
    bool Connect(Output& io);

    // What went wrong in an exchange that did not complete, for the user (UTF-8).
    std::string Describe(const link::LinkResult& result) const;
    // The signal that interrupted the command, as the user is told of it.
    std::string Interruption() const {
        return "interrompu par " + platform::SignalName(interrupts_->Signal());
    }
    // `text` about the link, beginning with the device (a port failure names it already).
    std::string Named(const std::string& text) const;

    // The outcome of an exchange that did not complete, for the user.
    void Report(const link::LinkResult& result, Output& io, std::string_view consequence = {});
    // What the last `Report` (without the device) or `Tell` told.
    const std::string& LastFailure() const { return lastFailure_; }
    // A line about the link on standard error: "tr8: what ; consequence".
    void Tell(std::string_view what, std::string_view consequence, Output& io);

    link::BackupResult WriteBackup(const config::Image& image, link::BackupOperation operation);
    // The file written, or nothing after a warning (not said twice): such a backup never stops
    // the operation.
    std::optional<std::filesystem::path> Backup(const config::Image& image,
                                                link::BackupOperation operation, Output& io);
    // A folder given by --backup-dir is tried before the radio is asked anything. When what the
    // radio holds must be kept before it is programmed (`needed`), a folder that cannot be
    // written stops the command there; else the warning comes now and the operation goes on.
    bool TryBackupFolder(bool needed, Output& io);
    void Warn(const std::string& cp437, Output& io);
    // Why what the radio held could not be kept, when it could not.
    const std::string& KeptError() const { return keptError_; }

    std::chrono::system_clock::time_point Now() const {
        return environment_.now ? environment_.now() : std::chrono::system_clock::now();
    }

    // Read, keep, (merge,) program, verify; the bar says which step is under way, after the name
    // of the radio of a run when there is one ("radio 2 : lecture"), and the backups written are
    // added to `backups`.
    link::SafeProgramResult ProgramSparingTheRadio(const config::Image& image, bool keepRadioWords,
                                                   Output& io,
                                                   std::vector<std::filesystem::path>& backups,
                                                   const std::string& radio = {});

  private:
    void Start(const Options& options, const LinkArguments& arguments,
               std::unique_ptr<link::SerialLine> line, std::unique_ptr<RunView> view);

    LinkEnvironment& environment_;
    link::SystemLinkClock systemClock_;
    std::unique_ptr<Interrupts> ownInterrupts_;
    const Interrupts* interrupts_ = nullptr;
    std::unique_ptr<InterruptKeys> keys_;
    std::unique_ptr<link::SerialPort> port_;
    std::unique_ptr<RunView> view_;
    std::unique_ptr<link::RadioExchange> exchange_;
    platform::ExitActionId portRestore_ = 0;
    std::string portNote_;
    std::string backupTag_;
    std::string lastFailure_;
    std::optional<std::filesystem::path> backupDir_;
    bool backupDirGiven_ = false;  // by --backup-dir
    std::string warned_;           // the last warning about backups (CP437)
    std::string keptError_;
};

}  // namespace tr8::cli

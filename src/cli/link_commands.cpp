#include "cli/link_commands.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <vector>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "link/backups.h"
#include "link/radio_exchange.h"
#include "link/records.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/serial_device.h"

namespace tr8::cli {

namespace {

// How long the greeting must go unanswered before the radio just programmed counts as unplugged.
constexpr int kUnpluggedQuietMs = 2000;

struct LinkArguments {
    std::string file;
    std::optional<std::string> port;
    std::optional<int> waitSeconds;  // nothing: kDefaultWaitSeconds, or no limit with `repeat`
    bool repeat = false;             // one radio after another
};

// The parsed arguments as the session uses them.
LinkArguments FromArguments(const Arguments& arguments) {
    LinkArguments parsed;
    parsed.file = arguments[0];
    parsed.port = arguments.Text("--port");
    parsed.waitSeconds = arguments.Number("--wait");
    parsed.repeat = arguments.Flag("--repeat");
    return parsed;
}

// The command's own arguments read by the command line's parser; a usage error is its message.
config::Expected<LinkArguments, std::string> ParseLinkArguments(std::string_view name,
                                                                std::span<const std::string> args) {
    const auto arguments = ParseArguments(*FindCommand(name), args);
    if (!arguments) return config::Unexpected{arguments.error()};
    return FromArguments(*arguments);
}

// SIGINT (Ctrl-C), SIGTERM, SIGHUP (the terminal or the ssh session closed) and SIGQUIT as the
// exchange's Esc: the exchange ends at its next look at the keyboard, the end line of a
// programming still goes out, and the port is put back as the command returns. A second signal
// ends the command at once, with the port put back all the same.
class InterruptKeys final : public link::KeyHook {
  public:
    InterruptKeys() : watch_(signal_, "tr8: interrompu ; le port a été remis en état\n") {}
    int WaitFd() const override { return signal_.Fd(); }
    bool KeyWaiting() override { return watch_.Interrupted() && !delivered_; }
    std::uint8_t ReadKey() override {
        delivered_ = true;
        return link::kEscKey;
    }
    void FlushKeys() override {}
    bool Interrupted() const { return watch_.Interrupted(); }
    int Signal() const { return watch_.Signal(); }

  private:
    platform::WakeSignal signal_;
    platform::InterruptWatch watch_;
    bool delivered_ = false;
};

// A bar on one line of a terminal, redrawn in place; nothing anywhere else.
class ProgressBar final : public link::ExchangeView {
  public:
    ProgressBar(std::ostream* out, std::string label) : out_(out), label_(std::move(label)) {}
    ~ProgressBar() override { Finish(); }
    void ProgressDot() override {}
    void RecordsDone(std::size_t done, std::size_t total) override {
        if (!out_ || total == 0) return;
        constexpr std::size_t kWidth = 40;
        done = std::min(done, total);
        const std::size_t filled = done * kWidth / total;
        *out_ << '\r' << label_ << " [" << std::string(filled, '#')
              << std::string(kWidth - filled, '.') << "] " << done * 100 / total << " %"
              << std::flush;
        drawn_ = true;
    }
    void Finish() {
        if (drawn_) *out_ << '\n' << std::flush;
        drawn_ = false;
    }
    void Relabel(std::string label) {
        Finish();
        label_ = std::move(label);
    }
    // A line for the person at the terminal, where the bar goes.
    void Say(std::string_view text) {
        if (!out_) return;
        Finish();
        *out_ << text << '\n' << std::flush;
    }

  private:
    std::ostream* out_;
    std::string label_;
    bool drawn_ = false;
};

std::string Utf8(std::string_view cp437) {
    return platform::Cp437ToUtf8(cp437);
}

void ReportFileError(const std::string& file, const config::FileError& error, Output& io) {
    io.err << "tr8: " << file << ':';
    if (error.line > 0) io.err << error.line << ':';
    io.err << ' ' << Utf8(config::DescribeFileError(error)) << '\n';
}

// The file as the file menu would program it: loaded, decoded into fresh working tables and
// encoded back over its own image.
std::optional<config::Image> LoadForRadio(const std::string& file, Output& io) {
    auto image = config::ReadImageFile(file);
    if (!image) {
        ReportFileError(file, image.error(), io);
        return std::nullopt;
    }
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(*image, tables);
    config::EncodeImage(tables, *image);
    return *image;
}

// One connected session with the radio; the port is put back when it goes.
class Session {
  public:
    Session(const Options& options, const LinkArguments& arguments, LinkEnvironment& environment,
            std::string progressLabel)
        : environment_(environment) {
        std::unique_ptr<link::SerialLine> line;
        if (arguments.port) {
            line = environment.openLine ? environment.openLine(*arguments.port)
                                        : link::DeviceLine::Fixed(*arguments.port);
        } else {
            // As the interactive tool finds COM 1.
            line = std::make_unique<link::DeviceLine>(
                link::PortDevices{options.com1.value_or(""), options.com2.value_or("")});
        }
        port_ = std::make_unique<link::SerialPort>(std::move(line));
        port_->portNumber = 0;
        if (environment.portMade) environment.portMade(*port_);
        if (!environment.keys) interrupts_ = std::make_unique<InterruptKeys>();
        std::ostream* progress = environment.progress;
        if (!progress && ::isatty(STDERR_FILENO)) progress = &std::cerr;
        view_ = std::make_unique<ProgressBar>(progress, std::move(progressLabel));
        link::ExchangeTiming timing = link::BatchTiming(options.timeoutSeconds * 1000, true);
        if (arguments.waitSeconds)
            timing.connectLimitMs = *arguments.waitSeconds * 1000;
        else
            timing.connectLimitMs = arguments.repeat ? -1 : kDefaultWaitSeconds * 1000;
        exchange_ = std::make_unique<link::RadioExchange>(
            *port_, environment.clock ? *environment.clock : systemClock_, Keys(), *view_, timing);
        // However the command ends, the port is put back.
        link::SerialPort* port = port_.get();
        portRestore_ = platform::AddExitAction([port] { port->ClosePort(); });
    }
    ~Session() {
        view_->Finish();
        exchange_.reset();
        platform::RemoveExitAction(portRestore_);
        port_->ClosePort();
    }

    link::RadioExchange& Exchange() { return *exchange_; }
    link::KeyHook& Keys() {
        return environment_.keys ? *environment_.keys : static_cast<link::KeyHook&>(*interrupts_);
    }
    bool Interrupted() const { return interrupts_ && interrupts_->Interrupted(); }
    void EndProgress() { view_->Finish(); }
    void Relabel(std::string label) { view_->Relabel(std::move(label)); }
    void Say(std::string_view text) { view_->Say(text); }

    // Connects; false after telling why not.
    bool Connect(Output& io) {
        const link::LinkResult result = exchange_->ConnectRadio();
        if (result.Ok()) return true;
        Report(result, io);
        return false;
    }

    // The device the session uses (the one named, or the one found), for the user (UTF-8).
    std::string Device() const { return Utf8(port_->DeviceName()); }

    // What went wrong in an exchange that did not complete, for the user (UTF-8), beginning
    // with the device unless `withDevice` is false.
    std::string Describe(const link::LinkResult& result, bool withDevice = true) const {
        if (result.port)
            return Utf8(link::PortFailureText(*result.port, link::PortAdvice::PortOption));
        std::string what = Utf8(result.detail);
        if (result.status == link::LinkStatus::Abandoned && Interrupted())
            what = "interrompu par " + platform::SignalName(interrupts_->Signal());
        return withDevice ? Device() + " : " + what : what;
    }

    // The outcome of an exchange that did not complete, for the user.
    void Report(const link::LinkResult& result, Output& io, std::string_view consequence = {}) {
        Tell(Describe(result), consequence, io);
    }
    // A line about the link on standard error: "tr8: what ; consequence".
    void Tell(std::string_view what, std::string_view consequence, Output& io) {
        view_->Finish();
        io.err << "tr8: " << what;
        if (!consequence.empty()) io.err << " ; " << consequence;
        io.err << '\n';
    }

    void Backup(const config::Image& image, link::BackupOperation operation, Output& io) {
        const auto now = environment_.now ? environment_.now() : std::chrono::system_clock::now();
        const auto dir = environment_.backupDir ? environment_.backupDir : link::BackupDirectory();
        const link::BackupResult result = dir ? link::WriteBackup(image, operation, *dir, now)
                                              : link::WriteBackup(image, operation);
        // A backup that cannot be made is worth a warning, never the operation.
        if (!result.path) io.err << "tr8: avertissement : " << Utf8(result.error) << '\n';
    }

  private:
    LinkEnvironment& environment_;
    link::SystemLinkClock systemClock_;
    std::unique_ptr<link::SerialPort> port_;
    std::unique_ptr<InterruptKeys> interrupts_;
    std::unique_ptr<ProgressBar> view_;
    std::unique_ptr<link::RadioExchange> exchange_;
    platform::ExitActionId portRestore_ = 0;
};

// "1264 à 1279, 1500" style list of the words among `first` .. `last` the radio did not send;
// with `addresses`, each run followed by its radio addresses: "16 à 23 (AE20 à AE2E)".
std::string MissingWords(const std::bitset<link::kImageWords>& received, std::size_t first,
                         std::size_t last, bool addresses) {
    std::string list;
    std::size_t w = first;
    while (w <= last) {
        if (received.test(w)) {
            ++w;
            continue;
        }
        std::size_t end = w;
        while (end + 1 <= last && !received.test(end + 1)) ++end;
        if (!list.empty()) list += ", ";
        list += std::to_string(w);
        if (end > w) list += " à " + std::to_string(end);
        if (addresses) {
            list += " (" + link::HexWord(link::RadioAddress(w));
            if (end > w) list += " à " + link::HexWord(link::RadioAddress(end));
            list += ")";
        }
        w = end + 1;
    }
    return list;
}

int Usage(std::string_view name, const std::string& message, Output& io) {
    return UsageError(*FindCommand(name), message, io);
}

// What a programming that did not complete has left in the radio.
std::string_view ProgramConsequence(const link::LinkResult& result) {
    if (result.status == link::LinkStatus::Unconfirmed)
        return "la programmation n'est pas confirmée";
    if (result.status == link::LinkStatus::Refused) return "la radio n'a pas été programmée";
    return "la radio n'est que partiellement programmée";
}

std::string Count(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n > 1 ? many : one);
}

// One radio after another with the same image, until Ctrl-C (or --wait without a radio). Each
// radio has its line on standard output; the run ends with the summary there.
int ProgramOneAfterAnother(const Options& options, const LinkArguments& arguments,
                           const config::Image& image, Output& io, LinkEnvironment& environment) {
    Session session(options, arguments, environment, "radio 1");
    int programmed = 0;
    int failed = 0;
    bool lost = false;  // the run ended on trouble with the port itself
    for (int number = 1;; ++number) {
        const std::string radio = "radio " + std::to_string(number);
        session.Say("branchez la " + radio + " sur " + session.Device() +
                    " et mettez-la sous tension ; Ctrl-C pour terminer");
        const link::LinkResult connected = session.Exchange().ConnectRadio();
        if (!connected.Ok()) {
            if (connected.status == link::LinkStatus::PortFailure) lost = true;
            if (connected.status == link::LinkStatus::TimedOut && number > 1) {
                io.err << "tr8: " << session.Device() << " : aucune autre radio n'a répondu en "
                       << *arguments.waitSeconds << " s : fin de la série\n";
            } else if (connected.status != link::LinkStatus::Abandoned) {
                session.Report(connected, io);
            }
            break;
        }
        session.Relabel(radio);
        session.Backup(image, link::BackupOperation::Program, io);
        const link::LinkResult result = session.Exchange().ProgramRadio(image);
        session.EndProgress();
        if (result.Ok()) {
            ++programmed;
            io.out << radio << " : programmée\n";
        } else {
            ++failed;
            // The device was named when the run began.
            io.out << radio << " : échec : " << session.Describe(result, false) << " ; "
                   << ProgramConsequence(result) << '\n';
        }
        io.out.flush();
        if (result.status == link::LinkStatus::PortFailure) lost = true;
        if (result.status == link::LinkStatus::Abandoned || lost || session.Interrupted()) break;

        // The radio stays plugged in for a while after its programming; waiting for it to go
        // keeps it from being taken for the next one.
        session.Say("débranchez la " + radio);
        const link::LinkResult gone = session.Exchange().AwaitRadioGone(kUnpluggedQuietMs);
        if (!gone.Ok()) {
            if (gone.status == link::LinkStatus::PortFailure) {
                lost = true;
                session.Report(gone, io);
            }
            break;
        }
    }
    io.out << "bilan : " << Count(programmed, "radio programmée", "radios programmées") << ", "
           << Count(failed, "échec", "échecs") << '\n';
    io.out.flush();
    return programmed > 0 && failed == 0 && !lost ? kExitOk : kExitFailure;
}

int Program(const Options& options, const LinkArguments* arguments, Output& io,
            LinkEnvironment& environment) {
    const auto image = LoadForRadio(arguments->file, io);
    if (!image) return kExitFailure;
    if (arguments->repeat)
        return ProgramOneAfterAnother(options, *arguments, *image, io, environment);

    Session session(options, *arguments, environment, "programmation");
    if (!session.Connect(io)) return kExitFailure;
    session.Backup(*image, link::BackupOperation::Program, io);
    const link::LinkResult result = session.Exchange().ProgramRadio(*image);
    if (result.Ok()) return kExitOk;
    session.Report(result, io, ProgramConsequence(result));
    return kExitFailure;
}

int Read(const Options& options, const LinkArguments* arguments, Output& io,
         LinkEnvironment& environment) {
    Session session(options, *arguments, environment, "lecture");
    if (!session.Connect(io)) return kExitFailure;
    config::Image image{};
    const link::LinkResult result = session.Exchange().ReadRadio(image);
    if (!result.Ok()) {
        session.Report(result, io, "rien n'a été écrit");
        return kExitFailure;
    }
    session.EndProgress();
    const auto& received = session.Exchange().ReceivedWords();
    // An end line before every word a programming sends has come is no complete read: such an
    // image would program a fleet with zeros.
    if (!session.Exchange().ReadComplete()) {
        session.Tell(session.Device() +
                         " : lecture incomplète : la radio a fini sans envoyer les mots " +
                         MissingWords(received, 0, link::kProgrammedWords - 1, true),
                     "rien n'a été écrit", io);
        return kExitFailure;
    }
    session.Backup(image, link::BackupOperation::Read, io);
    if (!received.all()) {
        io.err << "tr8: avertissement : " << session.Device()
               << " : la radio n'a pas envoyé les mots "
               << MissingWords(received, link::kProgrammedWords, link::kImageWords - 1, false)
               << " (laissés à 0)\n";
    }
    return WriteImageArgument(arguments->file, image, io) ? kExitOk : kExitFailure;
}

int Verify(const Options& options, const LinkArguments* arguments, Output& io,
           LinkEnvironment& environment) {
    const auto image = LoadForRadio(arguments->file, io);
    if (!image) return kExitUsage;

    Session session(options, *arguments, environment, "vérification");
    if (!session.Connect(io)) return session.Interrupted() ? kExitFailure : kExitUsage;
    const link::VerifyResult result = session.Exchange().VerifyRadio(*image);
    session.EndProgress();
    switch (result.outcome) {
        case link::VerifyOutcome::Equal:
            return kExitOk;
        case link::VerifyOutcome::Different:
            io.err << "tr8: " << session.Device() << " : le mot " << result.firstDifference
                   << " diffère : fichier " << result.expected << ", radio ";
            if (result.found)
                io.err << *result.found;
            else
                io.err << "non envoyé";
            io.err << '\n';
            return kExitFailure;
        case link::VerifyOutcome::Abandoned:
        case link::VerifyOutcome::LinkFailure:
            break;
    }
    session.Report(result.link, io, "comparaison impossible");
    return session.Interrupted() ? kExitFailure : kExitUsage;
}

}  // namespace

int RunProgramWith(const Options& options, std::span<const std::string> args, Output& io,
                   LinkEnvironment& environment) {
    const auto arguments = ParseLinkArguments("program", args);
    if (!arguments) return Usage("program", arguments.error(), io);
    return Program(options, &*arguments, io, environment);
}

int RunReadWith(const Options& options, std::span<const std::string> args, Output& io,
                LinkEnvironment& environment) {
    const auto arguments = ParseLinkArguments("read", args);
    if (!arguments) return Usage("read", arguments.error(), io);
    return Read(options, &*arguments, io, environment);
}

int RunVerifyWith(const Options& options, std::span<const std::string> args, Output& io,
                  LinkEnvironment& environment) {
    const auto arguments = ParseLinkArguments("verify", args);
    if (!arguments) return Usage("verify", arguments.error(), io);
    return Verify(options, &*arguments, io, environment);
}

int RunProgram(const Options& options, const Arguments& arguments, Output& io) {
    LinkEnvironment environment;
    const LinkArguments parsed = FromArguments(arguments);
    return Program(options, &parsed, io, environment);
}

int RunRead(const Options& options, const Arguments& arguments, Output& io) {
    LinkEnvironment environment;
    const LinkArguments parsed = FromArguments(arguments);
    return Read(options, &parsed, io, environment);
}

int RunVerify(const Options& options, const Arguments& arguments, Output& io) {
    LinkEnvironment environment;
    const LinkArguments parsed = FromArguments(arguments);
    return Verify(options, &parsed, io, environment);
}

}  // namespace tr8::cli

#include "cli/link_commands.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "cli/data_commands.h"
#include "cli/report_command.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/radio_words.h"
#include "config/working_tables.h"
#include "link/backups.h"
#include "link/radio_exchange.h"
#include "link/records.h"
#include "link/safe_programming.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/serial_device.h"
#include "platform/serial_discovery.h"
#include "platform/system_text.h"
#include "platform/terminal.h"
#include "report/report_text.h"

namespace tr8::cli {

namespace {

// How long the greeting must go unanswered before the radio just programmed counts as unplugged.
constexpr int kUnpluggedQuietMs = 2000;

struct LinkArguments {
    std::string file;
    std::optional<std::string> port;
    std::optional<int> waitSeconds;  // nothing: kDefaultWaitSeconds, or no limit with `repeat`
    bool repeat = false;             // one radio after another
    bool readFirst = false;          // read the radio, keep it, program, verify
    bool keepRadioWords = false;     // the radio's own value wherever the file has no setting
    bool force = false;              // program even an image never read from a radio
    // One radio after another:
    bool askSerial = false;                  // ask each radio's serial number first
    bool confirm = false;                    // wait for Enter before each radio
    std::optional<std::string> log;          // a CSV row per radio
    char separator = ',';                    // of the CSV log
    std::optional<std::string> reports;      // a report file per radio programmed
    bool json = false;                       // verify: the differences as JSON
    std::size_t words = config::kSentWords;  // verify: the words compared
    std::optional<std::string> backupDir;    // where backups go; nothing: the usual folder
};

// The parsed arguments as the session uses them.
LinkArguments FromArguments(const Arguments& arguments) {
    LinkArguments parsed;
    parsed.file = arguments[0];
    parsed.port = arguments.Text("--port");
    parsed.waitSeconds = arguments.Number("--wait");
    parsed.repeat = arguments.Flag("--repeat");
    parsed.keepRadioWords = arguments.Flag("--keep-radio-words");
    parsed.readFirst = arguments.Flag("--read-first") || parsed.keepRadioWords;
    parsed.force = arguments.Flag("--force");
    parsed.askSerial = arguments.Flag("--ask-serial");
    parsed.confirm = arguments.Flag("--confirm");
    parsed.log = arguments.Text("--log");
    parsed.separator = arguments.Text("--sep").value_or(",")[0];
    parsed.reports = arguments.Text("--reports");
    parsed.json = arguments.Flag("--json");
    parsed.words = ComparedWords(arguments);
    parsed.backupDir = arguments.Text("--backup-dir");
    return parsed;
}

// The options that only a run of one radio after another takes.
std::optional<std::string> RepeatOnly(const Arguments& arguments) {
    if (arguments.Flag("--repeat")) return std::nullopt;
    for (const char* name : {"--ask-serial", "--confirm", "--log", "--sep", "--reports"}) {
        if (arguments.Flag(name) || arguments.Text(name))
            return std::string(name) + " ne va qu'avec --repeat";
    }
    return std::nullopt;
}

// The command's own arguments read by the command line's parser; a usage error is its message.
config::Expected<LinkArguments, std::string> ParseLinkArguments(std::string_view name,
                                                                std::span<const std::string> args) {
    const auto arguments = ParseArguments(*FindCommand(name), args);
    if (!arguments) return config::Unexpected{arguments.error()};
    if (auto refused = RepeatOnly(*arguments)) return config::Unexpected{*refused};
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
        shownSeconds_ = -1;
    }
    // How long the run has been waiting, on its own line under what was said; from now on.
    void ShowWaiting(bool show) { showWaiting_ = show; }
    void Waiting(std::int64_t elapsedMs) override {
        if (!out_ || !showWaiting_) return;
        const std::int64_t seconds = elapsedMs / 1000;
        if (seconds == shownSeconds_) return;
        shownSeconds_ = seconds;
        *out_ << "\r  attente : " << seconds << " s" << std::flush;
        drawn_ = true;
    }
    void Relabel(std::string label) {
        Finish();
        label_ = std::move(label);
    }
    bool Shown() const { return out_ != nullptr; }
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
    bool showWaiting_ = false;
    std::int64_t shownSeconds_ = -1;
};

std::string Utf8(std::string_view cp437) {
    return platform::Cp437ToUtf8(cp437);
}

// The file as the file menu would program it.
std::optional<config::Image> LoadForRadio(const std::string& file, Output& io) {
    const auto image = config::ReadImageFile(file);
    if (!image) {
        ReportFileError(file, image.error(), io);
        return std::nullopt;
    }
    return config::NormalizedImage(*image);
}

// One connected session with the radio; the port is put back when it goes.
class Session {
  public:
    Session(const Options& options, const LinkArguments& arguments, LinkEnvironment& environment,
            std::string progressLabel)
        : environment_(environment) {
        if (arguments.backupDir)
            backupDir_ = *arguments.backupDir;
        else if (environment.backupDir)
            backupDir_ = *environment.backupDir;
        else
            backupDir_ = link::BackupDirectory();
        std::unique_ptr<link::SerialLine> line;
        if (arguments.port) {
            line = environment.openLine ? environment.openLine(*arguments.port)
                                        : link::DeviceLine::Fixed(*arguments.port);
        } else {
            // As the interactive tool finds COM 1.
            const platform::DiscoveryContext machine =
                environment.machine ? *environment.machine : platform::ThisAccount();
            const link::PortDevices named{options.com1.value_or(""), options.com2.value_or("")};
            const std::string device = link::ChooseDevice(0, named, machine);
            if (named.com1.empty() && platform::DiscoverSerialPorts(machine, false).empty()) {
                portNote_ = "tr8: aucun port série USB trouvé : essai de " + device +
                            " (« tr8 ports » donne les causes habituelles)\n";
            }
            if (environment.openLine)
                line = environment.openLine(device);
            else
                line = std::make_unique<link::DeviceLine>(named, machine);
        }
        port_ = std::make_unique<link::SerialPort>(std::move(line));
        port_->portNumber = 0;
        if (environment.portMade) environment.portMade(*port_);
        if (!environment.keys) interrupts_ = std::make_unique<InterruptKeys>();
        std::ostream* progress = environment.progress;
        if (!progress && platform::IsTerminal(STDERR_FILENO)) progress = &std::cerr;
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
    // A question whose answer is read from `io`: where the bar goes, and whenever the answer
    // comes from a terminal, on standard error wherever that goes (into a journal through tee),
    // so that a run never waits for an answer to a question nobody sees.
    void Ask(std::string_view text, Output& io) {
        if (view_->Shown()) {
            view_->Say(text);
        } else if (&io.Input() == &std::cin && platform::IsTerminal(STDIN_FILENO)) {
            io.err << text << '\n' << std::flush;
        }
    }
    void ShowWaiting(bool show) { view_->ShowWaiting(show); }
    // The device the session uses, as the user is told of it.
    std::string Device() const { return platform::WithoutControlBytes(port_->DeviceName()); }

    // Says, once, that the automatic choice found no USB serial port.
    void NotePort(Output& io) {
        io.err << portNote_;
        portNote_.clear();
    }

    // Connects; false after telling why not.
    bool Connect(Output& io) {
        NotePort(io);
        const link::LinkResult result = exchange_->ConnectRadio();
        if (result.Ok()) return true;
        Report(result, io);
        return false;
    }

    // What went wrong in an exchange that did not complete, for the user (UTF-8).
    std::string Describe(const link::LinkResult& result) const {
        if (result.port)
            return platform::WithoutControlBytes(
                Utf8(link::PortFailureText(*result.port, link::PortAdvice::PortOption)));
        if ((result.status == link::LinkStatus::Abandoned ||
             result.status == link::LinkStatus::NotStarted) &&
            Interrupted())
            return Interruption();
        // It may name the device given on the command line, and goes to standard output too.
        return platform::WithoutControlBytes(Utf8(result.detail));
    }
    // The signal that interrupted the command, as the user is told of it.
    std::string Interruption() const {
        return "interrompu par " + platform::SignalName(interrupts_->Signal());
    }
    // `text` about the link, beginning with the device (a port failure names it already).
    std::string Named(const std::string& text) const {
        const std::string device = Device();
        return text.starts_with(device + " ") ? text : device + " : " + text;
    }

    // The outcome of an exchange that did not complete, for the user.
    void Report(const link::LinkResult& result, Output& io, std::string_view consequence = {}) {
        Tell(Named(Describe(result)), consequence, io);
    }
    // A line about the link on standard error: "tr8: what ; consequence".
    void Tell(std::string_view what, std::string_view consequence, Output& io) {
        view_->Finish();
        io.err << "tr8: " << what;
        if (!consequence.empty()) io.err << " ; " << consequence;
        io.err << '\n';
    }

    link::BackupResult WriteBackup(const config::Image& image, link::BackupOperation operation) {
        link::BackupResult result = backupDir_
                                        ? link::WriteBackup(image, operation, *backupDir_, Now())
                                        : link::WriteBackup(image, operation);
        if (!result.path) {
            result.error += platform::Utf8ToCp437(" (--backup-dir choisit un autre dossier)");
            backupFailed_ = true;
        }
        return result;
    }
    // The file written, or nothing after a warning: such a backup never stops the operation.
    std::optional<std::filesystem::path> Backup(const config::Image& image,
                                                link::BackupOperation operation, Output& io) {
        const link::BackupResult result = WriteBackup(image, operation);
        if (!result.path) io.err << "tr8: avertissement : " << Utf8(result.error) << '\n';
        return result.path;
    }
    // What the result line says after a backup that could not be written.
    std::string BackupNote() const { return backupFailed_ ? " ; aucune sauvegarde écrite" : ""; }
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
                                                   const std::string& radio = {}) {
        link::SafeProgramming how;
        how.keepRadioWords = keepRadioWords;
        how.stepBegins = [this, &radio](link::SafeStep step) {
            const std::string what = step == link::SafeStep::Read      ? "lecture"
                                     : step == link::SafeStep::Program ? "programmation"
                                                                       : "vérification";
            Relabel(radio.empty() ? what : radio + " : " + what);
        };
        // What the radio held must be kept before anything is written to it: the radio's memory
        // would otherwise exist nowhere.
        how.backup = [&](const config::Image& before, const config::Image& sent) {
            const link::BackupResult kept =
                WriteBackup(before, link::BackupOperation::BeforeProgram);
            if (!kept.path) {
                keptError_ = Utf8(kept.error);
                return false;
            }
            backups.push_back(*kept.path);
            if (auto path = Backup(sent, link::BackupOperation::Program, io))
                backups.push_back(*path);
            return true;
        };
        auto result = link::ProgramSparingTheRadio(*exchange_, image, how);
        view_->Finish();
        return result;
    }

  private:
    LinkEnvironment& environment_;
    link::SystemLinkClock systemClock_;
    std::unique_ptr<link::SerialPort> port_;
    std::unique_ptr<InterruptKeys> interrupts_;
    std::unique_ptr<ProgressBar> view_;
    std::unique_ptr<link::RadioExchange> exchange_;
    platform::ExitActionId portRestore_ = 0;
    std::string portNote_;
    std::optional<std::filesystem::path> backupDir_;
    bool backupFailed_ = false;
    std::string keptError_;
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

// A read that came to its end line before words 0..`last` had all come.
std::string IncompleteRead(const Session& session, const std::bitset<link::kImageWords>& received,
                           std::size_t last) {
    return session.Device() + " : lecture incomplète : la radio a fini sans envoyer les mots " +
           MissingWords(received, 0, last, true);
}

int Usage(std::string_view name, const std::string& message, Output& io) {
    return UsageError(*FindCommand(name), message, io);
}

// What a programming that did not complete has left in the radio.
std::string_view ProgramConsequence(const link::LinkResult& result) {
    if (result.status == link::LinkStatus::Unconfirmed)
        return "la programmation n'est pas confirmée";
    if (result.status == link::LinkStatus::Refused) return "la radio n'a pas été programmée";
    if (result.status == link::LinkStatus::NotStarted) return "rien n'a été envoyé à la radio";
    return "la radio n'est que partiellement programmée";
}

std::string Count(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n > 1 ? many : one);
}

// What a programming that spares the radio came to, for the user (UTF-8); empty when verified.
std::string SafeFailure(const Session& session, const link::SafeProgramResult& result,
                        const std::bitset<link::kImageWords>& received) {
    switch (result.outcome) {
        case link::SafeOutcome::Verified:
            break;
        case link::SafeOutcome::ReadFailed:
            return session.Describe(result.link) + " ; rien n'a été écrit dans la radio";
        case link::SafeOutcome::BackupFailed:
            return session.KeptError() + " ; rien n'a été écrit dans la radio";
        case link::SafeOutcome::ReadIncomplete:
            return "lecture de la radio incomplète (mots " +
                   MissingWords(received, 0, link::kProgrammedWords - 1, true) +
                   " non envoyés) ; rien n'a été écrit dans la radio";
        case link::SafeOutcome::ProgramFailed:
            return session.Describe(result.link) + " ; " +
                   std::string(ProgramConsequence(result.link));
        case link::SafeOutcome::VerifyFailed:
            return session.Describe(result.link) + " ; la programmation n'est pas vérifiée";
        case link::SafeOutcome::Different: {
            std::string text =
                "vérification : le mot " + std::to_string(result.verify.firstDifference) +
                " diffère : envoyé " + std::to_string(result.verify.expected) + ", radio ";
            text += result.verify.found ? std::to_string(*result.verify.found) : "non envoyé";
            return text + " ; recommencez";
        }
    }
    return {};
}

// The line of the terminal a person types at: --confirm and --ask-serial read it.
std::optional<std::string> ReadAnswer(Output& io) {
    std::string line;
    if (!std::getline(io.Input(), line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    return line;
}

// The CSV log of a run: a header row when the file is new, then one row per radio, each
// written out as the radio ends so that a run cut short keeps every row before.
class RunLog {
  public:
    // False after telling why the file cannot be written.
    bool Open(const std::string& path, char separator, Output& io) {
        separator_ = separator;
        path_ = path;
        // Rows are added in place: a device or a pipe of that name is refused as a save would
        // refuse it, and a link is followed only where a save would follow it.
        const platform::WriteTarget target = platform::ResolveWriteTarget(path);
        if (target.error) {
            io.err << "tr8: " << path << " : journal impossible à ouvrir ("
                   << Utf8(platform::SystemErrorText(target.error)) << ")\n";
            return false;
        }
        std::error_code error;
        const bool fresh = !std::filesystem::exists(target.target, error) ||
                           std::filesystem::file_size(target.target, error) == 0;
        out_.open(target.target, std::ios::app | std::ios::binary);
        if (!out_) {
            io.err << "tr8: " << path << " : journal impossible à ouvrir ("
                   << Utf8(platform::SystemErrorText(errno)) << ")\n";
            return false;
        }
        if (fresh) Row({"date", "radio", "numero_serie", "resultat", "sauvegardes"}, io);
        return static_cast<bool>(out_);
    }
    bool IsOpen() const { return out_.is_open(); }
    void Row(const std::vector<std::string>& fields, Output& io) {
        if (!out_.is_open()) return;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) out_ << separator_;
            out_ << Field(fields[i]);
        }
        out_ << "\r\n" << std::flush;
        if (!out_) io.err << "tr8: " << path_ << " : écriture impossible dans le journal\n";
    }

  private:
    std::string Field(const std::string& text) const {
        if (text.find_first_of(std::string{separator_, '"', '\r', '\n'}) == std::string::npos)
            return text;
        std::string quoted = "\"";
        for (const char c : text) {
            if (c == '"') quoted += '"';
            quoted += c;
        }
        return quoted + '"';
    }

    std::ofstream out_;
    std::string path_;
    char separator_ = ',';
};

// "2026-12-25 06:31:07", local time.
std::string LogTime(std::chrono::system_clock::time_point when) {
    return platform::LocalTimeText(when, "%Y-%m-%d %H:%M:%S");
}

// Writes the printed report of the radio programmed with `image` into `dir`, named by its serial
// number (or by its number in the run); a name already taken gets a counter. The path, or
// nothing after telling why not.
std::optional<std::filesystem::path> WriteRadioReport(const std::string& dir,
                                                      const config::Image& image,
                                                      const std::string& file,
                                                      const std::string& serial, int number,
                                                      Output& io) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string name = std::filesystem::path(file).filename().string();
    const std::string text = platform::Cp437ToUtf8(
        report::ReportText(config::DecodedTables(image), platform::ShownName(name), serial));
    const std::string base = serial.empty() ? "radio-" + std::to_string(number) : serial;
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path path =
            std::filesystem::path(dir) /
            (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        // Never over another report, not even one written meanwhile.
        const auto written =
            platform::WriteFileAtomically(path, text, platform::WriteMode::NewOnly);
        if (written == std::errc::file_exists) continue;
        if (written) {
            io.err << "tr8: " << path.string() << " : rapport non écrit ("
                   << Utf8(platform::SystemErrorText(written)) << ")\n";
            return std::nullopt;
        }
        return path;
    }
    io.err << "tr8: " << dir << " : trop de rapports nommés " << base << '\n';
    return std::nullopt;
}

// Asks for the serial number of the next radio until six digits come; nothing when the input
// ends (Ctrl-D, Ctrl-C).
std::optional<std::string> AskSerial(Session& session, const std::string& radio, bool confirm,
                                     Output& io) {
    for (;;) {
        session.Ask(confirm ? "branchez la " + radio +
                                  ", mettez-la sous tension, puis tapez son numéro de série (6 "
                                  "chiffres) et Entrée ; Ctrl-C pour terminer"
                            : radio +
                                  " : numéro de série (6 chiffres) et Entrée ; Ctrl-C pour "
                                  "terminer",
                    io);
        const auto answer = ReadAnswer(io);
        if (!answer) return std::nullopt;
        const auto refused = CheckSerialNumber(*answer);
        if (!refused) return answer;
        session.Ask(*refused, io);
    }
}

// One radio after another with the same image, until Ctrl-C (or --wait without a radio, or the
// end of the input with --confirm or --ask-serial). Each radio has its line on standard output
// and its row in the log; the run ends with the summary there.
int ProgramOneAfterAnother(const Options& options, const LinkArguments& arguments,
                           const config::Image& image, Output& io, LinkEnvironment& environment) {
    Session session(options, arguments, environment, "radio 1");
    session.NotePort(io);
    RunLog log;
    if (arguments.log && !log.Open(*arguments.log, arguments.separator, io)) return kExitFailure;
    session.ShowWaiting(true);
    int programmed = 0;
    int failed = 0;
    bool lost = false;  // the run ended on trouble with the port itself
    for (int number = 1;; ++number) {
        const std::string radio = "radio " + std::to_string(number);
        std::string serial;
        if (arguments.askSerial) {
            const auto given = AskSerial(session, radio, arguments.confirm, io);
            if (!given) break;
            serial = *given;
        } else if (arguments.confirm) {
            session.Ask("branchez la " + radio +
                            ", mettez-la sous tension, puis appuyez sur Entrée ; Ctrl-C pour "
                            "terminer",
                        io);
            if (!ReadAnswer(io)) break;
        } else {
            session.Say("branchez la " + radio + " et mettez-la sous tension (" + session.Device() +
                        ") ; Ctrl-C pour terminer");
        }
        const link::LinkResult connected = session.Exchange().ConnectRadio();
        if (!connected.Ok()) {
            if (connected.status == link::LinkStatus::PortFailure) lost = true;
            if (connected.status == link::LinkStatus::TimedOut && number > 1 &&
                !arguments.confirm && !arguments.askSerial) {
                io.err << "tr8: " << session.Device() << " : aucune autre radio n'a répondu en "
                       << *arguments.waitSeconds << " s : fin de la série\n";
            } else if (connected.status != link::LinkStatus::Abandoned) {
                session.Report(connected, io);
            }
            break;
        }
        session.Relabel(radio);
        std::vector<std::filesystem::path> backups;
        std::string outcome;  // for the log
        std::string failure;  // for the user; empty on success
        link::LinkStatus status = link::LinkStatus::Done;
        if (arguments.readFirst) {
            const auto result =
                session.ProgramSparingTheRadio(image, arguments.keepRadioWords, io, backups, radio);
            failure = SafeFailure(session, result, session.Exchange().ReceivedWords());
            status = result.link.status;
            outcome = result.Ok() ? "vérifiée" : "échec : " + failure;
        } else {
            if (auto path = session.Backup(image, link::BackupOperation::Program, io))
                backups.push_back(*path);
            const link::LinkResult result = session.Exchange().ProgramRadio(image);
            session.EndProgress();
            if (!result.Ok())
                failure =
                    session.Describe(result) + " ; " + std::string(ProgramConsequence(result));
            status = result.status;
            outcome = result.Ok() ? "programmée" + session.BackupNote() : "échec : " + failure;
        }
        io.out << radio << " : " << outcome << '\n';
        if (failure.empty()) {
            ++programmed;
            if (arguments.reports)
                (void)WriteRadioReport(*arguments.reports, image, arguments.file, serial, number,
                                       io);
        } else {
            ++failed;
        }
        io.out.flush();
        std::string files;
        for (const auto& path : backups) files += (files.empty() ? "" : " ") + path.string();
        log.Row({LogTime(session.Now()), std::to_string(number), serial, outcome, files}, io);
        if (status == link::LinkStatus::PortFailure) lost = true;
        if (status == link::LinkStatus::Abandoned || lost || session.Interrupted()) break;

        if (arguments.confirm) {
            session.Say("débranchez la " + radio);
            continue;
        }
        // The radio stays plugged in for a while after its programming; waiting for it to go
        // keeps it from being taken for the next one.
        session.Say("débranchez la " + radio +
                    " : la suivante est attendue quand elle ne répond plus");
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

// Refuses, after saying why, an image that would erase what a radio holds beyond the settings.
bool MaySend(const config::Image& image, const LinkArguments& arguments, Output& io) {
    if (arguments.force || arguments.keepRadioWords || !config::NeverReadFromRadio(image))
        return true;
    io.err << "tr8: " << arguments.file
           << " : configuration jamais lue d'une radio (tous ses mots non interprétés valent "
              "FFFFh, comme ceux de PROGDEF.TR8) ; la programmer effacerait la mémoire de la "
              "radio que l'outil ne règle pas : partez d'une lecture de la radio (tr8 read), ou "
              "donnez --keep-radio-words pour garder sa mémoire, ou --force\n";
    return false;
}

int Program(const Options& options, const LinkArguments* arguments, Output& io,
            LinkEnvironment& environment) {
    const auto image = LoadForRadio(arguments->file, io);
    if (!image) return kExitFailure;
    if (!MaySend(*image, *arguments, io)) return kExitFailure;
    if (arguments->repeat)
        return ProgramOneAfterAnother(options, *arguments, *image, io, environment);

    Session session(options, *arguments, environment,
                    arguments->readFirst ? "lecture" : "programmation");
    if (!session.Connect(io)) return kExitFailure;
    if (arguments->readFirst) {
        std::vector<std::filesystem::path> backups;
        const auto result =
            session.ProgramSparingTheRadio(*image, arguments->keepRadioWords, io, backups);
        if (result.Ok()) {
            session.Say("radio programmée et vérifiée (" + session.Device() + ")");
            return kExitOk;
        }
        io.err << "tr8: "
               << session.Named(SafeFailure(session, result, session.Exchange().ReceivedWords()))
               << '\n';
        return kExitFailure;
    }
    session.Backup(*image, link::BackupOperation::Program, io);
    const link::LinkResult result = session.Exchange().ProgramRadio(*image);
    if (result.Ok()) {
        session.Say("radio programmée (" + session.Device() + ")" + session.BackupNote());
        return kExitOk;
    }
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
        session.Tell(IncompleteRead(session, received, link::kProgrammedWords - 1),
                     "rien n'a été écrit", io);
        return kExitFailure;
    }
    // A signal that came after the read ends the command as it would have ended the read: the
    // file is written whole or not at all.
    if (session.Interrupted()) {
        session.Tell(session.Named(session.Interruption()), "rien n'a été écrit", io);
        return kExitFailure;
    }
    session.Backup(image, link::BackupOperation::Read, io);
    if (!received.all()) {
        io.err << "tr8: avertissement : " << session.Device()
               << " : la radio n'a pas envoyé les mots "
               << MissingWords(received, link::kProgrammedWords, link::kImageWords - 1, false)
               << " (laissés à 0)\n";
    }
    if (!WriteImageArgument(arguments->file, image, io)) return kExitFailure;
    if (session.Interrupted()) {
        session.Tell(session.Named(session.Interruption()), arguments->file + " écrit", io);
        return kExitFailure;
    }
    session.Say("radio lue (" + session.Device() + ") : " +
                (arguments->file == "-" ? std::string("sortie standard") : arguments->file) +
                " écrit" + session.BackupNote());
    return kExitOk;
}

int Verify(const Options& options, const LinkArguments* arguments, Output& io,
           LinkEnvironment& environment) {
    const auto image = LoadForRadio(arguments->file, io);
    if (!image) return kExitUsage;

    Session session(options, *arguments, environment, "vérification");
    if (!session.Connect(io)) return session.Interrupted() ? kExitFailure : kExitUsage;
    // The radio's memory as it sends it; what it does not send reads as erased.
    config::Image radio{};
    radio.fill(0xFFFF);
    const link::LinkResult result = session.Exchange().ReadRadio(radio);
    session.EndProgress();
    if (result.Ok()) {
        const auto& received = session.Exchange().ReceivedWords();
        // Words never received cannot be compared: nothing is told of a radio read in part.
        for (std::size_t w = 0; w < arguments->words; ++w) {
            if (received.test(w)) continue;
            session.Tell(IncompleteRead(session, received, arguments->words - 1),
                         "comparaison impossible", io);
            return kExitUsage;
        }
        std::size_t first = 0;
        while (first < arguments->words && received.test(first) && radio[first] == (*image)[first])
            ++first;
        if (first == arguments->words) {
            if (arguments->json)
                WriteDifferences({}, true, io.out);
            else
                session.Say("radio (" + session.Device() + ") identique à " + arguments->file +
                            " (mots 0 à " + std::to_string(arguments->words - 1) + ")");
            return FinishOutput(io) ? kExitOk : kExitUsage;
        }
        // The first word as scripts have always read it, then every setting as diff tells it.
        io.err << "tr8: le mot " << first << " diffère : fichier " << (*image)[first] << ", radio ";
        if (received.test(first))
            io.err << radio[first];
        else
            io.err << "non envoyé";
        io.err << '\n';
        WriteDifferences(config::CompareConfigurations(*image, radio, arguments->words),
                         arguments->json, io.out);
        return FinishOutput(io) ? kExitFailure : kExitUsage;
    }
    session.Report(result, io, "comparaison impossible");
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
    if (auto refused = RepeatOnly(arguments)) return Usage("program", *refused, io);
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

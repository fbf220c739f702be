#include "cli/link_commands.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <new>
#include <streambuf>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/data_commands.h"
#include "cli/port_board.h"
#include "cli/report_command.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/radio_words.h"
#include "config/working_tables.h"
#include "link/backups.h"
#include "link/network_line.h"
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
#include "platform/tty.h"
#include "report/report_text.h"

namespace tr8::cli {

namespace {

// How long the greeting must go unanswered before the radio just programmed counts as unplugged.
constexpr int kUnpluggedQuietMs = 2000;

struct LinkArguments {
    std::string file;
    std::optional<std::string> port;  // the first --port
    std::vector<std::string> ports;   // every --port, in the order given
    bool allPorts = false;            // every USB serial port there is
    std::optional<int> waitSeconds;   // nothing: kDefaultWaitSeconds, or no limit with `repeat`
    bool repeat = false;              // one radio after another
    bool readFirst = false;           // read the radio, keep it, program, verify
    bool keepRadioWords = false;      // the radio's own value wherever the file has no setting
    bool force = false;               // program even an image never read from a radio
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
    parsed.ports = arguments.Texts("--port");
    parsed.allPorts = arguments.Flag("--all-ports");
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

// What a session shows of its exchanges, besides the records done and the waits.
class RunView : public link::ExchangeView {
  public:
    void ProgressDot() override {}
    // Ends what is drawn (the bar's line) before something else is written.
    virtual void Finish() = 0;
    // How long the run has been waiting, from now on.
    virtual void ShowWaiting(bool show) = 0;
    // The step or the radio under way.
    virtual void Relabel(std::string label) = 0;
    // A line for the person at the terminal.
    virtual void Say(std::string_view text) = 0;
    // Whether what is said is shown at all.
    virtual bool Shown() const = 0;
};

// A bar on one line of a terminal, redrawn in place; nothing anywhere else.
class ProgressBar final : public RunView {
  public:
    ProgressBar(std::ostream* out, std::string label) : out_(out), label_(std::move(label)) {}
    ~ProgressBar() override { Finish(); }
    void RecordsDone(std::size_t done, std::size_t total) override {
        if (!out_ || total == 0) return;
        *out_ << '\r' << label_ << ' ' << Bar(done, total, 40) << ' '
              << std::min(done, total) * 100 / total << " %" << std::flush;
        drawn_ = true;
    }
    void Finish() override {
        if (drawn_) *out_ << '\n' << std::flush;
        drawn_ = false;
        shownSeconds_ = -1;
    }
    // On its own line under what was said.
    void ShowWaiting(bool show) override { showWaiting_ = show; }
    void Waiting(std::int64_t elapsedMs) override {
        if (!out_ || !showWaiting_) return;
        const std::int64_t seconds = elapsedMs / 1000;
        if (seconds == shownSeconds_) return;
        shownSeconds_ = seconds;
        *out_ << "\r  attente : " << seconds << " s" << std::flush;
        drawn_ = true;
    }
    void Relabel(std::string label) override {
        Finish();
        label_ = std::move(label);
    }
    bool Shown() const override { return out_ != nullptr; }
    // Where the bar goes.
    void Say(std::string_view text) override {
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

// One port's line of a board of several ports. What the session says goes above the board,
// after the port's name.
class BoardView final : public RunView {
  public:
    BoardView(PortBoard& board, std::size_t port, std::string name)
        : board_(board), port_(port), name_(std::move(name)) {}
    void RecordsDone(std::size_t done, std::size_t total) override {
        board_.Progress(port_, done, total);
    }
    void Finish() override {}
    void ShowWaiting(bool) override {}
    void Relabel(std::string label) override { board_.State(port_, std::move(label)); }
    void Say(std::string_view text) override {
        board_.Message(false, name_ + " : " + std::string(text));
    }
    bool Shown() const override { return true; }

  private:
    PortBoard& board_;
    std::size_t port_;
    std::string name_;
};

std::string Utf8(std::string_view cp437) {
    return platform::Cp437ToUtf8(cp437);
}

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A stream whose whole lines go to a board's messages: what a port's session writes while other
// ports go on comes out line by line, never mixed with another port's.
class BoardLines final : public std::streambuf {
  public:
    BoardLines(PortBoard& board, bool toOut) : board_(board), toOut_(toOut) {}
    ~BoardLines() override {
        if (!line_.empty()) board_.Message(toOut_, line_);
    }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        Put(traits_type::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) Put(text[i]);
        return count;
    }

  private:
    void Put(char c) {
        if (c != '\n') {
            line_ += c;
            return;
        }
        board_.Message(toOut_, line_);
        line_.clear();
    }
    PortBoard& board_;
    bool toOut_;
    std::string line_;
};

// The file as the file menu would program it.
std::optional<config::Image> LoadForRadio(const std::string& file, Output& io) {
    const auto image = config::ReadImageFile(file);
    if (!image) {
        ReportFileError(file, image.error(), io);
        return std::nullopt;
    }
    return config::NormalizedImage(*image);
}

std::optional<std::string> ReadAnswer(Output& io);

// How a session of several ports at once differs from one on its own.
struct PortPlace {
    std::string device;             // the device given
    const Interrupts* interrupts;   // the command's watch of the signals
    std::unique_ptr<RunView> view;  // the port's line of the board
    std::string backupTag;          // in the names of its backups
};

// A device name as every message and board line shows it, the way a failure to open it names
// it too: the characters a screen can show, the others (C0 and C1 controls, bytes that are no
// UTF-8) as "?".
std::string ShownDevice(std::string_view device) {
    return platform::Cp437ToUtf8(platform::ShownName(device));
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
                                        : link::LineFor(*arguments.port);
        } else {
            // As the interactive tool finds COM 1.
            const platform::DiscoveryContext machine =
                environment.machine ? *environment.machine : platform::ThisAccount();
            const link::PortDevices named{options.com1.value_or(""), options.com2.value_or("")};
            const std::string device = link::ChooseDevice(0, named, machine);
            if (named.com1.empty() && platform::DiscoverSerialPorts(machine, false).empty()) {
                portNote_ = "tr8: aucun port série USB trouvé : essai de " + ShownDevice(device) +
                            " (« tr8 ports » donne les causes habituelles)\n";
            }
            if (environment.openLine)
                line = environment.openLine(device);
            else
                line = link::LineFor(named, machine);
        }
        if (!environment.keys) {
            ownInterrupts_ =
                std::make_unique<Interrupts>("tr8: interrompu ; le port a été remis en état\n");
            interrupts_ = ownInterrupts_.get();
        }
        std::ostream* progress = environment.progress;
        if (!progress && platform::IsTerminal(STDERR_FILENO)) progress = &std::cerr;
        Start(options, arguments, std::move(line),
              std::make_unique<ProgressBar>(progress, std::move(progressLabel)));
    }
    // One of several ports at once.
    Session(const Options& options, const LinkArguments& arguments, LinkEnvironment& environment,
            PortPlace place)
        : environment_(environment),
          interrupts_(place.interrupts),
          backupTag_(std::move(place.backupTag)) {
        Start(
            options, arguments,
            environment.openLine ? environment.openLine(place.device) : link::LineFor(place.device),
            std::move(place.view));
    }
    ~Session() {
        view_->Finish();
        exchange_.reset();
        platform::RemoveExitAction(portRestore_);
        port_->ClosePort();
    }

    // Opens and sets up the port before anything is sent; what went wrong, for the user (UTF-8).
    // What the opening met on the way is told by `NotePort`.
    std::optional<std::string> Open() {
        const bool wasOpen = port_->IsOpen();
        if (auto failure = port_->OpenPort())
            return platform::WithoutControlBytes(
                Utf8(link::PortFailureText(*failure, link::PortAdvice::PortOption)));
        if (!wasOpen)
            for (const std::string& note : port_->OpenNotes())
                portNote_ +=
                    "tr8: avertissement : " + platform::WithoutControlBytes(Utf8(note)) + "\n";
        return std::nullopt;
    }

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
    void Ask(std::string_view text, Output& io) {
        if (view_->Shown()) {
            view_->Say(text);
        } else if (&io.Input() == &std::cin && platform::IsTerminal(STDIN_FILENO)) {
            io.err << text << '\n' << std::flush;
        }
    }
    void ShowWaiting(bool show) { view_->ShowWaiting(show); }
    // The next line typed; nothing at the end of the input or once a signal has come. With
    // several ports the signal may reach another thread than the one that reads, which would
    // then read on: the read waits for the signal too.
    std::optional<std::string> Answer(Output& io) {
        if (interrupts_ && &io.Input() == &std::cin) {
            while (std::cin.rdbuf()->in_avail() <= 0) {
                const int fds[] = {STDIN_FILENO, interrupts_->Fd()};
                (void)platform::WaitReadable(fds, -1);
                if (interrupts_->Interrupted()) return std::nullopt;
                if (platform::WaitReadable(std::span(fds, 1), 0)) break;
            }
        }
        return ReadAnswer(io);
    }
    // The device the session uses, as the user is told of it.
    std::string Device() const { return ShownDevice(port_->DeviceName()); }

    // Says, once, that the automatic choice found no USB serial port.
    void NotePort(Output& io) {
        io.err << portNote_;
        portNote_.clear();
    }

    // Connects; false after telling why not.
    bool Connect(Output& io) {
        // A port that does not open is told of by the connection, as every later failure.
        (void)Open();
        NotePort(io);
        const link::LinkResult result = exchange_->ConnectRadio();
        if (const std::string notice = port_->TakeNotice(); !notice.empty())
            io.err << "tr8: " << platform::WithoutControlBytes(Utf8(notice)) << '\n';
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
        lastFailure_ = Describe(result);
        if (!consequence.empty()) lastFailure_ += " ; " + std::string(consequence);
    }
    // What the last `Report` (without the device) or `Tell` told.
    const std::string& LastFailure() const { return lastFailure_; }
    // A line about the link on standard error: "tr8: what ; consequence".
    void Tell(std::string_view what, std::string_view consequence, Output& io) {
        view_->Finish();
        lastFailure_ = std::string(what);
        if (!consequence.empty()) lastFailure_ += " ; " + std::string(consequence);
        io.err << "tr8: " << what;
        if (!consequence.empty()) io.err << " ; " << consequence;
        io.err << '\n';
    }

    link::BackupResult WriteBackup(const config::Image& image, link::BackupOperation operation) {
        link::BackupResult result =
            backupDir_ ? link::WriteBackup(image, operation, *backupDir_, Now(), backupTag_)
                       : link::WriteBackup(image, operation);
        if (!result.path)
            result.error += platform::Utf8ToCp437(" (--backup-dir choisit un autre dossier)");
        return result;
    }
    // The file written, or nothing after a warning (not said twice): such a backup never stops
    // the operation.
    std::optional<std::filesystem::path> Backup(const config::Image& image,
                                                link::BackupOperation operation, Output& io) {
        const link::BackupResult result = WriteBackup(image, operation);
        if (!result.path) Warn(result.error, io);
        return result.path;
    }
    // A folder given by --backup-dir is tried before the radio is asked anything. When what the
    // radio holds must be kept before it is programmed (`needed`), a folder that cannot be
    // written stops the command there; else the warning comes now and the operation goes on.
    bool TryBackupFolder(bool needed, Output& io) {
        if (!backupDirGiven_) return true;
        std::string problem = link::BackupFolderProblem(*backupDir_);
        if (problem.empty()) return true;
        problem += platform::Utf8ToCp437(" (--backup-dir choisit un autre dossier)");
        if (needed) {
            Tell(Utf8(problem), "rien n'a été écrit dans la radio", io);
            return false;
        }
        Warn(problem, io);
        return true;
    }
    void Warn(const std::string& cp437, Output& io) {
        if (cp437 == warned_) return;
        warned_ = cp437;
        io.err << "tr8: avertissement : " << Utf8(cp437) << '\n';
    }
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
    void Start(const Options& options, const LinkArguments& arguments,
               std::unique_ptr<link::SerialLine> line, std::unique_ptr<RunView> view) {
        if (arguments.backupDir) {
            backupDir_ = *arguments.backupDir;
            backupDirGiven_ = true;
        } else if (environment_.backupDir)
            backupDir_ = *environment_.backupDir;
        else
            backupDir_ = link::BackupDirectory();
        port_ = std::make_unique<link::SerialPort>(std::move(line));
        port_->portNumber = 0;
        if (environment_.portMade) environment_.portMade(*port_);
        if (interrupts_) keys_ = std::make_unique<InterruptKeys>(*interrupts_);
        view_ = std::move(view);
        link::ExchangeTiming timing = link::BatchTiming(options.timeoutSeconds * 1000, true);
        if (arguments.waitSeconds)
            timing.connectLimitMs = *arguments.waitSeconds * 1000;
        else
            timing.connectLimitMs = arguments.repeat ? -1 : kDefaultWaitSeconds * 1000;
        exchange_ = std::make_unique<link::RadioExchange>(
            *port_, environment_.clock ? *environment_.clock : systemClock_, Keys(), *view_,
            timing);
        // However the command ends, the port is put back.
        link::SerialPort* port = port_.get();
        portRestore_ = platform::AddExitAction([port] { port->ClosePort(); });
    }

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

// What the result line of an operation adds when its backup could not be written.
std::string_view BackupNote(bool written) {
    return written ? "" : " ; aucune sauvegarde écrite";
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
        if (const std::error_code error = file_.Open(path)) {
            io.err << "tr8: " << path_ << " : journal impossible à ouvrir ("
                   << Utf8(platform::WriteErrorText(path, error)) << ")\n";
            return false;
        }
        return !file_.WasEmpty() ||
               Row({"date", "radio", "numero_serie", "resultat", "sauvegardes", "port"}, io);
    }
    bool IsOpen() const { return file_.IsOpen(); }
    // Writes the row whole, in one write; false after telling that it could not be written.
    bool Row(const std::vector<std::string>& fields, Output& io) {
        if (!IsOpen()) return true;
        std::string row;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) row += separator_;
            row += Field(fields[i]);
        }
        row += "\r\n";
        if (const std::error_code error = file_.Append(row)) {
            io.err << "tr8: " << path_ << " : écriture impossible dans le journal ("
                   << Utf8(platform::SystemErrorText(error)) << ") : fin de la série\n";
            return false;
        }
        return true;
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

    platform::AppendFile file_;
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
    if (const std::error_code error = platform::CreateFolders(dir)) {
        io.err << "tr8: " << dir << " : rapport non écrit ("
               << Utf8(platform::WriteErrorText(dir, error)) << ") : fin de la série\n";
        return std::nullopt;
    }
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
                   << Utf8(platform::WriteErrorText(path, written)) << ") : fin de la série\n";
            return std::nullopt;
        }
        return path;
    }
    io.err << "tr8: " << dir << " : trop de rapports nommés " << base << " : fin de la série\n";
    return std::nullopt;
}

// Whether files such as `trial` can be written into `dir`, tried before any radio; false after
// telling why `what` ("rapports") cannot be written.
bool FolderWritable(const std::string& dir, std::string_view trial, std::string_view what,
                    Output& io) {
    const std::error_code error = platform::TryFolderForWriting(dir, trial);
    if (!error) return true;
    io.err << "tr8: " << dir << " : " << what << " impossibles à écrire ("
           << Utf8(platform::WriteErrorText(dir, error)) << ")\n";
    return false;
}

// What the ports of one run share: the numbering of the radios, the log and the questions.
struct RunShared {
    bool severalPorts = false;
    RunLog log;
    std::mutex logMutex;
    std::mutex questionMutex;  // one question at a time, while the other ports go on
    std::atomic<int> lastNumber{0};
    std::atomic<int> programmed{0};
    std::atomic<int> failed{0};
    std::atomic<bool> lost{false};        // a run ended on trouble with a port itself
    std::atomic<bool> logLost{false};     // a row of the log could not be written: the run ends
    std::atomic<bool> reportLost{false};  // a report could not be written: the run ends too
    bool FilesLost() const { return logLost || reportLost; }
};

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
        const auto answer = session.Answer(io);
        if (!answer) return std::nullopt;
        const auto refused = CheckSerialNumber(*answer);
        if (!refused) return answer;
        session.Ask(*refused, io);
    }
}

struct SeriesResult {
    int programmed = 0;
    int failed = 0;
};

// One radio after another on the session's port with the same image, until Ctrl-C (or --wait
// without a radio, or the end of the input with --confirm or --ask-serial). Each radio has its
// line on standard output and its row in the log. With several ports the radios are numbered
// across the run as they answer, and the questions are asked one at a time.
SeriesResult ProgramSeries(Session& session, const LinkArguments& arguments,
                           const config::Image& image, Output& io, RunShared& run) {
    SeriesResult series;
    if (!session.TryBackupFolder(arguments.readFirst, io)) {
        run.lost = true;
        return series;
    }
    session.ShowWaiting(true);
    bool lost = false;  // the series ended on trouble with the port itself
    for (int local = 1;; ++local) {
        // With one port the next radio's number is known before it comes.
        const std::string next =
            run.severalPorts ? std::string("radio suivante") : "radio " + std::to_string(local);
        std::string serial;
        if (arguments.askSerial || arguments.confirm) {
            std::lock_guard question(run.questionMutex);
            if (arguments.askSerial) {
                const auto given = AskSerial(session, next, arguments.confirm, io);
                if (!given) break;
                serial = *given;
            } else {
                session.Ask("branchez la " + next +
                                ", mettez-la sous tension, puis appuyez sur Entrée ; Ctrl-C pour "
                                "terminer",
                            io);
                if (!session.Answer(io)) break;
            }
        } else {
            session.Say("branchez la " + next + " et mettez-la sous tension (" + session.Device() +
                        ") ; Ctrl-C pour terminer");
        }
        if (run.severalPorts) session.Relabel("attente d'une radio");
        const link::LinkResult connected = session.Exchange().ConnectRadio();
        if (!connected.Ok()) {
            if (connected.status == link::LinkStatus::PortFailure) lost = true;
            if (connected.status == link::LinkStatus::TimedOut && (local > 1 || run.severalPorts) &&
                !arguments.confirm && !arguments.askSerial) {
                io.err << "tr8: " << session.Device() << " : aucune " << (local > 1 ? "autre " : "")
                       << "radio n'a répondu en " << *arguments.waitSeconds
                       << " s : fin de la série\n";
            } else if (connected.status != link::LinkStatus::Abandoned) {
                session.Report(connected, io);
            }
            break;
        }
        const int number = run.severalPorts ? ++run.lastNumber : local;
        const std::string radio = "radio " + std::to_string(number);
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
            const auto backup = session.Backup(image, link::BackupOperation::Program, io);
            if (backup) backups.push_back(*backup);
            const link::LinkResult result = session.Exchange().ProgramRadio(image);
            session.EndProgress();
            if (!result.Ok())
                failure =
                    session.Describe(result) + " ; " + std::string(ProgramConsequence(result));
            status = result.status;
            outcome = result.Ok() ? "programmée" + std::string(BackupNote(backup.has_value()))
                                  : "échec : " + failure;
        }
        io.out << radio << (run.severalPorts ? " (" + session.Device() + ")" : std::string())
               << " : " << outcome << '\n';
        if (failure.empty()) {
            ++series.programmed;
            ++run.programmed;
            // A run whose reports cannot be written stops after the radio in hand, as one
            // whose log cannot be kept.
            if (arguments.reports &&
                !WriteRadioReport(*arguments.reports, image, arguments.file, serial, number, io))
                run.reportLost = true;
        } else {
            ++series.failed;
            ++run.failed;
        }
        if (run.severalPorts)
            session.Relabel(radio + " : " + (failure.empty() ? outcome : "échec"));
        io.out.flush();
        std::string files;
        for (const auto& path : backups) files += (files.empty() ? "" : " ") + path.string();
        {
            // A run whose log cannot be kept stops after the radio in hand.
            std::lock_guard lock(run.logMutex);
            if (!run.log.Row({LogTime(session.Now()), std::to_string(number), serial, outcome,
                              files, session.Device()},
                             io))
                run.logLost = true;
        }
        if (status == link::LinkStatus::PortFailure) lost = true;
        if (status == link::LinkStatus::Abandoned || lost || run.logLost || run.reportLost ||
            session.Interrupted())
            break;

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
    if (lost) run.lost = true;
    return series;
}

// The log opened and the reports' folder tried before any radio; false after telling why not.
bool RunFilesReady(const LinkArguments& arguments, RunShared& run, Output& io) {
    if (arguments.log && !run.log.Open(*arguments.log, arguments.separator, io)) return false;
    return !arguments.reports || FolderWritable(*arguments.reports, "radio-0.txt", "rapports", io);
}

// "bilan : 2 radios programmées, 1 échec"
std::string Tally(int programmed, int failed) {
    return Count(programmed, "radio programmée", "radios programmées") + ", " +
           Count(failed, "échec", "échecs");
}

// The run of one radio after another on one port; the summary ends it.
int ProgramOneAfterAnother(const Options& options, const LinkArguments& arguments,
                           const config::Image& image, Output& io, LinkEnvironment& environment) {
    Session session(options, arguments, environment, "radio 1");
    session.NotePort(io);
    RunShared run;
    if (!RunFilesReady(arguments, run, io)) return kExitFailure;
    const SeriesResult series = ProgramSeries(session, arguments, image, io, run);
    io.out << "bilan : " << Tally(series.programmed, series.failed) << '\n';
    io.out.flush();
    return series.programmed > 0 && series.failed == 0 && !run.lost && !run.FilesLost()
               ? kExitOk
               : kExitFailure;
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

// How one port's work ended: its exit code and its result line (after the device).
struct PortOutcome {
    int code = kExitOk;
    std::string summary;
};

// A radio whose programming went through (`how`: "programmée", ...). A signal that came too
// late to stop it still ends the command with exit 1, saying what the radio holds.
PortOutcome Programmed(Session& session, const std::string& how, Output& io, bool alone) {
    const std::size_t note = how.find(" ;");
    const std::string done = "radio " + how.substr(0, note);
    if (session.Interrupted()) {
        if (alone) session.Tell(session.Named(session.Interruption()), done, io);
        return {kExitFailure, how};
    }
    if (alone)
        session.Say(done + " (" + session.Device() + ")" +
                    (note == std::string::npos ? std::string() : how.substr(note)));
    return {kExitOk, how};
}

// Connects and programs the radio of the session's port. `alone`: the only port, whose success
// is said where the bar goes; with several, the board shows each step and the result lines at
// the end say how it went.
PortOutcome ProgramOnce(Session& session, const LinkArguments& arguments,
                        const config::Image& image, Output& io, bool alone) {
    if (!alone) session.Relabel("attente de la radio");
    if (!session.TryBackupFolder(arguments.readFirst, io) || !session.Connect(io))
        return {kExitFailure, "échec : " + session.LastFailure()};
    if (!alone && !arguments.readFirst) session.Relabel("programmation");
    if (arguments.readFirst) {
        std::vector<std::filesystem::path> backups;
        const auto result =
            session.ProgramSparingTheRadio(image, arguments.keepRadioWords, io, backups);
        if (result.Ok()) return Programmed(session, "programmée et vérifiée", io, alone);
        const std::string failure =
            SafeFailure(session, result, session.Exchange().ReceivedWords());
        io.err << "tr8: " << session.Named(failure) << '\n';
        return {kExitFailure, "échec : " + failure};
    }
    const bool backedUp = session.Backup(image, link::BackupOperation::Program, io).has_value();
    const link::LinkResult result = session.Exchange().ProgramRadio(image);
    if (result.Ok())
        return Programmed(session, "programmée" + std::string(BackupNote(backedUp)), io, alone);
    session.Report(result, io, ProgramConsequence(result));
    return {kExitFailure, "échec : " + session.LastFailure()};
}

// Reads the radio of the session's port and compares it with `image`: exit 0 equal, 1 different,
// 2 no comparison. `alone`: the only port (the equal line said where the bar goes, the
// differing settings listed on standard output).
PortOutcome VerifyOnce(Session& session, const LinkArguments& arguments, const config::Image& image,
                       Output& io, bool alone) {
    if (!alone) session.Relabel("attente de la radio");
    if (!session.Connect(io))
        return {session.Interrupted() ? kExitFailure : kExitUsage,
                "comparaison impossible : " + session.LastFailure()};
    // The radio's memory as it sends it; what it does not send reads as erased.
    config::Image radio{};
    radio.fill(0xFFFF);
    if (!alone) session.Relabel("lecture");
    const link::LinkResult result = session.Exchange().ReadRadio(radio);
    session.EndProgress();
    if (!result.Ok()) {
        session.Report(result, io, "comparaison impossible");
        return {session.Interrupted() ? kExitFailure : kExitUsage,
                "comparaison impossible : " + session.LastFailure()};
    }
    const auto& received = session.Exchange().ReceivedWords();
    // Words never received cannot be compared: nothing is told of a radio read in part.
    for (std::size_t w = 0; w < arguments.words; ++w) {
        if (received.test(w)) continue;
        session.Tell(IncompleteRead(session, received, arguments.words - 1),
                     "comparaison impossible", io);
        return {kExitUsage, "comparaison impossible : lecture incomplète"};
    }
    std::size_t first = 0;
    while (first < arguments.words && received.test(first) && radio[first] == image[first]) ++first;
    if (first == arguments.words) {
        if (arguments.json)
            WriteDifferences({}, true, io.out);
        else if (alone)
            session.Say("radio (" + session.Device() + ") identique à " + arguments.file +
                        " (mots 0 à " + std::to_string(arguments.words - 1) + ")");
        return {FinishOutput(io) ? kExitOk : kExitUsage, "identique"};
    }
    // The first word as scripts have always read it, then every setting as diff tells it.
    const std::string found =
        received.test(first) ? std::to_string(radio[first]) : std::string("non envoyé");
    io.err << "tr8: " << (alone ? std::string() : session.Device() + " : ") << "le mot " << first
           << " diffère : fichier " << image[first] << ", radio " << found << '\n';
    if (alone)
        WriteDifferences(config::CompareConfigurations(image, radio, arguments.words),
                         arguments.json, io.out);
    return {FinishOutput(io) ? kExitFailure : kExitUsage,
            "diffère : le mot " + std::to_string(first) + " (fichier " +
                std::to_string(image[first]) + ", radio " + found + ")"};
}

// The devices of a command given several ports (--port over and over, or --all-ports); empty
// after a usage error or when none is found (told, with `code` set).
std::vector<std::string> PortsOf(std::string_view command, const LinkArguments& arguments,
                                 LinkEnvironment& environment, Output& io, int noPortCode,
                                 int& code) {
    if (!arguments.allPorts) return arguments.ports;
    if (!arguments.ports.empty()) {
        code = Usage(command, "--all-ports et --port ne vont pas ensemble", io);
        return {};
    }
    const platform::DiscoveryContext machine =
        environment.machine ? *environment.machine : platform::ThisAccount();
    std::vector<std::string> devices;
    for (const auto& port : platform::DiscoverSerialPorts(machine, false))
        devices.push_back(port.PreferredName());
    if (devices.empty()) {
        io.err << "tr8: --all-ports : aucun port série USB trouvé (« tr8 ports » donne les "
                  "causes habituelles)\n";
        code = noPortCode;
    }
    return devices;
}

// How a port is named to the user: the device as given, with its stable name when it has one
// (or the device a link given stands for), UTF-8 without control bytes.
std::string PortLabel(const std::string& device, const platform::DiscoveryContext& machine) {
    if (link::IsNetworkPort(device)) return link::ShownNetworkPort(device);
    std::error_code error;
    const std::string resolved = std::filesystem::canonical(device, error).string();
    std::string other;
    if (!error && resolved != device) {
        other = resolved;
    } else if (const auto number = platform::CharacterDeviceNumber(device)) {
        for (const auto& port : platform::DiscoverSerialPorts(machine, false))
            if (!port.StableName().empty() &&
                platform::CharacterDeviceNumber(port.StableName()) == number)
                other = port.StableName();
    }
    const std::string shown = ShownDevice(device);
    return other.empty() ? shown : shown + " (" + ShownDevice(other) + ")";
}

// How a board line names a port: as it was given, then the node a link given leads to
// ("radio1 (/dev/pts/36)"), as the result lines do.
std::string BoardName(const std::string& device) {
    if (link::IsNetworkPort(device)) return link::ShownNetworkPort(device);
    std::error_code error;
    const std::string resolved = std::filesystem::canonical(device, error).string();
    const std::string shown = ShownDevice(device);
    return error || resolved == device ? shown : shown + " (" + ShownDevice(resolved) + ")";
}

using PortJob = std::function<PortOutcome(Session& session, Output& io)>;

// Runs `job` on every port of `devices` at once, each in its own session and thread, so that
// no port ever waits for another; a board shows them all, and a result line per port on
// standard output ends the run. Every port is opened before anything is sent on any: one that
// cannot be, and nothing is sent (`openFailureCode`). The same device twice, under any of its
// names, is a usage error. The exit code: the highest of the ports', and 1 after a signal unless
// a signal is how the run ends (`signalEnds`, a run of one radio after another).
int OnEveryPort(std::string_view command, const Options& options, const LinkArguments& arguments,
                const std::vector<std::string>& devices, Output& io, LinkEnvironment& environment,
                int openFailureCode, const PortJob& job, bool signalEnds = false) {
    for (std::size_t i = 0; i < devices.size(); ++i) {
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            if (link::IsNetworkPort(devices[i]) || link::IsNetworkPort(devices[j])) {
                if (!link::IsNetworkPort(devices[i]) || !link::IsNetworkPort(devices[j]) ||
                    !link::SameNetworkPort(devices[i], devices[j]))
                    continue;
            } else {
                const auto first = platform::CharacterDeviceNumber(devices[i]);
                if (devices[i] != devices[j] &&
                    (!first || first != platform::CharacterDeviceNumber(devices[j])))
                    continue;
            }
            return Usage(command,
                         "le même port est donné deux fois : " + devices[i] +
                             (devices[i] == devices[j] ? std::string() : " et " + devices[j]),
                         io);
        }
    }
    const platform::DiscoveryContext machine =
        environment.machine ? *environment.machine : platform::ThisAccount();
    std::unique_ptr<Interrupts> interrupts;
    if (!environment.keys)
        interrupts =
            std::make_unique<Interrupts>("tr8: interrompu ; les ports ont été remis en état\n");
    std::vector<std::string> names;
    for (const auto& device : devices) names.push_back(BoardName(device));
    std::ostream* terminal = environment.progress;
    if (!terminal && platform::IsTerminal(STDERR_FILENO)) terminal = &std::cerr;
    PortBoard board(names, terminal, io.out, io.err);

    std::vector<std::unique_ptr<Session>> sessions;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        sessions.push_back(std::make_unique<Session>(
            options, arguments, environment,
            PortPlace{devices[i], interrupts.get(), std::make_unique<BoardView>(board, i, names[i]),
                      link::BackupPortName(devices[i])}));
    }
    bool refused = false;
    for (auto& session : sessions) {
        if (auto failure = session->Open()) {
            io.err << "tr8: " << *failure << '\n';
            refused = true;
        }
        session->NotePort(io);
    }
    if (refused) {
        io.err << "tr8: rien n'a été envoyé sur aucun port\n";
        return openFailureCode;
    }

    struct PortStreams {
        PortStreams(PortBoard& board, std::istream* in)
            : outLines(board, true), errLines(board, false), io{out, err, in} {}
        BoardLines outLines;
        BoardLines errLines;
        std::ostream out{&outLines};
        std::ostream err{&errLines};
        Output io;
    };
    std::vector<std::unique_ptr<PortStreams>> streams;
    for (std::size_t i = 0; i < devices.size(); ++i)
        streams.push_back(std::make_unique<PortStreams>(board, &io.Input()));
    std::vector<PortOutcome> outcomes(devices.size());
    // Memory that ran out anywhere in the run (a port's work, its board line, a thread that
    // could not start, the board's drawing): every port ends its exchange as it can and is put
    // back, then the run ends as the program does when memory runs out.
    std::atomic<bool> exhausted{false};
    const auto outOfMemory = [&exhausted](const auto& work) {
        try {
            work();
        } catch (const std::bad_alloc&) {
            exhausted = true;
        } catch (const std::system_error& error) {
            if (!platform::OutOfResources(error)) throw;
            exhausted = true;
        }
    };
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    std::size_t running = 0;
    std::vector<std::thread> threads;
    threads.reserve(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const auto body = [&, i] {
            outOfMemory([&] {
                outcomes[i] = job(*sessions[i], streams[i]->io);
                // The board keeps it short; the result line says why.
                const std::string& summary = outcomes[i].summary;
                board.State(i, summary.substr(0, summary.find(" :")), false);
            });
            std::lock_guard lock(doneMutex);
            --running;
            doneChanged.notify_all();
        };
        {
            std::lock_guard lock(doneMutex);
            ++running;
        }
        bool started = false;
        outOfMemory([&] {
            threads.emplace_back(body);
            started = true;
        });
        if (!started) {
            std::lock_guard lock(doneMutex);
            --running;
        }
    }
    {
        std::unique_lock lock(doneMutex);
        while (running > 0) {
            doneChanged.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();
            outOfMemory([&] { board.Draw(SteadyMs()); });
            lock.lock();
        }
    }
    for (auto& thread : threads) thread.join();
    if (exhausted) {
        // Each port's exchange has ended (the end line out where a programming had begun):
        // the ports go back as they were found before the message.
        sessions.clear();
        platform::OutOfMemory();
    }
    board.Draw(SteadyMs(), true);
    streams.clear();  // what a port left without its line feed comes out now

    int code = kExitOk;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        io.out << PortLabel(devices[i], machine) << " : " << outcomes[i].summary << '\n';
        code = std::max(code, outcomes[i].code);
    }
    io.out.flush();
    if (!signalEnds && interrupts && interrupts->Interrupted()) code = kExitFailure;
    return code;
}

int Program(const Options& options, const LinkArguments* arguments, Output& io,
            LinkEnvironment& environment) {
    const auto image = LoadForRadio(arguments->file, io);
    if (!image) return kExitFailure;
    if (!MaySend(*image, *arguments, io)) return kExitFailure;
    int refused = kExitOk;
    const auto devices = PortsOf("program", *arguments, environment, io, kExitFailure, refused);
    if (refused != kExitOk) return refused;
    if (devices.size() > 1) {
        if (!arguments->repeat) {
            return OnEveryPort("program", options, *arguments, devices, io, environment,
                               kExitFailure, [&](Session& session, Output& portIo) {
                                   return ProgramOnce(session, *arguments, *image, portIo, false);
                               });
        }
        RunShared run;
        run.severalPorts = true;
        if (!RunFilesReady(*arguments, run, io)) return kExitFailure;
        int code = OnEveryPort(
            "program", options, *arguments, devices, io, environment, kExitFailure,
            [&](Session& session, Output& portIo) {
                const SeriesResult series = ProgramSeries(session, *arguments, *image, portIo, run);
                return PortOutcome{series.failed == 0 ? kExitOk : kExitFailure,
                                   Tally(series.programmed, series.failed)};
            },
            true);
        io.out << "bilan : " << Tally(run.programmed, run.failed) << '\n';
        io.out.flush();
        if (run.programmed == 0 || run.lost || run.FilesLost()) code = std::max(code, kExitFailure);
        return code;
    }
    LinkArguments one = *arguments;
    if (!devices.empty()) one.port = devices.front();
    if (one.repeat) return ProgramOneAfterAnother(options, one, *image, io, environment);
    Session session(options, one, environment, one.readFirst ? "lecture" : "programmation");
    return ProgramOnce(session, one, *image, io, true).code;
}

int Read(const Options& options, const LinkArguments* arguments, Output& io,
         LinkEnvironment& environment) {
    // OUT is made ready before the radio is asked for anything: a folder missing or not
    // writable is known before the whole read, not after it.
    platform::AtomicWrite out;
    if (arguments->file != "-") {
        if (const std::error_code error = out.Begin(arguments->file)) {
            ReportFileError(arguments->file, config::WriteFailure(arguments->file, error), io);
            return kExitFailure;
        }
    }
    Session session(options, *arguments, environment, "lecture");
    if (!session.TryBackupFolder(false, io) || !session.Connect(io)) return kExitFailure;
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
    const bool backedUp = session.Backup(image, link::BackupOperation::Read, io).has_value();
    if (!received.all()) {
        io.err << "tr8: avertissement : " << session.Device()
               << " : la radio n'a pas envoyé les mots "
               << MissingWords(received, link::kProgrammedWords, link::kImageWords - 1, false)
               << " (laissés à 0)\n";
    }
    // A signal that came after the read (while its backup was flushed) ends the command as it
    // would have ended the read: the file is written whole or not at all.
    if (session.Interrupted()) {
        session.Tell(session.Named(session.Interruption()), "rien n'a été écrit", io);
        return kExitFailure;
    }
    if (arguments->file == "-") {
        if (!WriteImageArgument(arguments->file, image, io)) return kExitFailure;
    } else if (const std::error_code error = out.Commit(config::FormatImageText(image))) {
        ReportFileError(arguments->file, config::WriteFailure(arguments->file, error), io);
        return kExitFailure;
    }
    if (session.Interrupted()) {
        session.Tell(session.Named(session.Interruption()), arguments->file + " écrit", io);
        return kExitFailure;
    }
    session.Say("radio lue (" + session.Device() + ") : " +
                (arguments->file == "-" ? std::string("sortie standard") : arguments->file) +
                " écrit" + std::string(BackupNote(backedUp)));
    return kExitOk;
}

int Verify(const Options& options, const LinkArguments* arguments, Output& io,
           LinkEnvironment& environment) {
    const auto image = LoadForRadio(arguments->file, io);
    if (!image) return kExitUsage;
    int refused = kExitOk;
    const auto devices = PortsOf("verify", *arguments, environment, io, kExitUsage, refused);
    if (refused != kExitOk) return refused;
    if (devices.size() > 1) {
        // One object per difference has no room for the port it was found on.
        if (arguments->json) return Usage("verify", "--json ne va qu'avec un seul port", io);
        return OnEveryPort("verify", options, *arguments, devices, io, environment, kExitUsage,
                           [&](Session& session, Output& portIo) {
                               return VerifyOnce(session, *arguments, *image, portIo, false);
                           });
    }
    LinkArguments one = *arguments;
    if (!devices.empty()) one.port = devices.front();
    Session session(options, one, environment, "vérification");
    return VerifyOnce(session, one, *image, io, true).code;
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

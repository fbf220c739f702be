/*
 * Carries one radio link from the choice of the port to its closing. Each constructor picks a line
 * and a view and hands them to Start, which builds the port, the exchange on top of it and the
 * exit action that closes the port. Connect opens the port and greets the radio, and programming
 * then runs through the same exchange. Failures go to the error stream and are remembered for
 * LastFailure. Messages from the link layer are CP437 and pass through Utf8 before they are shown,
 * while text written here is already UTF-8.
 */
#include "cli/link_session.h"

#include <unistd.h>

#include <iostream>

#include "cli/fleet_questions.h"
#include "link/network_line.h"
#include "platform/cp437.h"
#include "platform/serial_discovery.h"
#include "platform/system_text.h"
#include "platform/tty.h"

namespace tr8::cli {

std::string Utf8(std::string_view cp437) {
    return platform::Cp437ToUtf8(cp437);
}

Session::Session(const Options& options, const LinkArguments& arguments,
                 LinkEnvironment& environment, std::string progressLabel)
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
        // Only a guess deserves this warning: no device was named for COM 1 and the search found
        // none. The constructor has no Output, so the text waits in portNote_ until NotePort
        // writes it.
        if (named.com1.empty() && platform::DiscoverSerialPorts(machine, false).empty()) {
            portNote_ = "tr8: aucun port série USB trouvé : essai de " +
                        link::ShownDeviceName(device) +
                        " (« tr8 ports » donne les causes habituelles)\n";
        }
        if (environment.openLine)
            line = environment.openLine(device);
        else
            line = link::LineFor(named, machine);
    }
    // When the environment brings its own keys no signal watch is made: interrupts_ stays null and
    // Interrupted() is false throughout.
    if (!environment.keys) {
        ownInterrupts_ =
            std::make_unique<Interrupts>("tr8: interrompu ; le port a été remis en état\n");
        interrupts_ = ownInterrupts_.get();
    }
    std::ostream* progress = environment.progress;
    // With standard error redirected, `progress` stays null and ProgressBar draws nothing, which
    // keeps its carriage returns out of a log.
    if (!progress && platform::IsTerminal(STDERR_FILENO)) progress = &std::cerr;
    Start(options, arguments, std::move(line),
          std::make_unique<ProgressBar>(progress, std::move(progressLabel)));
}

// The signal watch is shared and belongs to the caller. Only its address is kept, so it must
// outlive the session.
Session::Session(const Options& options, const LinkArguments& arguments,
                 LinkEnvironment& environment, PortPlace place)
    : environment_(environment),
      interrupts_(place.interrupts),
      backupTag_(std::move(place.backupTag)) {
    Start(options, arguments,
          environment.openLine ? environment.openLine(place.device) : link::LineFor(place.device),
          std::move(place.view));
}

// The order matters. The exchange goes while the port, keys and view it was built on still exist,
// and the exit action, which holds a bare pointer to the port, is removed before port_ is
// destroyed.
Session::~Session() {
    view_->Finish();
    exchange_.reset();
    platform::RemoveExitAction(portRestore_);
    port_->ClosePort();
}

std::optional<std::string> Session::Open() {
    // Notes are collected only by the call that really opens the port. A command may call Open
    // first and Connect later, which opens again, without the same warnings appearing twice.
    const bool wasOpen = port_->IsOpen();
    if (auto failure = port_->OpenPort())
        return platform::WithoutControlBytes(
            Utf8(link::PortFailureText(*failure, link::PortAdvice::PortOption)));
    if (!wasOpen)
        for (const std::string& note : port_->OpenNotes())
            portNote_ += "tr8: avertissement : " + platform::WithoutControlBytes(Utf8(note)) + "\n";
    return std::nullopt;
}

void Session::Ask(std::string_view text, Output& io) {
    if (view_->Shown()) {
        view_->Say(text);
    } else if (&io.Input() == &std::cin && platform::IsTerminal(STDIN_FILENO)) {
        io.err << text << '\n' << std::flush;
    }
}

void Session::NotePort(Output& io) {
    io.err << portNote_;
    // Emptied so that a further Connect, as for the next radio, does not repeat it.
    portNote_.clear();
}

bool Session::Connect(Output& io) {
    // A port that does not open is told of by the connection, as every later failure.
    (void)Open();
    // Written before the greetings, which may last the whole wait, so that the user already knows
    // which device is being tried.
    NotePort(io);
    const link::LinkResult result = exchange_->ConnectRadio();
    // The notice is told whether or not the radio answered, and ahead of the failure line.
    if (const std::string notice = port_->TakeNotice(); !notice.empty())
        io.err << "tr8: " << platform::WithoutControlBytes(Utf8(notice)) << '\n';
    if (result.Ok()) return true;
    Report(result, io);
    return false;
}

std::string Session::Describe(const link::LinkResult& result) const {
    if (result.port)
        return platform::WithoutControlBytes(
            Utf8(link::PortFailureText(*result.port, link::PortAdvice::PortOption)));
    // The signal explains only an exchange that was abandoned or never started. If another failure
    // happens around the same time as Ctrl-C, its own detail is still what the user reads.
    if ((result.status == link::LinkStatus::Abandoned ||
         result.status == link::LinkStatus::NotStarted) &&
        Interrupted())
        return Interruption();
    // It may name the device given on the command line, and goes to standard output too.
    return platform::WithoutControlBytes(Utf8(result.detail));
}

std::string Session::Named(const std::string& text) const {
    const std::string device = Device();
    // The added space makes the whole name count: with device /dev/ttyUSB1, a text starting with
    // /dev/ttyUSB10 is not taken as naming it already.
    return text.starts_with(device + " ") ? text : device + " : " + text;
}

void Session::Report(const link::LinkResult& result, Output& io, std::string_view consequence) {
    Tell(Named(Describe(result)), consequence, io);
    // Tell has just stored the text with the device in front; this replaces it with the one
    // LastFailure promises, without the device.
    lastFailure_ = Describe(result);
    if (!consequence.empty()) lastFailure_ += " ; " + std::string(consequence);
}

void Session::Tell(std::string_view what, std::string_view consequence, Output& io) {
    // Ends a half-drawn bar so that the message starts on a line of its own.
    view_->Finish();
    lastFailure_ = std::string(what);
    if (!consequence.empty()) lastFailure_ += " ; " + std::string(consequence);
    io.err << "tr8: " << what;
    if (!consequence.empty()) io.err << " ; " << consequence;
    io.err << '\n';
}

link::BackupResult Session::WriteBackup(const config::Image& image,
                                        link::BackupOperation operation) {
    link::BackupResult result =
        backupDir_ ? link::WriteBackup(image, operation, *backupDir_, Now(), backupTag_)
                   : link::WriteBackup(image, operation);
    if (!result.path)
        result.error += platform::Utf8ToCp437(" (--backup-dir choisit un autre dossier)");
    return result;
}

std::optional<std::filesystem::path> Session::Backup(const config::Image& image,
                                                     link::BackupOperation operation, Output& io) {
    const link::BackupResult result = WriteBackup(image, operation);
    if (!result.path) Warn(result.error, io);
    return result.path;
}

bool Session::TryBackupFolder(bool needed, Output& io) {
    // Only a folder the user named is tried in advance. Trouble with the default one shows when a
    // backup is written.
    if (!backupDirGiven_) return true;
    std::string problem = link::BackupFolderProblem(*backupDir_);
    if (problem.empty()) return true;
    // Same ending as in WriteBackup, so if the later failure has the same text, Warn recognises it
    // and stays silent.
    problem += platform::Utf8ToCp437(" (--backup-dir choisit un autre dossier)");
    if (needed) {
        Tell(Utf8(problem), "rien n'a été écrit dans la radio", io);
        return false;
    }
    Warn(problem, io);
    return true;
}

void Session::Warn(const std::string& cp437, Output& io) {
    // Only the last warning is remembered: A, A, B prints two lines, but A, B, A prints three.
    if (cp437 == warned_) return;
    warned_ = cp437;
    io.err << "tr8: avertissement : " << Utf8(cp437) << '\n';
}

link::SafeProgramResult Session::ProgramSparingTheRadio(const config::Image& image,
                                                        bool keepRadioWords, Output& io,
                                                        std::vector<std::filesystem::path>& backups,
                                                        const std::string& radio) {
    link::SafeProgramming how;
    how.keepRadioWords = keepRadioWords;
    // Both callbacks capture by reference, so `how` must not be used after this call returns.
    how.stepBegins = [this, &radio](link::SafeStep step) {
        const std::string what = step == link::SafeStep::Read      ? "lecture"
                                 : step == link::SafeStep::Program ? "programmation"
                                                                   : "vérification";
        Relabel(radio.empty() ? what : radio + " : " + what);
    };
    // What the radio held must be kept before anything is written to it: the radio's memory
    // would otherwise exist nowhere.
    how.backup = [&](const config::Image& before, const config::Image& sent) {
        // Returning false here stops the programming before the first write, and keptError_ keeps
        // the reason for SafeFailure.
        const link::BackupResult kept = WriteBackup(before, link::BackupOperation::BeforeProgram);
        if (!kept.path) {
            keptError_ = Utf8(kept.error);
            return false;
        }
        backups.push_back(*kept.path);
        // The copy of what is sent is optional: if it fails, Backup warns and the programming goes
        // on.
        if (auto path = Backup(sent, link::BackupOperation::Program, io)) backups.push_back(*path);
        return true;
    };
    auto result = link::ProgramSparingTheRadio(*exchange_, image, how);
    view_->Finish();
    return result;
}

void Session::Start(const Options& options, const LinkArguments& arguments,
                    std::unique_ptr<link::SerialLine> line, std::unique_ptr<RunView> view) {
    // The argument wins over the environment, and the environment over the default. Only the first
    // sets backupDirGiven_, which is what makes TryBackupFolder test the folder.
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
    // Must come before Keys() is called below. Without a watch keys_ stays null, and Keys() then
    // relies on the environment's hook.
    if (interrupts_) keys_ = std::make_unique<InterruptKeys>(*interrupts_);
    view_ = std::move(view);
    link::ExchangeTiming timing = link::BatchTiming(options.timeoutSeconds * 1000, true);
    // An explicit wait wins even with repeat: 5 gives 5000 ms. Without one, -1 sets no limit for a
    // repeated run, and a single run gets 30000 ms.
    if (arguments.waitSeconds)
        timing.connectLimitMs = *arguments.waitSeconds * 1000;
    else
        timing.connectLimitMs = arguments.repeat ? -1 : kDefaultWaitSeconds * 1000;
    exchange_ = std::make_unique<link::RadioExchange>(
        *port_, environment_.clock ? *environment_.clock : systemClock_, Keys(), *view_, timing);
    // However the command ends, the port is put back.
    link::SerialPort* port = port_.get();
    // Captures the port itself, not the session; the destructor removes the action through
    // portRestore_.
    portRestore_ = platform::AddExitAction([port] { port->ClosePort(); });
}

// With several ports the signal may reach another thread than the one that reads, which would
// then read on: the read waits for the signal too.
std::optional<std::string> Session::Answer(Output& io) {
    return AnswerLine(io, interrupts_);
}

}  // namespace tr8::cli

#include "cli/fleet_loop.h"

#include "cli/fleet_questions.h"
#include "cli/link_results.h"

namespace tr8::cli {

namespace {

// How long the greeting must go unanswered before the radio just programmed counts as unplugged.
constexpr int kUnpluggedQuietMs = 2000;

// How one radio of a series came out.
struct RadioDone {
    std::vector<std::filesystem::path> backups;
    std::string outcome;  // for the log
    std::string failure;  // for the user; empty on success
    link::LinkStatus status = link::LinkStatus::Done;
};

// Programs the radio just connected: read, kept, programmed and verified with --read-first,
// else backed up and programmed.
RadioDone ProgramRadio(Session& session, const LinkArguments& arguments, const config::Image& image,
                       const std::string& radio, Output& io) {
    RadioDone done;
    if (arguments.readFirst) {
        const auto result = session.ProgramSparingTheRadio(image, arguments.keepRadioWords, io,
                                                           done.backups, radio);
        done.failure = SafeFailure(session, result, session.Exchange().ReceivedWords());
        done.status = result.link.status;
        done.outcome = result.Ok() ? "vérifiée" : "échec : " + done.failure;
    } else {
        const auto backup = session.Backup(image, link::BackupOperation::Program, io);
        if (backup) done.backups.push_back(*backup);
        const link::LinkResult result = session.Exchange().ProgramRadio(image);
        session.EndProgress();
        if (!result.Ok())
            done.failure =
                session.Describe(result) + " ; " + std::string(ProgramConsequence(result));
        done.status = result.status;
        done.outcome = result.Ok() ? "programmée" + std::string(BackupNote(backup.has_value()))
                                   : "échec : " + done.failure;
    }
    return done;
}

// The radio's row of the log; false when it could not be written.
bool LogRadio(Session& session, RunShared& run, int number, const std::string& serial,
              const RadioDone& done, Output& io) {
    std::string files;
    for (const auto& path : done.backups) files += (files.empty() ? "" : " ") + path.string();
    std::lock_guard lock(run.logMutex);
    return run.log.Row({LogTime(session.Now()), std::to_string(number), serial, done.outcome, files,
                        session.Device()},
                       io);
}

}  // namespace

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
        if (!AwaitNextRadio(session, arguments, next, run.questionMutex, serial, io)) break;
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
        const RadioDone done = ProgramRadio(session, arguments, image, radio, io);
        const std::string& outcome = done.outcome;
        const std::string& failure = done.failure;
        const link::LinkStatus status = done.status;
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
        // A run whose log cannot be kept stops after the radio in hand.
        if (!LogRadio(session, run, number, serial, done, io)) run.logLost = true;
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

bool RunFilesReady(const LinkArguments& arguments, RunShared& run, Output& io) {
    if (arguments.log && !run.log.Open(*arguments.log, arguments.separator, io)) return false;
    return !arguments.reports || FolderWritable(*arguments.reports, "radio-0.txt", "rapports", io);
}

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

}  // namespace tr8::cli

#include "cli/link_commands.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "cli/data_commands.h"
#include "cli/fleet_loop.h"
#include "cli/link_arguments.h"
#include "cli/link_results.h"
#include "cli/link_session.h"
#include "cli/several_ports.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/radio_words.h"
#include "link/records.h"
#include "platform/files.h"

namespace tr8::cli {

namespace {

// The file as the file menu would program it.
std::optional<config::Image> LoadForRadio(const std::string& file, Output& io) {
    const auto image = config::ReadImageFile(file);
    if (!image) {
        ReportFileError(file, image.error(), io);
        return std::nullopt;
    }
    return config::NormalizedImage(*image);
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

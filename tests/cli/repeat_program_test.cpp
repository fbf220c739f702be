// Programming one radio after another on a bench of simulated radios, on virtual time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "cli/cli.h"
#include "cli/link_commands.h"
#include "config/config_file.h"
#include "config/working_tables.h"
#include "support/link_host.h"
#include "support/radio_bench.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"

namespace tr8::cli {
namespace {

using tr8::testing::RadioBench;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

// Longer than any run here takes on the virtual clock; a run still going then is stuck.
constexpr std::int64_t kStuckMs = 3'600'000;

config::Image Pattern() {
    config::Image image{};
    for (std::size_t w = 0; w < image.size(); ++w)
        image[w] = static_cast<std::uint16_t>(w * 52711u ^ 0x5A5A);
    return image;
}

config::Image AsProgrammed(const config::Image& file) {
    config::Image image = file;
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(image, tables);
    config::EncodeImage(tables, image);
    return image;
}

struct BenchRig {
    explicit BenchRig(std::size_t radios) : bench(clock, radios) {
        environment.openLine = [this](const std::string&) { return bench.Line(); };
        environment.clock = &clock;
        environment.keys = &keys;
        environment.backupDir = scratch / "backups";
        environment.now = [] { return std::chrono::system_clock::from_time_t(1'800'000'000); };
        environment.progress = &progress;
        EXPECT_TRUE(config::WriteImageFile(file, Pattern()));
    }

    // Ctrl-C once every radio has been and gone (or when the run is stuck).
    void InterruptWhenAllGone() {
        const auto start = clock.NowMs();
        keys.Type(link::kEscKey,
                  [this, start] { return bench.AllGone() || clock.NowMs() - start > kStuckMs; });
    }

    int Run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {file.string(), "--port", "banc", "--repeat"};
        args.insert(args.end(), extra.begin(), extra.end());
        Output io{out, err};
        return RunProgramWith(options, args, io, environment);
    }

    std::size_t Backups() const {
        std::error_code error;
        const auto entries = std::filesystem::directory_iterator(scratch / "backups", error);
        return error ? 0 : static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
    }

    ScratchDir scratch;
    std::filesystem::path file = scratch / "FLOTTE.TR8";
    testing::VirtualLinkClock clock;
    testing::ScriptedKeys keys;
    RadioBench bench;
    Options options;
    LinkEnvironment environment;
    std::ostringstream out;
    std::ostringstream err;
    std::ostringstream progress;
};

TEST(RepeatedProgramming, EachRadioHasItsLineAndTheRunEndsWithTheSummary) {
    struct Case {
        const char* name;
        std::size_t radios;
        std::function<void(BenchRig&)> setUp;
        std::vector<std::string> extra;
        const char* out;
        const char* err;
        int code;
        std::size_t backups;
    };
    const auto interrupt = [](BenchRig& rig) { rig.InterruptWhenAllGone(); };
    const std::vector<Case> cases = {
        {"three radios, the middle one refusing a record",
         3,
         [&](BenchRig& rig) {
             rig.bench.radios[1].sim.Faults().refuseRecord = 5;
             interrupt(rig);
         },
         {},
         "radio 1 : programmée\n"
         "radio 2 : échec : la radio a refusé l'enregistrement 6/158 (adresse AE50) en 10 s ; "
         "la radio n'est que partiellement programmée\n"
         "radio 3 : programmée\n"
         "bilan : 2 radios programmées, 1 échec\n",
         "",
         1,
         3},
        {"three good radios",
         3,
         interrupt,
         {},
         "radio 1 : programmée\nradio 2 : programmée\nradio 3 : programmée\n"
         "bilan : 3 radios programmées, 0 échec\n",
         "",
         0,
         3},
        {"the last radio not confirming its end",
         2,
         [&](BenchRig& rig) {
             rig.bench.radios[1].sim.Faults().refuseFin = true;
             interrupt(rig);
         },
         {},
         "radio 1 : programmée\n"
         "radio 2 : échec : pas de réponse positive de la radio à la ligne de fin (FIN) en 10 s ; "
         "la programmation n'est pas confirmée\n"
         "bilan : 1 radio programmée, 1 échec\n",
         "",
         1,
         2},
        {"Ctrl-C before any radio",
         0,
         interrupt,
         {},
         "bilan : 0 radio programmée, 0 échec\n",
         "",
         1,
         0},
        {"Ctrl-C while the second radio is programmed",
         3,
         [](BenchRig& rig) {
             // A reply that is there wins over a key: the key is read while record 40 waits.
             rig.bench.radios[1].sim.Faults().silentFromRecord = 40;
             rig.keys.Type(link::kEscKey,
                           [&rig] { return rig.bench.radios[1].sim.Stats().recordsStored >= 40; });
         },
         {},
         "radio 1 : programmée\n"
         "radio 2 : échec : programmation abandonnée ; la radio n'est que partiellement "
         "programmée\n"
         "bilan : 1 radio programmée, 1 échec\n",
         "",
         1,
         2},
        {"--wait ends the run when no next radio comes",
         2,
         [](BenchRig&) {},
         {"--wait", "5"},
         "radio 1 : programmée\nradio 2 : programmée\nbilan : 2 radios programmées, 0 échec\n",
         "tr8: banc : aucune autre radio n'a répondu en 5 s : fin de la série\n",
         0,
         2},
        {"--wait and no radio at all",
         0,
         [](BenchRig&) {},
         {"--wait=5"},
         "bilan : 0 radio programmée, 0 échec\n",
         "tr8: banc : pas de réponse de la radio au message d'accueil en 5 s ; vérifiez qu'elle "
         "est "
         "branchée et sous tension\n",
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchRig rig(c.radios);
        c.setUp(rig);
        EXPECT_EQ(rig.Run(c.extra), c.code);
        EXPECT_EQ(rig.out.str(), c.out);
        EXPECT_EQ(rig.err.str(), c.err);
        EXPECT_LT(rig.clock.NowMs(), 1'000'000 + kStuckMs);
        EXPECT_EQ(rig.Backups(), c.backups);
        const config::Image sent = AsProgrammed(Pattern());
        for (const auto& radio : rig.bench.radios) {
            EXPECT_LE(radio.programLines, 1);
            if (radio.sim.Stats().recordsStored == 158) {
                EXPECT_TRUE(
                    std::equal(sent.begin(), sent.begin() + 1264, radio.sim.Memory().begin()));
            }
        }
    }
}

TEST(RepeatedProgramming, TellsTheTechnicianWhenToUnplugAndWhenToPlug) {
    BenchRig rig(2);
    rig.InterruptWhenAllGone();
    rig.Run();
    const std::string progress = rig.progress.str();
    const std::vector<std::string> said = {
        "branchez la radio 1 et mettez-la sous tension (banc) ; Ctrl-C pour terminer\n",
        "\rradio 1 [", "] 100 %\n",
        "débranchez la radio 1 : la suivante est attendue quand elle ne répond plus\n",
        // How long the run has waited for the radio to go, second by second.
        "\r  attente : 0 s\r  attente : 1 s\r  attente : 2 s\n",
        "branchez la radio 2 et mettez-la sous tension (banc) ; Ctrl-C pour terminer\n",
        "\rradio 2 [", "] 100 %\n",
        "débranchez la radio 2 : la suivante est attendue quand elle ne répond plus\n",
        "\r  attente : 0 s"};
    std::size_t at = 0;
    for (const auto& text : said) {
        const std::size_t found = progress.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " after " << at << " in\n" << progress;
        at = found + text.size();
    }
    // Ctrl-C came while the second radio was going.
    EXPECT_EQ(progress.find("radio 3", at), std::string::npos) << progress.substr(at);
}

// The radio just programmed may stay on the cable, or fall silent while it starts again: only a
// greeting unanswered for 2 seconds lets the next radio be programmed.
TEST(RepeatedProgramming, AProgrammedRadioIsNeverProgrammedAgainWhileItIsPluggedIn) {
    struct Case {
        const char* name;
        int staysMs;
        int quietFromMs;
        int quietUntilMs;
    };
    const std::vector<Case> cases = {
        {"unplugged at once", 0, -1, -1},
        {"left plugged in for a minute", 60'000, -1, -1},
        {"silent for 1.9 s while it starts again", 5'000, 500, 2'400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BenchRig rig(2);
        auto& first = rig.bench.radios[0];
        first.staysMs = c.staysMs;
        first.quietFromMs = c.quietFromMs;
        first.quietUntilMs = c.quietUntilMs;
        rig.InterruptWhenAllGone();
        EXPECT_EQ(rig.Run(), 0);
        EXPECT_EQ(rig.out.str(),
                  "radio 1 : programmée\nradio 2 : programmée\n"
                  "bilan : 2 radios programmées, 0 échec\n");
        const auto& second = rig.bench.radios[1];
        EXPECT_EQ(first.programLines, 1);
        EXPECT_EQ(second.programLines, 1);
        ASSERT_TRUE(first.unpluggedAt && second.pluggedAt && second.programAt);
        // The wait for the first radio to go ended 2 s after it went, before the second came;
        // the second was then greeted after the usual 500 ms pause.
        EXPECT_GE(*second.programAt, *first.unpluggedAt + 2000);
        EXPECT_LE(*second.programAt, *second.pluggedAt + 600);
    }
}

TEST(RepeatedProgramming, ASilenceOfTwoSecondsCountsAsUnplugged) {
    // The other side of the bound: a radio silent for 2.1 s counts as unplugged, and if it
    // answers again it is the next radio in the run.
    BenchRig rig(1);
    auto& radio = rig.bench.radios[0];
    radio.staysMs = 10'000;
    // From after the quiet that follows the answer to FIN, as in the case of 1.9 s.
    radio.quietFromMs = 500;
    radio.quietUntilMs = 2'600;
    rig.InterruptWhenAllGone();
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_EQ(radio.programLines, 2);
    EXPECT_EQ(rig.out.str(),
              "radio 1 : programmée\nradio 2 : programmée\n"
              "bilan : 2 radios programmées, 0 échec\n");
}

TEST(RepeatedProgramming, TheCommandHelpDescribesItWithAnExample) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(cli::Run(std::vector<std::string>{"program", "--help"}, out, err), 0);
    const std::string help = out.str();
    EXPECT_TRUE(help.starts_with(
        "usage : tr8 [OPTIONS] program FICHIER [--port APPAREIL]... [--all-ports]\n"
        "                              [--wait SECONDES] [--repeat] [--read-first]\n"
        "                              [--keep-radio-words] [--force]\n"
        "                              [--backup-dir DOSSIER] [--ask-serial] [--confirm]\n"
        "                              [--log FICHIER.csv] [--sep CAR] [--reports REP]\n"))
        << help;
    for (const char* text :
         {"Avec --repeat, programme une radio après l'autre", "2 secondes sans réponse", "bilan",
          "\n  tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --repeat\n"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
    EXPECT_TRUE(help.ends_with("\n"));
    EXPECT_EQ(err.str(), "");
}

// Each radio of the run keeps its own memory beyond the settings, and is read back.
TEST(RepeatedProgramming, KeepRadioWordsSparesEachRadioOfTheRun) {
    BenchRig rig(3);
    for (std::size_t i = 0; i < 3; ++i)
        rig.bench.radios[i].sim.Memory().fill(static_cast<std::uint16_t>(0x1000 + i));
    rig.InterruptWhenAllGone();
    EXPECT_EQ(rig.Run({"--keep-radio-words"}), 0) << rig.err.str();
    EXPECT_EQ(rig.out.str(),
              "radio 1 : vérifiée\nradio 2 : vérifiée\nradio 3 : vérifiée\n"
              "bilan : 3 radios programmées, 0 échec\n");
    const config::Image sent = AsProgrammed(Pattern());
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& memory = rig.bench.radios[i].sim.Memory();
        EXPECT_EQ(memory[600], 0x1000 + i) << i;  // its own word
        EXPECT_EQ(memory[0], sent[0]) << i;       // the file's channel
    }
    EXPECT_EQ(rig.Backups(), 6u);  // what each radio held, and what it was sent
}

// The log grows in place, so it is refused where a save would be: a named pipe of that name
// (reading it would block a run, writing it would feed another program) stays as it is, and the
// run does not start.
TEST(RepeatedProgramming, ALogThatIsNotARegularFileIsRefusedBeforeAnyRadio) {
    BenchRig rig(1);
    const auto pipe = rig.scratch / "JOURNAL.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(rig.Run({"--log", pipe.string()}), kExitFailure);
    EXPECT_EQ(rig.err.str(), "tr8: " + pipe.string() +
                                 " : journal impossible à ouvrir (ce n'est pas un fichier "
                                 "ordinaire)\n");
    EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(rig.Backups(), 0u);
}

// On a full disk the row of the radio in hand cannot be written: the log keeps its whole rows,
// the run stops after that radio and says why, and ends with 1.
TEST(RepeatedProgramming, ALogRowThatCannotBeWrittenEndsTheRunAfterTheRadioInHand) {
    BenchRig rig(3);
    const tr8::testing::SmallDisk disk(rig.scratch / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
    // The log fills its block but for 10 bytes, and the rest of the disk is taken.
    const auto log = disk.path() / "JOURNAL.csv";
    std::string rows = "date,radio,numero_serie,resultat,sauvegardes\r\n";
    rows += std::string(4096 - 10 - rows.size() - 2, 'x') + "\r\n";
    rig.scratch.Write("disk/JOURNAL.csv", rows);
    disk.Fill();
    rig.InterruptWhenAllGone();
    EXPECT_EQ(rig.Run({"--log", log.string()}), kExitFailure);
    EXPECT_EQ(rig.out.str(), "radio 1 : programmée\nbilan : 1 radio programmée, 0 échec\n");
    EXPECT_EQ(rig.err.str(), "tr8: " + log.string() +
                                 " : écriture impossible dans le journal (disque plein) : fin "
                                 "de la série\n");
    EXPECT_EQ(ReadBytes(log), rows);
    EXPECT_EQ(rig.bench.radios[1].sim.Stats().greetings, 0);
}

// On a full disk the report of the radio in hand cannot be written: the run stops after that
// radio, as with a log, says why and ends with 1; no part of a report is left.
TEST(RepeatedProgramming, AReportThatCannotBeWrittenEndsTheRunAfterTheRadioInHand) {
    BenchRig rig(3);
    const tr8::testing::SmallDisk disk(rig.scratch / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
    const auto reports = disk.path() / "rapports";
    std::filesystem::create_directory(reports);
    disk.Fill();
    rig.InterruptWhenAllGone();
    EXPECT_EQ(rig.Run({"--reports", reports.string()}), kExitFailure);
    EXPECT_EQ(rig.out.str(), "radio 1 : programmée\nbilan : 1 radio programmée, 0 échec\n");
    EXPECT_EQ(rig.err.str(), "tr8: " + (reports / "radio-1.txt").string() +
                                 " : rapport non écrit (disque plein) : fin de la série\n");
    EXPECT_TRUE(std::filesystem::is_empty(reports));
    EXPECT_EQ(rig.bench.radios[1].sim.Stats().greetings, 0);
}

// The folder of the reports is tried before the first radio, as a report is written.
TEST(RepeatedProgramming, AReportsFolderThatCannotBeWrittenIsRefusedBeforeAnyRadio) {
    BenchRig rig(1);
    const auto reports = rig.file / "rapports";  // below a file: no folder can be made there
    EXPECT_EQ(rig.Run({"--reports", reports.string()}), kExitFailure);
    EXPECT_EQ(rig.err.str(),
              "tr8: " + reports.string() +
                  " : rapports impossibles à écrire (un élément du chemin n'est pas un "
                  "répertoire)\n");
    EXPECT_EQ(rig.bench.radios[0].sim.Stats().greetings, 0);
    EXPECT_EQ(rig.Backups(), 0u);

    // A folder that can be written is left as it was found: empty.
    BenchRig fine(0);
    fine.InterruptWhenAllGone();
    const auto made = fine.scratch / "rapports";
    EXPECT_EQ(fine.Run({"--reports", made.string()}), kExitFailure);  // no radio came
    EXPECT_EQ(fine.err.str(), "");
    EXPECT_TRUE(std::filesystem::is_empty(made));
}

}  // namespace
}  // namespace tr8::cli

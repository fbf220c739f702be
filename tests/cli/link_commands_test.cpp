/*
 * Runs the program, read and verify commands against a simulated radio on a virtual clock, and
 * checks what they leave: exit code, French messages, files on disk, the radio's memory and the
 * log of lines it received. CommandRig ties this together: a test sets the radio's memory and
 * faults, writes a file into the rig's folder, runs a command, then looks at the results. Faults
 * and memory must be set before the run, and cases take a fresh rig because errors, logged lines
 * and backups pile up in it. An image has 1280 words, sent 8 to a record from address AE00h on;
 * programming covers words 0 to 1263.
 */
#include "cli/link_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "config/config_file.h"
#include "config/radio_words.h"
#include "config/working_tables.h"
#include "platform/files.h"
#include "radiosim/direct_line.h"
#include "radiosim/radio_sim.h"
#include "support/fake_machine.h"
#include "support/link_host.h"
#include "support/random_images.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using radiosim::DirectLine;
using radiosim::RadioSim;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

config::Image Pattern(std::uint16_t seed) {
    return tr8::testing::PatternImage(seed);
}

// The count byte is taken as given rather than worked out from the data, so a test chooses it. It
// covers two address bytes, the data and one checksum byte: 5 goes with two data bytes, 3 with
// none.
std::string Record(std::uint8_t count, std::uint16_t address, std::vector<std::uint8_t> data) {
    return testing::RadioRecord(count, address, std::move(data));
}

// A radio on a line that answers at once, behind the commands, on virtual time.
struct CommandRig {
    CommandRig() {
        // The lambda captures this, and the environment holds pointers to sibling members, so a
        // rig must stay where it was built; a copy or a move would leave them pointing at the old
        // one. Each opening makes a new line over the same radio, which is why a second command on
        // one rig finds the memory the first one left.
        environment.openLine = [this](const std::string& device) {
            devices.push_back(device);
            return std::make_unique<DirectLine>(radio);
        };
        environment.clock = &clock;
        environment.keys = &keys;
        environment.backupDir = scratch / "backups";
        // A constant wall clock keeps whatever depends on the date the same from one run of the
        // tests to the next. It is separate from the virtual clock, which counts the milliseconds
        // of the link.
        environment.now = [] { return std::chrono::system_clock::from_time_t(1'800'000'000); };
        environment.progress = &progress;
    }

    // Runs a command; only verify may write on standard output (the differences).
    int Run(int (*command)(const Options&, std::span<const std::string>, Output&, LinkEnvironment&),
            std::vector<std::string> args) {
        std::ostringstream stream;
        Output io{stream, err};
        const int code = command(options, args, io, environment);
        out = stream.str();
        // Commands are told apart by function address. A read to "-" does write on standard output
        // and would fail here, so the test of that form calls the command directly.
        if (command != &RunVerifyWith) {
            EXPECT_EQ(out, "");
        }
        return code;
    }
    std::vector<std::filesystem::path> Backups() const {
        std::vector<std::filesystem::path> found;
        // With an error code the iterator does not throw on a missing folder but starts at its
        // end. A rig where no backup was ever written thus gives an empty list. The order of the
        // entries is unspecified, so an index is only meaningful when there is a single backup.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(scratch / "backups", error))
            found.push_back(entry.path());
        return found;
    }
    std::string Err() const { return err.str(); }

    // Declared first, so it is built before the other members and destroyed after them.
    ScratchDir scratch;
    RadioSim radio;
    Options options;
    LinkEnvironment environment;
    testing::VirtualLinkClock clock;
    testing::ScriptedKeys keys;
    std::ostringstream err;
    std::string out;
    std::ostringstream progress;
    std::vector<std::string> devices;
};

// The file as programming sends it: loaded, decoded and encoded.
config::Image AsProgrammed(const config::Image& file) {
    // Encoding goes over a copy of the file, not over a blank image, so a word the encoder does
    // not touch keeps the file's value. Tests compare with this result because the raw pattern
    // need not survive decoding and encoding unchanged.
    config::Image image = file;
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(image, tables);
    config::EncodeImage(tables, image);
    return image;
}

TEST(ProgramCommand, ProgramsTheFileAsLoadedDecodedAndEncodedAndKeepsABackup) {
    CommandRig rig;
    const config::Image file = Pattern(0x4242);
    const auto path = rig.scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, file));

    EXPECT_EQ(rig.Run(RunProgramWith, {path.string(), "--port", "/dev/ttyUSB3"}), 0) << rig.Err();
    EXPECT_EQ(rig.Err(), "");
    EXPECT_EQ(rig.devices, std::vector<std::string>{"/dev/ttyUSB3"});
    const config::Image sent = AsProgrammed(file);
    // The last 16 words, 1264 to 1279, must still hold FFFFh: programming ends at word 1263, even
    // though the file has values for the words after it.
    for (std::size_t w = 0; w < 1280; ++w)
        ASSERT_EQ(rig.radio.Memory()[w], w < 1264 ? sent[w] : 0xFFFF) << w;

    const auto backups = rig.Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].filename().string().ends_with("-programmation.TR8"));
    // The backup is compared with the encoded image, not with the bytes of the file given: it
    // records what was sent to the radio.
    EXPECT_EQ(ReadBytes(backups[0]), config::FormatImageText(sent));

    const std::string bar = rig.progress.str();
    EXPECT_TRUE(bar.starts_with("\rprogrammation [")) << bar;
    // The bar is followed by the result, naming the device.
    EXPECT_TRUE(bar.ends_with("] 100 %\nradio programmée (radiosim)\n")) << bar;
}

TEST(ProgramCommand, FailsUnlessTheEndLineIsConfirmed) {
    struct Case {
        const char* name;
        std::function<void(CommandRig&)> setUp;
        const char* message;
        // Whether a backup must be there after the failure. A radio that never answers the
        // greeting leaves none; once the greeting is answered there is one, even when PROG is then
        // refused and the radio unchanged.
        bool backup;
    };
    const std::vector<Case> cases = {
        {"end line refused", [](CommandRig& r) { r.radio.Faults().refuseFin = true; },
         "pas confirm", true},
        {"end line unanswered", [](CommandRig& r) { r.radio.Faults().silentFin = true; }, "FIN",
         true},
        {"no answer to the greeting", [](CommandRig& r) { r.radio.Faults().silent = true; },
         "accueil", false},
        {"PROG refused", [](CommandRig& r) { r.radio.Faults().refuseProg = true; },
         "pas été programmée", true},
        {"a record never answered", [](CommandRig& r) { r.radio.Faults().silentFromRecord = 40; },
         "partiellement", true},
        {"Esc halfway",
         [](CommandRig& r) {
             r.radio.Faults().silentFromRecord = 40;
             // Esc is typed only once the radio has logged 1 + 1 + 41 = 43 lines. Records count
             // from 0, so 41 of them reach record 40, the first left unanswered: the key arrives
             // while the command waits for that answer, with the radio partly written.
             r.keys.Type(link::kEscKey,
                         [&r] { return r.radio.Stats().lines.size() >= 1 + 1 + 41; });
         },
         "partiellement", true},
    };
    for (const auto& c : cases) {
        CommandRig rig;
        c.setUp(rig);
        const auto path = rig.scratch / "RADIO.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, Pattern(1)));
        // The option comes before the file and in its --wait=2 form here; other tests put it last,
        // as two arguments. Both forms and both orders have to work.
        EXPECT_EQ(rig.Run(RunProgramWith, {"--wait=2", path.string(), "--port", "radio"}), 1)
            << c.name;
        // Every link message names the device.
        EXPECT_TRUE(rig.Err().starts_with("tr8: radiosim : ")) << c.name << rig.Err();
        EXPECT_NE(rig.Err().find(c.message), std::string::npos) << c.name << ": " << rig.Err();
        EXPECT_EQ(rig.Backups().size(), c.backup ? 1u : 0u) << c.name;
    }
}

TEST(LinkCommands, ADeviceThatCannotBeOpenedIsNamedWithAdviceAboutPort) {
    // The device found without --port (here COM 1's) as much as the one given.
    for (const bool named : {true, false}) {
        CommandRig rig;
        // Without the rig's opener the command has to open the device itself, so a path that does
        // not exist gives the real port error instead of reaching the simulated radio.
        rig.environment.openLine = nullptr;
        std::vector<std::string> args = {(rig.scratch / "READ.TR8").string()};
        if (named) {
            args.insert(args.end(), {"--port", "/nonexistent/ttyUSB4"});
        } else {
            rig.options.com1 = "/nonexistent/ttyUSB4";
        }
        EXPECT_EQ(rig.Run(RunReadWith, args), 1);
        EXPECT_TRUE(rig.Err().starts_with("tr8: /nonexistent/ttyUSB4 : port introuvable"))
            << rig.Err();
        EXPECT_NE(rig.Err().find("--port"), std::string::npos) << rig.Err();
        // The advice must name the option these commands take, --port, also when the device came
        // from the com1 setting and the user typed no port at all.
        EXPECT_EQ(rig.Err().find("--com"), std::string::npos) << rig.Err();
    }
}

TEST(ProgramCommand, TheGreetingsLastAsLongAsWaitSays) {
    CommandRig rig;
    rig.radio.Faults().silent = true;
    const auto path = rig.scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, Pattern(1)));
    const auto start = rig.clock.NowMs();
    EXPECT_EQ(rig.Run(RunProgramWith, {path.string(), "--port", "radio", "--wait", "7"}), 1);
    // The time is exact because the clock is virtual: 7 s of waiting plus 500 ms make 7500 ms.
    // Without --wait the same sum below gives 30 500 ms, so the default wait is 30 s.
    EXPECT_EQ(rig.clock.NowMs() - start, 500 + 7000);
    EXPECT_NE(rig.Err().find(" 7 s"), std::string::npos) << rig.Err();

    // A second rig brings its own clock and its own error text, so the two measures do not mix.
    // The path still points into the first rig's folder, which therefore has to outlive this run.
    CommandRig byDefault;
    byDefault.radio.Faults().silent = true;
    const auto start2 = byDefault.clock.NowMs();
    EXPECT_EQ(byDefault.Run(RunProgramWith, {path.string(), "--port", "radio"}), 1);
    EXPECT_EQ(byDefault.clock.NowMs() - start2, 500 + 30'000);
}

TEST(ProgramCommand, ABackupThatCannotBeWrittenIsAWarningOnly) {
    CommandRig rig;
    // The backup folder is set to the path of an existing file, so no folder can be used there. It
    // comes from the environment, not from --backup-dir, and the programming still goes through
    // with exit code 0.
    rig.environment.backupDir = rig.scratch.Write("blocked", "x");
    const auto path = rig.scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, Pattern(3)));
    EXPECT_EQ(rig.Run(RunProgramWith, {path.string(), "--port", "radio"}), 0);
    EXPECT_TRUE(rig.Err().starts_with("tr8: avertissement : sauvegarde impossible")) << rig.Err();
    EXPECT_EQ(rig.radio.Stats().programmings, 1);
}

TEST(LinkCommands, RefuseBadArgumentsAndUnreadableFiles) {
    struct Case {
        int (*command)(const Options&, std::span<const std::string>, Output&, LinkEnvironment&);
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // Mistakes in the arguments give 2 for the three commands. A file that is missing gives 1 when
    // programming but 2 when verifying, where 1 is kept for a radio that differs. A.TR8 does not
    // exist either, yet the message is about the argument: the arguments are checked before the
    // file is opened.
    const std::vector<Case> cases = {
        {RunProgramWith, {}, 2, "il manque un fichier"},
        {RunProgramWith, {"A.TR8", "B.TR8"}, 2, "argument en trop"},
        {RunProgramWith, {"A.TR8", "--wait", "0"}, 2, "--wait"},
        {RunProgramWith, {"A.TR8", "--wait", "soon"}, 2, "--wait"},
        {RunProgramWith, {"A.TR8", "--port"}, 2, "--port"},
        {RunReadWith, {"A.TR8", "--speed", "9600"}, 2, "option inconnue"},
        {RunReadWith, {"A.TR8", "--repeat"}, 2, "option inconnue : --repeat"},
        {RunVerifyWith, {"A.TR8", "--repeat"}, 2, "option inconnue : --repeat"},
        {RunProgramWith, {"A.TR8", "--repeat=yes"}, 2, "--repeat ne prend pas de valeur"},
        {RunProgramWith, {"MISSING.TR8", "--repeat", "--port", "radio"}, 1, "MISSING.TR8"},
        {RunVerifyWith, {}, 2, "il manque un fichier"},
        {RunProgramWith, {"MISSING.TR8", "--port", "radio"}, 1, "MISSING.TR8"},
        {RunVerifyWith, {"MISSING.TR8", "--port", "radio"}, 2, "MISSING.TR8"},
    };
    for (const auto& c : cases) {
        CommandRig rig;
        EXPECT_EQ(rig.Run(c.command, c.args), c.code) << c.message;
        EXPECT_NE(rig.Err().find(c.message), std::string::npos) << rig.Err();
        // No line may have gone out to the radio: both kinds of mistake are found before the link
        // is used.
        EXPECT_TRUE(rig.radio.Stats().lines.empty());
    }
}

TEST(ReadCommand, WritesTheWordsExactlyAsTheRadioSentThem) {
    CommandRig rig;
    rig.radio.Memory() = Pattern(0x0F0F);
    const auto out = rig.scratch / "READ.TR8";
    EXPECT_EQ(rig.Run(RunReadWith, {out.string(), "--port", "radio"}), 0) << rig.Err();
    EXPECT_EQ(rig.Err(), "");
    // All 1280 words are compared, and with the memory itself, not with its decoded and encoded
    // form. A read must not pass through the working tables, or words they do not interpret could
    // be changed on the way.
    EXPECT_EQ(ReadBytes(out), config::FormatImageText(rig.radio.Memory()));
    const auto backups = rig.Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].filename().string().ends_with("-lecture.TR8"));
    EXPECT_EQ(ReadBytes(backups[0]), ReadBytes(out));
}

TEST(ReadCommand, DashWritesTheFileOnStandardOutput) {
    CommandRig rig;
    rig.radio.Memory() = Pattern(0x0F0F);
    std::ostringstream out;
    // Called without Run, which insists on an empty standard output for a read. The text must be
    // the image file and nothing else, so that it can be redirected; the backup is still written.
    Output io{out, rig.err};
    const std::vector<std::string> args = {"-", "--port", "radio"};
    EXPECT_EQ(RunReadWith(rig.options, args, io, rig.environment), 0) << rig.Err();
    EXPECT_EQ(out.str(), config::FormatImageText(rig.radio.Memory()));
    EXPECT_EQ(rig.Err(), "");
    EXPECT_EQ(rig.Backups().size(), 1u);
}

TEST(ReadCommand, AReadWithoutEveryProgrammedWordFailsNamingTheMissingAddresses) {
    struct Case {
        const char* name;
        std::map<int, std::string> replaced;
        const char* message;
    };
    // Record n carries words 8n to 8n+7, and word w lies at AE00h + 2w. An end line in place of
    // record 2 leaves words 0 to 15, so 16 (AE20h) to 1263 (B7DEh) are missing. In the second case
    // record 0 brings only word 0, leaving 1 to 7 out, and record 100 brings no data, leaving 800
    // to 807 out. Missing words after 1263 are not listed, as they do not make the read fail.
    const std::vector<Case> cases = {
        {"the end line after two records",
         {{2, "S9030000FC"}},
         "tr8: radiosim : lecture incomplète : la radio a fini sans envoyer les mots 16 à 1263 "
         "(AE20 à B7DE) ; rien n'a été écrit\n"},
        {"a short record and a record missing",
         {{0, Record(5, 0xAE00, {0x12, 0x34})}, {100, Record(3, 0xB120, {})}},
         "tr8: radiosim : lecture incomplète : la radio a fini sans envoyer les mots 1 à 7 "
         "(AE02 à AE0E), 800 à 807 (B440 à B44E) ; rien n'a été écrit\n"},
    };
    for (const auto& c : cases) {
        CommandRig rig;
        rig.radio.Faults().replaceRecord = c.replaced;
        const auto out = rig.scratch / "READ.TR8";
        EXPECT_EQ(rig.Run(RunReadWith, {out.string(), "--port", "radio"}), 1) << c.name;
        EXPECT_EQ(rig.Err(), c.message) << c.name;
        // The file must not exist at all: an image with holes in it could later be taken for a
        // complete one and programmed.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
        EXPECT_TRUE(rig.Backups().empty()) << c.name;
    }
}

TEST(ReadCommand, WordsBeyondTheProgrammedOnesMissingAreAWarningOnly) {
    CommandRig rig;
    rig.radio.Memory() = Pattern(7);
    // Record 159 is the last: it starts at word 159 x 8 = 1272, address AE00h + 2 x 1272 = B7F0h.
    // Sent without data it leaves out only words 1272 to 1279, all beyond 1263, so the read
    // succeeds with a warning.
    rig.radio.Faults().replaceRecord[159] = Record(3, 0xB7F0, {});
    const auto out = rig.scratch / "READ.TR8";
    EXPECT_EQ(rig.Run(RunReadWith, {out.string(), "--port", "radio"}), 0) << rig.Err();
    EXPECT_EQ(rig.Err(),
              "tr8: avertissement : radiosim : la radio n'a pas envoyé les mots 1272 à 1279 "
              "(laissés à 0)\n");
    const auto image = config::ReadImageFile(out);
    ASSERT_TRUE(image);
    // Word 1271 is the last one received and 1272 the first missing, so the two checks pin down
    // the border: the radio's value on one side, 0 on the other.
    EXPECT_EQ((*image)[1271], rig.radio.Memory()[1271]);
    EXPECT_EQ((*image)[1272], 0);
}

TEST(ReadCommand, WritesNothingUnlessTheReadCompletes) {
    // Three ways for a read to break off: a record with a wrong checksum, a radio that falls
    // silent after many good records, and a read refused from the start. Words already received
    // must not reach the file or a backup.
    for (const int fault : {0, 1, 2}) {
        CommandRig rig;
        if (fault == 0) rig.radio.Faults().badChecksumRecord = 12;
        if (fault == 1) rig.radio.Faults().silentFromRecord = 100;
        if (fault == 2) rig.radio.Faults().refuseRead = true;
        const auto out = rig.scratch / "READ.TR8";
        EXPECT_EQ(rig.Run(RunReadWith, {out.string(), "--port", "radio"}), 1) << fault;
        EXPECT_FALSE(std::filesystem::exists(out)) << fault;
        EXPECT_NE(rig.Err().find("rien n'a été écrit"), std::string::npos) << rig.Err();
        EXPECT_TRUE(rig.Backups().empty());
    }
}

// OUT is made ready before the radio is asked for anything: into a folder that is not there, no
// "LECTURE" goes out, and nothing is left behind by a read that fails.
TEST(ReadCommand, AnOutputThatCannotBeWrittenIsKnownBeforeTheRadioIsRead) {
    CommandRig rig;
    const auto out = rig.scratch / "none" / "READ.TR8";
    EXPECT_EQ(rig.Run(RunReadWith, {out.string(), "--port", "radio"}), 1);
    EXPECT_EQ(rig.Err(), "tr8: " + out.string() +
                             ": écriture impossible : fichier ou répertoire introuvable\n");
    // Not even a greeting was sent, which shows that the output was tried before the link was
    // started.
    EXPECT_EQ(rig.radio.Stats().greetings, 0);
    for (const std::string& line : rig.radio.Stats().lines)
        EXPECT_EQ(line.find("LECTURE"), std::string::npos);
    EXPECT_TRUE(rig.Backups().empty());

    // The other half of the rule: here the output can be written, but the radio falls silent at
    // record 100. The folder is then searched for temporary files, since the one prepared for the
    // output has to be removed on failure too.
    CommandRig failing;
    failing.radio.Faults().silentFromRecord = 100;
    EXPECT_EQ(
        failing.Run(RunReadWith, {(failing.scratch / "READ.TR8").string(), "--port", "radio"}), 1);
    for (const auto& entry : std::filesystem::directory_iterator(failing.scratch.path()))
        EXPECT_FALSE(platform::IsTemporaryFileName(entry.path().filename().string()))
            << entry.path();
}

// A folder of backups given on the command line is tried before the radio is asked anything.
// A programming that must keep what the radio holds stops there; the others say it at once and
// go on without their backup (here to a radio that does not answer: no backup is tried after).
TEST(LinkCommands, ABackupFolderThatCannotBeWrittenIsKnownBeforeTheRadio) {
    using Runner = int (*)(const Options&, std::span<const std::string>, Output&, LinkEnvironment&);
    struct Case {
        const char* name;
        Runner run;
        std::vector<std::string> extra;
        // True when the command must end before the greeting. These are the forms that first read
        // the radio to keep its content; going on without a backup would overwrite words of which
        // no copy exists.
        bool stops;
    };
    const std::vector<Case> cases = {
        {"read", RunReadWith, {}, false},
        {"program", RunProgramWith, {"--force"}, false},
        {"program --read-first", RunProgramWith, {"--force", "--read-first"}, true},
        {"program --repeat --keep-radio-words",
         RunProgramWith,
         {"--repeat", "--keep-radio-words", "--wait", "1"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        // A refused greeting makes the commands that go on fail as well, so the exit code is 1 in
        // all four cases. What tells them apart is the number of greetings and whether the message
        // is an error or a warning.
        rig.radio.Faults().refuseGreeting = true;
        const auto file = rig.scratch / "RADIO.TR8";
        ASSERT_TRUE(config::WriteImageFile(file, Pattern(1)));
        const auto folder = file / "sauvegardes";  // below a file: no folder can be made there
        // Positions matter: the second half of the loop replaces args[0], the file, and args[4],
        // the folder. The extra options are therefore added at the end, where they do not shift
        // these two.
        std::vector<std::string> args = {
            c.run == RunReadWith ? (rig.scratch / "LU.TR8").string() : file.string(), "--port",
            "radio", "--backup-dir", folder.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::ostringstream out;
        Output io{out, rig.err};
        EXPECT_EQ(c.run(rig.options, args, io, rig.environment), 1);
        const std::string problem =
            "sauvegarde impossible : dossier " + folder.string() +
            " : un élément du chemin n'est pas un répertoire (--backup-dir choisit un autre "
            "dossier)";
        if (c.stops) {
            EXPECT_EQ(rig.Err(), "tr8: " + problem + " ; rien n'a été écrit dans la radio\n");
            EXPECT_EQ(rig.radio.Stats().greetings, 0);
        } else {
            // The warning has to come first, before the error about the refused greeting that
            // follows it.
            EXPECT_TRUE(rig.Err().starts_with("tr8: avertissement : " + problem + "\n"))
                << rig.Err();
            EXPECT_GT(rig.radio.Stats().greetings, 0);
        }

        // A folder that can be written is left as it was found: empty.
        CommandRig fine;
        fine.radio.Faults().refuseGreeting = true;
        const auto made = fine.scratch / "sauvegardes";
        ASSERT_TRUE(config::WriteImageFile(fine.scratch / "RADIO.TR8", Pattern(1)));
        args[0] = c.run == RunReadWith ? (fine.scratch / "LU.TR8").string()
                                       : (fine.scratch / "RADIO.TR8").string();
        args[4] = made.string();
        Output fineIo{out, fine.err};
        // The exit code is not looked at: the greeting is refused again, and only the traces of
        // the trial on the folder count here.
        c.run(fine.options, args, fineIo, fine.environment);
        EXPECT_EQ(fine.Err().find("avertissement"), std::string::npos) << fine.Err();
        // is_empty cannot succeed on a path that does not exist, so this also requires that the
        // folder was made. Whatever was written to try it has to be gone.
        EXPECT_TRUE(std::filesystem::is_empty(made));
    }
}

TEST(VerifyCommand, ExitCodesTellEqualDifferentAndTrouble) {
    const config::Image file = Pattern(0x3C3C);
    struct Case {
        const char* name;
        std::function<void(RadioSim&)> setUp;
        int code;
        const char* message;
    };
    // The codes are 0 for equal, 1 for different and 2 when no comparison could be made, so a
    // script can tell a different radio from a failed link. Word 1270 lies beyond 1263 and does
    // not count by default. When two words differ, 42 and 900, the message names the lower one.
    const std::vector<Case> cases = {
        {"equal", [](RadioSim&) {}, 0, ""},
        {"differs beyond 1263 only", [](RadioSim& r) { r.Memory()[1270] ^= 1; }, 0, ""},
        {"differs",
         [](RadioSim& r) {
             r.Memory()[42] = 4242;
             r.Memory()[900] ^= 1;
         },
         1, "tr8: le mot 42 diffère : fichier "},
        {"a refused record", [](RadioSim& r) { r.Faults().badChecksumRecord = 2; }, 2,
         "comparaison impossible"},
        {"no radio", [](RadioSim& r) { r.Faults().silent = true; }, 2, "accueil"},
        // Nothing was compared beyond the two records: no setting is listed as different.
        {"the read ends after two records",
         [](RadioSim& r) {
             // Word 900 really differs, but the read ends after word 15, so it was never received.
             // The result has to be 2 and not 1, with no difference printed.
             r.Memory()[900] ^= 1;
             r.Faults().replaceRecord[2] = "S9030000FC";
         },
         2,
         "tr8: radiosim : lecture incomplète : la radio a fini sans envoyer les mots 16 à 1263 "
         "(AE20 à B7DE) ; comparaison impossible\n"},
    };
    for (const auto& c : cases) {
        CommandRig rig;
        const auto path = rig.scratch / "RADIO.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, file));
        // The radio starts with what programming this file would leave in it. The equal case
        // passes only if verify compares with the decoded and encoded form of the file, not with
        // its raw words.
        rig.radio.Memory() = AsProgrammed(file);
        c.setUp(rig.radio);
        EXPECT_EQ(rig.Run(RunVerifyWith, {path.string(), "--port", "radio", "--wait", "1"}), c.code)
            << c.name;
        // An empty message is found in any text, so for the two equal cases this check says
        // nothing; the one below, that no error was written, does the work.
        EXPECT_NE(rig.Err().find(c.message), std::string::npos) << c.name << rig.Err();
        if (c.code != 1) {
            EXPECT_EQ(rig.out, "") << c.name;
        }
        if (c.code == 0) {
            EXPECT_EQ(rig.Err(), "") << c.name;
        }
        EXPECT_TRUE(rig.Backups().empty());
    }
}

// A radio that differs from its file in three settings: each is listed with the report's label
// after the line naming the first word, and the JSON form reads back as three objects.
TEST(VerifyCommand, ListsEveryDifferingSettingAsDiffDoes) {
    config::Image file = config::DefaultConfigurationImage();
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(file, tables);
    // The array index is the channel number shown in the report: channels[2] is listed as "canal
    // n°2". The pair 1450 and 125 reads as 145,0125 MHz.
    tables.channels[2] = {true, 1450, 125, 1450, 125, 5, config::kNoCtcss};
    tables.channelCount = 2;
    config::EncodeImage(tables, file);
    config::WorkingTables inRadio = tables;
    inRadio.channels[2].txFine = 250;
    // Inverted rather than set to a fixed value, so there is a difference whatever the default is;
    // the expected line below is built from the default in the same way. The volume is set to 6,
    // which needs a default other than 6.
    inRadio.ptt.rogerBeep = !tables.ptt.rogerBeep;
    inRadio.functions.volume = 6;
    // The radio's image starts from the file as programmed, and the changed tables are encoded
    // over it. That way only the three settings differ, not words that the encoding itself might
    // change.
    config::Image radio = AsProgrammed(file);
    config::EncodeImage(inRadio, radio);

    const std::vector<std::string> lines = {
        "canal n°2 / Fréquence d'émission en Mhz : 145,0125 -> 145,0250",
        std::string("Rogerbeep : ") + (tables.ptt.rogerBeep ? "oui -> non" : "non -> oui"),
        "Volume BF : " + std::to_string(tables.functions.volume) + " -> 6",
    };
    for (const bool json : {false, true}) {
        CommandRig rig;
        const auto path = rig.scratch / "RADIO.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, file));
        rig.radio.Memory() = radio;
        std::vector<std::string> args = {path.string(), "--port", "radio"};
        if (json) args.push_back("--json");
        EXPECT_EQ(rig.Run(RunVerifyWith, args), 1);
        // The stored word is ten times the fine part: 125 becomes 1250 and 250 becomes 2500. This
        // line gives the first differing word, 6, while the JSON gives 5 for the same change, the
        // word where the setting begins: its upper part, 1450, is equal on both sides.
        EXPECT_EQ(rig.Err(), "tr8: le mot 6 diffère : fichier 1250, radio 2500\n");
        if (!json) {
            EXPECT_EQ(rig.out, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
            continue;
        }
        const auto parsed = nlohmann::json::parse(rig.out);
        ASSERT_EQ(parsed.size(), 3u) << rig.out;
        EXPECT_EQ(parsed[0]["area"], "canaux");
        EXPECT_EQ(parsed[0]["channel"], 2);
        EXPECT_EQ(parsed[0]["label"], "Fréquence d'émission en Mhz");
        EXPECT_EQ(parsed[0]["fileValue"], "145,0125");
        EXPECT_EQ(parsed[0]["otherValue"], "145,0250");
        EXPECT_EQ(parsed[0]["word"], 5);
        EXPECT_EQ(parsed[1]["label"], "Rogerbeep");
        // A setting that belongs to no channel has a null channel in the JSON, not 0 and not a
        // missing key.
        EXPECT_EQ(parsed[1]["channel"], nullptr);
        EXPECT_EQ(parsed[1]["word"], config::kPttWord);
        EXPECT_EQ(parsed[2]["label"], "Volume BF");
        EXPECT_EQ(parsed[2]["otherValue"], "6");
        EXPECT_EQ(parsed[2]["word"], config::kPowerOnWord);
    }

    // Words 1264..1279 count only with --all-words.
    CommandRig rig;
    const auto path = rig.scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, file));
    rig.radio.Memory() = AsProgrammed(file);
    rig.radio.Memory()[1270] ^= 1;
    EXPECT_EQ(rig.Run(RunVerifyWith, {path.string(), "--port", "radio"}), 0);
    // Same rig and same radio as the run before; only the option changes the result from 0 to 1.
    // Since Run replaces out, the text searched next comes from this run alone.
    EXPECT_EQ(rig.Run(RunVerifyWith, {path.string(), "--port", "radio", "--all-words"}), 1);
    EXPECT_NE(rig.out.find("mot 1270, contenu non interprété : "), std::string::npos) << rig.out;
}

}  // namespace
}  // namespace tr8::cli

namespace tr8::cli {
namespace {

// A file as the shipped default makes it: every word beyond the settings erased.
config::Image NeverRead() {
    config::Image image = config::DefaultConfigurationImage();
    image[0] = 1450;  // a channel set, as an edited default has
    return image;
}

std::filesystem::path BackupOf(const CommandRig& rig, std::string_view kind) {
    for (const auto& path : rig.Backups())
        if (path.filename().string().ends_with("-" + std::string(kind) + ".TR8")) return path;
    return {};
}

TEST(ProgramCommand, ReadFirstKeepsTheRadiosImageThenProgramsAndVerifies) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep-radio-words" : "--read-first");
        CommandRig rig;
        const config::Image held = Pattern(0x1357);
        rig.radio.Memory() = held;
        // The file is already in encoded form, so programming sends it as it stands and the
        // expected image can be built from it directly.
        const config::Image file = AsProgrammed(Pattern(0x2468));
        const auto path = rig.scratch / "FLOTTE.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, file));

        EXPECT_EQ(rig.Run(RunProgramWith, {path.string(), "--port", "banc",
                                           keep ? "--keep-radio-words" : "--read-first"}),
                  0)
            << rig.Err();
        EXPECT_EQ(rig.Err(), "");
        // What the radio held, word for word, before anything was written.
        EXPECT_EQ(config::ReadImageFile(BackupOf(rig, "avant-programmation")).value(), held);
        const config::Image expected = keep ? config::KeepRadioWords(file, held) : file;
        EXPECT_EQ(config::ReadImageFile(BackupOf(rig, "programmation")).value(), expected);
        for (std::size_t w = 0; w < 1264; ++w) ASSERT_EQ(rig.radio.Memory()[w], expected[w]) << w;
        if (keep) {
            EXPECT_EQ(rig.radio.Memory()[700], held[700]);  // a word not interpreted
            // The two masks split the low byte of word 1046: the CCh bits stay as the radio had
            // them, the 33h bits come from the file. With EFh in the radio and 11h in the file the
            // byte becomes CCh + 11h = DDh.
            EXPECT_EQ(rig.radio.Memory()[1046] & 0xCC, held[1046] & 0xCC);  // free bits
            EXPECT_EQ(rig.radio.Memory()[1046] & 0x33, file[1046] & 0x33);  // the model
            EXPECT_EQ(rig.radio.Memory()[10], file[10]);                    // a channel
        }
        // One read before programming, to keep what the radio holds, and one after it, to compare.
        // The final message may say "vérifiée" only because of the second.
        EXPECT_EQ(rig.radio.Stats().reads, 2);
        EXPECT_TRUE(rig.progress.str().ends_with("radio programmée et vérifiée (radiosim)\n"))
            << rig.progress.str();
    }
}

// An erased radio (every word FFFFh) programmed with the shipped default and its own memory kept
// holds no selective calling and no bit the file writes as 0: verify finds it equal right after.
TEST(ProgramCommand, KeepRadioWordsOnAnErasedRadioVerifiesEqual) {
    CommandRig rig;
    rig.radio.Memory().fill(0xFFFF);
    const auto path = rig.scratch / "NEUF.TR8";
    ASSERT_TRUE(config::WriteImageFile(path, NeverRead()));
    // An ASSERT, because the verify below means nothing if the programming failed. No --force is
    // needed although the file was never read from a radio: --keep-radio-words takes the words
    // beyond the settings from the radio itself.
    ASSERT_EQ(rig.Run(RunProgramWith, {path.string(), "--port", "banc", "--keep-radio-words"}), 0)
        << rig.Err();
    // The radio held FFFFh here. The upper byte must come out as 0 instead of being kept, or the
    // verify that follows would find a difference.
    EXPECT_EQ(rig.radio.Memory()[1025], 0x00FF);
    EXPECT_EQ(rig.Run(RunVerifyWith, {path.string(), "--port", "banc"}), 0) << rig.Err() << rig.out;
}

// A folder that cannot be made (a file stands in its place): what the radio held could not be
// kept, so the programmings that read it first stop before PROG; the others go on and say so.
TEST(ProgramCommand, ABackupThatCannotBeWrittenStopsOnlyTheProgrammingsThatReadFirst) {
    struct Case {
        std::vector<std::string> options;
        int code;
        const char* said;  // on the result line, or in the error
    };
    const std::vector<Case> cases = {
        {{"--read-first"}, 1, "; rien n'a été écrit dans la radio\n"},
        {{"--keep-radio-words"}, 1, "; rien n'a été écrit dans la radio\n"},
        {{"--force"}, 0, "radio programmée (radiosim) ; aucune sauvegarde écrite\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[0]);
        CommandRig rig;
        rig.radio.Memory() = Pattern(0x1357);
        const auto path = rig.scratch / "FLOTTE.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, AsProgrammed(Pattern(0x2468))));
        const auto full = rig.scratch / "plein";
        // Makes a plain file holding one byte; the temporary stream closes at the end of the
        // statement. The backup folder is then asked for below this file, where no folder can be
        // created.
        std::ofstream(full).put('x');
        std::vector<std::string> args = {path.string(), "--port", "banc", "--backup-dir",
                                         (full / "sauvegardes").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(rig.Run(RunProgramWith, args), c.code) << rig.Err();
        const auto& lines = rig.radio.Stats().lines;
        // Counts the exact line that starts a programming. None may be in the log when the command
        // stops, since this line is the point after which the radio gets written.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "S0PROG"), c.code == 0 ? 1 : 0);
        if (c.code == 0) {
            EXPECT_NE(rig.Err().find("tr8: avertissement : sauvegarde impossible"),
                      std::string::npos)
                << rig.Err();
            // On success the result line itself has to say that there is no backup, in addition to
            // the warning: the warning alone could be missed above the progress bar.
            EXPECT_TRUE(rig.progress.str().ends_with(c.said)) << rig.progress.str();
        } else {
            EXPECT_NE(rig.Err().find("sauvegarde impossible : dossier " +
                                     (full / "sauvegardes").string()),
                      std::string::npos)
                << rig.Err();
            EXPECT_TRUE(rig.Err().ends_with(c.said)) << rig.Err();
        }
    }
    // --backup-dir chooses the folder.
    CommandRig rig;
    const auto dir = rig.scratch / "ailleurs";
    EXPECT_EQ(rig.Run(RunReadWith, {(rig.scratch / "LU.TR8").string(), "--port", "banc",
                                    "--backup-dir", dir.string()}),
              0)
        << rig.Err();
    // Counts the entries of the chosen folder; the default-made iterator is the end. Together with
    // the empty default folder checked next, it shows that the option replaces the environment's
    // folder rather than adding a second copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(rig.Backups().empty());
}

TEST(ProgramCommand, ReadFirstWritesNothingWhenTheReadIsIncompleteOrTheCheckFails) {
    struct Case {
        const char* name;
        std::function<void(RadioSim&)> fault;
        const char* message;
        int programmings;
    };
    // An end line in place of record 3 leaves 3 x 8 = 24 words, so 24 (AE30h) to 1263 are missing
    // and nothing may be programmed. In the other case the radio takes the whole programming, then
    // one bit of word 5 flips before the second read, so only the check can notice. A null message
    // stands for that case.
    const Case cases[] = {
        {"the read ends early", [](RadioSim& r) { r.Faults().replaceRecord[3] = "S9030000FC"; },
         "tr8: radiosim : lecture de la radio incomplète (mots 24 à 1263 (AE30 à B7DE) non "
         "envoyés) ; "
         "rien n'a été écrit "
         "dans la radio\n",
         0},
        {"the radio does not keep what it got",
         [](RadioSim& r) { r.onProgrammed = [&r] { r.Memory()[5] ^= 1; }; }, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRig rig;
        rig.radio.Memory() = Pattern(0x1357);
        c.fault(rig.radio);
        const auto path = rig.scratch / "FLOTTE.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, Pattern(0x2468)));
        EXPECT_EQ(rig.Run(RunProgramWith, {path.string(), "--port", "banc", "--read-first"}), 1);
        if (c.message) {
            EXPECT_EQ(rig.Err(), c.message);
            // An incomplete read is not kept as a backup either: it would look like the radio's
            // content and lack most of it.
            EXPECT_TRUE(rig.Backups().empty());
        } else {
            EXPECT_NE(rig.Err().find("vérification : le mot 5 diffère"), std::string::npos)
                << rig.Err();
        }
        EXPECT_EQ(rig.radio.Stats().programmings, c.programmings);
    }
}

TEST(ProgramCommand, AConfigurationNeverReadFromARadioIsRefusedUnlessAskedFor) {
    struct Case {
        std::vector<std::string> extra;
        int code;
    };
    // Alone, the file is refused, because its words beyond the settings were never those of a
    // radio. --force accepts that, and --keep-radio-words removes the problem by taking these
    // words from the radio being programmed.
    const Case cases[] = {{{}, 1}, {{"--force"}, 0}, {{"--keep-radio-words"}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "alone" : c.extra[0]);
        CommandRig rig;
        rig.radio.Memory() = Pattern(0x1357);
        const auto path = rig.scratch / "DEFAUT.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, NeverRead()));
        std::vector<std::string> args = {path.string(), "--port", "banc"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(rig.Run(RunProgramWith, args), c.code) << rig.Err();
        if (c.code == 1) {
            // Searching backwards from position 0 can match only at the very start, so this tests
            // a prefix without scanning the rest of the text.
            EXPECT_EQ(rig.Err().rfind(
                          "tr8: " + path.string() + " : configuration jamais lue d'une radio", 0),
                      0u)
                << rig.Err();
            EXPECT_NE(rig.Err().find("--force"), std::string::npos);
            EXPECT_TRUE(rig.devices.empty());  // not even the port was opened
            EXPECT_EQ(rig.radio.Memory(), Pattern(0x1357));
        } else {
            EXPECT_EQ(rig.radio.Stats().programmings, 1);
        }
    }
}

TEST(ProgramCommand, TheFleetOptionsGoOnlyWithRepeat) {
    for (const char* option : {"--ask-serial", "--confirm"}) {
        CommandRig rig;
        // F.TR8 does not exist, yet the code is 2 and the message is about the option: the
        // combination is refused before the file is looked at.
        EXPECT_EQ(rig.Run(RunProgramWith, {"F.TR8", option}), 2);
        EXPECT_EQ(rig.Err().rfind("tr8: " + std::string(option) + " ne va qu'avec --repeat\n", 0),
                  0u)
            << rig.Err();
    }
}

}  // namespace
}  // namespace tr8::cli

namespace tr8::cli {
namespace {

// Without --port the radio is looked for where the discovery puts COM 1, and a machine without a
// USB serial port is said to have none.
TEST(LinkCommands, WithoutAPortTheDiscoveredOneIsUsedAndItsAbsenceIsSaid) {
    const testing::FakeMachine::Usb ch340{"1a86", "7523", "", "USB Serial", ""};
    const testing::FakeMachine::Usb ftdi{"0403", "6001", "FTDI", "FT232R USB UART", "A1"};
    struct Case {
        const char* name;
        std::function<void(testing::FakeMachine&)> setUp;
        const char* device;
        const char* note;
    };
    const Case cases[] = {
        {"a stable name first",
         [&](testing::FakeMachine& m) {
             m.AddUsbSerial("ttyUSB0", "ch341", ch340, 2);
             m.AddUsbSerial("ttyUSB1", "ftdi_sio", ftdi, 3);
             // Only ttyUSB1 gets a by-id name, and that puts it ahead of ttyUSB0 although its
             // number is higher. The device opened is still given by its short name, /dev/ttyUSB1.
             m.AddById("usb-FTDI_FT232R_USB_UART_A1-if00-port0", "ttyUSB1");
         },
         "/dev/ttyUSB1", ""},
        {"no USB serial port", [](testing::FakeMachine& m) { m.AddNonUsbTerminals(); },
         "/dev/ttyS0",
         "tr8: aucun port série USB trouvé : essai de /dev/ttyS0 (« tr8 ports » donne les causes "
         "habituelles)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the rig, so it is still there as long as the rig uses the context taken
        // from it.
        testing::FakeMachine machine;
        c.setUp(machine);
        CommandRig rig;
        rig.environment.machine = machine.Context();
        rig.radio.Memory() = Pattern(1);
        EXPECT_EQ(rig.Run(RunReadWith, {(rig.scratch / "LU.TR8").string()}), 0) << rig.Err();
        EXPECT_EQ(rig.devices, std::vector<std::string>{c.device});
        // The whole error text is compared: nothing when an adapter was found, and only the note
        // when the command falls back on /dev/ttyS0. The note is no failure, as the read still
        // ends with 0.
        EXPECT_EQ(rig.Err(), c.note);
    }
}

// --all-ports takes the ports the discovery lists; none at all, or --port beside it, is refused
// before anything is opened.
TEST(LinkCommands, AllPortsTakesEveryUsbSerialPortListed) {
    const testing::FakeMachine::Usb ftdi{"0403", "6001", "FTDI", "FT232R USB UART", "A1"};
    struct Case {
        const char* name;
        bool withAdapter;
        std::vector<std::string> extra;
        int code;
        std::vector<std::string> devices;  // opened
        std::string err;                   // its start
    };
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    // Finding no port is a failure of the run, code 1; --port beside --all-ports is a mistake in
    // the arguments, code 2. The adapter is expected under its by-id path, unlike in the test
    // above, where the discovered port is opened by its short name.
    const std::vector<Case> cases = {
        {"none",
         false,
         {},
         1,
         {},
         "tr8: --all-ports : aucun port série USB trouvé (« tr8 ports » donne les causes "
         "habituelles)\n"},
        {"with --port",
         true,
         {"--port", "/dev/ttyUSB0"},
         2,
         {},
         "tr8: --all-ports et --port ne vont pas ensemble\n"},
        {"one adapter", true, {}, 0, {byId}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeMachine machine;
        // Terminals that are not USB are present in each case, so the first one also shows that
        // --all-ports does not fall back on them as a command without a port does.
        machine.AddNonUsbTerminals();
        if (c.withAdapter) {
            machine.AddUsbSerial("ttyUSB0", "ftdi_sio", ftdi, 3);
            machine.AddById("usb-FTDI_FT232R_USB_UART_A1-if00-port0", "ttyUSB0");
        }
        CommandRig rig;
        rig.environment.machine = machine.Context();
        const auto path = rig.scratch / "FLOTTE.TR8";
        ASSERT_TRUE(config::WriteImageFile(path, Pattern(5)));
        std::vector<std::string> args = {path.string(), "--all-ports"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(rig.Run(RunProgramWith, args), c.code) << rig.Err();
        EXPECT_EQ(rig.devices, c.devices);
        // An empty start matches any text, so for the adapter that works the exit code and the
        // list of opened devices decide.
        EXPECT_TRUE(rig.Err().starts_with(c.err)) << rig.Err();
    }
}

}  // namespace
}  // namespace tr8::cli

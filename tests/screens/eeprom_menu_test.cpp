/*
 * Drives the EEPROM menu from the keyboard against a simulated radio, and checks the screen, the
 * lines the radio received, its memory, the configuration in the program and the backups. A test
 * sets the radio's faults or memory, queues keys and screen snapshots as a script, then calls Run,
 * which opens the menu and requires that the script is used up and the screen restored. Radio
 * statistics accumulate over the runs of one test, so loops compare differences or final totals.
 * The death test instead runs the menu in a child process, to watch it end in an error.
 */
#include "screens/eeprom_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>

#include "config/config_file.h"
#include "config/radio_words.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "radiosim/direct_line.h"
#include "radiosim/radio_sim.h"
#include "support/headless_terminal.h"
#include "support/scratch_dir.h"

namespace tr8::screens {
namespace {

using test::Stripped;
using test::Trimmed;

using namespace tr8::link;
using namespace tr8::platform::literals;

using radiosim::DirectLine;
using radiosim::RadioSim;

constexpr std::int16_t kEntryX = 42;  // the "EEPROM" entry of the bar
constexpr std::int16_t kBarY = 1;

// The EEPROM menu on the headless terminal, over a radio that answers at once.
class EepromMenuTest : public test::HeadlessTest {
  protected:
    // The port owns the line; the raw pointer is kept so that tests can set the device name or an
    // opening failure. The context is wired to the fixture's own members, where the tests then
    // find the menu's changes. The clock is fixed, so backups do not depend on the time of the
    // run.
    EepromMenuTest()
        : line(new DirectLine(radio)),
          port(std::unique_ptr<SerialLine>(line)),
          image(config::DefaultConfigurationImage()),
          context{image,
                  tables,
                  fileName,
                  port,
                  [this] { ++statusShown; },
                  [this](std::string_view topic) { helped.emplace_back(topic); },
                  scratch.path() / "backups",
                  [] { return std::chrono::system_clock::from_time_t(1'800'000'000); }} {
        // As read from a radio: not every word beyond the settings is erased.
        image[600] = 1234;
        // Decoding fills the tables from the image, so at the start the two agree and a test can
        // upset one of them on purpose.
        tables = config::StartupTables();
        config::DecodeImage(image, tables);
        // With a pattern in the cells, a part of the screen that the menu fails to restore shows
        // up as a difference from this snapshot.
        term.FillWithPattern();
        before = term.Cells();
    }

    // Keys and snapshots have to be queued before the call. The two checks catch a menu that
    // closes too early, leaving part of the script unused, and one that leaves something on the
    // screen.
    void Run() {
        EepromMenu(context, kEntryX, kBarY);
        EXPECT_TRUE(term.ScriptFinished());
        EXPECT_EQ(term.Cells(), before) << term.Dump();
    }
    // What the radio holds after a programming of the present tables.
    config::Image Encoded() {
        // Encoding goes over a copy of the current image, so words and bits that no setting uses
        // keep the image's value.
        config::Image encoded = image;
        config::EncodeImage(tables, encoded);
        return encoded;
    }
    std::size_t Backups() const {
        std::size_t count = 0;
        std::error_code error;
        // With an error code, a folder that does not exist yet gives an empty range instead of an
        // exception, and the count is 0.
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(scratch.path() / "backups", error))
            ++count;
        return count;
    }
    // A row of the "Echec" / "dans la liaison" box.
    std::string Box(int row) { return Trimmed(term.Text(10, row, 16)); }

    testing::ScratchDir scratch;
    RadioSim radio;
    // Owned by `port`. It is declared first because the port's initializer takes it.
    DirectLine* line;
    SerialPort port;
    config::Image image;
    config::WorkingTables tables;
    std::string fileName = "RADIO.TR8";
    int statusShown = 0;
    std::vector<std::string> helped;
    EepromContext context;
    terminal::ScreenBuffer before;
};

// A line to the radio that fails on its `failAt`-th batch (the greeting is the first) in the way
// `fail` says, and carries every other batch as the direct line does.
class FailingLine final : public SerialLine {
  public:
    FailingLine(RadioSim& radio, int failAt, std::function<void()> fail)
        : inner_(radio), failAt_(failAt), fail_(std::move(fail)) {}
    std::optional<PortFailure> Open(std::uint16_t portNumber, SerialPort& port) override {
        return inner_.Open(portNumber, port);
    }
    bool Send(std::span<const std::uint8_t> bytes) override {
        // The failure comes before the batch is passed on, so the radio never sees that batch. The
        // test is for equality: later batches go through again, and among them the end line sent
        // on the way out.
        if (++batches_ == failAt_) fail_();
        return inner_.Send(bytes);
    }
    void Close() override { inner_.Close(); }
    bool IsOpen() const override { return inner_.IsOpen(); }
    const std::string& Sent() const { return inner_.sent; }

  private:
    DirectLine inner_;
    int batches_ = 0;
    int failAt_;
    std::function<void()> fail_;
};

// An error that ends the program in the middle of a programming (memory exhausted, a run-time
// error) still sends the end line before the port is put back, so the radio leaves programming.
TEST(EepromMenuDeathTest, AnErrorInTheMiddleOfAProgrammingStillSendsTheEndLine) {
    // The patterns cover the entire error output, so they also fix the order: the end line has
    // gone before the error message is written.
    const struct {
        const char* what;
        std::function<void()> fail;
        ::testing::ExitedWithCode code;
        const char* said;
    } cases[] = {
        {"memory exhausted", [] { throw std::bad_alloc(); }, ::testing::ExitedWithCode(1),
         "^end line sent\ntr8: m\xC3\xA9moire insuffisante\n$"},
        {"run-time error", [] { platform::RunTimeError(211); }, ::testing::ExitedWithCode(211),
         "^end line sent\nRuntime error 211\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs in the child process of EXPECT_EXIT, so it builds its own terminal, radio and port.
        // The greeting is batch 1, "PROG" batch 2 and the 20 records 3 to 22, so batch 23 fails on
        // the 21st record.
        const auto programUntilItFails = [&c] {
            test::HeadlessTerminal term;
            RadioSim radio;
            // The greeting, "PROG", then 20 records go through.
            auto* line = new FailingLine(radio, 23, c.fail);
            SerialPort port{std::unique_ptr<SerialLine>(line)};
            config::Image image = config::DefaultConfigurationImage();
            // Makes the image look as if read from a radio. Otherwise the menu would first ask
            // whether to program it, and the script holds no answer to that.
            image[600] = 1234;
            config::WorkingTables tables = config::DecodedTables(image);
            std::string fileName;
            EepromContext context{image, tables, fileName, port, {}, {}, {}, {}};
            platform::InstallExitHandlers();
            // Looks at the line when the program ends: the text tells whether the end line was the
            // last thing sent by then.
            platform::AddExitAction([line] {
                std::fputs(line->Sent().ends_with("S9FIN\r") ? "end line sent\n" : "no end\n",
                           stderr);
            });
            // Enter takes the first entry, "Programmation".
            term.TypeKeys("{Enter}");
            platform::RunGuardingMemory([&] {
                EepromMenu(context, kEntryX, kBarY);
                return 0;
            });
        };
        EXPECT_EXIT(programUntilItFails(), c.code, c.said);
    }
}

TEST_F(EepromMenuTest, ConnectionWindowShowsThePortAndEscEndsTheGreetings) {
    // Port numbers count from 0 and are shown from 1: setting 0 is COM 1 and 1 is COM 2.
    for (const int setting : {0, 1}) {
        port.portNumber = static_cast<std::uint16_t>(setting);
        // Without an answer to the greeting the connection window stays open until Esc.
        radio.Faults().silent = true;
        const std::size_t linesBefore = radio.Stats().lines.size();
        std::vector<std::string> rows;
        std::string title;
        // Queued before Esc, so the window is still on the screen when its rows are read.
        term.Then([&] {
            title = term.Text(34, 2, 36);
            for (int y = 3; y <= 8; ++y) rows.push_back(Trimmed(term.Text(35, y, 34)));
            rows.push_back(Stripped(term.Row(25)));
        });
        term.TypeKeys("{Esc}");
        Run();
        EXPECT_TRUE(title.starts_with("╔")) << title;
        EXPECT_NE(title.find(" connexion "), std::string::npos) << title;
        const std::vector<std::string> expected = {
            "Branchez le poste",
            "Mettre sous tension",
            "Esc : abandon de la liaison",
            "",
            "Caractéristiques de la liaison:",
            std::string("  Port    : COM ") + (setting == 0 ? "1" : "2") + " (radiosim)",
            "liaison avec la eeprom",
        };
        EXPECT_EQ(rows, expected);
        // The greeting that was going on, and one more after Esc.
        EXPECT_EQ(radio.Stats().lines.size() - linesBefore, 2u);
        EXPECT_EQ(radio.Stats().lines.back(), "S0tr8 V2.xx");
    }
}

TEST_F(EepromMenuTest, TheDeviceIsNamedOnThePortLineOnlyWhenItFitsTheWindow) {
    // The port line is the window's last row: a line as wide as the window would scroll it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/ttyUSB10", "  Port    : COM 1 (/dev/ttyUSB10)"},
        {"/dev/ttyUSB100", "  Port    : COM 1"},
    };
    for (const auto& [device, expected] : cases) {
        line->deviceName = device;
        radio.Faults().silent = true;
        std::vector<std::string> rows;
        term.Then([&] {
            for (int y = 3; y <= 8; ++y) rows.push_back(Trimmed(term.Text(35, y, 34)));
        });
        term.TypeKeys("{Esc}");
        Run();
        // Stops here if the snapshot was not taken, since row 5 is read below.
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0], "Branchez le poste");
        EXPECT_EQ(rows[5], expected);
    }
}

TEST_F(EepromMenuTest, APortThatCannotBeOpenedIsShownAndNoMenuOpens) {
    // 13 is EACCES on Linux, the system's code for a refused access.
    line->openFailure = PortFailure{PortError::PermissionDenied, "/dev/ttyUSB0", 13};
    std::string shown;
    term.Then([&] {
        for (int y = 1; y <= 24; ++y) shown += term.Row(y) + "\n";
    });
    // One key for the error box and none for a menu. Had the menu opened, it would have been left
    // waiting for a key the script does not have.
    term.TypeKeys("x");
    Run();
    EXPECT_NE(shown.find("/dev/ttyUSB0"), std::string::npos) << shown << term.Dump();
    EXPECT_NE(shown.find("accès refusé"), std::string::npos) << shown;
    EXPECT_NE(shown.find("erreur"), std::string::npos) << shown;
    EXPECT_TRUE(radio.Stats().lines.empty());
}

TEST_F(EepromMenuTest, AStableNameTooLongForTheWindowShowsTheDeviceItStandsFor) {
    const auto link = scratch.path() / "usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0";
    // A link to a device present on any Linux system stands in for a stable adapter name; the name
    // of its target is short enough for the window.
    std::filesystem::create_symlink("/dev/null", link);
    line->deviceName = link.string();
    radio.Faults().silent = true;
    std::string portRow;
    term.Then([&] { portRow = Trimmed(term.Text(35, 8, 34)); });
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(portRow, "  Port    : COM 1 (/dev/null)");
}

TEST_F(EepromMenuTest, APortFailureBoxKeepsAllItsLines) {
    // Wrapped, this text ends in its longest line, on the box's last row.
    const std::string device = "/tmp/" + std::string(35, 'r');
    line->openFailure = PortFailure{PortError::NotFound, device, 2};
    const std::string side = "║";
    std::vector<std::string> rows;
    term.Then([&] {
        for (int y = 6; y <= 10; ++y) {
            const std::string row = term.Row(y);
            const auto left = row.find(side);
            const auto right = row.rfind(side);
            // The frame's top and bottom rows have no side bars: both searches then give the same
            // result and the row is kept whole. Elsewhere the text between the bars is taken,
            // skipping the bar by its size in bytes, as it is more than one byte in UTF-8.
            rows.push_back(left == right ? row
                                         : Trimmed(row.substr(left + side.size(),
                                                              right - left - side.size())));
        }
    });
    term.TypeKeys("x");
    Run();
    // Five rows are the top frame, three lines of text and the bottom frame. A box that had
    // scrolled would have lost its first line.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_NE(rows[0].find(" erreur "), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1], device + " : port introuvable");
    EXPECT_EQ(rows[2], "; branchez l'adaptateur série ou indiquez le port avec");
    EXPECT_EQ(rows[3], "--com1 ou --com2 ; tr8 ports liste les ports série présents");
    EXPECT_NE(rows[4].find("╚"), std::string::npos) << rows[4];
}

TEST_F(EepromMenuTest, WhatTheOpeningHadToSayIsShownBeforeTheMenuOpens) {
    line->openNotes = {
        std::string("/run/lock : dossier des verrous interdit en écriture ; le "
                    "port est utilisé sans fichier de verrou"_cp)};
    std::string shown;
    std::vector<std::string> menuRows;
    // The order of the script is the point: the first snapshot sees the warning, "x" dismisses it,
    // the second sees the menu, and Esc closes that.
    term.Then([&] {
        for (int y = 1; y <= 24; ++y) shown += Stripped(term.Row(y)) + "\n";
    });
    term.TypeKeys("x");
    term.Then([&] {
        for (int y = 3; y <= 4; ++y) menuRows.push_back(Trimmed(term.Text(kEntryX, y, 18)));
    });
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_NE(shown.find(" avertissement "), std::string::npos) << shown;
    EXPECT_NE(shown.find("║/run/lock : dossier des verrous interdit en écriture ; le ║"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("║port est utilisé sans fichier de verrou "), std::string::npos) << shown;
    EXPECT_EQ(menuRows, (std::vector<std::string>{"Programmation", "Lecture"}));
}

TEST_F(EepromMenuTest, ProgrammationSendsTheEncodedTablesAndKeepsTheMenuOpen) {
    // Changes a setting, so that the tables no longer match the image and the radio must receive
    // the newly encoded words.
    tables.model = !tables.model;
    std::vector<std::string> menuRows;
    term.Then([&] {
        for (int y = 3; y <= 6; ++y) menuRows.push_back(Trimmed(term.Text(kEntryX, y, 18)));
    });
    // Two steps down reach "Vérification", where F1 asks for help; two steps up return to
    // "Programmation" before Enter.
    term.TypeKeys("{Down}{Down}{F1}{Up}{Up}{Enter}");
    // The menu is still open after a programming, so it takes this Esc to leave it.
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(menuRows, (std::vector<std::string>{"Programmation", "Lecture", "Vérification",
                                                  "Programmation sûre"}));
    EXPECT_EQ(helped, std::vector<std::string>{"*VERIFICATION"});
    const config::Image sent = Encoded();
    for (std::size_t w = 0; w < kProgrammedWords; ++w) ASSERT_EQ(radio.Memory()[w], sent[w]) << w;
    // The program's own image follows what was sent.
    EXPECT_EQ(image, sent);
    EXPECT_EQ(radio.Stats().programmings, 1);
    EXPECT_EQ(Backups(), 1u);
}

TEST_F(EepromMenuTest, AnUnconfirmedOrAbandonedProgrammingShowsTheFailureBox) {
    for (const bool esc : {false, true}) {
        // Counted from here because the radio keeps its totals over both runs.
        const int storedBefore = radio.Stats().recordsStored;
        // Clears the fault of the previous run, so that a single one is at work.
        radio.Faults() = {};
        // With Esc the radio stops answering at record 10, after storing records 0 to 9. Without
        // it the records go through and the final "FIN" stays unanswered.
        if (esc)
            radio.Faults().silentFromRecord = 10;
        else
            radio.Faults().silentFin = true;
        std::vector<std::string> shown;
        term.TypeKeys("P");
        if (esc) term.TypeKeys("{Esc}");
        term.Then([&] {
            shown = {Trimmed(term.Text(37, 5, 27)),
                     Trimmed(term.Text(37, 6, 27)),
                     Trimmed(term.Text(37, 7, 27)),
                     Box(7),
                     Box(8),
                     Stripped(term.Row(25))};
        });
        // The first key dismisses the failure box and the Esc after it closes the menu.
        term.TypeKeys("x");
        term.TypeKeys("{Esc}");
        Run();
        ASSERT_EQ(shown.size(), 6u);
        // 55 dots after an unanswered "FIN": the two rows below the text hold 53 of them without
        // scrolling the text away, then they start over.
        EXPECT_EQ(shown[0], "programmation en cours");
        EXPECT_EQ(shown[1], esc ? "..." : "..");
        EXPECT_EQ(shown[2], "");
        EXPECT_EQ(shown[3], "Echec");
        EXPECT_EQ(shown[4], "dans la liaison");
        EXPECT_EQ(shown[5], "Appuyez sur une touche");
        // Holds for both cases: a programming given up halfway also ends with the end line.
        EXPECT_EQ(radio.Stats().lines.back(), "S9FIN");
        if (esc) {
            EXPECT_EQ(radio.Stats().recordsStored - storedBefore, 10);
        }
    }
}

// A radio that says nothing to PROG or LECTURE within the wait may answer later, having accepted:
// the end line still goes out, so that it does not stay in programming, and the failure is shown.
TEST_F(EepromMenuTest, NoReplyToProgOrLectureInTimeIsFollowedByFin) {
    for (const char* entry : {"P", "L"}) {
        radio.Faults() = {};
        std::size_t connected = 0;
        std::vector<std::string> shown;
        // Runs once the menu is up, so the greeting has been answered and the silence starts with
        // the command itself. The lines counted here are left out of the comparison below.
        term.Then([&] {
            connected = radio.Stats().lines.size();
            radio.Faults().silent = true;
        });
        term.TypeKeys(entry);
        term.Then([&] { shown = {Box(7), Box(8)}; });
        term.TypeKeys("x");
        term.TypeKeys("{Esc}");
        Run();
        const std::vector<std::string> sent(
            radio.Stats().lines.begin() + static_cast<std::ptrdiff_t>(connected),
            radio.Stats().lines.end());
        // Nothing may come between the command and the end line: without a reply no record is
        // sent.
        const std::vector<std::string> expected = {
            std::string(entry) == "P" ? "S0PROG" : "S0LECTURE", "S9FIN"};
        EXPECT_EQ(sent, expected) << entry;
        EXPECT_EQ(shown, (std::vector<std::string>{"Echec", "dans la liaison"})) << entry;
    }
}

TEST_F(EepromMenuTest, LectureReplacesTheConfigurationOnlyWhenTheReadCompletes) {
    config::WorkingTables otherTables = tables;
    // The radio has to hold something different, or a read that changed nothing would pass.
    otherTables.model = !otherTables.model;
    config::Image radioImage = image;
    config::EncodeImage(otherTables, radioImage);
    // A word changed outside the encoding as well, since the images are compared whole at the end.
    radioImage[1200] = 4321;
    radio.Memory() = radioImage;

    // A refused record first: nothing changes.
    radio.Faults().badChecksumRecord = 7;
    const config::Image imageBefore = image;
    const config::WorkingTables tablesBefore = tables;
    std::vector<std::string> box;
    term.TypeKeys("L");
    term.Then([&] { box = {Box(7), Box(8)}; });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(box, (std::vector<std::string>{"Echec", "dans la liaison"}));
    EXPECT_EQ(image, imageBefore);
    EXPECT_EQ(tables, tablesBefore);
    EXPECT_EQ(fileName, "RADIO.TR8");
    EXPECT_EQ(statusShown, 0);
    EXPECT_EQ(Backups(), 0u);

    // Turns the fault off, and the same menu entry now has to succeed.
    radio.Faults().badChecksumRecord = -1;
    term.TypeKeys("L");
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(image, radioImage);
    // Decoded into start-up tables, apart from the program's own, so that the comparison does not
    // rest on the state being tested.
    config::WorkingTables decoded = config::StartupTables();
    config::DecodeImage(radioImage, decoded);
    EXPECT_EQ(tables, decoded);
    // The configuration no longer comes from the file, so its name is cleared and the status is
    // shown again, once.
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(statusShown, 1);
    EXPECT_EQ(Backups(), 1u);
}

TEST_F(EepromMenuTest, ALectureTheRadioEndsEarlyTakesWhatCameAndSaysItIsIncomplete) {
    config::Image radioImage = image;
    // The mask is not zero, so each word of the radio differs from the program's and the
    // comparison below can tell where a word came from.
    for (std::size_t w = 0; w < radioImage.size(); ++w) radioImage[w] ^= 0x5A5A;
    radio.Memory() = radioImage;
    // An S-record end line in place of the third data record, index 2. The two records before it
    // bring 16 words, 8 each, which is the number the box reports.
    radio.Faults().replaceRecord[2] = "S9030000FC";
    const config::Image imageBefore = image;
    std::vector<std::string> box;
    term.TypeKeys("L");
    term.Then([&] { box = {term.Text(28, 6, 25), term.Text(28, 7, 25), term.Text(28, 8, 25)}; });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    Run();
    ASSERT_EQ(box.size(), 3u);
    EXPECT_NE(box[0].find(" erreur "), std::string::npos) << box[0];
    EXPECT_EQ(box[1], "║lecture incomplète     ║");
    EXPECT_EQ(box[2], "║16 mots reçus sur 1264 ║");
    // The first 16 words come from the radio and the others stay as they were.
    for (std::size_t w = 0; w < image.size(); ++w)
        ASSERT_EQ(image[w], w < 16 ? radioImage[w] : imageBefore[w]) << w;
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(statusShown, 1);
    // Unlike a complete read, a partial one leaves no backup.
    EXPECT_EQ(Backups(), 0u);
}

TEST_F(EepromMenuTest, VerificationComparesTheEncodedTablesWithTheRadio) {
    radio.Memory() = Encoded();
    const auto start = term.NowMs();
    term.TypeKeys("V");
    term.TypeKeys("{Esc}");
    Run();
    // " vérification réussie " stays two seconds; no box asked for a key.
    EXPECT_GE(term.NowMs() - start, 2000);

    // A single wrong bit has to be enough to refuse the verification.
    radio.Memory()[300] ^= 1;
    std::vector<std::string> box;
    term.TypeKeys("V");
    term.Then([&] { box = {Trimmed(term.Text(10, 12, 23)), Trimmed(term.Text(10, 13, 23))}; });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(box, (std::vector<std::string>{"Mauvaise programmation", "Recommencez"}));

    // Esc returns without a box: the next key already closes the menu.
    radio.Faults().silentFromRecord = 3;
    term.TypeKeys("V");
    term.TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    Run();
    // An abandoned read ends on the acknowledgement of a record, without the "S9FIN" that follows
    // a programming.
    EXPECT_EQ(radio.Stats().lines.back(), "S0OK");
}

TEST_F(EepromMenuTest, ADefaultConfigurationIsProgrammedOnlyWhenTheUserSaysSo) {
    image[600] = 0xFFFF;  // every word beyond the settings erased: never read from a radio
    config::DecodeImage(image, tables);
    const std::string question =
        "configuration jamais lue d'une radio : programmer quand même ? O/N";
    // The answer that agrees comes last: the totals after the loop then show that the two refusals
    // sent nothing.
    for (const char* answer : {"N", "{Esc}", "O"}) {
        SCOPED_TRACE(answer);
        std::string asked;
        std::string hint;
        term.TypeKeys("P");
        term.Then([&] {
            asked = term.Row(12);
            hint = Stripped(term.Row(25));
        });
        // The answer closes the question and the Esc that follows closes the menu, also when the
        // answer was itself Esc.
        term.TypeKeys(answer);
        term.TypeKeys("{Esc}");
        Run();
        EXPECT_NE(asked.find("║" + question + " ║"), std::string::npos) << asked;
        EXPECT_EQ(hint, "Tapez O ou N (Esc : rien n'est envoyé)");
    }
    // Only the last answer sent anything.
    EXPECT_EQ(radio.Stats().programmings, 1);
    // The refusals must not even send the command, which a count of completed programmings alone
    // would not show.
    EXPECT_EQ(std::count(radio.Stats().lines.begin(), radio.Stats().lines.end(), "S0PROG"), 1);
}

// The notice of a verified radio stays two seconds under the progress window, both whole: the
// window's bottom frame, then the notice's own frame on the next row.
TEST_F(EepromMenuTest, TheSuccessNoticesStandClearOfTheProgressFrame) {
    struct Case {
        const char* keys;
        std::string notice;
    };
    // Up from the first entry goes round to the last one, "Programmation sûre".
    const Case cases[] = {
        {"V", "║ vérification réussie  ║"},
        {"{Up}{Enter}", "║ programmation vérifiée  ║"},
    };
    std::string progressBottom = "╚";
    for (int i = 0; i < 27; ++i) progressBottom += "═";
    progressBottom += "╝";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        radio.Memory() = Encoded();
        std::vector<std::string> shown;
        // The notice waits for no key, so a scripted snapshot would miss it; the screen is looked
        // at on each presentation and the first one with the notice is kept. Rows 3 to 24 leave
        // room for the two rows above and the one below.
        term.Backend().OnPresent([&] {
            for (int row = 3; row <= 24 && shown.empty(); ++row)
                if (term.Row(row).find(c.notice) != std::string::npos)
                    shown = {term.Row(row - 2), term.Row(row - 1), term.Row(row),
                             term.Row(row + 1)};
        });
        term.TypeKeys(c.keys);
        term.TypeKeys("{Esc}");
        Run();
        // The hook refers to `shown`, which ends with this round of the loop, so it has to be
        // removed before then.
        term.Backend().OnPresent({});
        ASSERT_EQ(shown.size(), 4u);
        // The rows kept are, from the top, the bottom of the progress window, the top of the
        // notice, its text and its bottom.
        EXPECT_NE(shown[0].find(progressBottom), std::string::npos) << shown[0];
        EXPECT_NE(shown[1].find("╔"), std::string::npos) << shown[1];
        EXPECT_EQ(shown[1].find("╚"), std::string::npos) << shown[1];
        EXPECT_NE(shown[3].find("╚"), std::string::npos) << shown[3];
    }
}

TEST_F(EepromMenuTest, SafeProgrammingKeepsTheRadiosOwnMemoryAndItsBackup) {
    config::WorkingTables radioTables = tables;
    radioTables.model = !radioTables.model;
    config::Image held = image;
    config::EncodeImage(radioTables, held);
    // Differs from the 1234 in the program's image, so the check below tells whose word was kept.
    held[600] = 777;
    held[1040] |= 0x80;  // a bit no setting uses
    radio.Memory() = held;

    std::vector<std::string> helpedRows;
    const auto start = term.NowMs();
    // Up goes round to "Programmation sûre", F1 asks for its help and Enter starts it.
    term.TypeKeys("{Up}{F1}{Enter}");
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(helped, std::vector<std::string>{"*PROGRAMMATION SURE"});
    EXPECT_GE(term.NowMs() - start, 2000);  // " programmation vérifiée " for two seconds
    // The settings come from the program and the rest from what the radio held before.
    const config::Image expected = config::KeepRadioWords(Encoded(), held);
    for (std::size_t w = 0; w < kProgrammedWords; ++w)
        ASSERT_EQ(radio.Memory()[w], expected[w]) << w;
    EXPECT_EQ(radio.Memory()[600], 777);
    EXPECT_EQ(radio.Memory()[1040] & 0x80, 0x80);
    EXPECT_EQ(radio.Stats().programmings, 1);
    EXPECT_EQ(radio.Stats().reads, 2);  // before, and to verify
    // Two files are written, so the one with the radio's former content is picked by the end of
    // its name. If there is none, the path stays empty and the reading below fails.
    std::filesystem::path kept;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "backups"))
        if (entry.path().filename().string().ends_with("-avant-programmation.TR8")) kept = entry;
    const auto radioBefore = config::ReadImageFile(kept);
    ASSERT_TRUE(radioBefore) << kept;
    EXPECT_EQ(*radioBefore, held);
    EXPECT_EQ(Backups(), 2u);  // and the image sent
}

// An erased radio (every word FFFFh) and the shipped default, without selective calling: the
// safe programming keeps none of the erased bits the configuration writes, so "Vérification"
// right after agrees with its " programmation vérifiée ".
TEST_F(EepromMenuTest, SafeProgrammingOfAnErasedRadioPassesTheVerificationAfter) {
    // Marks the image as never read from a radio. The script holds no answer to a question, so the
    // safe programming has to go ahead without asking.
    image[600] = 0xFFFF;
    // The case depends on the default having no selective calling; should that change, the test
    // stops here instead of passing for another reason.
    ASSERT_FALSE(tables.selCallPresent);
    radio.Memory().fill(0xFFFF);
    std::string box;
    const auto start = term.NowMs();
    term.TypeKeys("{Up}{Enter}");
    term.TypeKeys("V");
    // Reads the place where the failure box would be. The Esc after it is meant for the menu.
    term.Then([&] { box = Trimmed(term.Text(10, 12, 23)); });
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_NE(box, "Mauvaise programmation");
    // " programmation vérifiée " and then " vérification réussie ", two seconds each.
    EXPECT_GE(term.NowMs() - start, 4000);
    EXPECT_EQ(radio.Stats().programmings, 1);
    // The word was FFFFh. Its high byte has to be cleared by the configuration and not kept from
    // the erased radio.
    EXPECT_EQ(radio.Memory()[1025], 0x00FF);
    // One read before programming, one to verify it, and one for "Vérification".
    EXPECT_EQ(radio.Stats().reads, 3);
}

TEST_F(EepromMenuTest, SafeProgrammingSendsNothingAfterAnIncompleteRead) {
    // The radio ends the read at its sixth record, index 5, before its memory is fully known.
    radio.Faults().replaceRecord[5] = "S9030000FC";
    std::vector<std::string> box;
    term.TypeKeys("{Up}{Enter}");
    term.Then([&] { box = {Stripped(term.Text(26, 7, 30)), Stripped(term.Text(26, 8, 30))}; });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(
        box, (std::vector<std::string>{"lecture du poste incomplète :", "rien n'a été programmé"}));
    // Without the whole of the radio's memory there is nothing to preserve its words from, so no
    // record goes out and no backup is written.
    EXPECT_EQ(radio.Stats().recordsStored, 0);
    EXPECT_EQ(Backups(), 0u);
}

}  // namespace
}  // namespace tr8::screens

/*
 * Checks loading, saving and printing from the file menu, first through the load function and the
 * small dialogs alone, then through the whole menu. A test queues keys and checks as one script,
 * and the call under test consumes it: a check placed between two keys looks at the screen as it
 * stands after the first and before the second. So the script has to be complete before the dialog
 * or RunMenu is called, and what was meant to stay put is compared afterwards. The menu fixture
 * keeps image, tables and file name as its own members and stands scratch directories in for the
 * drives, so results are read back from memory and from disk.
 */
#include "screens/file_menu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/system_text.h"
#include "report/report_text.h"
#include "screens/print_report.h"
#include "support/headless_terminal.h"
#include "support/scratch_dir.h"

using namespace tr8;
using namespace tr8::config;
using namespace tr8::screens;
using tr8::test::HeadlessTest;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

namespace {

// An image whose tables differ from the start-up ones in channels, model and options.
Image SampleImage() {
    WorkingTables tables = StartupTables();
    tables.channelCount = 2;
    tables.preferredChannel = 1;
    tables.channels[1] = {true, 4513, 125, 4503, 125, 12, 255};
    tables.channels[2] = {true, 1465, 0, 1465, 0, 255, 255};
    tables.model = true;
    tables.modelCopy = true;
    tables.functions.volume = 5;
    Image image{};
    // EncodeImage then writes the tables over this fill, so a word the tables do not hold stays
    // 0xFFFF.
    image.fill(0xFFFF);
    EncodeImage(tables, image);
    return image;
}

}  // namespace

TEST(FileMenuLoad, GoodFileReplacesImageAndTables) {
    ScratchDir dir;
    const Image sample = SampleImage();
    dir.Write("ESSAI.TR8", FormatImageText(sample));

    Image image{};
    WorkingTables tables = StartupTables();
    ASSERT_TRUE(LoadConfigurationFile(dir / "ESSAI.TR8", image, tables));
    EXPECT_EQ(image, sample);
    // Decoding starts from the same start-up tables the load was given, so the two results stay
    // comparable even in fields the image does not carry.
    WorkingTables expected = StartupTables();
    DecodeImage(sample, expected);
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(tables.channelCount, 2);
    EXPECT_TRUE(tables.model);
}

TEST(FileMenuLoad, DamagedOrUnreadableFileChangesNothing) {
    ScratchDir dir;
    std::string text = FormatImageText(SampleImage());
    text.replace(text.find("\r\n", 0) + 2, 0, "12a\r\n");  // line 2
    dir.Write("ABIME.TR8", text);

    Image image{};
    // The 7s here and the channel count of 9 below are neither zeros nor start-up values, so a
    // failed load that cleared or reset its outputs would show up as a difference.
    image.fill(7);
    WorkingTables tables = StartupTables();
    tables.channelCount = 9;
    const Image imageBefore = image;
    const WorkingTables tablesBefore = tables;

    const auto damaged = LoadConfigurationFile(dir / "ABIME.TR8", image, tables);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().kind, FileErrorKind::NotANumber);
    EXPECT_EQ(damaged.error().line, 2);
    // The second failure runs on the same image and tables, so the comparison below covers both
    // the malformed file and the missing one.
    const auto missing = LoadConfigurationFile(dir / "ABSENT.TR8", image, tables);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, FileErrorKind::CannotOpen);
    EXPECT_EQ(image, imageBefore);
    EXPECT_EQ(tables, tablesBefore);
}

TEST(FileMenuText, FitForDisplayKeepsTheEnd) {
    EXPECT_EQ(FitForDisplay("/home/tech", 24), "/home/tech");
    // The path has 36 characters. Three of the 24 places go to the dots, which leaves the last 21:
    // "n/radios/clients/2026".
    EXPECT_EQ(FitForDisplay("/home/technicien/radios/clients/2026", 24),
              "...n/radios/clients/2026");
    // At a width of 3 the dots would take up the whole field, so the last three characters are
    // shown without them.
    EXPECT_EQ(FitForDisplay("abcdef", 3), "def");
}

TEST_F(HeadlessTest, LoadErrorBoxNamesFileLineAndFault) {
    // The pattern gives the cells known contents, so the comparison at the end shows whether the
    // box put back what it covered.
    term.FillWithPattern();
    const auto before = term.Cells();
    FileError error;
    error.kind = FileErrorKind::NotANumber;
    error.line = 12;
    error.token = "12a";
    term.Then([&] {
        EXPECT_EQ(term.Text(37, 10, 8), " erreur ");
        EXPECT_EQ(term.Text(5, 11, 30), "║ CONFIG.TR8, ligne 12 :      ");
        // The 28 columns end inside the token, which is why "12a" reads "12" here.
        EXPECT_EQ(term.Text(6, 12, 28), " ce n'est pas un nombre : 12");
        EXPECT_EQ(term.AttributeAt(7, 11), term.Attribute(12, 15));
        EXPECT_NE(term.Row(25).find("Appuyez sur une touche"), std::string::npos);
    });
    term.TypeKeys("x");
    ShowLoadError("CONFIG.TR8", error);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, LoadErrorBoxKeepsItsFirstLineWhenTheSecondFillsTheBox) {
    term.FillWithPattern();
    const auto before = term.Cells();
    FileError error;
    error.kind = FileErrorKind::NotANumber;
    error.line = 3;
    error.token = std::string(60, '7') + "x";
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 25), "║ CONFIG.TR8, ligne 3 :  ");
        // The box spans 72 columns: two borders, one blank and 69 places for text. The message
        // needs 25 characters plus the 61 of the token, 86 in all, so its front is cut to "..."
        // and the last 66 characters remain, "re : " and the token. The offending token stays
        // readable in full while the general wording is lost.
        EXPECT_EQ(term.Text(5, 12, 72), "║ ...re : " + std::string(60, '7') + "x║");
        EXPECT_EQ(term.Text(5, 13, 3), "╚══");
    });
    term.TypeKeys("x");
    ShowLoadError("CONFIG.TR8", error);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, SaveNameIsAskedUnderTheDirectoryAndTurnedToUpperCase) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(4, 11, 28), "╔════ sauvegarde dans ═════╗");
        EXPECT_EQ(term.Text(4, 13, 28), "╚═══════ /home/tech ═══════╝");
        EXPECT_NE(term.Row(25).find("Entrez le nom du fichier"), std::string::npos);
        EXPECT_EQ(term.AttributeAt(5, 12), term.Attribute(7, 0));
        EXPECT_TRUE(term.CursorVisible());
    });
    // "-" cannot be typed; the name ends by itself at eight characters.
    term.TypeKeys("con-fig_2");
    // Nine keys are typed and eight accepted, so the call returns without an Enter. An Enter
    // queued after a full-length name would go to whatever reads keys next.
    EXPECT_EQ(AskSaveName("/home/tech"), "CONFIG_2");
    EXPECT_EQ(term.Cells(), before);

    term.TypeKeys("abc{Esc}");
    EXPECT_EQ(AskSaveName("/home/tech"), "");
    // Enter on an empty field gives the same result as Esc, so a caller cannot tell the two apart
    // from the returned name.
    term.TypeKeys("{Enter}");
    EXPECT_EQ(AskSaveName("/home/tech"), "");
    EXPECT_EQ(term.Cells(), before);
    EXPECT_FALSE(term.CursorVisible());
}

TEST_F(HeadlessTest, LongSaveDirectoryIsCutToTheFrame) {
    // The frame is 28 wide. Its corners and a blank on each side leave 24 places for the
    // directory, so this 31-character path becomes three dots and its last 21 characters.
    term.Then([&] { EXPECT_EQ(term.Text(4, 13, 28), "╚ ...nicien/radios/clients ╝"); });
    term.TypeKeys("{Esc}");
    AskSaveName("/home/technicien/radios/clients");
}

namespace {

namespace fs = std::filesystem;

class FakePrinter final : public platform::Printer {
  public:
    bool Ready() override { return true; }
    std::optional<platform::PrinterError> Print(std::string_view bytes,
                                                const platform::PrintWait&) override {
        // The hook runs before the bytes are recorded, at the moment a real command would be busy.
        // It is empty unless a test sets it, and calling an empty std::function would throw.
        if (whilePrinting) whilePrinting();
        // Keeps an own copy, because a string_view does not keep the caller's buffer alive until
        // the test reads it.
        printed.emplace_back(bytes);
        return std::nullopt;
    }
    std::vector<std::string> printed;
    std::function<void()> whilePrinting;  // a slow printer command
};

// The file menu at (5, 3) on a headless screen, its drives in a scratch directory: C: is
// "c", A: "a" and B: "b" when a test gives them.
class FileMenuTest : public HeadlessTest {
  protected:
    // The canonical path has its symbolic links resolved, so root can be searched for as text in
    // the screen dump.
    FileMenuTest() : root(fs::canonical(scratch.path())) {
        fs::create_directory(root / "c");
        drives.c = root / "c";
        image.fill(0xFFFF);
        tables = StartupTables();
        // Brings the tables into line with the blank image, so a test starts with both describing
        // the same configuration.
        DecodeImage(image, tables);
        currentFileName = "PROGDEF.TR8";
    }

    void UseDrive(std::optional<fs::path>& drive, std::string_view name) {
        // Creating a directory that is already there is not an error, so a test may give the same
        // drive again after resetting it.
        fs::create_directory(root / name);
        drive = root / name;
    }

    // Runs the menu on the keys typed so far; the last burst should close it with Esc.
    void RunMenu() {
        // The callbacks capture the fixture, so the report is made from the tables and file name
        // as they are when printing is chosen, not when the menu is built. A test that needs its
        // own writeImage has to set it before RunMenu.
        FileMenuContext context{image,
                                tables,
                                currentFileName,
                                drives,
                                [this] { screens::PrintReport(printer, tables, currentFileName); },
                                [this] { ++statusShown; },
                                [this](std::string_view topic) { helpTopics.emplace_back(topic); },
                                writeImage};
        FileMenu menu(context);
        menu.Run(5, 3);
        // Keys left over would mean that the menu closed earlier than the script expected, and the
        // checks queued behind them would not have run.
        EXPECT_TRUE(term.ScriptFinished());
    }

    // Image, tables and name as the program holds them, to compare before and after.
    struct Held {
        Image image;
        WorkingTables tables;
        std::string name;
        friend bool operator==(const Held&, const Held&) = default;
    };
    Held Now() const { return {image, tables, currentFileName}; }

    // Has to stay declared before root: members are initialised in declaration order, and root is
    // computed from scratch.path().
    ScratchDir scratch;
    fs::path root;
    Drives drives;
    Image image{};
    WorkingTables tables;
    std::string currentFileName;
    FakePrinter printer;
    // Replaces the file writing when a test sets it. Left empty, the menu still writes real files,
    // as the save tests expect.
    std::function<Status<FileError>(const fs::path&, const Image&)> writeImage;
    // Counts how often the menu asks for the status line. The expected values follow the loads and
    // saves that were begun, whether or not they went through.
    int statusShown = 0;
    std::vector<std::string> helpTopics;
};

}  // namespace

TEST_F(FileMenuTest, DriveMenuForEachDriveCombination) {
    struct Case {
        bool a, b;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {true, true, {"A:", "B:", "C:"}},
        {true, false, {"A:", "C:"}},
    };
    for (const Case& c : cases) {
        // The fixture lives across both passes, so the drives of the previous case are cleared
        // first. C: stays as the constructor set it.
        drives.a.reset();
        drives.b.reset();
        if (c.a) UseDrive(drives.a, "a");
        if (c.b) UseDrive(drives.b, "b");
        term.FillWithPattern();
        const auto before = term.Cells();
        const Held held = Now();
        term.TypeKeys("C");
        term.Then([&] {
            // Below the menu's first entry (5, 3): items from (7, 5), in a frame with a shadow.
            for (std::size_t i = 0; i < c.shown.size(); ++i) {
                EXPECT_EQ(term.Text(7, 5 + static_cast<int>(i), 2), c.shown[i]) << i;
            }
            EXPECT_EQ(term.Text(6, 4, 4), "┌──┐");
            // The frame covers columns 6 to 9, so column 10 beside the first item is where its
            // shadow falls.
            EXPECT_EQ(term.Text(10, 5, 1), "░");
        });
        term.TypeKeys("{F1}");
        term.TypeKeys("{Esc}");  // leaves the drive menu: nothing further happens
        term.Then([&] { EXPECT_EQ(term.Text(5, 3, 10), "Chargement"); });
        term.TypeKeys("{Esc}");
        RunMenu();
        EXPECT_EQ(Now(), held);
        EXPECT_EQ(term.Cells(), before);
    }
    // F1 was pressed once in each of the two passes, with the drive menu open, hence the same
    // topic twice.
    EXPECT_EQ(helpTopics, (std::vector<std::string>{"*SELECTION", "*SELECTION"}));

    // Two diskette drives and no C:.
    UseDrive(drives.b, "b");
    // A: is still set from the last case above, so taking C: away leaves exactly A: and B:.
    drives.c.reset();
    term.TypeKeys("S");
    term.Then([&] {
        // Below the second entry (5, 4).
        EXPECT_EQ(term.Text(7, 6, 2), "A:");
        EXPECT_EQ(term.Text(7, 7, 2), "B:");
        EXPECT_EQ(term.Text(6, 8, 4), "└──┘");
    });
    term.TypeKeys("{Esc}").TypeKeys("{Esc}");
    RunMenu();
}

TEST_F(FileMenuTest, WithOnlyCTheLoadAsksNoDriveAndEscInThePickerChangesNothing) {
    fs::path file = root / "c" / "RADIO.TR8";
    scratch.Write("c/RADIO.TR8", FormatImageText(SampleImage()));
    const Held held = Now();
    term.TypeKeys("C");
    term.Then([&] {
        // The file picker straight away, on the start directory.
        EXPECT_NE(term.Dump().find(root.string() + "/c"), std::string::npos) << term.Dump();
        EXPECT_NE(term.Dump().find("RADIO.TR8"), std::string::npos);
    });
    term.TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(Now(), held);
    EXPECT_EQ(statusShown, 1);
}

TEST_F(FileMenuTest, LoadReplacesImageTablesAndNameFromAnyDirectory) {
    UseDrive(drives.a, "a");
    fs::create_directory(root / "a" / "sous");
    scratch.Write("a/sous/RÉSEAU.TR8", FormatImageText(SampleImage()));
    // A:, into "sous" (after the parent entry), then the only file.
    term.TypeKeys("C").TypeKeys("{Enter}");
    // The directory holds nothing but "sous", so End lands on it rather than on the parent entry.
    term.TypeKeys("{End}{Enter}");
    term.TypeKeys("{Enter}");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(image, SampleImage());
    EXPECT_EQ(tables.channelCount, 2);
    EXPECT_TRUE(tables.model);
    // The name is UTF-8 on disk and code page 437 in memory, where É is the single byte 0x90.
    EXPECT_EQ(currentFileName, "R\x90SEAU.TR8");  // as the status line shows it
    EXPECT_EQ(statusShown, 1);
}

TEST_F(FileMenuTest, MalformedFileIsRefusedWithNothingChanged) {
    std::string text = FormatImageText(SampleImage());
    text.insert(text.find("\r\n") + 2, "deux\r\n");
    scratch.Write("c/ABIME.TR8", text);
    term.FillWithPattern();
    const auto before = term.Cells();
    const Held held = Now();
    term.TypeKeys("C").TypeKeys("{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(37, 10, 8), " erreur ");
        EXPECT_EQ(term.Text(6, 11, 20), " ABIME.TR8, ligne 2 ");
        EXPECT_EQ(term.Text(6, 12, 30), " ce n'est pas un nombre : deux");
    });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(Now(), held);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(FileMenuTest, DriveNotReadyStopsTheLoadAndTheSave) {
    // The drive is configured but its directory does not exist, which is how a drive without a
    // diskette is imitated.
    drives.a = root / "absent";
    tables.channelCount = 3;
    const WorkingTables tablesBefore = tables;
    const std::string nameBefore = currentFileName;
    // Both entries are queued before the menu runs once, so this also shows that the menu is still
    // usable after the first refusal.
    for (const char* entry : {"C", "S"}) {
        term.TypeKeys(entry).TypeKeys("A");
        term.Then([&] { EXPECT_NE(term.Dump().find("lecteur non pret"), std::string::npos); });
        term.TypeKeys("x");
    }
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(tables, tablesBefore);
    EXPECT_EQ(currentFileName, nameBefore);
    // Testing whether the drive is ready, or trying to save to it, must not create the missing
    // directory.
    EXPECT_FALSE(fs::exists(root / "absent"));
}

TEST_F(FileMenuTest, ALoadFromAFolderThatCannotBeWrittenShowsThePicker) {
    // Nothing can be created in /proc/self, even by the superuser, but it can be listed.
    if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
    drives.c = "/proc/self";
    term.TypeKeys("C");
    term.Then([&] {
        // A readiness test that tried to create a file would refuse this directory. A load needs
        // no more than reading it, so the error must be absent and the picker's key help present.
        EXPECT_EQ(term.Dump().find("lecteur non pret"), std::string::npos);
        EXPECT_NE(term.Row(25).find("PgUp PgDn Home"), std::string::npos);
    });
    term.TypeKeys("{Esc}{Esc}");
    RunMenu();
}

TEST_F(FileMenuTest, SavingConfigWritesConfigTr8AndNamesIt) {
    tables.channelCount = 1;
    tables.channels[1] = {true, 4513, 125, 4503, 125, 12, 255};
    // Encoding goes over a copy of the current image, so words the tables do not hold are expected
    // in the file with the values they already had.
    Image expected = image;
    EncodeImage(tables, expected);
    const WorkingTables tablesBefore = tables;

    // Esc in the directory picker chooses the directory of its title.
    term.TypeKeys("S").TypeKeys("{Esc}");
    term.TypeKeys("config");
    term.TypeKeys("{Enter}");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(ReadBytes(root / "c" / "CONFIG.TR8"), FormatImageText(expected));
    // The save also brings the image in memory up to date, so it matches the file just written.
    EXPECT_EQ(image, expected);
    EXPECT_EQ(tables, tablesBefore);
    EXPECT_EQ(currentFileName, "CONFIG.TR8");
    EXPECT_EQ(statusShown, 1);
}

TEST_F(FileMenuTest, EscAtTheNameOrNToTheReplaceQuestionWritesNothing) {
    scratch.Write("c/CONFIG.TR8", "ancien\r\n");
    // The first save is given up while the name is being typed, the second at the replace
    // question. Each returns to the menu, which the next "S" or Esc relies on.
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("conf{Esc}");
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("config{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(6, 12, 40), "remplacement du fichier existant : O/N? ");
        EXPECT_NE(term.Row(25).find("Tapez O ou N"), std::string::npos);
    });
    term.TypeKeys("n");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(ReadBytes(root / "c" / "CONFIG.TR8"), "ancien\r\n");
    EXPECT_EQ(currentFileName, "PROGDEF.TR8");
    EXPECT_EQ(statusShown, 2);
    EXPECT_FALSE(fs::exists(root / "c" / "CONF.TR8"));
}

TEST_F(FileMenuTest, ReplacingIsAskedForAnythingOfThatName) {
    // A file that cannot be read, and a link to nothing: neither opens for reading.
    const auto existing = scratch.Write("c/CONFIG.TR8", "ancien\r\n");
    fs::permissions(existing, fs::perms::none);
    fs::create_symlink(root / "nulle-part", root / "c" / "LIEN.TR8");
    const auto asked = [&] {
        EXPECT_EQ(term.Text(6, 12, 40), "remplacement du fichier existant : O/N? ");
    };
    // The link is refused and the unreadable file accepted, so one run covers both answers.
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("lien{Enter}").Then(asked).TypeKeys("n");
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("config{Enter}").Then(asked).TypeKeys("o");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(currentFileName, "CONFIG.TR8");
    // Gives the owner read access again, since the old file had no permissions at all and the
    // contents are read back next.
    fs::permissions(existing, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(existing), FormatImageText(image));
    EXPECT_TRUE(fs::is_symlink(root / "c" / "LIEN.TR8"));
    // Following the link while looking for an existing file, or writing through it, could have
    // created its target.
    EXPECT_FALSE(fs::exists(root / "nulle-part"));
}

// "client" typed where "client.tr8" exists: the question names that file, and a replace writes
// over it instead of leaving a "CLIENT.TR8" beside it for a later load to confuse.
TEST_F(FileMenuTest, TheReplaceQuestionFindsTheNameInAnyCaseAndNamesTheFile) {
    const auto existing = scratch.Write("c/client.tr8", "ancien\r\n");
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("client{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 47), "┌──────────────── client.tr8 ─────────────────┐");
        EXPECT_EQ(term.Text(6, 12, 40), "remplacement du fichier existant : O/N? ");
    });
    // The first answer leaves the file in place, so the second save meets the same question and is
    // accepted.
    term.TypeKeys("n");
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("client{Enter}").TypeKeys("o");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(ReadBytes(existing), FormatImageText(image));
    EXPECT_EQ(currentFileName, "client.tr8");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "c")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"client.tr8"});
}

TEST_F(FileMenuTest, SaveThatCannotBeWrittenKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
    scratch.Write("c/CONFIG.TR8", "ancien\r\n");
    // The directory can be listed and entered but takes no new entries, while CONFIG.TR8 itself
    // stays writable. Overwriting the file in place would therefore succeed and fail this test;
    // the save is expected to stop before touching the old contents.
    fs::permissions(root / "c", fs::perms::owner_read | fs::perms::owner_exec);
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("config{Enter}").TypeKeys("o");
    term.Then([&] { EXPECT_NE(term.Dump().find("lecteur non pret"), std::string::npos); });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    RunMenu();
    // Entries cannot be removed from a directory without write permission, so it is given back
    // before the checks.
    fs::permissions(root / "c", fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(root / "c" / "CONFIG.TR8"), "ancien\r\n");
    EXPECT_EQ(currentFileName, "PROGDEF.TR8");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "c")) {
        names.push_back(entry.path().filename().string());
    }
    // Besides the old contents, this makes sure that the failed save left no partial or temporary
    // file beside it.
    EXPECT_EQ(names, std::vector<std::string>{"CONFIG.TR8"});
}

TEST_F(FileMenuTest, LoadAndSaveWithoutEditGivesOnlyTheNormalisation) {
    // A file as another program might write it: LF line ends, blanks, and bits the encoding
    // puts in order.
    Image odd{};
    for (std::size_t w = 0; w < odd.size(); ++w) {
        // Gives scattered but repeatable words: 17 for w = 0, 40520 for w = 1, and 81023 - 65536 =
        // 15487 for w = 2.
        odd[w] = static_cast<std::uint16_t>((w * 40503u + 17u) & 0xFFFFu);
    }
    std::string text;
    for (const auto word : odd) text += " " + std::to_string(word) + "\n";
    scratch.Write("c/ORIGINE.TR8", text);

    term.TypeKeys("C").TypeKeys("{Enter}");
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("copie{Enter}");
    term.TypeKeys("{Esc}");
    RunMenu();

    // Repeats in memory what load and save should do: decode over the start-up tables, then encode
    // over a copy of the words as read.
    Image normal = odd;
    WorkingTables decoded = StartupTables();
    DecodeImage(odd, decoded);
    EncodeImage(decoded, normal);
    EXPECT_EQ(ReadBytes(root / "c" / "COPIE.TR8"), FormatImageText(normal));
    EXPECT_EQ(currentFileName, "COPIE.TR8");
    // Only words the tables hold can differ.
    for (std::size_t w = 0; w < odd.size(); ++w) {
        // Words 0 to 494 and 1024 to 1046 may be put in order by the encoding. The others have to
        // come through unchanged, so that a load and a save lose nothing the tables do not know
        // about.
        if ((w >= 495 && w < 1024) || w > 1046) {
            EXPECT_EQ(normal[w], odd[w]) << w;
        }
    }
}

TEST_F(FileMenuTest, PrintingShowsItsMessageAndPrintsTheTables) {
    term.TypeKeys("{F1}{Down}{F1}{Down}{F1}");
    term.TypeKeys("I");
    term.Then([&] { EXPECT_NE(term.Row(25).find("Esc: pas de num"), std::string::npos); });
    // Esc answers the prompt without a number but does not cancel: the report is printed all the
    // same.
    term.TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    RunMenu();
    // An assertion rather than an expectation, because the next line reads the first element.
    ASSERT_EQ(printer.printed.size(), 1u);
    EXPECT_EQ(printer.printed[0], report::ReportText(tables, "PROGDEF.TR8", ""));
    EXPECT_EQ(helpTopics, (std::vector<std::string>{"*CHARGEMENT", "*SAUVEGARDE", "*IMPRESSION"}));
}

// A slow disk or printer command: what the user sees meanwhile is the message saying what goes
// on, and the keys typed meanwhile ("C" would start a load, "S" a save) are dropped.
TEST_F(FileMenuTest, SavingAndPrintingShowTheirMessageWhileTheyWriteAndDropWhatIsTyped) {
    // Reads row 25 from what the backend has been presented with, so a message that was drawn but
    // not yet sent to the display would not be found.
    const auto presentedRow25 = [&] {
        std::string row;
        for (int x = 1; x <= 80; ++x) {
            row += static_cast<char>(term.Backend().Presented().At(x, 25).character);
        }
        return row;
    };
    int writes = 0;
    // Runs in the middle of the save. It looks at the screen, types a key as an impatient user
    // would, then does the real write so that the file can be checked afterwards.
    writeImage = [&](const fs::path& path, const Image& written) {
        ++writes;
        EXPECT_NE(presentedRow25().find("Sauvegarde en cours"), std::string::npos);
        term.TypeWhileBusy("C");
        return WriteImageFile(path, written);
    };
    printer.whilePrinting = [&] {
        EXPECT_NE(presentedRow25().find("impression en cours"), std::string::npos);
        term.TypeWhileBusy("S");
    };
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("config{Enter}");
    term.TypeKeys("I").TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    RunMenu();
    // A typed-ahead "S" that was not dropped would open another save and take the Esc meant for
    // the menu. The count and the finished script both guard against that.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(printer.printed.size(), 1u);
    EXPECT_TRUE(fs::exists(root / "c" / "CONFIG.TR8"));
}

// The first line says what the user has always been told, the second why.
TEST_F(FileMenuTest, ASaveThatFailsSaysWhy) {
    fs::create_directories(root / "c" / "CONFIG.TR8");
    term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys("config{Enter}").TypeKeys("o");
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 25), "╔═══════ erreur ════════╗");
        // The longer second line sets the width: 19 characters, two blanks on each side and the
        // borders make 25. The first line is padded to match.
        EXPECT_EQ(term.Text(5, 12, 25), "║  lecteur non pret     ║");
        EXPECT_EQ(term.Text(5, 13, 25), "║  c'est un répertoire  ║");
    });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    RunMenu();
}

TEST_F(FileMenuTest, SaveOverSomethingThatIsNotAFileFailsAndLeavesNothing) {
    // A directory and a named pipe of those names exist: the question is asked, and the write
    // replaces neither.
    fs::create_directories(root / "c" / "CONFIG.TR8");
    scratch.Write("c/CONFIG.TR8/garder", "x");
    // Opening a pipe for writing normally waits for a reader, and there is none here, so a save
    // that simply opened the name would hang instead of reporting an error.
    ASSERT_EQ(::mkfifo((root / "c" / "TUBE.TR8").c_str(), 0600), 0);
    const std::pair<const char*, std::string> saves[] = {
        {"config{Enter}", platform::SystemErrorText(EISDIR)},
        {"tube{Enter}", "ce n'est pas un fichier ordinaire"}};
    for (const auto& [name, reason] : saves) {
        term.TypeKeys("S").TypeKeys("{Esc}").TypeKeys(name);
        term.Then(
            [&] { EXPECT_EQ(term.Text(6, 12, 40), "remplacement du fichier existant : O/N? "); });
        term.TypeKeys("o");
        // The check runs inside RunMenu, after this pass of the loop has ended, so it carries its
        // own copy of the reason.
        term.Then([&, reason = reason] {
            EXPECT_NE(term.Dump().find("lecteur non pret"), std::string::npos);
            // The reasons are in code page 437 and the dump is in UTF-8, so accented letters match
            // only after conversion.
            EXPECT_NE(term.Dump().find(platform::Cp437ToUtf8(reason)), std::string::npos)
                << term.Dump();
        });
        term.TypeKeys("x");
    }
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(currentFileName, "PROGDEF.TR8");
    EXPECT_EQ(ReadBytes(root / "c" / "CONFIG.TR8" / "garder"), "x");
    EXPECT_EQ(fs::symlink_status(root / "c" / "TUBE.TR8").type(), fs::file_type::fifo);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "c")) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no particular order, so they are sorted before being
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CONFIG.TR8", "TUBE.TR8"}));
}

TEST_F(FileMenuTest, ControlCharactersOfAFileNameAreShownAsQuestionMarks) {
    // A name with a line feed and an escape: written as they are, they would move the cursor
    // out of the error box and the status line.
    std::string bad = FormatImageText(SampleImage());
    bad.insert(bad.find("\r\n") + 2, "deux\r\n");
    scratch.Write("c/X\nY.TR8", bad);
    term.FillWithPattern();
    const auto before = term.Cells();
    const Held held = Now();
    term.TypeKeys("C").TypeKeys("{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 20), "║ X?Y.TR8, ligne 2 :");
        EXPECT_EQ(term.Text(6, 12, 30), " ce n'est pas un nombre : deux");
    });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(Now(), held);
    EXPECT_EQ(term.Cells(), before);

    // With the malformed file gone, the next one is again the sole file in the directory and a
    // single Enter picks it.
    fs::remove(root / "c" / "X\nY.TR8");
    // The literal is split because B is a hexadecimal digit: written in one piece, the escape
    // would read on as \x1bB.
    scratch.Write(
        "c/A\x1b"
        "B.TR8",
        FormatImageText(SampleImage()));
    term.TypeKeys("C").TypeKeys("{Enter}");
    term.TypeKeys("{Esc}");
    RunMenu();
    EXPECT_EQ(image, SampleImage());
    EXPECT_EQ(currentFileName, "A?B.TR8");
}

#include "ui/file_picker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_terminal.h"
#include "support/scratch_dir.h"

namespace tr8::ui {
namespace {

using test::Stripped;

namespace fs = std::filesystem;
using test::HeadlessTerminal;

// The picker at (10, 5): frame columns 9..67, rows 4..16; entry k of a row starts at screen
// column 11 + 14 k (after the cell's blank).
constexpr int kLeft = 10;
// The first interior row, so interior row r lies on screen row kTop - 1 + r: row 1 is 5 and row
// 11, the last, is 15.
constexpr int kTop = 5;
constexpr int kFrameRight = 67;
constexpr int kFrameTop = 4;
constexpr int kFrameBottom = 16;

// The four cells of a row start their text at columns 11, 25, 39 and 53; the last one ends at 65,
// one column short of the interior's edge at 66.
int EntryColumn(int k) {
    return kLeft + 1 + 14 * k;
}

// The first argument is the background and the second the text colour: the title, in colour 5 on
// the same background, is Attribute(15, 5).
const std::uint8_t kNormal = HeadlessTerminal::Attribute(15, 0);
const std::uint8_t kHighlight = HeadlessTerminal::Attribute(5, 14);

// The text shown in the 13 characters of entry cell k on interior row r, blanks cut.
std::string EntryShown(const HeadlessTerminal& term, int r, int k) {
    // Only blanks at the end are cut, so that the indent of a directory stays visible to the
    // checks.
    std::string text = term.Text(EntryColumn(k), kTop - 1 + r, 13);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class PickerTest : public ::testing::Test {
  protected:
    HeadlessTerminal term;
    testing::ScratchDir scratch;
    fs::path root = fs::canonical(scratch.path());

    void MakeFile(const fs::path& relative) {
        // The parent comes first, since opening a file for writing does not create its
        // directories.
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << "0\r\n";
    }
    void MakeDirectory(const fs::path& relative) { fs::create_directories(root / relative); }

    // Files F01.TR8 .. F49.TR8: with the parent entry, 50 entries.
    void MakeFiftyEntries() {
        for (int i = 1; i <= 49; ++i) {
            char name[16];
            // Two digits keep the byte order equal to the number order, so that entry n is file n;
            // without the zero, F10 would sort before F2.
            std::snprintf(name, sizeof name, "F%02d.TR8", i);
            MakeFile(name);
        }
    }

    // The keys must be queued before Init, which does not return until one of them ends the
    // picker. Each call uses a new picker and so starts at the first entry. Steps queued by the
    // test before this call run first, in the same picker.
    std::string PickFile(std::string_view keys, std::string_view mask = "*.TR8") {
        term.TypeKeys(keys);
        FilePicker picker;
        return picker.Init(kLeft, kTop, mask, root.string());
    }
};

TEST_F(PickerTest, FilePickerShowsFilesThenParentThenDirectoriesAndRestoresTheScreen) {
    MakeFile("B.TR8");
    MakeFile("A.TR8");
    MakeFile("c.tr8");
    MakeFile("lisez.moi");
    MakeFile(".cache.TR8");
    MakeDirectory("ZETA");
    MakeDirectory("ALPHA");
    MakeDirectory(".git");
    term.FillWithPattern();
    const terminal::ScreenBuffer before = term.Cells();

    term.TypeKeys("{Right}");
    term.Then([&] {
        // Row 1: the three files matching without regard to case, then the parent entry.
        EXPECT_EQ(EntryShown(term, 1, 0), "A.TR8");
        EXPECT_EQ(EntryShown(term, 1, 1), "B.TR8");
        EXPECT_EQ(EntryShown(term, 1, 2), "c.tr8");
        EXPECT_EQ(EntryShown(term, 1, 3), "../");
        // Row 2: the sub-directories, indented by the mark that shows as a blank.
        EXPECT_EQ(EntryShown(term, 2, 0), " ALPHA/");
        EXPECT_EQ(EntryShown(term, 2, 1), " ZETA/");
        for (int r = 3; r <= 11; ++r) EXPECT_EQ(Stripped(term.Text(kLeft, kTop - 1 + r, 57)), "");

        // The chosen entry (the second, after one Right) is highlighted across its 14 cells.
        for (int x = EntryColumn(1) - 1; x < EntryColumn(1) + 13; ++x) {
            EXPECT_EQ(term.AttributeAt(x, kTop), kHighlight) << x;
        }
        EXPECT_EQ(term.AttributeAt(EntryColumn(0), kTop), kNormal);
        EXPECT_EQ(term.AttributeAt(EntryColumn(2), kTop), kNormal);

        // Double frame, no scroll marks, the full path and mask as title in colour 5.
        const std::string title = " " + root.string() + "/*.TR8 ";
        const int titleColumn = (57 - static_cast<int>(title.size() - 2)) / 2 + kLeft - 1;
        EXPECT_EQ(term.Text(titleColumn, kFrameTop, static_cast<int>(title.size())), title);
        EXPECT_EQ(term.AttributeAt(titleColumn + 1, kFrameTop), HeadlessTerminal::Attribute(15, 5));
        EXPECT_EQ(term.Text(kLeft - 1, kFrameTop, 1), "╔");
        EXPECT_EQ(term.Text(kFrameRight, kFrameTop, 1), "╗");
        EXPECT_EQ(
            term.Text(kLeft - 1, kFrameBottom, kFrameRight - kLeft + 2), "╚" + [] {
                std::string line;
                for (int i = 0; i < 57; ++i) line += "═";
                return line;
            }() + "╝");
        EXPECT_EQ(Stripped(term.Row(25)),
                  "Esc: annulation   ↑ ↓ ← → PgUp PgDn Home: déplacements   <─┘: validation");
        EXPECT_FALSE(term.CursorVisible());
    });
    term.TypeKeys("{Esc}");
    FilePicker picker;
    EXPECT_EQ(picker.Init(kLeft, kTop, "*.TR8", root.string()), "");
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(PickerTest, EnterReturnsTheEntryWithoutTheDirectoryMark) {
    MakeFile("A.TR8");
    MakeDirectory("ALPHA");
    // A file whose own name starts with the mark's byte keeps it.
    MakeFile(
        "\xFF"
        "X.TR8");
    EXPECT_EQ(PickFile("{Enter}"), "A.TR8");
    // The mark is taken off directories only. Stripping every leading 255 would return a name that
    // does not exist on disk.
    EXPECT_EQ(PickFile("{Right}{Enter}"),
              "\xFF"
              "X.TR8");
    EXPECT_EQ(PickFile("{Right}{Right}{Enter}"), "../");
    EXPECT_EQ(PickFile("{End}{Enter}"), "ALPHA/");
}

TEST_F(PickerTest, PagesOfFortyFourWithScrollMarksOnTheRightCorners) {
    MakeFiftyEntries();
    term.TypeKeys("{Right}{Right}");
    term.Then([&] {
        // Entry 3 chosen: entries 1 to 44, more below, nothing above.
        EXPECT_EQ(EntryShown(term, 1, 0), "F01.TR8");
        EXPECT_EQ(EntryShown(term, 11, 3), "F44.TR8");
        EXPECT_EQ(term.Text(kFrameRight, kFrameBottom, 1), "↓");
        EXPECT_EQ(term.AttributeAt(kFrameRight, kFrameBottom), kHighlight);
        EXPECT_EQ(term.Text(kFrameRight, kFrameTop, 1), "╗");
        EXPECT_EQ(term.AttributeAt(kFrameRight, kFrameTop), kNormal);
    });
    term.TypeKeys("{End}");
    term.Then([&] {
        // Entry 50 chosen: the second page, 45 to 50, the rest of the grid blank.
        EXPECT_EQ(EntryShown(term, 1, 0), "F45.TR8");
        EXPECT_EQ(EntryShown(term, 2, 0), "F49.TR8");
        EXPECT_EQ(EntryShown(term, 2, 1), "../");
        EXPECT_EQ(term.AttributeAt(EntryColumn(1), kTop + 1), kHighlight);
        EXPECT_EQ(Stripped(term.Text(EntryColumn(2) - 1, kTop + 1, 28)), "");
        for (int r = 3; r <= 11; ++r) EXPECT_EQ(Stripped(term.Text(kLeft, kTop - 1 + r, 57)), "");
        EXPECT_EQ(term.Text(kFrameRight, kFrameTop, 1), "↑");
        EXPECT_EQ(term.AttributeAt(kFrameRight, kFrameTop), kHighlight);
        EXPECT_EQ(term.Text(kFrameRight, kFrameBottom, 1), "╝");
        EXPECT_EQ(term.AttributeAt(kFrameRight, kFrameBottom), kNormal);
    });
    term.TypeKeys("{Home}");
    term.Then([&] {
        EXPECT_EQ(EntryShown(term, 1, 0), "F01.TR8");
        EXPECT_EQ(term.AttributeAt(EntryColumn(0), kTop), kHighlight);
        EXPECT_EQ(term.Text(kFrameRight, kFrameTop, 1), "╗");
        EXPECT_EQ(term.Text(kFrameRight, kFrameBottom, 1), "↓");
    });
    EXPECT_EQ(PickFile("{Enter}"), "F01.TR8");
}

TEST_F(PickerTest, MovesStopAtTheEdgesAndPagesKeepTheColumn) {
    MakeFiftyEntries();  // entry n is F<n>.TR8 up to 49; entry 50 is "../"
    struct Case {
        const char* keys;
        const char* chosen;
    };
    // A move by a page is 44 entries. Where that passes an end, it goes to the outermost entry of
    // the same column instead: from 7, 51 does not exist, and 47 is the last in the third column;
    // from 44, 0 does not exist, and 4 is the first in the fourth.
    const Case cases[] = {
        {"{Left}{Up}", "F01.TR8"},                       // nothing before the first
        {"{Right}{Up}", "F02.TR8"},                      // first row
        {"{Down}{Down}{Right}", "F10.TR8"},              // rows of four
        {"{End}{Right}", "../"},                         // nothing after the last
        {"{End}{Down}", "../"},                          // last row
        {"{End}{Left}{Left}{Left}{Down}", "F47.TR8"},    // 47 + 4 is past the end
        {"{PgDn}", "F45.TR8"},                           // 1 + 44
        {"{End}{Left}{Left}{Left}{Left}{PgDn}", "../"},  // 46: to 50, the last row
        {"{Right}{Right}{Right}{Right}{Right}{Right}{PgDn}",
         "F47.TR8"},                        // 7: last row, same column
        {"{End}{PgUp}", "F06.TR8"},         // 50 - 44
        {"{PgDn}{Left}{PgUp}", "F04.TR8"},  // 44: first row, same column
        {"{PgDn}{PgUp}", "F01.TR8"},        // 45 - 44
        {"xD{F10}{Del}{Home}", "F01.TR8"},  // other keys do nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickFile(std::string(c.keys) + "{Enter}"), c.chosen) << c.keys;
    }
}

// The cut with "~" is for the screen. What is returned must be the whole name, since the caller
// joins it to the path to open the file.
TEST_F(PickerTest, LongNamesAreCutOnScreenAndChosenWhole) {
    const std::string longName = "CONFIGURATION_DU_RELAIS_NORD.tr8";
    MakeFile(longName);
    term.Then([&] { EXPECT_EQ(EntryShown(term, 1, 0), "CONFIGURATIO~"); });
    EXPECT_EQ(PickFile("{Enter}"), longName);

    std::string path = root.string();
    term.TypeKeys("{Enter}");
    EXPECT_EQ(ChooseFile("*.TR8", path), longName);
    EXPECT_TRUE(fs::is_regular_file(fs::path(path) / longName));
}

TEST_F(PickerTest, DeepPathsAreCutOnlyInTheTitle) {
    const fs::path deep = fs::path(std::string(40, 'A')) / std::string(40, 'B') / "CONFIGS";
    MakeFile(deep / "NORD.TR8");
    std::string path = (root / deep).string();
    // Makes sure the path really is too long for the title, or the checks for the dots would prove
    // nothing.
    ASSERT_GT(path.size(), 100u);
    term.Then([&] {
        const std::string top = term.Row(kFrameTop);
        EXPECT_NE(top.find(" ...BBBB"), std::string::npos) << top;
        EXPECT_NE(top.find("/CONFIGS/*.TR8 "), std::string::npos) << top;
    });
    term.TypeKeys("{Right}{Enter}");  // up to the B directory, then back into CONFIGS
    term.TypeKeys("{End}{Enter}");
    term.TypeKeys("{Enter}");
    EXPECT_EQ(ChooseFile("*.TR8", path), "NORD.TR8");
    // Going up and down again gives the same text as at the start, without ".." or anything of the
    // shortened title in it.
    EXPECT_EQ(path, (root / deep).string());
    EXPECT_TRUE(fs::is_regular_file(fs::path(path) / "NORD.TR8"));
}

TEST_F(PickerTest, ChooseFileWalksDownAndUpThroughDirectories) {
    MakeFile("A.TR8");
    MakeFile("ALPHA/X.TR8");
    MakeFile("ALPHA/BETA/Y.TR8");
    term.FillWithPattern();
    const terminal::ScreenBuffer before = term.Cells();

    std::string path = root.string() + "/";
    term.TypeKeys("{End}{Enter}");  // ALPHA
    term.Then([&] {
        EXPECT_NE(term.Row(kFrameTop).find(root.string() + "/ALPHA/*.tr8"), std::string::npos)
            << term.Dump();
        EXPECT_EQ(EntryShown(term, 1, 0), "X.TR8");
        EXPECT_EQ(EntryShown(term, 1, 1), "../");
        EXPECT_EQ(EntryShown(term, 1, 2), " BETA/");
    });
    term.TypeKeys("{End}{Enter}");    // BETA
    term.TypeKeys("{Right}{Enter}");  // ..
    term.TypeKeys("{Right}{Enter}");  // .. again, back at the start
    term.Then([&] { EXPECT_EQ(EntryShown(term, 1, 0), "A.TR8"); });
    term.TypeKeys("{Enter}");
    EXPECT_EQ(ChooseFile("*.tr8", path), "A.TR8");
    EXPECT_EQ(path, root.string());
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);

    path = root.string();
    term.TypeKeys("{End}{Enter}");
    term.TypeKeys("{Enter}");
    EXPECT_EQ(ChooseFile("*.TR8", path), "X.TR8");
    EXPECT_EQ(path, root.string() + "/ALPHA");
}

// An empty result means that no file was chosen, but the path has still moved to the last
// directory shown. A caller that wants the old one after Esc has to keep a copy.
TEST_F(PickerTest, ChooseFileEscKeepsTheDirectoryShown) {
    MakeDirectory("ALPHA");
    std::string path = root.string();
    term.TypeKeys("{End}{Enter}");
    term.TypeKeys("{Esc}");
    EXPECT_EQ(ChooseFile("*.TR8", path), "");
    EXPECT_EQ(path, root.string() + "/ALPHA");

    // The empty path is the current directory.
    path.clear();
    term.TypeKeys("{Esc}");
    EXPECT_EQ(ChooseFile("*.TR8", path), "");
    // The empty path comes back filled in with the full path, even though nothing was chosen.
    EXPECT_EQ(path, fs::current_path().string());
}

TEST_F(PickerTest, DirectoryPickerListsDirectoriesAndTellsF10FromEnter) {
    MakeFile("A.TR8");
    MakeDirectory("ZETA");
    MakeDirectory("ALPHA");
    term.Then([&] {
        EXPECT_EQ(EntryShown(term, 1, 0), "../");
        EXPECT_EQ(EntryShown(term, 1, 1), " ALPHA/");
        EXPECT_EQ(EntryShown(term, 1, 2), " ZETA/");
        EXPECT_EQ(EntryShown(term, 1, 3), "");
        EXPECT_NE(term.Row(kFrameTop).find(" " + root.string() + "/ "), std::string::npos)
            << term.Dump();
        EXPECT_EQ(Stripped(term.Row(25)),
                  "↑ ↓ ← → PgUp PgDn Home <─┘: déplacements F10: "
                  "validation Esc: sélection titre");
    });
    term.TypeKeys("{Right}{Enter}");
    DirectoryPicker picker;
    EXPECT_EQ(picker.Init(kLeft, kTop, root.string()), "ALPHA/");
    EXPECT_FALSE(picker.chosenWithF10);

    // After F10 the name has the mark in front, the parent entry as well; a typed D is no F10.
    term.TypeKeys("D{Right}{Right}{F10}");
    EXPECT_EQ(picker.Init(kLeft, kTop, root.string()),
              "\xFF"
              "ZETA/");
    EXPECT_TRUE(picker.chosenWithF10);
    term.TypeKeys("{F10}");
    EXPECT_EQ(picker.Init(kLeft, kTop, root.string()),
              "\xFF"
              "../");
    term.TypeKeys("{Esc}");
    EXPECT_EQ(picker.Init(kLeft, kTop, root.string()), "");
    EXPECT_FALSE(picker.chosenWithF10);
}

TEST_F(PickerTest, ChooseDirectoryEntersOnEnterChoosesOnF10OrTheTitleOnEsc) {
    MakeDirectory("ALPHA/BETA");
    MakeDirectory("ZETA");
    // A directory whose own name starts with the mark's byte is entered, not chosen, by Enter.
    MakeDirectory(
        "\xFF"
        "MARK/INSIDE");
    term.FillWithPattern();
    const terminal::ScreenBuffer before = term.Cells();

    struct Case {
        std::vector<const char*> keys;  // one burst for each picker
        std::string chosen;
    };
    const Case cases[] = {
        {{"{Esc}"}, root.string()},
        {{"{Right}{F10}"}, root.string() + "/ALPHA"},
        {{"{F10}"}, root.parent_path().string()},
        {{"{Right}{Enter}", "{Right}{Enter}", "{Esc}"}, root.string() + "/ALPHA/BETA"},
        {{"{Right}{Enter}", "{Right}{Enter}", "{F10}"}, root.string() + "/ALPHA"},
        {{"{Right}{Right}{Enter}", "{Esc}"}, root.string() + "/ZETA"},
        // It sorts last: the mark, then its own 255.
        {{"{End}{Enter}", "{Right}{F10}"}, root.string() + "/\xFFMARK/INSIDE"},
    };
    for (const Case& c : cases) {
        for (const char* burst : c.keys) term.TypeKeys(burst);
        EXPECT_EQ(ChooseDirectory(root.string()), c.chosen) << c.keys.front();
        EXPECT_TRUE(term.ScriptFinished()) << c.keys.front();
        EXPECT_EQ(term.Cells(), before) << c.keys.front();
    }
}

TEST_F(PickerTest, TheRootHasNoParentEntry) {
    // The root of any system holds sub-directories: the first entry is one of them.
    term.Then([&] {
        // The byte is read directly, since the mark looks like a blank on screen. The character
        // after it must not be a dot, which rules out a marked "../".
        EXPECT_EQ(term.CharAt(EntryColumn(0), kTop), 0xFF);
        EXPECT_NE(term.Text(EntryColumn(0) + 1, kTop, 1), ".");
        // The root's title is a single "/" and not "//", although other directories are shown with
        // a "/" added.
        EXPECT_NE(term.Row(kFrameTop).find("═ / ═"), std::string::npos) << term.Dump();
    });
    term.TypeKeys("{Esc}");
    EXPECT_EQ(ChooseDirectory("/"), "/");
    EXPECT_TRUE(term.ScriptFinished());
}

}  // namespace
}  // namespace tr8::ui

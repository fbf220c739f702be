/*
 * Drives the menu classes with scripted keys on a headless terminal and compares the resulting
 * text, attributes and callback records. A menu's Init draws the menu and handles its keys before
 * it returns, so a test queues its keys and its checks first: TypeKeys adds a burst, and Then adds
 * a closure that runs at that place in the script, with the menu still on the screen. Callbacks
 * append item numbers, counted from 1, to vectors that are compared after Init. The first tests
 * need no screen and check the first-letter search and the bar arithmetic alone. One test puts a
 * byte-counting backend in front of the headless one to limit what a move sends.
 */
#include "ui/menus.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless_terminal.h"
#include "terminal/ncurses_backend.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace tr8::ui {
namespace {

using test::Trimmed;

// The search counts items from 1 and asks for their texts through a callback, hence the i - 1. The
// key goes through uint8_t so that a byte such as '\x82' arrives as 0x82 and not as a negative
// number where char is signed.
int Find(const std::vector<std::string>& items, int current, char key) {
    return FindByFirstLetter(static_cast<int>(items.size()), current,
                             static_cast<std::uint8_t>(key),
                             [&](int i) { return std::string_view(items[i - 1]); });
}

// The search starts behind the current item and wraps round. From item 2, 's' meets item 3 without
// a match and then 4; from item 4 it wraps, passes 1 and stops on 2.
TEST(FirstLetterSearch, GoesToTheNextMatchAfterTheCurrentItemCyclically) {
    const std::vector<std::string> items{"Chargement", "Sauvegarde", "Impression", "Suppression"};
    EXPECT_EQ(Find(items, 1, 's'), 2);
    EXPECT_EQ(Find(items, 2, 's'), 4);
    EXPECT_EQ(Find(items, 4, 'S'), 2);
    EXPECT_EQ(Find(items, 3, 'c'), 1);
    // The current item is found last: its own letter chooses it again.
    EXPECT_EQ(Find(items, 3, 'i'), 3);
    // Since items count from 1, the answer 0 is free to mean that no item matches.
    EXPECT_EQ(Find(items, 1, 'x'), 0);
}

TEST(FirstLetterSearch, OnlyLettersAToZChangeCaseAndEmptyItemsNeverMatch) {
    // The 't' is not a hexadecimal digit, so it ends the first escape: the third item is three
    // bytes long and starts with 0x82.
    const std::vector<std::string> items{"", "1er afficheur", "\x82t\x82", "OUI"};
    EXPECT_EQ(Find(items, 4, '1'), 2);
    EXPECT_EQ(Find(items, 1, '\x82'), 3);
    EXPECT_EQ(Find(items, 1, '\x90'), 0);  // the upper-case form of that letter is not the same
    EXPECT_EQ(Find(items, 2, 'o'), 4);
    // A space finds nothing, not even the empty first item: a text without a first character has
    // nothing to compare.
    EXPECT_EQ(Find(items, 2, ' '), 0);
}

// The 80 - 39 = 41 free columns shared among 5 items give 8 each, the remainder being left at the
// right. Half a spacing stands before the first item, which puts it at column 4 + 1 = 5. An item
// then starts after the texts and the whole spacings before it: item 2 at 5 + 13 + 8 = 26, item 5
// at 5 + 33 + 4 * 8 = 70.
TEST(BarGeometry, TopBarOnEightyColumns) {
    // "Personnalisa.", "Fichier", "EEPROM", "Options", "Sortie": 39 characters.
    const int spacing = BarSpacing(80, 39, 5);
    EXPECT_EQ(spacing, 8);
    EXPECT_EQ(BarItemColumn(1, spacing, 0, 1), 5);
    EXPECT_EQ(BarItemColumn(1, spacing, 13, 2), 26);
    EXPECT_EQ(BarItemColumn(1, spacing, 13 + 7 + 6 + 7, 5), 70);
}

// Screen tests of the menus on the headless terminal.

using test::HeadlessTerminal;
using namespace platform::literals;

// The high digit of an attribute is the background and the low digit the foreground: 1 and 14 give
// 0x1E.
constexpr std::uint8_t kInactive = 0x1E;     // blue / yellow
constexpr std::uint8_t kActive = 0x5E;       // magenta / yellow
constexpr std::uint8_t kFirstLetter = 0x1B;  // blue / light cyan

// A row without its trailing blanks.
class MenuScreenTest : public test::HeadlessTest {
  protected:
    // A member and not a local of OpenFileMenu, because a callback may change a text while the
    // menu is open and the menu has to show the change.
    std::array<std::string, 3> fileItems{"Chargement", "Sauvegarde", "Impression"};
    // Item numbers in the order of the callbacks, so a test checks both which items were chosen
    // and how often.
    std::vector<int> chosen;
    std::vector<int> helped;

    // The answer of the callback decides what follows a choice: true closes the menu, false leaves
    // it open for more keys. With false the script needs an {Esc} to let Init return.
    ItemCallback Record(bool closes) {
        return [this, closes](int i) {
            chosen.push_back(i);
            return closes;
        };
    }
    HelpCallback RecordHelp() {
        return [this](int i) { helped.push_back(i); };
    }
    // Blocks until the menu closes, so the keys must be queued before the call. Column 5 and row 3
    // are the first cell of the first item; the frame lies one cell further out, from (4, 2).
    void OpenFileMenu(ItemCallback onItem) {
        PullDownMenu menu;
        menu.Init(5, 3, fileItems, std::move(onItem), RecordHelp(), &MainMenuColours);
    }
};

TEST_F(MenuScreenTest, PullDownDrawsItsFrameItemsAndHintThenPutsTheScreenBack) {
    // On a blank screen a cell that was not put back could pass unnoticed; the pattern makes the
    // comparison with `before` mean something.
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(4, 2, 12), "┌──────────┐");
        EXPECT_EQ(term.Text(4, 3, 12), "│Chargement│");
        EXPECT_EQ(term.Text(4, 4, 12), "│Sauvegarde│");
        EXPECT_EQ(term.Text(4, 5, 12), "│Impression│");
        EXPECT_EQ(term.Text(4, 6, 12), "└──────────┘");
        EXPECT_NE(term.Text(4, 7, 12), "░░░░░░░░░░░░");  // no shadow on this type
        // The longest text has 10 characters, so items cover columns 5 to 14. The highlight of the
        // current item takes the whole width, its first letter included; the other items show that
        // letter in a colour of its own.
        for (int x = 5; x <= 14; ++x) EXPECT_EQ(term.AttributeAt(x, 3), kActive) << x;
        EXPECT_EQ(term.AttributeAt(5, 4), kFirstLetter);
        for (int x = 6; x <= 14; ++x) EXPECT_EQ(term.AttributeAt(x, 4), kInactive) << x;
        EXPECT_EQ(term.AttributeAt(4, 2), kInactive);
        // The hint has 66 characters, which leaves seven blanks on either side of the 80 columns.
        EXPECT_EQ(term.Row(25),
                  "       F1: aide   Esc: menu précédent ↑ ↓: déplacements   <─┘: validation"
                  "       ");
        EXPECT_FALSE(term.CursorVisible());
    });
    term.TypeKeys("{Esc}");
    OpenFileMenu(Record(true));
    // Esc closes the menu without calling the item callback.
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(term.Cells(), before);
    // Checks queued with Then count only if they ran; a finished script shows that they did.
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(MenuScreenTest, FirstLetterChoosesAtOnceAndAnUnknownLetterDoesNothing) {
    // There is no {Enter} here: 'x' matches nothing and is dropped, then 's' moves to item 2 and
    // chooses it in one step.
    term.TypeKeys("xs");
    OpenFileMenu(Record(true));
    EXPECT_EQ(chosen, (std::vector<int>{2}));
}

TEST_F(MenuScreenTest, TwoItemsWithTheSameLetterAreChosenInTurn) {
    std::array<std::string, 4> items{"Sauvegarde", "Chargement", "Suppression", "Impression"};
    // From item 1 the first 's' finds item 3, the second wraps past 4 to 1, the third finds 3
    // again. The callback answers false, so the menu stays open for all three.
    term.TypeKeys("sss");
    term.Then([&] {
        // The current item is highlighted after each choice.
        EXPECT_EQ(term.AttributeAt(5, 5), kActive);
        // Item i stands on row 2 + i: row 5 is item 3, now current, and row 3 is item 1, back in
        // its normal colours.
        EXPECT_EQ(term.AttributeAt(5, 3), kFirstLetter);
    });
    term.TypeKeys("{Esc}");
    PullDownMenu menu;
    menu.Init(5, 3, items, Record(false), RecordHelp(), &MainMenuColours);
    EXPECT_EQ(chosen, (std::vector<int>{3, 1, 3}));
}

TEST_F(MenuScreenTest, ArrowsWrapRoundBothWays) {
    // Up from item 1 wraps to 3, Down from 3 wraps to 1, and two more Downs reach 3.
    term.TypeKeys("{Up}{Enter}{Down}{Enter}{Down}{Down}{Enter}{Esc}");
    OpenFileMenu(Record(false));
    EXPECT_EQ(chosen, (std::vector<int>{3, 1, 3}));
}

TEST_F(MenuScreenTest, CallbackAnsweringFalseKeepsTheMenuOnTheSameItem) {
    term.TypeKeys("{Down}{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 4, 10), "Sauvegarde");
        EXPECT_EQ(term.AttributeAt(5, 4), kActive);
    });
    term.TypeKeys("{Enter}");
    OpenFileMenu([this](int i) {
        chosen.push_back(i);
        // The size is read after the push, so the first call answers false and the second true,
        // which closes the menu without an {Esc}.
        return chosen.size() == 2;
    });
    EXPECT_EQ(chosen, (std::vector<int>{2, 2}));
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(MenuScreenTest, F1CallsTheHelpWithTheCurrentItemAndTheMenuStays) {
    // The semicolon must do nothing. Its character code, 59, is also the PC scan code of F1, so a
    // menu that mixed up the two would record a third help call.
    term.TypeKeys("{Down}{Down}{F1}{Up}{F1};{Esc}");
    OpenFileMenu(Record(true));
    EXPECT_EQ(helped, (std::vector<int>{3, 2}));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MenuScreenTest, OtherKeysDoNothingAndNeverBeep) {
    // {Enter} comes last to show where the other keys left the menu: still on item 1.
    term.TypeKeys("{Home}{End}{PgDn}{Left}{Tab}{Bksp}{F10}{Enter}");
    OpenFileMenu(Record(true));
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_EQ(term.Bells(), 0);
}

TEST_F(MenuScreenTest, ATextChangedByACallbackShowsAtTheNextRedraw) {
    term.TypeKeys("{Enter}{Down}");
    // The new text has 7 characters in an item 10 wide. The three blanks show that the redraw also
    // wipes the tail of "Chargement".
    term.Then([&] { EXPECT_EQ(term.Text(5, 3, 10), "Lecture   "); });
    term.TypeKeys("{Esc}");
    OpenFileMenu([this](int) {
        fileItems[0] = "Lecture";
        return false;
    });
}

TEST_F(MenuScreenTest, NestedMenuBringsBackTheParentsHintWhenItCloses) {
    std::array<std::string, 2> models{"Mobile TR_8", "Portatif TRX8"};
    std::string parentHint;
    // Taken at the parent's first wait, when its hint is on the row, and compared again once the
    // child has closed.
    term.Then([&] { parentHint = term.Row(25); });
    term.TypeKeys("{Down}{Enter}");
    term.Then([&] { EXPECT_EQ(term.Text(6, 7, 11), "Mobile TR_8"); });
    term.TypeKeys("{Esc}");
    term.Then([&] { EXPECT_EQ(term.Row(25), parentHint); });
    term.TypeKeys("{Esc}");
    PullDownMenu parent;
    parent.Init(
        5, 3, fileItems,
        [&](int) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            // Asked from inside the callback, while the parent's Init is still running: item 2 is
            // current, at column 5 and row 4. The child opens from there at (6, 7), as the check
            // in the script expects.
            parent.ItemPosition(x, y);
            EXPECT_EQ(x, 5);
            EXPECT_EQ(y, 4);
            PullDownMenu child;
            child.Init(static_cast<std::int16_t>(x + 1), static_cast<std::int16_t>(y + 3), models,
                       Record(true), nullptr, &MainMenuColours);
            // The parent stays open after the child has gone; the second {Esc} closes it.
            return false;
        },
        nullptr, &MainMenuColours);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(MenuScreenTest, ShortPullDownHasAShadowAndPutsTheBottomRowBackWhenItReachesIt) {
    std::array<std::string, 3> drives{"A", "B", "C"};
    term.FillWithPattern();
    const auto before = term.Cells();
    // Interior rows 21..23: the frame ends on row 24 and the shadow lies on the hint row.
    term.Then([&] {
        // The items are one character wide, so the frame covers columns 9 to 11 and the shadow
        // adds column 12. On row 25 the shadow starts one column to the right of the frame, at
        // column 10.
        EXPECT_EQ(term.Text(9, 20, 3), "┌─┐");
        EXPECT_EQ(term.Text(9, 22, 4), "│B│░");
        EXPECT_EQ(term.Text(9, 24, 4), "└─┘░");
        EXPECT_EQ(term.Text(10, 25, 3), "░░░");
    });
    term.TypeKeys("c");
    ShortPullDownMenu menu;
    menu.Init(10, 21, drives, Record(true), RecordHelp(), &MainMenuColours);
    EXPECT_EQ(chosen, (std::vector<int>{3}));
    // The comparison takes in row 25, where the shadow was, as well as the cells under the frame.
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(MenuScreenTest, PickListHasItsOwnHintAndIgnoresF1) {
    std::array<std::string, 2> yesNo{"OUI", "NON"};
    term.Then([&] {
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "             Esc: annulation   ↑ ↓: déplacements   <─┘: validation");
        EXPECT_EQ(term.Text(20, 11, 5), "│OUI│");
        EXPECT_EQ(term.AttributeAt(21, 12), 0x2B);  // first letter on green
    });
    // If F1 had any effect on the position, Down followed by Enter would not give item 2. Init
    // takes no help callback for this type.
    term.TypeKeys("{F1}{Down}{Enter}");
    PickList list;
    list.Init(21, 11, yesNo, Record(true), &YesNoColours);
    EXPECT_EQ(chosen, (std::vector<int>{2}));
}

// Runs a menu bar over five items. The bar is a member so that the queued checks can read its
// spacing and current item while Init is still running.
class MenuBarTest : public MenuScreenTest {
  protected:
    std::array<std::string, 5> top{"Personnalisa.", "Fichier", "EEPROM", "Options", "Sortie"};
    // Screen column and row of the item at the moment it was chosen, one pair for each entry of
    // `chosen`.
    std::vector<std::pair<int, int>> positions;
    MenuBar bar;

    void RunBar() {
        bar.Init(
            top,
            [this](int i) {
                std::int16_t x = 0;
                std::int16_t y = 0;
                bar.ItemPosition(x, y);
                positions.emplace_back(x, y);
                chosen.push_back(i);
                // Item 5 alone closes the bar, and Esc does not, so a script for RunBar has to end
                // by choosing that item.
                return i == 5;
            },
            RecordHelp(), &MainMenuColours);
    }
};

TEST_F(MenuBarTest, ItemsShareTheEightyColumnsWithSpacingEight) {
    term.Then([&] {
        EXPECT_EQ(bar.spacing, 8);
        EXPECT_EQ(term.Row(1),
                  "    Personnalisa.        Fichier        EEPROM        Options        Sortie"
                  "     ");
        // Half of the spacing of 8 lies before the first item and keeps the normal colour: the
        // highlight covers the text, not the gap.
        for (int x = 1; x <= 4; ++x) EXPECT_EQ(term.AttributeAt(x, 1), kInactive);
        for (int x = 5; x <= 17; ++x) EXPECT_EQ(term.AttributeAt(x, 1), kActive) << x;
        EXPECT_EQ(term.AttributeAt(26, 1), kFirstLetter);
        EXPECT_EQ(term.AttributeAt(27, 1), kInactive);
        EXPECT_EQ(term.AttributeAt(80, 1), kInactive);
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "                 F1: aide   ← →: déplacements   <─┘: validation");
    });
    // Right goes to item 2, chosen at column 26. Left twice goes to 1 and wraps to 5, chosen at
    // column 70.
    term.TypeKeys("{Right}{Enter}{Left}{Left}{Enter}");
    RunBar();
    EXPECT_EQ(chosen, (std::vector<int>{2, 5}));
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{26, 1}, {70, 1}}));
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(MenuBarTest, EscDoesNothingAndF1HelpsWithTheBarStaying) {
    // Esc, Up and Down leave the position alone: the two Rights lead to item 3, where F1 is
    // pressed, and three Lefts go by 2 and 1 to 5.
    term.TypeKeys("{Esc}{Right}{Right}{F1}{Esc}{Up}{Down}");
    term.Then([&] { EXPECT_EQ(term.AttributeAt(41, 1), kActive); });  // "EEPROM"
    term.TypeKeys("{Left}{Left}{Left}{Enter}");
    RunBar();
    EXPECT_EQ(helped, (std::vector<int>{3}));
    EXPECT_EQ(chosen, (std::vector<int>{5}));
}

TEST_F(MenuBarTest, ItemsThatFillTheRowExactlyDoNotScrollIt) {
    // Five texts of 15 and one of 5 make exactly 80 characters. The last 'f' lands in column 80,
    // where plain console output would wrap to the next row.
    std::array<std::string, 6> full{std::string(15, 'a'), std::string(15, 'b'),
                                    std::string(15, 'c'), std::string(15, 'd'),
                                    std::string(15, 'e'), std::string(5, 'f')};
    term.Then([&] {
        EXPECT_EQ(bar.spacing, 0);
        EXPECT_EQ(term.Text(1, 1, 3), "aaa");
        EXPECT_EQ(term.Text(76, 1, 5), "fffff");
    });
    term.TypeKeys("f");
    bar.Init(full, Record(true), nullptr, &MainMenuColours);
    EXPECT_EQ(chosen, (std::vector<int>{6}));
}

// Keys from the headless script, the grid shown by the real terminal backend into a scratch
// file: each presented frame's byte count is what the terminal would have received.
class MeasuringBackend final : public terminal::Backend {
  public:
    // mkstemp replaces the X characters in place, so the path is copied after the call. A failure
    // to make the file or the pipe returns early with no terminal, and Open() then answers false.
    explicit MeasuringBackend(terminal::HeadlessBackend& keys) : keys_(keys) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tr8-menu-output-XXXXXX").string();
        output_ = ::mkstemp(pattern.data());
        path_ = pattern;
        if (output_ < 0 || ::pipe(input_) != 0) return;
        ::setenv("COLUMNS", "80", 1);
        ::setenv("LINES", "25", 1);
        // The terminal gets the read end of a pipe that nothing writes to, so no key can come from
        // there. COLUMNS and LINES are set before this because a plain file has no window size to
        // ask for.
        terminal_ = terminal::MakeNcursesBackend({input_[0], output_, "xterm-256color"});
        // A true answer means that the terminal did not open; dropping it makes Open() below
        // answer false.
        if (terminal_->Open()) terminal_.reset();
    }
    // The terminal closes while its descriptors are still open, and only then are these closed and
    // the file removed. A descriptor that was never obtained is still -1 and is passed over.
    ~MeasuringBackend() override {
        if (terminal_) terminal_->Close();
        for (const int fd : {output_, input_[0], input_[1]}) {
            if (fd >= 0) ::close(fd);
        }
        if (!path_.empty()) std::filesystem::remove(path_);
        ::unsetenv("COLUMNS");
        ::unsetenv("LINES");
    }
    bool Open() const { return terminal_ != nullptr; }

    // Shows the same grid twice: to the headless backend, whose record the checks read, and to the
    // real one, whose output is measured as the growth of the file. Needs Open() to be true, as
    // terminal_ is used without a test.
    void Present(const terminal::Screen& screen, const terminal::CursorState& cursor) override {
        keys_.Present(screen, cursor);
        const std::size_t before = Size();
        terminal_->Present(screen, cursor);
        frames.push_back(Size() - before);
    }
    // Waits go to the headless backend, as does the clock, so keys and time both come from the
    // script.
    terminal::WaitResult WaitKey(int timeoutMs, int extraFd, terminal::Key& key) override {
        return keys_.WaitKey(timeoutMs, extraFd, key);
    }
    void Bell() override { keys_.Bell(); }
    bool Tone(int hz) override { return keys_.Tone(hz); }
    platform::Clock& GetClock() override { return keys_.GetClock(); }
    bool Monochrome() const override { return false; }

    // Bytes written for each call of Present, in order.
    std::vector<std::size_t> frames;

  private:
    // Asks the descriptor for the file size, so bytes count once they have been written to it.
    // Answers 0 if the call fails.
    std::size_t Size() const {
        struct stat status {};
        return ::fstat(output_, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
    }

    terminal::HeadlessBackend& keys_;
    std::unique_ptr<terminal::TerminalBackend> terminal_;
    std::string path_;
    int output_ = -1;
    int input_[2] = {-1, -1};
};

TEST_F(MenuBarTest, EachMoveSendsAtMost200BytesToTheTerminal) {
    MeasuringBackend measuring(term.Backend());
    // Checked before the backend is installed: a test that stops here leaves the headless one in
    // place.
    ASSERT_TRUE(measuring.Open());
    terminal::SetBackend(&measuring);
    std::array<std::string, 6> personalisation{
        "Canaux",    std::string("Appel sélectif"_cp),  std::string("Fonctionnalités"_cp),
        "Afficheur", std::string("Choix du modèle"_cp), std::string("Numéro de série"_cp)};
    std::size_t menuOpened = 0;
    std::size_t menuClosed = 0;
    // Each key its own burst, so that the grid is shown after each.
    for (const char* key : {"{Right}", "{Right}", "{Left}", "{Left}", "{Enter}", "{Down}", "{Down}",
                            "{Down}", "{Up}", "{Up}", "{Up}", "{Esc}", "{Left}"}) {
        term.TypeKeys(key);
    }
    // The bar was back on item 1 when the menu closed, and one Left wraps to 5.
    term.Then([&] { EXPECT_EQ(bar.Current(), 5); });
    term.TypeKeys("{Enter}");
    bar.Init(
        top,
        [&](int i) {
            if (i == 5) return true;
            // The number of frames so far is the index of the next one, so these two variables
            // name the frames in which the menu appears and disappears. The loop below excuses
            // both from the limit.
            menuOpened = measuring.frames.size();
            PullDownMenu menu;
            menu.Init(7, 3, personalisation, nullptr, nullptr, &MainMenuColours);
            menuClosed = measuring.frames.size();
            return false;
        },
        nullptr, &MainMenuColours);
    // Put back before the assertion that can end the test, since `measuring` is a local that is
    // destroyed on return.
    terminal::SetBackend(&term.Backend());
    ASSERT_EQ(measuring.frames.size(), 15u);
    // All the byte counts go into the failure message, so that a large frame can be seen among its
    // neighbours.
    std::string shown;
    for (const std::size_t bytes : measuring.frames) shown += std::to_string(bytes) + " ";
    for (std::size_t i = 1; i < measuring.frames.size(); ++i) {
        // Opening the menu draws it whole, and closing it puts back what it covered.
        if (i == menuOpened || i == menuClosed) continue;
        EXPECT_LE(measuring.frames[i], 200u) << "frame " << i << " of " << shown;
    }
}

// An empty bar leaves no item to share the columns among, and 6 texts of 15 characters need 90 of
// the 80 columns. The terminal is built inside the statement because EXPECT_EXIT runs it in a
// child process that ends there.
TEST(MenuBarDeathTest, NoItemOrItemsWiderThanTheRowAreRunTimeError200) {
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            MenuBar bar;
            bar.Init({}, nullptr, nullptr, &MainMenuColours);
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            const std::vector<std::string> wide(6, std::string(15, 'x'));
            MenuBar bar;
            bar.Init(wide, nullptr, nullptr, &MainMenuColours);
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
}

// A menu of entries: each entry's action runs on the context, F1 shows each entry's topic and
// nothing on an entry without one, and the menu looks as the same texts given alone.
struct EntryLog {
    std::vector<std::string> done;
};

// The answer of an action has the meaning of an item callback's: "Chargement" leaves the menu
// open, "Impression" closes it. The middle entry has neither action nor topic. The lambdas capture
// nothing; what they work on comes in as the argument.
const std::array<MenuEntry<EntryLog>, 3> kEntries{{
    {"Chargement",
     [](EntryLog& log) {
         log.done.emplace_back("load");
         return false;
     },
     "*CHARGEMENT"},
    {"Sauvegarde", nullptr, {}},
    {"Impression",
     [](EntryLog& log) {
         log.done.emplace_back("print");
         return true;
     },
     "*IMPRESSION"},
}};

TEST_F(MenuScreenTest, EntriesRunTheirActionsAndShowTheirTopics) {
    EntryLog log;
    std::vector<std::string> topics;
    terminal::ScreenBuffer ofTexts;
    // The menu of plain texts is opened first and its grid kept, as the picture that the menu of
    // entries must match cell for cell.
    term.Then([&] { ofTexts = term.Cells(); });
    term.TypeKeys("{Esc}");
    OpenFileMenu(Record(true));

    term.Then([&] { EXPECT_EQ(term.Cells(), ofTexts); });
    // F1 shows the first topic, and 'C' runs its action, which keeps the menu open. On the second
    // entry neither F1 nor Enter has any effect. On the third, F1 shows the topic, and Enter runs
    // the action that closes.
    term.TypeKeys("{F1}C{Down}{F1}{Enter}{Down}{F1}{Enter}");
    PullDownMenu menu;
    menu.Init(
        5, 3, MenuEntries<EntryLog>(kEntries), log,
        [&](std::string_view topic) { topics.emplace_back(topic); }, &MainMenuColours);
    EXPECT_TRUE(term.ScriptFinished());
    // "Sauvegarde" has no action: the menu stays; "Impression" closes it.
    EXPECT_EQ(log.done, (std::vector<std::string>{"load", "print"}));
    EXPECT_EQ(topics, (std::vector<std::string>{"*CHARGEMENT", "*IMPRESSION"}));

    std::vector<std::string_view> listed;
    // The entry with an empty topic is left out, so three entries give two topics.
    AddTopics(listed, MenuEntries<EntryLog>(kEntries));
    EXPECT_EQ(listed, (std::vector<std::string_view>{"*CHARGEMENT", "*IMPRESSION"}));
}

TEST_F(MenuScreenTest, ABarOfEntriesClosesOnlyByAnAction) {
    EntryLog log;
    std::vector<std::string> topics;
    // Esc is ignored by the bar, F1 on the second entry finds no topic, and Enter on the third
    // runs the action whose true answer closes the bar.
    term.TypeKeys("{Esc}{Right}{F1}{Right}{F1}{Enter}");
    MenuBar bar;
    bar.Init(
        MenuEntries<EntryLog>(kEntries), log,
        [&](std::string_view topic) { topics.emplace_back(topic); }, &MainMenuColours);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(log.done, (std::vector<std::string>{"print"}));
    EXPECT_EQ(topics, (std::vector<std::string>{"*IMPRESSION"}));
}

}  // namespace
}  // namespace tr8::ui

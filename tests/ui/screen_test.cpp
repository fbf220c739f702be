/*
 * Checks screen modes, output areas, cursor shapes, blank strings and keyboard flushing against a
 * headless terminal. Death tests and mode tests build a terminal of their own, for the mode they
 * need; the others use the one of the HeadlessTest fixture. Output areas are given in screen
 * coordinates, while GotoXY and WhereX count from the corner of the area, so the expected
 * positions are often the sum of the two.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include "support/headless_terminal.h"
#include "terminal/console.h"
#include "terminal/terminal.h"

using namespace tr8;
using tr8::test::HeadlessTerminal;
using tr8::test::HeadlessTest;

TEST(ScreenMode, ModesGiveTheirGridSizes) {
    struct Case {
        std::uint16_t mode;
        int columns, rows;
    };
    const Case cases[] = {
        {3, 80, 25},
        {7, 80, 25},
        {1, 40, 25},
        {3 + 256, 80, 50},
        {ui::kMode132x25, 132, 25},
        {ui::kMode132x43, 132, 43},
        {ui::kMode80x28, 80, 28},
    };
    // A new terminal for each mode starts with the whole grid as its output area. Adding 256 to
    // mode 3 keeps the 80 columns and doubles the 25 rows.
    for (const Case& c : cases) {
        HeadlessTerminal term(c.mode);
        EXPECT_EQ(ui::ScreenColumns(), c.columns) << c.mode;
        EXPECT_EQ(ui::ScreenRows(), c.rows) << c.mode;
        EXPECT_EQ(terminal::TheScreen().Columns(), c.columns);
        EXPECT_EQ(terminal::TheScreen().Rows(), c.rows);
        EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{1, 1, c.columns, c.rows}));
        EXPECT_EQ(ui::CurrentScreenMode(), c.mode);
    }
}

TEST(ScreenModeDeathTest, UnknownExtendedModeIsRunTimeError200) {
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            ui::SetScreenMode(0x40);
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
}

// Column 133 lies past the 132 of the grid, and in the second case the left edge 5 is beyond the
// right edge 4.
TEST(ScreenModeDeathTest, BadOutputAreaInAnExtendedModeIsRunTimeError200) {
    EXPECT_EXIT(
        {
            HeadlessTerminal term(ui::kMode132x25);
            ui::SetOutputArea(1, 1, 133, 25);
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
    EXPECT_EXIT(
        {
            HeadlessTerminal term(ui::kMode80x28);
            ui::SetOutputArea(5, 1, 4, 3);
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
}

TEST(ScreenMode, OutputAreaInAnExtendedModeReachesTheWholeGrid) {
    HeadlessTerminal term(ui::kMode132x43);
    ui::SetOutputArea(100, 30, 132, 43);
    EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{100, 30, 132, 43}));
    // Setting an area also moves the cursor to its top left corner.
    EXPECT_EQ(term.CursorColumn(), 100);
    EXPECT_EQ(term.CursorRow(), 30);
}

TEST_F(HeadlessTest, BadOutputAreaInTheStandardModeIsIgnored) {
    ui::SetOutputArea(5, 5, 20, 10);
    // Column 81 does not exist here, so the call changes nothing and the area set just before
    // remains.
    ui::SetOutputArea(1, 1, 81, 25);
    EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{5, 5, 20, 10}));
}

TEST_F(HeadlessTest, ABusyStepIsRunWithTheScreenShownAndTheKeysTypedMeanwhileDropped) {
    terminal::Write("Sauvegarde en cours");
    term.TypeKeys("ab");
    // Both letters come in one burst, so reading 'a' leaves 'b' waiting.
    EXPECT_EQ(terminal::ReadKey(), 'a');  // "b" is typed ahead of the step
    const int result = ui::WhileBusy([&] {
        // What the user sees while the step runs is the screen as it stands.
        EXPECT_EQ(term.Backend().Presented().At(1, 1).character, 'S');
        term.TypeWhileBusy("abc{Enter}");
        return 7;
    });
    EXPECT_EQ(result, 7);
    // 'b' was typed before the step and survives; the keys typed during it are gone. The step's
    // result is passed through, and a step without a result is accepted too.
    EXPECT_EQ(terminal::ReadKey(), 'b');
    EXPECT_FALSE(terminal::KeyPressed());
    ui::WhileBusy([] {});
}

TEST_F(HeadlessTest, ClearLineBlanksTheRowOfTheAreaFromItsFirstColumn) {
    term.FillWithPattern();
    ui::SetOutputArea(11, 5, 20, 8);
    terminal::SetTextAttr(0x2F);
    // Row 3 of an area that starts on row 5 is screen row 7. The whole width is blanked although
    // the cursor is at column 6.
    terminal::GotoXY(6, 3);
    ui::ClearLine();
    EXPECT_EQ(term.Text(11, 7, 10), "          ");
    EXPECT_EQ(term.AttributeAt(20, 7), 0x2F);
    EXPECT_NE(term.CharAt(10, 7), ' ');
    EXPECT_NE(term.CharAt(21, 7), ' ');
    EXPECT_EQ(terminal::WhereX(), 1);
}

TEST_F(HeadlessTest, CursorShapeHideAndShow) {
    EXPECT_TRUE(term.CursorVisible());
    ui::HideCursor();
    EXPECT_EQ(ui::GetCursorShape(), 0x2000);
    EXPECT_FALSE(term.CursorVisible());
    ui::ShowCursor();
    EXPECT_EQ(ui::GetCursorShape(), 0x0607);
    // ShowCursor brings back the last saved shape, so after SaveCursor it gives 0x0007 and no
    // longer 0x0607.
    ui::SetCursorShape(0x0007);
    ui::SaveCursor();
    ui::HideCursor();
    ui::ShowCursor();
    EXPECT_EQ(ui::GetCursorShape(), 0x0007);
    // The backend is told before each wait.
    ui::HideCursor();
    terminal::Delay(1);
    EXPECT_FALSE(term.Backend().PresentedCursor().visible);
}

TEST_F(HeadlessTest, SpacesIsCutTo255) {
    EXPECT_EQ(ui::Spaces(0), "");
    EXPECT_EQ(ui::Spaces(-4), "");
    EXPECT_EQ(ui::Spaces(3), "   ");
    EXPECT_EQ(ui::Spaces(300).size(), 255u);
}

TEST_F(HeadlessTest, FlushKeyboardDiscardsTheTypingItFindsAndKeepsWhatComesAfter) {
    term.TypeKeys("abc");
    term.TypeKeys("x");
    ASSERT_TRUE(terminal::WaitForKey(-1));  // the first burst arrives
    const std::int64_t start = term.NowMs();
    ui::FlushKeyboard();
    // The flush goes on for at least 100 ms on the terminal's clock to catch the rest of a burst,
    // yet leaves the next burst, 'x', to be read.
    EXPECT_GE(term.NowMs() - start, 100);
    EXPECT_EQ(terminal::ReadKey(), 'x');
    EXPECT_TRUE(term.ScriptFinished());
}

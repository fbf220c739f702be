/*
 * Opens windows and message lines on a headless terminal and compares the grid, the output area,
 * the cursor and the colours with what is expected. Opening a window saves the cells it will
 * cover, frame and shadow included, draws it, and makes its interior the output area; Done puts
 * the saved cells back. Most tests therefore fill the screen with a pattern, keep a copy, and
 * compare at the end. Overlapping windows must close in the reverse of their opening order,
 * because each one saved what the earlier ones had drawn. Geometry and text that do not fit end
 * the program with a run-time error, which the death tests check by exit code.
 */
#include "ui/window.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_terminal.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/hints.h"

using namespace tr8;
using namespace tr8::platform::literals;
using namespace std::string_literals;
using tr8::test::HeadlessTerminal;
using tr8::test::HeadlessTest;

namespace {

// Every cell of the grid outside the rectangle (x1, y1)-(x2, y2) is as in `before`.
void ExpectUntouchedOutside(const HeadlessTerminal& term, const terminal::ScreenBuffer& before,
                            int x1, int y1, int x2, int y2) {
    // A failed ASSERT_EQ leaves this helper only, so one wrong cell gives one message and the
    // calling test goes on.
    const terminal::ScreenBuffer now = term.Cells();
    const int columns = ui::ScreenColumns();
    for (int y = 1; y <= ui::ScreenRows(); ++y) {
        for (int x = 1; x <= columns; ++x) {
            if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
            // Cells are stored row by row from 0, while coordinates count from 1: on 80 columns,
            // (12, 1) is cell 11 and (1, 6) is cell 400.
            const auto i = static_cast<std::size_t>((y - 1) * columns + (x - 1));
            ASSERT_EQ(now[i], before[i]) << "cell (" << x << ", " << y << ")";
        }
    }
}

constexpr std::uint8_t kBlueOnGrey = 0x71;  // background 15 shows as 7

}  // namespace

TEST_F(HeadlessTest, FramedWindowDrawsAndSavesTheFrameRectangle) {
    term.FillWithPattern();
    const auto before = term.Cells();
    // The coordinates are those of the interior. The frame lies one cell further out on every
    // side, so (2, 2)-(10, 4) covers (1, 1)-(11, 5), and 11 * 5 = 55 cells are saved.
    ui::Window window(2, 2, 10, 4, {.frame = ui::Frame::Single, .colours = {15, 1}});

    EXPECT_EQ(window.frameTopLeft.x, 1);
    EXPECT_EQ(window.frameTopLeft.y, 1);
    EXPECT_EQ(window.frameBottomRight.x, 11);
    EXPECT_EQ(window.frameBottomRight.y, 5);
    EXPECT_EQ(window.savedBackground.size(), 11u * 5u);
    EXPECT_EQ(term.Text(1, 1, 11), "┌─────────┐");
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(term.Text(1, y, 11), "│         │") << y;
    EXPECT_EQ(term.Text(1, 5, 11), "└─────────┘");
    for (int y = 1; y <= 5; ++y) {
        for (int x = 1; x <= 11; ++x) EXPECT_EQ(term.AttributeAt(x, y), kBlueOnGrey);
    }
    ExpectUntouchedOutside(term, before, 1, 1, 11, 5);

    // The interior is the output area, cursor at its corner, the window's colours current.
    EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{2, 2, 10, 4}));
    EXPECT_EQ(term.CursorColumn(), 2);
    EXPECT_EQ(term.CursorRow(), 2);
    EXPECT_EQ(terminal::TextAttr(), kBlueOnGrey);

    window.Done();
    EXPECT_EQ(term.Cells(), before);
    // Done closes the window at once; the destructor that runs later finds it closed.
    EXPECT_FALSE(window.isOpen);
}

TEST_F(HeadlessTest, ShadowedWindowShadesOneColumnRightAndOneRowBelow) {
    term.FillWithPattern();
    const auto before = term.Cells();
    ui::Window window(2, 2, 10, 4,
                      {.frame = ui::Frame::Double, .shadow = true, .colours = {1, 14}});

    // The shadow belongs to the frame rectangle: the border ends at (11, 5), the shadow at (12,
    // 6). Saving 12 * 6 cells is what lets Done remove the shadow as well.
    EXPECT_EQ(window.frameBottomRight.x, 12);
    EXPECT_EQ(window.frameBottomRight.y, 6);
    EXPECT_EQ(window.savedBackground.size(), 12u * 6u);
    EXPECT_EQ(term.Text(1, 1, 11), "╔═════════╗");
    EXPECT_EQ(term.Text(1, 3, 12), "║         ║░");
    EXPECT_EQ(term.Text(1, 5, 12), "╚═════════╝░");
    EXPECT_EQ(term.Text(2, 6, 11), "░░░░░░░░░░░");
    // 176 is the light shade in code page 437, which Text shows as "░".
    for (int y = 2; y <= 6; ++y) EXPECT_EQ(term.CharAt(12, y), 176) << y;
    // The two cells the shadow leaves out keep what was there.
    EXPECT_EQ(term.Cells()[11], before[11]);          // (12, 1)
    EXPECT_EQ(term.Cells()[5 * 80], before[5 * 80]);  // (1, 6)
    // The shade keeps the frame's colours.
    EXPECT_EQ(term.AttributeAt(12, 3), 0x1E);
    EXPECT_EQ(term.AttributeAt(5, 6), 0x1E);
    ExpectUntouchedOutside(term, before, 1, 1, 12, 6);

    window.Done();
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, UnframedWindowCoversOnlyItsInterior) {
    term.FillWithPattern();
    const auto before = term.Cells();
    // Without a frame the frame rectangle is the interior itself, so a window may start at column
    // 1 and fill a row up to its last column.
    ui::Window window(1, 1, 80, 1, {.colours = {3, 0}});
    EXPECT_EQ(window.frameTopLeft.x, 1);
    EXPECT_EQ(window.frameBottomRight.x, 80);
    EXPECT_EQ(window.frameBottomRight.y, 1);
    EXPECT_EQ(term.Row(1), std::string(80, ' '));
    EXPECT_EQ(term.AttributeAt(80, 1), 0x30);
    ExpectUntouchedOutside(term, before, 1, 1, 80, 1);
    window.Done();
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, WindowWithoutSaveLeavesItsImageOnClose) {
    ui::Window window(5, 5, 9, 6,
                      {.frame = ui::Frame::Single, .saveUnder = false, .colours = {1, 14}});
    const auto drawn = term.Cells();
    window.Done();
    EXPECT_EQ(term.Cells(), drawn);
    EXPECT_FALSE(window.hasSavedBackground);
}

TEST_F(HeadlessTest, NestedWindowsClosedInReverseOrderPutEveryCellBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    ui::Window outer(3, 3, 40, 12,
                     {.frame = ui::Frame::Double, .shadow = true, .colours = {1, 14}});
    outer.SetTitle("dehors");
    terminal::Write("texte dans la fenêtre"_cp);
    // The state that closing the inner window must bring back: it overlaps the outer one, so part
    // of what it saves is the outer frame, shadow and text.
    const auto withOuter = term.Cells();
    {
        ui::Window inner(10, 8, 60, 20,
                         {.frame = ui::Frame::Single, .shadow = true, .colours = {2, 15}});
        inner.SetFooter("pied");
        terminal::Write("dedans");
        ui::MessageLine hint(ui::kPickListHint);
        // The hint closes before the window that was opened ahead of it, as the reverse order
        // asks.
        hint.Done();
        inner.Done();
    }
    EXPECT_EQ(term.Cells(), withOuter);
    outer.Done();
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, SecondDoneRestoresNothing) {
    term.FillWithPattern();
    const auto before = term.Cells();
    ui::Window window(20, 5, 30, 8, {.frame = ui::Frame::Single, .colours = {1, 14}});
    window.Done();
    EXPECT_EQ(term.Cells(), before);
    ui::Window other(20, 5, 30, 8,
                     {.frame = ui::Frame::Double, .saveUnder = false, .colours = {4, 15}});
    const auto withOther = term.Cells();
    // The closed window still has the coordinates that `other` now occupies. A second restore
    // would paint the old pattern over it.
    window.Done();
    EXPECT_EQ(term.Cells(), withOther);
}

TEST_F(HeadlessTest, PutWritesWithinTheInteriorAndNeverScrollsIt) {
    term.FillWithPattern();
    const auto before = term.Cells();
    // Interior (11, 6)-(16, 8), six columns and three rows; the frame around it.
    ui::Window window(11, 6, 16, 8, {.frame = ui::Frame::Single, .colours = {1, 14}});
    // A cursor position and a colour unlike those of a new window, so that the checks at the end
    // can tell whether Put gives them back.
    terminal::GotoXY(3, 2);
    terminal::TextColor(4);
    const std::uint8_t callerAttribute = terminal::TextAttr();
    const ui::ColourPair highlight{5, 14};
    struct Case {
        const char* what;
        int column, row;
        std::string text;
        int shownFrom;      // screen column of the first cell written, 0: none
        std::string shown;  // what the interior row shows from there
    };
    // Interior column 1 is screen column 11 and interior row 1 is screen row 6. "defghi" from
    // column 4 has room for three characters, which start at column 14. From column -1 the two
    // dots fall on columns -1 and 0 and are dropped, so 'A' lands on column 1.
    const Case cases[] = {
        {"inside", 2, 1, "abc", 12, "abc"},
        {"cut at the right edge", 4, 2, "defghi", 14, "def"},
        {"into the last cell of the last row", 1, 3, "uvwxyz", 11, "uvwxyz"},
        {"cut at the left edge", -1, 1, "..ABC", 11, "ABC"},
        {"control bytes are characters", 5, 2, "\n\r", 15, "\n\r"},
        {"above the interior", 1, 0, "no", 0, ""},
        {"below the interior", 1, 4, "no", 0, ""},
    };
    for (const Case& c : cases) {
        window.Put(c.column, c.row, c.text, highlight);
        // Interior rows 0 and 4 are the rows of the frame. Nothing may be written there, which the
        // frame checks after the loop confirm.
        if (c.shownFrom == 0) continue;
        const int screenRow = 5 + c.row;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const int column = c.shownFrom + static_cast<int>(i);
            // The cell codes are compared, not the text, since a line feed or carriage return has
            // to be stored as a character and must not move the cursor.
            EXPECT_EQ(term.CharAt(column, screenRow), static_cast<std::uint8_t>(c.shown[i]))
                << c.what;
            EXPECT_EQ(term.AttributeAt(column, screenRow), 0x5E) << c.what;
        }
    }
    // The frame and everything outside it stand; the last row was not scrolled up.
    EXPECT_EQ(term.Text(10, 5, 8), "┌──────┐");
    EXPECT_EQ(term.Text(10, 9, 8), "└──────┘");
    EXPECT_EQ(term.Text(11, 8, 6), "uvwxyz");
    ExpectUntouchedOutside(term, before, 10, 5, 17, 9);
    // Cursor and colours are the caller's.
    EXPECT_EQ(terminal::WhereX(), 3);
    EXPECT_EQ(terminal::WhereY(), 2);
    EXPECT_EQ(terminal::TextAttr(), callerAttribute);

    // A row put whole leaves none of what the row showed, in the window's colours.
    window.PutRow(3, "ab");
    EXPECT_EQ(term.Text(11, 8, 6), "ab    ");
    EXPECT_EQ(term.AttributeAt(16, 8), 0x1E);
    // The row is cut after six characters, the last of them a blank. Code 179, the vertical line,
    // is still in the column to the right, so the border was not overwritten.
    window.PutRow(2, "a row longer than the window");
    EXPECT_EQ(term.Text(11, 7, 6), "a row ");
    EXPECT_EQ(term.CharAt(17, 7), 179);
}

TEST_F(HeadlessTest, WindowWriterRunsTextOnWithoutWrappingOrScrolling) {
    ui::Window window(11, 6, 16, 7, {.frame = ui::Frame::Single, .colours = {1, 14}});
    // Fills the row so that anything ClearToEnd fails to blank would show as an 'x'.
    window.Put(1, 1, "xxxxxx");
    ui::WindowWriter out(window);
    out.Write("ab");
    out.Write("c", {5, 14});
    // Blanks columns 4 to 6 but leaves the writing position at 4, where the 'd' then goes.
    out.ClearToEnd();
    out.Write("d");
    out.NewLine();
    // The last row, written past its last cell: cut there, the row above stays.
    out.Write("efghijkl");
    EXPECT_EQ(term.Text(11, 6, 6), "abcd  ");
    EXPECT_EQ(term.AttributeAt(13, 6), 0x5E);
    EXPECT_EQ(term.AttributeAt(14, 6), 0x1E);
    // Of the eight characters six fit. The other two neither wrap nor scroll, and the writer stays
    // on row 2.
    EXPECT_EQ(term.Text(11, 7, 6), "efghij");
    EXPECT_EQ(term.Text(10, 8, 8), "└──────┘");
    EXPECT_EQ(out.Row(), 2);
}

TEST_F(HeadlessTest, ClearAndPromptWorkInTheirWindowWhateverIsActive) {
    ui::Window box(5, 3, 20, 4, {.frame = ui::Frame::Single, .colours = {15, 1}});
    box.Put(1, 1, "old text on row1");
    box.Put(1, 2, "old text on row2");
    // Opened last, so its interior is the output area when Prompt is called on the other window.
    ui::Window other(40, 10, 50, 10, {.colours = {0, 7}});

    box.Prompt("Valeur : ");
    EXPECT_EQ(term.Text(5, 3, 16), "Valeur :        ");
    EXPECT_EQ(term.Text(5, 4, 16), "old text on row2");
    for (int x = 5; x <= 20; ++x) EXPECT_EQ(term.AttributeAt(x, 3), kBlueOnGrey) << x;
    // What is typed next appears right after the prompt, in the box's colours.
    EXPECT_EQ(term.CursorColumn(), 14);
    EXPECT_EQ(term.CursorRow(), 3);
    EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{5, 3, 20, 4}));
    EXPECT_EQ(terminal::TextAttr(), kBlueOnGrey);

    // Makes the other window active again, so that Clear too has to select the area and the
    // colours of its own window.
    other.Activate();
    box.Clear();
    for (int y = 3; y <= 4; ++y) {
        EXPECT_EQ(term.Text(5, y, 16), std::string(16, ' ')) << y;
        for (int x = 5; x <= 20; ++x) EXPECT_EQ(term.AttributeAt(x, y), kBlueOnGrey) << x;
    }
    EXPECT_EQ(term.Text(4, 3, 1), "│");
    EXPECT_EQ(term.CursorColumn(), 5);
    EXPECT_EQ(term.CursorRow(), 3);
    other.Done();
}

TEST_F(HeadlessTest, DestructorClosesAWindowLeftOpen) {
    term.FillWithPattern();
    const auto before = term.Cells();
    {
        // Nothing calls Done here: leaving the block runs the destructor, which has to put the
        // background back.
        ui::Window window(20, 5, 30, 8,
                          {.frame = ui::Frame::Single, .shadow = true, .colours = {1, 14}});
    }
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, DrawRunsTheDerivedTypesDraw) {
    struct Marked : ui::Window {
        void Draw() override {
            Window::Draw();
            // Window::Draw leaves the cursor at the first cell of the interior, which is where the
            // 'X' is expected.
            terminal::Write("X");
        }
    };
    // Built empty and then opened with Init, because a virtual call made while the base
    // constructor runs would not reach the Draw of the derived type.
    Marked window;
    window.Init(5, 5, 9, 6, {.frame = ui::Frame::Single, .colours = {1, 14}});
    EXPECT_EQ(term.Text(5, 5, 1), "X");
}

TEST_F(HeadlessTest, TitleIsCentredInTheTopBorderInTheCallersColours) {
    // The left blank stands at (20 - 6) / 2 + 6 - 1 = 12, so six line characters come before it
    // from column 6.
    ui::Window window(6, 5, 25, 7, {.frame = ui::Frame::Single, .colours = {1, 14}});
    // The position and colour of a caller in the middle of its own output. The title takes this
    // colour, 12 on blue or 0x1C, and the cursor has to return to (3, 2).
    terminal::GotoXY(3, 2);
    terminal::TextColor(12);
    window.SetTitle("erreur");

    // Interior width 20 at column 6: the blank at column 12, the text from 13, a blank after.
    EXPECT_EQ(term.Text(5, 4, 22), "┌────── erreur ──────┐");
    EXPECT_EQ(term.CharAt(12, 4), ' ');
    EXPECT_EQ(term.Text(13, 4, 6), "erreur");
    EXPECT_EQ(term.AttributeAt(13, 4), 0x1C);
    EXPECT_EQ(term.AttributeAt(11, 4), 0x1E);  // the line keeps the window's colours
    // Interior selected again, cursor back where it was, the caller's colours still current.
    EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{6, 5, 25, 7}));
    EXPECT_EQ(terminal::WhereX(), 3);
    EXPECT_EQ(terminal::WhereY(), 2);
    EXPECT_EQ(terminal::TextAttr(), 0x1C);

    // Setting a title redraws the border first, so a shorter one leaves nothing of "erreur" and an
    // empty one leaves a plain line.
    window.SetTitle("ok");
    EXPECT_EQ(term.Text(5, 4, 22), "┌──────── ok ────────┐");
    window.SetTitle("");
    EXPECT_EQ(term.Text(5, 4, 22), "┌────────────────────┐");
}

TEST_F(HeadlessTest, FooterRedrawsTheBottomBorderWithItsShadow) {
    ui::Window window(6, 5, 25, 7,
                      {.frame = ui::Frame::Double, .shadow = true, .colours = {1, 14}});
    // The longer note goes first: any part of it that outlived the second call would show beside
    // "fin".
    window.SetFooter("une note plus longue");
    window.SetFooter("fin");
    // (20 - 3) / 2 + 6 - 1 = 13: the blank at column 13.
    EXPECT_EQ(term.Text(5, 8, 23), "╚═══════ fin ════════╝░");
    // Built by repetition, as the shade character takes several bytes in UTF-8 and cannot be given
    // to the repeating string constructor as one char.
    std::string shade;
    for (int i = 0; i < 22; ++i) shade += "░";
    EXPECT_EQ(term.Text(6, 9, 22), shade);
}

TEST_F(HeadlessTest, TitleLongerThanTheInteriorStartsLeftOfIt) {
    // The interior is 4 columns wide and the title 8 characters long. With its two blanks it
    // covers columns 7 to 16 and so runs past the frame, at columns 9 to 14, on both sides.
    ui::Window window(10, 5, 13, 7, {.frame = ui::Frame::Single, .colours = {1, 14}});
    window.SetTitle("abcdefgh");
    // (4 - 8) / 2 + 10 - 1 = 7.
    EXPECT_EQ(term.Text(7, 4, 10), " abcdefgh ");
}

TEST_F(HeadlessTest, MoveToCarriesTheImageAndPutsTheOldPlaceBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    ui::Window window(5, 5, 14, 7,
                      {.frame = ui::Frame::Single, .shadow = true, .colours = {1, 14}});
    window.SetTitle("titre");
    terminal::Write("abc");
    ui::ScreenBuffer image;
    // The arguments are top, left, bottom, right. The rectangle takes in the frame and the shadow:
    // columns 4 to 16, rows 4 to 9.
    ui::SaveScreenRect(image, 4, 4, 9, 16);

    // The new position is that of the interior corner. Everything shifts by 25 columns and 5 rows,
    // so the saved rectangle now lies at columns 29 to 41 and rows 9 to 14.
    window.MoveTo(30, 10);
    EXPECT_EQ(window.x, 30);
    EXPECT_EQ(window.LowerRight().x, 39);
    EXPECT_EQ(window.frameTopLeft.y, 9);
    EXPECT_EQ(window.frameBottomRight.x, 41);
    ui::ScreenBuffer moved;
    ui::SaveScreenRect(moved, 9, 29, 14, 41);
    EXPECT_EQ(moved, image);
    // The pattern is back at the old place: outside the new rectangle no cell differs from the
    // start.
    ExpectUntouchedOutside(term, before, 29, 9, 41, 14);
    EXPECT_EQ(terminal::TheConsole().GetArea(), (terminal::Area{30, 10, 39, 12}));
    // The cursor moves along with the window and still stands after "abc".
    EXPECT_EQ(terminal::WhereX(), 4);

    window.Done();
    // Moving also saves the cells under the new place, otherwise Done could not restore them.
    EXPECT_EQ(term.Cells(), before);
}

TEST(WindowDeathTest, GeometryThatDoesNotFitIsRunTimeError200) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        bool framed, shadow;
    };
    // The limits hold for the frame and the shadow, not just the interior. With a shadow, row 24
    // puts the border on 25 and the shadow on 26; column 79 puts them on 80 and 81. Swapped
    // corners are refused even without a frame.
    const Case cases[] = {
        {"frame at column 1", 1, 5, 10, 8, true, false},
        {"frame at row 1", 5, 1, 10, 8, true, false},
        {"frame on the last row", 5, 5, 10, 25, true, false},
        {"frame on the last column", 5, 5, 80, 8, true, false},
        {"shadow reaching row ScreenRows - 1", 5, 5, 10, 24, true, true},
        {"shadow reaching column ScreenColumns - 1", 5, 5, 79, 8, true, true},
        {"right of the screen", 5, 5, 81, 8, false, false},
        {"below the screen", 5, 5, 10, 26, false, false},
        {"corners swapped", 10, 5, 5, 8, false, false},
        {"rows swapped", 5, 8, 10, 5, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                HeadlessTerminal term;
                ui::Window window(static_cast<std::int16_t>(c.x1), static_cast<std::int16_t>(c.y1),
                                  static_cast<std::int16_t>(c.x2), static_cast<std::int16_t>(c.y2),
                                  {.frame = c.framed ? ui::Frame::Single : ui::Frame::None,
                                   .shadow = c.shadow,
                                   .colours = {1, 14}});
            },
            ::testing::ExitedWithCode(200), "Runtime error 200")
            << c.what;
    }
}

TEST(Window, ShadowedWindowJustFittingOpens) {
    HeadlessTerminal term;
    // The largest lower right corner for a framed window with a shadow: 78 + 2 = 80 columns and 23
    // + 2 = 25 rows, exactly the screen.
    ui::Window window(2, 2, 78, 23,
                      {.frame = ui::Frame::Single, .shadow = true, .colours = {1, 14}});
    EXPECT_EQ(window.frameBottomRight.x, 80);
    EXPECT_EQ(window.frameBottomRight.y, 25);
}

// Title and footer are written into the border, which an unframed window does not have. The window
// itself opens normally; the call after it ends the program.
TEST(WindowDeathTest, TitleOrFooterOnAnUnframedWindowIsRunTimeError200) {
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            ui::Window window(5, 5, 10, 8, {.colours = {1, 14}});
            window.SetTitle("x");
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            ui::Window window(5, 5, 10, 8, {.colours = {1, 14}});
            window.SetFooter("x");
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
}

TEST(WindowDeathTest, MovingOffTheScreenIsRunTimeError200) {
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            ui::Window window(5, 5, 10, 8, {.frame = ui::Frame::Single, .colours = {1, 14}});
            window.MoveTo(75, 5);
        },
        ::testing::ExitedWithCode(200), "Runtime error 200");
}

// Message line

TEST_F(HeadlessTest, MessageLineCentresTheTextAndHighlightsItsSpans) {
    term.FillWithPattern();
    const auto before = term.Cells();
    ui::MessageLine line(ui::kPickListHint);
    const std::string shown = "Esc: annulation   ↑ ↓: déplacements   <─┘: validation";
    // 53 characters on 80 columns: 13 blanks in front.
    EXPECT_EQ(term.Row(25), std::string(13, ' ') + shown + std::string(14, ' '));
    const std::uint8_t normal = HeadlessTerminal::Attribute(1, 14);
    const std::uint8_t highlight = HeadlessTerminal::Attribute(1, 11);
    for (int x = 1; x <= 80; ++x) {
        // The text starts at column 14, so "Esc" is at 14 to 16, the arrows at 32 and 34, and the
        // Enter sign at 52 to 54. The blank between the arrows keeps the normal colour.
        const bool lit = (x >= 14 && x <= 16) || x == 32 || x == 34 || (x >= 52 && x <= 54);
        EXPECT_EQ(term.AttributeAt(x, 25), lit ? highlight : normal) << "column " << x;
    }
    ExpectUntouchedOutside(term, before, 1, 25, 80, 25);
    line.Done();
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, TwoMessageLinesClosedInReverseOrderBringTheRowBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    ui::MessageLine menuHint(ui::kPullDownMenuHint);
    const std::string menuRow = term.Row(25);
    // Opens on the same row as the first line, and so saves that line as its background. Closing
    // the two in the other order would leave the menu hint on the screen.
    ui::MessageLine dialogHint(ui::EnterNumberHint("1", "99"));
    EXPECT_NE(term.Row(25), menuRow);
    dialogHint.Done();
    EXPECT_EQ(term.Row(25), menuRow);
    menuHint.Done();
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, MessageLineOfExactlyScreenColumnsMinusTwoHasOneLeadingBlank) {
    // The marks that enclose a highlighted span take no column: 3 + 75 characters are visible, and
    // (80 - 78) / 2 gives one blank in front.
    const std::string text = ui::Highlighted("abc") + std::string(75, 'x');
    ASSERT_EQ(ui::VisibleLength(text), 78);
    ui::MessageLine line(text);
    EXPECT_EQ(term.Row(25), " abc" + std::string(75, 'x') + " ");
    EXPECT_EQ(term.AttributeAt(2, 25), HeadlessTerminal::Attribute(1, 11));
    EXPECT_EQ(term.AttributeAt(5, 25), HeadlessTerminal::Attribute(1, 14));
    EXPECT_EQ(term.AttributeAt(80, 25), HeadlessTerminal::Attribute(1, 14));
}

// A line holds at most the screen width less two: 79 characters are too many on 80 columns, and
// 131 on 132. In the last case the text has a single highlight mark, so the span it opens has no
// end.
TEST(MessageLineDeathTest, TooWideOrUnclosedTextIsRunTimeError210) {
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            ui::MessageLine line(ui::Highlighted("a") + std::string(78, 'x'));
        },
        ::testing::ExitedWithCode(210), "Runtime error 210");
    EXPECT_EXIT(
        {
            HeadlessTerminal term(ui::kMode132x25);
            ui::MessageLine line(std::string(131, 'x'));
        },
        ::testing::ExitedWithCode(210), "Runtime error 210");
    EXPECT_EXIT(
        {
            HeadlessTerminal term;
            ui::MessageLine line("F1\x00: aide"s);
        },
        ::testing::ExitedWithCode(210), "Runtime error 210");
}

TEST(MessageLine, FollowsTheScreenSize) {
    HeadlessTerminal term(ui::kMode132x43);
    // The widest text for 132 columns. The line takes its row and its width from the current mode,
    // not from the standard 80 by 25.
    ui::MessageLine line(std::string(130, 'x'));
    EXPECT_EQ(term.Row(43), " " + std::string(130, 'x') + " ");
    EXPECT_EQ(line.y, 43);
    EXPECT_EQ(line.LowerRight().x, 132);
}

TEST(MessageLine, UsesTheMessageColoursInForce) {
    HeadlessTerminal term;
    // Called before the line is built, which takes the colours in force when it opens.
    ui::UseMonochromeColours();
    ui::MessageLine line(ui::kMenuBarHint);
    // find counts bytes from 0. Just blanks stand before "F1", so the byte offset plus 1 is the
    // screen column; after an arrow or an accented letter it would not be.
    const int f1 = static_cast<int>(term.Row(25).find("F1")) + 1;
    EXPECT_EQ(term.AttributeAt(1, 25), 0x07);
    EXPECT_EQ(term.AttributeAt(f1, 25), 0x0F);
}

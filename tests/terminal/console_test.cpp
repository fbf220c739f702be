#include "terminal/console.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/screen.h"

using namespace tr8::terminal;

namespace {

// A console on its own 20 x 6 grid, the output area (5, 2)-(9, 4): five columns, three rows.
struct SmallConsole {
    Screen screen{20, 6};
    Console console{screen};
    SmallConsole() {
        screen.Fill({'.', 0x07});
        console.SetArea(5, 2, 9, 4);
    }
    std::string Row(int y) { return std::string(screen.RowText(y)); }
};

}  // namespace

TEST(Console, CursorIsRelativeToTheOutputAreaAndIgnoresPositionsOutsideIt) {
    SmallConsole c;
    EXPECT_EQ(c.console.WhereX(), 1);
    EXPECT_EQ(c.console.WhereY(), 1);
    EXPECT_EQ(c.console.CursorColumn(), 5);
    c.console.GotoXY(5, 3);
    EXPECT_EQ(c.console.CursorColumn(), 9);
    EXPECT_EQ(c.console.CursorRow(), 4);
    for (const auto& [x, y] : {std::pair{6, 1}, {1, 4}, {0, 1}, {1, 0}, {-3, 2}}) {
        c.console.GotoXY(x, y);
        EXPECT_EQ(c.console.WhereX(), 5) << x << "," << y;
        EXPECT_EQ(c.console.WhereY(), 3) << x << "," << y;
    }
}

TEST(Console, AreaThatDoesNotFitTheScreenIsIgnored) {
    SmallConsole c;
    c.console.GotoXY(2, 2);
    for (const Area& bad : {Area{0, 1, 5, 5}, Area{1, 1, 21, 5}, Area{1, 1, 5, 7}, Area{6, 1, 5, 5},
                            Area{1, 4, 5, 3}}) {
        c.console.SetArea(bad.left, bad.top, bad.right, bad.bottom);
        EXPECT_EQ(c.console.GetArea(), (Area{5, 2, 9, 4}));
        EXPECT_EQ(c.console.WhereX(), 2);
    }
    c.console.SetArea(1, 1, 20, 6);
    EXPECT_EQ(c.console.GetArea(), (Area{1, 1, 20, 6}));
    EXPECT_EQ(c.console.WhereX(), 1);
}

TEST(Console, WriteWrapsAtTheAreaEdgeAndScrollsOnlyTheArea) {
    SmallConsole c;
    c.console.SetTextAttr(0x1E);
    c.console.Write("abcdefghij");
    EXPECT_EQ(c.Row(1), std::string(20, '.'));
    EXPECT_EQ(c.Row(2), "....abcde...........");
    EXPECT_EQ(c.Row(3), "....fghij...........");
    // After the last column the cursor is on the next row's first column.
    EXPECT_EQ(c.console.WhereX(), 1);
    EXPECT_EQ(c.console.WhereY(), 3);
    c.console.Write("klmnop");
    // The last cell of the last row moves the cursor below: the area scrolls up one row.
    EXPECT_EQ(c.Row(2), "....fghij...........");
    EXPECT_EQ(c.Row(3), "....klmno...........");
    EXPECT_EQ(c.Row(4), "....p    ...........");
    EXPECT_EQ(c.Row(5), std::string(20, '.'));
    EXPECT_EQ(c.console.WhereY(), 3);
    EXPECT_EQ(c.console.WhereX(), 2);
    // The new row is blank in the current attribute.
    EXPECT_EQ(c.screen.At(9, 4).attribute, 0x1E);
    EXPECT_EQ(c.screen.At(4, 4).attribute, 0x07);
}

TEST(Console, ControlBytes) {
    SmallConsole c;
    c.console.Write("ab\rX");
    EXPECT_EQ(c.Row(2), "....Xb..............");
    c.console.Write("\b\b\bY");  // back one column, never past the first
    EXPECT_EQ(c.Row(2), "....Yb..............");
    c.console.Write("\n");  // next row, same column
    EXPECT_EQ(c.console.WhereX(), 2);
    EXPECT_EQ(c.console.WhereY(), 2);
    c.console.Write("\n\nZ");
    // The third line feed scrolled the area: row 2 now holds what row 3 held.
    EXPECT_EQ(c.Row(2), std::string(20, '.'));
    EXPECT_EQ(c.Row(4), ".... Z   ...........");
    // Other control bytes are characters, as on the PC screen.
    c.console.GotoXY(1, 1);
    c.console.Write("\x18\x01");
    EXPECT_EQ(c.screen.At(5, 2).character, 0x18);
    EXPECT_EQ(c.screen.At(6, 2).character, 0x01);
}

TEST(Console, ClrScrAndClrEolStayInsideTheArea) {
    SmallConsole c;
    c.console.SetTextAttr(0x4F);
    c.console.GotoXY(3, 2);
    c.console.ClrEol();
    EXPECT_EQ(c.Row(3), "......   ...........");
    EXPECT_EQ(c.screen.At(7, 3).attribute, 0x4F);
    EXPECT_EQ(c.console.WhereX(), 3);
    c.console.ClrScr();
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(c.Row(y), "....     ...........");
    EXPECT_EQ(c.Row(1), std::string(20, '.'));
    EXPECT_EQ(c.Row(5), std::string(20, '.'));
    EXPECT_EQ(c.console.WhereX(), 1);
    EXPECT_EQ(c.console.WhereY(), 1);
}

TEST(Console, ColourSettersFollowTheBitRules) {
    struct Case {
        std::uint8_t before;
        bool background;  // TextBackground, else TextColor
        int colour;
        std::uint8_t after;
    };
    const Case cases[] = {
        {0x07, false, 14, 0x0E},                             // text colour into bits 0..3
        {0x1E, false, 4, 0x14},                              // background bits kept
        {0x9E, false, 3, 0x13},                              // blink cleared for 0..15
        {0x1E, false, 16 + 2, 0x92},                         // above 15: blink, low four bits
        {0x17, false, 31, 0x9F},     {0x1E, true, 5, 0x5E},  // background into bits 4..6
        {0x9E, true, 2, 0xAE},                               // blink bit kept
        {0x0E, true, 15, 0x7E},  // only the low three bits: 15 shows as 7
        {0x7E, true, 8, 0x0E},
    };
    for (const Case& c : cases) {
        Screen screen(10, 2);
        Console console(screen);
        console.SetTextAttr(c.before);
        if (c.background) {
            console.TextBackground(c.colour);
        } else {
            console.TextColor(c.colour);
        }
        EXPECT_EQ(console.TextAttr(), c.after)
            << std::hex << int{c.before} << (c.background ? " background " : " colour ") << std::dec
            << c.colour;
    }
}

TEST(Screen, RectanglesCopyExactlyAndPutCharsLeavesAttributes) {
    Screen screen(6, 4);
    for (int y = 1; y <= 4; ++y) {
        for (int x = 1; x <= 6; ++x) {
            screen.At(x, y) = {static_cast<std::uint8_t>('a' + x - 1 + (y - 1) * 6),
                               static_cast<std::uint8_t>(x * 16 + y)};
        }
    }
    const ScreenBuffer rect = screen.SaveRect(2, 3, 3, 5);
    ASSERT_EQ(rect.size(), 6u);
    EXPECT_EQ(rect[0], screen.At(3, 2));
    EXPECT_EQ(rect[3], screen.At(3, 3));
    EXPECT_TRUE(screen.SaveRect(3, 1, 2, 6).empty());

    Screen copy = screen;
    copy.Fill({' ', 0});
    copy.RestoreRect(rect, 2, 3, 3, 5);
    EXPECT_EQ(copy.At(5, 3), screen.At(5, 3));
    EXPECT_EQ(copy.At(6, 3), (Cell{' ', 0}));

    // Character bytes only, running on into the next row, stopping at the grid's end.
    screen.PutChars(5, 1, "XYZ");
    EXPECT_EQ(screen.RowText(1), "abcdXY");
    EXPECT_EQ(screen.At(1, 2).character, 'Z');
    EXPECT_EQ(screen.At(1, 2).attribute, 16 + 2);
    screen.PutChars(5, 4, "12345");
    EXPECT_EQ(screen.RowText(4), "stuv12");
}

#include "options/colour_picker.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "support/headless_terminal.h"
#include "ui/colours.h"

using namespace tr8;
using namespace tr8::options;
using tr8::test::HeadlessTerminal;
using tr8::test::HeadlessTest;

namespace {

std::uint8_t Attr(ui::ColourPair pair) {
    return HeadlessTerminal::Attribute(pair.background, pair.foreground);
}

// The cursor's single-line frame in white on black around the "x" of cell (f, b), which shows
// in its own colours.
void ExpectCursorOn(const HeadlessTerminal& term, int f, int b) {
    const int x = 12 + 2 * f;
    const int y = 6 + b;
    EXPECT_EQ(term.Text(x - 1, y - 1, 3), "┌─┐") << term.Dump();
    EXPECT_EQ(term.Text(x - 1, y, 3), "│x│");
    EXPECT_EQ(term.Text(x - 1, y + 1, 3), "└─┘");
    EXPECT_EQ(term.AttributeAt(x - 1, y), 0x0F);
    EXPECT_EQ(term.AttributeAt(x, y), HeadlessTerminal::Attribute(b, f));
}

void NoPreview(ui::Window&, std::uint8_t, bool& first) {
    first = false;
}

}  // namespace

TEST_F(HeadlessTest, PickerShowsEveryColourOnEveryBackgroundAndEscKeepsTheAttribute) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(9, 4, 37), "╔══════ Couleurs disponibles ═══════╗");
        EXPECT_EQ(term.AttributeAt(17, 4), 0x03);  // title in the picker's colours
        EXPECT_EQ(term.Text(9, 15, 38), "╚═ Couleurs de la première lettre ══╝░");
        EXPECT_EQ(term.AttributeAt(14, 15), 0x0B);  // footer in light cyan
        EXPECT_EQ(term.Text(10, 16, 37), "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░");
        EXPECT_NE(term.Row(25).find("Esc: sortie sans modification   ↑ ↓ ← →: déplacements"),
                  std::string::npos);
        // Every cell away from the cursor: an "x" in colour f on background b.
        for (int b = 0; b <= 7; ++b) {
            for (int f = 0; f <= 15; ++f) {
                if (b >= 0 && b <= 2 && f >= 13 && f <= 15) continue;  // under the cursor frame
                SCOPED_TRACE(testing::Message() << "cell " << f << ", " << b);
                EXPECT_EQ(term.CharAt(12 + 2 * f, 6 + b), 'x');
                EXPECT_EQ(term.AttributeAt(12 + 2 * f, 6 + b), HeadlessTerminal::Attribute(b, f));
                EXPECT_EQ(term.AttributeAt(11 + 2 * f, 6 + b), HeadlessTerminal::Attribute(b, f));
            }
        }
        ExpectCursorOn(term, 14, 1);
    });
    term.TypeKeys("{Esc}");
    std::uint8_t attribute = 0x1E;
    ColourPicker picker;
    EXPECT_FALSE(picker.Init(NoPreview, attribute, kFirstLetterFooter));
    EXPECT_EQ(attribute, 0x1E);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, PickerCursorWrapsBetweenTheLastAndTheFirstCell) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] { ExpectCursorOn(term, 15, 7); });
    term.TypeKeys("{Right}");
    term.Then([&] {
        ExpectCursorOn(term, 0, 0);
        // The cell the cursor left shows its own "x" again.
        EXPECT_EQ(term.Text(41, 12, 3), " x ");
        EXPECT_EQ(term.Text(41, 14, 3), "   ");
    });
    term.TypeKeys("{Left}");
    term.Then([&] { ExpectCursorOn(term, 15, 7); });
    term.TypeKeys("{Home}{Up}{End}{Down}{Right}{Right}{Enter}");
    std::uint8_t attribute = 0x7F;
    ColourPicker picker;
    EXPECT_TRUE(picker.Init(NoPreview, attribute, kActiveItemFooter));
    // Home (0, 0), Up (0, 7), End (15, 7), Down (15, 0), Right (0, 1), Right (1, 1).
    EXPECT_EQ(attribute, 0x11);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, AlertBackgroundAboveTheGridStartsOnItsDarkColour) {
    ASSERT_EQ(ui::AlertColours, (ui::ColourPair{12, 15}));
    term.Then([&] {
        ExpectCursorOn(term, 15, 4);
        // The alert preview: a double-framed box in the candidate colours.
        EXPECT_EQ(term.Text(49, 7, 13), "╔═══════════╗");
        EXPECT_EQ(term.Text(49, 8, 13), "║   erreur  ║");
        EXPECT_EQ(term.Text(49, 9, 13), "╚═══════════╝");
        EXPECT_EQ(term.AttributeAt(53, 8), 0x4F);
        EXPECT_EQ(term.AttributeAt(49, 7), 0x4F);
    });
    term.TypeKeys("{Esc}");
    EXPECT_FALSE(ChooseColours(ColourEntry::AlertWindow));
    EXPECT_EQ(ui::AlertColours, (ui::ColourPair{12, 15}));  // Esc keeps the light red

    term.TypeKeys("{Enter}");
    EXPECT_TRUE(ChooseColours(ColourEntry::AlertWindow));
    EXPECT_EQ(ui::AlertColours, (ui::ColourPair{4, 15}));
}

// The menu previews: four sample lines "Choix  n", line 3 as the current item, the others with
// their first letter set apart; the candidate takes the part its entry sets.
TEST(ColourPickerPreview, MenuPreviewsFollowTheCandidate) {
    const std::uint8_t inactive = Attr(ui::DefaultMainMenuColours.inactive);        // 1E
    const std::uint8_t active = Attr(ui::DefaultMainMenuColours.active);            // 5E
    const std::uint8_t firstLetter = Attr(ui::DefaultMainMenuColours.firstLetter);  // 1B
    struct Case {
        ColourEntry entry;
        int top;  // first row of the preview's interior
        // window and rest of a line, first letter, line 3; for a candidate attribute
        std::function<std::array<std::uint8_t, 3>(std::uint8_t)> expected;
    };
    const Case cases[] = {
        {ColourEntry::InactiveItem, 5,
         [&](std::uint8_t c) {
             return std::array<std::uint8_t, 3>{c, firstLetter, active};
         }},
        {ColourEntry::ActiveItem, 6,
         [&](std::uint8_t c) {
             return std::array<std::uint8_t, 3>{inactive, firstLetter, c};
         }},
        {ColourEntry::FirstLetter, 7,
         [&](std::uint8_t c) {
             return std::array<std::uint8_t, 3>{inactive, c, active};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << static_cast<int>(c.entry));
        HeadlessTerminal screen;
        screen.FillWithPattern();
        const auto before = screen.Cells();
        const std::uint8_t start = AttributeOf(StartPair(c.entry));
        auto check = [&screen, &c](std::uint8_t candidate) {
            const auto [window, letter, line3] = c.expected(candidate);
            EXPECT_EQ(screen.Text(49, c.top - 1, 10), "┌────────┐") << screen.Dump();
            for (int line = 1; line <= 4; ++line) {
                const int y = c.top + line - 1;
                EXPECT_EQ(screen.Text(49, y, 11), "│Choix  " + std::to_string(line) + "│░")
                    << "line " << line;
                EXPECT_EQ(screen.AttributeAt(50, y), line == 3 ? line3 : letter);
                for (int x = 51; x <= 57; ++x) {
                    EXPECT_EQ(screen.AttributeAt(x, y), line == 3 ? line3 : window) << x;
                }
            }
            EXPECT_EQ(screen.Text(49, c.top + 4, 11), "└────────┘░");
            EXPECT_EQ(screen.Text(50, c.top + 5, 10), "░░░░░░░░░░");
            EXPECT_EQ(screen.AttributeAt(49, c.top - 1), window);  // frame in window colours
        };
        screen.Then([&, start] { check(start); });
        screen.TypeKeys("{Right}");
        screen.Then(
            [&, start] { check(AttributeOf(MoveCell(CellOf(start), terminal::scan::Right))); });
        screen.TypeKeys("{Esc}");
        EXPECT_FALSE(ChooseColours(c.entry));
        EXPECT_TRUE(screen.ScriptFinished());
        EXPECT_EQ(screen.Cells(), before);
    }
}

/*
 * Checks the arithmetic behind the colour picker: moves over its grid of 16 text colours by 8
 * backgrounds, conversion between cells, colour pairs and attribute bytes, and the settings each
 * menu entry reads and writes. Those settings are globals shared by the whole program, so the last
 * test resets them before each entry it sets and once more at its end.
 */
#include "options/colour_choice.h"

#include <gtest/gtest.h>

#include "terminal/keys.h"

using namespace tr8;
using namespace tr8::options;
namespace scan = tr8::terminal::scan;

// Left and Right treat the grid as one run of 128 cells, background * 16 + foreground: (15, 2) is
// 47, and one step right gives 48, which is (0, 3). Up and Down change the background only, modulo
// 8. Keys without a move return the same cell.
TEST(ColourChoice, PickerMovesWrapAroundTheGrid) {
    struct Case {
        PickerCell from;
        std::uint8_t key;
        PickerCell to;
    };
    const Case cases[] = {
        {{15, 7}, scan::Right, {0, 0}},  // last cell runs on into the first
        {{0, 0}, scan::Left, {15, 7}},   // and back
        {{15, 2}, scan::Right, {0, 3}},  // end of a row: next background
        {{0, 3}, scan::Left, {15, 2}},  {{4, 3}, scan::Right, {5, 3}}, {{4, 3}, scan::Left, {3, 3}},
        {{4, 0}, scan::Up, {4, 7}},  // up and down wrap within a column
        {{4, 7}, scan::Down, {4, 0}},   {{4, 3}, scan::Up, {4, 2}},    {{4, 3}, scan::Down, {4, 4}},
        {{9, 5}, scan::Home, {0, 0}},   {{9, 5}, scan::End, {15, 7}},  {{9, 5}, scan::PgUp, {9, 5}},
        {{9, 5}, scan::F1, {9, 5}},
    };
    for (const Case& c : cases) {
        // The key is converted to int because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "from (" << c.from.foreground << ", "
                                        << c.from.background << ") key " << int{c.key});
        EXPECT_EQ(MoveCell(c.from, c.key), c.to);
    }
}

TEST(ColourChoice, AttributeAndCellAgreeAndLightBackgroundsShowAsDark) {
    // The background goes in the high four bits and the text colour in the low four: 1 * 16 + 14 =
    // 0x1E.
    EXPECT_EQ(AttributeOf(PickerCell{14, 1}), 0x1E);
    EXPECT_EQ(CellOf(0x1E), (PickerCell{14, 1}));
    // The alert box's default background 12 is above the grid: the picker starts on 4 and a
    // pick made at once stores 4.
    const ui::ColourPair alert{12, 15};
    EXPECT_EQ(CellOf(AttributeOf(alert)), (PickerCell{15, 4}));
    // A cell lists the text colour first, a colour pair the background first, so (15, 4) becomes
    // {4, 15}.
    EXPECT_EQ(PairOf(CellOf(AttributeOf(alert))), (ui::ColourPair{4, 15}));
    // Blink bit and out-of-range text colours from a file do not leak into the grid.
    EXPECT_EQ(CellOf(0xFF), (PickerCell{15, 7}));
    // 200 is 0xC8 and its low four bits are 8, so the cell is (8, 1); unmasked, the upper bits
    // would alter the background.
    EXPECT_EQ(CellOf(AttributeOf(ui::ColourPair{1, 200})), (PickerCell{200 & 0x0F, 1}));
}

TEST(ColourChoice, EachEntryStartsOnItsPairAndSetsEveryListedSetting) {
    ui::ResetColourSettings();
    // Every number differs, so a swapped or misplaced colour would show.
    ui::MainMenuColours = {{1, 2}, {3, 4}, {5, 6}};
    ui::AlertColours = {7, 8};
    EXPECT_EQ(StartPair(ColourEntry::InactiveItem), (ui::ColourPair{1, 2}));
    EXPECT_EQ(StartPair(ColourEntry::ActiveItem), (ui::ColourPair{3, 4}));
    EXPECT_EQ(StartPair(ColourEntry::FirstLetter), (ui::ColourPair{5, 6}));
    EXPECT_EQ(StartPair(ColourEntry::AlertWindow), (ui::ColourPair{7, 8}));

    const ui::ColourPair p{6, 13};
    ui::ResetColourSettings();
    // This entry also sets the normal pair of messages, while lists and alerts keep their
    // defaults.
    SetChosenPair(ColourEntry::InactiveItem, p);
    EXPECT_EQ(ui::MainMenuColours, (ui::MenuColours{p, {5, 14}, {1, 11}}));
    EXPECT_EQ(ui::YesNoColours, (ui::MenuColours{p, {5, 14}, {2, 11}}));
    EXPECT_EQ(ui::MessageColours, (ui::HighlightColours{p, {1, 11}}));
    EXPECT_EQ(ui::ListColours, ui::DefaultListColours);
    EXPECT_EQ(ui::AlertColours, ui::DefaultAlertColours);

    ui::ResetColourSettings();
    SetChosenPair(ColourEntry::ActiveItem, p);
    EXPECT_EQ(ui::MainMenuColours, (ui::MenuColours{{1, 14}, p, {1, 11}}));
    EXPECT_EQ(ui::YesNoColours, (ui::MenuColours{{2, 14}, p, {2, 11}}));
    EXPECT_EQ(ui::MessageColours, ui::DefaultMessageColours);
    // The active pair is shared with the highlight of lists, not with messages.
    EXPECT_EQ(ui::ListColours, (ui::HighlightColours{{15, 0}, p}));

    ui::ResetColourSettings();
    SetChosenPair(ColourEntry::FirstLetter, p);
    EXPECT_EQ(ui::MainMenuColours, (ui::MenuColours{{1, 14}, {5, 14}, p}));
    EXPECT_EQ(ui::YesNoColours, (ui::MenuColours{{2, 14}, {5, 14}, p}));
    EXPECT_EQ(ui::MessageColours, (ui::HighlightColours{{1, 14}, p}));
    EXPECT_EQ(ui::ListColours, ui::DefaultListColours);

    ui::ResetColourSettings();
    SetChosenPair(ColourEntry::AlertWindow, p);
    EXPECT_EQ(ui::AlertColours, p);
    EXPECT_EQ(ui::MainMenuColours, ui::DefaultMainMenuColours);
    EXPECT_EQ(ui::MessageColours, ui::DefaultMessageColours);
    ui::ResetColourSettings();
}

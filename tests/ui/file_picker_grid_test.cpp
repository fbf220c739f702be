/*
 * Checks the arithmetic and text shaping behind the picker's grid, without a terminal: which
 * entries share a page with the chosen one, how an entry becomes a cell of fixed width, and how a
 * long path is shortened for the title.
 */
#include "ui/file_picker_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace tr8::ui {
namespace {

TEST(PickerPage, PagesOfFortyFourWithMarksOnBothSides) {
    struct Case {
        std::size_t selected, count;
        std::size_t first, last;
        bool before, after;
    };
    // Pages start at 1, 45, 89 and so on, whatever entry of the page is chosen: 88 of 100 gives 45
    // to 88 with marks on both sides. An empty list gives 1 to 0, a range without entries.
    const Case cases[] = {
        {1, 0, 1, 0, false, false},       {44, 44, 1, 44, false, false},
        {45, 45, 45, 45, true, false},    {3, 45, 1, 44, false, true},
        {44, 100, 1, 44, false, true},    {45, 100, 45, 88, true, true},
        {88, 100, 45, 88, true, true},    {89, 100, 89, 100, true, false},
        {100, 100, 89, 100, true, false},
    };
    for (const Case& c : cases) {
        const PickerPage page = PageOf(c.selected, c.count);
        EXPECT_EQ(page.first, c.first) << c.selected << " of " << c.count;
        EXPECT_EQ(page.last, c.last) << c.selected << " of " << c.count;
        EXPECT_EQ(page.entriesBefore, c.before) << c.selected << " of " << c.count;
        EXPECT_EQ(page.entriesAfter, c.after) << c.selected << " of " << c.count;
    }
}

// A cell is one blank and 13 characters. A longer entry keeps 12 and gets "~" as the thirteenth,
// control characters become "?", and the width is the same even for an empty entry.
TEST(PickerCell, FourteenCharactersWithLongNamesCutVisibly) {
    struct Case {
        std::string entry;
        std::string cell;
    };
    const Case cases[] = {
        {"A.TR8", " A.TR8        "},
        {"../", " ../          "},
        {"\xFF"
         "ALPHA/",
         " \xFF"
         "ALPHA/      "},
        {"ABCDEFGHI.TR8", " ABCDEFGHI.TR8"},      // 13 characters: whole
        {"TRES_LONG_NOM.TR8", " TRES_LONG_NO~"},  // cut for display only
        {"\xFF"
         "REPERTOIRE_LONG/",
         " \xFF"
         "REPERTOIRE_~"},                                   // a cut directory keeps its indent
        {"\xC3\xA9t\xC3\xA9.TR8", " \x82t\x82.TR8      "},  // UTF-8 on disk, CP437 on screen
        {"a\nb\x7F.TR8", " a?b?.TR8     "},
        {"", "              "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickerCell(c.entry), c.cell) << c.entry;
        EXPECT_EQ(PickerCell(c.entry).size(), kPickerCellWidth);
    }
}

TEST(PickerTitle, LongPathsKeepTheirEnd) {
    EXPECT_EQ(PickerTitle("/home/tech/*.TR8"), "/home/tech/*.TR8");
    EXPECT_EQ(PickerTitle("/home/r\xC3\xA9seau"), "/home/r\x82seau");

    // The end of the path says most about the place, so the front is cut. The three dots count
    // towards the width.
    const std::string tail = "/radios/TR8/*.TR8";
    const std::string longPath = "/" + std::string(60, 'x') + tail;
    const std::string title = PickerTitle(longPath);
    EXPECT_EQ(title.size(), kPickerTitleWidth);
    EXPECT_EQ(title.substr(0, 3), "...");
    EXPECT_EQ(title.substr(title.size() - tail.size()), tail);
}

}  // namespace
}  // namespace tr8::ui

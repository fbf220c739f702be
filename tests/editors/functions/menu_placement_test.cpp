#include "editors/functions/menu_placement.h"

#include <gtest/gtest.h>

#include "support/headless_terminal.h"

namespace tr8::editors::functions {
namespace {

class MenuPlaceTest : public test::HeadlessTest {};

TEST_F(MenuPlaceTest, KeepsTheFrameOnTheScreenAboveTheStatusLine) {
    struct Case {
        int itemX, itemY, width, rows;
        bool shadow;
        Place expected;
    };
    const Case cases[] = {
        {7, 8, 27, 5, false, {10, 10}},    // room enough: three right, two below
        {13, 17, 29, 7, false, {16, 16}},  // would reach row 26: the frame ends on row 23
        {13, 23, 3, 2, true, {16, 20}},    // the shadow counts: row 23 at most
        {70, 5, 20, 2, false, {60, 7}},    // the frame ends in column 80
        {76, 5, 3, 2, true, {76, 7}},      // the shadow counts in width too
        {1, 0, 5, 2, false, {4, 3}},       // never over the menu bar
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuPlace(c.itemX, c.itemY, c.width, c.rows, c.shadow), c.expected)
            << c.itemX << "," << c.itemY;
    }
}

TEST_F(MenuPlaceTest, StepsAsideFromTheWindowItRedraws) {
    const CellRect functionsWindow{34, 2, 80, 19};
    // Too wide where it opens: moved left so that its frame ends in column 33.
    EXPECT_EQ(MenuPlace(7, 11, 29, 4, false, &functionsWindow), (Place{4, 13}));
    // Clear of it already: unchanged.
    EXPECT_EQ(MenuPlace(7, 14, 20, 2, false, &functionsWindow), (Place{10, 16}));
    // No room on its left: below it when that fits.
    const CellRect top{5, 2, 80, 10};
    EXPECT_EQ(MenuPlace(7, 5, 10, 3, false, &top), (Place{10, 12}));
}

TEST_F(MenuPlaceTest, DialogBoxStaysAboveTheHintLine) {
    EXPECT_EQ(DialogPlace(13, 18, 50), (Place{13, 18}));
    EXPECT_EQ(DialogPlace(13, 23, 50), (Place{13, 21}));  // box on row 23, frame to 24
    EXPECT_EQ(DialogPlace(40, 10, 50), (Place{29, 10}));  // frame ends in column 80
}

}  // namespace
}  // namespace tr8::editors::functions

#include "terminal/palette.h"

#include <gtest/gtest.h>

using namespace tr8::terminal;

TEST(Palette, EachPcColourHasTheFixedEntryNearestToIt) {
    // Entry and its colour, worked out by hand from the colour cube (levels 0, 95, 135, 175,
    // 215, 255) and the greys (8, 18, ..., 238).
    const struct {
        int pc;
        int entry;
        std::uint32_t shown;
    } cases[] = {
        {0, 16, 0x000000},   {1, 19, 0x0000AF},   {2, 34, 0x00AF00},   {3, 37, 0x00AFAF},
        {4, 124, 0xAF0000},  {5, 127, 0xAF00AF},  {6, 130, 0xAF5F00},  {7, 248, 0xA8A8A8},
        {8, 240, 0x585858},  {9, 63, 0x5F5FFF},   {10, 83, 0x5FFF5F},  {11, 87, 0x5FFFFF},
        {12, 203, 0xFF5F5F}, {13, 207, 0xFF5FFF}, {14, 227, 0xFFFF5F}, {15, 231, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PcColourPaletteEntry(c.pc), c.entry) << "PC colour " << c.pc;
        EXPECT_EQ(PaletteEntryRgb(c.entry), c.shown) << "PC colour " << c.pc;
    }
    EXPECT_EQ(PcColourRgb(6), 0xAA5500u);          // brown, not dark yellow
    EXPECT_EQ(PcColourPaletteEntry(6 + 16), 130);  // only the low four bits count
}

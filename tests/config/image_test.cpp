/*
 * Checks the small helpers that read and change bits, nibbles and bytes within 16-bit words, and
 * those that turn text into numbers. The setters change a word in place, so the tests compare the
 * whole word to show that neighbouring bits survive. The text cases also fix what happens with
 * overflow, empty text and characters that are not digits.
 */
#include "config/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace tr8::config {
namespace {

TEST(ImagePacking, BitsTouchOnlyTheirOwnBit) {
    struct Case {
        std::uint16_t word;
        bool high;
        int bitNo;
        int expected;
    };
    const Case cases[] = {
        {0x0001, false, 0, 1}, {0x0001, true, 0, 0},  {0x0100, true, 0, 1},
        {0x8000, true, 7, 1},  {0x0080, false, 7, 1}, {0x7FFF, true, 7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetBit(c.word, c.high, c.bitNo), c.expected)
            << c.word << " high=" << c.high << " bit=" << c.bitNo;
    }
    for (int bit = 0; bit < 8; ++bit) {
        for (const bool high : {false, true}) {
            std::uint16_t word = 0xA5C3;
            // Bit numbers run from 0 to 7 within a byte, and the high byte adds 8: bit 7 of the
            // high byte is mask 0x8000.
            const auto mask = static_cast<std::uint16_t>(1u << (bit + (high ? 8 : 0)));
            // The start value mixes set and clear bits, so setting a bit that is already set is
            // covered too.
            SetBit(bit, high, true, word);
            EXPECT_EQ(word, 0xA5C3 | mask);
            SetBit(bit, high, false, word);
            EXPECT_EQ(word, 0xA5C3 & ~mask);
        }
    }
}

TEST(ImagePacking, NibblesAndBytes) {
    EXPECT_EQ(GetNibble(0, 0x1234), 4);
    EXPECT_EQ(GetNibble(3, 0x1234), 1);
    std::uint16_t word = 0x1234;
    SetNibble(2, 0xB, word);
    EXPECT_EQ(word, 0x1B34);
    // A value above 15 becomes "F" and never reaches the neighbouring nibble.
    SetNibble(1, 20, word);
    EXPECT_EQ(word, 0x1BF4);
    SetNibble(3, 255, word);
    EXPECT_EQ(word, 0xFBF4);

    EXPECT_EQ(LowByte(0xABCD), 0xCD);
    EXPECT_EQ(HighByte(0xABCD), 0xAB);
    word = 0xABCD;
    SetByte(true, 0x12, word);
    EXPECT_EQ(word, 0x12CD);
    SetByte(false, 0x34, word);
    EXPECT_EQ(word, 0x1234);
}

TEST(ImagePacking, HexDigits) {
    for (std::uint8_t v = 0; v < 16; ++v) {
        EXPECT_EQ(HexDigitValue(HexDigitChar(v)), v);
    }
    EXPECT_EQ(HexDigitChar(9), '9');
    EXPECT_EQ(HexDigitChar(10), 'A');
    EXPECT_EQ(HexDigitChar(15), 'F');
    // Only "0".."9" and upper-case "A".."F" are digits; others keep the plain arithmetic.
    EXPECT_EQ(HexDigitValue('a'), 42);
    // Characters above '9' have 55 subtracted, so ':' (58) gives 3. Lower ones have 48 subtracted,
    // and a blank wraps round to 240.
    EXPECT_EQ(HexDigitValue(':'), 3);
    EXPECT_EQ(HexDigitValue(' '), static_cast<std::uint8_t>(32 - 48));
}

TEST(ImagePacking, TextValues) {
    struct HexCase {
        std::string_view text;
        int expected;
    };
    // Only the low eight bits remain: "1FF" is 511 and gives 255, "100" is 256 and gives 0.
    const HexCase hex[] = {{"FF", 255}, {"1FF", 255}, {"0A", 10}, {"", 0}, {"100", 0}};
    for (const HexCase& c : hex) EXPECT_EQ(HexTextValue(c.text), c.expected) << c.text;

    struct DecimalCase {
        std::string_view text;
        int count;
        int expected;
    };
    // The number limits how many characters are read; zero or less reads none, and 9 stops at the
    // end of "42". Results wrap at 65536, so 99999 gives 34463.
    const DecimalCase decimal[] = {
        {"12345", 3, 123}, {"12345", 0, 0},     {"12345", -2, 0}, {"65535", 5, 65535},
        {"65536", 5, 0},   {"99999", 5, 34463}, {"42", 9, 42},
    };
    for (const DecimalCase& c : decimal) {
        EXPECT_EQ(DecimalTextValue(c.text, c.count), c.expected) << c.text << " " << c.count;
    }
}

}  // namespace
}  // namespace tr8::config

/*
 * Checks the text form of the option values, one decimal number a line, in both directions.
 * FormatOptionValues writes the whole array with CR LF line ends. ParseOptionValues fills an array
 * the caller has already set, stops at the first line it can't read and returns how many values it
 * took. Entries past that count keep their earlier contents, so the tests fill the array with a
 * marker value first.
 */
#include "options/options_file.h"

#include <gtest/gtest.h>

#include <string>

using namespace tr8::options;

namespace {

// Counts up from 1, so entry i holds i + 1. The short texts below use the same numbers, which lets
// one array serve as the expected result.
OptionValues Numbered() {
    OptionValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint8_t>(i + 1);
    return values;
}

OptionValues Filled(std::uint8_t value) {
    OptionValues values{};
    values.fill(value);
    return values;
}

}  // namespace

TEST(OptionsFile, FormatWritesOneDecimalLineAValueWithCrLf) {
    OptionValues values = Filled(0);
    values[0] = 1;
    values[1] = 14;
    values[20] = 255;
    const std::string text = FormatOptionValues(values);
    EXPECT_EQ(text.substr(0, 13), "1\r\n14\r\n0\r\n0\r\n");
    // Entry 20 is followed by two more lines, which fixes the total at 23 values.
    EXPECT_EQ(text.substr(text.size() - 11), "255\r\n0\r\n0\r\n");
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, kOptionValueCount);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST(OptionsFile, RoundTripKeepsEveryByteValue) {
    // Twelve rounds of 23 values start at 0, 23 and so on up to 253. The last one runs past 255
    // and wraps to 0, so all 256 byte values are covered.
    for (int base = 0; base < 256; base += kOptionValueCount) {
        OptionValues values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<std::uint8_t>((base + static_cast<int>(i)) & 0xFF);
        }
        OptionValues read = Filled(77);
        EXPECT_EQ(ParseOptionValues(FormatOptionValues(values), read), kOptionValueCount);
        EXPECT_EQ(read, values);
    }
}

// A short or damaged file keeps the values read before the fault; the rest keep what they held.
TEST(OptionsFile, ShortOrMalformedTextKeepsValuesBeforeTheFault) {
    const std::string full = FormatOptionValues(Numbered());
    struct Case {
        const char* what;
        std::string text;
        std::size_t expectedRead;
    };
    const Case cases[] = {
        {"empty file", "", 0},
        {"LF line ends", "1\n2\n3\n", 3},
        {"last line without line end", "1\r\n2\r\n3", 3},
        {"word on line 3", "1\r\n2\r\nbleu\r\n4\r\n", 2},
        {"empty line 2", "1\r\n\r\n3\r\n", 1},
        {"blank-only line 2", "1\r\n  \r\n3\r\n", 1},
        {"signed value", "1\r\n-2\r\n", 1},
        {"first line garbage", "\xFF\xFE", 0},
        {"whole file", full, kOptionValueCount},
        {"extra lines after 23", full + "99\r\nzz\r\n", kOptionValueCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OptionValues numbered = Numbered();
        OptionValues values = Filled(200);
        ASSERT_EQ(ParseOptionValues(c.text, values), c.expectedRead);
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i], i < c.expectedRead ? numbered[i] : 200) << "line " << i + 1;
        }
    }
}

// Leading blanks are skipped and reading stops at the first character that is not a digit. Larger
// numbers are cut to a byte, not refused: 300 - 256 = 44. The twenty nines give 255 whether the
// number wraps or is held at an all-ones maximum, since 10^20 is a multiple of 256.
TEST(OptionsFile, ValueIsTheLowByteOfTheLeadingNumber) {
    struct Case {
        const char* line;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"7", 7},
        {"007", 7},
        {"  12", 12},
        {"\t3", 3},
        {"12 bleu", 12},
        {"5x", 5},
        {"255", 255},
        {"256", 0},
        {"300", 44},
        {"65535", 255},
        {"99999999999999999999", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        OptionValues values = Filled(200);
        ASSERT_EQ(ParseOptionValues(std::string(c.line) + "\r\n", values), 1u);
        EXPECT_EQ(values[0], c.value);
    }
}

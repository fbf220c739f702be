/*
 * Checks how typed frequencies become stored channel values, and how the channel count follows
 * from them. A frequency is a pair: the first number counts steps of 100 kHz, the second steps of
 * 100 Hz, so {1450, 125} is 145.0125 MHz. Parsing tests cover text, limits and rasters; storing
 * tests then fill bands of channels in fresh start-up tables. StoreFrequency returns nothing on
 * success and the number of the first refused channel otherwise, and a refused band must leave the
 * tables as they were.
 */
#include "config/frequency.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tr8::config {
namespace {

// An empty result means that the text must be refused. For "145.52" the 5 goes into the first
// number, 1455, and the remaining 20 kHz make 200 in the second.
struct ParseCase {
    std::string text;
    std::optional<Frequency> result;
};

TEST(ParseFrequency, AcceptsAndRefusesTypedTexts) {
    // The default limits are used here: the cases accept 10 MHz and refuse 9.9875, and accept
    // 511.9875 and refuse 512.
    const config::FrequencyLimits limits;
    const std::vector<ParseCase> cases{
        {"145,0125", Frequency{1450, 125}},
        {"145.0125", Frequency{1450, 125}},
        {"145.0130", std::nullopt},           // off both rasters
        {"145.01250", Frequency{1450, 125}},  // a fifth decimal of 0 counts for nothing
        {"45.01250", Frequency{450, 125}},
        {"45.01251", std::nullopt},
        {"45.00001", std::nullopt},
        {"9.9875", std::nullopt},
        {"512", std::nullopt},
        {"65546", std::nullopt},  // judged as typed, not as a 16-bit value (which would be 10)
        {"0000010", Frequency{100, 0}},
        {"99999999", std::nullopt},
        {"10", Frequency{100, 0}},
        {"511.9875", Frequency{5119, 875}},
        {"511,995", std::nullopt},
        {"1.2.3", std::nullopt},
        {"145.,5", std::nullopt},
        {".", std::nullopt},  // 0 MHz
        {",5", std::nullopt},
        {"145.52", Frequency{1455, 200}},
        {"145.5", Frequency{1455, 0}},
        {"145", Frequency{1450, 0}},
        {"145.", Frequency{1450, 0}},
        {"145.012", std::nullopt},  // 120 hundreds of hertz
        {"145.025", Frequency{1450, 250}},
        {"", std::nullopt},
        {"145a", std::nullopt},
        {"14 5", std::nullopt},
        {"-145", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(ParseFrequency(c.text, limits), c.result) << '"' << c.text << '"';
    }
}

TEST(ParseFrequency, AcceptsExactlyTheSixteenFineValuesOfTheRasters) {
    const config::FrequencyLimits limits;
    std::vector<int> accepted;
    for (int fine = 0; fine <= 999; ++fine) {
        std::string digits = std::to_string(fine);
        // Pads to three digits so that the value keeps its place: 5 becomes "005" and the text
        // "145.0005".
        digits.insert(0, 3 - digits.size(), '0');
        const std::string text = "145.0" + digits;
        const auto result = ParseFrequency(text, limits);
        if (result) {
            EXPECT_EQ(*result, (Frequency{1450, static_cast<std::uint16_t>(fine)})) << text;
            accepted.push_back(fine);
        }
    }
    // These are the multiples of 100 (10 kHz) and of 125 (12.5 kHz) below 1000: ten and eight
    // values, with 0 and 500 in both lists, which makes sixteen.
    EXPECT_EQ(accepted, (std::vector<int>{0, 100, 125, 200, 250, 300, 375, 400, 500, 600, 625, 700,
                                          750, 800, 875, 900}));
}

TEST(ParseFrequency, FollowsTheLimitsOfTheTables) {
    config::FrequencyLimits limits;
    limits.freqMinMHz = 100;
    limits.freqMaxMHz = 200;
    // The lower limit is itself allowed, the upper one is not: 100 passes and 200 is refused.
    EXPECT_EQ(ParseFrequency("99.9", limits), std::nullopt);
    EXPECT_EQ(ParseFrequency("100", limits), (Frequency{1000, 0}));
    EXPECT_EQ(ParseFrequency("200", limits), std::nullopt);
}

TEST(ParseBandStep, TakesOnlyWholeHundredsOfHertz) {
    // The text is in hertz and the result in hundreds of hertz, so "12500" gives 125. "6250" would
    // be 62.5 and is refused, not rounded.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases{
        {"12500", 125}, {"25000", 250}, {"100", 1},  {"99900", 999}, {"0", 0}, {"6250", {}},
        {"12,5", {}},   {"12.50", {}},  {"150", {}}, {"50", {}},     {"", {}}, {"125000", {}},
    };
    for (const auto& [text, step] : cases) EXPECT_EQ(ParseBandStep(text), step) << text;
}

TEST(FrequencyText, ListAndWindowForms) {
    // The list form drops a second number of zero, while the window form keeps at least two
    // decimals. A small second number is padded, so 50 after 100,0 reads "100,0050".
    EXPECT_EQ(ListFrequencyText({1450, 125}), "145,0125");
    EXPECT_EQ(ListFrequencyText({1465, 0}), "146,5");
    EXPECT_EQ(ListFrequencyText({1000, 50}), "100,0050");
    EXPECT_EQ(WindowFrequencyText({1450, 125}), "145,0125");
    EXPECT_EQ(WindowFrequencyText({1455, 0}), "145,50");
    EXPECT_EQ(WindowFrequencyText({450, 0}), "45,00");
}

class StoreFrequencyTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so each one starts from unchanged start-up
    // tables.
    config::WorkingTables tables = config::StartupTables();
};

TEST_F(StoreFrequencyTest, ABandCarriesFineIntoFreq) {
    // The 4 counts the channels after the first, so channels 10 to 14 are filled. At channel 11,
    // 875 + 125 reaches 1000, which carries one into the first number: 1459 becomes 1460 and the
    // rest is 0.
    EXPECT_EQ(StoreFrequency(tables, Side::Transmit, 10, 4, 125, {1459, 875}), std::nullopt);
    const std::vector<Frequency> expected{
        {1459, 875}, {1460, 0}, {1460, 125}, {1460, 250}, {1460, 375}};
    for (int i = 0; i < 5; ++i) {
        const auto& channel = tables.channels[static_cast<std::size_t>(10 + i)];
        EXPECT_EQ((Frequency{channel.txFreq, channel.txFine}),
                  expected[static_cast<std::size_t>(i)])
            << i;
        EXPECT_EQ(channel.rxFreq, config::kNoFrequency);
        // With only the transmit side stored, a channel does not count as present yet.
        EXPECT_FALSE(channel.present);
    }
    // The channels just before and just after the band must be untouched.
    EXPECT_EQ(tables.channels[9], config::StartupTables().channels[9]);
    EXPECT_EQ(tables.channels[15], config::StartupTables().channels[15]);

    // A step of 0 gives the same frequency to the whole band. With both sides now stored, the
    // channels become present.
    EXPECT_EQ(StoreFrequency(tables, Side::Receive, 10, 4, 0, {1500, 0}), std::nullopt);
    for (int n = 10; n <= 14; ++n) {
        EXPECT_TRUE(tables.channels[static_cast<std::size_t>(n)].present) << n;
        EXPECT_EQ(tables.channels[static_cast<std::size_t>(n)].rxFreq, 1500) << n;
        EXPECT_EQ(tables.channels[static_cast<std::size_t>(n)].rxFine, 0) << n;
    }
}

TEST_F(StoreFrequencyTest, ABandWithAChannelOutOfRangeOrOffTheRasterStoresNothing) {
    const auto before = tables;
    // 511.9875 MHz then 512.0000 MHz: the second channel is out of range.
    EXPECT_EQ(StoreFrequency(tables, Side::Transmit, 1, 3, 125, {5119, 875}), 2);
    EXPECT_EQ(tables, before);
    // 10 kHz then 10 kHz + 100 Hz steps go off the rasters at the second channel.
    EXPECT_EQ(StoreFrequency(tables, Side::Receive, 20, 5, 101, {1450, 0}), 21);
    EXPECT_EQ(tables, before);
    // 25 kHz steps from 145.0125 stay on the 12.5 kHz raster, 5 kHz steps leave it at once.
    EXPECT_EQ(StoreFrequency(tables, Side::Receive, 20, 5, 250, {1450, 125}), std::nullopt);
    EXPECT_EQ(StoreFrequency(tables, Side::Receive, 30, 5, 50, {1450, 125}), 31);
    // The first channel is tested too, and the range never runs past channel 99.
    EXPECT_EQ(StoreFrequency(tables, Side::Transmit, 50, 0, 0, {90, 0}), 50);
    // 98 + 2 reaches channel 100, which is reported as the refused one although the frequency
    // itself is valid.
    EXPECT_EQ(StoreFrequency(tables, Side::Transmit, 98, 2, 0, {1450, 0}), 100);
}

TEST_F(StoreFrequencyTest, RecountTakesTheHighestChannelWithBothFrequencies) {
    RecountChannels(tables);
    EXPECT_EQ(tables.channelCount, 0);
    EXPECT_EQ(tables.displaySymbols[config::kChannelSymbol].width, 0);
    EXPECT_FALSE(tables.displaySymbols[config::kChannelSymbol].mandatory);

    // The frequencies are written directly, without StoreFrequency, so the present flags have to
    // come from the recount.
    tables.channels[3].txFreq = 1450;
    tables.channels[3].rxFreq = 1450;
    tables.channels[40].txFreq = 1450;  // transmit only: not present
    RecountChannels(tables);
    // The count is the highest present channel, not how many there are: channel 3 alone gives 3.
    EXPECT_EQ(tables.channelCount, 3);
    EXPECT_TRUE(tables.channels[3].present);
    EXPECT_FALSE(tables.channels[40].present);
    // The symbol's width is the number of digits needed for the count: one for 3, two for 40, and
    // none when there are no channels.
    EXPECT_EQ(tables.displaySymbols[config::kChannelSymbol].width, 1);
    EXPECT_TRUE(tables.displaySymbols[config::kChannelSymbol].mandatory);

    tables.channels[40].rxFreq = 1450;
    RecountChannels(tables);
    EXPECT_EQ(tables.channelCount, 40);
    EXPECT_EQ(tables.displaySymbols[config::kChannelSymbol].width, 2);
}

}  // namespace
}  // namespace tr8::config

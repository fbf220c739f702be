// Keeping a radio's own memory under a file's settings, and telling an image never read from a
// radio.

#include "config/radio_words.h"

#include <gtest/gtest.h>

#include <random>

#include "config/config_file.h"
#include "config/working_tables.h"

namespace tr8::config {
namespace {

Image Filled(std::uint16_t value) {
    Image image{};
    image.fill(value);
    return image;
}

TEST(RadioWords, TheFileGivesTheSettingsAndTheRadioEverythingElse) {
    const Image file = Filled(0xAAAA);
    const Image radio = Filled(0x5555);
    const Image merged = KeepRadioWords(file, radio);
    struct Case {
        std::size_t word;
        std::uint16_t expected;
        const char* what;
    };
    const Case cases[] = {
        {0, 0xAAAA, "first channel, transmit frequency"},
        {494, 0xAAAA, "last channel, CTCSS"},
        {495, 0x5555, "first word after the channels"},
        {1023, 0x5555, "last word before the calling"},
        {1024, 0xAAAA, "sequence 1 durations"},
        {1025, 0xAAAA, "sequence 1 tones, bits 11..10 written as 0 are the file's"},
        {1027, 0xAADA, "sequence 1 flags, bits 6..4 the radio's"},
        {1031, 0xAAAA, "sequence 2 flags, bits 15..14 written as 0 are the file's"},
        {1035, 0xAAAA, "fleet code 1"},
        {1038, 0xAAAA, "call train and display"},
        {1039, 0xAA6A, "selective-call options, bits 7..6 the radio's"},
        {1040, 0xAA2A, "communication start, bit 7 the radio's"},
        {1041, 0x3AAA, "communication end, bits 15 and 12 the radio's"},
        {1042, 0xAAAA, "ringing"},
        {1043, 0x2AAA, "power-on, bit 15 the radio's, bit 11 written as 0 the file's"},
        {1044, 0x58AA, "scanning, bits 15..12 and 9 the radio's"},
        {1045, 0x6BAA, "scanning and channel count, bits 15..14 and 8 the radio's"},
        {1046, 0xAA66, "preferred channel and model, bits 7..6 and 3..2 the radio's"},
        {1047, 0x5555, "first word after the settings"},
        {1263, 0x5555, "last word sent"},
        {1264, 0x5555, "words never sent are the radio's too"},
        {1279, 0x5555, "last word"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(merged[c.word], c.expected) << "word " << c.word << ": " << c.what;
}

// Whatever the two images hold, the merged one reads as the file's settings: decoding it and
// encoding those settings over the file gives the file back.
TEST(RadioWords, TheMergedImageHoldsEveryOneOfTheFilesSettings) {
    std::mt19937 random(16);
    for (int round = 0; round < 50; ++round) {
        Image file{};
        Image radio{};
        for (auto& word : file) word = static_cast<std::uint16_t>(random());
        for (auto& word : radio) word = static_cast<std::uint16_t>(random());
        WorkingTables tables = StartupTables();
        DecodeImage(file, tables);
        // Every other file without selective calling: its absence is a pattern of whole words.
        const bool selCall = round % 2 == 0;
        tables.selCallPresent = selCall;
        EncodeImage(tables, file);

        const Image merged = KeepRadioWords(file, radio);
        WorkingTables mergedTables = StartupTables();
        DecodeImage(merged, mergedTables);
        ASSERT_EQ(mergedTables.selCallPresent, selCall) << "round " << round;
        Image back = file;
        EncodeImage(mergedTables, back);
        ASSERT_EQ(back, file) << "round " << round;
        // Read back and re-encoded, the merged image stays as it was sent: a check of the radio
        // against its own settings finds nothing.
        ASSERT_EQ(NormalizedImage(merged), merged) << "round " << round;
        for (std::size_t w = 0; w < kImageWords; ++w) {
            const auto free = static_cast<std::uint16_t>(~InterpretedBits(w, selCall));
            ASSERT_EQ(merged[w] & free, radio[w] & free) << "word " << w;
        }
    }
}

// An erased radio (every word FFFFh) programmed with the shipped default (no selective calling),
// or with what a read of it gave, holds that file word for word: a verification right after
// finds it equal.
TEST(RadioWords, AnErasedRadioKeepsNothingTheFileWrites) {
    const auto shipped = ReadImageFile(TR8_SOURCE_DIR "/data/PROGDEF.TR8");
    ASSERT_TRUE(shipped);
    const struct {
        Image file;
        const char* what;
    } cases[] = {
        {NormalizedImage(*shipped), "the shipped default"},
        {NormalizedImage(Filled(0xFFFF)), "the erased radio as read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingTables tables = DecodedTables(c.file);
        tables.channels[1].txFreq = 4513;
        Image file = c.file;
        EncodeImage(tables, file);
        const Image merged = KeepRadioWords(file, Filled(0xFFFF));
        for (std::size_t w = 0; w < kImageWords; ++w) ASSERT_EQ(merged[w], file[w]) << "word " << w;
    }
}

TEST(RadioWords, OnlyAnImageWithAllItsFreeWordsErasedWasNeverRead) {
    const auto shipped = ReadImageFile(TR8_SOURCE_DIR "/data/PROGDEF.TR8");
    // A failed read stops the test here, before the result is dereferenced below.
    ASSERT_TRUE(shipped);
    EXPECT_TRUE(NeverReadFromRadio(*shipped));

    Image edited = *shipped;
    edited[0] = 1450;      // a setting changed: still never read
    edited[1040] ^= 0x80;  // a free bit inside a word of settings does not count
    EXPECT_TRUE(NeverReadFromRadio(edited));

    // These are the first and last words of the two runs that hold no setting, 495..1023 and
    // 1047..1279. One of them differing is enough for the image to count as read.
    for (const std::size_t w : {495u, 1023u, 1047u, 1279u}) {
        Image read = *shipped;
        read[w] = 0x1234;
        EXPECT_FALSE(NeverReadFromRadio(read)) << "word " << w;
    }
}

}  // namespace
}  // namespace tr8::config

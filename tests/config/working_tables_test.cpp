/*
 * Checks the codec between a configuration image, an array of 16-bit words, and the working
 * tables, in both directions. Images are built by hand or at random, decoded with DecodedTables
 * and compared field by field, then encoded over an image with EncodeImage, so what that image
 * already holds can matter. NormalizedImage serves for the decode and encode in one step, and an
 * image in encoded form must pass through it unchanged. Normalised, defined here, works out the
 * expected result from the stored bits without the codec, for the random trials.
 */
#include "config/working_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace tr8::config {
namespace {

using namespace platform::literals;

Image Filled(std::uint16_t value) {
    Image image;
    image.fill(value);
    return image;
}

// An erased image with selective calling present (word 1024 non-zero), in the form encoding
// writes: a decode and encode leave it as it is.
Image SelCallImage() {
    Image image = Filled(0xFFFF);
    image[1024] = 0x0A05;
    // Encoding clears bits 11..10 of these words, so they must be 0 here for the image to come
    // back equal.
    for (const std::size_t w : {1025u, 1029u, 1033u}) image[w] = 0xF3FF;
    image[1027] = 0;
    image[1031] = 0;
    image[1038] = 0;
    image[1043] = 0xF7FF;
    // The low byte DDh holds two pairs, bits 5..4 and 1..0, each 01: a model bit set, with its
    // inverse beside it clear.
    image[1046] = 0xFFDD;
    return image;
}

std::string Display(const WorkingTables& t) {
    std::string shown;
    // Positions count from 1. Blanks are kept, so the string has one character per position and "
    // A  " means a symbol at position 2.
    for (int p = 1; p <= kDisplayPositions; ++p)
        shown += t.displaySymbols[t.displayPositions[p]].character;
    return shown;
}

TEST(WorkingTables, StartupState) {
    const WorkingTables t = StartupTables();
    EXPECT_EQ(t.sequences[1].name, "  relais"_cp);
    EXPECT_EQ(t.sequences[2].name, "   appel"_cp);
    EXPECT_EQ(t.sequences[3].name, "identité"_cp);
    EXPECT_EQ(t.sequences[4].name, "flotte 1"_cp);
    EXPECT_EQ(t.sequences[5].name, "flotte 2"_cp);
    for (int k = 1; k <= kSequenceTotal; ++k) {
        EXPECT_EQ(t.sequences[k].kind, k);
        // Names are in code page 437, where é takes one byte, so "identité" is 8 bytes long; in
        // UTF-8 it would be 9.
        EXPECT_EQ(t.sequences[k].name.size(), 8u);
    }
    const char characters[] = {' ', 'C', 'A', 'R'};
    const int widths[] = {1, 1, 0, 0};
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(t.displaySymbols[s].character, characters[s - 1]);
        EXPECT_EQ(t.displaySymbols[s].width, widths[s - 1]);
        EXPECT_FALSE(t.displaySymbols[s].mandatory);
        EXPECT_FALSE(t.displaySymbols[s].placed);
    }
    EXPECT_EQ(t.callTrain, (std::array<std::uint8_t, 4>{}));
    EXPECT_FALSE(t.selCallPresent);

    // Encoded as it is, the start-up state is an empty configuration, not 99 channels at 0 Hz.
    Image image = Filled(0xFFFF);
    EncodeImage(t, image);
    for (std::size_t w = 0; w < 495; ++w) EXPECT_EQ(image[w], 0xFFFF) << w;
    EXPECT_FALSE(DecodedTables(image).selCallPresent);
}

TEST(WorkingTables, ChannelWords) {
    Image image = SelCallImage();
    // Channel n starts at word 5 * (n - 1), so channel 7 takes words 30..34: transmit frequency
    // and fine part, receive frequency and fine part, then the two CTCSS bytes with transmit in
    // the high one.
    const std::size_t c = 5 * 6;  // channel 7
    image[c] = 0x1230;
    image[c + 1] = 0xFFFF;
    image[c + 2] = 0x1230;
    // Fine words count in tens of hertz and the tables in hundreds: 1250 decodes to 125.
    image[c + 3] = 1250;
    image[c + 4] = 0xFF05;
    image[1045] = 0xFF07;
    const WorkingTables t = DecodedTables(image);
    const ChannelRecord& ch = t.channels[7];
    EXPECT_TRUE(ch.present);
    EXPECT_EQ(ch.txFreq, 0x1230);
    EXPECT_EQ(ch.txFine, kNoFine);
    EXPECT_EQ(ch.rxFine, 125);
    EXPECT_EQ(ch.txCtcss, 255);
    EXPECT_EQ(ch.rxCtcss, 5);
    EXPECT_EQ(t.channelCount, 7);
    EXPECT_EQ(NormalizedImage(image), image);

    // Either frequency FFFFh makes the channel absent, whatever the rest holds.
    for (const std::size_t word : {c, c + 2}) {
        // With every word 0 all channels are present, since a frequency word of 0 does not mean
        // absent; one FFFFh takes out channel 7 and leaves its neighbour.
        Image absent = Filled(0);
        absent[word] = 0xFFFF;
        EXPECT_FALSE(DecodedTables(absent).channels[7].present);
        EXPECT_TRUE(DecodedTables(absent).channels[8].present);
    }
}

TEST(WorkingTables, FineWordKeepsItsTenHertzDigitUnlessEdited) {
    Image image = Filled(0xFFFF);
    image[0] = 4513;
    image[1] = 625;  // 6.25 kHz: 62.5 in 100 Hz units
    image[2] = 4513;
    image[3] = 65532;
    WorkingTables t = DecodedTables(image);
    EXPECT_EQ(t.channels[1].txFine, 62);
    // Encoding must see the old word to keep its last digit: 62 alone would give 620, but 625
    // already decodes to 62 and stays.
    Image out = image;
    EncodeImage(t, out);
    EXPECT_EQ(out[1], 625);
    EXPECT_EQ(out[3], 65532);

    t.channels[1].txFine = 125;
    t.channels[1].rxFine = 0;
    // `out` still holds 625 and 65532. Neither matches the edited values any more, so both are
    // written anew, as ten times the table value.
    EncodeImage(t, out);
    EXPECT_EQ(out[1], 1250);
    EXPECT_EQ(out[3], 0);

    // A channel written from a record alone: "none" goes to FFFFh.
    ChannelRecord fresh;
    fresh.txFreq = 4513;
    fresh.txFine = kNoFine;
    // The background is 0 because that is a valid fine part; a word left unwritten would show up
    // as 0 rather than FFFFh. Channel 2 starts at word 5, so its transmit fine part is word 6.
    Image blank = Filled(0);
    EncodeChannel(fresh, 2, blank);
    EXPECT_EQ(blank[6], 0xFFFF);
}

TEST(WorkingTables, ChannelCountFromHighestChannelOrWord1045) {
    Image image = Filled(0xFFFF);
    image[1045] = 0xFF00 | 12;
    EXPECT_EQ(DecodedTables(image).channelCount, 12);
    EXPECT_EQ(DecodedTables(image).displaySymbols[kChannelSymbol].width, 2);

    const std::size_t c = 5 * 2;  // channel 3
    image[c] = 4500;
    image[c + 2] = 4500;
    const WorkingTables t = DecodedTables(image);
    EXPECT_EQ(t.channelCount, 3);
    EXPECT_EQ(t.displaySymbols[kChannelSymbol].width, 1);
    EXPECT_TRUE(t.displaySymbols[kChannelSymbol].mandatory);
}

TEST(WorkingTables, UpdateSymbols) {
    struct Case {
        int count;
        int width;
        bool mandatory;
    };
    // The width is the number of digits the count needs, so the rows stand around the step from 9
    // to 10; with no channel the symbol has no width and is not mandatory.
    for (const Case c : {Case{0, 0, false}, Case{1, 1, true}, Case{9, 1, true}, Case{10, 2, true},
                         Case{99, 2, true}}) {
        WorkingTables t = StartupTables();
        UpdateChannelSymbol(t, c.count);
        EXPECT_EQ(t.displaySymbols[kChannelSymbol].width, c.width) << c.count;
        EXPECT_EQ(t.displaySymbols[kChannelSymbol].mandatory, c.mandatory) << c.count;
    }

    WorkingTables t = StartupTables();
    t.sequences[2].digitCount = 3;
    // Entry 0 is unused. Tones 1, 3, 4 and 5 are flagged but the sequence has three digits, so
    // tones 1 and 3 give the width 2.
    t.sequences[2].variable = {false, true, false, true, true, true, false};
    UpdateCodeSymbol(t, kCallSymbol, kCallSequence);
    EXPECT_EQ(t.displaySymbols[kCallSymbol].width, 0);  // no selective calling
    t.selCallPresent = true;
    UpdateCodeSymbol(t);
    EXPECT_EQ(t.displaySymbols[kCallSymbol].width, 2);  // only tones 1..digitCount count
    EXPECT_TRUE(t.displaySymbols[kCallSymbol].mandatory);
    EXPECT_EQ(t.displaySymbols[kRelaySymbol].width, 0);
    EXPECT_FALSE(t.displaySymbols[kRelaySymbol].mandatory);
}

TEST(WorkingTables, SingleToneRelay) {
    Image image = SelCallImage();
    // The low byte F2h is the stored form of a single tone 2: an empty first place, then the tone.
    // Decoding moves it to tone 1, and its variable flag moves from bit 12, the place of tone 2,
    // to entry 1.
    image[1025] = 0x50F2;  // tones "F", "2"
    image[1026] = 0xFFFF;
    image[1027] = 0x1000;  // variable flag in the place of tone 2
    WorkingTables t = DecodedTables(image);
    const ToneSequence& relay = t.sequences[1];
    EXPECT_TRUE(relay.monoTone);
    EXPECT_EQ(std::string(relay.digits.begin() + 1, relay.digits.end()), "2FFFFF");
    EXPECT_TRUE(relay.variable[1]);
    EXPECT_FALSE(relay.variable[2]);
    EXPECT_EQ(relay.digitCount, 1);
    EXPECT_EQ(NormalizedImage(image), image);

    // Tone 1's flag is not part of the single-tone form and is dropped.
    image[1027] = 0x3000;
    Image expected = image;
    expected[1027] = 0x1000;
    EXPECT_EQ(NormalizedImage(image), expected);

    // Only "1".."4" make a single tone; anything else is an ordinary sequence.
    for (const std::uint16_t word : {std::uint16_t{0x50F3}, std::uint16_t{0x50F5},
                                     std::uint16_t{0x50F0}, std::uint16_t{0x5032}}) {
        image[1025] = word;
        image[1027] = 0;
        EXPECT_EQ(DecodedTables(image).sequences[1].monoTone, word == 0x50F3) << word;
    }
    image[1025] = 0x50F3;
    // Tones 3 to 6 must all be empty. Here tone 6 is 1, so this is an ordinary sequence.
    image[1026] = 0xFFF1;
    EXPECT_FALSE(DecodedTables(image).sequences[1].monoTone);
}

TEST(WorkingTables, DisplayComposition) {
    Image image = SelCallImage();
    // Word 1038 holds two bits per position from bits 7..6 down: 5Fh is 01 01 11 11, code 1 for
    // "C" and 3 for "A". Word 1031 repeats the "A" positions as one bit each, position p at bit 4
    // - p, so 3 means positions 3 and 4.
    image[1038] = 0x005F;
    image[1031] = 0x0003;
    EXPECT_EQ(Display(DecodedTables(image)), "CCAA");
    EXPECT_EQ(NormalizedImage(image), image);

    // Position 2 claimed by both the relay and the call word ends as "A"; the re-encoded words
    // agree with each other.
    image[1038] = 0;
    // Bit 2 is position 2 in both words. The call word wins, so encoding clears the relay's bit
    // and writes code 3 for that position: 00 11 00 00, or 30h.
    image[1027] = 0x0004;
    image[1031] = 0x0004;
    const WorkingTables t = DecodedTables(image);
    EXPECT_EQ(Display(t), " A  ");
    const Image out = NormalizedImage(image);
    EXPECT_EQ(out[1027] & 0xF, 0);
    EXPECT_EQ(out[1031] & 0xF, 4);
    EXPECT_EQ(out[1038] & 0xFF, 0x30);
}

TEST(WorkingTables, CallButtonsFollowTheCallPositions) {
    Image image = SelCallImage();
    image[1031] = 0x0005 | 0x0040;  // "A" at positions 2 and 4; bit of position 2 set: inactive
    image[1031] |= 0x0080;          // a stray bit for position 1, which does not show "A"
    const WorkingTables t = DecodedTables(image);
    EXPECT_EQ(Display(t), " A A");
    // Buttons are numbered by the order of the "A"s, not by position; there are two here, so the
    // third stays off.
    EXPECT_FALSE(t.callButtons[1]);  // first "A" position (2): bit set, inactive
    EXPECT_TRUE(t.callButtons[2]);   // second "A" position (4): bit clear, active
    EXPECT_FALSE(t.callButtons[3]);
    const Image out = NormalizedImage(image);
    EXPECT_EQ(out[1031] & 0xF0, 0x40);

    WorkingTables edited = t;
    // Button 1 goes on, which clears bit 6, and button 2 goes off, which sets bit 4: the field
    // reads 10h.
    edited.callButtons[1] = true;
    edited.callButtons[2] = false;
    Image again = image;
    EncodeImage(edited, again);
    EXPECT_EQ(again[1031] & 0xF0, 0x10);
}

TEST(WorkingTables, SelectiveCallingAbsentPattern) {
    WorkingTables t = DecodedTables(SelCallImage());
    ASSERT_TRUE(t.selCallPresent);
    // These tones and the call train must leave no trace: with selective calling absent, encoding
    // writes a fixed pattern over them.
    t.sequences[2].digits = {0, '1', '2', '3', 'F', 'F', 'F'};
    t.callTrain = {0, 1, 2, 0};
    t.displayPositions = {0, kChannelSymbol, kCallSymbol, kChannelSymbol, kBlankSymbol};
    t.selCallPresent = false;
    Image image = Filled(0xABCD);
    EncodeImage(t, image);
    // Of the display only the channel symbols survive: 0044h is 01 00 01 00, "C" at positions 1
    // and 3, and the "A" at position 2 turns blank.
    const std::uint16_t pattern[] = {0, 0x00FF, 0xFFFF, 0,      0,      0x00FF, 0xFFFF, 0,
                                     0, 0x00FF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0044, 0x0F0F};
    for (std::size_t w = 1024; w <= 1039; ++w) EXPECT_EQ(image[w], pattern[w - 1024]) << w;
    const WorkingTables loaded = DecodedTables(image);
    EXPECT_FALSE(loaded.selCallPresent);
    EXPECT_EQ(loaded.sequences[2].digitCount, 0);
    EXPECT_EQ(Display(loaded), "C C ");
    EXPECT_EQ(NormalizedImage(image), image);

    // Words 1031 and 1038 are not part of the test; any other word of the pattern is.
    Image variant = image;
    variant[1031] = 0x1234;
    variant[1038] = 0x3000;
    EXPECT_FALSE(DecodedTables(variant).selCallPresent);
    for (const std::size_t w : {1024u, 1025u, 1026u, 1027u, 1028u, 1032u, 1035u, 1037u, 1039u}) {
        Image other = image;
        other[w] ^= 0x0100;
        EXPECT_TRUE(DecodedTables(other).selCallPresent) << w;
    }
}

TEST(WorkingTables, ModelCopiesStayApart) {
    Image image = Filled(0);
    // The high byte is preferred channel 5. In 10h bit 4 is set and bit 0 clear, so the two copies
    // disagree; encoding keeps them so and only puts the inverses right: bit 5 stays 0 and bit 1
    // becomes 1, giving 12h.
    image[1046] = 0x0510;
    WorkingTables t = DecodedTables(image);
    EXPECT_TRUE(t.model);
    EXPECT_FALSE(t.modelCopy);
    EXPECT_EQ(t.preferredChannel, 5);
    EXPECT_EQ(NormalizedImage(image)[1046], 0x0512);
    EXPECT_EQ(ModelName(true), "Mobile TR_8"_cp);
    EXPECT_EQ(ModelName(false), "Portatif TRX8"_cp);
}

TEST(WorkingTables, FieldsTooLargeForTheirBitsLeaveNeighboursAlone) {
    WorkingTables t = DecodedTables(SelCallImage());
    // 5 is 101b and the field keeps two bits, so 1 is left; the third bit would fall on bit 14, in
    // the return-call field.
    t.callTrain = {0, 5, 0, 0};  // 5 needs three bits; the return-call field is beside it
    // 6 is 110b in a two-bit field at bits 9..8; its top bit would fall on bit 10 and turn the
    // communication sequence into 1.
    t.ptt.standbySequence = 6;
    t.ptt.comSequence = 0;
    t.functions.volume = 9;  // bit 11 of word 1043 must stay 0
    t.sequences[1].toneSystem = 4;
    Image image = SelCallImage();
    EncodeImage(t, image);
    const WorkingTables back = DecodedTables(image);
    EXPECT_EQ(back.returnCallSequence, 0);
    EXPECT_EQ(back.callTrain[1], 1);
    EXPECT_EQ(back.ptt.comSequence, 0);
    EXPECT_EQ(image[1043] & 0x0800, 0);
    EXPECT_EQ(image[1025] & 0x0C00, 0);
}

// The words a decode and encode may change, computed from the stored image alone.
Image Normalised(Image image) {
    auto bit = [&](std::size_t w, int b) { return (image[w] >> b) & 1; };
    auto put = [&](std::size_t w, int b, bool v) {
        image[w] = static_cast<std::uint16_t>(v ? image[w] | (1u << b) : image[w] & ~(1u << b));
    };
    // What each position shows is settled first, before the display bits are written below,
    // because those steps change the very words it is read from. The tests run from weakest to
    // strongest: the relay, the call, then the channel code, each replacing the one before.
    char shown[5] = {};
    for (int p = 1; p <= 4; ++p) {
        shown[p] = ' ';
        if (bit(1027, 4 - p)) shown[p] = 'R';
        if (bit(1031, 4 - p)) shown[p] = 'A';
        if (((image[1038] >> (2 * (4 - p))) & 3) == 1) shown[p] = 'C';
    }
    for (const std::size_t w : {1025u, 1029u, 1033u}) image[w] &= 0xF3FF;
    for (const std::size_t w : {1027u, 1031u}) image[w] &= 0x3FFF;
    image[1043] &= 0xF7FF;
    put(1046, 5, !bit(1046, 4));
    put(1046, 1, !bit(1046, 0));
    const bool mono = ((image[1025] >> 4) & 0xF) == 0xF && (image[1025] & 0xF) >= 1 &&
                      (image[1025] & 0xF) <= 4 && image[1026] == 0xFFFF;
    if (mono) put(1027, 13, false);
    unsigned codes = 0;
    for (int p = 1; p <= 4; ++p) {
        put(1027, 4 - p, shown[p] == 'R');
        put(1031, 4 - p, shown[p] == 'A');
        if (shown[p] != 'A') put(1031, 8 - p, false);
        // Two bits per position, position 1 highest: " CA " gives 00 01 11 00, or 1Ch.
        codes |= (shown[p] == 'C'   ? 1u
                  : shown[p] == 'A' ? 3u
                  : shown[p] == 'R' ? 2u
                                    : 0u)
                 << (2 * (4 - p));
    }
    image[1038] = static_cast<std::uint16_t>((image[1038] & 0xFF00) | codes);
    // The channel count follows the highest channel with both frequencies, when there is one.
    for (std::size_t n = 99; n >= 1; --n) {
        const std::size_t c = 5 * (n - 1);
        if (image[c] != 0xFFFF && image[c + 2] != 0xFFFF) {
            image[1045] = static_cast<std::uint16_t>((image[1045] & 0xFF00) | n);
            break;
        }
    }
    return image;
}

TEST(WorkingTables, RoundTripKeepsEveryBitOutsideTheNormalisedOnes) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<unsigned> word(0, 0xFFFF);
    std::uniform_int_distribution<int> pick(0, 3);
    for (int trial = 0; trial < 300; ++trial) {
        Image image;
        for (auto& w : image) w = static_cast<std::uint16_t>(word(random));
        // Erased words, small fine words and single-tone relays are common in real files.
        for (std::size_t c = 0; c < 495; c += 5) {
            if (pick(random) == 0) image[c] = 0xFFFF;
            if (pick(random) == 0) image[c + 1] = static_cast<std::uint16_t>(word(random) % 10000);
        }
        if (pick(random) == 0) {
            // `pick` gives 0..3, so the low nibble is 1..4 behind an F: the single-tone form.
            // Purely random words would seldom have it, as word 1026 must be FFFFh too.
            image[1025] =
                static_cast<std::uint16_t>((image[1025] & 0xFF00) | 0xF0 | (1 + pick(random)));
            image[1026] = 0xFFFF;
        }
        // The absent pattern has 0 in word 1024, so another value there rules it out.
        if (image[1024] == 0) image[1024] = 1;  // keep selective calling present
        const Image out = NormalizedImage(image);
        const Image expected = Normalised(image);
        for (std::size_t w = 0; w < kImageWords; ++w) {
            ASSERT_EQ(out[w], expected[w]) << "trial " << trial << " word " << w;
        }
        ASSERT_EQ(NormalizedImage(out), out) << "trial " << trial;
    }
}

// An image with selective calling whose option words hold 0 in every field, in the form encoding
// writes.
Image ZeroOptionsImage() {
    // The channel words stay erased, so no channel is present and the count can be tested through
    // word 1045 alone.
    Image image = Filled(0xFFFF);
    for (std::size_t w = kSequenceBase; w <= kModelWord; ++w) image[w] = 0;
    image[kModelWord] = 0x0022;  // each model copy beside its inverse
    return image;
}

// One row of the map: a field's word, the bits to flip there, and the change this must make in the
// tables. The lambdas capture nothing, which lets them convert to a plain function pointer.
struct PlacedField {
    const char* name;
    std::size_t word;
    std::uint16_t bits;                // toggled in ZeroOptionsImage
    void (*expect)(WorkingTables& t);  // the decoded tables' change
};

// Each plain field at its own bits: toggling them changes that field alone, and encoding the
// changed field writes exactly those bits. A field put at the wrong place in the codec would still
// round-trip; this places each one by the image's map.
TEST(WorkingTables, EveryPlainFieldLiesAtItsOwnBits) {
    using T = WorkingTables;
    const std::vector<PlacedField> fields{
        {"S1 first tone", 1024, 0x0011, [](T& t) { t.sequences[1].firstToneTime = 0x11; }},
        {"S2 first tone", 1028, 0x00A5, [](T& t) { t.sequences[2].firstToneTime = 0xA5; }},
        {"S2 gap", 1028, 0x5A00, [](T& t) { t.sequences[2].gapTime = 0x5A; }},
        {"S2 other tones", 1029, 0x9000, [](T& t) { t.sequences[2].otherToneTime = 9; }},
        {"S2 tone system", 1029, 0x0300, [](T& t) { t.sequences[2].toneSystem = 3; }},
        {"S2 tone 1", 1029, 0x0070, [](T& t) { t.sequences[2].digits[1] = '7'; }},
        {"S2 tone 2", 1029, 0x0007, [](T& t) { t.sequences[2].digits[2] = '7'; }},
        {"S2 tone 3", 1030, 0x7000, [](T& t) { t.sequences[2].digits[3] = '7'; }},
        {"S2 tone 6", 1030, 0x0007, [](T& t) { t.sequences[2].digits[6] = '7'; }},
        {"S3 gap", 1032, 0x2200, [](T& t) { t.sequences[3].gapTime = 0x22; }},
        {"S3 tone 4", 1034, 0x0700, [](T& t) { t.sequences[3].digits[4] = '7'; }},
        {"relay check", 1027, 0x0080, [](T& t) { t.relayCheck = true; }},
        {"fleet 1 tone 1", 1035, 0x7000, [](T& t) { t.sequences[4].digits[1] = '7'; }},
        {"fleet 1 tone 4", 1035, 0x0007, [](T& t) { t.sequences[4].digits[4] = '7'; }},
        {"fleet 1 tone 5", 1036, 0x7000, [](T& t) { t.sequences[4].digits[5] = '7'; }},
        {"fleet 1 tone 6", 1036, 0x0700, [](T& t) { t.sequences[4].digits[6] = '7'; }},
        {"fleet 2 tone 1", 1036, 0x0070, [](T& t) { t.sequences[5].digits[1] = '7'; }},
        {"fleet 2 tone 2", 1036, 0x0007, [](T& t) { t.sequences[5].digits[2] = '7'; }},
        {"fleet 2 tone 3", 1037, 0x7000, [](T& t) { t.sequences[5].digits[3] = '7'; }},
        {"fleet 2 tone 6", 1037, 0x0007, [](T& t) { t.sequences[5].digits[6] = '7'; }},
        {"return call", 1038, 0xC000, [](T& t) { t.returnCallSequence = 3; }},
        {"call train 1", 1038, 0x2000, [](T& t) { t.callTrain[1] = 2; }},
        {"call train 2", 1038, 0x0400, [](T& t) { t.callTrain[2] = 1; }},
        {"call train 3", 1038, 0x0300, [](T& t) { t.callTrain[3] = 3; }},
        {"fleet return call", 1039, 0x8000, [](T& t) { t.fleetReturnCall = true; }},
        {"group decode", 1039, 0x4000, [](T& t) { t.groupCall.decode = true; }},
        {"group send", 1039, 0x2000, [](T& t) { t.groupCall.send = true; }},
        {"general call", 1039, 0x1000, [](T& t) { t.generalCall = true; }},
        {"group tone", 1039, 0x0700, [](T& t) { t.groupCall.tone = '7'; }},
        {"status decode", 1039, 0x0020, [](T& t) { t.statusCodes.decode = true; }},
        {"status send", 1039, 0x0010, [](T& t) { t.statusCodes.send = true; }},
        {"status tone", 1039, 0x0007, [](T& t) { t.statusCodes.tone = '7'; }},
        {"override automatic", 1040, 0x8000, [](T& t) { t.ptt.overrideAutomatic = true; }},
        {"roger beep", 1040, 0x4000, [](T& t) { t.ptt.rogerBeep = true; }},
        {"tx on busy", 1040, 0x2000, [](T& t) { t.ptt.txOnBusy = true; }},
        {"carrier override", 1040, 0x1000, [](T& t) { t.ptt.carrierOverride = true; }},
        {"com sequence", 1040, 0x0800, [](T& t) { t.ptt.comSequence = 2; }},
        {"standby sequence", 1040, 0x0100, [](T& t) { t.ptt.standbySequence = 1; }},
        {"audio on selcall", 1040, 0x0040, [](T& t) { t.audioOnSelCall = true; }},
        {"on busy received", 1040, 0x0020, [](T& t) { t.com.onBusyReceived = true; }},
        {"on ptt", 1040, 0x0010, [](T& t) { t.com.onPtt = true; }},
        {"on return call", 1040, 0x0008, [](T& t) { t.com.onReturnCallDecoded = true; }},
        {"on individual call", 1040, 0x0004, [](T& t) { t.com.onIndividualCall = true; }},
        {"after ringing", 1040, 0x0002, [](T& t) { t.com.afterRinging = true; }},
        {"on call received", 1040, 0x0001, [](T& t) { t.com.onCallReceived = true; }},
        {"end on HP key", 1041, 0x4000, [](T& t) { t.com.endOnHpKey = true; }},
        {"end on sequence", 1041, 0x2000, [](T& t) { t.com.endOnSequence = true; }},
        {"end busy wait", 1041, 0x0900, [](T& t) { t.com.endBusyWait = 9; }},
        {"anti-babble", 1041, 0x00A5, [](T& t) { t.functions.antiBabble = 0xA5; }},
        {"ring return", 1042, 0x8000, [](T& t) { t.functions.ringReturn = true; }},
        {"ring group", 1042, 0x5000, [](T& t) { t.functions.ringGroup = 5; }},
        {"ring individual", 1042, 0x0C00, [](T& t) { t.functions.ringIndividual = 12; }},
        {"beep interval", 1042, 0x00A5, [](T& t) { t.functions.beepInterval = 0xA5; }},
        {"on/off key", 1043, 0x4000, [](T& t) { t.functions.onOffKey = true; }},
        {"speaker", 1043, 0x2000, [](T& t) { t.functions.speaker = true; }},
        {"horn", 1043, 0x1000, [](T& t) { t.functions.horn = true; }},
        {"volume", 1043, 0x0600, [](T& t) { t.functions.volume = 6; }},
        {"synth tx delay", 1043, 0x00B0, [](T& t) { t.functions.synthTxDelay = 11; }},
        {"synth rx delay", 1043, 0x000C, [](T& t) { t.functions.synthRxDelay = 12; }},
        {"scanning", 1044, 0x0800, [](T& t) { t.functions.scanning = true; }},
        {"EEA for CCIR", 1044, 0x0400, [](T& t) { t.eeaForCcir = true; }},
        {"economy", 1044, 0x0100, [](T& t) { t.functions.economy = true; }},
        {"stop tone", 1044, 0x0070, [](T& t) { t.scan.stopTone = '7'; }},
        {"tone wait", 1044, 0x0009, [](T& t) { t.scan.toneWait = 9; }},
        {"at power on", 1045, 0x2000, [](T& t) { t.scan.atPowerOn = true; }},
        {"resume on busy loss", 1045, 0x1000, [](T& t) { t.scan.resumeOnBusyLoss = true; }},
        {"resume by increment", 1045, 0x0800, [](T& t) { t.scan.resumeByIncrement = true; }},
        {"stop by ptt", 1045, 0x0400, [](T& t) { t.scan.stopByPtt = true; }},
        {"stop by increment", 1045, 0x0200, [](T& t) { t.scan.stopByIncrement = true; }},
        {"channel count", 1045, 0x0042,
         [](T& t) {
             // A new count changes the symbol's width too: 42h is 66, two digits. Decoding sets
             // both, so the expected tables must as well.
             t.channelCount = 0x42;
             UpdateChannelSymbol(t);
         }},
        {"preferred channel", 1046, 0x4200, [](T& t) { t.preferredChannel = 0x42; }},
        {"model", 1046, 0x0030, [](T& t) { t.model = true; }},
        {"model copy", 1046, 0x0003, [](T& t) { t.modelCopy = true; }},
    };
    const Image zero = ZeroOptionsImage();
    // The base image must survive the round trip, or the differences below would not come from the
    // flipped bits alone.
    ASSERT_EQ(NormalizedImage(zero), zero);
    for (const PlacedField& field : fields) {
        SCOPED_TRACE(field.name);
        Image image = zero;
        // Flipping rather than setting matters for the model rows: 22h ^ 30h is 12h, which sets
        // the model bit and clears its inverse in one go.
        image[field.word] ^= field.bits;
        WorkingTables expected = DecodedTables(zero);
        field.expect(expected);
        // The whole tables are compared, so a bit that also reaches another field fails the row.
        // Encoding then checks the other direction over the same base image.
        EXPECT_TRUE(DecodedTables(image) == expected);
        Image encoded = zero;
        EncodeImage(expected, encoded);
        EXPECT_EQ(encoded, image);
    }
}
}  // namespace
}  // namespace tr8::config

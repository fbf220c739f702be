#include "config/working_tables.h"

#include <type_traits>

#include "config/settings.h"
#include "platform/cp437.h"

namespace tr8::config {

using namespace platform::literals;

namespace {

// The fields of the option words, each a bit, a run of bits, a nibble or a byte of one word:
// the one map that both decoding and encoding follow, the plain settings from their descriptions.
// `field(word, place, value)` is called for each, in the order of writing (a field written later
// wins over an earlier one sharing its bits). Tables is WorkingTables for decoding and const
// WorkingTables for encoding.

// Selective calling: written only when the configuration has it.
template <typename Tables, typename Field>
void SelCallFields(Tables& t, Field&& field) {
    for (int k = 1; k <= 3; ++k) {
        auto& s = t.sequences[k];
        const std::size_t a = SequenceWord(k);
        field(a, BytePlace{true}, s.gapTime);
        field(a, BytePlace{false}, s.firstToneTime);
        field(a + 1, NibblePlace{3}, s.otherToneTime);
        field(a + 1, NibblePlace{2, 2}, s.toneSystem);
        field(a + 1, TonePlace{1}, s.digits[1]);
        field(a + 1, TonePlace{0}, s.digits[2]);
        for (int i = 0; i < 4; ++i) field(a + 2, TonePlace{3 - i}, s.digits[3 + i]);
    }

    auto& fleet1 = t.sequences[kFleet1Sequence];
    auto& fleet2 = t.sequences[kFleet2Sequence];
    for (int i = 0; i < 4; ++i) field(kFleetCode1Word, TonePlace{3 - i}, fleet1.digits[1 + i]);
    field(kFleetCode1Word + 1, TonePlace{3}, fleet1.digits[5]);
    field(kFleetCode1Word + 1, TonePlace{2}, fleet1.digits[6]);
    field(kFleetCode1Word + 1, TonePlace{1}, fleet2.digits[1]);
    field(kFleetCode1Word + 1, TonePlace{0}, fleet2.digits[2]);
    for (int i = 0; i < 4; ++i) field(kFleetCode1Word + 2, TonePlace{3 - i}, fleet2.digits[3 + i]);

    field(kCallTrainWord, BitsPlace{12, 2}, t.callTrain[1]);
    field(kCallTrainWord, BitsPlace{10, 2}, t.callTrain[2]);
    field(kCallTrainWord, BitsPlace{8, 2}, t.callTrain[3]);

    PlainFields(t, true, field);
}

// Functions, scanning, channel count and model: always written.
template <typename Tables, typename Field>
void OptionFields(Tables& t, Field&& field) {
    PlainFields(t, false, field);
    field(kChannelCountWord, BytePlace{false}, t.channelCount);
    // The model is held twice, each copy beside its inverse.
    field(kModelWord, FlagPlace{4, 5}, t.model);
    field(kModelWord, FlagPlace{0, 1}, t.modelCopy);
}

// Each field of the map := its bits of the image.
auto ReadFields(const Image& image) {
    return [&image](std::size_t word, auto place, auto& value) {
        static_assert(std::is_same_v<decltype(Read(image[word], place)),
                                     std::remove_reference_t<decltype(value)>>);
        value = Read(image[word], place);
    };
}

// The bits of each field of the map := the field.
auto WriteFields(Image& image) {
    return [&image](std::size_t word, auto place, const auto& value) {
        static_assert(std::is_same_v<decltype(Read(image[word], place)),
                                     std::remove_cvref_t<decltype(value)>>);
        Write(image[word], place, value);
    };
}

std::uint8_t CountTones(const ToneSequence& sequence) {
    std::uint8_t count = 0;
    for (int t = 1; t <= kToneTotal; ++t)
        if (sequence.digits[t] != kNoTone) ++count;
    return count;
}

// The 2-bit display code of a symbol in word 1038.
constexpr unsigned DisplayCode(std::uint8_t symbol) {
    switch (symbol) {
        case kChannelSymbol:
            return 1;
        case kCallSymbol:
            return 3;
        case kRelaySymbol:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

bool SelCallAbsent(const Image& image) {
    for (const std::size_t w : {1024u, 1027u, 1028u, 1032u})
        if (image[w] != 0) return false;
    for (const std::size_t w : {1025u, 1029u, 1033u})
        if (image[w] != 0x00FF) return false;
    for (const std::size_t w : {1026u, 1030u, 1034u, 1035u, 1036u, 1037u})
        if (image[w] != 0xFFFF) return false;
    return image[kSelCallOptionsWord] == 0x0F0F;
}

WorkingTables StartupTables() {
    WorkingTables tables;
    static constexpr std::array<std::string_view, kSequenceTotal + 1> kNames = {
        "", "  relais"_cp, "   appel"_cp, "identité"_cp, "flotte 1"_cp, "flotte 2"_cp};
    for (int k = 1; k <= kSequenceTotal; ++k) {
        ToneSequence& sequence = tables.sequences[k];
        sequence.kind = static_cast<std::uint8_t>(k);
        sequence.name = std::string(kNames[k]);
        for (int t = 1; t <= kToneTotal; ++t) sequence.digits[t] = kNoTone;
    }
    static constexpr std::array<char, 5> kCharacters = {' ', ' ', 'C', 'A', 'R'};
    static constexpr std::array<std::uint8_t, 5> kWidths = {0, 1, 1, 0, 0};
    for (int s = 1; s <= 4; ++s) {
        tables.displaySymbols[s].character = kCharacters[s];
        tables.displaySymbols[s].width = kWidths[s];
    }
    return tables;
}

std::string_view ModelName(bool model) {
    return model ? "Mobile TR_8"_cp : "Portatif TRX8"_cp;
}

std::string_view ModelCode(bool model) {
    return model ? "TR_8" : "TRX8";
}

std::string ToneSystemText(int system, std::size_t indent, std::size_t width) {
    if (system < 0 || system >= static_cast<int>(kToneSystemNames.size()))
        return std::string(indent + width + 1, ' ');
    std::string text(indent, ' ');
    text += kToneSystemNames[static_cast<std::size_t>(system)];
    if (text.size() < indent + width) text.resize(indent + width, ' ');
    return text;
}

void UpdateChannelSymbol(WorkingTables& tables, int count) {
    DisplaySymbol& symbol = tables.displaySymbols[kChannelSymbol];
    symbol.width = count <= 0 ? 0 : count <= 9 ? 1 : 2;
    symbol.mandatory = count > 0;
}

void UpdateChannelSymbol(WorkingTables& tables) {
    UpdateChannelSymbol(tables, tables.channelCount);
}

void UpdateCodeSymbol(WorkingTables& tables, int symbol, int sequence) {
    DisplaySymbol& code = tables.displaySymbols[static_cast<std::size_t>(symbol)];
    const ToneSequence& tones = tables.sequences[static_cast<std::size_t>(sequence)];
    code.width = 0;
    if (tables.selCallPresent) {
        const int count = tones.digitCount < kToneTotal ? tones.digitCount : kToneTotal;
        for (int t = 1; t <= count; ++t)
            if (tones.variable[t]) ++code.width;
    }
    code.mandatory = code.width != 0;
}

void UpdateCodeSymbol(WorkingTables& tables) {
    UpdateCodeSymbol(tables, kRelaySymbol, kRelaySequence);
    UpdateCodeSymbol(tables, kCallSymbol, kCallSequence);
}

ChannelRecord DecodeChannel(const Image& image, int n) {
    const std::size_t c = ChannelWord(n);
    ChannelRecord channel;
    channel.txFreq = image[c];
    channel.txFine = static_cast<std::uint16_t>(image[c + 1] / 10);
    channel.rxFreq = image[c + 2];
    channel.rxFine = static_cast<std::uint16_t>(image[c + 3] / 10);
    channel.txCtcss = HighByte(image[c + 4]);
    channel.rxCtcss = LowByte(image[c + 4]);
    channel.present = image[c] != kNoFrequency && image[c + 2] != kNoFrequency;
    return channel;
}

namespace {

// The word below 100 kHz of a channel. The image holds it in 10 Hz units, the working record in
// 100 Hz units; a stored word that still says what the record says is kept as it is, so a channel
// read from a radio on a 6.25 kHz raster is not moved by a load and save. A frequency entered
// since (equal to 100 Hz or not) and any other value are written from the record, and 6553, the
// decoded "none", goes back to FFFFh.
std::uint16_t EncodeFine(std::uint16_t fine, bool entered, std::uint16_t stored) {
    if (!entered && stored / 10 == fine) return stored;
    const auto word = static_cast<std::uint16_t>(fine * 10u);
    return word == 65530 ? 0xFFFF : word;
}

}  // namespace

void EncodeChannel(const ChannelRecord& channel, int n, Image& image) {
    const std::size_t c = ChannelWord(n);
    image[c] = channel.txFreq;
    image[c + 1] = EncodeFine(channel.txFine, channel.txEntered, image[c + 1]);
    image[c + 2] = channel.rxFreq;
    image[c + 3] = EncodeFine(channel.rxFine, channel.rxEntered, image[c + 3]);
    SetByte(true, channel.txCtcss, image[c + 4]);
    SetByte(false, channel.rxCtcss, image[c + 4]);
}

void DecodeOptions(const Image& image, WorkingTables& t) {
    t.selCallPresent = !SelCallAbsent(image);
    SelCallFields(t, ReadFields(image));
    OptionFields(t, ReadFields(image));

    for (int p = 1; p <= kDisplayPositions; ++p) t.displayPositions[p] = kBlankSymbol;
    t.displaySymbols[kCallSymbol].width = 0;
    t.displaySymbols[kRelaySymbol].width = 0;

    // S1 first and S2 second, so a position claimed by both words ends as "A".
    struct CodeSource {
        int sequence;
        std::uint8_t symbol;
    };
    for (const CodeSource source :
         {CodeSource{kRelaySequence, kRelaySymbol}, CodeSource{kCallSequence, kCallSymbol}}) {
        const std::uint16_t word = image[SequenceFlagsWord(source.sequence)];
        ToneSequence& s = t.sequences[source.sequence];
        DisplaySymbol& symbol = t.displaySymbols[source.symbol];
        for (int tone = 1; tone <= kToneTotal; ++tone) {
            s.variable[tone] = GetBit(word, true, 6 - tone) != 0;
            if (s.variable[tone]) ++symbol.width;
        }
        for (int p = 1; p <= kDisplayPositions; ++p)
            if (GetBit(word, false, 4 - p)) t.displayPositions[p] = source.symbol;
        symbol.mandatory = symbol.width != 0;
    }
    // Sequence 3 and the fleet codes have no variable tones.
    for (int k = kIdentitySequence; k <= kSequenceTotal; ++k) t.sequences[k].variable = {};

    ToneSequence& relay = t.sequences[kRelaySequence];
    relay.monoTone = relay.digits[1] == kNoTone && relay.digits[2] >= '1' && relay.digits[2] <= '4';
    for (int tone = 3; tone <= kToneTotal; ++tone)
        if (relay.digits[tone] != kNoTone) relay.monoTone = false;
    if (relay.monoTone) {
        relay.digits[1] = relay.digits[2];
        relay.digits[2] = kNoTone;
        relay.variable[1] = relay.variable[2];
        relay.variable[2] = false;
    }

    for (int k = 1; k <= kSequenceTotal; ++k)
        t.sequences[k].digitCount = CountTones(t.sequences[k]);

    const std::uint16_t w1038 = image[kCallTrainWord];
    for (int p = 1; p <= kDisplayPositions; ++p)
        if (((w1038 >> (2 * (4 - p))) & 3) == 1) t.displayPositions[p] = kChannelSymbol;

    // Call buttons are numbered by the "A" positions from left to right, once the display is
    // complete: a position whose "A" gives way to "C" has no button, so the buttons of the other
    // positions keep their own bits. The bit is stored inverted.
    const std::uint16_t w1031 = image[SequenceFlagsWord(kCallSequence)];
    int button = 1;
    for (int p = 1; p <= kDisplayPositions; ++p) t.callButtons[p] = false;
    for (int p = 1; p <= kDisplayPositions; ++p) {
        if (t.displayPositions[p] != kCallSymbol) continue;
        t.callButtons[button++] = GetBit(w1031, false, 8 - p) == 0;
    }

    t.groupCall.present = t.groupCall.tone != kNoTone;
    t.statusCodes.present = t.statusCodes.tone != kNoTone;

    t.freqLimits = FrequencyLimits{};
}

void DecodeImage(const Image& image, WorkingTables& tables) {
    DecodeOptions(image, tables);
    for (int n = 1; n <= kChannelTotal; ++n) {
        tables.channels[n] = DecodeChannel(image, n);
        if (tables.channels[n].present) tables.channelCount = static_cast<std::uint8_t>(n);
    }
    UpdateChannelSymbol(tables);
}

namespace {

void EncodeSelCall(const WorkingTables& t, Image& image) {
    SelCallFields(t, WriteFields(image));

    const ToneSequence& relay = t.sequences[kRelaySequence];
    if (relay.monoTone) {
        SetNibble(1, 15, image[SequenceWord(1) + 1]);
        Write(image[SequenceWord(1) + 1], TonePlace{0}, relay.digits[1]);
    }

    struct CodeTarget {
        int sequence;
        std::uint8_t symbol;
    };
    for (const CodeTarget target :
         {CodeTarget{kRelaySequence, kRelaySymbol}, CodeTarget{kCallSequence, kCallSymbol}}) {
        std::uint16_t& word = image[SequenceFlagsWord(target.sequence)];
        const ToneSequence& s = t.sequences[target.sequence];
        SetNibble(3, 0, word);
        for (int tone = 1; tone <= kToneTotal; ++tone)
            SetBit(6 - tone, true, s.variable[tone], word);
        for (int p = 1; p <= kDisplayPositions; ++p)
            SetBit(4 - p, false, t.displayPositions[p] == target.symbol, word);
    }
    if (relay.monoTone) {
        std::uint16_t& w1027 = image[SequenceFlagsWord(kRelaySequence)];
        SetBit(4, true, relay.variable[1], w1027);
        SetBit(5, true, false, w1027);
    }

    std::uint16_t& w1031 = image[SequenceFlagsWord(kCallSequence)];
    int button = 1;
    for (int p = 1; p <= kDisplayPositions; ++p) {
        if (t.displayPositions[p] == kCallSymbol) {
            SetBit(8 - p, false, !t.callButtons[static_cast<std::size_t>(button)], w1031);
            ++button;
        } else {
            SetBit(8 - p, false, false, w1031);
        }
    }

    unsigned codes = 0;
    for (int p = 1; p <= kDisplayPositions; ++p)
        codes |= DisplayCode(t.displayPositions[p]) << (2 * (4 - p));
    SetByte(false, static_cast<std::uint8_t>(codes), image[kCallTrainWord]);
}

// The fixed pattern that tells the radio the configuration has no selective calling.
void EncodeSelCallAbsent(const WorkingTables& t, Image& image) {
    for (std::size_t w = 1024; w <= 1039; ++w) image[w] = 0;
    for (const std::size_t w : {1025u, 1029u, 1033u}) image[w] = 0x00FF;
    for (const std::size_t w : {1026u, 1030u, 1034u, 1035u, 1036u, 1037u}) image[w] = 0xFFFF;
    SetNibble(2, 15, image[kSelCallOptionsWord]);
    SetNibble(0, 15, image[kSelCallOptionsWord]);
    unsigned codes = 0;
    for (int p = 1; p <= kDisplayPositions; ++p)
        if (t.displayPositions[p] == kChannelSymbol) codes |= 1u << (2 * (4 - p));
    SetByte(false, static_cast<std::uint8_t>(codes), image[kCallTrainWord]);
}

}  // namespace

void EncodeOptions(const WorkingTables& t, Image& image) {
    if (t.selCallPresent) {
        EncodeSelCall(t, image);
    } else {
        EncodeSelCallAbsent(t, image);
    }
    OptionFields(t, WriteFields(image));
}

void EncodeImage(const WorkingTables& tables, Image& image) {
    EncodeOptions(tables, image);
    for (int n = 1; n <= kChannelTotal; ++n) EncodeChannel(tables.channels[n], n, image);
}

std::uint16_t SettingBits(std::size_t w, bool selCallPresent) {
    if (!selCallPresent && w >= kSequenceBase && w <= kSelCallOptionsWord) return 0xFFFF;
    static const std::array<std::uint16_t, kImageWords> kBits = [] {
        std::array<std::uint16_t, kImageWords> bits{};
        for (std::size_t c = 0; c < kChannelWords * kChannelTotal; ++c) bits[c] = 0xFFFF;
        const auto collect = [&bits](std::size_t word, auto place, const auto&) {
            bits[word] = static_cast<std::uint16_t>(bits[word] | PlaceBits(place));
        };
        const WorkingTables tables;
        SelCallFields(tables, collect);
        OptionFields(tables, collect);
        // Written by rules of their own (EncodeSelCall): the variable flags (their nibble's two
        // upper bits written 0) and the display positions of the two code symbols, the call
        // buttons, the display codes.
        bits[SequenceFlagsWord(kRelaySequence)] |= 0xFF0F;
        bits[SequenceFlagsWord(kCallSequence)] |= 0xFFFF;
        bits[kCallTrainWord] |= 0x00FF;
        return bits;
    }();
    return w < kImageWords ? kBits[w] : 0;
}

WorkingTables DecodedTables(const Image& image) {
    WorkingTables tables = StartupTables();
    DecodeImage(image, tables);
    return tables;
}

Image NormalizedImage(const Image& image) {
    Image normalized = image;
    EncodeImage(DecodedTables(image), normalized);
    return normalized;
}

}  // namespace tr8::config

#include "config/working_tables.h"

#include "platform/cp437.h"

namespace tr8::config {

using namespace platform::literals;

namespace {

constexpr std::size_t SequenceWord(int k) {
    return kSequenceBase + 4 * static_cast<std::size_t>(k - 1);
}

// The word of a sequence's group that holds its variable flags and display positions: S1 shows
// the relay code "R", S2 the call code "A".
constexpr std::size_t FlagsWord(int k) {
    return SequenceWord(k) + 3;
}

bool Bit(std::uint16_t word, int bit) {
    return GetBit(word, bit >= 8, bit & 7) != 0;
}
void PutBit(std::uint16_t& word, int bit, bool value) {
    SetBit(bit & 7, bit >= 8, value, word);
}

char ToneOf(std::uint16_t word, int nibble) {
    return HexDigitChar(GetNibble(nibble, word));
}
void PutTone(std::uint16_t& word, int nibble, char tone) {
    SetNibble(nibble, HexDigitValue(tone), word);
}

// Two-bit and three-bit fields share a nibble with a neighbour; a value too large for its bits
// is cut to them so that it cannot change the neighbour.
constexpr std::uint8_t Bits2(std::uint8_t value) {
    return static_cast<std::uint8_t>(value & 3);
}
constexpr std::uint8_t Bits3(std::uint8_t value) {
    return static_cast<std::uint8_t>(value & 7);
}

bool SelCallAbsent(const Image& image) {
    for (const std::size_t w : {1024u, 1027u, 1028u, 1032u})
        if (image[w] != 0) return false;
    for (const std::size_t w : {1025u, 1029u, 1033u})
        if (image[w] != 0x00FF) return false;
    for (const std::size_t w : {1026u, 1030u, 1034u, 1035u, 1036u, 1037u})
        if (image[w] != 0xFFFF) return false;
    return image[kSelCallOptionsWord] == 0x0F0F;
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
    const std::size_t c = kChannelWords * static_cast<std::size_t>(n - 1);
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
    const std::size_t c = kChannelWords * static_cast<std::size_t>(n - 1);
    image[c] = channel.txFreq;
    image[c + 1] = EncodeFine(channel.txFine, channel.txEntered, image[c + 1]);
    image[c + 2] = channel.rxFreq;
    image[c + 3] = EncodeFine(channel.rxFine, channel.rxEntered, image[c + 3]);
    SetByte(true, channel.txCtcss, image[c + 4]);
    SetByte(false, channel.rxCtcss, image[c + 4]);
}

void DecodeOptions(const Image& image, WorkingTables& t) {
    t.selCallPresent = !SelCallAbsent(image);

    for (int k = 1; k <= 3; ++k) {
        ToneSequence& s = t.sequences[k];
        const std::uint16_t a0 = image[SequenceWord(k)];
        const std::uint16_t a1 = image[SequenceWord(k) + 1];
        const std::uint16_t a2 = image[SequenceWord(k) + 2];
        s.firstToneTime = LowByte(a0);
        s.gapTime = HighByte(a0);
        s.otherToneTime = GetNibble(3, a1);
        s.toneSystem = static_cast<std::uint8_t>(GetNibble(2, a1) & 3);
        s.digits[1] = ToneOf(a1, 1);
        s.digits[2] = ToneOf(a1, 0);
        for (int i = 0; i < 4; ++i) s.digits[3 + i] = ToneOf(a2, 3 - i);
    }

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
        const std::uint16_t word = image[FlagsWord(source.sequence)];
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

    const std::uint16_t w1027 = image[FlagsWord(kRelaySequence)];
    const std::uint16_t w1031 = image[FlagsWord(kCallSequence)];
    t.relayCheck = GetBit(w1027, false, 7) != 0;

    const std::uint16_t f0 = image[kFleetCode1Word];
    const std::uint16_t f1 = image[kFleetCode1Word + 1];
    const std::uint16_t f2 = image[kFleetCode1Word + 2];
    ToneSequence& fleet1 = t.sequences[kFleet1Sequence];
    ToneSequence& fleet2 = t.sequences[kFleet2Sequence];
    for (int i = 0; i < 4; ++i) fleet1.digits[1 + i] = ToneOf(f0, 3 - i);
    fleet1.digits[5] = ToneOf(f1, 3);
    fleet1.digits[6] = ToneOf(f1, 2);
    fleet2.digits[1] = ToneOf(f1, 1);
    fleet2.digits[2] = ToneOf(f1, 0);
    for (int i = 0; i < 4; ++i) fleet2.digits[3 + i] = ToneOf(f2, 3 - i);

    for (int k = 1; k <= kSequenceTotal; ++k)
        t.sequences[k].digitCount = CountTones(t.sequences[k]);

    const std::uint16_t w1038 = image[kCallTrainWord];
    t.returnCallSequence = static_cast<std::uint8_t>(GetNibble(3, w1038) >> 2);
    t.callTrain[1] = static_cast<std::uint8_t>(GetNibble(3, w1038) & 3);
    t.callTrain[2] = static_cast<std::uint8_t>(GetNibble(2, w1038) >> 2);
    t.callTrain[3] = static_cast<std::uint8_t>(GetNibble(2, w1038) & 3);
    for (int p = 1; p <= kDisplayPositions; ++p)
        if (((w1038 >> (2 * (4 - p))) & 3) == 1) t.displayPositions[p] = kChannelSymbol;

    // Call buttons are numbered by the "A" positions from left to right, once the display is
    // complete: a position whose "A" gives way to "C" has no button, so the buttons of the other
    // positions keep their own bits. The bit is stored inverted.
    int button = 1;
    for (int p = 1; p <= kDisplayPositions; ++p) t.callButtons[p] = false;
    for (int p = 1; p <= kDisplayPositions; ++p) {
        if (t.displayPositions[p] != kCallSymbol) continue;
        t.callButtons[button++] = GetBit(w1031, false, 8 - p) == 0;
    }

    const std::uint16_t w1039 = image[kSelCallOptionsWord];
    t.fleetReturnCall = Bit(w1039, 15);
    t.generalCall = Bit(w1039, 12);
    t.groupCall.decode = Bit(w1039, 14);
    t.groupCall.send = Bit(w1039, 13);
    t.groupCall.tone = ToneOf(w1039, 2);
    t.groupCall.present = t.groupCall.tone != kNoTone;
    t.statusCodes.decode = Bit(w1039, 5);
    t.statusCodes.send = Bit(w1039, 4);
    t.statusCodes.tone = ToneOf(w1039, 0);
    t.statusCodes.present = t.statusCodes.tone != kNoTone;

    const std::uint16_t w1040 = image[kPttWord];
    t.ptt.standbySequence = static_cast<std::uint8_t>(GetNibble(2, w1040) & 3);
    t.ptt.comSequence = static_cast<std::uint8_t>(GetNibble(2, w1040) >> 2);
    t.ptt.carrierOverride = Bit(w1040, 12);
    t.ptt.overrideAutomatic = Bit(w1040, 15);
    t.ptt.txOnBusy = Bit(w1040, 13);
    t.ptt.rogerBeep = Bit(w1040, 14);
    t.audioOnSelCall = Bit(w1040, 6);
    t.com.onCallReceived = Bit(w1040, 0);
    t.com.afterRinging = Bit(w1040, 1);
    t.com.onIndividualCall = Bit(w1040, 2);
    t.com.onReturnCallDecoded = Bit(w1040, 3);
    t.com.onPtt = Bit(w1040, 4);
    t.com.onBusyReceived = Bit(w1040, 5);

    const std::uint16_t w1041 = image[kComEndWord];
    t.functions.antiBabble = LowByte(w1041);
    t.com.endBusyWait = GetNibble(2, w1041);
    t.com.endOnSequence = Bit(w1041, 13);
    t.com.endOnHpKey = Bit(w1041, 14);

    const std::uint16_t w1042 = image[kRingingWord];
    t.functions.beepInterval = LowByte(w1042);
    t.functions.ringIndividual = GetNibble(2, w1042);
    t.functions.ringGroup = Bits3(GetNibble(3, w1042));
    t.functions.ringReturn = Bit(w1042, 15);

    const std::uint16_t w1043 = image[kPowerOnWord];
    t.functions.synthRxDelay = GetNibble(0, w1043);
    t.functions.synthTxDelay = GetNibble(1, w1043);
    t.functions.volume = Bits3(GetNibble(2, w1043));
    t.functions.horn = Bit(w1043, 12);
    t.functions.speaker = Bit(w1043, 13);
    t.functions.onOffKey = Bit(w1043, 14);

    const std::uint16_t w1044 = image[kScanWord];
    t.scan.toneWait = GetNibble(0, w1044);
    t.scan.stopTone = ToneOf(w1044, 1);
    t.functions.economy = Bit(w1044, 8);
    t.eeaForCcir = Bit(w1044, 10);
    t.functions.scanning = Bit(w1044, 11);

    const std::uint16_t w1045 = image[kChannelCountWord];
    t.channelCount = LowByte(w1045);
    t.scan.stopByIncrement = Bit(w1045, 9);
    t.scan.stopByPtt = Bit(w1045, 10);
    t.scan.resumeByIncrement = Bit(w1045, 11);
    t.scan.resumeOnBusyLoss = Bit(w1045, 12);
    t.scan.atPowerOn = Bit(w1045, 13);

    const std::uint16_t w1046 = image[kModelWord];
    t.preferredChannel = HighByte(w1046);
    t.model = Bit(w1046, 4);
    t.modelCopy = Bit(w1046, 0);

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
    for (int k = 1; k <= 3; ++k) {
        const ToneSequence& s = t.sequences[k];
        std::uint16_t& a0 = image[SequenceWord(k)];
        std::uint16_t& a1 = image[SequenceWord(k) + 1];
        std::uint16_t& a2 = image[SequenceWord(k) + 2];
        SetByte(true, s.gapTime, a0);
        SetByte(false, s.firstToneTime, a0);
        SetNibble(3, s.otherToneTime, a1);
        SetNibble(2, Bits2(s.toneSystem), a1);
        PutTone(a1, 1, s.digits[1]);
        PutTone(a1, 0, s.digits[2]);
        for (int i = 0; i < 4; ++i) PutTone(a2, 3 - i, s.digits[3 + i]);
    }
    const ToneSequence& relay = t.sequences[kRelaySequence];
    if (relay.monoTone) {
        SetNibble(1, 15, image[SequenceWord(1) + 1]);
        PutTone(image[SequenceWord(1) + 1], 0, relay.digits[1]);
    }

    struct CodeTarget {
        int sequence;
        std::uint8_t symbol;
    };
    for (const CodeTarget target :
         {CodeTarget{kRelaySequence, kRelaySymbol}, CodeTarget{kCallSequence, kCallSymbol}}) {
        std::uint16_t& word = image[FlagsWord(target.sequence)];
        const ToneSequence& s = t.sequences[target.sequence];
        SetNibble(3, 0, word);
        for (int tone = 1; tone <= kToneTotal; ++tone)
            SetBit(6 - tone, true, s.variable[tone], word);
        for (int p = 1; p <= kDisplayPositions; ++p)
            SetBit(4 - p, false, t.displayPositions[p] == target.symbol, word);
    }
    std::uint16_t& w1027 = image[FlagsWord(kRelaySequence)];
    if (relay.monoTone) {
        SetBit(4, true, relay.variable[1], w1027);
        SetBit(5, true, false, w1027);
    }
    SetBit(7, false, t.relayCheck, w1027);

    std::uint16_t& w1031 = image[FlagsWord(kCallSequence)];
    int button = 1;
    for (int p = 1; p <= kDisplayPositions; ++p) {
        if (t.displayPositions[p] == kCallSymbol) {
            SetBit(8 - p, false, !t.callButtons[static_cast<std::size_t>(button)], w1031);
            ++button;
        } else {
            SetBit(8 - p, false, false, w1031);
        }
    }

    const ToneSequence& fleet1 = t.sequences[kFleet1Sequence];
    const ToneSequence& fleet2 = t.sequences[kFleet2Sequence];
    std::uint16_t& f0 = image[kFleetCode1Word];
    std::uint16_t& f1 = image[kFleetCode1Word + 1];
    std::uint16_t& f2 = image[kFleetCode1Word + 2];
    for (int i = 0; i < 4; ++i) PutTone(f0, 3 - i, fleet1.digits[1 + i]);
    PutTone(f1, 3, fleet1.digits[5]);
    PutTone(f1, 2, fleet1.digits[6]);
    PutTone(f1, 1, fleet2.digits[1]);
    PutTone(f1, 0, fleet2.digits[2]);
    for (int i = 0; i < 4; ++i) PutTone(f2, 3 - i, fleet2.digits[3 + i]);

    std::uint16_t& w1038 = image[kCallTrainWord];
    SetNibble(3, static_cast<std::uint8_t>(Bits2(t.callTrain[1]) + 4 * Bits2(t.returnCallSequence)),
              w1038);
    SetNibble(2, static_cast<std::uint8_t>(Bits2(t.callTrain[3]) + 4 * Bits2(t.callTrain[2])),
              w1038);
    unsigned codes = 0;
    for (int p = 1; p <= kDisplayPositions; ++p)
        codes |= DisplayCode(t.displayPositions[p]) << (2 * (4 - p));
    SetByte(false, static_cast<std::uint8_t>(codes), w1038);

    std::uint16_t& w1039 = image[kSelCallOptionsWord];
    PutBit(w1039, 15, t.fleetReturnCall);
    PutBit(w1039, 12, t.generalCall);
    PutBit(w1039, 14, t.groupCall.decode);
    PutBit(w1039, 13, t.groupCall.send);
    PutTone(w1039, 2, t.groupCall.tone);
    PutBit(w1039, 5, t.statusCodes.decode);
    PutBit(w1039, 4, t.statusCodes.send);
    PutTone(w1039, 0, t.statusCodes.tone);

    PutBit(image[kPttWord], 6, t.audioOnSelCall);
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

    std::uint16_t& w1040 = image[kPttWord];
    PutBit(w1040, 14, t.ptt.rogerBeep);
    PutBit(w1040, 13, t.ptt.txOnBusy);
    PutBit(w1040, 12, t.ptt.carrierOverride);
    PutBit(w1040, 15, t.ptt.overrideAutomatic);
    SetNibble(
        2, static_cast<std::uint8_t>(Bits2(t.ptt.standbySequence) + 4 * Bits2(t.ptt.comSequence)),
        w1040);
    PutBit(w1040, 0, t.com.onCallReceived);
    PutBit(w1040, 5, t.com.onBusyReceived);
    PutBit(w1040, 3, t.com.onReturnCallDecoded);
    PutBit(w1040, 1, t.com.afterRinging);
    PutBit(w1040, 4, t.com.onPtt);
    PutBit(w1040, 2, t.com.onIndividualCall);

    std::uint16_t& w1041 = image[kComEndWord];
    PutBit(w1041, 14, t.com.endOnHpKey);
    SetNibble(2, t.com.endBusyWait, w1041);
    PutBit(w1041, 13, t.com.endOnSequence);
    SetByte(false, t.functions.antiBabble, w1041);

    std::uint16_t& w1042 = image[kRingingWord];
    SetByte(false, t.functions.beepInterval, w1042);
    SetNibble(2, t.functions.ringIndividual, w1042);
    SetNibble(3, Bits3(t.functions.ringGroup), w1042);
    PutBit(w1042, 15, t.functions.ringReturn);

    std::uint16_t& w1043 = image[kPowerOnWord];
    PutBit(w1043, 12, t.functions.horn);
    PutBit(w1043, 13, t.functions.speaker);
    PutBit(w1043, 14, t.functions.onOffKey);
    SetNibble(2, Bits3(t.functions.volume), w1043);
    SetNibble(1, t.functions.synthTxDelay, w1043);
    SetNibble(0, t.functions.synthRxDelay, w1043);

    std::uint16_t& w1044 = image[kScanWord];
    PutBit(w1044, 11, t.functions.scanning);
    PutBit(w1044, 8, t.functions.economy);
    PutBit(w1044, 10, t.eeaForCcir);
    PutTone(w1044, 1, t.scan.stopTone);
    SetNibble(0, t.scan.toneWait, w1044);

    std::uint16_t& w1045 = image[kChannelCountWord];
    PutBit(w1045, 13, t.scan.atPowerOn);
    PutBit(w1045, 12, t.scan.resumeOnBusyLoss);
    PutBit(w1045, 11, t.scan.resumeByIncrement);
    PutBit(w1045, 9, t.scan.stopByIncrement);
    PutBit(w1045, 10, t.scan.stopByPtt);
    SetByte(false, t.channelCount, w1045);

    std::uint16_t& w1046 = image[kModelWord];
    SetByte(true, t.preferredChannel, w1046);
    PutBit(w1046, 5, !t.model);
    PutBit(w1046, 4, t.model);
    PutBit(w1046, 1, !t.modelCopy);
    PutBit(w1046, 0, t.modelCopy);
}

void EncodeImage(const WorkingTables& tables, Image& image) {
    EncodeOptions(tables, image);
    for (int n = 1; n <= kChannelTotal; ++n) EncodeChannel(tables.channels[n], n, image);
}

}  // namespace tr8::config

/*
 * Holds one table that ties each setting's handle to its section and key, its label, its word and
 * place in the image, its bounds, and an accessor into the working tables. Callers walk the table
 * through Settings or fetch one row by handle through Setting, whose index is built and checked
 * during compilation. The Read and Write overloads move a value between an image word and a place
 * in it, and PlaceBits gives the mask of a place. Settings share words, and RingGroup and
 * RingReturn even share a nibble, so the order of the rows matters when writing.
 */
#include "config/settings.h"

#include <string>

namespace tr8::config {

namespace {

namespace l = labels;

// RelayCheck lies among the flags of the relay sequence, so its word is computed from the
// sequence's number.
constexpr std::size_t kRelayFlagsWord = SequenceFlagsWord(kRelaySequence);

using A = SettingArea;

// Row for a yes or no setting, bounded 0 to 1. The accessor returns a reference, so the same
// function serves to read and to edit the field. The number and tone accessors are not given and
// stay null, which is how SameValue knows the type of a row.
#define TR8_FLAG(id, section, key, context, label, area, word, place, selCall, field)             \
    SettingDescription {                                                                          \
        SettingId::id, section, key, context, label, area, word, place, selCall, Shown::YesNo, 0, \
            1, false, [](WorkingTables& t) -> bool& { return t.field; }                           \
    }
// Row for a setting held as a byte in the tables, with bounds of its own. A place written with a
// comma inside its braces, such as BitsPlace{14, 2}, must be wrapped in parentheses where the
// macro is used, because the preprocessor would otherwise split it into two arguments. The null
// before the accessor leaves the flag accessor empty.
#define TR8_NUMBER(id, section, key, context, label, area, word, place, selCall, shown, min, max, \
                   field)                                                                         \
    SettingDescription {                                                                          \
        SettingId::id, section, key, context, label, area, word, place, selCall, shown, min, max, \
            false, nullptr, [](WorkingTables& t) -> std::uint8_t& { return t.field; }             \
    }
// Row for a tone, which the tables hold as a character and the image as a nibble; the bounds 0 to
// 15 are those of the nibble, not of the character. Its accessor comes third, after two nulls.
#define TR8_TONE(id, section, key, context, label, area, word, place, selCall, field)            \
    SettingDescription {                                                                         \
        SettingId::id, section, key, context, label, area, word, place, selCall, Shown::Tone, 0, \
            15, false, nullptr, nullptr, [](WorkingTables& t) -> char& { return t.field; }       \
    }

// In the order the JSON text lists them. The bounds are those of the editors' entries; a field
// no editor bounds (a stored byte) takes the range its bits give.
constexpr std::array kTable = {
    TR8_NUMBER(PreferredChannel, "", "preferredChannel", "", l::kPreferredChannel, A::Channels,
               kModelWord, BytePlace{true}, false, Shown::Number, 1, 99, preferredChannel),
    SettingDescription{SettingId::SelCallPresent, "", "selCallPresent", "", l::kSelCallPresent,
                       A::SelectiveCalling, kSequenceBase, std::monostate{}, false, Shown::YesNo, 0,
                       1, false, [](WorkingTables& t) -> bool& { return t.selCallPresent; }},
    TR8_NUMBER(ReturnCallSequence, "", "returnCallSequence", "", l::kReturnCallSequence,
               A::SelectiveCalling, kCallTrainWord, (BitsPlace{14, 2}), true, Shown::Sequence, 0, 3,
               returnCallSequence),
    TR8_FLAG(RelayCheck, "", "relayCheck", "", l::kRelayCheck, A::SelectiveCalling, kRelayFlagsWord,
             FlagPlace{7}, true, relayCheck),
    TR8_FLAG(FleetReturnCall, "", "fleetReturnCall", "", l::kFleetReturnCall, A::SelectiveCalling,
             kSelCallOptionsWord, FlagPlace{15}, true, fleetReturnCall),
    TR8_FLAG(GeneralCall, "", "generalCall", "", l::kGeneralCall, A::SelectiveCalling,
             kSelCallOptionsWord, FlagPlace{12}, true, generalCall),
    TR8_FLAG(AudioOnSelCall, "", "audioOnSelCall", "", l::kAudioOnSelCall, A::SelectiveCalling,
             kPttWord, FlagPlace{6}, true, audioOnSelCall),
    TR8_FLAG(EeaForCcir, "", "eeaForCcir", "", l::kEeaForCcir, A::SelectiveCalling, kScanWord,
             FlagPlace{10}, false, eeaForCcir),
    TR8_TONE(GroupTone, "groupCall", "tone", "", l::kGroupTone, A::SelectiveCalling,
             kSelCallOptionsWord, TonePlace{2}, true, groupCall.tone),
    TR8_FLAG(GroupSend, "groupCall", "send", "", l::kGroupSend, A::SelectiveCalling,
             kSelCallOptionsWord, FlagPlace{13}, true, groupCall.send),
    TR8_FLAG(GroupDecode, "groupCall", "decode", "", l::kGroupDecode, A::SelectiveCalling,
             kSelCallOptionsWord, FlagPlace{14}, true, groupCall.decode),
    TR8_TONE(StatusTone, "statusCodes", "tone", "", l::kStatusTone, A::SelectiveCalling,
             kSelCallOptionsWord, TonePlace{0}, true, statusCodes.tone),
    TR8_FLAG(StatusSend, "statusCodes", "send", "", l::kStatusSend, A::SelectiveCalling,
             kSelCallOptionsWord, FlagPlace{4}, true, statusCodes.send),
    TR8_FLAG(StatusDecode, "statusCodes", "decode", "", l::kStatusDecode, A::SelectiveCalling,
             kSelCallOptionsWord, FlagPlace{5}, true, statusCodes.decode),
    TR8_NUMBER(StandbySequence, "ptt", "standbySequence", "", l::kStandbySequence, A::Functions,
               kPttWord, (BitsPlace{8, 2}), false, Shown::Sequence, 0, 3, ptt.standbySequence),
    TR8_NUMBER(ComSequence, "ptt", "comSequence", "", l::kComSequence, A::Functions, kPttWord,
               (BitsPlace{10, 2}), false, Shown::Sequence, 0, 3, ptt.comSequence),
    TR8_FLAG(CarrierOverride, "ptt", "carrierOverride", "", l::kCarrierOverride, A::Functions,
             kPttWord, FlagPlace{12}, false, ptt.carrierOverride),
    TR8_FLAG(OverrideAutomatic, "ptt", "overrideAutomatic", "", l::kOverrideAutomatic, A::Functions,
             kPttWord, FlagPlace{15}, false, ptt.overrideAutomatic),
    TR8_FLAG(TxOnBusy, "ptt", "txOnBusy", "", l::kTxOnBusy, A::Functions, kPttWord, FlagPlace{13},
             false, ptt.txOnBusy),
    TR8_FLAG(RogerBeep, "ptt", "rogerBeep", "", l::kRogerBeep, A::Functions, kPttWord,
             FlagPlace{14}, false, ptt.rogerBeep),
    TR8_FLAG(OnCallReceived, "com", "onCallReceived", l::kComStart, l::kOnCallReceived,
             A::Functions, kPttWord, FlagPlace{0}, false, com.onCallReceived),
    TR8_FLAG(OnIndividualCall, "com", "onIndividualCall", l::kComStart, l::kOnIndividualCall,
             A::Functions, kPttWord, FlagPlace{2}, false, com.onIndividualCall),
    TR8_FLAG(AfterRinging, "com", "afterRinging", l::kComStart, l::kAfterRinging, A::Functions,
             kPttWord, FlagPlace{1}, false, com.afterRinging),
    TR8_FLAG(OnReturnCallDecoded, "com", "onReturnCallDecoded", l::kComStart,
             l::kOnReturnCallDecoded, A::Functions, kPttWord, FlagPlace{3}, false,
             com.onReturnCallDecoded),
    TR8_FLAG(OnBusyReceived, "com", "onBusyReceived", l::kComStart, l::kOnBusyReceived,
             A::Functions, kPttWord, FlagPlace{5}, false, com.onBusyReceived),
    TR8_FLAG(OnPtt, "com", "onPtt", l::kComStart, l::kOnPtt, A::Functions, kPttWord, FlagPlace{4},
             false, com.onPtt),
    TR8_FLAG(EndOnSequence, "com", "endOnSequence", l::kComEnd, l::kEndOnSequence, A::Functions,
             kComEndWord, FlagPlace{13}, false, com.endOnSequence),
    TR8_NUMBER(EndBusyWait, "com", "endBusyWaitS", l::kComEnd, l::kEndBusyWait, A::Functions,
               kComEndWord, NibblePlace{2}, false, Shown::Number, 0, 15, com.endBusyWait),
    TR8_FLAG(EndOnHpKey, "com", "endOnHpKey", l::kComEnd, l::kEndOnHpKey, A::Functions, kComEndWord,
             FlagPlace{14}, false, com.endOnHpKey),
    TR8_FLAG(Scanning, "functions", "scanning", "", l::kScanning, A::Functions, kScanWord,
             FlagPlace{11}, false, functions.scanning),
    TR8_NUMBER(AntiBabble, "functions", "antiBabbleS", "", l::kAntiBabble, A::Functions,
               kComEndWord, BytePlace{false}, false, Shown::Number, 0, 99, functions.antiBabble),
    TR8_FLAG(Economy, "functions", "economy", "", l::kEconomy, A::Functions, kScanWord,
             FlagPlace{8}, false, functions.economy),
    TR8_NUMBER(SynthTxDelay, "functions", "synthTxDelayMs", "", l::kSynthTxDelay, A::Functions,
               kPowerOnWord, NibblePlace{1}, false, Shown::TenMs, 0, 15, functions.synthTxDelay),
    TR8_NUMBER(SynthRxDelay, "functions", "synthRxDelayMs", "", l::kSynthRxDelay, A::Functions,
               kPowerOnWord, NibblePlace{0}, false, Shown::TenMs, 0, 15, functions.synthRxDelay),
    TR8_FLAG(Horn, "functions", "horn", "", l::kHorn, A::Functions, kPowerOnWord, FlagPlace{12},
             false, functions.horn),
    TR8_NUMBER(Volume, "functions", "volume", "", l::kVolume, A::Functions, kPowerOnWord,
               (NibblePlace{2, 3}), false, Shown::Number, 1, 7, functions.volume),
    TR8_FLAG(Speaker, "functions", "speaker", "", l::kSpeaker, A::Functions, kPowerOnWord,
             FlagPlace{13}, false, functions.speaker),
    TR8_FLAG(OnOffKey, "functions", "onOffKey", "", l::kOnOffKey, A::Functions, kPowerOnWord,
             FlagPlace{14}, false, functions.onOffKey),
    TR8_NUMBER(RingIndividual, "functions", "ringIndividualS", "", l::kRingIndividual, A::Functions,
               kRingingWord, NibblePlace{2}, false, Shown::Number, 0, 15, functions.ringIndividual),
    // Before the ringing return, which shares its nibble and is written after it.
    TR8_NUMBER(RingGroup, "functions", "ringGroupS", "", l::kRingGroup, A::Functions, kRingingWord,
               (NibblePlace{3, 3}), false, Shown::Number, 0, 7, functions.ringGroup),
    TR8_FLAG(RingReturn, "functions", "ringReturn", "", l::kRingReturn, A::Functions, kRingingWord,
             FlagPlace{15}, false, functions.ringReturn),
    TR8_NUMBER(BeepInterval, "functions", "beepIntervalS", "", l::kBeepInterval, A::Functions,
               kRingingWord, BytePlace{false}, false, Shown::Number, 0, 99, functions.beepInterval),
    TR8_TONE(StopTone, "scan", "stopTone", "", l::kStopTone, A::Functions, kScanWord, TonePlace{1},
             false, scan.stopTone),
    // In 10 ms with a stop tone, in seconds without one: its own rule where it is shown.
    SettingDescription{SettingId::ToneWait, "scan", "toneWait", "", l::kToneWait, A::Functions,
                       kScanWord, NibblePlace{0}, false, Shown::Number, 0, 15, true, nullptr,
                       [](WorkingTables& t) -> std::uint8_t& { return t.scan.toneWait; }},
    TR8_FLAG(AtPowerOn, "scan", "atPowerOn", "", l::kAtPowerOn, A::Functions, kChannelCountWord,
             FlagPlace{13}, false, scan.atPowerOn),
    TR8_FLAG(StopByIncrement, "scan", "stopByIncrement", "", l::kStopByIncrement, A::Functions,
             kChannelCountWord, FlagPlace{9}, false, scan.stopByIncrement),
    TR8_FLAG(StopByPtt, "scan", "stopByPtt", "", l::kStopByPtt, A::Functions, kChannelCountWord,
             FlagPlace{10}, false, scan.stopByPtt),
    TR8_FLAG(ResumeByIncrement, "scan", "resumeByIncrement", "", l::kResumeByIncrement,
             A::Functions, kChannelCountWord, FlagPlace{11}, false, scan.resumeByIncrement),
    TR8_FLAG(ResumeOnBusyLoss, "scan", "resumeOnBusyLoss", "", l::kResumeOnBusyLoss, A::Functions,
             kChannelCountWord, FlagPlace{12}, false, scan.resumeOnBusyLoss),
};

// Each handle's description: every handle has one, and one only.
constexpr std::array<const SettingDescription*, kSettingCount> ById() {
    // All entries start null, so a null entry means that no row has claimed this handle yet.
    std::array<const SettingDescription*, kSettingCount> byId{};
    for (const SettingDescription& setting : kTable) {
        const auto i = static_cast<std::size_t>(setting.id);
        // The range is tested first, so that the second test never indexes past the array. As the
        // function runs during compilation, reaching a throw is a compile error, not an exception
        // at run time.
        if (i >= kSettingCount || byId[i] != nullptr) throw "a setting handle given twice";
        byId[i] = &setting;
    }
    // Catches the opposite mistake, a handle below kSettingCount with no row. With the check
    // above, this lets Setting dereference an entry without testing it.
    for (const SettingDescription* setting : byId)
        if (setting == nullptr) throw "a setting handle without its description";
    return byId;
}
// Being constexpr, this forces ById to run in the compiler, and a table that breaks its rules does
// not build. The pointers stay valid because kTable has static storage.
constexpr std::array<const SettingDescription*, kSettingCount> kById = ById();

#undef TR8_FLAG
#undef TR8_NUMBER
#undef TR8_TONE

// The low `width` bits set: 2 gives 3 and 4 gives 15. The width must be below the number of bits
// of an unsigned, as a larger shift is undefined.
constexpr unsigned Mask(int width) {
    return (1u << width) - 1u;
}

}  // namespace

bool Read(std::uint16_t word, FlagPlace place) {
    // A place numbers its bits 0 to 15 over the word, while GetBit takes a byte and a bit within
    // it: 13 becomes the high byte, bit 5. The complement, if there is one, is not consulted.
    return GetBit(word, place.bit >= 8, place.bit & 7) != 0;
}
void Write(std::uint16_t& word, FlagPlace place, bool value) {
    // SetBit takes the bit before the byte and the word last, unlike GetBit, so the arguments
    // cannot be copied from the reader above.
    SetBit(place.bit & 7, place.bit >= 8, value, word);
    // A place may name a second bit that holds the opposite value, and a negative number means
    // there is none. With bit 12 and complement 4, true sets bit 12 and clears bit 4; both must be
    // written together to stay opposite.
    if (place.complement >= 0) SetBit(place.complement & 7, place.complement >= 8, !value, word);
}

std::uint8_t Read(std::uint16_t word, BitsPlace place) {
    // For BitsPlace{14, 2}, the word 8000h shifted right by 14 gives 2.
    return static_cast<std::uint8_t>((word >> place.low) & Mask(place.width));
}
void Write(std::uint16_t& word, BitsPlace place, std::uint8_t value) {
    const unsigned mask = Mask(place.width) << place.low;
    // The value is masked after the shift, so one too large for the field loses its upper bits
    // instead of spilling into its neighbours. In BitsPlace{8, 2} the mask is 0300h, and 5 becomes
    // 0500h, then 0100h: a 1 is stored and bit 10, where ComSequence begins, is untouched.
    word = static_cast<std::uint16_t>((word & ~mask) | ((unsigned{value} << place.low) & mask));
}

std::uint8_t Read(std::uint16_t word, NibblePlace place) {
    // With three value bits the nibble's top bit is left out, since it can belong to another
    // setting: in the ringing word a top nibble of Bh reads as a group ringing of 3, and bit 15 is
    // RingReturn's.
    return static_cast<std::uint8_t>(GetNibble(place.number, word) & Mask(place.valueBits));
}
void Write(std::uint16_t& word, NibblePlace place, std::uint8_t value) {
    // The nibble is set as a whole, so with three value bits its top bit becomes 0. That is why
    // RingGroup comes before RingReturn in the table: in the other order, writing the group would
    // clear the return flag. A value for a full nibble is passed on as it is.
    SetNibble(
        place.number,
        place.valueBits < 4 ? static_cast<std::uint8_t>(value & Mask(place.valueBits)) : value,
        word);
}

std::uint8_t Read(std::uint16_t word, BytePlace place) {
    return place.high ? HighByte(word) : LowByte(word);
}
void Write(std::uint16_t& word, BytePlace place, std::uint8_t value) {
    // The other half of the word often belongs to other settings: AntiBabble has the low byte of
    // kComEndWord, while EndBusyWait and two flags lie in the high one.
    SetByte(place.high, value, word);
}

char Read(std::uint16_t word, TonePlace place) {
    // The nibble becomes the character of its hexadecimal digit: 5 reads as '5', not as the number
    // 5.
    return HexDigitChar(GetNibble(place.nibble, word));
}
void Write(std::uint16_t& word, TonePlace place, char tone) {
    // The inverse of the reader, so the tone must be a hexadecimal digit character.
    SetNibble(place.nibble, HexDigitValue(tone), word);
}

std::uint16_t PlaceBits(const Place& place) {
    struct Bits {
        // A setting with no place of its own, as SelCallPresent, claims no bits.
        unsigned operator()(std::monostate) const { return 0; }
        unsigned operator()(FlagPlace p) const {
            // The complement counts as well, because writing the flag changes it too.
            return (1u << p.bit) | (p.complement >= 0 ? 1u << p.complement : 0u);
        }
        unsigned operator()(BitsPlace p) const { return Mask(p.width) << p.low; }
        // Gives the full nibble even when only three bits carry the value, matching what Write
        // replaces. The masks of two settings can therefore overlap: RingGroup gives F000h and
        // RingReturn 8000h, so masks are to be joined with OR, not added.
        unsigned operator()(NibblePlace p) const { return 0xFu << (4 * p.number); }
        unsigned operator()(BytePlace p) const { return p.high ? 0xFF00u : 0x00FFu; }
        unsigned operator()(TonePlace p) const { return 0xFu << (4 * p.nibble); }
    };
    // The visitor has one overload for each kind of place, so a new kind added to Place does not
    // compile until it has its own here.
    return static_cast<std::uint16_t>(std::visit(Bits{}, place));
}

std::span<const SettingDescription> Settings() {
    // The span views a table that lives as long as the program, in the order of its rows.
    return kTable;
}

const SettingDescription& Setting(SettingId id) {
    // There is no range check: the handle must be one of the enumerators, not a number cast from
    // elsewhere.
    return *kById[static_cast<std::size_t>(id)];
}

bool SameValue(const SettingDescription& setting, const WorkingTables& a, const WorkingTables& b) {
    // The accessors take tables to edit; these are only read.
    auto& x = const_cast<WorkingTables&>(a);
    auto& y = const_cast<WorkingTables&>(b);
    // Each row has exactly one accessor, so a null flag and a null tone leave the number, called
    // without a test. A new kind of value needs its own test before that last line. The comparison
    // is between the fields of the tables, not their encodings.
    if (setting.flag) return setting.flag(x) == setting.flag(y);
    if (setting.tone) return setting.tone(x) == setting.tone(y);
    return setting.number(x) == setting.number(y);
}

std::string SettingPath(const SettingDescription& setting) {
    // The relay check, without a section, gives "relayCheck", and the roger beep gives
    // "ptt.rogerBeep". The views are turned into strings first so that + can join them.
    return setting.section.empty() ? std::string(setting.key)
                                   : std::string(setting.section) + "." + std::string(setting.key);
}

}  // namespace tr8::config

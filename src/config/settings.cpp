#include "config/settings.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tr8::config {

namespace {

namespace l = labels;

constexpr std::size_t kRelayFlagsWord = SequenceFlagsWord(kRelaySequence);

using A = SettingArea;

#define TR8_FLAG(section, key, context, label, area, rank, word, place, selCall, field)            \
    SettingDescription {                                                                           \
        section, key, context, label, area, rank, word, place, selCall, Shown::YesNo, 0, 1, false, \
            [](WorkingTables& t) -> bool& { return t.field; }                                      \
    }
#define TR8_NUMBER(section, key, context, label, area, rank, word, place, selCall, shown, min,  \
                   max, field)                                                                  \
    SettingDescription {                                                                        \
        section, key, context, label, area, rank, word, place, selCall, shown, min, max, false, \
            nullptr, [](WorkingTables& t) -> std::uint8_t& { return t.field; }                  \
    }
#define TR8_TONE(section, key, context, label, area, rank, word, place, selCall, field)            \
    SettingDescription {                                                                           \
        section, key, context, label, area, rank, word, place, selCall, Shown::Tone, 0, 15, false, \
            nullptr, nullptr, [](WorkingTables& t) -> char& { return t.field; }                    \
    }

// In the order the JSON text lists them. The bounds are those of the editors' entries; a field
// no editor bounds (a stored byte) takes the range its bits give.
const std::array kTable = {
    TR8_NUMBER("", "preferredChannel", "", l::kPreferredChannel, A::Channels, 20, kModelWord,
               BytePlace{true}, false, Shown::Number, 1, 99, preferredChannel),
    SettingDescription{"", "selCallPresent", "", l::kSelCallPresent, A::SelectiveCalling, 10,
                       kSequenceBase, std::monostate{}, false, Shown::YesNo, 0, 1, false,
                       [](WorkingTables& t) -> bool& { return t.selCallPresent; }},
    TR8_NUMBER("", "returnCallSequence", "", l::kReturnCallSequence, A::SelectiveCalling, 60,
               kCallTrainWord, (BitsPlace{14, 2}), true, Shown::Sequence, 0, 3, returnCallSequence),
    TR8_FLAG("", "relayCheck", "", l::kRelayCheck, A::SelectiveCalling, 50, kRelayFlagsWord,
             FlagPlace{7}, true, relayCheck),
    TR8_FLAG("", "fleetReturnCall", "", l::kFleetReturnCall, A::SelectiveCalling, 140,
             kSelCallOptionsWord, FlagPlace{15}, true, fleetReturnCall),
    TR8_FLAG("", "generalCall", "", l::kGeneralCall, A::SelectiveCalling, 100, kSelCallOptionsWord,
             FlagPlace{12}, true, generalCall),
    TR8_FLAG("", "audioOnSelCall", "", l::kAudioOnSelCall, A::SelectiveCalling, 150, kPttWord,
             FlagPlace{6}, true, audioOnSelCall),
    TR8_FLAG("", "eeaForCcir", "", l::kEeaForCcir, A::SelectiveCalling, 40, kScanWord,
             FlagPlace{10}, false, eeaForCcir),
    TR8_TONE("groupCall", "tone", "", l::kGroupTone, A::SelectiveCalling, 70, kSelCallOptionsWord,
             TonePlace{2}, true, groupCall.tone),
    TR8_FLAG("groupCall", "send", "", l::kGroupSend, A::SelectiveCalling, 80, kSelCallOptionsWord,
             FlagPlace{13}, true, groupCall.send),
    TR8_FLAG("groupCall", "decode", "", l::kGroupDecode, A::SelectiveCalling, 90,
             kSelCallOptionsWord, FlagPlace{14}, true, groupCall.decode),
    TR8_TONE("statusCodes", "tone", "", l::kStatusTone, A::SelectiveCalling, 110,
             kSelCallOptionsWord, TonePlace{0}, true, statusCodes.tone),
    TR8_FLAG("statusCodes", "send", "", l::kStatusSend, A::SelectiveCalling, 120,
             kSelCallOptionsWord, FlagPlace{4}, true, statusCodes.send),
    TR8_FLAG("statusCodes", "decode", "", l::kStatusDecode, A::SelectiveCalling, 130,
             kSelCallOptionsWord, FlagPlace{5}, true, statusCodes.decode),
    TR8_NUMBER("ptt", "standbySequence", "", l::kStandbySequence, A::Functions, 10, kPttWord,
               (BitsPlace{8, 2}), false, Shown::Sequence, 0, 3, ptt.standbySequence),
    TR8_NUMBER("ptt", "comSequence", "", l::kComSequence, A::Functions, 20, kPttWord,
               (BitsPlace{10, 2}), false, Shown::Sequence, 0, 3, ptt.comSequence),
    TR8_FLAG("ptt", "carrierOverride", "", l::kCarrierOverride, A::Functions, 30, kPttWord,
             FlagPlace{12}, false, ptt.carrierOverride),
    TR8_FLAG("ptt", "overrideAutomatic", "", l::kOverrideAutomatic, A::Functions, 40, kPttWord,
             FlagPlace{15}, false, ptt.overrideAutomatic),
    TR8_FLAG("ptt", "txOnBusy", "", l::kTxOnBusy, A::Functions, 50, kPttWord, FlagPlace{13}, false,
             ptt.txOnBusy),
    TR8_FLAG("ptt", "rogerBeep", "", l::kRogerBeep, A::Functions, 60, kPttWord, FlagPlace{14},
             false, ptt.rogerBeep),
    TR8_FLAG("com", "onCallReceived", l::kComStart, l::kOnCallReceived, A::Functions, 70, kPttWord,
             FlagPlace{0}, false, com.onCallReceived),
    TR8_FLAG("com", "onIndividualCall", l::kComStart, l::kOnIndividualCall, A::Functions, 90,
             kPttWord, FlagPlace{2}, false, com.onIndividualCall),
    TR8_FLAG("com", "afterRinging", l::kComStart, l::kAfterRinging, A::Functions, 80, kPttWord,
             FlagPlace{1}, false, com.afterRinging),
    TR8_FLAG("com", "onReturnCallDecoded", l::kComStart, l::kOnReturnCallDecoded, A::Functions, 100,
             kPttWord, FlagPlace{3}, false, com.onReturnCallDecoded),
    TR8_FLAG("com", "onBusyReceived", l::kComStart, l::kOnBusyReceived, A::Functions, 120, kPttWord,
             FlagPlace{5}, false, com.onBusyReceived),
    TR8_FLAG("com", "onPtt", l::kComStart, l::kOnPtt, A::Functions, 110, kPttWord, FlagPlace{4},
             false, com.onPtt),
    TR8_FLAG("com", "endOnSequence", l::kComEnd, l::kEndOnSequence, A::Functions, 140, kComEndWord,
             FlagPlace{13}, false, com.endOnSequence),
    TR8_NUMBER("com", "endBusyWaitS", l::kComEnd, l::kEndBusyWait, A::Functions, 130, kComEndWord,
               NibblePlace{2}, false, Shown::Number, 0, 15, com.endBusyWait),
    TR8_FLAG("com", "endOnHpKey", l::kComEnd, l::kEndOnHpKey, A::Functions, 150, kComEndWord,
             FlagPlace{14}, false, com.endOnHpKey),
    TR8_FLAG("functions", "scanning", "", l::kScanning, A::Functions, 280, kScanWord, FlagPlace{11},
             false, functions.scanning),
    TR8_NUMBER("functions", "antiBabbleS", "", l::kAntiBabble, A::Functions, 160, kComEndWord,
               BytePlace{false}, false, Shown::Number, 0, 99, functions.antiBabble),
    TR8_FLAG("functions", "economy", "", l::kEconomy, A::Functions, 250, kScanWord, FlagPlace{8},
             false, functions.economy),
    TR8_NUMBER("functions", "synthTxDelayMs", "", l::kSynthTxDelay, A::Functions, 260, kPowerOnWord,
               NibblePlace{1}, false, Shown::TenMs, 0, 15, functions.synthTxDelay),
    TR8_NUMBER("functions", "synthRxDelayMs", "", l::kSynthRxDelay, A::Functions, 270, kPowerOnWord,
               NibblePlace{0}, false, Shown::TenMs, 0, 15, functions.synthRxDelay),
    TR8_FLAG("functions", "horn", "", l::kHorn, A::Functions, 220, kPowerOnWord, FlagPlace{12},
             false, functions.horn),
    TR8_NUMBER("functions", "volume", "", l::kVolume, A::Functions, 210, kPowerOnWord,
               (NibblePlace{2, 3}), false, Shown::Number, 1, 7, functions.volume),
    TR8_FLAG("functions", "speaker", "", l::kSpeaker, A::Functions, 230, kPowerOnWord,
             FlagPlace{13}, false, functions.speaker),
    TR8_FLAG("functions", "onOffKey", "", l::kOnOffKey, A::Functions, 240, kPowerOnWord,
             FlagPlace{14}, false, functions.onOffKey),
    TR8_NUMBER("functions", "ringIndividualS", "", l::kRingIndividual, A::Functions, 170,
               kRingingWord, NibblePlace{2}, false, Shown::Number, 0, 15, functions.ringIndividual),
    // Before the ringing return, which shares its nibble and is written after it.
    TR8_NUMBER("functions", "ringGroupS", "", l::kRingGroup, A::Functions, 180, kRingingWord,
               (NibblePlace{3, 3}), false, Shown::Number, 0, 7, functions.ringGroup),
    TR8_FLAG("functions", "ringReturn", "", l::kRingReturn, A::Functions, 190, kRingingWord,
             FlagPlace{15}, false, functions.ringReturn),
    TR8_NUMBER("functions", "beepIntervalS", "", l::kBeepInterval, A::Functions, 200, kRingingWord,
               BytePlace{false}, false, Shown::Number, 0, 99, functions.beepInterval),
    TR8_TONE("scan", "stopTone", "", l::kStopTone, A::Functions, 290, kScanWord, TonePlace{1},
             false, scan.stopTone),
    // In 10 ms with a stop tone, in seconds without one: its own rule where it is shown.
    SettingDescription{"scan", "toneWait", "", l::kToneWait, A::Functions, 300, kScanWord,
                       NibblePlace{0}, false, Shown::Number, 0, 15, true, nullptr,
                       [](WorkingTables& t) -> std::uint8_t& { return t.scan.toneWait; }},
    TR8_FLAG("scan", "atPowerOn", "", l::kAtPowerOn, A::Functions, 310, kChannelCountWord,
             FlagPlace{13}, false, scan.atPowerOn),
    TR8_FLAG("scan", "stopByIncrement", "", l::kStopByIncrement, A::Functions, 330,
             kChannelCountWord, FlagPlace{9}, false, scan.stopByIncrement),
    TR8_FLAG("scan", "stopByPtt", "", l::kStopByPtt, A::Functions, 320, kChannelCountWord,
             FlagPlace{10}, false, scan.stopByPtt),
    TR8_FLAG("scan", "resumeByIncrement", "", l::kResumeByIncrement, A::Functions, 340,
             kChannelCountWord, FlagPlace{11}, false, scan.resumeByIncrement),
    TR8_FLAG("scan", "resumeOnBusyLoss", "", l::kResumeOnBusyLoss, A::Functions, 350,
             kChannelCountWord, FlagPlace{12}, false, scan.resumeOnBusyLoss),
};

#undef TR8_FLAG
#undef TR8_NUMBER
#undef TR8_TONE

constexpr unsigned Mask(int width) {
    return (1u << width) - 1u;
}

}  // namespace

bool Read(std::uint16_t word, FlagPlace place) {
    return GetBit(word, place.bit >= 8, place.bit & 7) != 0;
}
void Write(std::uint16_t& word, FlagPlace place, bool value) {
    SetBit(place.bit & 7, place.bit >= 8, value, word);
    if (place.complement >= 0) SetBit(place.complement & 7, place.complement >= 8, !value, word);
}

std::uint8_t Read(std::uint16_t word, BitsPlace place) {
    return static_cast<std::uint8_t>((word >> place.low) & Mask(place.width));
}
void Write(std::uint16_t& word, BitsPlace place, std::uint8_t value) {
    const unsigned mask = Mask(place.width) << place.low;
    word = static_cast<std::uint16_t>((word & ~mask) | ((unsigned{value} << place.low) & mask));
}

std::uint8_t Read(std::uint16_t word, NibblePlace place) {
    return static_cast<std::uint8_t>(GetNibble(place.number, word) & Mask(place.valueBits));
}
void Write(std::uint16_t& word, NibblePlace place, std::uint8_t value) {
    SetNibble(
        place.number,
        place.valueBits < 4 ? static_cast<std::uint8_t>(value & Mask(place.valueBits)) : value,
        word);
}

std::uint8_t Read(std::uint16_t word, BytePlace place) {
    return place.high ? HighByte(word) : LowByte(word);
}
void Write(std::uint16_t& word, BytePlace place, std::uint8_t value) {
    SetByte(place.high, value, word);
}

char Read(std::uint16_t word, TonePlace place) {
    return HexDigitChar(GetNibble(place.nibble, word));
}
void Write(std::uint16_t& word, TonePlace place, char tone) {
    SetNibble(place.nibble, HexDigitValue(tone), word);
}

std::uint16_t PlaceBits(const Place& place) {
    struct Bits {
        unsigned operator()(std::monostate) const { return 0; }
        unsigned operator()(FlagPlace p) const {
            return (1u << p.bit) | (p.complement >= 0 ? 1u << p.complement : 0u);
        }
        unsigned operator()(BitsPlace p) const { return Mask(p.width) << p.low; }
        unsigned operator()(NibblePlace p) const { return 0xFu << (4 * p.number); }
        unsigned operator()(BytePlace p) const { return p.high ? 0xFF00u : 0x00FFu; }
        unsigned operator()(TonePlace p) const { return 0xFu << (4 * p.nibble); }
    };
    return static_cast<std::uint16_t>(std::visit(Bits{}, place));
}

std::span<const SettingDescription> Settings() {
    return kTable;
}

const SettingDescription& Setting(std::string_view path) {
    const auto found = std::find_if(kTable.begin(), kTable.end(), [path](const auto& setting) {
        return SettingPath(setting) == path;
    });
    if (found == kTable.end()) throw std::logic_error("no setting " + std::string(path));
    return *found;
}

bool SameValue(const SettingDescription& setting, const WorkingTables& a, const WorkingTables& b) {
    // The accessors take tables to edit; these are only read.
    auto& x = const_cast<WorkingTables&>(a);
    auto& y = const_cast<WorkingTables&>(b);
    if (setting.flag) return setting.flag(x) == setting.flag(y);
    if (setting.tone) return setting.tone(x) == setting.tone(y);
    return setting.number(x) == setting.number(y);
}

std::string SettingPath(const SettingDescription& setting) {
    return setting.section.empty() ? std::string(setting.key)
                                   : std::string(setting.section) + "." + std::string(setting.key);
}

}  // namespace tr8::config

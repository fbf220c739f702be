#pragma once

// One description of each plain setting of the working tables: a flag, a small number or a tone
// held in one place of one option word. Each says the setting's JSON name, its French label,
// where it lives in the image, its range and unit as the editors ask it, and how a list of
// differences shows it. The codec, the JSON text both ways, the comparison, the interpreted-bits
// mask and the editors' value entries all take it from here, so a new plain setting is its
// handle in SettingId (where the report prints it) and one row of the table. A handle without
// its row, or given two rows, fails the build.
//
// Settings with a rule of their own (the channels, the tone sequences and fleet codes, the call
// train, the display and call buttons, the channel count, the model and its copy) keep that rule
// as code where they are encoded, read and compared; scan.toneWait is described here but its
// unit follows the stop tone (its `ownRule` is set).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "config/image.h"
#include "config/report_labels.h"
#include "config/working_tables.h"

namespace tr8::config {

// Where a value lies in its word.
// One bit (0..15); when `complement` is set, that bit is written with the inverse (never read).
struct FlagPlace {
    int bit;
    int complement = -1;
};
// `width` bits from bit `low` up; a value too large for them is cut to them, so that it cannot
// change a neighbour.
struct BitsPlace {
    int low;
    int width;
};
// Nibble `number`. With fewer than 4 `valueBits` the value is cut to them and the nibble's other
// bits are written 0; a full nibble stores any value above 15 as 15.
struct NibblePlace {
    int number;
    int valueBits = 4;
};
struct BytePlace {
    bool high;
};
// A nibble holding a tone character.
struct TonePlace {
    int nibble;
};
// std::monostate: no place of its own (selective calling is present unless its words hold the
// absent pattern).
using Place = std::variant<std::monostate, FlagPlace, BitsPlace, NibblePlace, BytePlace, TonePlace>;

bool Read(std::uint16_t word, FlagPlace place);
void Write(std::uint16_t& word, FlagPlace place, bool value);
std::uint8_t Read(std::uint16_t word, BitsPlace place);
void Write(std::uint16_t& word, BitsPlace place, std::uint8_t value);
std::uint8_t Read(std::uint16_t word, NibblePlace place);
void Write(std::uint16_t& word, NibblePlace place, std::uint8_t value);
std::uint8_t Read(std::uint16_t word, BytePlace place);
void Write(std::uint16_t& word, BytePlace place, std::uint8_t value);
char Read(std::uint16_t word, TonePlace place);
void Write(std::uint16_t& word, TonePlace place, char tone);

// The bits of its word that writing a place sets: its value (and its complement), and the bits a
// short nibble writes as 0.
std::uint16_t PlaceBits(const Place& place);

// The area of a comparison a setting is listed in.
enum class SettingArea { Channels, SelectiveCalling, Functions };

// How a value is shown to a technician: "oui"/"non", a number, a number of 10 ms shown in ms, a
// tone character, a sequence by its name (0 none).
enum class Shown { YesNo, Number, TenMs, Tone, Sequence };

// The handle of each plain setting, by area in the order the report prints them: the order a
// list of differences follows too. An editor names the setting it asks by its handle.
enum class SettingId {
    // Channels.
    PreferredChannel,
    // Selective calling.
    SelCallPresent,
    EeaForCcir,
    RelayCheck,
    ReturnCallSequence,
    GroupTone,
    GroupSend,
    GroupDecode,
    GeneralCall,
    StatusTone,
    StatusSend,
    StatusDecode,
    FleetReturnCall,
    AudioOnSelCall,
    // Functions.
    StandbySequence,
    ComSequence,
    CarrierOverride,
    OverrideAutomatic,
    TxOnBusy,
    RogerBeep,
    OnCallReceived,
    AfterRinging,
    OnIndividualCall,
    OnReturnCallDecoded,
    OnPtt,
    OnBusyReceived,
    EndBusyWait,
    EndOnSequence,
    EndOnHpKey,
    AntiBabble,
    RingIndividual,
    RingGroup,
    RingReturn,
    BeepInterval,
    Volume,
    Horn,
    Speaker,
    OnOffKey,
    Economy,
    SynthTxDelay,
    SynthRxDelay,
    Scanning,
    StopTone,
    ToneWait,
    AtPowerOn,
    StopByPtt,
    StopByIncrement,
    ResumeByIncrement,
    ResumeOnBusyLoss,
};
inline constexpr std::size_t kSettingCount =
    static_cast<std::size_t>(SettingId::ResumeOnBusyLoss) + 1;

struct SettingDescription {
    SettingId id;
    std::string_view section;  // the JSON member of the top object holding it, "" for the top
    std::string_view key;      // its JSON name
    std::string_view context;  // what its label belongs to in a list ("MISE EN COMMUNICATION")
    std::string_view label;    // the report's label (CP437)
    SettingArea area;
    std::size_t word;  // the image word that holds it
    Place place;
    bool selCall;  // written only with selective calling (the image's absent pattern else)
    Shown shown;
    int min = 0;  // the bounds the editor's entry gives, in stored units
    int max = 1;
    bool ownRule = false;  // read, written and compared by a rule of its own (scan.toneWait)
    // The field of the working tables, by its type (one of the three is set, by the place).
    bool& (*flag)(WorkingTables&) = nullptr;
    std::uint8_t& (*number)(WorkingTables&) = nullptr;
    char& (*tone)(WorkingTables&) = nullptr;

    // JSON units per stored unit: 10 for a time stored in 10 ms and given in ms.
    constexpr int Scale() const { return shown == Shown::TenMs ? 10 : 1; }
};

// Every plain setting, in the order the JSON text gives them.
std::span<const SettingDescription> Settings();

// The description of a setting.
const SettingDescription& Setting(SettingId id);

// The least wait for a stop tone the editor takes (in 10 ms); without a stop tone the wait is a
// listening time, and 0 is taken (the scan stops on the carrier).
inline constexpr int kLeastToneWait = 1;

// Whether two tables hold the same value of a setting.
bool SameValue(const SettingDescription& setting, const WorkingTables& a, const WorkingTables& b);

// The JSON path of a description: "section.key", or "key" at the top.
std::string SettingPath(const SettingDescription& setting);

// `field(word, place, value)` for each plain setting whose `selCall` is `selCall`, in the order
// of writing (a field written later wins over an earlier one sharing its bits). Tables is
// WorkingTables for decoding and const WorkingTables for encoding; the value comes by reference,
// of the field's own type (bool, std::uint8_t or char).
template <typename Tables, typename Field>
void PlainFields(Tables& tables, bool selCall, Field&& field) {
    // The accessors take the tables as they are edited; encoding only reads through them.
    auto& t = const_cast<WorkingTables&>(static_cast<const WorkingTables&>(tables));
    for (const SettingDescription& s : Settings()) {
        if (s.selCall != selCall) continue;
        std::visit(
            [&](auto place) {
                using P = decltype(place);
                if constexpr (std::is_same_v<P, std::monostate>) {
                    return;
                } else if constexpr (std::is_same_v<P, FlagPlace>) {
                    field(s.word, place, s.flag(t));
                } else if constexpr (std::is_same_v<P, TonePlace>) {
                    field(s.word, place, s.tone(t));
                } else {
                    field(s.word, place, s.number(t));
                }
            },
            s.place);
    }
}

}  // namespace tr8::config

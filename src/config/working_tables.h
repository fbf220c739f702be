#pragma once

// The working tables: the decoded configuration that the editors, the model choice and the report
// work on. DecodeImage fills them from the configuration image; EncodeImage writes them back into
// exactly the words and bits the image defines for them, leaving every other bit as it was.
// Tables indexed from 1 in the radio's terms (channels 1..99, sequences 1..5, tones 1..6, display
// positions 1..4) are held in arrays one larger, with index 0 unused.

#include <array>
#include <cstdint>
#include <string>

#include "config/image.h"

namespace tr8::config {

inline constexpr int kChannelTotal = 99;
inline constexpr int kSequenceTotal = 5;
inline constexpr int kToneTotal = 6;
inline constexpr int kDisplayPositions = 4;

// The "none" values of a channel's fields.
inline constexpr std::uint16_t kNoFrequency = 0xFFFF;  // txFreq / rxFreq not set
inline constexpr std::uint16_t kNoFine = 6553;         // what FFFFh decodes to in txFine / rxFine
inline constexpr std::uint8_t kNoCtcss = 255;
// Highest CTCSS tone number the channel editor accepts (its lowest is 0).
inline constexpr int kMaxCtcssNumber = 37;

// The tone character that means "no tone".
inline constexpr char kNoTone = 'F';

// Sequence numbers in `sequences`.
inline constexpr int kRelaySequence = 1;
inline constexpr int kCallSequence = 2;
inline constexpr int kIdentitySequence = 3;
inline constexpr int kFleet1Sequence = 4;
inline constexpr int kFleet2Sequence = 5;

// Symbol numbers in `displaySymbols` and `displayPositions`.
inline constexpr std::uint8_t kBlankSymbol = 1;    // " "
inline constexpr std::uint8_t kChannelSymbol = 2;  // "C", channel number
inline constexpr std::uint8_t kCallSymbol = 3;     // "A", call code
inline constexpr std::uint8_t kRelaySymbol = 4;    // "R", relay code

struct ChannelRecord {
    bool present = false;                 // derived: both frequencies set
    std::uint16_t txFreq = kNoFrequency;  // units of 100 kHz
    std::uint16_t txFine = kNoFine;       // below 100 kHz, units of 100 Hz, 0..999
    std::uint16_t rxFreq = kNoFrequency;
    std::uint16_t rxFine = kNoFine;
    std::uint8_t txCtcss = kNoCtcss;  // tone number 0..37
    std::uint8_t rxCtcss = kNoCtcss;
    // A frequency was entered for the side since the image was decoded: its word below 100 kHz
    // is written from the record, never kept from the image.
    bool txEntered = false;
    bool rxEntered = false;

    // The same channel: frequencies, rests and CTCSS numbers. Whether a side was entered is
    // bookkeeping for the next encoding, not part of what the channel is.
    friend bool operator==(const ChannelRecord& a, const ChannelRecord& b) {
        return a.present == b.present && a.txFreq == b.txFreq && a.txFine == b.txFine &&
               a.rxFreq == b.rxFreq && a.rxFine == b.rxFine && a.txCtcss == b.txCtcss &&
               a.rxCtcss == b.rxCtcss;
    }
};

// The durations the sequence dialogs give, in 10 ms: the first tone, each further tone, the
// modulation gap.
inline constexpr int kFirstToneTimeMin = 1;
inline constexpr int kFirstToneTimeMax = 255;
inline constexpr int kOtherToneTimeMin = 1;
inline constexpr int kOtherToneTimeMax = 15;
inline constexpr int kGapTimeMax = 255;

struct ToneSequence {
    bool monoTone = false;  // sequence 1 only: single-tone relay
    std::uint8_t kind = 0;  // the sequence's number 1..5
    std::string name;       // CP437, eight characters: "  relais", "   appel", ...
    std::array<char, kToneTotal + 1> digits{};    // [1..6]: "0".."E", "F" = no tone
    std::uint8_t toneSystem = 0;                  // 0 CCIR, 1 ZVEI 1, 2 ZVEI 2, 3 ZVEI 3
    std::uint8_t firstToneTime = 0;               // 10 ms
    std::uint8_t otherToneTime = 0;               // 10 ms
    std::uint8_t digitCount = 0;                  // derived: digits other than "F"
    std::uint8_t gapTime = 0;                     // modulation gap, 10 ms
    std::array<bool, kToneTotal + 1> variable{};  // [1..6], sequences 1 and 2

    friend bool operator==(const ToneSequence&, const ToneSequence&) = default;
};

// Group calls and status codes share one shape: a tone that, when not "F", enables sending
// and/or decoding.
struct ToneFeature {
    bool present = false;  // derived: tone is not "F"
    bool send = false;
    bool decode = false;
    char tone = kNoTone;

    friend bool operator==(const ToneFeature&, const ToneFeature&) = default;
};
using GroupCall = ToneFeature;
using StatusCodes = ToneFeature;

// "Alternat".
struct PttSettings {
    std::uint8_t standbySequence = 0;  // 0 none, 1..3
    std::uint8_t comSequence = 0;      // 0 none, 1..3
    bool carrierOverride = false;
    bool overrideAutomatic = false;
    bool txOnBusy = false;
    bool rogerBeep = false;

    friend bool operator==(const PttSettings&, const PttSettings&) = default;
};

// "Secrets": what opens and ends a communication.
struct ComConditions {
    bool onCallReceived = false;
    bool onIndividualCall = false;
    bool afterRinging = false;
    bool onReturnCallDecoded = false;
    bool onBusyReceived = false;
    bool onPtt = false;
    bool endOnSequence = false;
    std::uint8_t endBusyWait = 0;  // seconds 0..15, 0 = not used
    bool endOnHpKey = false;

    friend bool operator==(const ComConditions&, const ComConditions&) = default;
};

struct FunctionSettings {
    bool scanning = false;
    std::uint8_t antiBabble = 0;  // seconds, 0 = none
    bool economy = false;
    std::uint8_t synthTxDelay = 0;  // 10 ms
    std::uint8_t synthRxDelay = 0;  // 10 ms
    bool horn = false;
    std::uint8_t volume = 0;  // 1..7 from the editor
    bool speaker = false;
    bool onOffKey = false;
    std::uint8_t ringIndividual = 0;  // seconds 0..15
    std::uint8_t ringGroup = 0;       // seconds 0..7
    bool ringReturn = false;
    std::uint8_t beepInterval = 0;  // seconds, 0 = none

    friend bool operator==(const FunctionSettings&, const FunctionSettings&) = default;
};

struct ScanSettings {
    char stopTone = kNoTone;    // "F" = no tone analysis
    std::uint8_t toneWait = 0;  // with a stop tone: 10 ms; without: listening time in seconds
    bool atPowerOn = false;
    bool stopByIncrement = false;
    bool stopByPtt = false;
    bool resumeByIncrement = false;
    bool resumeOnBusyLoss = false;

    friend bool operator==(const ScanSettings&, const ScanSettings&) = default;
};

struct DisplaySymbol {
    char character = ' ';
    std::uint8_t width = 0;  // display positions the symbol takes
    bool mandatory = false;  // must appear on the display
    bool placed = false;     // already chosen during the current composition

    friend bool operator==(const DisplaySymbol&, const DisplaySymbol&) = default;
};

// Bounds the channel editor applies to a typed frequency; set on every decoding.
struct FrequencyLimits {
    int freqMinMHz = 10;   // lowest whole MHz accepted
    int freqMaxMHz = 512;  // first whole MHz refused
    std::string freqMinText = "10";
    std::string freqMaxText = "512";
    std::uint16_t rasterA = 1000;  // the part below 100 kHz (10 Hz units) is a multiple of this...
    std::uint16_t rasterB = 625;   // ... or of this

    friend bool operator==(const FrequencyLimits&, const FrequencyLimits&) = default;
};

struct WorkingTables {
    std::array<ChannelRecord, kChannelTotal + 1> channels{};  // [1..99]
    std::uint8_t channelCount = 0;                            // "Nombre de canaux"
    std::uint8_t preferredChannel = 0;                        // "Canal préférentiel"

    std::array<ToneSequence, kSequenceTotal + 1> sequences{};  // [1..5]

    bool selCallPresent = false;
    std::array<std::uint8_t, 4> callTrain{};  // [1..3]: sequences 1..3, 0 = end of train
    bool relayCheck = false;
    std::uint8_t returnCallSequence = 0;  // 0 none, 1..3
    bool fleetReturnCall = false;
    bool generalCall = false;
    bool audioOnSelCall = false;
    bool eeaForCcir = false;
    GroupCall groupCall;
    StatusCodes statusCodes;

    PttSettings ptt;
    ComConditions com;
    FunctionSettings functions;
    ScanSettings scan;

    std::array<DisplaySymbol, 5> displaySymbols{};  // [1..4], see kBlankSymbol...
    std::array<std::uint8_t, kDisplayPositions + 1> displayPositions{};  // [1..4]: symbol numbers
    std::array<bool, kDisplayPositions + 1> callButtons{};  // [1..4]: call button i is active

    bool model = false;      // true = mobile "TR_8", false = portable "TRX8"
    bool modelCopy = false;  // the image's second copy of the model bit

    FrequencyLimits freqLimits;

    friend bool operator==(const WorkingTables&, const WorkingTables&) = default;
};

// The tables as they are before any image is decoded: no channel present (every channel field
// holds its "none" value), the five sequences with their numbers and names and no tones, an
// empty call train, the display symbols " ", "C", "A", "R" with widths 1, 1, 0, 0, every other
// field 0 / "F".
WorkingTables StartupTables();

// The model's name as the system shows it: "Mobile TR_8" or "Portatif TRX8" (CP437).
std::string_view ModelName(bool model);
// The model's code as the status line, the JSON texts and the comparisons write it: "TR_8" or
// "TRX8". (The printed report keeps its own "TRX8P".)
std::string_view ModelCode(bool model);

// The tone systems' names as the outputs write them, by toneSystem.
inline constexpr std::array<std::string_view, 4> kToneSystemNames = {"CCIR", "ZVEI1", "ZVEI2",
                                                                     "ZVEI3"};
// The name of a tone system, padded with blanks to `width` after `indent` blanks; nothing but
// blanks (width + indent + 1 of them) for a value that names none.
std::string ToneSystemText(int system, std::size_t indent = 0, std::size_t width = 0);

// Working tables := contents of the image. Fields the image does not hold (sequence kinds and
// names, symbol characters, `placed`, the blank symbol's width) keep their values.
void DecodeImage(const Image& image, WorkingTables& tables);
// Image := working tables, in their words and bits only; every other bit keeps its value.
void EncodeImage(const WorkingTables& tables, Image& image);

// The working tables of an image as a load decodes it: StartupTables, then DecodeImage.
WorkingTables DecodedTables(const Image& image);
// The image as a load and a save leave it, and as a programming sends it: decoded into fresh
// working tables and encoded back over itself, so what the tables do not hold is kept.
Image NormalizedImage(const Image& image);

// The bits of word `w` that encoding writes whatever the image held: every bit of the channel
// words, the places of the option words' fields and the bits written as 0 beside them (the two
// upper bits of a 2-bit tone system, of the variable flags, of the volume), 0 for any other word.
// Without selective calling, words 1024..1039 are written whole: their pattern is what says so.
std::uint16_t SettingBits(std::size_t w, bool selCallPresent = true);

// True when words 1024..1039 hold the pattern of a configuration without selective calling.
bool SelCallAbsent(const Image& image);

// The non-channel parts of DecodeImage / EncodeImage.
void DecodeOptions(const Image& image, WorkingTables& tables);
void EncodeOptions(const WorkingTables& tables, Image& image);

// One channel n (1..99) from / into words 5(n - 1) .. 5(n - 1) + 4. On a side where no frequency
// was entered, a stored word below 100 kHz whose 100 Hz value equals the record's is kept, 10 Hz
// digit included.
ChannelRecord DecodeChannel(const Image& image, int n);
void EncodeChannel(const ChannelRecord& channel, int n, Image& image);

// Recomputes the width and `mandatory` flag of the channel-number symbol "C" for a channel count:
// 0 gives width 0, 1..9 width 1, 10 and more width 2. The one-argument form uses channelCount.
void UpdateChannelSymbol(WorkingTables& tables, int count);
void UpdateChannelSymbol(WorkingTables& tables);

// Recomputes the width of a code symbol (kCallSymbol from sequence 2, kRelaySymbol from sequence 1)
// as the number of variable tones among the sequence's first digitCount tones, 0 without selective
// calling. The one-argument form updates both code symbols.
void UpdateCodeSymbol(WorkingTables& tables, int symbol, int sequence);
void UpdateCodeSymbol(WorkingTables& tables);

}  // namespace tr8::config

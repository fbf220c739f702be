/*
 * Compares two radio configuration images and renders the differences as text lines or as JSON.
 * Each image is first decoded into working tables and encoded back; one pass per area then walks
 * both sets of tables and hands pairs of values to a shared collector, which keeps the unequal
 * ones in report order. The collector remembers the current area and channel, so a pass must set
 * them before it adds anything. A last pass compares image words to catch content the tables do
 * not hold. The renderers work only from the resulting list, and the text renderer relies on its
 * order to join neighbouring words into ranges.
 */
#include "config/config_diff.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "config/config_json.h"
#include "config/frequency.h"
#include "config/report_labels.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::config {

namespace {

using namespace platform::literals;

using FrequencyPair = std::pair<std::uint16_t, std::uint16_t>;

// Texts of a Difference are CP437, so the accented names go through _cp; the plain ASCII ones read
// the same in both encodings and need no conversion.
constexpr std::string_view kChannelsArea = "canaux";
constexpr std::string_view kSelectiveCallingArea = "appels sélectifs"_cp;
constexpr std::string_view kFunctionsArea = "fonctionnalités"_cp;
constexpr std::string_view kDisplayArea = "affichage";
constexpr std::string_view kCarriedArea = "mots non interprétés"_cp;
constexpr std::string_view kCarriedLabel = "contenu non interprété"_cp;

// The entries 1..N - 1 of a table indexed from 1.
template <typename T, std::size_t N>
std::vector<T> FromOne(const std::array<T, N>& table) {
    // Entry 0 is left out, so a difference that lies only there is never reported.
    return std::vector<T>(table.begin() + 1, table.end());
}

// The Raw overloads give the stored form that Field appends when two formatted values read the
// same. An int argument would be ambiguous between the long, char and bool overloads, which is one
// reason callers widen numbers with long{...}.
std::string Raw(long value) {
    return std::to_string(value);
}
std::string Raw(std::uint8_t value) {
    return std::to_string(value);
}
std::string Raw(char value) {
    return std::string(1, value);
}
std::string Raw(bool value) {
    return value ? "1" : "0";
}
// Both parts are shown because ChannelFrequency hides the second when the first is kNoFrequency:
// 1450 and 125 give "1450/125".
std::string Raw(const FrequencyPair& value) {
    return std::to_string(value.first) + "/" + std::to_string(value.second);
}
// Elements are joined with commas, so flags true, false, true give "1,0,1". The overloads for the
// element types must stay declared above this template: built-in types bring no argument-dependent
// lookup, so a later overload would not be found.
template <typename T>
std::string Raw(const std::vector<T>& values) {
    std::string raw;
    for (const T& value : values) {
        if (!raw.empty()) raw += ',';
        raw += Raw(value);
    }
    return raw;
}

// Drops blanks at both ends only; a text of nothing but blanks becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string YesNo(bool flag) {
    return flag ? "oui" : "non";
}

std::string Number(long value) {
    return std::to_string(value);
}

// For times stored in units of 10 ms and shown in ms: a stored 7 reads "70".
std::string TimesTen(long value) {
    return std::to_string(value * 10);
}

// The first part alone decides whether a frequency is set. Two unset frequencies with different
// second parts therefore both read "aucune", and Field then adds their stored pairs.
std::string ChannelFrequency(const FrequencyPair& value) {
    if (value.first == kNoFrequency) return "aucune";
    return FrequencyText(value.first, value.second);
}

std::string Ctcss(long value) {
    return value == kNoCtcss ? std::string("aucun") : Number(value);
}

std::string Tone(char tone) {
    return std::string(1, tone);
}

std::string Tones(const std::vector<char>& digits) {
    return std::string(digits.begin(), digits.end());
}

// One letter per position, V for variable and F for fixed: true, false, true gives "VFV".
std::string VariableFlags(const std::vector<bool>& flags) {
    std::string text;
    for (const bool variable : flags) text += variable ? 'V' : 'F';
    return text;
}

std::string ToneSystem(long system) {
    static constexpr std::array<std::string_view, 4> kSystems = {"CCIR", "ZVEI1", "ZVEI2", "ZVEI3"};
    // Both bounds are tested before the cast, since a negative number would become a huge index.
    // Numbers without a name are shown as they are: 2 gives "ZVEI2", 5 gives "5".
    return system >= 0 && system < 4 ? std::string(kSystems[static_cast<std::size_t>(system)])
                                     : Number(system);
}

std::string Model(bool mobile) {
    return mobile ? "TR_8" : "TRX8P";
}

// The name of a sequence by its number; 0 is none.
std::string SequenceName(const WorkingTables& tables, long n) {
    if (n == 0) return "aucune";
    // Guards the table lookup below; a number outside the table is shown as a number instead of
    // being used as an index.
    if (n < 1 || n > kSequenceTotal) return Number(n);
    return std::string(Trim(tables.sequences[static_cast<std::size_t>(n)].name));
}

// Collects the differences, area by area.
class Differences {
  public:
    // Area and channel stay in force for each later Add until they are set again.
    void Area(std::string_view area) { area_ = area; }
    void Channel(int channel) { channel_ = channel; }

    // A difference when the field differs: "context / label", both values shown. When the two
    // values read the same (a value no screen shows apart), their stored form follows each.
    template <typename T, typename Format>
    void Field(std::size_t word, std::string_view context, std::string_view label, const T& a,
               const T& b, Format format) {
        // The stored values decide, not their texts, so a change that the format hides is still
        // reported.
        if (a == b) return;
        std::string shownA = format(a);
        std::string shownB = format(b);
        // Without the stored form the line would show the same text on both sides. Two call trains
        // 2, 1, 0, 3 and 2, 1, 0, 0 list the same names, for example, and are told apart by
        // "(2,1,0,3)" and "(2,1,0,0)".
        if (shownA == shownB) {
            shownA += " (" + Raw(a) + ")";
            shownB += " (" + Raw(b) + ")";
        }
        Add(word, context, label, std::move(shownA), std::move(shownB));
    }

    // Records a difference without comparing anything; the caller has already decided that there
    // is one. Called directly where one format cannot serve both sides or where the values are
    // whole image words.
    void Add(std::size_t word, std::string_view context, std::string_view label, std::string a,
             std::string b, bool carried = false) {
        Difference difference;
        difference.area = area_;
        difference.channel = channel_;
        difference.context = context;
        difference.label = label;
        difference.before = std::move(a);
        difference.after = std::move(b);
        difference.word = word;
        difference.carried = carried;
        differences_.push_back(std::move(difference));
    }

    // Moves the list out, so it is to be called once, after the last pass.
    std::vector<Difference> Take() { return std::move(differences_); }

  private:
    std::string area_;
    int channel_ = 0;
    std::vector<Difference> differences_;
};

void Channels(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kChannelsArea);
    // The channel is still 0 here, which marks these two settings as belonging to no channel.
    d.Field(kChannelCountWord, "", labels::kChannelCount, long{a.channelCount},
            long{b.channelCount}, Number);
    d.Field(kModelWord, "", labels::kPreferredChannel, long{a.preferredChannel},
            long{b.preferredChannel}, Number);
    // Covers the whole table whatever channelCount says, so records beyond the channels in use are
    // compared too.
    for (std::size_t n = 1; n <= kChannelTotal; ++n) {
        const ChannelRecord& x = a.channels[n];
        const ChannelRecord& y = b.channels[n];
        // Channel 1 starts at word 0. Within a record, transmit frequency starts at offset 0,
        // receive frequency at 2, and both CTCSS numbers share offset 4.
        const std::size_t c = kChannelWords * (n - 1);
        const std::string channel = std::string(labels::kChannel) + std::to_string(n);
        d.Channel(static_cast<int>(n));
        // The two parts travel as one pair, so a change of either or both gives a single line with
        // the full frequency, placed at the first of its words.
        d.Field(c, channel, labels::kTxFrequency, FrequencyPair{x.txFreq, x.txFine},
                FrequencyPair{y.txFreq, y.txFine}, ChannelFrequency);
        d.Field(c + 2, channel, labels::kRxFrequency, FrequencyPair{x.rxFreq, x.rxFine},
                FrequencyPair{y.rxFreq, y.rxFine}, ChannelFrequency);
        d.Field(c + 4, channel, labels::kTxCtcss, long{x.txCtcss}, long{y.txCtcss}, Ctcss);
        d.Field(c + 4, channel, labels::kRxCtcss, long{x.rxCtcss}, long{y.rxCtcss}, Ctcss);
    }
    // Without this reset, the settings of the following passes would be attributed to the last
    // channel.
    d.Channel(0);
}

// Sets no area of its own: it must run after SelectiveCalling has set one. Names come from the
// first configuration.
void Sequences(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    for (std::size_t k = 1; k <= kSequenceTotal; ++k) {
        const ToneSequence& x = a.sequences[k];
        const ToneSequence& y = b.sequences[k];
        const std::string name = SequenceName(a, static_cast<long>(k));
        // Sequences up to kIdentitySequence have a tone system, tone times and a group of four
        // words each, so sequence 2 starts at kSequenceBase + 4. The later ones are fleet codes of
        // one word each, compared by their tones alone.
        const bool timed = k <= kIdentitySequence;
        // Sequences 1..3 from their first word; the fleet codes in words 1035..1037.
        const std::size_t base = timed ? kSequenceBase + 4 * (k - 1) : kFleetCode1Word;
        if (k == kRelaySequence) {
            d.Field(base + 1, name, labels::kMonoTone, x.monoTone, y.monoTone, YesNo);
        }
        if (timed) {
            d.Field(base + 1, name, "standard", long{x.toneSystem}, long{y.toneSystem}, ToneSystem);
        }
        // A fleet code's word is its distance from kFleet1Sequence added to kFleetCode1Word. The
        // subtraction is unsigned and is evaluated only for untimed sequences, where k must not be
        // below kFleet1Sequence.
        d.Field(timed ? base + 1 : base + (k - kFleet1Sequence), name, "tons", FromOne(x.digits),
                FromOne(y.digits), Tones);
        if (k <= kCallSequence) {
            d.Field(base + 3, name, "tons variables", FromOne(x.variable), FromOne(y.variable),
                    VariableFlags);
        }
        if (timed) {
            d.Field(base, name, labels::kFirstToneTime, long{x.firstToneTime},
                    long{y.firstToneTime}, TimesTen);
            d.Field(base + 1, name,
                    std::string("durées (en ms) "_cp) + std::string(labels::kOtherToneTime),
                    long{x.otherToneTime}, long{y.otherToneTime}, TimesTen);
            d.Field(base, name, labels::kGapTime, long{x.gapTime}, long{y.gapTime}, TimesTen);
        }
    }
}

void SelectiveCalling(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kSelectiveCallingArea);
    d.Field(kSequenceBase, "", labels::kSelCallPresent, a.selCallPresent, b.selCallPresent, YesNo);
    Sequences(d, a, b);
    // Sequence numbers of both sides are named from the first configuration. If two different
    // numbers have the same name, Field adds the numbers.
    const auto names = [&a](long n) { return SequenceName(a, n); };
    d.Field(kCallTrainWord, "", labels::kCallTrain, FromOne(a.callTrain), FromOne(b.callTrain),
            [&names](const std::vector<std::uint8_t>& train) {
                std::string text;
                for (const std::uint8_t n : train) {
                    // A 0 ends the train: entries 2, 1, 0, 3 show only the names of sequences 2
                    // and 1. Entries after it still take part in Field's comparison.
                    if (n == 0) break;
                    if (!text.empty()) text += " + ";
                    text += names(n);
                }
                return text.empty() ? std::string("vide") : text;
            });
    d.Field(kScanWord, "", labels::kEeaForCcir, a.eeaForCcir, b.eeaForCcir, YesNo);
    d.Field(kSequenceBase + 3, "", labels::kRelayCheck, a.relayCheck, b.relayCheck, YesNo);
    d.Field(kCallTrainWord, "", labels::kReturnCallSequence, long{a.returnCallSequence},
            long{b.returnCallSequence}, names);
    d.Field(kSelCallOptionsWord, "", labels::kGroupTone, a.groupCall.tone, b.groupCall.tone, Tone);
    d.Field(kSelCallOptionsWord, "", labels::kGroupSend, a.groupCall.send, b.groupCall.send, YesNo);
    d.Field(kSelCallOptionsWord, "", labels::kGroupDecode, a.groupCall.decode, b.groupCall.decode,
            YesNo);
    d.Field(kSelCallOptionsWord, "", labels::kGeneralCall, a.generalCall, b.generalCall, YesNo);
    d.Field(kSelCallOptionsWord, "", labels::kStatusTone, a.statusCodes.tone, b.statusCodes.tone,
            Tone);
    d.Field(kSelCallOptionsWord, "", labels::kStatusSend, a.statusCodes.send, b.statusCodes.send,
            YesNo);
    d.Field(kSelCallOptionsWord, "", labels::kStatusDecode, a.statusCodes.decode,
            b.statusCodes.decode, YesNo);
    d.Field(kSelCallOptionsWord, "", labels::kFleetReturnCall, a.fleetReturnCall, b.fleetReturnCall,
            YesNo);
    d.Field(kPttWord, "", labels::kAudioOnSelCall, a.audioOnSelCall, b.audioOnSelCall, YesNo);
}

void Functions(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kFunctionsArea);
    const auto names = [&a](long n) { return SequenceName(a, n); };
    const PttSettings& p = a.ptt;
    const PttSettings& q = b.ptt;
    // The word passed with each setting is only a location for the reader; many settings share one
    // word, and the order of the calls, not the word, sets the order of the report.
    d.Field(kPttWord, "", labels::kStandbySequence, long{p.standbySequence},
            long{q.standbySequence}, names);
    d.Field(kPttWord, "", labels::kComSequence, long{p.comSequence}, long{q.comSequence}, names);
    d.Field(kPttWord, "", labels::kCarrierOverride, p.carrierOverride, q.carrierOverride, YesNo);
    d.Field(kPttWord, "", labels::kOverrideAutomatic, p.overrideAutomatic, q.overrideAutomatic,
            YesNo);
    d.Field(kPttWord, "", labels::kTxOnBusy, p.txOnBusy, q.txOnBusy, YesNo);
    d.Field(kPttWord, "", labels::kRogerBeep, p.rogerBeep, q.rogerBeep, YesNo);

    const ComConditions& c = a.com;
    const ComConditions& e = b.com;
    d.Field(kPttWord, labels::kComStart, labels::kOnCallReceived, c.onCallReceived,
            e.onCallReceived, YesNo);
    d.Field(kPttWord, labels::kComStart, labels::kAfterRinging, c.afterRinging, e.afterRinging,
            YesNo);
    d.Field(kPttWord, labels::kComStart, labels::kOnIndividualCall, c.onIndividualCall,
            e.onIndividualCall, YesNo);
    d.Field(kPttWord, labels::kComStart, labels::kOnReturnCallDecoded, c.onReturnCallDecoded,
            e.onReturnCallDecoded, YesNo);
    d.Field(kPttWord, labels::kComStart, labels::kOnPtt, c.onPtt, e.onPtt, YesNo);
    d.Field(kPttWord, labels::kComStart, labels::kOnBusyReceived, c.onBusyReceived,
            e.onBusyReceived, YesNo);
    d.Field(kComEndWord, labels::kComEnd, labels::kEndBusyWait, long{c.endBusyWait},
            long{e.endBusyWait}, Number);
    d.Field(kComEndWord, labels::kComEnd, labels::kEndOnSequence, c.endOnSequence, e.endOnSequence,
            YesNo);
    d.Field(kComEndWord, labels::kComEnd, labels::kEndOnHpKey, c.endOnHpKey, e.endOnHpKey, YesNo);

    const FunctionSettings& f = a.functions;
    const FunctionSettings& g = b.functions;
    d.Field(kComEndWord, "", labels::kAntiBabble, long{f.antiBabble}, long{g.antiBabble}, Number);
    d.Field(kRingingWord, "", labels::kRingIndividual, long{f.ringIndividual},
            long{g.ringIndividual}, Number);
    d.Field(kRingingWord, "", labels::kRingGroup, long{f.ringGroup}, long{g.ringGroup}, Number);
    d.Field(kRingingWord, "", labels::kRingReturn, f.ringReturn, g.ringReturn, YesNo);
    d.Field(kRingingWord, "", labels::kBeepInterval, long{f.beepInterval}, long{g.beepInterval},
            Number);
    d.Field(kPowerOnWord, "", labels::kVolume, long{f.volume}, long{g.volume}, Number);
    d.Field(kPowerOnWord, "", labels::kHorn, f.horn, g.horn, YesNo);
    d.Field(kPowerOnWord, "", labels::kSpeaker, f.speaker, g.speaker, YesNo);
    d.Field(kPowerOnWord, "", labels::kOnOffKey, f.onOffKey, g.onOffKey, YesNo);
    d.Field(kScanWord, "", labels::kEconomy, f.economy, g.economy, YesNo);
    d.Field(kPowerOnWord, "", labels::kSynthTxDelay, long{f.synthTxDelay}, long{g.synthTxDelay},
            TimesTen);
    d.Field(kPowerOnWord, "", labels::kSynthRxDelay, long{f.synthRxDelay}, long{g.synthRxDelay},
            TimesTen);

    const ScanSettings& s = a.scan;
    const ScanSettings& t = b.scan;
    d.Field(kScanWord, "", labels::kScanning, f.scanning, g.scanning, YesNo);
    d.Field(kScanWord, "", labels::kStopTone, s.stopTone, t.stopTone, Tone);
    // The same stored wait is a time in 10 ms with a stop tone and in seconds without one.
    const bool toneA = s.stopTone != kNoTone;
    const bool toneB = t.stopTone != kNoTone;
    // Both waits have the same unit in the first two cases, so one label and one format serve. In
    // the mixed case the units differ and each value carries its own.
    if (toneA && toneB) {
        d.Field(kScanWord, "", labels::kToneWait, long{s.toneWait}, long{t.toneWait}, TimesTen);
    } else if (!toneA && !toneB) {
        d.Field(kScanWord, "", labels::kListenTime, long{s.toneWait}, long{t.toneWait}, Number);
    } else if (s.toneWait != t.toneWait) {
        // Field applies one format to both sides, so the mixed case builds its texts here: a
        // stored 50 with a stop tone reads "500 ms", a stored 5 without one reads "5 s".
        const auto shown = [](bool tone, long wait) {
            return tone ? TimesTen(wait) + " ms" : Number(wait) + " s";
        };
        d.Add(kScanWord, "",
              std::string(labels::kToneWait) + " / " + std::string(labels::kListenTime),
              shown(toneA, s.toneWait), shown(toneB, t.toneWait));
    }
    d.Field(kChannelCountWord, "", labels::kAtPowerOn, s.atPowerOn, t.atPowerOn, YesNo);
    d.Field(kChannelCountWord, "", labels::kStopByPtt, s.stopByPtt, t.stopByPtt, YesNo);
    d.Field(kChannelCountWord, "", labels::kStopByIncrement, s.stopByIncrement, t.stopByIncrement,
            YesNo);
    d.Field(kChannelCountWord, "", labels::kResumeByIncrement, s.resumeByIncrement,
            t.resumeByIncrement, YesNo);
    d.Field(kChannelCountWord, "", labels::kResumeOnBusyLoss, s.resumeOnBusyLoss,
            t.resumeOnBusyLoss, YesNo);
}

void Display(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kDisplayArea);
    // Both sides are drawn with the first configuration's symbols, between quotes so that blanks
    // at the ends stay visible. Unknown symbols 0 and 5 both show as a blank; Field then adds the
    // stored numbers.
    const auto shown = [&a](const std::vector<std::uint8_t>& positions) {
        std::string text = "\"";
        for (const std::uint8_t symbol : positions) {
            // A position holding no known symbol shows a blank.
            text += symbol >= 1 && symbol <= 4 ? a.displaySymbols[symbol].character : ' ';
        }
        return text + "\"";
    };
    d.Field(kCallTrainWord, "", labels::kDisplay, FromOne(a.displayPositions),
            FromOne(b.displayPositions), shown);
    // The buttons share a single word, the fourth of sequence 2's group, but each gets its own
    // line.
    for (std::size_t i = 1; i <= kDisplayPositions; ++i) {
        d.Field(kSequenceBase + 7, "", std::string(labels::kCallButton) + " " + std::to_string(i),
                a.callButtons[i], b.callButtons[i], YesNo);
    }
    d.Field(kModelWord, "", labels::kModel, a.model, b.model, Model);
    // Compared apart from the first copy, so a change in only one of the two copies is visible.
    d.Field(kModelWord, "", std::string(labels::kModel) + " (seconde copie)", a.modelCopy,
            b.modelCopy, Model);
}

// The image as a load and a programming send it: decoded, and encoded back over itself.
Image AsSent(const Image& image, WorkingTables& tables) {
    // Hands back two results: the decoded settings through `tables`, and the re-encoded image that
    // CarriedWords needs.
    tables = DecodedTables(image);
    return NormalizedImage(image);
}

// Expects images already passed through AsSent and the tables decoded from B. `words` bounds this
// pass only; the setting passes do not look at it.
void CarriedWords(Differences& d, const Image& a, const Image& b, const WorkingTables& tablesB,
                  std::size_t words) {
    // B's settings over A's image: what differs from B itself is content the tables do not hold.
    Image mixed = a;
    // Gives both sides the same settings, so changes already listed drop out. Suppose a word's low
    // byte is a setting and its high byte is not interpreted: A 0x1205 and B 0x1209 mix to 0x1209,
    // equal to B, and nothing is listed; with B 0x1309 the mix is still 0x1209, and the word is
    // listed.
    EncodeImage(tablesB, mixed);
    d.Area(kCarriedArea);
    // The second bound keeps the index inside the image when a caller asks for more words than it
    // has.
    for (std::size_t w = 0; w < words && w < kImageWords; ++w) {
        if (mixed[w] != b[w]) {
            // The values shown are the whole words of A and B, not the mix, so they can include
            // setting bits that also differ: 0x1205 and 0x1309 read 4613 and 4873.
            d.Add(w, "", kCarriedLabel, std::to_string(a[w]), std::to_string(b[w]), true);
        }
    }
}

}  // namespace

std::vector<Difference> CompareConfigurations(const Image& before, const Image& after,
                                              std::size_t words) {
    WorkingTables a;
    WorkingTables b;
    // These two calls fill `a` and `b`, so they must come before the passes that read them.
    const Image sentA = AsSent(before, a);
    const Image sentB = AsSent(after, b);
    Differences d;
    Channels(d, a, b);
    SelectiveCalling(d, a, b);
    Functions(d, a, b);
    Display(d, a, b);
    CarriedWords(d, sentA, sentB, b, words);
    return d.Take();
}

// The area is not part of a line. An empty list gives no lines, which is how DiffConfigurations
// reports equal configurations.
std::vector<std::string> DifferenceLines(const std::vector<Difference>& differences) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& difference = differences[i];
        if (difference.carried) {
            // Extends the range while the next entry is also carried and its word number follows
            // directly. This works because CarriedWords adds its words in ascending order; the
            // size test comes first so that the access stays in bounds.
            std::size_t last = i;
            while (last + 1 < differences.size() && differences[last + 1].carried &&
                   differences[last + 1].word == differences[last].word + 1)
                ++last;
            // Only a lone word shows its values. Words 1040, 1041, 1042 and 1044 give one line for
            // 1040 to 1042 without values and one for 1044 with both.
            if (last == i) {
                lines.push_back("mot " + std::to_string(difference.word) + ", " +
                                std::string(kCarriedLabel) + " : " + difference.before + " -> " +
                                difference.after);
            } else {
                lines.push_back("mots " + std::to_string(difference.word) + std::string(" à "_cp) +
                                std::to_string(differences[last].word) + ", " +
                                std::string(kCarriedLabel) + std::string(" différent"_cp));
            }
            // The loop's own increment then moves on to the first entry after the range.
            i = last;
            continue;
        }
        std::string line;
        if (!difference.context.empty()) line += difference.context + " / ";
        line += difference.label + " : " + difference.before + " -> " + difference.after;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> DiffConfigurations(const Image& before, const Image& after,
                                            std::size_t words) {
    return DifferenceLines(CompareConfigurations(before, after, words));
}

// An empty list is written as "[]" on one line; otherwise each difference takes a line of its own.
// The carried flag is not written, so uninterpreted words are recognised by their area.
std::string DifferencesJson(const std::vector<Difference>& differences) {
    if (differences.empty()) return "[]\n";
    std::string json = "[";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        // A channel's own fields name the channel apart; any other context stays in the label.
        std::string label = d.label;
        // For channel 5 the context would only repeat the "channel" member, so the label stands
        // alone; the tones of a sequence, with a null channel, keep the name as in "relais /
        // tons".
        if (d.channel == 0 && !d.context.empty()) label = d.context + " / " + label;
        // The comma goes before each entry except the first, so none trails after the last, which
        // JSON forbids.
        json += i == 0 ? "\n  " : ",\n  ";
        // The texts, some of them taken from the configuration, go through JsonString; the numbers
        // and null are written bare.
        json +=
            "{\"area\": " + JsonString(d.area) +
            ", \"channel\": " + (d.channel == 0 ? std::string("null") : std::to_string(d.channel)) +
            ", \"label\": " + JsonString(label) + ", \"fileValue\": " + JsonString(d.before) +
            ", \"otherValue\": " + JsonString(d.after) + ", \"word\": " + std::to_string(d.word) +
            "}";
    }
    return json + "\n]\n";
}

}  // namespace tr8::config

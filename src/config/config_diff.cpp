/*
 * Compares two radio images setting by setting and turns the result into text lines or JSON. Both
 * images are first brought to the form that is sent and decoded into working tables. The channels,
 * selective calling, functions and display are then compared through one shared collector, which
 * stamps its current area and channel on each difference, so both must be set before anything is
 * added. A last pass over the raw words tells what the tables do not hold. Names of sequences and
 * symbols come from the first configuration for both sides, so the same number reads the same in
 * both.
 */
#include "config/config_diff.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "config/channel_plan.h"
#include "config/config_json.h"
#include "config/frequency.h"
#include "config/report_labels.h"
#include "config/settings.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::config {

namespace {

using namespace platform::literals;

using FrequencyPair = std::pair<std::uint16_t, std::uint16_t>;

// Names with accents go through the _cp literal; the plain ASCII ones need no conversion.
constexpr std::string_view kChannelsArea = "canaux";
constexpr std::string_view kSelectiveCallingArea = "appels sélectifs"_cp;
constexpr std::string_view kFunctionsArea = "fonctionnalités"_cp;
constexpr std::string_view kDisplayArea = "affichage";
constexpr std::string_view kCarriedArea = "mots non interprétés"_cp;
constexpr std::string_view kCarriedLabel = "contenu non interprété"_cp;

// The entries 1..N - 1 of a table indexed from 1.
template <typename T, std::size_t N>
std::vector<T> FromOne(const std::array<T, N>& table) {
    // Entry 0 is left out, so a value there neither counts as a difference nor gets shown.
    return std::vector<T>(table.begin() + 1, table.end());
}

// The Raw overloads give a value's stored form, for when two different values would read the same.
// The type picks the form: a std::uint8_t of 65 gives "65", a char 'A' gives "A". The overloads
// for plain types must stand before the vector template, which would not find them if they were
// declared after it.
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
std::string Raw(const FrequencyPair& value) {
    return std::to_string(value.first) + "/" + std::to_string(value.second);
}
template <typename T>
std::string Raw(const std::vector<T>& values) {
    std::string raw;
    for (const T& value : values) {
        // The comma goes in only once there is text, so 1, 2, 3 gives "1,2,3" and an empty list
        // gives an empty text.
        if (!raw.empty()) raw += ',';
        raw += Raw(value);
    }
    return raw;
}

// Gives a view into the caller's text, not a copy, so that text must outlive the result. Text made
// only of spaces becomes empty.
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

// Times are stored in steps of 10 ms and shown in milliseconds: 7 reads "70".
std::string TimesTen(long value) {
    return std::to_string(value * 10);
}

std::string ChannelFrequency(const FrequencyPair& value) {
    // The first half alone decides that a frequency is not set, whatever the second half holds.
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

// One letter an entry, V for a variable tone and F for one that is not: true, false, false reads
// "VFF".
std::string VariableFlags(const std::vector<bool>& flags) {
    std::string text;
    for (const bool variable : flags) text += variable ? 'V' : 'F';
    return text;
}

std::string ToneSystem(long system) {
    // The range is checked before the cast, since a negative number would become a huge index. A
    // number without a name is shown as it is.
    return system >= 0 && system < static_cast<long>(kToneSystemNames.size())
               ? std::string(kToneSystemNames[static_cast<std::size_t>(system)])
               : Number(system);
}

std::string Model(bool mobile) {
    return std::string(ModelCode(mobile));
}

// The name of a sequence by its number; 0 is none.
std::string SequenceName(const WorkingTables& tables, long n) {
    if (n == 0) return "aucune";
    // A number outside the table is shown as a number, which also keeps the index below within the
    // sequences.
    if (n < 1 || n > kSequenceTotal) return Number(n);
    return std::string(Trim(tables.sequences[static_cast<std::size_t>(n)].name));
}

// JSON texts of values, as a dump writes them.
std::string JsonBool(bool value) {
    return value ? "true" : "false";
}
std::string JsonNumber(long value) {
    return std::to_string(value);
}

// Collects the differences, area by area.
class Differences {
  public:
    // The area holds for each difference added after it, until the next call. A channel of 0 means
    // that the difference belongs to no channel.
    void Area(std::string_view area) { area_ = area; }
    void Channel(int channel) { channel_ = channel; }

    // A difference when the field differs: "context / label", both values shown. When the two
    // values read the same (a value no screen shows apart), their stored form follows each.
    // True when one was added.
    template <typename T, typename Format>
    bool Field(std::size_t word, std::string_view context, std::string_view label, const T& a,
               const T& b, Format format) {
        // The stored values decide, not their texts, so a difference that no text shows is still
        // found.
        if (a == b) return false;
        std::string shownA = format(a);
        std::string shownB = format(b);
        // Two display positions holding 0 and 9 both show a blank, for example; the stored numbers
        // added here tell them apart.
        if (shownA == shownB) {
            shownA += " (" + Raw(a) + ")";
            shownB += " (" + Raw(b) + ")";
        }
        Add(word, context, label, std::move(shownA), std::move(shownB));
        return true;
    }

    // As Field, and the difference names the dump's path and both values in the dump's form,
    // made by `json`.
    template <typename T, typename Format, typename ToJson>
    void Field(std::size_t word, std::string_view context, std::string_view label, const T& a,
               const T& b, Format format, std::string path, ToJson json) {
        // The path may only be attached when a difference was really added; otherwise it would
        // overwrite that of an earlier one.
        if (Field(word, context, label, a, b, format)) Dumped(std::move(path), json(a), json(b));
    }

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

    // The dump's path and values of the difference added last.
    void Dumped(std::string path, std::string before, std::string after) {
        // Needs a difference in the list, so call it only straight after Add, or after a Field
        // that returned true.
        Difference& last = differences_.back();
        last.path = std::move(path);
        last.beforeJson = std::move(before);
        last.afterJson = std::move(after);
    }

    // Moves the list out, so this comes last, once every area has been compared.
    std::vector<Difference> Take() { return std::move(differences_); }

  private:
    std::string area_;
    // Stays 0 outside the channel loop; the JSON then writes null for the channel.
    int channel_ = 0;
    std::vector<Difference> differences_;
};

// A plain setting's value, of whichever type, as a number to compare and show.
long ValueOf(const SettingDescription& s, WorkingTables& tables) {
    // The first accessor that is set wins: flag, then tone, then number. A description with
    // neither of the first two must therefore have number. A tone travels as its character code,
    // and Shown casts it back to a character.
    if (s.flag) return s.flag(tables) ? 1 : 0;
    if (s.tone) return s.tone(tables);
    return s.number(tables);
}

std::string Shown(const SettingDescription& s, const WorkingTables& tables, long value) {
    // The form comes from the description and not from the accessor used. Number leaves the switch
    // for the return at the end, so there is no default case.
    switch (s.shown) {
        case Shown::YesNo:
            return YesNo(value != 0);
        case Shown::TenMs:
            return TimesTen(value);
        case Shown::Tone:
            return Tone(static_cast<char>(value));
        case Shown::Sequence:
            return SequenceName(tables, value);
        case Shown::Number:
            break;
    }
    return Number(value);
}

// One plain setting, from its description.
void Plain(Differences& d, const SettingDescription& s, const WorkingTables& a,
           const WorkingTables& b) {
    // The accessors take tables to edit; these are only read.
    auto& x = const_cast<WorkingTables&>(a);
    auto& y = const_cast<WorkingTables&>(b);
    const auto json = [&s](const WorkingTables& tables) { return SettingJson(s, tables); };
    // Values are compared as numbers, and the JSON is only made when they differ. SettingJson
    // reads each side's own tables, while the shown text uses the first side's names for both.
    if (d.Field(s.word, s.context, s.label, ValueOf(s, x), ValueOf(s, y),
                [&](long value) { return Shown(s, a, value); }))
        d.Dumped(SettingPath(s), json(a), json(b));
}

// Where a part of an area with a rule of its own is listed: just before or just after a plain
// setting, or in the place of the setting described with a rule of its own.
enum class At { Before, Instead, After };

// The callables capture the caller's tables and collector by reference; Listed runs them before it
// returns, and they must not be kept longer.
struct OwnPart {
    SettingId setting;
    At at;
    std::function<void()> list;
};

// The settings of an area in the report's order (the order of their handles): the plain ones by
// their descriptions, the parts with a rule of their own where they are placed.
void Listed(Differences& d, SettingArea area, const WorkingTables& a, const WorkingTables& b,
            const std::vector<OwnPart>& own) {
    // Runs all the parts placed at this point, in the order of the list, so two parts may share a
    // setting and a place. The result tells whether one ran, which only matters for Instead.
    const auto parts = [&own](SettingId id, At at) {
        bool any = false;
        for (const OwnPart& part : own) {
            if (part.setting != id || part.at != at) continue;
            part.list();
            any = true;
        }
        return any;
    };
    // The index is cast to a handle, so the handles must run from 0 to kSettingCount - 1 without a
    // gap.
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const SettingDescription& s = Setting(static_cast<SettingId>(i));
        if (s.area != area) continue;
        parts(s.id, At::Before);
        // An Instead part replaces the plain comparison. A setting marked ownRule is never
        // compared as a plain one, so without a part placed here this loop reports nothing for it.
        if (!parts(s.id, At::Instead) && !s.ownRule) Plain(d, s, a, b);
        parts(s.id, At::After);
    }
}

// A side of a channel: its frequency as the working tables hold it (to 100 Hz), shown with the
// 10 Hz digit its word below 100 kHz holds beyond them. A difference in that digit alone is
// given by its word.
void ChannelSide(Differences& d, std::size_t n, bool tx, const WorkingTables& a,
                 const WorkingTables& b, const Image& sentA, const Image& sentB) {
    // The transmit side starts at the channel's first word and the receive side two words on; in
    // each, the second word holds what lies below 100 kHz.
    const std::size_t c = ChannelWord(static_cast<int>(n)) + (tx ? 0 : 2);
    const ChannelRecord& x = a.channels[n];
    const ChannelRecord& y = b.channels[n];
    const FrequencyPair p =
        tx ? FrequencyPair{x.txFreq, x.txFine} : FrequencyPair{x.rxFreq, x.rxFine};
    const FrequencyPair q =
        tx ? FrequencyPair{y.txFreq, y.txFine} : FrequencyPair{y.rxFreq, y.rxFine};
    const std::uint16_t wordA = sentA[c + 1];
    const std::uint16_t wordB = sentB[c + 1];
    // The words are compared as well as the tables, because the tables drop the 10 Hz digit: two
    // sides can hold equal pairs and still differ in that word.
    if (p == q && wordA == wordB) return;
    const auto digit = [](std::uint16_t word) {
        // The last decimal digit of the word, shown only when it says something: 1234 gives "4",
        // 1230 gives nothing, and neither does 0xFFFF.
        return word % 10 != 0 && word != 0xFFFF ? std::to_string(word % 10) : std::string();
    };
    const auto shown = [](const FrequencyPair& value) { return ChannelFrequency(value); };
    std::string shownA = shown(p);
    std::string shownB = shown(q);
    if (p.first != kNoFrequency) shownA += digit(wordA);
    if (q.first != kNoFrequency) shownB += digit(wordB);
    if (shownA == shownB) {
        shownA += " (" + Raw(p) + ")";
        shownB += " (" + Raw(q) + ")";
    }
    const std::string channel = std::string(labels::kChannel) + std::to_string(n);
    const std::string_view label = tx ? labels::kTxFrequency : labels::kRxFrequency;
    const std::string fineWord = "words." + std::to_string(c + 1);
    // The frequency as a setting when it is set on either side and differs there; the word
    // below 100 kHz by its number when nothing else carries it (a frequency not set on either
    // side, a 10 Hz digit no entry gives).
    const bool frequency = p.first != q.first || (p.first != kNoFrequency && p != q);
    // With the same frequency and words of 1230 and 1234, the pairs are equal, so this branch
    // names the word and gives both numbers. A frequency path would have carried the same value
    // twice.
    if (!frequency) {
        d.Add(c + 1, channel, label, std::move(shownA), std::move(shownB));
        d.Dumped(fineWord, JsonNumber(wordA), JsonNumber(wordB));
        return;
    }
    d.Add(c, channel, label, std::move(shownA), std::move(shownB));
    const auto json = [](const FrequencyPair& value) {
        return value.first == kNoFrequency
                   ? std::string("null")
                   : JsonUtf8String(PlanFrequencyText(value.first, value.second));
    };
    // The dump counts channels from 0 and the tables from 1, so channel 1 is channels[0].
    d.Dumped("channels[" + std::to_string(n - 1) + "]." + (tx ? "tx" : "rx"), json(p), json(q));
    // A frequency entered writes its word below 100 kHz whole; one taken away keeps it.
    const bool written = q.first != kNoFrequency && wordB % 10 == 0 && wordB != 0xFFFF;
    // Going to a frequency whose word is 1234, the last digit is 4, which the frequency's own
    // entry cannot carry, so the whole word is told as a second difference. With 1230 the
    // frequency is enough.
    if (wordA != wordB && !written) {
        d.Add(c + 1, channel, std::string(label) + " (mot " + std::to_string(c + 1) + ")",
              std::to_string(wordA), std::to_string(wordB));
        d.Dumped(fineWord, JsonNumber(wordA), JsonNumber(wordB));
    }
}

void Channels(Differences& d, const WorkingTables& a, const WorkingTables& b, const Image& sentA,
              const Image& sentB) {
    d.Area(kChannelsArea);
    const auto count = [&] {
        d.Field(kChannelCountWord, "", labels::kChannelCount, long{a.channelCount},
                long{b.channelCount}, Number, "channelCount", JsonNumber);
    };
    const auto channels = [&] {
        // Runs over all the channels the radio can hold, not just up to channelCount, so a change
        // in a channel beyond the count is told too.
        for (std::size_t n = 1; n <= kChannelTotal; ++n) {
            const ChannelRecord& x = a.channels[n];
            const ChannelRecord& y = b.channels[n];
            const std::size_t c = ChannelWord(static_cast<int>(n));
            const std::string channel = std::string(labels::kChannel) + std::to_string(n);
            const std::string path = "channels[" + std::to_string(n - 1) + "].";
            const auto ctcss = [](long value) {
                return value == kNoCtcss ? std::string("null") : JsonNumber(value);
            };
            d.Channel(static_cast<int>(n));
            ChannelSide(d, n, true, a, b, sentA, sentB);
            ChannelSide(d, n, false, a, b, sentA, sentB);
            // Both tone numbers sit in the same word, so these two differences can carry the same
            // word number and are told apart by label and path.
            d.Field(c + 4, channel, labels::kTxCtcss, long{x.txCtcss}, long{y.txCtcss}, Ctcss,
                    path + "txCtcss", ctcss);
            d.Field(c + 4, channel, labels::kRxCtcss, long{x.rxCtcss}, long{y.rxCtcss}, Ctcss,
                    path + "rxCtcss", ctcss);
        }
        // Back to no channel; otherwise the settings and areas that follow would be stamped with
        // the last channel.
        d.Channel(0);
    };
    // Puts the channel count before the preferred channel and the channels themselves after it.
    Listed(d, SettingArea::Channels, a, b,
           {{SettingId::PreferredChannel, At::Before, count},
            {SettingId::PreferredChannel, At::After, channels}});
}

std::string JsonTones(const std::vector<char>& digits) {
    return JsonUtf8String(Tones(digits));
}

void Sequences(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    for (std::size_t k = 1; k <= kSequenceTotal; ++k) {
        const ToneSequence& x = a.sequences[k];
        const ToneSequence& y = b.sequences[k];
        const std::string name = SequenceName(a, static_cast<long>(k));
        const std::string path = "sequences[" + std::to_string(k - 1) + "].";
        // Only the sequences up to kIdentitySequence have a tone standard and times; for the
        // others just the tones are compared, and they start one word earlier.
        const bool timed = k <= kIdentitySequence;
        const auto ms = [](long value) { return JsonNumber(value * 10); };
        const std::size_t base = SequenceWord(static_cast<int>(k));
        if (k == kRelaySequence) {
            d.Field(base + 1, name, labels::kMonoTone, x.monoTone, y.monoTone, YesNo,
                    path + "monoTone", JsonBool);
        }
        if (timed) {
            // The dump's name is looked up from the low two bits only, so 6 is taken as 2, while
            // the shown text uses the whole number.
            d.Field(base + 1, name, "standard", long{x.toneSystem}, long{y.toneSystem}, ToneSystem,
                    path + "toneSystem",
                    [](long system) { return JsonUtf8String(ToneSystem(system & 3)); });
        }
        d.Field(timed ? base + 1 : base, name, "tons", FromOne(x.digits), FromOne(y.digits), Tones,
                path + "tones", JsonTones);
        // Only the sequences up to kCallSequence have variable tones, each with a flags word of
        // its own.
        if (k <= kCallSequence) {
            d.Field(SequenceFlagsWord(static_cast<int>(k)), name, "tons variables",
                    FromOne(x.variable), FromOne(y.variable), VariableFlags, path + "variable",
                    [](const std::vector<bool>& flags) {
                        return JsonUtf8String(VariableFlags(flags));
                    });
        }
        if (timed) {
            d.Field(base, name, labels::kFirstToneTime, long{x.firstToneTime},
                    long{y.firstToneTime}, TimesTen, path + "firstToneTimeMs", ms);
            // The label is a temporary that Field sees through a view; it lives until the call
            // ends, and Add copies it into the difference before then.
            d.Field(base + 1, name,
                    std::string("durées (en ms) "_cp) + std::string(labels::kOtherToneTime),
                    long{x.otherToneTime}, long{y.otherToneTime}, TimesTen,
                    path + "otherToneTimeMs", ms);
            d.Field(base, name, labels::kGapTime, long{x.gapTime}, long{y.gapTime}, TimesTen,
                    path + "gapTimeMs", ms);
        }
    }
}

void SelectiveCalling(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kSelectiveCallingArea);
    const auto train = [&] {
        d.Field(
            kCallTrainWord, "", labels::kCallTrain, FromOne(a.callTrain), FromOne(b.callTrain),
            [&a](const std::vector<std::uint8_t>& entries) {
                std::string text;
                for (const std::uint8_t n : entries) {
                    // A 0 ends the train, so what follows it is not shown. Trains 2,0,5 and 2,0,6
                    // read the same, and Field then adds the stored numbers.
                    if (n == 0) break;
                    if (!text.empty()) text += " + ";
                    text += SequenceName(a, n);
                }
                return text.empty() ? std::string("vide") : text;
            },
            "callTrain",
            [](const std::vector<std::uint8_t>& entries) {
                // Unlike the shown text, the dump's list keeps every entry, zeros and what follows
                // them included.
                std::string text = "[";
                for (std::size_t i = 0; i < entries.size(); ++i)
                    text += (i == 0 ? "" : ",") + std::to_string(entries[i]);
                return text + "]";
            });
    };
    // Both parts stand after the same setting, so their order in this list is their order in the
    // report: sequences first, then the call train.
    Listed(d, SettingArea::SelectiveCalling, a, b,
           {{SettingId::SelCallPresent, At::After, [&] { Sequences(d, a, b); }},
            {SettingId::SelCallPresent, At::After, train}});
}

void Functions(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kFunctionsArea);
    // The same stored wait is a time in 10 ms with a stop tone and in seconds without one.
    const auto wait = [&] {
        const ScanSettings& s = a.scan;
        const ScanSettings& t = b.scan;
        const bool toneA = s.stopTone != kNoTone;
        const bool toneB = t.stopTone != kNoTone;
        // The dump's number follows the unit: a stored 5 is 50 with a stop tone and 5 without one.
        const auto json = [](bool tone, long units) {
            return JsonNumber(tone ? units * 10 : units);
        };
        if (toneA && toneB) {
            d.Field(kScanWord, "", labels::kToneWait, long{s.toneWait}, long{t.toneWait}, TimesTen,
                    "scan.toneWait", [&](long value) { return json(true, value); });
        } else if (!toneA && !toneB) {
            d.Field(kScanWord, "", labels::kListenTime, long{s.toneWait}, long{t.toneWait}, Number,
                    "scan.toneWait", [&](long value) { return json(false, value); });
        } else {
            // The unit changes with the stop tone, so the wait is told whatever its number.
            const auto shown = [](bool tone, long value) {
                return tone ? TimesTen(value) + " ms" : Number(value) + " s";
            };
            // Added directly, because Field would drop two equal numbers: a stored 5 on both sides
            // is still a change from "50 ms" to "5 s".
            d.Add(kScanWord, "",
                  std::string(labels::kToneWait) + " / " + std::string(labels::kListenTime),
                  shown(toneA, s.toneWait), shown(toneB, t.toneWait));
            d.Dumped("scan.toneWait", json(toneA, s.toneWait), json(toneB, t.toneWait));
        }
    };
    Listed(d, SettingArea::Functions, a, b, {{SettingId::ToneWait, At::Instead, wait}});
}

void Display(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Area(kDisplayArea);
    // Each position holds the number of a symbol, and the symbol gives the character. The first
    // side's symbols serve for both sides, so what is compared is the choice of symbols.
    const auto letters = [&a](const std::vector<std::uint8_t>& positions) {
        std::string text;
        for (const std::uint8_t symbol : positions) {
            // A position holding no known symbol shows a blank.
            text += symbol >= 1 && symbol <= 4 ? a.displaySymbols[symbol].character : ' ';
        }
        return text;
    };
    d.Field(
        kCallTrainWord, "", labels::kDisplay, FromOne(a.displayPositions),
        FromOne(b.displayPositions),
        [&letters](const std::vector<std::uint8_t>& positions) {
            // The quotes keep blanks at either end visible.
            return "\"" + letters(positions) + "\"";
        },
        "display",
        [&letters](const std::vector<std::uint8_t>& positions) {
            return JsonUtf8String(letters(positions));
        });
    for (std::size_t i = 1; i <= kDisplayPositions; ++i) {
        // The call buttons share the flags word of the last call sequence, so all of them give the
        // same word number.
        d.Field(SequenceFlagsWord(kCallSequence), "",
                std::string(labels::kCallButton) + " " + std::to_string(i), a.callButtons[i],
                b.callButtons[i], YesNo, "callButtons[" + std::to_string(i - 1) + "]", JsonBool);
    }
    const auto model = [](bool mobile) { return JsonUtf8String(Model(mobile)); };
    d.Field(kModelWord, "", labels::kModel, a.model, b.model, Model, "model", model);
    // The model is stored twice and each copy is compared by itself, so a change in only one of
    // them still shows.
    d.Field(kModelWord, "", std::string(labels::kModel) + " (seconde copie)", a.modelCopy,
            b.modelCopy, Model, "modelCopy", model);
}

// The image as a load and a programming send it: decoded, and encoded back over itself.
Image AsSent(const Image& image, WorkingTables& tables) {
    // The tables are decoded from the normalized image and not from the one given, so the words
    // and tables compared later agree with each other.
    Image sent = NormalizedImage(image);
    // What the words hold beyond what is sent (selective-call settings left in its words while
    // it is absent) is not compared.
    tables = DecodedTables(sent);
    return sent;
}

void CarriedWords(Differences& d, const Image& a, const Image& b, const WorkingTables& tablesB,
                  std::size_t words) {
    // B's settings over A's image: what differs from B itself is content the tables do not hold.
    Image mixed = a;
    // Encoding replaces the settings and leaves the rest of A's words. If settings took the low
    // four bits of a word, 0x12 in A and 0x34 in B would mix to 0x14, which still differs from
    // 0x34, so the word is told. With 0x14 in B it would match, the setting having been told
    // already.
    EncodeImage(tablesB, mixed);
    d.Area(kCarriedArea);
    // The channels' words are all settings: a difference the tables do not hold there (the
    // 10 Hz digit) is told with its channel.
    for (std::size_t w = kChannelWords * kChannelTotal; w < words && w < kImageWords; ++w) {
        if (mixed[w] != b[w]) {
            // The values are the two whole words, settings included. The last argument marks the
            // difference as carried, which lets DifferenceLines join neighbours.
            d.Add(w, "", kCarriedLabel, std::to_string(a[w]), std::to_string(b[w]), true);
            d.Dumped("words." + std::to_string(w), JsonNumber(a[w]), JsonNumber(b[w]));
        }
    }
}

}  // namespace

// `words` only limits the last pass over raw words; the settings are compared in full whatever it
// is. The order of the calls is the order of the report, with the carried words at the end.
std::vector<Difference> CompareConfigurations(const Image& before, const Image& after,
                                              std::size_t words) {
    WorkingTables a;
    WorkingTables b;
    const Image sentA = AsSent(before, a);
    const Image sentB = AsSent(after, b);
    Differences d;
    Channels(d, a, b, sentA, sentB);
    SelectiveCalling(d, a, b);
    Functions(d, a, b);
    Display(d, a, b);
    CarriedWords(d, sentA, sentB, b, words);
    return d.Take();
}

std::vector<std::string> DifferenceLines(const std::vector<Difference>& differences) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& difference = differences[i];
        if (difference.carried) {
            // Finds the end of a run of carried words that follow each other. Words 200, 201, 202
            // and 205 give one line for 200 to 202 and another for 205.
            std::size_t last = i;
            while (last + 1 < differences.size() && differences[last + 1].carried &&
                   differences[last + 1].word == differences[last].word + 1)
                ++last;
            // Only a word standing alone shows its two values; a run is told by its first and last
            // word.
            if (last == i) {
                lines.push_back("mot " + std::to_string(difference.word) + ", " +
                                std::string(kCarriedLabel) + " : " + difference.before + " -> " +
                                difference.after);
            } else {
                lines.push_back("mots " + std::to_string(difference.word) + std::string(" à "_cp) +
                                std::to_string(differences[last].word) + ", " +
                                std::string(kCarriedLabel) + std::string(" différent"_cp));
            }
            // Jumps to the end of the run; the loop's own step then goes on to the next
            // difference.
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

std::string DifferencesJson(const std::vector<Difference>& differences) {
    // An empty list is written on one line; the code below would put a line break between the
    // brackets.
    if (differences.empty()) return "[]\n";
    std::string json = "[";
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        // A channel's own fields name the channel apart; any other context stays in the label.
        std::string label = d.label;
        if (d.channel == 0 && !d.context.empty()) label = d.context + " / " + label;
        json += i == 0 ? "\n  " : ",\n  ";
        // `before` is written as the file's value and `after` as the other's. The shown texts are
        // quoted here, but beforeJson and afterJson go in as they are, so they must already be
        // valid JSON. A difference without a path gets null for all three.
        json +=
            "{\"area\": " + JsonString(d.area) +
            ", \"channel\": " + (d.channel == 0 ? std::string("null") : std::to_string(d.channel)) +
            ", \"label\": " + JsonString(label) + ", \"fileValue\": " + JsonString(d.before) +
            ", \"otherValue\": " + JsonString(d.after) + ", \"word\": " + std::to_string(d.word) +
            ", \"path\": " + (d.path.empty() ? std::string("null") : JsonUtf8String(d.path)) +
            ", \"fileJson\": " + (d.path.empty() ? std::string("null") : d.beforeJson) +
            ", \"otherJson\": " + (d.path.empty() ? std::string("null") : d.afterJson) + "}";
    }
    return json + "\n]\n";
}

}  // namespace tr8::config

/*
 * Writes a configuration as JSON text and reads such a text back over a base image. Reading
 * applies the text's raw words to the base, decodes the result, lets SettingsReader lay the
 * members over those tables, and encodes them again. The base's own tables are kept beside the
 * edited ones, since a value equal to the base's is generally accepted where a new one would be
 * refused. Writing uses the same path: ConfigJson reads its own settings back through Build to
 * find which words they fail to reproduce, and lists those.
 */
#include "config/config_json.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "config/channel_plan.h"
#include "config/config_file.h"
#include "config/editor_rules.h"
#include "config/frequency.h"
#include "config/settings.h"
#include "config/working_tables.h"
#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::config {

namespace {

using Json = nlohmann::ordered_json;

// Deeper than any text this program writes (three levels); a bound keeps a hostile text from
// taking the stack.
constexpr int kMaxDepth = 16;

// The sections of the top object, in the order of the settings that name them.
std::vector<std::string_view> Sections() {
    // Settings without a section are members of the top object itself and are handled apart. The
    // linear search keeps the order of first appearance, which a set would lose.
    std::vector<std::string_view> sections;
    for (const SettingDescription& setting : Settings()) {
        if (!setting.section.empty() &&
            std::find(sections.begin(), sections.end(), setting.section) == sections.end())
            sections.push_back(setting.section);
    }
    return sections;
}

// The stored symbol is the index plus one: a blank is 1, "C" is 2, "A" is 3 and "R" is 4.
// Display() relies on the same order to read them back.
constexpr std::string_view kSymbols = " CAR";  // display symbols 1..4
// The order matters: Tone() cuts the list after fifteen digits for settings that can be without a
// tone, so "F" must stay last.
constexpr std::string_view kToneDigits = "0123456789ABCDEF";

std::string ModelText(bool mobile) {
    return std::string(ModelCode(mobile));
}

// ---- Writing ----------------------------------------------------------------------------

Json ToneValue(char tone) {
    // A string even for the digits, so that "5" and "A" have the same JSON type; no tone is null.
    return tone == kNoTone ? Json(nullptr) : Json(std::string(1, tone));
}

// Text rather than a JSON number, so that the reader compares and parses the very digits written,
// without a passage through floating point. `fine` has no meaning when no frequency is set.
Json FrequencyValue(std::uint16_t freq, std::uint16_t fine) {
    return freq == kNoFrequency ? Json(nullptr) : Json(PlanFrequencyText(freq, fine));
}

// 0 is a CTCSS number like the others, so absence needs null.
Json CtcssValue(std::uint8_t ctcss) {
    return ctcss == kNoCtcss ? Json(nullptr) : Json(ctcss);
}

// Exactly one kind of accessor is expected to be set: a setting with neither flag nor tone must
// have a number. With a scale of 10, a stored 5 comes out as 50; Read() divides by the same scale.
Json SettingValue(const SettingDescription& setting, WorkingTables& t) {
    if (setting.flag) return setting.flag(t);
    if (setting.tone) return ToneValue(setting.tone(t));
    return setting.number(t) * setting.Scale();
}

// The settings of the tables as the text gives them, words not included.
Json SettingsJson(WorkingTables t) {
    // The tables are taken by value because the settings' accessors want tables they could edit.
    Json json = Json::object();
    json["format"] = kJsonFormat;
    json["version"] = kJsonVersion;
    json["model"] = ModelText(t.model);
    json["modelCopy"] = ModelText(t.modelCopy);
    Json channels = Json::array();
    // Absent channels are written too, so channel n sits at index n - 1, which is how JudgeValues
    // names it.
    for (std::size_t n = 1; n <= kChannelTotal; ++n) {
        const ChannelRecord& c = t.channels[n];
        Json channel = Json::object();
        channel["number"] = n;
        channel["tx"] = FrequencyValue(c.txFreq, c.txFine);
        channel["rx"] = FrequencyValue(c.rxFreq, c.rxFine);
        channel["txCtcss"] = CtcssValue(c.txCtcss);
        channel["rxCtcss"] = CtcssValue(c.rxCtcss);
        channels.push_back(std::move(channel));
    }
    json["channels"] = std::move(channels);
    json["channelCount"] = t.channelCount;
    Json sequences = Json::array();
    for (std::size_t k = 1; k <= kSequenceTotal; ++k) {
        const ToneSequence& s = t.sequences[k];
        Json sequence = Json::object();
        sequence["number"] = k;
        // Place 0 of the digits is not used; the tones run from place 1.
        sequence["tones"] = std::string(s.digits.begin() + 1, s.digits.end());
        // The conditions on `k` here and below decide which members a sequence has. Sequence()
        // refuses the others by the same conditions, so both must change together.
        if (k == kRelaySequence) sequence["monoTone"] = s.monoTone;
        if (k <= kIdentitySequence) {
            // The mask keeps the index within 0..3 whatever the tables hold.
            sequence["toneSystem"] = kToneSystemNames[s.toneSystem & 3];
            // Times are stored in units of 10 ms: 7 is written as 70.
            sequence["firstToneTimeMs"] = s.firstToneTime * 10;
            sequence["otherToneTimeMs"] = s.otherToneTime * 10;
            sequence["gapTimeMs"] = s.gapTime * 10;
        }
        if (k <= kCallSequence) {
            std::string variable;
            for (std::size_t i = 1; i <= kToneTotal; ++i) variable += s.variable[i] ? 'V' : 'F';
            sequence["variable"] = variable;
        }
        sequences.push_back(std::move(sequence));
    }
    json["sequences"] = std::move(sequences);
    json["callTrain"] = Json::array({t.callTrain[1], t.callTrain[2], t.callTrain[3]});
    // Settings without a section go straight into the top object; the loop after it gathers the
    // others under their section.
    for (const SettingDescription& setting : Settings())
        if (setting.section.empty()) json[std::string(setting.key)] = SettingValue(setting, t);
    for (const std::string_view section : Sections()) {
        Json members = Json::object();
        for (const SettingDescription& setting : Settings())
            if (setting.section == section)
                members[std::string(setting.key)] = SettingValue(setting, t);
        json[std::string(section)] = std::move(members);
    }
    // The unit depends on the stop tone: a stored 3 is written as 3 (seconds) without one and as
    // 30 (ms) with one. Set after the sections, so that this value replaces whatever the general
    // loop wrote.
    json["scan"]["toneWait"] = t.scan.toneWait * (t.scan.stopTone == kNoTone ? 1 : 10);
    std::string display;
    for (std::size_t p = 1; p <= kDisplayPositions; ++p) {
        const std::uint8_t symbol = t.displayPositions[p];
        // A symbol outside 1..4 has no letter and is shown as a blank.
        display += symbol >= 1 && symbol <= 4 ? kSymbols[symbol - 1] : ' ';
    }
    json["display"] = display;
    json["callButtons"] =
        Json::array({t.callButtons[1], t.callButtons[2], t.callButtons[3], t.callButtons[4]});
    return json;
}

std::string Inline(const Json& value) {
    // An indent of -1 keeps the value on one line. The `replace` handler puts U+FFFD for bytes
    // that are not UTF-8, where the default one would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string InlineObject(const Json& object) {
    std::string text = "{";
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it != object.begin()) text += ", ";
        text += Inline(it.key()) + ": " + Inline(it.value());
    }
    return text + "}";
}

// The layout: the top object one member a line; an array of objects one element a line; an
// object one member a line; the words eight to a line.
std::string Layout(const Json& json) {
    std::string text = "{";
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        text += Inline(it.key()) + ": ";
        const Json& value = it.value();
        // The first element decides for the whole array. Arrays of plain values, such as
        // callTrain, and empty arrays are written on one line by the last branch.
        if (value.is_array() && !value.empty() && value.front().is_object()) {
            text += "[";
            for (std::size_t i = 0; i < value.size(); ++i)
                text += (i == 0 ? "\n    " : ",\n    ") + InlineObject(value[i]);
            text += "\n  ]";
        } else if (value.is_object() && !value.empty()) {
            const bool words = it.key() == "words";
            text += "{";
            std::size_t i = 0;
            for (auto member = value.begin(); member != value.end(); ++member, ++i) {
                if (i > 0) text += ",";
                // A line break before words 0, 8, 16 and so on counted by position in the list,
                // not by word number; other objects break before every member.
                text += !words || i % 8 == 0 ? "\n    " : " ";
                text += Inline(member.key()) + ": " + Inline(member.value());
            }
            text += "\n  }";
        } else {
            text += Inline(value);
        }
    }
    return text + "\n}\n";
}

// ---- Reading ----------------------------------------------------------------------------

// A path to a member; the key comes from the text, so it is made safe to show.
std::string Key(const std::string& path, std::string_view key) {
    // The top object has the empty path, so its members are shown without a leading dot.
    const std::string shown = platform::WithoutControlCharacters(key);
    return path.empty() ? shown : path + "." + shown;
}

std::string Index(const std::string& path, std::size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

struct Refusal {
    JsonProblem problem;
    std::optional<std::size_t> word;  // the word whose contents would have let the value pass
};

// Reads the settings of a parsed text into tables decoded from the words underneath. In
// `collect` mode a refused value is noted and the reading goes on; otherwise the first one ends
// it.
class SettingsReader {
  public:
    // `base`: the tables of the base, against which every change is judged; `underneath`: those
    // of the base with the text's words over it (`image`, the words given in `words`).
    SettingsReader(const WorkingTables& base, const WorkingTables& underneath, const Image& image,
                   std::set<std::size_t> words, bool collect)
        : was_(base),
          tables_(underneath),
          image_(image),
          words_(std::move(words)),
          collect_(collect) {}

    bool Read(const Json& json);
    // After a refusal these hold what was read so far. Build encodes them all the same: ConfigJson
    // compares the result, ReadConfigJson drops it.
    WorkingTables& Tables() { return tables_; }
    const std::vector<Refusal>& Refusals() const { return refusals_; }

  private:
    // Notes a refusal; true when the reading is to stop.
    bool Refuse(const std::string& path, std::string message,
                std::optional<std::size_t> word = std::nullopt) {
        refusals_.push_back({{path, std::move(message)}, word});
        return !collect_;
    }
    // False throughout a reading in collect mode, so the loops that test it run to their end
    // there.
    bool Stopped() const { return !collect_ && !refusals_.empty(); }

    // The bool returned here, and by Flag, Number, Tone and Model, tells whether to go on, not
    // whether the value was good: in collect mode a refused value also returns true, with its
    // field left untouched.
    bool Object(const Json& json, const std::string& path,
                std::initializer_list<std::string_view> known);
    // The "number" of a record 1..seen.size() - 1 given once; `twice` names it with "%N".
    template <std::size_t N>
    std::optional<std::size_t> RecordNumber(const Json& value, const std::string& path,
                                            std::array<bool, N>& seen, std::string_view wanted,
                                            std::string_view twice) {
        const std::string at = Key(path, "number");
        // Presence is tested first because looking up a missing key in a constant object is not
        // allowed. Place 0 of `seen` stands for no record, so N is one more than the highest
        // number. An integer beyond the signed range turns negative in the conversion and fails
        // the lower bound.
        if (!value.contains("number") || !value["number"].is_number_integer() ||
            value["number"].get<std::int64_t>() < 1 ||
            value["number"].get<std::int64_t>() >= static_cast<std::int64_t>(N)) {
            Refuse(at, std::string(wanted));
            return std::nullopt;
        }
        const auto n = static_cast<std::size_t>(value["number"].get<std::int64_t>());
        if (seen[n]) {
            std::string message(twice);
            // `twice` must contain "%N": without it the position would be npos and replace would
            // throw.
            message.replace(message.find("%N"), 2, std::to_string(n));
            Refuse(at, message);
            return std::nullopt;
        }
        // Marked once the number is known to be good, so a refused number does not make a later
        // record look like a repeat.
        seen[n] = true;
        return n;
    }
    bool Flag(const Json& value, const std::string& path, bool& field);
    // `zero`: 0 is taken beside min..max, a value the editors leave without asking it.
    bool Number(const Json& value, const std::string& path, int min, int max, int scale,
                std::size_t word, std::optional<std::uint8_t> was, std::uint8_t& field,
                bool zero = false);
    void JudgeValues();
    bool Tone(const Json& value, const std::string& path, bool allowNone, std::size_t word,
              char was, char& field);
    void Channels(const Json& value);
    void Channel(const Json& value, const std::string& path, std::array<bool, 100>& seen);
    void Frequency(const Json& value, const std::string& path, std::size_t word, int n, Side side,
                   const ChannelRecord& was, ChannelRecord& channel);
    void Ctcss(const Json& value, const std::string& path, std::size_t word, std::uint8_t was,
               std::uint8_t& field);
    void Sequences(const Json& value);
    void Sequence(const Json& value, const std::string& path, std::array<bool, 6>& seen);
    void Display(const Json& json);
    void ChannelCount(const Json& json);
    bool Model(const Json& value, const std::string& path, bool& field);

    // Stays as the base was during the whole reading: it is what "unchanged" means in every check.
    const WorkingTables was_;
    // Starts with the text's words already decoded, so a member the text leaves out keeps what its
    // word says.
    WorkingTables tables_;
    // A reference to the image Build is filling: it must not be encoded into before Read has
    // returned, as the checks look up the raw words here.
    const Image& image_;
    // Tells a word the text gave from one that merely comes from the base; the values alone
    // cannot.
    const std::set<std::size_t> words_;
    // Where the text put the sequences, for the messages of BrokenRules.
    RecordPaths paths_;
    bool collect_;
    std::vector<Refusal> refusals_;
};

bool SettingsReader::Object(const Json& json, const std::string& path,
                            std::initializer_list<std::string_view> known) {
    // In collect mode the caller goes on with a value that is not an object; it then finds no
    // member in it.
    if (!json.is_object()) return !Refuse(path, "objet attendu");
    for (auto it = json.begin(); it != json.end(); ++it) {
        // Unknown names are refused rather than ignored, so that a misspelt member does not pass
        // for a setting that was applied.
        if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
            if (Refuse(Key(path, it.key()), "membre inconnu")) return false;
        }
    }
    return true;
}

bool SettingsReader::Flag(const Json& value, const std::string& path, bool& field) {
    if (!value.is_boolean()) return !Refuse(path, "true ou false attendu");
    field = value.get<bool>();
    return true;
}

// `min`, `max` and the number are in the text's unit, while `was` and `field` are in the stored
// one. With 0..150 and a scale of 10, 70 is stored as 7, 75 is refused for its step and 160 for
// its range.
bool SettingsReader::Number(const Json& value, const std::string& path, int min, int max, int scale,
                            std::size_t word, std::optional<std::uint8_t> was, std::uint8_t& field,
                            bool zero) {
    if (!value.is_number_integer()) return !Refuse(path, "nombre entier attendu");
    const auto number = value.get<std::int64_t>();
    // The base's value passes before any limit is looked at, so a configuration holding an odd
    // value can still be read back over itself.
    if (was && number == std::int64_t{*was} * scale) {
        field = *was;
        return true;
    }
    if (zero && number == 0) {
        field = 0;
        return true;
    }
    const std::string range = "de " + std::to_string(min) + " à " + std::to_string(max) +
                              (scale > 1 ? ", par pas de " + std::to_string(scale) : std::string());
    if (number < min || number > max || number % scale != 0)
        return !Refuse(path, "valeur hors limites (" + range + ")", word);
    // The result goes into a byte, so a caller must keep `max` / `scale` within 255.
    field = static_cast<std::uint8_t>(number / scale);
    return true;
}

bool SettingsReader::Tone(const Json& value, const std::string& path, bool allowNone,
                          std::size_t word, char was, char& field) {
    if (value.is_null() && allowNone) {
        field = kNoTone;
        return true;
    }
    const std::string rule =
        allowNone ? "un ton de « 0 » à « E », ou null pour aucun" : "un ton de « 0 » à « F »";
    // The size is in bytes: an accented letter takes two in UTF-8 and is refused here, before it
    // could be cut in half.
    if (!value.is_string() || value.get_ref<const std::string&>().size() != 1)
        return !Refuse(path, "ton refusé : " + rule);
    const char tone = value.get_ref<const std::string&>()[0];
    // The base's tone is kept even if it is not in the list below.
    if (tone == was) {
        field = was;
        return true;
    }
    // With `allowNone` the list stops at "E": no tone is then said by null, not by "F".
    const std::string_view digits = allowNone ? kToneDigits.substr(0, 15) : kToneDigits;
    if (digits.find(tone) == std::string_view::npos)
        return !Refuse(path, "ton refusé : " + rule, word);
    field = tone;
    return true;
}

// Reads one side of a channel: null deletes, the base's own text restores the base's values, and
// anything else must be a frequency within the limits of the tables being edited. `word` is the
// first of the side's two words, the second holding the part below 100 kHz.
void SettingsReader::Frequency(const Json& value, const std::string& path, std::size_t word, int n,
                               Side side, const ChannelRecord& was, ChannelRecord& record) {
    const bool tx = side == Side::Transmit;
    std::uint16_t& freq = tx ? record.txFreq : record.rxFreq;
    const std::uint16_t wasFreq = tx ? was.txFreq : was.rxFreq;
    const std::uint16_t wasFine = tx ? was.txFine : was.rxFine;
    const std::string channel = " (canal " + std::to_string(n) + ")";
    if (value.is_null()) {
        // As the channel editor deletes: the frequency is no longer set, its rest stays.
        freq = kNoFrequency;
        return;
    }
    if (!value.is_string()) {
        Refuse(path,
               "fréquence attendue en MHz entre guillemets, par exemple \"145.0125\"" + channel);
        return;
    }
    const std::string& text = value.get_ref<const std::string&>();
    // The frequency the side holds in the base is no change.
    if (wasFreq != kNoFrequency && text == PlanFrequencyText(wasFreq, wasFine)) {
        freq = wasFreq;
        (tx ? record.txFine : record.rxFine) = wasFine;
        return;
    }
    // Checked before parsing, so that a malformed text gets its own message: "145,0125" with a
    // comma and "145.01.25" both end here.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(text.begin(), text.end(), '.') > 1) {
        Refuse(path, "fréquence illisible, il faut des MHz comme \"145.0125\"" + channel, word);
        return;
    }
    const FrequencyLimits& limits = tables_.freqLimits;
    const auto typed = ParseFrequency(text, limits);
    if (typed) {
        StoreSide(record, side, *typed);
        // The word below 100 kHz the text gives in its words keeps its 10 Hz digit while it
        // says the frequency typed.
        const std::size_t fine = word + 1;
        // The division drops the last digit, so with a typed part of 125 any word from 1250 to
        // 1259 agrees. Clearing the flag marks the side as not entered, which is what spares that
        // digit.
        if (words_.contains(fine) && image_[fine] / 10 == (tx ? record.txFine : record.rxFine))
            (tx ? record.txEntered : record.rxEntered) = false;
        return;
    }
    // Out of band or off the raster: the whole MHz tell which.
    const std::string whole = text.substr(0, text.find('.'));
    // An empty whole part, as in ".5", counts as out of band. At most four digits reach stoi,
    // which therefore cannot throw. The upper limit itself is outside the band.
    const bool inBand = !whole.empty() && whole.size() <= 4 &&
                        std::stoi(whole) >= limits.freqMinMHz &&
                        std::stoi(whole) < limits.freqMaxMHz;
    if (!inBand) {
        Refuse(path,
               "fréquence hors bande (canal " + std::to_string(n) + " : de " + limits.freqMinText +
                   " à moins de " + limits.freqMaxText + " MHz)",
               word);
    } else {
        Refuse(path, "fréquence hors de la trame de 10 kHz ou de 12,5 kHz" + channel, word);
    }
}

void SettingsReader::Ctcss(const Json& value, const std::string& path, std::size_t word,
                           std::uint8_t was, std::uint8_t& field) {
    if (value.is_null()) {
        field = kNoCtcss;
        return;
    }
    if (!value.is_number_integer()) {
        Refuse(path, "numéro de CTCSS attendu (de 0 à " + std::to_string(kMaxCtcssNumber) +
                         ", ou null pour aucun)");
        return;
    }
    const auto number = value.get<std::int64_t>();
    if (number == was) return;
    if (number < 0 || number > kMaxCtcssNumber) {
        Refuse(path,
               "numéro de CTCSS hors limites (de 0 à " + std::to_string(kMaxCtcssNumber) +
                   ", ou null pour aucun)",
               word);
        return;
    }
    field = static_cast<std::uint8_t>(number);
}

// Reads one channel element over the channel already in the tables. The members are taken in a
// fixed order whatever the text's, with a test of Stopped() between them because Frequency and
// Ctcss return nothing.
void SettingsReader::Channel(const Json& value, const std::string& path,
                             std::array<bool, 100>& seen) {
    if (!Object(value, path, {"number", "tx", "rx", "txCtcss", "rxCtcss"})) return;
    const auto number = RecordNumber(value, path, seen, "numéro de canal attendu (de 1 à 99)",
                                     "le canal %N est déjà donné");
    if (!number) return;
    const std::size_t n = *number;
    const ChannelRecord& was = was_.channels[n];
    ChannelRecord& channel = tables_.channels[n];
    // A channel's words: transmit frequency at c and c + 1, receive at c + 2 and c + 3, and both
    // CTCSS numbers together in c + 4.
    const std::size_t c = ChannelWord(static_cast<int>(n));
    if (value.contains("tx"))
        Frequency(value["tx"], Key(path, "tx"), c, static_cast<int>(n), Side::Transmit, was,
                  channel);
    if (Stopped()) return;
    if (value.contains("rx"))
        Frequency(value["rx"], Key(path, "rx"), c + 2, static_cast<int>(n), Side::Receive, was,
                  channel);
    if (Stopped()) return;
    if (value.contains("txCtcss"))
        Ctcss(value["txCtcss"], Key(path, "txCtcss"), c + 4, was.txCtcss, channel.txCtcss);
    if (Stopped()) return;
    if (value.contains("rxCtcss"))
        Ctcss(value["rxCtcss"], Key(path, "rxCtcss"), c + 4, was.rxCtcss, channel.rxCtcss);
    // Worked out again from the fields, since a member may just have set or deleted a frequency.
    // ChannelCount depends on it.
    channel.present = ChannelPresent(channel);
}

void SettingsReader::Channels(const Json& value) {
    if (!value.is_array()) {
        Refuse("channels", "tableau de canaux attendu");
        return;
    }
    // One hundred places for channels 1..99. It is shared by all elements so that a channel given
    // twice is caught; channels the text does not list stay as they are underneath.
    std::array<bool, 100> seen{};
    for (std::size_t i = 0; i < value.size() && !Stopped(); ++i)
        Channel(value[i], Index("channels", i), seen);
}

// Reads one sequence element. It walks the members in the text's order, but looks up the number
// first, because the number decides which members the sequence may have.
void SettingsReader::Sequence(const Json& value, const std::string& path,
                              std::array<bool, 6>& seen) {
    if (!Object(value, path,
                {"number", "tones", "monoTone", "toneSystem", "firstToneTimeMs", "otherToneTimeMs",
                 "gapTimeMs", "variable"}))
        return;
    const auto number = RecordNumber(value, path, seen, "numéro de séquence attendu (de 1 à 5)",
                                     "la séquence %N est déjà donnée");
    if (!number) return;
    const std::size_t k = *number;
    // Elements may come in any order, so the place is noted for the rules checked at the end.
    paths_.sequences[k] = path;
    const ToneSequence& was = was_.sequences[k];
    ToneSequence& sequence = tables_.sequences[k];
    const std::size_t word = SequenceWord(static_cast<int>(k));
    const bool timed = k <= kIdentitySequence;
    for (auto it = value.begin(); it != value.end() && !Stopped(); ++it) {
        const std::string& key = it.key();
        const Json& member = it.value();
        const std::string at = Key(path, key);
        // The last line can be this broad because Object has already refused names outside its
        // list: what is left for the first sequences is the tone system and the three times.
        const bool allowed = key == "number" || key == "tones" ||
                             (key == "monoTone" && k == kRelaySequence) ||
                             (key == "variable" && k <= kCallSequence) ||
                             (timed && key != "monoTone" && key != "variable");
        if (!allowed) {
            Refuse(at, "membre inconnu pour la séquence " + std::to_string(k));
        } else if (key == "tones") {
            const bool text = member.is_string() && member.get_ref<const std::string&>().size() ==
                                                        static_cast<std::size_t>(kToneTotal);
            const std::string tones = text ? member.get<std::string>() : std::string();
            if (!text) {
                Refuse(at, "six tons attendus, de « 0 » à « F » (« F » : pas de ton)");
                continue;
            }
            // The base's tones are taken back as they are, even with a gap among them that the
            // check below would refuse.
            if (tones == std::string(was.digits.begin() + 1, was.digits.end())) {
                std::copy(tones.begin(), tones.end(), sequence.digits.begin() + 1);
                continue;
            }
            // Tones fill the sequence from its first place, "F" after the last.
            const bool digits = tones.find_first_not_of(kToneDigits) == std::string::npos;
            // "12FFFF" passes: after the first "F" there is nothing else. "1F2FFF" does not,
            // because of the 2. Six tones without any "F" pass as well.
            const std::size_t end = tones.find(kNoTone);
            const bool packed = end == std::string::npos ||
                                tones.find_first_not_of(kNoTone, end) == std::string::npos;
            if (!digits || !packed) {
                Refuse(at, "tons refusés : de « 0 » à « E », puis « F » jusqu'au bout", word);
                continue;
            }
            std::copy(tones.begin(), tones.end(), sequence.digits.begin() + 1);
        } else if (key == "monoTone") {
            // The result can be ignored: the loop's own condition stops after a refusal.
            Flag(member, at, sequence.monoTone);
        } else if (key == "toneSystem") {
            const auto system = member.is_string()
                                    ? std::find(kToneSystemNames.begin(), kToneSystemNames.end(),
                                                member.get<std::string>())
                                    : kToneSystemNames.end();
            if (system == kToneSystemNames.end()) {
                std::string names;
                for (std::size_t i = 0; i < kToneSystemNames.size(); ++i) {
                    // Joins the names as a French list, with commas and "ou" before the last.
                    names += i == 0 ? "" : i + 1 == kToneSystemNames.size() ? " ou " : ", ";
                    names += kToneSystemNames[i];
                }
                Refuse(at, "standard attendu : " + names);
                continue;
            }
            // The stored value is the position in the table of names, the same index SettingsJson
            // writes from.
            sequence.toneSystem = static_cast<std::uint8_t>(system - kToneSystemNames.begin());
        } else if (key == "firstToneTimeMs") {
            // The final `true` lets 0 through although it lies below the minimum; JudgeValues
            // makes the same exception when a word gives the 0. The gap time needs none, as its
            // range starts at 0.
            Number(member, at, kFirstToneTimeMin * 10, kFirstToneTimeMax * 10, 10, word,
                   was.firstToneTime, sequence.firstToneTime, true);
        } else if (key == "otherToneTimeMs") {
            Number(member, at, kOtherToneTimeMin * 10, kOtherToneTimeMax * 10, 10, word + 1,
                   was.otherToneTime, sequence.otherToneTime, true);
        } else if (key == "gapTimeMs") {
            Number(member, at, 0, kGapTimeMax * 10, 10, word, was.gapTime, sequence.gapTime);
        } else if (key == "variable") {
            const bool text =
                member.is_string() &&
                member.get_ref<const std::string&>().size() ==
                    static_cast<std::size_t>(kToneTotal) &&
                member.get_ref<const std::string&>().find_first_not_of("VF") == std::string::npos;
            if (!text) {
                Refuse(at, "six lettres attendues, « V » (variable) ou « F » (fixe)");
                continue;
            }
            const std::string& flags = member.get_ref<const std::string&>();
            // Letter i goes to place i + 1, since the places count from 1; SettingsJson writes
            // them in the same order.
            for (std::size_t i = 0; i < flags.size(); ++i)
                sequence.variable[i + 1] = flags[i] == 'V';
        }
    }
}

void SettingsReader::Sequences(const Json& value) {
    if (!value.is_array()) {
        Refuse("sequences", "tableau de séquences attendu");
        return;
    }
    // Six places for sequences 1..5, place 0 being unused.
    std::array<bool, 6> seen{};
    for (std::size_t i = 0; i < value.size() && !Stopped(); ++i)
        Sequence(value[i], Index("sequences", i), seen);
}

void SettingsReader::Display(const Json& json) {
    if (json.contains("display")) {
        const Json& value = json["display"];
        const bool text =
            value.is_string() && value.get_ref<const std::string&>().size() == kDisplayPositions &&
            value.get_ref<const std::string&>().find_first_not_of(kSymbols) == std::string::npos;
        if (!text) {
            Refuse("display", "quatre caractères attendus parmi « » , « C », « A » et « R »");
            return;
        }
        const std::string& symbols = value.get_ref<const std::string&>();
        // The inverse of SettingsJson: "C" is found at index 1 and stored as 2. The check above
        // has made sure that each character is found.
        for (std::size_t p = 1; p <= kDisplayPositions; ++p)
            tables_.displayPositions[p] =
                static_cast<std::uint8_t>(kSymbols.find(symbols[p - 1]) + 1);
    }
    if (json.contains("callButtons")) {
        const Json& value = json["callButtons"];
        // The count of display positions serves for the call buttons too: both are four, with
        // places from 1.
        if (!value.is_array() || value.size() != kDisplayPositions) {
            Refuse("callButtons", "quatre valeurs true ou false attendues");
            return;
        }
        for (std::size_t i = 0; i < kDisplayPositions && !Stopped(); ++i)
            Flag(value[i], Index("callButtons", i), tables_.callButtons[i + 1]);
    }
}

bool SettingsReader::Model(const Json& value, const std::string& path, bool& field) {
    if (!value.is_string() || (value.get<std::string>() != ModelText(true) &&
                               value.get<std::string>() != ModelText(false))) {
        return !Refuse(path, "modèle attendu : \"" + ModelText(true) + "\" (mobile) ou \"" +
                                 ModelText(false) + "\" (portatif)");
    }
    // Two texts are possible after the check, so anything but the mobile code is the portable one.
    field = value.get<std::string>() == ModelText(true);
    return true;
}

// Settles the stored count once the channels are read, so Read must call it after Channels. A
// change to any channel makes the count follow the highest one present; otherwise the base's count
// is kept even if it disagrees with the channels.
void SettingsReader::ChannelCount(const Json& json) {
    // As the channel menu leaves it when it closes: the highest present channel, 0 when none.
    // A count the channels underneath were stored with stays while they stay.
    int highest = 0;
    bool changed = false;
    for (std::size_t n = 1; n <= kChannelTotal; ++n) {
        if (tables_.channels[n].present) highest = static_cast<int>(n);
        // Compared with the base, not with the tables underneath, so a channel changed through the
        // text's words counts as changed too.
        if (!(tables_.channels[n] == was_.channels[n])) changed = true;
    }
    if (!json.contains("channelCount")) {
        // Without the member, a changed channel sets the count silently. With the channels
        // unchanged, a count the words gave is refused unless it is the base's or the highest
        // present channel.
        if (changed) {
            tables_.channelCount = static_cast<std::uint8_t>(highest);
        } else if (const std::uint8_t stored = LowByte(image_[kChannelCountWord]);
                   (tables_.channelCount != was_.channelCount && tables_.channelCount != highest) ||
                   (words_.contains(kChannelCountWord) && stored != highest &&
                    stored != was_.channelCount)) {
            // A count the words changed.
            Refuse("channelCount",
                   "le plus haut canal présent est le " + std::to_string(highest) +
                       " : channelCount vaut " + std::to_string(highest),
                   kChannelCountWord);
        }
        return;
    }
    const Json& value = json["channelCount"];
    if (!value.is_number_integer()) {
        Refuse("channelCount", "nombre entier attendu");
        return;
    }
    const auto given = value.get<std::int64_t>();
    // Left at the base's count, it follows the channels as the menu leaves it.
    if (given == was_.channelCount) {
        // A text made by editing a dump often leaves the old count in place. With a base count of
        // 5 and channel 8 added, a channelCount still saying 5 gives 8 instead of a refusal.
        tables_.channelCount = changed ? static_cast<std::uint8_t>(highest) : was_.channelCount;
        return;
    }
    // Any other number must already be right: with channel 8 the highest, 8 passes and 9 is
    // refused.
    if (given != highest) {
        Refuse("channelCount",
               (highest == 0 ? std::string("aucun canal n'est présent")
                             : "le plus haut canal présent est le " + std::to_string(highest)) +
                   " : channelCount vaut " + std::to_string(highest),
               kChannelCountWord);
        return;
    }
    tables_.channelCount = static_cast<std::uint8_t>(highest);
}

// The shipped default's preferred channel is 0: a value no entry gives but the editors keep.
bool ZeroReached(const SettingDescription& setting) {
    // Used in two places that must agree: Read lets a member give this 0, and JudgeValues lets a
    // word give it.
    return setting.id == SettingId::PreferredChannel;
}

// Every value that differs from the base, whether a member or a word gave it, as its editor
// would check it: the words judged with the members.
void SettingsReader::JudgeValues() {
    for (const SettingDescription& setting : Settings()) {
        if (Stopped()) return;
        // Flags and tones have no range, and a setting with a rule of its own is not bounded by
        // min and max here. A value equal to the base's is not judged, however odd it is.
        if (!setting.number || setting.ownRule || SameValue(setting, was_, tables_)) continue;
        const int value = setting.number(tables_);
        // The comparison is in stored units; the message multiplies by the scale to show the
        // limits in the unit of the text.
        if ((value < setting.min || value > setting.max) && !(value == 0 && ZeroReached(setting))) {
            const int scale = setting.Scale();
            Refuse(SettingPath(setting),
                   "valeur hors limites (de " + std::to_string(setting.min * scale) + " à " +
                       std::to_string(setting.max * scale) + ")",
                   setting.word);
        }
    }
    for (std::size_t n = 1; n <= kChannelTotal && !Stopped(); ++n) {
        const ChannelRecord& was = was_.channels[n];
        const ChannelRecord& c = tables_.channels[n];
        // The path follows the layout of a dump, channel n at index n - 1, because a value that
        // came from a word has no place of its own among the text's channels.
        const std::string path = "channels[" + std::to_string(n - 1) + "].";
        for (const bool tx : {true, false}) {
            const std::uint16_t freq = tx ? c.txFreq : c.rxFreq;
            const std::uint16_t fine = tx ? c.txFine : c.rxFine;
            // With no frequency set the part below 100 kHz means nothing, so a difference there is
            // no change.
            const bool same = freq == (tx ? was.txFreq : was.rxFreq) &&
                              (freq == kNoFrequency || fine == (tx ? was.txFine : was.rxFine));
            if (same || freq == kNoFrequency) continue;
            // Turned into text and parsed back, so that a frequency given by raw words passes the
            // same band and raster test as a typed one.
            if (!ParseFrequency(PlanFrequencyText(freq, fine), tables_.freqLimits)) {
                Refuse(path + (tx ? "tx" : "rx"),
                       "fréquence hors bande ou hors trame (canal " + std::to_string(n) + ")",
                       ChannelWord(static_cast<int>(n)) + (tx ? 0u : 2u));
                // One refusal for the channel's frequencies is enough, even when both sides are
                // wrong.
                break;
            }
        }
        for (const bool tx : {true, false}) {
            const std::uint8_t ctcss = tx ? c.txCtcss : c.rxCtcss;
            // The value for "no CTCSS" is let through by name, since it is not one of the numbers
            // 0..kMaxCtcssNumber.
            if (ctcss != (tx ? was.txCtcss : was.rxCtcss) && ctcss != kNoCtcss &&
                ctcss > kMaxCtcssNumber) {
                Refuse(path + (tx ? "txCtcss" : "rxCtcss"),
                       "numéro de CTCSS hors limites (de 0 à " + std::to_string(kMaxCtcssNumber) +
                           ", ou null pour aucun)",
                       ChannelWord(static_cast<int>(n)) + 4);
                break;
            }
        }
    }
    for (std::size_t k = 1; k <= kSequenceTotal && !Stopped(); ++k) {
        const ToneSequence& was = was_.sequences[k];
        const ToneSequence& s = tables_.sequences[k];
        const std::string path = "sequences[" + std::to_string(k - 1) + "].";
        // The same rule as in Sequence(), for tones that came from words: nothing but "no tone"
        // may follow the first empty place.
        if (s.digits != was.digits) {
            const std::string tones(s.digits.begin() + 1, s.digits.end());
            const std::size_t end = tones.find(kNoTone);
            if (end != std::string::npos &&
                tones.find_first_not_of(kNoTone, end) != std::string::npos) {
                Refuse(path + "tones", "tons refusés : de « 0 » à « E », puis « F » jusqu'au bout",
                       SequenceWord(static_cast<int>(k)));
                // In collect mode this goes on to the next sequence, leaving out the times of this
                // one.
                continue;
            }
        }
        if (k > kIdentitySequence) continue;
        // Takes stored units, 10 ms each, and shows the limits times 10. A 0 passes whatever the
        // minimum, as it does when a member gives it.
        const auto bounded = [&](std::uint8_t value, std::uint8_t wasValue, int min, int max,
                                 std::string_view key) {
            if (value == wasValue || value == 0 || (value >= min && value <= max)) return;
            Refuse(path + std::string(key),
                   "valeur hors limites (de " + std::to_string(min * 10) + " à " +
                       std::to_string(max * 10) + ", par pas de 10)",
                   SequenceWord(static_cast<int>(k)));
        };
        bounded(s.firstToneTime, was.firstToneTime, kFirstToneTimeMin, kFirstToneTimeMax,
                "firstToneTimeMs");
        if (!Stopped())
            bounded(s.otherToneTime, was.otherToneTime, kOtherToneTimeMin, kOtherToneTimeMax,
                    "otherToneTimeMs");
    }
}

// Lays the members of the text over the tables, then judges the whole. The order counts: channels
// come before their count, the scan's stop tone before its wait, and single values before the
// rules that tie several together. Returns false when the reading was ended by a refusal; in
// collect mode that does not happen, and Refusals() tells what was wrong.
bool SettingsReader::Read(const Json& json) {
    // "format", "version" and "words" are known here though nothing below reads them:
    // ReadConfigJson checks the first two and ApplyWords has already used the third.
    std::vector<std::string_view> known = {"format",   "version",      "model",     "modelCopy",
                                           "channels", "channelCount", "sequences", "callTrain",
                                           "display",  "callButtons",  "words"};
    const std::vector<std::string_view> sections = Sections();
    for (const SettingDescription& setting : Settings())
        if (setting.section.empty()) known.push_back(setting.key);
    for (const std::string_view section : sections) known.push_back(section);
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) == known.end() &&
            Refuse(Key("", it.key()), "membre inconnu"))
            return false;
    }
    // The model choice sets both copies; a copy left at the base's follows the model.
    const bool modelChanged = json.contains("model") &&
                              Model(json["model"], "model", tables_.model) &&
                              tables_.model != was_.model;
    // Both copies move together when the text changes the model; the member modelCopy, read next,
    // can still set them apart where it differs from the base's.
    if (modelChanged) tables_.modelCopy = tables_.model;
    if (!Stopped() && json.contains("modelCopy")) {
        // Read into a local first, because it may have to be ignored. With both false in the base,
        // a text saying model true and copy false has left the old copy standing, and both become
        // true.
        bool copy = tables_.modelCopy;
        if (Model(json["modelCopy"], "modelCopy", copy) &&
            !(modelChanged && copy == was_.modelCopy))
            tables_.modelCopy = copy;
    }
    if (!Stopped() && json.contains("channels")) Channels(json["channels"]);
    // Runs even when the text has no "channels", since its words can have changed channels or the
    // count.
    if (!Stopped()) ChannelCount(json);
    if (!Stopped() && json.contains("sequences")) Sequences(json["sequences"]);
    if (!Stopped() && json.contains("callTrain")) {
        const Json& train = json["callTrain"];
        if (!train.is_array() || train.size() != 3) {
            Refuse("callTrain", "trois numéros de séquence attendus (de 0 à 3, 0 : fin)");
        } else {
            // The text's three places 0..2 are places 1..3 of the table.
            for (std::size_t i = 0; i < 3 && !Stopped(); ++i)
                Number(train[i], Index("callTrain", i), 0, 3, 1, kCallTrainWord,
                       was_.callTrain[i + 1], tables_.callTrain[i + 1]);
        }
    }
    // This pass looks at names and types alone. The values are read by the loop over Settings()
    // below, which would not notice a member no setting claims.
    for (const std::string_view section : sections) {
        if (Stopped()) break;
        if (!json.contains(section)) continue;
        const Json& members = json[std::string(section)];
        std::vector<std::string_view> keys;
        for (const SettingDescription& setting : Settings())
            if (setting.section == section) keys.push_back(setting.key);
        if (!members.is_object()) {
            Refuse(std::string(section), "objet attendu");
            break;
        }
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (std::find(keys.begin(), keys.end(), it.key()) == keys.end() &&
                Refuse(Key(std::string(section), it.key()), "membre inconnu"))
                return false;
        }
    }
    // Goes by the table of settings, not by the order of the text, so the first refusal reported
    // does not depend on how the members were arranged.
    for (const SettingDescription& setting : Settings()) {
        if (Stopped()) break;
        if (setting.ownRule) continue;
        // Points at the object that holds the member: the top one, or the setting's section.
        const Json* holder = &json;
        if (!setting.section.empty()) {
            // A section of the wrong type was refused above, but collect mode still comes here and
            // must not look inside it.
            if (!json.contains(setting.section) || !json[std::string(setting.section)].is_object())
                continue;
            holder = &json[std::string(setting.section)];
        }
        if (!holder->contains(setting.key)) continue;
        const Json& value = (*holder)[std::string(setting.key)];
        const std::string path = SettingPath(setting);
        // The accessors take tables to edit; those underneath are only read.
        WorkingTables& was = const_cast<WorkingTables&>(was_);
        const int scale = setting.Scale();
        // The kinds are tried in the order SettingValue writes them, so a setting is read back as
        // the type it was written in.
        if (setting.flag) {
            Flag(value, path, setting.flag(tables_));
        } else if (setting.tone) {
            Tone(value, path, true, setting.word, setting.tone(was), setting.tone(tables_));
        } else {
            Number(value, path, setting.min * scale, setting.max * scale, scale, setting.word,
                   setting.number(was), setting.number(tables_), ZeroReached(setting));
        }
    }
    // The wait of the scan is in ms with a stop tone (0..15 times 10 ms: the tone may be given
    // while the wait is 0) and in seconds without.
    if (!Stopped() && json.contains("scan") && json["scan"].is_object() &&
        json["scan"].contains("toneWait")) {
        // Needs the stop tone as the text leaves it, hence its place after the loop that reads it.
        const bool tone = tables_.scan.stopTone != kNoTone;
        const bool wasTone = was_.scan.stopTone != kNoTone;
        // A wait in the other unit is a new value, whatever its number.
        const auto was = tone == wasTone ? std::optional(was_.scan.toneWait) : std::nullopt;
        // With a tone, 50 is stored as 5 and 55 is refused for its step; without one, 5 is stored
        // as 5 and 16 is out of range.
        Number(json["scan"]["toneWait"], "scan.toneWait", 0, tone ? 150 : 15, tone ? 10 : 1,
               kScanWord, was, tables_.scan.toneWait);
    }
    if (!Stopped()) Display(json);
    // Comes after every member is in, and catches what the checks on members cannot see: values
    // that a raw word brought in.
    if (!Stopped()) JudgeValues();
    if (Stopped()) return false;
    FollowEditors(was_, tables_);
    // Rules between several settings wait until here, since an earlier check could refuse a pair
    // of which one half had not been read yet. The raw words go along with the tables.
    for (RuleBreach& breach : BrokenRules(was_, tables_, paths_, image_))
        if (Refuse(breach.path, std::move(breach.message), breach.word)) break;
    return !Stopped();
}

// The depth of brackets outside strings, at its deepest.
int NestingDepth(std::string_view text) {
    // Counts brackets without parsing, so it can run before the parser and needs no stack of its
    // own. For example, {"a": [1]} gives 2, and a bracket inside a string counts for nothing.
    int depth = 0;
    int deepest = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Steps over the character after a backslash, so that an escaped quote does not end
            // the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// The line and column of a byte offset, for a message.
std::string Position(std::string_view text, std::size_t offset) {
    // An error at the end of the text may lie just past its last byte.
    offset = std::min(offset, text.size());
    const std::size_t line = static_cast<std::size_t>(std::count(
                                 text.begin(), text.begin() + static_cast<long>(offset), '\n')) +
                             1;
    // The search starts one byte before the offset, so a line feed at the offset itself still
    // belongs to the line it ends.
    const std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t column =
        start == std::string_view::npos || offset == 0 ? offset + 1 : offset - start;
    return "ligne " + std::to_string(line) + ", colonne " + std::to_string(column);
}

// Follows the parser through the text for the first key an object gives twice: the parsed value
// would keep only the last, a value given and then silently replaced.
struct KeyWatch {
    // One open array or object, with the place reached in it and, for an object, the keys seen so
    // far.
    struct Frame {
        bool array = false;
        std::string path;
        std::size_t index = 0;  // the element being read, in an array
        std::string key;        // the member being read, in an object
        std::set<std::string> keys;
    };
    // The open brackets, outermost first; the last one is being read.
    std::vector<Frame> frames;
    // The first repeat found; later ones do not replace it.
    std::optional<JsonProblem> twice;

    // The path of the value about to be read, made from the innermost open bracket. It is empty
    // for the top value.
    std::string Inner() const {
        if (frames.empty()) return "";
        const Frame& top = frames.back();
        return top.array ? Index(top.path, top.index) : Key(top.path, top.key);
    }
    // A value has ended: in an array the next one is an element further. In an object nothing
    // moves, as the next key event names the member.
    void Done() {
        if (!frames.empty() && frames.back().array) ++frames.back().index;
    }
    void See(Json::parse_event_t event, const Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start: {
                Frame frame;
                frame.array = event == Json::parse_event_t::array_start;
                // Taken before the push, while the last frame is still the parent.
                frame.path = Inner();
                frames.push_back(std::move(frame));
                break;
            }
            case Json::parse_event_t::key: {
                // The parser reports keys inside objects alone, so there is an open frame here.
                Frame& top = frames.back();
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second && !twice)
                    twice = JsonProblem{Key(top.path, top.key), "membre donné deux fois"};
                break;
            }
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                // The closed bracket goes first, so that Done() advances the array around it and
                // not the one just left.
                frames.pop_back();
                Done();
                break;
            case Json::parse_event_t::value:
                Done();
                break;
        }
    }
};

Expected<Json, JsonProblem> Parse(std::string_view text) {
    // Has to come before the parser, and the building and freeing of nested values, which the
    // bound is there to protect.
    if (NestingDepth(text) > kMaxDepth)
        return Unexpected{JsonProblem{"", "JSON imbriqué trop profondément"}};
    // The parser takes a NUL byte for the end of the text, so what follows one would pass
    // unread; no JSON holds one, inside a string or outside.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        return Unexpected{JsonProblem{"", "JSON illisible (" + Position(text, nul) + ")"}};
    try {
        KeyWatch watch;
        Json json = Json::parse(text.begin(), text.end(),
                                [&watch](int, Json::parse_event_t event, Json& parsed) {
                                    watch.See(event, parsed);
                                    // Keeps every value: the callback watches and filters nothing.
                                    return true;
                                });
        // Looked at after the parse, so a text that is not JSON at all is reported as unreadable
        // even if it also repeats a key.
        if (watch.twice) return Unexpected{*watch.twice};
        if (!json.is_object()) return Unexpected{JsonProblem{"", "un objet JSON est attendu"}};
        return json;
    } catch (const Json::parse_error& error) {
        // The library counts bytes from 1 and Position from 0. The test keeps a 0 from wrapping
        // round to a huge offset.
        return Unexpected{JsonProblem{
            "", "JSON illisible (" + Position(text, error.byte == 0 ? 0 : error.byte - 1) + ")"}};
    } catch (const Json::exception&) {
        // The parser's other refusal: a number beyond what a double holds.
        return Unexpected{JsonProblem{"", "JSON illisible (nombre trop grand)"}};
    }
}

// The words of the text over the base.
std::optional<JsonProblem> ApplyWords(const Json& json, Image& image) {
    // A text without words is complete: the base then gives them all. The first bad entry ends the
    // work, in collect mode as well, and leaves the image partly changed.
    if (!json.contains("words")) return std::nullopt;
    const Json& words = json["words"];
    if (!words.is_object()) return JsonProblem{"words", "objet attendu (numéro de mot : valeur)"};
    for (auto it = words.begin(); it != words.end(); ++it) {
        const std::string& key = it.key();
        const std::string path = Key("words", key);
        // One spelling for each word: "7" is taken and "007" is not, so two keys cannot name the
        // same word. Four digits at most also keep stoul from throwing.
        const bool number = !key.empty() && key.size() <= 4 &&
                            key.find_first_not_of("0123456789") == std::string::npos &&
                            (key == "0" || key[0] != '0');
        if (!number || std::stoul(key) >= kImageWords)
            return JsonProblem{path, "numéro de mot attendu (de 0 à 1279)"};
        const Json& value = it.value();
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
            value.get<std::int64_t>() > 0xFFFF)
            return JsonProblem{path, "valeur de mot attendue (de 0 à 65535)"};
        image[std::stoul(key)] = static_cast<std::uint16_t>(value.get<std::int64_t>());
    }
    return std::nullopt;
}

// ReadConfigJson takes the image only when there are no refusals; ConfigJson compares it with the
// one wanted whatever was refused.
struct Built {
    Image image{};
    std::vector<Refusal> refusals;
};

// The common path of reading and writing: words over the base, members over the words, then the
// tables encoded over the image. With `collect` false it stops at the first refusal; with it true
// it goes through everything.
Built Build(const Json& json, const Image& base, bool collect) {
    Built built;
    built.image = base;
    // With bad words there is nothing sound to decode, so no member is read.
    if (const auto problem = ApplyWords(json, built.image)) {
        built.refusals.push_back({*problem, std::nullopt});
        return built;
    }
    // The keys can be converted without a check here because ApplyWords has accepted every one of
    // them.
    std::set<std::size_t> given;
    if (json.contains("words") && json["words"].is_object())
        for (auto it = json["words"].begin(); it != json["words"].end(); ++it)
            given.insert(std::stoul(it.key()));
    // Judged as the base reaches the radio: what a load and a save of it would leave.
    SettingsReader reader(DecodedTables(NormalizedImage(base)),
                          DecodedTables(NormalizedImage(built.image)), built.image,
                          std::move(given), collect);
    reader.Read(json);
    built.refusals = reader.Refusals();
    // Encoded over the image that already has the text's words, so bits the encoder leaves alone
    // keep what the text, or else the base, put there.
    EncodeImage(reader.Tables(), built.image);
    // Selective calling whose every word holds what says it is absent reads back without it.
    if (reader.Tables().selCallPresent && !DecodedTables(built.image).selCallPresent) {
        built.refusals.push_back(
            {{"selCallPresent",
              "des appels sélectifs sans ton ni durée se lisent absents : donnez-leur au moins "
              "un ton"},
             std::nullopt});
    }
    return built;
}

}  // namespace

std::string JsonString(std::string_view cp437) {
    return JsonUtf8String(platform::Cp437ToUtf8(cp437));
}

std::string JsonUtf8String(std::string_view utf8) {
    // The library adds the quotes and the escapes.
    return Inline(Json(std::string(utf8)));
}

std::string ConfigJson(const Image& image) {
    // The configuration as it reaches the radio: what a file's words hold beyond it (settings
    // left in the words of selective calling while it is absent) is not part of it.
    const Image normalised = NormalizedImage(image);
    const WorkingTables tables = DecodedTables(normalised);

    Json json = SettingsJson(tables);
    // The words below are worked out against this image. The text therefore tells the whole
    // configuration when it is read over the same default; over another base, words it does not
    // list come from that base.
    const Image base = DefaultConfigurationImage();
    // The words the settings do not give: those where the settings alone, read over the
    // shipped default, leave the image other than it is.
    std::map<std::size_t, std::uint16_t> words;
    // A word taken in can change how a value is stored, so a few rounds settle it.
    bool settled = false;
    for (int round = 0; round < 8 && !settled; ++round) {
        Json trial = json;
        trial["words"] = Json::object();
        for (const auto& [w, value] : words) trial["words"][std::to_string(w)] = value;
        // Collecting, because a value that a reading would refuse must not hide the differences in
        // all the words after it.
        const Built built = Build(trial, base, true);
        settled = true;
        for (std::size_t w = 0; w < kImageWords; ++w) {
            // A difference means the settings and the words listed so far do not give this word,
            // so it joins the list and another round checks the effect. Words are added and none
            // is taken out; a round that adds nothing ends the search.
            if (built.image[w] != normalised[w]) {
                words[w] = normalised[w];
                settled = false;
            }
        }
    }
    // Every word that differs from the default always reads back as it is.
    if (!settled) {
        // Adds to the words already found, which stay in the list.
        for (std::size_t w = 0; w < kImageWords; ++w)
            if (normalised[w] != base[w]) words[w] = normalised[w];
    }
    // Put in last, so the words close the text, and put in even when empty. The map gives them in
    // ascending order.
    json["words"] = Json::object();
    for (const auto& [w, value] : words) json["words"][std::to_string(w)] = value;
    return Layout(json);
}

std::string SettingJson(const SettingDescription& setting, const WorkingTables& tables) {
    // The accessors take tables to edit; these are only read.
    return Inline(SettingValue(setting, const_cast<WorkingTables&>(tables)));
}

std::string DescribeJsonProblem(const JsonProblem& problem) {
    return problem.path.empty() ? problem.message : problem.path + ": " + problem.message;
}

Expected<Image, JsonProblem> ReadConfigJson(std::string_view text, const Image& base) {
    auto parsed = Parse(text);
    if (!parsed) return Unexpected{parsed.error()};
    const Json& json = *parsed;
    // The format and version come before all other checks, so that some other JSON file is told
    // what it is not, rather than that its first member is unknown.
    if (!json.contains("format") || json["format"] != kJsonFormat) {
        return Unexpected{
            JsonProblem{"format", "ce n'est pas une configuration tr8 (\"format\": \"" +
                                      std::string(kJsonFormat) + "\" attendu)"}};
    }
    // The type is tested as well because a version written with a decimal point would compare
    // equal to the integer.
    if (!json.contains("version") || !json["version"].is_number_integer() ||
        json["version"] != kJsonVersion) {
        return Unexpected{JsonProblem{"version", "version " + std::to_string(kJsonVersion) +
                                                     " attendue (celle de tr8 dump)"}};
    }
    Built built = Build(json, base, false);
    // The first problem in the order of reading is the one reported; the image built so far is
    // dropped.
    if (!built.refusals.empty()) return Unexpected{built.refusals.front().problem};
    return built.image;
}

}  // namespace tr8::config

/*
 * Brings edited configuration tables to the state the editors would leave and finds the rules
 * between settings that a change breaks. FollowEditors recomputes the derived values in place,
 * while BrokenRules compares the tables before and after and gathers the breaches, each with a
 * setting path, a French message and an image word. A rule speaks only when a setting it concerns
 * differs from before, so an oddity already in the base and left alone passes. DisplayFault and
 * CallTrainFault judge one value by itself and return the first fault, or nothing when it is good.
 * The tables count sequences, tones and positions from 1, but the paths count from 0.
 */
#include "config/editor_rules.h"

#include <algorithm>

#include "config/settings.h"

namespace tr8::config {

namespace {

// Indexed by symbol - 1, so symbol 2 reads 'C' and symbol 4 reads 'R'.
constexpr std::string_view kSymbolLetters = " CAR";  // display symbols 1..4

// The settings a sequence's editor changes; its name and number are not among them.
bool SameTones(const ToneSequence& a, const ToneSequence& b) {
    // digitCount is not compared either, because FollowEditors derives it from digits.
    return a.monoTone == b.monoTone && a.digits == b.digits && a.toneSystem == b.toneSystem &&
           a.firstToneTime == b.firstToneTime && a.otherToneTime == b.otherToneTime &&
           a.gapTime == b.gapTime && a.variable == b.variable;
}

// Element 0 is skipped because tones are numbered from 1. Tones are counted wherever they stand,
// not up to the first kNoTone.
std::uint8_t CountTones(const ToneSequence& sequence) {
    return static_cast<std::uint8_t>(std::count_if(sequence.digits.begin() + 1,
                                                   sequence.digits.end(),
                                                   [](char digit) { return digit != kNoTone; }));
}

// The selective-call settings as an image without selective calling holds them once `tables`
// are written over `image`: the absent pattern, and the bits outside it as the image has them.
WorkingTables AbsentSelCall(const WorkingTables& tables, Image image) {
    // The image parameter is a copy used as scratch: encoding with selCallPresent false and
    // decoding again shows what would survive a save, and the caller's image stays as it was.
    WorkingTables absent = tables;
    absent.selCallPresent = false;
    EncodeOptions(absent, image);
    DecodeOptions(image, absent);
    return absent;
}

// Judges only the sequences whose tones, times or flags changed. The caller runs it only when
// selective calling is present.
void SequenceRules(const WorkingTables& before, const WorkingTables& after,
                   const RecordPaths& paths, std::vector<RuleBreach>& breaches) {
    for (int k = 1; k <= kSequenceTotal; ++k) {
        const ToneSequence& was = before.sequences[static_cast<std::size_t>(k)];
        const ToneSequence& s = after.sequences[static_cast<std::size_t>(k)];
        if (SameTones(was, s)) continue;
        const std::string& path = paths.sequences[static_cast<std::size_t>(k)];
        const std::size_t word = SequenceWord(k);
        const int count = CountTones(s);
        // Only the sequences up to kCallSequence are checked for variable tones. With 3 tones, a
        // flag on tone 4 or later is a breach.
        if (k <= kCallSequence) {
            for (int t = count + 1; t <= kToneTotal; ++t) {
                if (s.variable[static_cast<std::size_t>(t)]) {
                    breaches.push_back({path + ".variable",
                                        "pas de ton variable après le dernier ton (la séquence a " +
                                            std::to_string(count) + " tons)",
                                        SequenceFlagsWord(k)});
                    // One breach per sequence is enough, however many flags are out of place.
                    break;
                }
            }
        }
        if (k == kRelaySequence && s.monoTone) {
            if (s.toneSystem != 0) {
                breaches.push_back(
                    {path + ".toneSystem", "un relais mono ton est en CCIR", word + 1});
            }
            // No tone at all is accepted. A lone tone in second place is not, since digits[1] then
            // holds kNoTone, which is outside '1' to '4'.
            const bool oneTone =
                count == 0 || (count == 1 && s.digits[1] >= '1' && s.digits[1] <= '4');
            if (!oneTone) {
                breaches.push_back(
                    {path + ".tones", "un relais mono ton a un seul ton, de « 1 » à « 4 »", word});
            }
        }
    }
}

// Without selective calling the image keeps none of its settings: one changed anyway would be
// dropped, or left as the image holds it, without a word.
void AbsentRules(const WorkingTables& before, const WorkingTables& after, const Image& image,
                 const RecordPaths& paths, std::vector<RuleBreach>& breaches) {
    if (after.selCallPresent) return;
    const WorkingTables absent = AbsentSelCall(after, image);
    const std::string rule =
        "sans appels sélectifs (selCallPresent false) ce réglage n'est pas "
        "enregistré";
    // Both comparisons are needed: a value equal to the absent form loses nothing when saved, and
    // one equal to before was not changed by the user.
    if (after.callTrain != absent.callTrain && after.callTrain != before.callTrain)
        breaches.push_back({"callTrain", rule, kCallTrainWord});
    for (const SettingDescription& setting : Settings()) {
        if (setting.selCall && !SameValue(setting, after, absent) &&
            !SameValue(setting, after, before))
            breaches.push_back({SettingPath(setting), rule, setting.word});
    }
    for (int k = 1; k <= kSequenceTotal; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (!SameTones(after.sequences[i], absent.sequences[i]) &&
            !SameTones(after.sequences[i], before.sequences[i]))
            breaches.push_back({paths.sequences[i], rule, SequenceWord(k)});
    }
    for (std::size_t i = 1; i <= kDisplayPositions; ++i) {
        if (after.callButtons[i] != absent.callButtons[i] &&
            after.callButtons[i] != before.callButtons[i]) {
            // The path counts from 0, so button 1 is reported as callButtons[0].
            breaches.push_back({"callButtons[" + std::to_string(i - 1) + "]", rule,
                                SequenceFlagsWord(kCallSequence)});
            break;
        }
    }
}

void DisplayRules(const WorkingTables& before, const WorkingTables& after,
                  std::vector<RuleBreach>& breaches) {
    if (after.displayPositions == before.displayPositions) return;
    if (const auto fault = DisplayFault(after, after.displayPositions))
        breaches.push_back({"display", *fault, kCallTrainWord});
}

// As many call buttons as the call code is wide, as the call-button editor offers them.
void CallButtonRules(const WorkingTables& before, const WorkingTables& after,
                     std::vector<RuleBreach>& breaches) {
    if (after.callButtons == before.callButtons || !after.selCallPresent) return;
    // With a call symbol 2 positions wide, switching on button 3 or later is refused. A button
    // that was already on is let through.
    const std::size_t buttons = after.displaySymbols[kCallSymbol].width;
    for (std::size_t i = buttons + 1; i <= kDisplayPositions; ++i) {
        if (after.callButtons[i] && !before.callButtons[i]) {
            breaches.push_back({"callButtons[" + std::to_string(i - 1) + "]",
                                "l'afficheur n'a que " + std::to_string(buttons) +
                                    " bouton(s) d'appel (un par « A »)",
                                SequenceFlagsWord(kCallSequence)});
            return;
        }
    }
}

}  // namespace

RecordPaths::RecordPaths() {
    for (std::size_t k = 1; k <= kSequenceTotal; ++k)
        sequences[k] = "sequences[" + std::to_string(k - 1) + "]";
}

// Walks the positions from left to right, taking each symbol as one run of exactly its width, then
// checks that the mandatory symbols were met.
std::optional<std::string> DisplayFault(
    const WorkingTables& tables, const std::array<std::uint8_t, kDisplayPositions + 1>& positions) {
    std::array<bool, 5> placed{};
    for (int p = 1; p <= kDisplayPositions;) {
        const std::uint8_t symbol = positions[static_cast<std::size_t>(p)];
        // Values outside 1 to 4 are passed over like blanks, which also keeps the lookups below
        // within their arrays.
        if (symbol == kBlankSymbol || symbol < 1 || symbol > 4) {
            ++p;
            continue;
        }
        const int width = tables.displaySymbols[symbol].width;
        int run = 0;
        // The run stops at the symbol's width, so with width 2 three in a row give a run of 2, and
        // the third is then refused as already placed.
        while (p + run <= kDisplayPositions &&
               positions[static_cast<std::size_t>(p + run)] == symbol && run < width)
            ++run;
        // The zero width needs its own test, because its run is 0 too and would count as a match.
        if (placed[symbol] || width == 0 || run != width) {
            return "symbole déjà utilisé ou symbole trop long : « " +
                   std::string(1, kSymbolLetters[symbol - 1]) + " » tient " +
                   std::to_string(width) + " position" + (width > 1 ? "s" : "") + " de suite";
        }
        placed[symbol] = true;
        p += run;
    }
    for (std::uint8_t symbol = kChannelSymbol; symbol <= kRelaySymbol; ++symbol) {
        if (tables.displaySymbols[symbol].mandatory && !placed[symbol]) {
            return "symbole obligatoire non présent : « " +
                   std::string(1, kSymbolLetters[symbol - 1]) + " »";
        }
    }
    return std::nullopt;
}

// Reads places 1 to 3 and ignores element 0. So 1, 2, 0 and an empty train pass, while 1, 0, 2 and
// 2, 2, 0 are refused.
std::optional<std::string> CallTrainFault(const std::array<std::uint8_t, 4>& train) {
    std::array<bool, 4> seen{};
    bool ended = false;
    for (std::size_t i = 1; i <= 3; ++i) {
        const std::uint8_t n = train[i];
        // This must come before seen[n], which has room for 0 to 3 only.
        if (n > 3) return "un numéro de séquence de 1 à 3, 0 après le dernier";
        if (n == 0) {
            ended = true;
            continue;
        }
        if (ended)
            return "le train d'appel commence à sa première place, sans place vide avant "
                   "un numéro";
        if (seen[n]) return "le train d'appel ne répète pas un numéro de séquence";
        seen[n] = true;
    }
    return std::nullopt;
}

// A channel counts as present only when both its frequencies are set.
void FollowChannelEditor(ChannelRecord& after) {
    after.present = after.txFreq != kNoFrequency && after.rxFreq != kNoFrequency;
}

void FollowEditors(const WorkingTables& before, WorkingTables& after) {
    for (std::size_t n = 1; n <= kChannelTotal; ++n) FollowChannelEditor(after.channels[n]);
    for (std::size_t k = 1; k <= kSequenceTotal; ++k)
        after.sequences[k].digitCount = CountTones(after.sequences[k]);
    after.groupCall.present = after.groupCall.tone != kNoTone;
    after.statusCodes.present = after.statusCodes.tone != kNoTone;
    // A train that was changed is kept rather than cleared, so that AbsentRules can report it
    // instead of it vanishing silently.
    if (!after.selCallPresent && after.callTrain == before.callTrain) after.callTrain.fill(0);
    UpdateCodeSymbol(after);
    UpdateChannelSymbol(after);
}

std::vector<RuleBreach> BrokenRules(const WorkingTables& before, const WorkingTables& after,
                                    const RecordPaths& paths, const Image& image) {
    std::vector<RuleBreach> breaches;
    // Copies that already differed before are accepted as long as neither was touched.
    if (after.model != after.modelCopy &&
        (after.model != before.model || after.modelCopy != before.modelCopy)) {
        breaches.push_back({"modelCopy",
                            "la seconde copie du modèle est celle du modèle (le choix du modèle "
                            "écrit les deux)",
                            kModelWord});
    }
    // The rules between selective-call settings hold only where they take effect.
    if (after.selCallPresent) {
        SequenceRules(before, after, paths, breaches);
        if (after.callTrain != before.callTrain) {
            if (const auto fault = CallTrainFault(after.callTrain))
                breaches.push_back({"callTrain", *fault, kCallTrainWord});
        }
    }
    // Returns at once when selective calling is present, so it never adds to the breaches of the
    // block above.
    AbsentRules(before, after, image, paths, breaches);
    const PttSettings& ptt = after.ptt;
    if (ptt.overrideAutomatic && !ptt.carrierOverride &&
        (ptt.overrideAutomatic != before.ptt.overrideAutomatic ||
         ptt.carrierOverride != before.ptt.carrierOverride)) {
        breaches.push_back({"ptt.overrideAutomatic",
                            "sans surpassement porteuse, il n'est pas automatique", kPttWord});
    }
    DisplayRules(before, after, breaches);
    CallButtonRules(before, after, breaches);
    return breaches;
}

}  // namespace tr8::config

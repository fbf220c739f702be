/*
 * Applies selective-calling edits to the working tables and keeps dependent fields in step.
 * SetTones and SetVariableTones change a sequence first and then refresh the code symbol derived
 * from it; UseSingleTone goes through SetTones to get the same effect. The feature functions touch
 * only the ToneFeature they are given, pairing its presence with its tone.
 */
#include "editors/selcall/tone_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "config/editor_rules.h"

namespace tr8::editors::selcall {
namespace {

config::ToneSequence& Sequence(config::WorkingTables& tables, int sequence) {
    return tables.sequences.at(static_cast<std::size_t>(sequence));
}

// The display symbol that shows the variable tones of sequence 1 or 2.
void FollowCodeSymbol(config::WorkingTables& tables, int sequence) {
    // Sequences other than these two pass through without touching a symbol.
    if (sequence == config::kRelaySequence) {
        config::UpdateCodeSymbol(tables, config::kRelaySymbol, config::kRelaySequence);
    } else if (sequence == config::kCallSequence) {
        config::UpdateCodeSymbol(tables, config::kCallSymbol, config::kCallSequence);
    }
}

}  // namespace

// Places count from 1 and the text from 0. "123" fills places 1 to 3, resets 4 to 6 and sets the
// count to 3. Flags of the filled places are kept, so a variable place 2 stays variable under its
// new digit.
void SetTones(config::WorkingTables& tables, int sequence, std::string_view tones) {
    config::ToneSequence& seq = Sequence(tables, sequence);
    const std::size_t count = std::min<std::size_t>(tones.size(), config::kToneTotal);
    for (std::size_t place = 1; place <= config::kToneTotal; ++place) {
        if (place <= count) {
            seq.digits[place] = tones[place - 1];
        } else {
            seq.digits[place] = config::kNoTone;
            seq.variable[place] = false;
        }
    }
    seq.digitCount = static_cast<std::uint8_t>(count);
    FollowCodeSymbol(tables, sequence);
}

void SetVariableTones(config::WorkingTables& tables, int sequence, std::span<const bool> answers) {
    config::ToneSequence& seq = Sequence(tables, sequence);
    for (std::size_t place = 1; place <= config::kToneTotal; ++place) {
        // The size test must come before the answer is read. With four tones and the answers true,
        // false, only place 1 becomes variable.
        seq.variable[place] =
            place <= seq.digitCount && place <= answers.size() && answers[place - 1];
    }
    FollowCodeSymbol(tables, sequence);
}

void UseMultiTone(config::WorkingTables& tables) {
    Sequence(tables, config::kRelaySequence).monoTone = false;
}

void UseSingleTone(config::WorkingTables& tables) {
    config::ToneSequence& relay = Sequence(tables, config::kRelaySequence);
    // Without this return, choosing single-tone mode again would erase the tone already entered.
    if (relay.monoTone) return;
    SetTones(tables, config::kRelaySequence, {});
    relay.toneSystem = 0;
    relay.monoTone = true;
}

bool SetCallTrain(config::WorkingTables& tables, std::string_view train) {
    // The digits "1".."3" only: a "0" would read as a place left empty before a number.
    if (train.empty() || train.size() > 3 || train.find_first_not_of("123") != std::string::npos)
        return false;
    // Built apart from the tables, so a rejected train leaves the stored one intact. Entry 0 stays
    // 0: "31" becomes 0, 3, 1, 0.
    std::array<std::uint8_t, 4> entries{};
    for (std::size_t i = 1; i <= train.size(); ++i)
        entries[i] = static_cast<std::uint8_t>(train[i - 1] - '0');
    if (config::CallTrainFault(entries)) return false;
    tables.callTrain = entries;
    return true;
}

void SetSelCallPresent(config::WorkingTables& tables, bool present) {
    tables.selCallPresent = present;
    if (!present) tables.callTrain.fill(0);
    config::UpdateCodeSymbol(tables);
}

void EnableFeature(config::ToneFeature& feature) {
    feature.present = true;
    // An existing tone survives a repeated enable, but not a disable in between: "5" switched off
    // and on again comes back as "1".
    if (feature.tone == config::kNoTone) feature.tone = '1';
}

void DisableFeature(config::ToneFeature& feature) {
    feature.present = false;
    feature.tone = config::kNoTone;
}

void SetFeatureTone(config::ToneFeature& feature, char tone) {
    feature.tone = tone;
    // Passing the no-tone value leaves the feature in the same state as DisableFeature.
    feature.present = tone != config::kNoTone;
}

}  // namespace tr8::editors::selcall

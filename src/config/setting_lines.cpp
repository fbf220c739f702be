/*
 * Turns the working tables into ready-made French text lines, one group of settings at a time.
 * SettingLines picks the group and a helper builds its lines in order, passing them through
 * Labelled or Heading for the alignment and through Fixed or Variable for the mark that tells a
 * window whether to clear the row first. Within a group the number of lines does not depend on the
 * settings: a choice replaces one line by another, and an absent feature gives blank rows, so a
 * line keeps its index. Nothing is kept between calls.
 */
#include "config/setting_lines.h"

#include <cstddef>
#include <string_view>

#include "config/report_labels.h"
#include "platform/cp437.h"

namespace tr8::config {
namespace {

using namespace platform::literals;
namespace l = labels;

// The report's columns: the colon of each block of lines stands in one column.
constexpr std::size_t kAlternatSequences = 29;
// Columns count from 0, so 34 puts the colon after 34 characters of indent, label and blanks.
constexpr std::size_t kAlternat = 34;
constexpr std::size_t kConditions = 33;
// Shared by the Functions, ScanningFlag and Scanning groups: a change here moves the colon of all
// three.
constexpr std::size_t kFunctions = 39;
constexpr std::size_t kReturnCall = 31;
constexpr std::size_t kSelCallOptions = 36;
constexpr std::size_t kSelCallPresence = 28;
constexpr std::size_t kCallTrain = 12;
constexpr std::size_t kEeaForCcir = 25;
// The width a heading of a block is padded to, as the report prints it.
constexpr std::size_t kConditionsHeading = 35;
// One more than kFunctions, so a heading reaches exactly as far as the colon of the lines under
// it; kConditionsHeading likewise covers its colon at 33 and the blank after it.
constexpr std::size_t kFunctionsHeading = 40;

// `indent` and `label`, blanks up to column `colon`, the colon, `gap` and the value.
std::string Labelled(std::string_view indent, std::string_view label, std::size_t colon,
                     std::string_view gap, std::string_view value) {
    std::string text(indent);
    text += label;
    // The text is CP437, one byte to a character, so its size is also its width in columns. A
    // label that already reaches the column is not cut: its colon follows at once and stands
    // further right.
    if (text.size() < colon) text.append(colon - text.size(), ' ');
    text += ':';
    text += gap;
    text += value;
    return text;
}

std::string Heading(std::string_view label, std::size_t width) {
    std::string text(label);
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// For a line whose value keeps its width whatever the setting, so that a window can draw the new
// text over the old without clearing.
SettingLine Fixed(std::string text) {
    return {std::move(text), false};
}

// For a line that may be shorter than the one it replaces, which would otherwise leave the tail of
// the old text on the screen.
SettingLine Variable(std::string text) {
    return {std::move(text), true};
}

// The name of a sequence the radio sends (relay, call or identity).
std::string SentSequenceName(const WorkingTables& tables, int sequence) {
    // The bounds keep the index inside the table of sequences. The value 0, no sequence, is
    // handled by the callers, which print a sentence of their own for it.
    if (sequence < kRelaySequence || sequence > kIdentitySequence) return {};
    return tables.sequences[static_cast<std::size_t>(sequence)].name;
}

// Gives five lines whatever the settings, since both outcomes of the carrier override take a
// single line.
std::vector<SettingLine> AlternatLines(const WorkingTables& tables) {
    const PttSettings& p = tables.ptt;
    std::vector<SettingLine> lines;
    lines.push_back(Variable(p.standbySequence == 0
                                 ? std::string("Pas de séquence émise en veille."_cp)
                                 : Labelled("", l::kStandbySequence, kAlternatSequences, " ",
                                            SentSequenceName(tables, p.standbySequence))));
    lines.push_back(Variable(p.comSequence == 0
                                 ? std::string("Pas de séquence émise en communication."_cp)
                                 : Labelled("", l::kComSequence, kAlternatSequences, " ",
                                            SentSequenceName(tables, p.comSequence))));
    if (p.carrierOverride) {
        lines.push_back(Variable(p.overrideAutomatic
                                     ? std::string(l::kOverrideAutomatic) + "."
                                     : std::string("Surpassement porteuse non automatique.")));
    } else {
        // The value overrideAutomatic has no effect on the text here, as it counts only while the
        // override is on. This form is at least 39 characters long (34, the colon, a blank and
        // three letters), enough to cover the 38 of the sentence for a non-automatic override.
        lines.push_back(Fixed(Labelled("", l::kCarrierOverride, kAlternat, " ", YesNoText(false))));
    }
    lines.push_back(Fixed(Labelled("", l::kTxOnBusy, kAlternat, " ", YesNoText(p.txOnBusy))));
    lines.push_back(Fixed(Labelled("", l::kRogerBeep, kAlternat, " ", YesNoText(p.rogerBeep))));
    return lines;
}

std::vector<SettingLine> ComConditionLines(const WorkingTables& tables) {
    const ComConditions& c = tables.com;
    // The indent of one blank counts towards the colon's column, so these lines align with each
    // other without a column of their own.
    const auto flag = [](std::string_view label, bool value) {
        return Fixed(Labelled(" ", label, kConditions, " ", YesNoText(value)));
    };
    std::vector<SettingLine> lines;
    lines.push_back(Fixed(Heading(l::kComStart, kConditionsHeading)));
    lines.push_back(flag(l::kOnCallReceived, c.onCallReceived));
    lines.push_back(flag(l::kAfterRinging, c.afterRinging));
    lines.push_back(flag(l::kOnIndividualCall, c.onIndividualCall));
    lines.push_back(flag(l::kOnReturnCallDecoded, c.onReturnCallDecoded));
    lines.push_back(flag(l::kOnPtt, c.onPtt));
    lines.push_back(flag(l::kOnBusyReceived, c.onBusyReceived));
    lines.push_back(Fixed(Heading(l::kComEnd, kConditionsHeading)));
    // Both forms take four columns after the colon, two blanks and two digits or one blank and
    // "non", which is why the line can be Fixed although its wording changes: a wait of 5 gives "
    // 5" and 0 gives " non".
    lines.push_back(
        Fixed(c.endBusyWait != 0
                  ? Labelled(" ", l::kEndBusyWait, kConditions, "  ", NumberText(c.endBusyWait, 2))
                  : Labelled(" ", "Par non occupation canal", kConditions, " ", YesNoText(false))));
    lines.push_back(flag(l::kEndOnSequence, c.endOnSequence));
    lines.push_back(flag(l::kEndOnHpKey, c.endOnHpKey));
    return lines;
}

std::vector<SettingLine> FunctionLines(const WorkingTables& tables) {
    const FunctionSettings& f = tables.functions;
    // The gap is empty in this group: the value follows the colon directly, and any blank before a
    // number comes from NumberText.
    const auto item = [](std::string_view label, std::string_view value) {
        return Fixed(Labelled("  ", label, kFunctions, "", value));
    };
    std::vector<SettingLine> lines;
    // A timer of 0 means none, shown by a label without the value. That form is shorter, hence
    // Variable.
    lines.push_back(
        Variable(f.antiBabble != 0
                     ? Labelled("", l::kAntiBabble, kFunctions, "", NumberText(f.antiBabble, 2))
                     : Labelled("", "Tempo anti bavard", kFunctions, "", "")));
    lines.push_back(Fixed(Heading("SONNERIE", kFunctionsHeading)));
    lines.push_back(item(l::kRingIndividual, NumberText(f.ringIndividual, 2)));
    lines.push_back(item(l::kRingGroup, NumberText(f.ringGroup, 1)));
    lines.push_back(item(l::kRingReturn, YesNoText(f.ringReturn)));
    lines.push_back(Variable(
        f.beepInterval != 0
            ? Labelled("  ", l::kBeepInterval, kFunctions, "", NumberText(f.beepInterval, 2))
            : Labelled("  ", "Beep de rappel", kFunctions, "", "")));
    lines.push_back(Fixed(Heading("MISE SOUS TENSION", kFunctionsHeading)));
    lines.push_back(item(l::kVolume, NumberText(f.volume)));
    lines.push_back(item(l::kHorn, YesNoText(f.horn)));
    lines.push_back(item(l::kSpeaker, YesNoText(f.speaker)));
    lines.push_back(item(l::kOnOffKey, YesNoText(f.onOffKey)));
    lines.push_back(Fixed(Labelled("", l::kEconomy, kFunctions, "", YesNoText(f.economy))));
    lines.push_back(Fixed(Heading("SYNTHETISEUR", kFunctionsHeading)));
    // The tables hold this delay in steps of 10 ms: a stored 15 prints as 150, which just fills
    // the three columns, and a stored 5 prints as " 50".
    lines.push_back(item(l::kSynthTxDelay, NumberText(f.synthTxDelay * 10L, 3)));
    lines.push_back(item(l::kSynthRxDelay, NumberText(f.synthRxDelay * 10L, 3)));
    return lines;
}

std::vector<SettingLine> ScanningLines(const WorkingTables& tables) {
    const ScanSettings& s = tables.scan;
    const auto flag = [](std::string_view label, bool value) {
        return Fixed(Labelled("", label, kFunctions, "", YesNoText(value)));
    };
    std::vector<SettingLine> lines;
    // The same field toneWait has two units, chosen by the stop tone: seconds of listening without
    // one, steps of 10 ms with one. A stored 5 thus prints as "  5" here and as " 50" in the other
    // branch. Each branch adds two lines, so the flags below stay on their rows.
    if (s.stopTone == kNoTone) {
        lines.push_back(Variable(std::string("Pas d\"analyse de tonalité."_cp)));
        // Without a tone, a wait of 0 is no duration at all: the scan stops on the carrier, and
        // the line says so.
        lines.push_back(Variable(s.toneWait != 0 ? Labelled("", l::kListenTime, kFunctions, "",
                                                            NumberText(s.toneWait, 3))
                                                 : std::string("Arrêt sur porteuse."_cp)));
    } else {
        // The view covers the single character in the tables, which has no terminating null;
        // Labelled copies it into the line, so nothing points into the tables afterwards.
        lines.push_back(
            Fixed(Labelled("", l::kStopTone, kFunctions, "", std::string_view(&s.stopTone, 1))));
        lines.push_back(
            Fixed(Labelled("", l::kToneWait, kFunctions, "", NumberText(s.toneWait * 10L, 3))));
    }
    lines.push_back(flag(l::kAtPowerOn, s.atPowerOn));
    lines.push_back(flag(l::kStopByPtt, s.stopByPtt));
    lines.push_back(flag(l::kStopByIncrement, s.stopByIncrement));
    lines.push_back(flag(l::kResumeByIncrement, s.resumeByIncrement));
    lines.push_back(flag(l::kResumeOnBusyLoss, s.resumeOnBusyLoss));
    return lines;
}

// The tone, sending and decoding of a group call or of the status codes: three lines, empty
// while the feature is absent.
void FeatureLines(std::vector<SettingLine>& lines, const ToneFeature& feature,
                  std::string_view toneLabel, std::string_view sendLabel,
                  std::string_view decodeLabel) {
    if (!feature.present) {
        // Three blanks stand for the three lines pushed below when the feature is present. Keeping
        // the two counts equal keeps the later lines of the group on their rows.
        lines.insert(lines.end(), 3, SettingLine{"", true, true});
        return;
    }
    // Three blanks before the one-character tone put it under the last letter of the "oui" or
    // "non" of the next two lines.
    lines.push_back(Fixed(
        Labelled("  ", toneLabel, kSelCallOptions, "   ", std::string_view(&feature.tone, 1))));
    lines.push_back(
        Fixed(Labelled("  ", sendLabel, kSelCallOptions, " ", YesNoText(feature.send))));
    lines.push_back(
        Fixed(Labelled("  ", decodeLabel, kSelCallOptions, " ", YesNoText(feature.decode))));
}

std::vector<SettingLine> SelCallOptionLines(const WorkingTables& tables) {
    const auto flag = [](std::string_view label, bool value) {
        return Fixed(Labelled("", label, kSelCallOptions, " ", YesNoText(value)));
    };
    std::vector<SettingLine> lines;
    lines.push_back(flag(l::kRelayCheck, tables.relayCheck));
    lines.push_back(Variable(tables.returnCallSequence == 0
                                 ? std::string("Pas de séquence de retour appel."_cp)
                                 : Labelled("", l::kReturnCallSequence, kReturnCall, " ",
                                            SentSequenceName(tables, tables.returnCallSequence))));
    // The presence itself is always shown, as a yes or no line; only the three details after it
    // turn into blanks.
    lines.push_back(flag("Appel de groupe", tables.groupCall.present));
    FeatureLines(lines, tables.groupCall, l::kGroupTone, l::kGroupSend, l::kGroupDecode);
    lines.push_back(flag(l::kGeneralCall, tables.generalCall));
    lines.push_back(flag("Code d'état"_cp, tables.statusCodes.present));
    FeatureLines(lines, tables.statusCodes, l::kStatusTone, l::kStatusSend, l::kStatusDecode);
    lines.push_back(flag(l::kFleetReturnCall, tables.fleetReturnCall));
    lines.push_back(flag(l::kAudioOnSelCall, tables.audioOnSelCall));
    return lines;
}

// The names of the call train's sequences, joined by " + ".
std::string CallTrainNames(const WorkingTables& tables) {
    std::string names;
    // The train is read from entry 1, entry 0 being skipped, and ends at the first 0 or at the end
    // of the array. Entries 4, 1, 0, 2 give the names of sequences 4 and 1 joined by " + "; the 2
    // after the 0 is not reached.
    for (std::size_t i = 1; i < tables.callTrain.size() && tables.callTrain[i] != 0; ++i) {
        if (i > 1) names += " + ";
        const int n = tables.callTrain[i];
        // Guards the index into the sequences: a number outside 1 to 5 adds no name.
        if (n >= 1 && n <= 5) names += tables.sequences[static_cast<std::size_t>(n)].name;
    }
    return names;
}

}  // namespace

std::string_view YesNoText(bool flag) {
    // Both words have three letters, on which the Fixed flag lines rely.
    return flag ? "oui" : "non";
}

std::string NumberText(long value, int width) {
    std::string digits = std::to_string(value);
    // The size is cast to int to compare it with the signed width, so a width of 0 or less adds no
    // blanks. The value 7 in width 2 gives " 7", and 150 in width 2 stays "150".
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    }
    return digits;
}

std::vector<SettingLine> SettingLines(const WorkingTables& tables, LineGroup group) {
    // Each enumerator has its case and there is no default, so a compiler that checks enum
    // switches can point out a new group left without lines.
    switch (group) {
        case LineGroup::Alternat:
            return AlternatLines(tables);
        case LineGroup::ComConditions:
            return ComConditionLines(tables);
        case LineGroup::Functions:
            return FunctionLines(tables);
        case LineGroup::ScanningFlag:
            return {Fixed(
                Labelled("", l::kScanning, kFunctions, "", YesNoText(tables.functions.scanning)))};
        case LineGroup::Scanning:
            return ScanningLines(tables);
        case LineGroup::SelCallOptions:
            return SelCallOptionLines(tables);
        case LineGroup::SelCallPresence:
            return {Fixed(Labelled("", l::kSelCallPresent, kSelCallPresence, " ",
                                   YesNoText(tables.selCallPresent)))};
        case LineGroup::CallTrain:
            // The heading is a label with an empty value, and the names go on a line of their own,
            // Variable because its length follows the train.
            return {Fixed(Labelled("", l::kCallTrain, kCallTrain, "", "")),
                    Variable(CallTrainNames(tables))};
        case LineGroup::EeaForCcir:
            return {Fixed(
                Labelled("", l::kEeaForCcir, kEeaForCcir, " ", YesNoText(tables.eeaForCcir)))};
    }
    // Reached only by a value that is none of the enumerators; it gives no lines.
    return {};
}

}  // namespace tr8::config

#pragma once

// The rules the editors keep between settings, for a configuration that comes from anywhere else
// (a JSON text, a channel plan). An editor cannot leave the working tables breaking one of
// them; a reader that takes settings from outside checks the tables it made against them, so
// that what it writes is what some use of the editors could have written.
//
// A rule is judged only where the new tables differ from the ones the reader started from in
// the settings the rule ties together: a configuration that already broke a rule (read from a
// radio, or made by hand) is carried as it is as long as it is given back unchanged.
//
// Messages are French (UTF-8).

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "config/working_tables.h"

namespace tr8::config {

// A rule broken: the JSON path of the setting that breaks it, the rule in French, and the image
// word that holds that setting.
struct RuleBreach {
    std::string path;
    std::string message;
    std::size_t word = 0;

    friend bool operator==(const RuleBreach&, const RuleBreach&) = default;
};

// Where each sequence stands in the text that gave it, for the paths of the breaches: by default
// "sequences[k - 1]", the place a dump gives it.
struct RecordPaths {
    std::array<std::string, kSequenceTotal + 1> sequences;

    RecordPaths();
};

// The display's rule, as a composition keeps it: from the first position on, blanks and each
// other symbol at most once, over exactly as many positions as the symbol's width in `tables`,
// and every mandatory symbol there. Nothing when `positions` (1..4) keep it.
std::optional<std::string> DisplayFault(
    const WorkingTables& tables, const std::array<std::uint8_t, kDisplayPositions + 1>& positions);

// The call train's rule, as the call-train dialog keeps it: up to three sequence numbers 1..3
// from the first place on, none twice, 0 after the last. Nothing when `train` keeps it.
std::optional<std::string> CallTrainFault(const std::array<std::uint8_t, 4>& train);

// A channel's derived `present` as the channel editor keeps it. A frequency taken away from one
// side leaves the other side's words exactly as they were: the radio holds them so.
void FollowChannelEditor(ChannelRecord& after);

// The derived values of `after` as the editors leave them: each channel as FollowChannelEditor
// leaves it, with its `present`, the tone
// counts, the presence of group calls and status codes, the widths of the display symbols, and,
// without selective calling, an empty call train where the train was left as `before` had it
// (the answer "NON" empties it). channelCount is the reader's own: it depends on what was given.
void FollowEditors(const WorkingTables& before, WorkingTables& after);

// Every rule of the editors that `after` breaks, in the order of the text's members; empty when
// the editors could have made `after` from `before`. A rule between selective-call settings is
// judged only while selective calling is present; without it, a selective-call setting changed
// to a value `image` cannot hold once `after` is written over it is refused.
std::vector<RuleBreach> BrokenRules(const WorkingTables& before, const WorkingTables& after,
                                    const RecordPaths& paths = RecordPaths(),
                                    const Image& image = Image{});

}  // namespace tr8::config

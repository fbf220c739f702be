#pragma once

// The editing rules of selective calling, on the working tables and without any screen: each
// operation leaves the tables in a state the codec can store. Every step keeps these invariants
// of a sequence: places after `digitCount` hold "F" and have their variable flags clear; a
// single-tone relay has at most one tone, one of "1".."4", in CCIR; the widths of the relay and
// call code symbols follow the variable tones of sequences 1 and 2.

#include <span>
#include <string_view>

#include "config/working_tables.h"

namespace tr8::editors::selcall {

// Stores 0..6 tones ("0".."E", as the sequence dialogs give them) into sequence 1..5: the tones
// in places 1..length, "F" and a clear variable flag after them, `digitCount` the length. The
// code symbol of sequence 1 or 2 follows. Characters after the sixth are dropped.
void SetTones(config::WorkingTables& tables, int sequence, std::string_view tones);

// The answers for tones 1..digitCount of sequence 1, 2 or 3 replace its variable flags; every
// other flag is cleared. The code symbol of sequence 1 or 2 follows. Answers beyond the tones,
// or missing ones, count as "fixed".
void SetVariableTones(config::WorkingTables& tables, int sequence, std::span<const bool> answers);

// The relay in multi-tone mode: only the mode changes, the tones stay.
void UseMultiTone(config::WorkingTables& tables);
// The relay in single-tone mode. Coming from multi-tone mode its tones are removed and its
// standard becomes CCIR; when it is single-tone already nothing changes.
void UseSingleTone(config::WorkingTables& tables);

// The call train from up to three sequence numbers "1".."3" each at most once, as the call-train
// dialog gives them: digit i becomes entry i, missing entries 0. A text that is not such a train
// changes nothing and answers false.
bool SetCallTrain(config::WorkingTables& tables, std::string_view train);

// The answer to the presence question. "NON" also empties the call train; "OUI" keeps it. Both
// recompute the code symbols (without selective calling they take no place on the display).
void SetSelCallPresent(config::WorkingTables& tables, bool present);

// A group call or status-code feature switched on: present, and tone "1" when it had none.
void EnableFeature(config::ToneFeature& feature);
// Switched off: not present, no tone.
void DisableFeature(config::ToneFeature& feature);
// A new tone "0".."E" for an enabled feature.
void SetFeatureTone(config::ToneFeature& feature, char tone);

}  // namespace tr8::editors::selcall

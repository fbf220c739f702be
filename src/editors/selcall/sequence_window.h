#pragma once

// The sequence window: the five tone sequences, the colour legend of the tones, the call train
// and the EEA choice, on 19 rows of 52 columns. The drawing goes into the window from its top
// left corner, in its colours; every row is written or cleared to its end, so drawing again over
// an older picture leaves nothing of it.

#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::selcall {

// Where the sequence window stands on the screen (its interior).
inline constexpr int kSequenceWindowLeft = 28;
inline constexpr int kSequenceWindowTop = 3;
inline constexpr int kSequenceWindowRight = 79;
inline constexpr int kSequenceWindowBottom = 21;

// The whole window.
void ShowSequences(const ui::Window& window, const config::WorkingTables& tables);

// One sequence block from where `out` stands: three rows for sequences 1..3 (tones, durations,
// gap), ending at the start of the row after them; one row for the fleet sequences 4 and 5,
// ending after its last tone place. The tones of sequences 1 and 2 show in the variable or fixed
// tone colours, the others in the window's.
void ShowSequence(ui::WindowWriter& out, const config::WorkingTables& tables, int sequence);

}  // namespace tr8::editors::selcall

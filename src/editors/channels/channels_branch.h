#pragma once

// The "Canaux" entry of the personalisation menu: the preferential-channel line, the channel
// menu with everything under it, and the recount of the channels when that menu closes.

#include <cstdint>

#include "config/working_tables.h"

namespace tr8::editors::channels {

// Runs the whole branch for the entry whose text stands at (x, y): the preferential line in its
// window on row 20, the four-item channel menu at (x, y + 2); when that menu closes, channelCount
// and the channel-number display symbol are recomputed and the window closes.
void RunChannelsBranch(config::WorkingTables& tables, int x, int y);

}  // namespace tr8::editors::channels

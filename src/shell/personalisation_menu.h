#pragma once

// The personalisation menu under "Personnalisa.": the door to every editor, and the model choice
// under "Divers". Every entry keeps the menu open; Esc leaves it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/program_state.h"

namespace tr8::shell {

// Opens the personalisation menu with its item area at (x, y) and returns when it closes.
void RunPersonalisationMenu(ProgramState& program, std::int16_t x, std::int16_t y);

// The help topics of the personalisation menu's entries and the model menu's.
std::vector<std::string_view> PersonalisationTopics();

// The model menu's choice: entry 1 the mobile set, entry 2 the portable set; the status line
// shows the model chosen.
void ChooseModel(ProgramState& program, int entry);

}  // namespace tr8::shell

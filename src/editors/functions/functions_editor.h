#pragma once

// The functions editor: the eight-item functions menu and everything under it. Every item keeps
// its menu open unless said otherwise, and each change is drawn again at once in the window that
// shows the field.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::functions {

// The ready-made sets of communication conditions "Secret 0" .. "Secret 3".
inline constexpr int kSecretPresetCount = 4;

// Writes preset 0..3 into the conditions; `afterRinging` keeps its value.
void ApplySecretPreset(int preset, config::ComConditions& com);

// Adds the help topics of the entries of the functions menu and of the menus under it.
void AddFunctionsMenuTopics(std::vector<std::string_view>& topics);

// Runs the functions menu with its item area at (x, y) until Esc closes it. `functionsWindow` is
// the open functions window, drawn again after every change it shows.
void RunFunctionsMenu(config::WorkingTables& tables, ui::Window& functionsWindow, std::int16_t x,
                      std::int16_t y);

}  // namespace tr8::editors::functions

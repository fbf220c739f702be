#pragma once

// The selective-call options: their window (13 rows of 42 columns, every field on the same row
// whether or not group calls and status codes are used) and the menus that set them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::selcall {

// Where the options window stands on the screen (its interior).
inline constexpr int kOptionsWindowLeft = 38;
inline constexpr int kOptionsWindowTop = 3;
inline constexpr int kOptionsWindowRight = 79;
inline constexpr int kOptionsWindowBottom = 15;

// Draws the options into the window's rows from the first on.
void ShowCallOptions(const ui::Window& window, const config::WorkingTables& tables);

// Adds the help topics of the entries of the options menus.
void AddCallOptionTopics(std::vector<std::string_view>& topics);

// Opens the options window, runs the options menu with its item area at (x, y) until Esc and
// closes the window.
void RunCallOptions(config::WorkingTables& tables, std::int16_t x, std::int16_t y);

}  // namespace tr8::editors::selcall

#pragma once

// The "Fonctionnalités" entry of the personalisation menu.

#include <cstdint>

#include "config/working_tables.h"

namespace tr8::editors::functions {

// Opens the functions window, draws it, runs the functions menu two rows below the chosen
// entry, whose text stands at (x, y), and closes the window when the menu closes.
void RunFunctionsBranch(config::WorkingTables& tables, int x, int y);

}  // namespace tr8::editors::functions

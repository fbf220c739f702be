#pragma once

// The interactive program from its first step to its last: start-up in its fixed order, the top
// menu bar, and the exit procedure that puts the terminal and the serial port back.

#include "cli/options.h"

namespace tr8::shell {

// Runs the interactive tool. Returns 0 after "Sortie"; 1 after a failed start-up (no terminal,
// the default configuration or the help file missing or unusable), with a French message on
// standard error naming the file and the directories searched.
int RunProgram(const cli::Options& options);

}  // namespace tr8::shell

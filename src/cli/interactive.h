#pragma once

#include "cli/options.h"

namespace tr8::cli {

// The interactive tool, started when the command line holds no batch command. Returns the exit
// code.
int RunInteractive(const Options& options);

}  // namespace tr8::cli

#include "cli/interactive.h"

#include "shell/startup.h"

namespace tr8::cli {

int RunInteractive(const Options& options) {
    return shell::RunProgram(options);
}

}  // namespace tr8::cli

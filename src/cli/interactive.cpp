/*
 * Hands the ports, printer settings and drives of the options to the shell's program.
 */
#include "cli/interactive.h"

#include "shell/startup.h"

namespace tr8::cli {

int RunInteractive(const Options& options) {
    return shell::RunProgram({options.com1, options.com2, options.printer, options.printerCp437,
                              options.driveA, options.driveB});
}

}  // namespace tr8::cli

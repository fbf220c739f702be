/*
 * Checks a configuration by reading it, or reads, normalizes and writes one; the helpers of
 * commands.h tell the user what failed, so these functions just turn the result into an exit code.
 */
#include "cli/commands.h"
#include "config/config_file.h"
#include "config/working_tables.h"

namespace tr8::cli {

int RunCheck(const Options&, const Arguments& arguments, Output& io) {
    return ReadImageArgument(arguments[0], io) ? kExitOk : kExitFailure;
}

int RunNormalize(const Options&, const Arguments& arguments, Output& io) {
    // As a load and a save through the file menu.
    const auto image = ReadImageArgument(arguments[0], io);
    if (!image) return kExitFailure;
    return WriteImageArgument(arguments[1], config::NormalizedImage(*image), io) ? kExitOk
                                                                                 : kExitFailure;
}

}  // namespace tr8::cli

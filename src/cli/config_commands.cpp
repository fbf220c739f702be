#include "cli/commands.h"
#include "config/config_file.h"
#include "config/working_tables.h"

namespace tr8::cli {

int RunCheck(const Options&, const Arguments& arguments, Output& io) {
    return ReadImageArgument(arguments[0], io) ? kExitOk : kExitFailure;
}

int RunNormalize(const Options&, const Arguments& arguments, Output& io) {
    // As a load and a save through the file menu: the image read, decoded into the working
    // tables, encoded back over the same image (keeping what the tables do not hold), written.
    auto image = ReadImageArgument(arguments[0], io);
    if (!image) return kExitFailure;
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(*image, tables);
    config::EncodeImage(tables, *image);
    return WriteImageArgument(arguments[1], *image, io) ? kExitOk : kExitFailure;
}

}  // namespace tr8::cli

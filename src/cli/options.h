#pragma once

// The global options of the command line, for the interactive tool and the batch commands alike
// (read by the parser in arguments.h).

#include <filesystem>
#include <optional>
#include <string>

namespace tr8::cli {

struct Options {
    std::optional<std::string> com1;              // --com1 DEV: the device of COM 1
    std::optional<std::string> com2;              // --com2 DEV
    std::optional<std::string> printer;           // --printer DEST: device, file or "|command"
    bool printerCp437 = false;                    // --printer-cp437: CP437 to a file or command
    std::optional<std::filesystem::path> driveA;  // --drive-a DIR
    std::optional<std::filesystem::path> driveB;  // --drive-b DIR (only with --drive-a)
    int timeoutSeconds = 10;  // --timeout SECONDS: limit of each wait for the radio
    bool help = false;        // --help
    bool version = false;     // --version
};

}  // namespace tr8::cli

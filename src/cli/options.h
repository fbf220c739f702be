#pragma once

// The command line: options for the interactive tool and the batch commands, then an optional
// batch command with its arguments.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/expected.h"

namespace tr8::cli {

struct Options {
    std::optional<std::string> com1;              // --com1 DEV: the device of COM 1
    std::optional<std::string> com2;              // --com2 DEV
    std::optional<std::string> printer;           // --printer DEST: device, file or "|command"
    std::optional<std::filesystem::path> driveA;  // --drive-a DIR
    std::optional<std::filesystem::path> driveB;  // --drive-b DIR (only with --drive-a)
    int timeoutSeconds = 10;  // --timeout SECONDS: limit of each wait for the radio
    bool help = false;        // --help
    bool version = false;     // --version
};

struct CommandLine {
    Options options;
    std::string command;            // empty: the interactive tool
    std::vector<std::string> args;  // the command's arguments, its own options included
};

// Parses the arguments after the program name. Options may come before or after the command
// name ("--com1 DEV" or "--com1=DEV"); after the command, an option this parser does not know is
// left to the command; before it, it is an error. "--" ends the options. A usage error is a
// French message (UTF-8) without the "tr8: " prefix.
config::Expected<CommandLine, std::string> ParseCommandLine(std::span<const std::string> args);

}  // namespace tr8::cli

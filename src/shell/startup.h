#pragma once

// The interactive program from its first step to its last: start-up in its fixed order, the top
// menu bar, and the exit procedure that puts the terminal and the serial port back.

#include <filesystem>
#include <optional>
#include <string>

namespace tr8::shell {

// What the interactive tool takes from the command line; whatever is not given takes its default.
struct StartupSettings {
    std::optional<std::string> com1;              // the device of COM 1
    std::optional<std::string> com2;              // the device of COM 2
    std::optional<std::string> printer;           // device, file or "|command"
    bool printerCp437 = false;                    // CP437 to a file or a command too
    std::optional<std::filesystem::path> driveA;  // the directory of drive A:
    std::optional<std::filesystem::path> driveB;  // the directory of drive B: (only with driveA)
};

// Runs the interactive tool. Returns 0 after "Sortie"; 1 after a failed start-up (no terminal,
// the default configuration or the help file missing or unusable), with a French message on
// standard error naming the file and the directories searched.
int RunProgram(const StartupSettings& options);

}  // namespace tr8::shell

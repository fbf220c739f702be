#pragma once

// The state the whole program shares for the whole run: the configuration image and its working
// tables, the name of the file they came from, the drives the file menu offers, and whether
// start-up failed.

#include <filesystem>
#include <optional>
#include <string>

#include "config/drives.h"
#include "config/image.h"
#include "config/working_tables.h"

namespace tr8::shell {

// A: and B: from the command line (B: only together with A:), C: the start directory.
config::Drives DetectDrives(const std::optional<std::filesystem::path>& driveA,
                            const std::optional<std::filesystem::path>& driveB,
                            const std::filesystem::path& startDirectory);

struct ProgramState {
    bool startupFailed = false;
    // CP437, at most 13 characters: the file the image came from or was last saved to; empty
    // after a read from the radio.
    std::string currentFileName;
    config::Drives drives;
    config::Image image{};
    config::WorkingTables tables = config::StartupTables();
};

// The one state of the interactive run.
ProgramState& TheProgram();

}  // namespace tr8::shell

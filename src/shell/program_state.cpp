/*
 * Builds the drive record from the directories given and holds the single program state.
 */
#include "shell/program_state.h"

namespace tr8::shell {

config::Drives DetectDrives(const std::optional<std::filesystem::path>& driveA,
                            const std::optional<std::filesystem::path>& driveB,
                            const std::filesystem::path& startDirectory) {
    config::Drives drives;
    drives.c = startDirectory;
    if (driveA) {
        drives.a = *driveA;
        // A second drive given alone is dropped, and drives.b keeps its default.
        if (driveB) drives.b = *driveB;
    }
    return drives;
}

ProgramState& TheProgram() {
    // Built at the first call; later calls return the same object.
    static ProgramState state;
    return state;
}

}  // namespace tr8::shell

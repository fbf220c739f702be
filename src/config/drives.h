#pragma once

// The drives of the file menu. Drive C: is the directory the program was started in; A: and B:
// are directories named on the command line (B: only together with A:). A drive's "current
// directory" is that directory.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tr8::config {

struct Drives {
    std::optional<std::filesystem::path> a;
    std::optional<std::filesystem::path> b;
    std::optional<std::filesystem::path> c;

    bool HasDriveA() const { return a.has_value(); }
    bool HasDriveB() const { return b.has_value(); }
    bool HasDriveC() const { return c.has_value(); }
};

// The drive numbers: "A:" gives 1, "B:" 2, anything else 3.
int DriveNumber(std::string_view drive);

// The entries of the drive question, in order: "A:", "B:", "C:" as far as the drives are there.
// A single entry is the drive to use without asking: "C:" when C: is the only drive, "A:" when
// there is no choice otherwise (no drive at all, or A: without C:).
std::vector<std::string> DriveMenuEntries(const Drives& drives);

// The directory of drive `drive` ("A:", "B:", "C:"), or nothing when that drive is not there.
std::optional<std::filesystem::path> DriveDirectory(const Drives& drives, std::string_view drive);

// The drive test: creates a file of a new name in `directory` (never an existing one), closes it
// and removes it. False when no file can be created there (a missing directory, no permission,
// a read-only medium).
bool DriveReady(const std::filesystem::path& directory);

// The drive test of a load, which only reads: `directory` is a directory whose entries can be
// listed. A read-only medium or folder passes.
bool DriveReadable(const std::filesystem::path& directory);

}  // namespace tr8::config

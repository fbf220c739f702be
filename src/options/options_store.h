#pragma once

// Where the options file lives and how it is read and written. The file is looked for first in
// the directory the program was started in (the habit of the DOS tool), then in the user's
// configuration folder; "Sauvegarde" writes it back where it was read from, or to the
// configuration folder when none was read.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "options/options_file.h"

namespace tr8::options {

// The name the file is written under; it is found under any mix of upper and lower case.
inline constexpr std::string_view kOptionsFileName = "OPTION.8TR";

struct OptionsPlaces {
    std::filesystem::path startDirectory;
    // Empty when the environment names none (no usable XDG_CONFIG_HOME and no HOME); the start
    // directory then takes its role.
    std::filesystem::path configDirectory;
};

// The places for a run started in `startDirectory`, with the configuration folder
// (platform::XdgConfigHome()/tr8) taken from the process environment.
OptionsPlaces PlacesFromEnvironment(std::filesystem::path startDirectory);

// The regular file in `directory` whose name is `name` without regard to case; the exact name
// wins over other spellings, then the first in name order.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& directory,
                                                          std::string_view name);

// The options file of a run: where it may be and where it was found. The caller keeps it for
// the whole run so that a save goes back to the file that was read.
struct OptionsFile {
    OptionsPlaces places;
    std::optional<std::filesystem::path> readFrom;
};

// Looks for the file (start directory first, then the configuration folder) and reads its values
// into `values` by the rules of ParseOptionValues: values after a short or malformed part keep
// what `values` held. A missing or unreadable file leaves `values` alone. Records in
// `file.readFrom` the file found, even when it could not be read, so that a save replaces it.
// Returns the number of values read.
std::size_t LoadOptionValues(OptionsFile& file, OptionValues& values);

// The path a save writes to.
std::filesystem::path SaveTarget(const OptionsFile& file);

enum class SaveError {
    FolderNotCreated,  // the configuration folder did not exist and could not be made
    NotWritten,        // the file could not be created, written or put in place
};

// A save that failed, and the system's reason (platform::SystemErrorText tells it) when known.
struct SaveFailure {
    SaveFailure(SaveError failedKind, std::error_code why = {}) : kind(failedKind), reason(why) {}
    SaveError kind;
    std::error_code reason;
    friend bool operator==(const SaveFailure& failure, SaveError expected) {
        return failure.kind == expected;
    }
};

// Writes all values to SaveTarget(file), replacing the old file only once the new one is
// complete on disk and keeping its permissions, with the platform's atomic writer (which also
// refuses a target that is not a regular file). On success `file.readFrom` names the file
// written. A failure leaves any old file as it was.
std::optional<SaveFailure> SaveOptionValues(OptionsFile& file, const OptionValues& values);

}  // namespace tr8::options

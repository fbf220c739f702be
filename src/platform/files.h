#pragma once

// File helpers: finding the program's data files and writing files so that a crash or a full disk
// never leaves a half-written file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tr8::platform {

// The directory the program was started in; captured at the first call (call it early).
const std::filesystem::path& StartDirectory();

// The directory holding the running executable (/proc/self/exe), or nothing when unknown.
std::optional<std::filesystem::path> ExecutableDirectory();

// Where data files shipped with the program are looked for after the start directory: the
// data/ copy next to an uninstalled executable, then the installed data directory.
std::vector<std::filesystem::path> DataDirectories();

// The first regular file named `name` (compared without regard to ASCII case; an exact match wins
// in a directory) in the given directories, in order; nothing when none has it.
std::optional<std::filesystem::path> FindFileIn(std::string_view name,
                                                const std::vector<std::filesystem::path>& dirs);
// The start directory, then DataDirectories(): where FindDataFile looks, in order.
std::vector<std::filesystem::path> DataSearchPath();
// FindFileIn over DataSearchPath().
std::optional<std::filesystem::path> FindDataFile(std::string_view name);

// True when anything exists at the path (a file, a directory, even a dangling link), whether or
// not it can be read.
bool PathExists(const std::filesystem::path& path);

// The whole contents of a file, or the errno-based reason it cannot be read.
struct ReadResult {
    std::optional<std::string> bytes;
    std::error_code error;
    bool tooLarge = false;  // ReadFileAtMost: the file holds more than its limit (no bytes)
};
ReadResult ReadWholeFile(const std::filesystem::path& path);

// The most a text the program reads whole from outside may hold (a channel plan, a JSON
// configuration): such a text is a few kilobytes, and a bound keeps a device such as /dev/zero
// or a huge file from taking the machine's memory.
inline constexpr std::size_t kTextInputLimit = std::size_t{1} << 20;

// The whole contents of a file of at most `limit` bytes. Never reads more than `limit` + 1 bytes
// and never holds more than `limit`: a longer file (or an endless device) gives no bytes and
// `tooLarge`.
ReadResult ReadFileAtMost(const std::filesystem::path& path, std::size_t limit);

// Writes `bytes` to a new temporary file in the target's directory, flushes it to disk and
// renames it over the target (a link is followed to the file it names). An existing target that
// this process may not write is refused (EACCES), as writing it in place would be; its
// permissions are otherwise kept; a new file gets 0666 less the umask. On any failure the temporary
// file is removed, the old file is left as it was and the reason is returned; success returns an
// empty error_code.
std::error_code WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tr8::platform

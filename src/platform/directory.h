#pragma once

// Reading directories for the file and directory pickers. Paths use "/"; the empty path is the
// current directory. Names are kept exactly as they are on disk (bytes, usually UTF-8): a file is
// always opened by the name read here, whatever a screen shows of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tr8::platform {

// What a picker shows of one directory.
struct DirectoryListing {
    // Ordinary files (or links to them) whose name matches the mask, in byte order.
    std::vector<std::string> files;
    // Sub-directories (or links to them), in byte order.
    std::vector<std::string> directories;
    // The directory has a parent to go up to: every directory but the root.
    bool hasParent = false;
    // False when the directory could not be read; the lists are then empty.
    bool readable = false;
};

// True when `name` matches `mask` without regard to case (ASCII letters): "*" stands for any run
// of characters, "?" for exactly one; "*.*" matches every name, with or without a dot, as
// technicians are used to.
bool MatchesMask(std::string_view name, std::string_view mask);

// Reads the directory `path`. Names that start with "." are hidden and never listed (nor are
// "." and ".."; `hasParent` tells about the parent). With `directoriesOnly` no file is listed.
DirectoryListing ReadDirectory(std::string_view path, std::string_view mask, bool directoriesOnly);

// The names in the directory `path` (all but "." and ".."), in the directory's own order;
// nothing when it cannot be opened. Memory running out while it reads is a std::bad_alloc like
// any other, where std::filesystem's directory iterator ends the program.
std::optional<std::vector<std::string>> EntryNames(const std::string& path);

// The full form of `path`: absolute, ".." and "." resolved, links followed as far as the path
// exists, no final "/" except for the root itself. The empty path gives the current directory.
std::string ExpandPath(std::string_view path);

// `directory` + "/" + `name`, or `name` alone when `directory` is empty (relative to the current
// directory); no doubled "/" after the root.
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace tr8::platform

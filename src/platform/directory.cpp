/*
 * Lists directories and handles path text on top of the POSIX directory calls and std::filesystem.
 * ReadDirectory gives a sorted, filtered listing, using ExpandPath to recognise the root, JoinPath
 * to build the path it examines and MatchesMask to select files. EntryNames gives the bare names,
 * unfiltered and in the order the system returns them.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tr8::platform {

namespace {

// Folds ASCII letters only; the bytes of an accented UTF-8 letter stay as they are, so its two
// cases remain different.
char FoldCase(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Glob matching with backtracking to the last "*": linear in practice, never recursive, so a
// hostile mask or name cannot blow the stack.
bool GlobMatch(std::string_view name, std::string_view mask) {
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so a '*' in the mask is a wildcard even when the
        // name has a '*' at that place.
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // Lets the last '*' take one more character and tries again behind it. With "abcbd"
            // and "a*bd", the first 'b' fits but 'c' is not 'd', so the '*' grows to "bc" and the
            // rest "bd" matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Taken as every name, including one without a dot such as "README", which GlobMatch would
    // reject for this mask.
    if (mask == "*.*") return true;
    return GlobMatch(name, mask);
}

DirectoryListing ReadDirectory(std::string_view path, std::string_view mask, bool directoriesOnly) {
    DirectoryListing listing;
    listing.hasParent = ExpandPath(path) != "/";
    const std::string directory = path.empty() ? std::string(".") : std::string(path);
    DIR* handle = ::opendir(directory.c_str());
    if (handle == nullptr) return listing;
    listing.readable = true;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;
        struct stat info {};
        // stat follows symbolic links, so a link to a directory is listed as a directory, and a
        // link whose target is gone is skipped.
        if (::stat(JoinPath(directory, name).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            listing.directories.emplace_back(name);
        } else if (S_ISREG(info.st_mode) && !directoriesOnly && MatchesMask(name, mask)) {
            listing.files.emplace_back(name);
        }
    }
    ::closedir(handle);
    // readdir promises no order. The sort compares bytes, so "B" comes before "a".
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.directories.begin(), listing.directories.end());
    return listing;
}

std::optional<std::vector<std::string>> EntryNames(const std::string& path) {
    DIR* handle = ::opendir(path.c_str());
    if (handle == nullptr) return std::nullopt;
    // Closes the handle on every way out, also when adding a name throws.
    struct Closer {
        DIR* handle;
        ~Closer() { ::closedir(handle); }
    } closer{handle};
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

std::string ExpandPath(std::string_view path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path full = path.empty() ? fs::current_path(error) : fs::absolute(fs::path(path), error);
    if (error) return std::string(path);
    const fs::path resolved = fs::weakly_canonical(full, error);
    // weakly_canonical resolves links in the part of the path that exists; if it fails, "." and
    // ".." are removed from the text alone.
    full = error ? full.lexically_normal() : resolved;
    std::string text = full.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    // Adding a slash to an empty directory would turn a relative name into one under the root.
    if (directory.empty()) return std::string(name);
    std::string joined(directory);
    if (joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

}  // namespace tr8::platform

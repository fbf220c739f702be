#pragma once

// A directory read into a sorted list of names, as the file and directory pickers show it.
// Entries: a file name as it is on disk; the parent directory as "../"; a sub-directory as the
// character 255 (which shows as a blank and so indents sub-directories by one column) followed by
// its name and "/". Files come first, sorted byte-wise; the parent entry and the sub-directories
// follow, sorted among themselves, the parent first. The list owns its entry texts.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/list.h"

namespace tr8::ui {

// The character that marks a sub-directory entry (and, from a directory picker, an F10 choice).
inline constexpr char kDirectoryMark = '\xFF';

class FileNameList : public List {
  public:
    FileNameList() = default;
    ~FileNameList() override;

    // Builds the list from `path` (a directory, with or without a final "/", or empty for the
    // current directory): the files matching `mask` unless `directoriesOnly`, then the parent
    // entry (except at the root) and the sub-directories.
    void InitDir(std::string_view mask, std::string_view path, bool directoriesOnly);

    // Releases every entry text, then the nodes.
    void Done() override;

    // Sorted insert: from the current position, moves forward over the entries that are less than
    // the new one (byte-wise; a text that begins another is the lesser), then inserts before the
    // entry reached. The walk starts at the current position, not at the first entry.
    void Insert(Data data) override;

    // Takes `entry` into the list's own texts and inserts it sorted from the current position.
    void InsertEntry(std::string entry);

  private:
    std::vector<std::unique_ptr<std::string>> entries;
};

}  // namespace tr8::ui

#include "ui/file_name_list.h"

#include <algorithm>

#include "platform/directory.h"

namespace tr8::ui {

namespace {

// One character 0: less than every entry, so every insertion while the list is built lands
// after it.
const std::string kFirstEntry(1, '\0');

}  // namespace

FileNameList::~FileNameList() {
    FileNameList::Done();
}

void FileNameList::Done() {
    List::Done();
    entries.clear();
}

void FileNameList::Insert(Data data) {
    const std::string_view text = data != nullptr ? std::string_view(*data) : std::string_view();
    while (!AtEnd() && CurrentText() < text) Next();
    List::Insert(data);
}

void FileNameList::InsertEntry(std::string entry) {
    entries.push_back(std::make_unique<std::string>(std::move(entry)));
    Insert(entries.back().get());
}

void FileNameList::InitDir(std::string_view mask, std::string_view path, bool directoriesOnly) {
    Init();
    List::Insert(&kFirstEntry);
    const platform::DirectoryListing listing = platform::ReadDirectory(path, mask, directoriesOnly);

    // The names come sorted, so each sorted insert from the entry just inserted is one step: the
    // list is the one a walk from the first entry gives, in linear time for large directories.
    for (const std::string& file : listing.files) InsertEntry(file);

    std::vector<std::string> directories;
    directories.reserve(listing.directories.size() + 1);
    if (listing.hasParent) directories.emplace_back("../");
    for (const std::string& name : listing.directories) {
        directories.push_back(kDirectoryMark + name + '/');
    }
    std::sort(directories.begin(), directories.end());
    // Sub-directories go after the last file, sorted among themselves.
    GoTo(Count() - 1);
    Next();
    for (std::string& entry : directories) InsertEntry(std::move(entry));

    First();
    Delete();
}

}  // namespace tr8::ui

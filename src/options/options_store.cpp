/*
 * Finds, reads and writes the options file, with OptionsFile carrying the state from the load to
 * later saves. A load records the file it found in readFrom; a save goes to that path, or to a
 * default place when there is none, and records its target after a success. The load has to come
 * first, or a save could go to the configuration folder although the start directory holds a file.
 */
#include "options/options_store.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace tr8::options {

namespace fs = std::filesystem;

namespace {

// More than any options file holds; a stray large file is not read whole.
constexpr std::size_t kMaxReadBytes = 64 * 1024;

std::optional<std::string> ReadStart(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(kMaxReadBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail bits, which is the normal case here, so
    // only the bad bit counts as an error.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

OptionsPlaces PlacesFromEnvironment(fs::path startDirectory) {
    const auto folder = platform::XdgConfigHome();
    return {std::move(startDirectory), folder ? *folder / "tr8" : fs::path()};
}

std::optional<fs::path> FindFileIgnoringCase(const fs::path& directory, std::string_view name) {
    return platform::FindFileIn(name, {directory});
}

std::size_t LoadOptionValues(OptionsFile& file, OptionValues& values) {
    file.readFrom = FindFileIgnoringCase(file.places.startDirectory, kOptionsFileName);
    // Reached only when the start directory has no such file; one that is found there but cannot
    // be read ends the load with 0, without a second try here.
    if (!file.readFrom && !file.places.configDirectory.empty()) {
        file.readFrom = FindFileIgnoringCase(file.places.configDirectory, kOptionsFileName);
    }
    if (!file.readFrom) return 0;
    const std::optional<std::string> text = ReadStart(*file.readFrom);
    if (!text) return 0;
    return ParseOptionValues(*text, values);
}

fs::path SaveTarget(const OptionsFile& file) {
    if (file.readFrom) return *file.readFrom;
    const fs::path& folder = file.places.configDirectory.empty() ? file.places.startDirectory
                                                                 : file.places.configDirectory;
    return folder / kOptionsFileName;
}

std::optional<SaveFailure> SaveOptionValues(OptionsFile& file, const OptionValues& values) {
    const fs::path target = SaveTarget(file);
    if (!file.readFrom && !target.parent_path().empty()) {
        if (const auto error = platform::CreateFolders(target.parent_path()))
            return SaveFailure(SaveError::FolderNotCreated, error);
    }
    if (const auto error = platform::WriteFileAtomically(target, FormatOptionValues(values))) {
        return SaveFailure(SaveError::NotWritten, error);
    }
    // Set only after a successful write, so a retry after a failure works out the target and
    // creates the folder again.
    file.readFrom = target;
    return std::nullopt;
}

}  // namespace tr8::options

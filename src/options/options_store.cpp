#include "options/options_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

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
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Writes `text` to a new file next to `target`, flushes it to disk and renames it over the
// target, so that the target is either the old file or the complete new one. The new file gets
// the old file's permission bits, or those of a newly created file when there was none.
bool WriteReplacing(const fs::path& target, std::string_view text) {
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace

fs::path ConfigDirectoryFor(const char* xdgConfigHome, const char* home) {
    if (xdgConfigHome != nullptr && *xdgConfigHome != '\0') {
        fs::path base(xdgConfigHome);
        if (base.is_absolute()) return base / "tr8";
    }
    if (home != nullptr && *home != '\0') return fs::path(home) / ".config" / "tr8";
    return {};
}

OptionsPlaces PlacesFromEnvironment(fs::path startDirectory) {
    return {std::move(startDirectory),
            ConfigDirectoryFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"))};
}

std::optional<fs::path> FindFileIgnoringCase(const fs::path& directory, std::string_view name) {
    return platform::FindFileIn(name, {directory});
}

std::size_t LoadOptionValues(OptionsFile& file, OptionValues& values) {
    file.readFrom = FindFileIgnoringCase(file.places.startDirectory, kOptionsFileName);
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

std::optional<SaveError> SaveOptionValues(OptionsFile& file, const OptionValues& values) {
    const fs::path target = SaveTarget(file);
    if (!file.readFrom && !target.parent_path().empty()) {
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        if (error) return SaveError::FolderNotCreated;
    }
    if (!WriteReplacing(target, FormatOptionValues(values))) {
        return SaveError::NotWritten;
    }
    file.readFrom = target;
    return std::nullopt;
}

}  // namespace tr8::options

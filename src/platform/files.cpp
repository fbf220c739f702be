#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

namespace tr8::platform {

namespace fs = std::filesystem;

const fs::path& StartDirectory() {
    static const fs::path start = [] {
        std::error_code error;
        fs::path path = fs::current_path(error);
        return error ? fs::path(".") : path;
    }();
    return start;
}

std::optional<fs::path> ExecutableDirectory() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

std::vector<fs::path> DataDirectories() {
    std::vector<fs::path> dirs;
    const auto exeDir = ExecutableDirectory();
    if (exeDir) dirs.push_back(*exeDir / "data");
#ifdef TR8_DATA_DIR
    dirs.emplace_back(TR8_DATA_DIR);
#endif
    // An installed program finds its data beside its bin/ whatever prefix the package chose.
    if (exeDir) {
        const fs::path relative = (exeDir->parent_path() / "share" / "tr8").lexically_normal();
        if (std::find(dirs.begin(), dirs.end(), relative) == dirs.end()) dirs.push_back(relative);
    }
    return dirs;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// A file that can be read to its end by that name: a regular file (links followed). A directory,
// a pipe or a device of that name would fail or block the reader.
bool IsCandidate(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::is_regular_file(status);
}

}  // namespace

std::optional<fs::path> FindFileIn(std::string_view name, const std::vector<fs::path>& dirs) {
    for (const fs::path& dir : dirs) {
        const fs::path exact = dir / fs::path(std::string(name));
        if (IsCandidate(exact)) return exact;
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error) continue;
        // Several names differing only in case: the first in byte order, so the choice does not
        // depend on the directory's order.
        std::optional<fs::path> found;
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::path& entry = it->path();
            const std::string entryName = entry.filename().string();
            if (!SameIgnoringCase(entryName, name) || !IsCandidate(entry)) continue;
            if (!found || entryName < found->filename().string()) found = entry;
        }
        if (found) return found;
    }
    return std::nullopt;
}

std::vector<fs::path> DataSearchPath() {
    std::vector<fs::path> dirs{StartDirectory()};
    for (fs::path& dir : DataDirectories()) dirs.push_back(std::move(dir));
    return dirs;
}

std::optional<fs::path> FindDataFile(std::string_view name) {
    return FindFileIn(name, DataSearchPath());
}

bool PathExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

ReadResult ReadWholeFile(const fs::path& path) {
    return ReadFileAtMost(path, std::string().max_size());
}

ReadResult ReadFileAtMost(const fs::path& path, std::size_t limit) {
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = std::error_code(errno, std::generic_category());
        return result;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // One byte beyond the limit tells a file of exactly `limit` bytes from a longer one.
        const std::size_t room = limit - bytes.size() + 1;
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = std::error_code(errno, std::generic_category());
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > limit - bytes.size()) {
            result.tooLarge = true;
            ::close(fd);
            return result;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    result.bytes = std::move(bytes);
    return result;
}

namespace {

std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

// The file a path finally names: links are followed, also a link to a file not yet created.
fs::path FinalTarget(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error)) || error) break;
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::error_code WriteFileAtomically(const fs::path& path, std::string_view bytes) {
    const fs::path target = FinalTarget(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) return std::make_error_code(std::errc::is_a_directory);
    // The rename could replace a file its owner made read-only; such a file is refused as it
    // would be when written in place.
    if (replacing && ::access(target.c_str(), W_OK) != 0) return LastError();

    // A fresh name in the target's directory, created exclusively, so no existing file is touched.
    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) +
                      "-" + std::to_string(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return LastError();
    }
    if (fd < 0) return LastError();

    auto fail = [&](std::error_code error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return error;
    };
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(LastError());
    if (!WriteAll(fd, bytes)) return fail(LastError());
    if (::fsync(fd) != 0) return fail(LastError());
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(LastError());
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(LastError());

    // Make the rename itself durable; a directory that cannot be synced does not undo the save.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace tr8::platform

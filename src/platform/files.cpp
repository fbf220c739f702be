#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

std::optional<fs::path> FindNameIn(const fs::path& directory, std::string_view name) {
    const fs::path exact = directory / fs::path(std::string(name));
    if (PathExists(exact)) return exact;
    std::error_code error;
    fs::directory_iterator it(directory, error);
    std::optional<fs::path> found;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string entryName = it->path().filename().string();
        if (!SameIgnoringCase(entryName, name)) continue;
        if (!found || entryName < found->filename().string()) found = it->path();
    }
    return found;
}

std::string MissingFileMessage(std::string_view what, const std::vector<fs::path>& searched) {
    std::string message = std::string(what) + " introuvable ; cherché dans :";
    bool first = true;
    for (const fs::path& directory : searched) {
        if (directory.empty()) continue;
        message += first ? " " : ", ";
        message += directory.string();
        first = false;
    }
    if (first) message += " (aucun répertoire)";
    return message;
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

std::optional<fs::path> XdgFolder(const char* variable, const char* home,
                                  std::string_view underHome) {
    if (variable != nullptr && variable[0] == '/') return fs::path(variable);
    if (home != nullptr && home[0] != '\0') return fs::path(home) / underHome;
    return std::nullopt;
}

std::optional<fs::path> XdgConfigHome() {
    return XdgFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}

std::optional<fs::path> XdgDataHome() {
    return XdgFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

namespace {

class WriteRefusalCategoryImpl final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tr8-write-refusal"; }
    std::string message(int value) const override {
        switch (static_cast<WriteRefusal>(value)) {
            case WriteRefusal::NotRegularFile:
                return "not a regular file";
            case WriteRefusal::UnprotectedLink:
                return "link of another user in a shared folder";
        }
        return "refused";
    }
};

std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

void (*saveStepHook)(SaveStep) = nullptr;

void Step(SaveStep step) {
    if (saveStepHook) saveStepHook(step);
}

fs::path FolderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Whether the kernel, guarding shared folders, would follow this link: in a folder that is
// sticky and writable by all, only a link of the user or of the folder's owner.
bool MayFollow(const fs::path& link, const struct stat& linkInfo) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

// The file a path finally names: links are followed, also a link to a file not yet created.
WriteTarget FinalTarget(const fs::path& path) {
    WriteTarget resolved{path, {}};
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat info {};
        if (::lstat(resolved.target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return resolved;
        if (hops == 40) break;
        if (!MayFollow(resolved.target, info)) {
            resolved.error = make_error_code(WriteRefusal::UnprotectedLink);
            return resolved;
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(resolved.target, error);
        if (error) {
            resolved.error = error;
            return resolved;
        }
        resolved.target = next.is_absolute() ? next : FolderOf(resolved.target) / next;
    }
    resolved.error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return resolved;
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

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr int kStaleSeconds = 60;

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the process named in a temporary file's name may still be writing it (a save held up
// for more than a minute by a stalled disk): a process of that number exists here.
bool SaverMayBeRunning(std::string_view name) {
    const std::string_view numbers =
        name.substr(name.rfind(kTemporaryMark) + kTemporaryMark.size());
    const std::string_view digits = numbers.substr(0, numbers.find('-'));
    if (digits.size() > 9) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    return pid <= 0 || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes what killed saves left in `dir`: temporary files of this writer owned by this user
// and unchanged for more than a minute (a running save keeps its own fresh).
void RemoveStaleTemporaryFiles(const fs::path& dir) {
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* listing = ::fdopendir(dirFd);
    if (listing == nullptr) {
        ::close(dirFd);
        return;
    }
    const std::time_t limit = std::time(nullptr) - kStaleSeconds;
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsTemporaryFileName(entry->d_name)) continue;
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_mtime >= limit)
            continue;
        if (SaverMayBeRunning(entry->d_name)) continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(listing);
}

// Puts the temporary file in place under `target` without replacing anything there. Where the
// file system cannot rename that way, a hard link does the same; where it has none either (FAT),
// the name is tested just before the rename.
int RenameWithoutReplacing(const fs::path& temp, const fs::path& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP) return errno;
    if (PathExists(target)) return EEXIST;
    return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

const std::error_category& WriteRefusalCategory() {
    static const WriteRefusalCategoryImpl category;
    return category;
}

std::error_code make_error_code(WriteRefusal refusal) {
    return {static_cast<int>(refusal), WriteRefusalCategory()};
}

bool IsTemporaryFileName(std::string_view name) {
    // ".<name>.tmp-<pid>-<n>"
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
        return false;
    const std::string_view numbers = name.substr(mark + kTemporaryMark.size());
    const std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && AllDigits(numbers.substr(0, dash)) &&
           AllDigits(numbers.substr(dash + 1));
}

void SetSaveStepHook(void (*hook)(SaveStep step)) {
    saveStepHook = hook;
}

WriteTarget ResolveWriteTarget(const fs::path& path) {
    WriteTarget resolved = FinalTarget(path);
    if (resolved.error) return resolved;
    struct stat found {};
    if (::lstat(resolved.target.c_str(), &found) != 0) return resolved;
    if (S_ISDIR(found.st_mode)) {
        resolved.error = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(found.st_mode)) {
        // A device such as /dev/null would be replaced by a plain file, or written into.
        resolved.error = make_error_code(WriteRefusal::NotRegularFile);
    }
    return resolved;
}

std::error_code WriteFileAtomically(const fs::path& path, std::string_view bytes, WriteMode mode) {
    fs::path target = path;
    if (mode == WriteMode::NewOnly) {
        if (PathExists(path)) return std::make_error_code(std::errc::file_exists);
    } else {
        const WriteTarget resolved = ResolveWriteTarget(path);
        if (resolved.error) return resolved.error;
        target = resolved.target;
    }
    const fs::path dir = FolderOf(target);

    struct stat old {};
    const bool replacing = ::lstat(target.c_str(), &old) == 0;
    // The rename could replace a file its owner made read-only; such a file is refused as it
    // would be when written in place.
    if (replacing && ::access(target.c_str(), W_OK) != 0) return LastError();

    RemoveStaleTemporaryFiles(dir);

    // A fresh name in the target's directory, created exclusively, so no existing file is touched.
    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / ("." + target.filename().string() + std::string(kTemporaryMark) +
                      std::to_string(::getpid()) + "-" + std::to_string(counter++));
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
    Step(SaveStep::TemporaryWritten);
    if (::fsync(fd) != 0) return fail(LastError());
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(LastError());
    Step(SaveStep::TemporaryFlushed);
    if (mode == WriteMode::NewOnly) {
        if (const int error = RenameWithoutReplacing(temp, target); error != 0)
            return fail(std::error_code(error, std::generic_category()));
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        return fail(LastError());
    }

    // Make the rename itself durable; a directory that cannot be synced does not undo the save.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

}  // namespace tr8::platform

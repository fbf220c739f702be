#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <system_error>

#include "platform/system_text.h"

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
    const auto add = [&dirs](fs::path dir) {
        dir = dir.lexically_normal();
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(std::move(dir));
    };
    // Beside the executable first: the data that came with this very program, wherever it was
    // unpacked or installed, is never replaced by what another installation left elsewhere.
    if (const auto exeDir = ExecutableDirectory()) {
        add(*exeDir / "data");
        add(exeDir->parent_path() / "share" / "tr8");
    }
#ifdef TR8_DATA_DIR
    add(TR8_DATA_DIR);
#endif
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
            case WriteRefusal::SeveralLinks:
                return "file with several hard links";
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

// The components of a path, "/" and empty ones left out.
std::deque<std::string> Components(const fs::path& path) {
    std::deque<std::string> parts;
    for (const fs::path& part : path.relative_path()) {
        if (!part.empty()) parts.push_back(part.string());
    }
    return parts;
}

// The file a path finally names, every link on the way followed as the kernel would follow it
// (also a final link to a file not yet created), so that the writer works in the folder the
// file is really in. Each link met, in a folder or as the file itself, must be one the
// kernel's protection of shared folders would follow: another is refused, and named.
WriteTarget FinalTarget(const fs::path& path) {
    WriteTarget resolved;
    std::error_code error;
    fs::path at = path.is_absolute() ? fs::path("/") : fs::current_path(error);
    if (error) return {path, error, {}};
    std::deque<std::string> pending = Components(path);
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") continue;
        // `at` holds no link: its parent is the folder above it.
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        const fs::path next = at / part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            at = next;
            continue;
        }
        if (!MayFollow(next, info)) {
            resolved.error = make_error_code(WriteRefusal::UnprotectedLink);
            resolved.refusedLink = next;
            resolved.target = path;
            return resolved;
        }
        if (++hops > 40)
            return {path, std::make_error_code(std::errc::too_many_symbolic_link_levels), {}};
        const fs::path link = fs::read_symlink(next, error);
        if (error) return {path, error, {}};
        if (link.is_absolute()) at = "/";
        std::deque<std::string> inner = Components(link);
        pending.insert(pending.begin(), inner.begin(), inner.end());
    }
    resolved.target = at;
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

constexpr const char* kAccessAclName = "system.posix_acl_access";

// The extended access list of a file as the system stores it; empty when it has none (or its
// file system keeps none). Nothing, with errno set, when it cannot be read.
std::optional<std::string> AccessAcl(const fs::path& path) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), kAccessAclName, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return std::string();
            return std::nullopt;
        }
        std::string acl(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::getxattr(path.c_str(), kAccessAclName, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            return acl;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
    }
}

// Gives the replacement what the replaced file had: its group, its owner when this process may
// give it back (root may), its permissions and its access list. A file of another user in a
// shared folder then stays the group's, with its permissions, so that its owner can save it
// again; a group this process may not give is left to the folder's rule.
std::error_code KeepAttributes(int fd, const struct stat& old, const std::string& acl) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
        return LastError();
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd, old.st_mode & 07777) != 0) return LastError();
    if (!acl.empty() && ::fsetxattr(fd, kAccessAclName, acl.data(), acl.size(), 0) != 0)
        return LastError();
    return {};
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

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::error_code AppendFile::Open(const fs::path& path) {
    const WriteTarget target = ResolveWriteTarget(path);
    if (target.error) return target.error;
    const int fd = ::open(target.target.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return LastError();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::error_code error =
            S_ISREG(info.st_mode) ? LastError() : make_error_code(WriteRefusal::NotRegularFile);
        ::close(fd);
        return error;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    wasEmpty_ = info.st_size == 0;
    return {};
}

std::error_code AppendFile::Append(std::string_view row) {
    ssize_t n = -1;
    do {
        n = ::write(fd_, row.data(), row.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LastError();
    if (static_cast<std::size_t>(n) == row.size()) return {};
    // Only part of the row found room.
    if (const std::error_code error = TakeBack(static_cast<std::size_t>(n))) return error;
    return std::make_error_code(std::errc::no_space_on_device);
}

std::error_code AppendFile::AppendFlushed(std::string_view row) {
    if (const std::error_code error = Append(row)) return error;
    // A file system that keeps nothing to flush (a read-only one cannot have taken the row) says
    // EINVAL.
    if (::fsync(fd_) == 0 || errno == EINVAL) return {};
    const std::error_code error = LastError();
    if (const std::error_code kept = TakeBack(row.size())) return kept;
    return error;
}

std::error_code AppendFile::TakeBack(std::size_t written) {
    // What was written ends where the file's offset now is.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    const auto size = static_cast<off_t>(written);
    struct stat info {};
    if (end >= size && ::fstat(fd_, &info) == 0 && info.st_size == end &&
        ::ftruncate(fd_, end - size) != 0)
        return LastError();
    return {};
}

std::error_code CreateFolders(const fs::path& folder) {
    const WriteTarget resolved = FinalTarget(folder);
    if (resolved.error) return resolved.error;
    std::error_code error;
    fs::create_directories(resolved.target, error);
    return error;
}

std::error_code TryFolderForWriting(const fs::path& folder, std::string_view trial) {
    std::error_code error = CreateFolders(folder);
    if (error) return error;
    AtomicWrite write;
    error = write.Begin(folder / trial, WriteMode::NewOnly);
    if (error == std::errc::file_exists) error.clear();
    return error;
}

std::string WriteErrorText(const fs::path& path, const std::error_code& error) {
    std::string text = SystemErrorText(error);
    if (error == make_error_code(WriteRefusal::UnprotectedLink)) {
        const fs::path folder = FolderOf(path);
        WriteTarget resolved = FinalTarget(path);
        // A backup or a report names a file not yet made: its folder holds the link.
        if (resolved.refusedLink.empty()) resolved = FinalTarget(folder);
        if (!resolved.refusedLink.empty()) text += " : " + ShownName(resolved.refusedLink.string());
    }
    return text;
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

namespace {

// What a replacement must take from the file it replaces; checked again as it is put in place.
struct Replaced {
    struct stat info {};
    std::string acl;
};

// Nothing in `old` when there is no file at `target` yet; else what the new file must keep of
// it, or in `error` the reason it must not be replaced.
struct ReplacedCheck {
    std::error_code error;
    std::optional<Replaced> old;
};
ReplacedCheck ReplacedFile(const fs::path& target) {
    Replaced old;
    if (::lstat(target.c_str(), &old.info) != 0) return {};
    // The rename could replace a file its owner made read-only; such a file is refused as it
    // would be when written in place.
    if (::access(target.c_str(), W_OK) != 0) return {LastError(), {}};
    // A new file in its place would keep only this name; the other names would go on holding
    // the old content.
    if (old.info.st_nlink > 1) return {make_error_code(WriteRefusal::SeveralLinks), {}};
    std::optional<std::string> acl = AccessAcl(target);
    if (!acl) return {LastError(), {}};
    old.acl = std::move(*acl);
    return {{}, std::move(old)};
}

}  // namespace

AtomicWrite::~AtomicWrite() {
    Abandon();
}

void AtomicWrite::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

std::error_code AtomicWrite::Begin(const fs::path& path, WriteMode mode) {
    Abandon();
    mode_ = mode;
    if (mode == WriteMode::NewOnly) {
        const WriteTarget folder = FinalTarget(FolderOf(path));
        if (folder.error) return folder.error;
        target_ = folder.target / path.filename();
        if (PathExists(target_)) return std::make_error_code(std::errc::file_exists);
    } else {
        const WriteTarget resolved = ResolveWriteTarget(path);
        if (resolved.error) return resolved.error;
        target_ = resolved.target;
    }
    bool replacing = false;
    if (mode == WriteMode::Replace) {
        const ReplacedCheck check = ReplacedFile(target_);
        if (check.error) return check.error;
        replacing = check.old.has_value();
    }
    const fs::path dir = FolderOf(target_);
    RemoveStaleTemporaryFiles(dir);

    // A fresh name in the target's directory, created exclusively, so no existing file is touched.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = dir / ("." + target_.filename().string() + std::string(kTemporaryMark) +
                       std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A replacement is private until it has the old file's owner and permissions.
        fd_ =
            ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const std::error_code error = LastError();
        temp_.clear();
        return error;
    }
    return {};
}

std::error_code AtomicWrite::Commit(std::string_view bytes) {
    if (fd_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
    auto fail = [&](std::error_code error) {
        Abandon();
        return error;
    };
    if (mode_ == WriteMode::Replace) {
        // The file as it is now, which may have come or changed since Begin.
        const ReplacedCheck check = ReplacedFile(target_);
        if (check.error) return fail(check.error);
        if (check.old) {
            if (const std::error_code error = KeepAttributes(fd_, check.old->info, check.old->acl))
                return fail(error);
        }
    }
    if (!WriteAll(fd_, bytes)) return fail(LastError());
    Step(SaveStep::TemporaryWritten);
    if (::fsync(fd_) != 0) return fail(LastError());
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return fail(LastError());
    Step(SaveStep::TemporaryFlushed);
    if (mode_ == WriteMode::NewOnly) {
        if (const int error = RenameWithoutReplacing(temp_, target_); error != 0)
            return fail(std::error_code(error, std::generic_category()));
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        return fail(LastError());
    }
    temp_.clear();

    // Make the rename itself durable; a directory that cannot be synced does not undo the save.
    const int dirFd = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

std::error_code WriteFileAtomically(const fs::path& path, std::string_view bytes, WriteMode mode) {
    AtomicWrite write;
    if (const std::error_code error = write.Begin(path, mode)) return error;
    return write.Commit(bytes);
}

}  // namespace tr8::platform

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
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

// Whether the kernel, guarding shared folders, would follow this link in this folder: in a
// folder that is sticky and writable by all, only a link of the user or of the folder's owner.
bool MayFollow(const struct stat& folder, const struct stat& link) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The components of a path, "/" and empty ones left out.
std::deque<std::string> Components(const fs::path& path) {
    std::deque<std::string> parts;
    for (const fs::path& part : path.relative_path()) {
        if (!part.empty()) parts.push_back(part.string());
    }
    return parts;
}

// What a walk down a path reached: the folder the file is in, held open, and the file's name in
// it. Whatever is done afterwards is done relative to that folder, so that no folder on the way
// can be swapped for a link once it has been checked.
struct Walk {
    Fd folder;            // the folder (O_PATH)
    fs::path folderPath;  // its absolute path, without links: for messages
    std::string name;     // File: the file's name in `folder`; empty when the path is a folder
    bool exists = false;  // File: something that is no link stands under `name`
    struct stat info {};  // what, when it exists
    std::error_code error;
    fs::path refusedLink;  // UnprotectedLink: the link refused

    fs::path Target() const { return name.empty() ? folderPath : folderPath / name; }
};

enum class WalkTo {
    File,        // the last component is a file's name in the folder reached
    Folder,      // every component is a folder, gone into
    NewFolders,  // Folder, making the folders that are missing
};

// Walks `path` from the root (or the current folder) down, opening each component relative to
// the folder above it and never through a link (O_NOFOLLOW). A link met, as a folder or as the
// file, is read and walked on from the folder it stands in, but only where the kernel's
// protection of shared folders would follow it; a final link to a file not yet made is followed
// too. ".." is the folder above the one reached, which holds no link.
Walk WalkPath(const fs::path& path, WalkTo to) {
    Walk walk;
    auto fail = [&walk](std::error_code error) {
        walk.error = error;
        return std::move(walk);
    };
    const bool absolute = path.is_absolute();
    walk.folder.Reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!walk.folder.Valid()) return fail(LastError());
    if (absolute) {
        walk.folderPath = "/";
    } else {
        std::error_code error;
        walk.folderPath = fs::current_path(error);
        if (error) return fail(error);
    }
    std::deque<std::string> pending = Components(path);
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            Fd up(::openat(walk.folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up.Valid()) return fail(LastError());
            walk.folder = std::move(up);
            walk.folderPath = walk.folderPath.parent_path();
            continue;
        }
        const int flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
        Fd entry(::openat(walk.folder.Get(), part.c_str(), flags));
        if (!entry.Valid() && errno == ENOENT && to == WalkTo::NewFolders) {
            if (::mkdirat(walk.folder.Get(), part.c_str(), 0777) != 0 && errno != EEXIST)
                return fail(LastError());
            entry.Reset(::openat(walk.folder.Get(), part.c_str(), flags));
        }
        if (!entry.Valid()) {
            if (errno == ENOENT && pending.empty() && to == WalkTo::File) {
                walk.name = part;  // a file still to be made
                return walk;
            }
            return fail(LastError());
        }
        struct stat info {};
        if (::fstat(entry.Get(), &info) != 0) return fail(LastError());
        if (S_ISLNK(info.st_mode)) {
            struct stat folder {};
            if (::fstat(walk.folder.Get(), &folder) != 0) return fail(LastError());
            if (!MayFollow(folder, info)) {
                walk.refusedLink = walk.folderPath / part;
                return fail(make_error_code(WriteRefusal::UnprotectedLink));
            }
            if (++hops > 40)
                return fail(std::make_error_code(std::errc::too_many_symbolic_link_levels));
            char link[PATH_MAX];
            const ssize_t size = ::readlinkat(entry.Get(), "", link, sizeof link);
            if (size < 0) return fail(LastError());
            if (size == 0 || static_cast<std::size_t>(size) == sizeof link)
                return fail(std::make_error_code(std::errc::filename_too_long));
            const fs::path target(std::string(link, static_cast<std::size_t>(size)));
            if (target.is_absolute()) {
                Fd root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!root.Valid()) return fail(LastError());
                walk.folder = std::move(root);
                walk.folderPath = "/";
            }
            const std::deque<std::string> inner = Components(target);
            pending.insert(pending.begin(), inner.begin(), inner.end());
            continue;
        }
        if (pending.empty() && to == WalkTo::File) {
            walk.name = part;
            walk.exists = true;
            walk.info = info;
            return walk;
        }
        if (!S_ISDIR(info.st_mode)) return fail(std::make_error_code(std::errc::not_a_directory));
        walk.folder = std::move(entry);
        walk.folderPath /= part;
    }
    return walk;
}

// The refusal of a target that the walk reached but that must not be written: a folder, or
// anything else that is not a regular file (a device such as /dev/null would be replaced by a
// plain file, or written into).
std::error_code TargetRefusal(const Walk& walk) {
    if (walk.name.empty() || (walk.exists && S_ISDIR(walk.info.st_mode)))
        return std::make_error_code(std::errc::is_a_directory);
    if (walk.exists && !S_ISREG(walk.info.st_mode))
        return make_error_code(WriteRefusal::NotRegularFile);
    return {};
}

// A path to the very file a descriptor holds, for the calls that take only a path.
std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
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

// Copies the whole of `from` over the start of `to`, both from their first byte; the number of
// bytes copied, or nothing with errno set.
std::optional<off_t> CopyWhole(int from, int to) {
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return at;
        if (::lseek(to, at, SEEK_SET) != at ||
            !WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(n))))
            return std::nullopt;
        at += n;
    }
}

// "<prefix><pid>-<n><suffix>": the writer's own short names, whatever the length of the name
// of the file written, so that any name the file system takes can be saved.
constexpr std::string_view kOwnPrefix = ".tr8-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kCopySuffix = ".old";

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process number in a name of the writer's own form ending in `suffix`, or nothing.
std::optional<std::string_view> OwnNamePid(std::string_view name, std::string_view suffix) {
    if (name.size() <= kOwnPrefix.size() + suffix.size() || !name.starts_with(kOwnPrefix) ||
        !name.ends_with(suffix))
        return std::nullopt;
    name.remove_prefix(kOwnPrefix.size());
    name.remove_suffix(suffix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash)) ||
        !AllDigits(name.substr(dash + 1)))
        return std::nullopt;
    return name.substr(0, dash);
}

// Whether the process named in a temporary file's name may still be writing it: a process of
// that number exists here.
bool SaverMayBeRunning(std::string_view digits) {
    if (digits.size() > 9) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
    return pid <= 0 || ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes what killed writes left in `folder`: temporary files of this writer owned by this
// user whose process is gone. A writer holds a lock on its temporary file as long as it has it
// open, so that one whose process number means nothing here (another machine's, on a shared
// network folder) is left alone too.
void RemoveStaleTemporaryFiles(int folder) {
    Fd listingFd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listingFd.Valid()) return;
    DIR* listing = ::fdopendir(listingFd.Get());
    if (listing == nullptr) return;
    listingFd.Release();
    while (const dirent* entry = ::readdir(listing)) {
        const auto pid = OwnNamePid(entry->d_name, kTemporarySuffix);
        if (!pid || SaverMayBeRunning(*pid)) continue;
        const Fd file(::openat(::dirfd(listing), entry->d_name,
                               O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (!file.Valid() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
        ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

constexpr const char* kAccessAclName = "system.posix_acl_access";

// The extended access list of the file `fd` holds (O_PATH will do), as the system stores it;
// empty when it has none (or its file system keeps none). Nothing, with errno set, when it cannot
// be read. Without /proc the list is read by `fallback`, the file's path.
std::optional<std::string> AccessAcl(int fd, const fs::path& fallback) {
    // The descriptor's path is a link to the file, to be followed; the fallback is the file.
    const std::string byDescriptor = DescriptorPath(fd);
    const bool direct = ::access(byDescriptor.c_str(), F_OK) == 0;
    const std::string path = direct ? byDescriptor : fallback.string();
    auto get = [&](void* value, std::size_t size) {
        return direct ? ::getxattr(path.c_str(), kAccessAclName, value, size)
                      : ::lgetxattr(path.c_str(), kAccessAclName, value, size);
    };
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA || errno == ENOTSUP) return std::string();
            return std::nullopt;
        }
        std::string acl(static_cast<std::size_t>(size), '\0');
        const ssize_t got = get(acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<std::size_t>(got));
            return acl;
        }
        if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
    }
}

// Gives a file exactly the access list `acl` (none when empty): a file made in a folder with a
// default access list has that folder's list, which the file it replaces may not have had.
std::error_code SetAccessAcl(int fd, const std::string& acl) {
    if (!acl.empty()) {
        return ::fsetxattr(fd, kAccessAclName, acl.data(), acl.size(), 0) == 0 ? std::error_code()
                                                                               : LastError();
    }
    if (::fremovexattr(fd, kAccessAclName) != 0 && errno != ENODATA && errno != ENOTSUP)
        return LastError();
    return {};
}

// What a replacement must take from the file it replaces; checked again as it is put in place.
struct Replaced {
    struct stat info {};
    std::string acl;
};

// Nothing in `old` when there is no file under `name` in `folder` yet; else what the new file
// must keep of it, or in `error` the reason it must not be replaced.
struct ReplacedCheck {
    std::error_code error;
    std::optional<Replaced> old;
};
ReplacedCheck ReplacedFile(int folder, const std::string& name, const fs::path& target) {
    const Fd file(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!file.Valid()) {
        if (errno == ENOENT) return {};
        return {LastError(), {}};
    }
    Replaced old;
    if (::fstat(file.Get(), &old.info) != 0) return {LastError(), {}};
    if (S_ISDIR(old.info.st_mode)) return {std::make_error_code(std::errc::is_a_directory), {}};
    // A link put there since the walk is not followed, nor replaced.
    if (!S_ISREG(old.info.st_mode)) return {make_error_code(WriteRefusal::NotRegularFile), {}};
    // The rename could replace a file its owner made read-only; such a file is refused as it
    // would be when written in place.
    if (::faccessat(folder, name.c_str(), W_OK, 0) != 0) return {LastError(), {}};
    // A new file in its place would keep only this name; the other names would go on holding
    // the old content.
    if (old.info.st_nlink > 1) return {make_error_code(WriteRefusal::SeveralLinks), {}};
    std::optional<std::string> acl = AccessAcl(file.Get(), target);
    if (!acl) return {LastError(), {}};
    old.acl = std::move(*acl);
    return {{}, std::move(old)};
}

// Gives the replacement the replaced file's owner and group: no error, the system's reason, or
// nothing when this process may not give them (root may, and the owner in the file's group; an
// owner unknown in this user namespace cannot be given).
std::optional<std::error_code> GiveOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return std::error_code();
    if (errno == EPERM || errno == EINVAL) return std::nullopt;
    return LastError();
}

// Gives the replacement, which has the old file's owner, what else the old file had: exactly its
// access list and its permissions.
std::error_code KeepAttributes(int fd, const Replaced& old) {
    if (const std::error_code error = SetAccessAcl(fd, old.acl)) return error;
    // Last: the permissions are the access list's own entries, and a change of owner clears the
    // set-id bits.
    if (::fchmod(fd, old.info.st_mode & 07777) != 0) return LastError();
    return {};
}

// Puts the temporary file in place under `name` without replacing anything there. Where the
// file system cannot rename that way, a hard link does the same; where it has none either (FAT),
// the name is tested just before the rename.
int RenameWithoutReplacing(int folder, const std::string& temp, const std::string& name) {
    if (::renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::linkat(folder, temp.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, temp.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP) return errno;
    struct stat taken {};
    if (::fstatat(folder, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

// Writes `bytes` over the file `name` itself, for a saver who may write it but may not give a
// new file its owner (a colleague whose right comes from the group or from the file's access
// list): owner, group, permissions and access list then stay as they are. The temporary file
// `copyFd` first gets a whole copy of the file and the name `copyName`; any failure in writing
// the file puts the copy back, and the copy goes once the file is whole (it stays, with the old
// content, only when that too fails, or when the process is killed meanwhile).
std::error_code WriteInPlace(int folder, const std::string& name, int copyFd,
                             const std::string& tempName, const std::string& copyName,
                             std::string_view bytes) {
    // The copy is the saver's alone, whatever the folder would give a new file.
    if (::fchmod(copyFd, 0600) != 0) return LastError();
    if (const std::error_code error = SetAccessAcl(copyFd, std::string())) return error;
    const Fd file(
        ::openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) return LastError();
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return LastError();
    if (!S_ISREG(info.st_mode)) return make_error_code(WriteRefusal::NotRegularFile);
    if (info.st_nlink > 1) return make_error_code(WriteRefusal::SeveralLinks);

    if (::ftruncate(copyFd, 0) != 0) return LastError();
    const std::optional<off_t> copied = CopyWhole(file.Get(), copyFd);
    if (!copied || ::fsync(copyFd) != 0) return LastError();
    // Under a name that no later save removes: while the file is being written, the copy may
    // be the only whole one.
    if (const int error = RenameWithoutReplacing(folder, tempName, copyName); error != 0)
        return std::error_code(error, std::generic_category());
    Step(SaveStep::OldCopied);

    std::error_code error;
    if (::lseek(file.Get(), 0, SEEK_SET) != 0 || !WriteAll(file.Get(), bytes) ||
        ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.Get()) != 0)
        error = LastError();
    if (error) {
        const std::optional<off_t> restored = CopyWhole(copyFd, file.Get());
        if (!restored || ::ftruncate(file.Get(), *restored) != 0 || ::fsync(file.Get()) != 0)
            return error;
    }
    ::unlinkat(folder, copyName.c_str(), 0);
    return error;
}

// Makes the names in a folder durable; a folder that cannot be synced does not undo a save.
void SyncFolder(int folder) {
    const Fd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.Valid()) ::fsync(listing.Get());
}

}  // namespace

const std::error_category& WriteRefusalCategory() {
    static const WriteRefusalCategoryImpl category;
    return category;
}

std::error_code make_error_code(WriteRefusal refusal) {
    return {static_cast<int>(refusal), WriteRefusalCategory()};
}

WriteTarget ResolveWriteTarget(const fs::path& path) {
    const Walk walk = WalkPath(path, WalkTo::File);
    if (walk.error) return {path, walk.error, walk.refusedLink};
    return {walk.Target(), TargetRefusal(walk), {}};
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::error_code AppendFile::Open(const fs::path& path) {
    const Walk walk = WalkPath(path, WalkTo::File);
    if (walk.error) return walk.error;
    if (const std::error_code refused = TargetRefusal(walk)) return refused;
    // Without blocking: a named pipe put there since the walk is refused, not waited on.
    Fd file(::openat(walk.folder.Get(), walk.name.c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                     0666));
    if (!file.Valid()) return LastError();
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return LastError();
    if (!S_ISREG(info.st_mode)) return make_error_code(WriteRefusal::NotRegularFile);
    if (fd_ >= 0) ::close(fd_);
    fd_ = file.Release();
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
    return WalkPath(folder, WalkTo::NewFolders).error;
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
        fs::path refused = WalkPath(path, WalkTo::File).refusedLink;
        // A backup or a report names a file not yet made: its folder holds the link.
        if (refused.empty()) refused = WalkPath(FolderOf(path), WalkTo::Folder).refusedLink;
        if (!refused.empty()) text += " : " + ShownName(refused.string());
    }
    return text;
}

bool IsTemporaryFileName(std::string_view name) {
    return OwnNamePid(name, kTemporarySuffix).has_value();
}

void SetSaveStepHook(void (*hook)(SaveStep step)) {
    saveStepHook = hook;
}

AtomicWrite::~AtomicWrite() {
    Abandon();
}

void AtomicWrite::Abandon() {
    if (!temp_.empty()) ::unlinkat(folder_.Get(), temp_.c_str(), 0);
    temp_.clear();
    file_.Reset();
}

std::error_code AtomicWrite::Begin(const fs::path& path, WriteMode mode) {
    Abandon();
    mode_ = mode;
    Walk walk;
    if (mode == WriteMode::NewOnly) {
        walk = WalkPath(FolderOf(path), WalkTo::Folder);
        if (walk.error) return walk.error;
        walk.name = path.filename().string();
        if (walk.name.empty() || walk.name == "." || walk.name == "..")
            return std::make_error_code(std::errc::is_a_directory);
        struct stat taken {};
        if (::fstatat(walk.folder.Get(), walk.name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            return std::make_error_code(std::errc::file_exists);
    } else {
        walk = WalkPath(path, WalkTo::File);
        if (walk.error) return walk.error;
        if (const std::error_code refused = TargetRefusal(walk)) return refused;
    }
    bool replacing = false;
    if (mode == WriteMode::Replace) {
        const ReplacedCheck check = ReplacedFile(walk.folder.Get(), walk.name, walk.Target());
        if (check.error) return check.error;
        replacing = check.old.has_value();
    }
    folder_ = std::move(walk.folder);
    name_ = walk.name;
    target_ = walk.Target();
    RemoveStaleTemporaryFiles(folder_.Get());

    // A fresh name in the target's folder, created exclusively, so no existing file is touched.
    static std::atomic<unsigned> counter{0};
    std::string stem;
    for (int attempt = 0; attempt < 100 && !file_.Valid(); ++attempt) {
        stem =
            std::string(kOwnPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        temp_ = stem + std::string(kTemporarySuffix);
        // A replacement is private until it has the old file's owner and permissions.
        file_.Reset(::openat(folder_.Get(), temp_.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             replacing ? 0600 : 0666));
        if (!file_.Valid() && errno != EEXIST) break;
        // The copy's name must be free too: a copy that a killed run kept is never replaced.
        struct stat kept {};
        if (file_.Valid() && ::fstatat(folder_.Get(), (stem + std::string(kCopySuffix)).c_str(),
                                       &kept, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(folder_.Get(), temp_.c_str(), 0);
            file_.Reset();
            errno = EEXIST;
        }
    }
    if (!file_.Valid()) {
        const std::error_code error = LastError();
        temp_.clear();
        return error;
    }
    copy_ = stem + std::string(kCopySuffix);
    // Held as long as the file is open: a later run leaves a locked temporary file alone.
    ::flock(file_.Get(), LOCK_EX | LOCK_NB);
    return {};
}

std::error_code AtomicWrite::Commit(std::string_view bytes) {
    if (!file_.Valid()) return std::make_error_code(std::errc::bad_file_descriptor);
    auto fail = [&](std::error_code error) {
        Abandon();
        return error;
    };
    if (mode_ == WriteMode::Replace) {
        // The file as it is now, which may have come or changed since Begin.
        const ReplacedCheck check = ReplacedFile(folder_.Get(), name_, target_);
        if (check.error) return fail(check.error);
        if (check.old) {
            const std::optional<std::error_code> given = GiveOwner(file_.Get(), check.old->info);
            if (!given) {
                const std::error_code error =
                    WriteInPlace(folder_.Get(), name_, file_.Get(), temp_, copy_, bytes);
                // Once renamed, the temporary file is the copy, gone or kept as WriteInPlace
                // says.
                if (::faccessat(folder_.Get(), temp_.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
                    temp_.clear();
                Abandon();
                if (!error) SyncFolder(folder_.Get());
                return error;
            }
            if (*given) return fail(*given);
            if (const std::error_code error = KeepAttributes(file_.Get(), *check.old))
                return fail(error);
        }
    }
    if (!WriteAll(file_.Get(), bytes)) return fail(LastError());
    Step(SaveStep::TemporaryWritten);
    if (::fsync(file_.Get()) != 0) return fail(LastError());
    if (file_.Close() != 0) return fail(LastError());
    Step(SaveStep::TemporaryFlushed);
    if (mode_ == WriteMode::NewOnly) {
        if (const int error = RenameWithoutReplacing(folder_.Get(), temp_, name_); error != 0)
            return fail(std::error_code(error, std::generic_category()));
    } else if (::renameat(folder_.Get(), temp_.c_str(), folder_.Get(), name_.c_str()) != 0) {
        return fail(LastError());
    }
    temp_.clear();
    // Make the rename itself durable.
    SyncFolder(folder_.Get());
    return {};
}

std::error_code WriteFileAtomically(const fs::path& path, std::string_view bytes, WriteMode mode) {
    AtomicWrite write;
    if (const std::error_code error = write.Begin(path, mode)) return error;
    return write.Commit(bytes);
}

}  // namespace tr8::platform

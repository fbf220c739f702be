#include "platform/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tr8::platform {

namespace fs = std::filesystem;

namespace {

void AddNames(const std::string& device, std::vector<std::string>& names) {
    const auto add = [&names](std::string name) {
        if (name.empty() || name.find('/') != std::string::npos) return;
        name = "LCK.." + name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    add(fs::path(device).filename().string());
    if (device.starts_with("/dev/")) {
        std::string below = device.substr(5);
        std::replace(below.begin(), below.end(), '/', '_');
        add(below);
    }
}

// Whether process `pid` runs. On the machine itself the kernel is asked (a process of another
// account counts, though its /proc entry may be hidden); in a scratch tree its /proc entry tells.
bool Alive(pid_t pid, const DiscoveryContext& context) {
    if (context.root == "/") return ::kill(pid, 0) == 0 || errno != ESRCH;
    std::error_code error;
    return fs::exists(context.root / "proc" / std::to_string(pid), error);
}

// The pid a lock file holds: ten characters and a newline, or (as old programs wrote it) the
// four bytes of an int; 0 when it holds none; nothing when the file cannot be read (gone).
std::optional<pid_t> LockPid(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    char text[32] = {};
    const ssize_t count = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (count < 0) return pid_t{0};
    const bool ascii = std::all_of(text, text + count, [](char c) {
        return c == ' ' || c == '\n' || c == '\t' || (c >= '0' && c <= '9');
    });
    if (count == 4 && !ascii) {
        int binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        return binary > 0 ? static_cast<pid_t>(binary) : pid_t{0};
    }
    long pid = 0;
    if (!ascii || std::sscanf(text, "%ld", &pid) != 1 || pid <= 0 || pid > 0x3FFFFFFF)
        return pid_t{0};
    return static_cast<pid_t>(pid);
}

// Looks at one lock file: the lock another program holds, or nothing when the file is absent,
// this program's or stale (and then removed).
std::optional<PortLock> LookAt(const fs::path& file, const DiscoveryContext& context) {
    const std::optional<pid_t> pid = LockPid(file);
    if (!pid || *pid == context.selfPid) return std::nullopt;
    if (*pid != 0 && !Alive(*pid, context)) {
        (void)::unlink(file.c_str());
        return std::nullopt;
    }
    PortLock lock{file, *pid, {}};
    if (*pid != 0) lock.name = ProcessName(context.root, *pid);
    return lock;
}

// The names for the device `device` leads to, and those for the name itself when `given`.
std::vector<std::string> LockNames(const std::string& device, const DiscoveryContext& context,
                                   bool given) {
    std::vector<std::string> names;
    if (given) AddNames(device, names);
    std::error_code error;
    // A name given relative to the start directory leads where the opening will lead.
    const fs::path named = fs::path(device).is_relative() && context.root == "/"
                               ? fs::absolute(device, error)
                               : fs::path(device);
    const fs::path below = context.root / named.relative_path();
    const fs::path target = fs::canonical(below, error);
    if (!error) {
        const fs::path inside = target.lexically_relative(context.root);
        if (!inside.empty() && !inside.string().starts_with(".."))
            AddNames("/" + inside.string(), names);
    }
    return names;
}

}  // namespace

std::vector<std::string> PortLockNames(const std::string& device, const DiscoveryContext& context) {
    return LockNames(device, context, true);
}

std::optional<PortLock> FindPortLock(const std::string& device, const DiscoveryContext& context) {
    for (const std::string& name : PortLockNames(device, context)) {
        if (auto lock = LookAt(context.lockFolder / name, context)) return lock;
    }
    return std::nullopt;
}

PortLockFiles::Outcome PortLockFiles::Take(const std::string& device,
                                           const DiscoveryContext& context, PortLock& holder) {
    Release();
    char text[16];
    std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(context.selfPid));
    const std::size_t size = std::strlen(text);
    bool refused = false;
    // A name outside /dev is the user's own link (a bridge's pseudo-terminal in a folder of
    // theirs): another program started on it looks for its name, which is honoured above, but
    // two such links in two folders may share a base name, so this program writes only the names
    // of the device itself there.
    const bool given = device.starts_with("/dev/");
    for (const std::string& name : LockNames(device, context, given)) {
        const fs::path file = context.lockFolder / name;
        // A stale file found in the way is removed and the creation tried once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int fd =
                ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd >= 0) {
                const bool written = ::write(fd, text, size) == static_cast<ssize_t>(size);
                if (::close(fd) == 0 && written) {
                    files_.push_back(file);
                } else {
                    (void)::unlink(file.c_str());
                    refused = true;
                }
                break;
            }
            if (errno != EEXIST) {
                refused = true;
                break;
            }
            if (auto lock = LookAt(file, context)) {
                holder = *lock;
                Release();
                return Outcome::Held;
            }
            std::error_code error;
            if (!fs::exists(file, error)) continue;
            // This program's own is not for it to remove later; a stale one that could not be
            // removed leaves the device without this file.
            if (LockPid(file) != context.selfPid) refused = true;
            break;
        }
    }
    return refused ? Outcome::FolderRefused : Outcome::Taken;
}

void PortLockFiles::Release() {
    for (const fs::path& file : files_) (void)::unlink(file.c_str());
    files_.clear();
}

}  // namespace tr8::platform

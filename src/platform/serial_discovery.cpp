#include "platform/serial_discovery.h"

#include <fnmatch.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "platform/directory.h"
#include "platform/system_text.h"

namespace tr8::platform {

namespace fs = std::filesystem;

namespace {

std::string GroupNameOf(gid_t gid) {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    // An unknown group also returns 0, but leaves `found` null, so both are checked. The name
    // points into `buffer` and must be copied into the returned string before the buffer goes.
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->gr_name;
}

// The first line of a small file, without its line end; empty when it cannot be read. What a
// USB adapter says of itself is outside input: control bytes never get through.
std::string FirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return WithoutControlCharacters(line);
}

// Whether the group database lists the user named `user` in group `gid`.
bool ListedMember(const std::string& user, gid_t gid) {
    std::vector<char> buffer(65536);
    group entry{};
    group* found = nullptr;
    if (user.empty() || ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
        !found)
        return false;
    for (char** member = found->gr_mem; member && *member; ++member)
        if (user == *member) return true;
    return false;
}

// The value of `key` in a sysfs uevent file ("DEVNAME=ttyUSB0").
std::string UeventValue(const fs::path& path, std::string_view key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The size test comes first so that `line[key.size()]` stays in range. Requiring "=" right
        // after the key keeps a longer key with the same beginning from matching.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=')
            return line.substr(key.size() + 1);
    }
    return {};
}

// At most nine digits, so the largest value, 999999999, fits the conversions to long and pid_t
// that callers make after this check.
bool IsNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Device names in the order a person counts them: ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
    const auto split = [](const std::string& name) {
        std::size_t digits = name.size();
        while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
        const std::string number = name.substr(digits);
        // "ttyUSB10" becomes ("ttyUSB", 10). A name with no final digits, or with more than nine,
        // gets the number 0 and is settled by the later comparisons.
        return std::pair{name.substr(0, digits), IsNumber(number) ? std::stoul(number) : 0ul};
    };
    const auto [prefixA, numberA] = split(a);
    const auto [prefixB, numberB] = split(b);
    if (prefixA != prefixB) return prefixA < prefixB;
    if (numberA != numberB) return numberA < numberB;
    // Equal numbers can be spelled differently ("ttyS1" and "ttyS01"); comparing the full text
    // keeps them distinct, so the sort order stays definite.
    return a < b;
}

// Resolves every symbolic link; an empty path means that the target does not exist or cannot be
// reached.
fs::path Canonical(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

// Only the first matching class counts, as in the kernel's own check: an owner without the owner
// bits is refused even if the group bits would let the account in.
bool MayReadWrite(const struct stat& info, const DiscoveryContext& context) {
    const mode_t mode = info.st_mode;
    if (context.uid == info.st_uid) return (mode & S_IRUSR) && (mode & S_IWUSR);
    if (std::find(context.groups.begin(), context.groups.end(), info.st_gid) !=
        context.groups.end())
        return (mode & S_IRGRP) && (mode & S_IWGRP);
    return (mode & S_IROTH) && (mode & S_IWOTH);
}

}  // namespace

DiscoveryContext ThisAccount() {
    DiscoveryContext context;
    context.root = "/";
    context.uid = ::geteuid();
    context.selfPid = ::getpid();
    if (const char* folder = std::getenv("TR8_LOCK_DIR"); folder && *folder)
        context.lockFolder = folder;
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        context.groups.resize(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, context.groups.data());
        context.groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    context.groups.push_back(::getegid());
    context.groupName = GroupNameOf;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(context.uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        const std::string user = found->pw_name;
        const gid_t primary = found->pw_gid;
        context.listedInGroup = [user, primary](gid_t gid) {
            return gid == primary || ListedMember(user, gid);
        };
    }
    return context;
}

PortAccess DeviceAccess(const std::string& device, const DiscoveryContext& context,
                        std::string* group) {
    const fs::path node = context.root / fs::path(device).relative_path();
    struct stat info {};
    if (::stat(node.c_str(), &info) != 0) return PortAccess::Missing;
    if (group) {
        *group = context.groupName ? context.groupName(info.st_gid) : std::string();
        if (group->empty()) *group = std::to_string(info.st_gid);
    }
    if (context.uid == 0 || MayReadWrite(info, context)) return PortAccess::Allowed;
    // On the machine itself an access list may still let the account in.
    if (context.root == "/" && context.uid == ::geteuid() &&
        ::access(node.c_str(), R_OK | W_OK) == 0)
        return PortAccess::Allowed;
    const bool groupMay = (info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP);
    const bool inGroup = std::find(context.groups.begin(), context.groups.end(), info.st_gid) !=
                         context.groups.end();
    if (!groupMay || inGroup) return PortAccess::GroupHasNothing;
    return context.listedInGroup && context.listedInGroup(info.st_gid) ? PortAccess::ReopenSession
                                                                       : PortAccess::JoinGroup;
}

namespace {

// Whether /proc/locks holds a lock on the file of `info` by a process other than `self`.
bool LockedByAnother(const fs::path& locks, const struct stat& info, pid_t self) {
    std::ifstream in(locks);
    std::string line;
    while (std::getline(in, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF"; a waiting one has "->" after "1:".
        std::istringstream fields(line);
        std::string number, kind, mode, access, pidText, file;
        if (!(fields >> number >> kind)) continue;
        if (kind == "->" && !(fields >> kind)) continue;
        if (!(fields >> mode >> access >> pidText >> file)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (major != ::major(info.st_dev) || minor != ::minor(info.st_dev) ||
            inode != static_cast<unsigned long long>(info.st_ino))
            continue;
        if (!IsNumber(pidText) || std::stol(pidText) != self) return true;
    }
    return false;
}

// Pseudo-terminal slaves have the majors 136 to 143; each devpts instance (a container has its
// own) numbers its terminals from 0 again.
bool IsPseudoTerminal(dev_t device) {
    return major(device) >= 136 && major(device) <= 143;
}

// The number of a pseudo-terminal among those of its devpts instance.
unsigned PseudoTerminalIndex(dev_t device) {
    return (major(device) - 136) * 256 + minor(device);
}

// Whether two open files are the same device: a character device by its number, whatever name it
// was opened by (a stable name, a node of a container's own /dev), a pseudo-terminal also by the
// devpts instance it belongs to; any other file by its inode.
bool SameDevice(const struct stat& a, const struct stat& b) {
    if (S_ISCHR(a.st_mode) != S_ISCHR(b.st_mode)) return false;
    if (!S_ISCHR(a.st_mode)) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return a.st_rdev == b.st_rdev && (!IsPseudoTerminal(a.st_rdev) || a.st_dev == b.st_dev);
}

// Whether the open file `open`, the descriptor at `fd` of a process, is the master side of the
// pseudo-terminal numbered `index`: a master is opened through ptmx (5, 2), and the kernel tells
// in the descriptor's information which terminal it leads to. A kernel that does not tell makes
// every master count, as a bridge seldom holds more than its own.
bool IsMasterOf(const struct stat& open, const fs::path& fd, unsigned index) {
    if (!S_ISCHR(open.st_mode) || open.st_rdev != makedev(5, 2)) return false;
    std::ifstream info(fd.parent_path().parent_path() / "fdinfo" / fd.filename());
    std::string line;
    while (std::getline(info, line)) {
        if (!line.starts_with("tty-index:")) continue;
        const std::string number = line.substr(line.find_first_not_of(" \t", 10));
        return IsNumber(number) && std::stoul(number) == index;
    }
    return true;
}

}  // namespace

std::string ProcessName(const fs::path& root, pid_t pid) {
    const fs::path dir = root / "proc" / std::to_string(pid);
    std::string name = FirstLine(dir / "comm");
    // The kernel keeps 15 characters of the name: a name of that length may be cut.
    constexpr std::size_t kCommLength = 15;
    if (name.size() != kCommLength) return name;
    std::ifstream in(dir / "cmdline", std::ios::binary);
    std::string word;
    // A script's name comes after its interpreter's.
    for (int words = 0; words < 3 && std::getline(in, word, '\0'); ++words) {
        const std::string base = fs::path(word).filename().string();
        if (base.size() > name.size() && base.starts_with(name))
            return WithoutControlCharacters(base);
    }
    return name;
}

PortUsage FindPortUse(const std::string& device, const DiscoveryContext& context) {
    PortUsage usage;
    // A stable name stands for the device it points to.
    struct stat target {};
    if (::stat((context.root / fs::path(device).relative_path()).c_str(), &target) != 0)
        return usage;
    const bool pseudoTerminal = S_ISCHR(target.st_mode) && IsPseudoTerminal(target.st_rdev);

    bool unseen = false;  // a program the account cannot look at
    const fs::path proc = context.root / "proc";
    for (const std::string& pidText :
         EntryNames(proc.string()).value_or(std::vector<std::string>{})) {
        if (!IsNumber(pidText)) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        if (pid == context.selfPid) continue;
        const fs::path process = proc / pidText;
        struct stat info {};
        if (::stat(process.c_str(), &info) != 0) continue;
        if (context.uid != 0 && info.st_uid != context.uid) {
            unseen = true;
            continue;
        }
        const fs::path fdDir = process / "fd";
        const auto fds = EntryNames(fdDir.string());
        if (!fds) unseen = unseen || errno != ENOENT;
        bool holds = false;
        bool master = false;
        for (const std::string& fd : fds.value_or(std::vector<std::string>{})) {
            // The descriptor's link leads to the open file itself.
            struct stat open {};
            const fs::path link = fdDir / fd;
            if (::stat(link.c_str(), &open) != 0) continue;
            if (pseudoTerminal && IsMasterOf(open, link, PseudoTerminalIndex(target.st_rdev)))
                master = true;
            else if (SameDevice(open, target))
                holds = true;
            // Only a pseudo-terminal has an other end to look for.
            if (master || (holds && !pseudoTerminal)) break;
        }
        if (!holds || master) continue;
        std::string name = ProcessName(context.root, pid);
        if (name.empty()) name = "?";
        usage.holders.push_back({name, pid});
    }
    std::sort(usage.holders.begin(), usage.holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    if (!usage.holders.empty())
        usage.use = PortUse::Held;
    else if (LockedByAnother(context.root / "proc" / "locks", target, context.selfPid))
        usage.use = PortUse::HeldUnseen;
    else
        usage.use = unseen ? PortUse::Unknown : PortUse::Free;
    return usage;
}

std::vector<PortHolder> FindPortHolders(const std::string& device,
                                        const DiscoveryContext& context) {
    return FindPortUse(device, context).holders;
}

namespace {

// The stable names in a folder of /dev/serial, by the device they point to: (device name, link).
std::vector<std::pair<std::string, std::string>> SerialLinks(const fs::path& dir) {
    std::vector<std::pair<std::string, std::string>> links;
    for (const std::string& name : EntryNames(dir.string()).value_or(std::vector<std::string>{})) {
        std::error_code linkError;
        const fs::path link = fs::read_symlink(dir / name, linkError);
        if (linkError) continue;
        links.emplace_back(link.filename().string(), name);
    }
    std::sort(links.begin(), links.end());
    return links;
}

// The link of `links` to `device`, as "/dev/serial/<folder>/<link>"; empty when none.
std::string LinkTo(const std::vector<std::pair<std::string, std::string>>& links,
                   const std::string& device, std::string_view folder) {
    for (const auto& [target, link] : links) {
        if (target == device)
            return "/dev/serial/" + std::string(folder) + "/" + WithoutControlCharacters(link);
    }
    return {};
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The hardware database's text files (*.hwdb) below the root, in the order udev takes them: by
// file name, a file of /etc replacing one of that name in /run, which replaces one in /usr/lib.
std::vector<fs::path> HwdbFiles(const fs::path& root) {
    std::map<std::string, fs::path> byName;
    for (const char* dir :
         {"lib/udev/hwdb.d", "usr/lib/udev/hwdb.d", "run/udev/hwdb.d", "etc/udev/hwdb.d"}) {
        for (const std::string& name :
             EntryNames((root / dir).string()).value_or(std::vector<std::string>{})) {
            if (name.ends_with(".hwdb") && name != ".hwdb") byName[name] = root / dir / name;
        }
    }
    std::vector<fs::path> files;
    for (auto& [name, path] : byName) files.push_back(std::move(path));
    return files;
}

// Gives each port the names the database has for its chip. A record is one or more lines of
// patterns (shell globs, against "usb:vVVVVpPPPPdDDDD"), then lines " KEY=VALUE"; a later record
// that matches replaces what an earlier one gave.
void NameChips(const fs::path& root, std::vector<SerialPortInfo>& ports,
               const std::vector<std::string>& keys) {
    for (const fs::path& file : HwdbFiles(root)) {
        std::ifstream in(file);
        std::string line;
        std::vector<bool> matched(ports.size(), false);
        bool inProperties = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) {
                std::fill(matched.begin(), matched.end(), false);
                inProperties = false;
                continue;
            }
            if (line[0] == '#') continue;
            if (line[0] != ' ') {
                if (inProperties) std::fill(matched.begin(), matched.end(), false);
                inProperties = false;
                for (std::size_t i = 0; i < ports.size(); ++i)
                    matched[i] = matched[i] || ::fnmatch(line.c_str(), keys[i].c_str(), 0) == 0;
                continue;
            }
            inProperties = true;
            const std::size_t start = line.find_first_not_of(' ');
            const std::size_t equals = line.find('=', start);
            if (start == std::string::npos || equals == std::string::npos) continue;
            const std::string key = line.substr(start, equals - start);
            const std::string value = WithoutControlCharacters(line.substr(equals + 1));
            for (std::size_t i = 0; i < ports.size(); ++i) {
                if (!matched[i]) continue;
                if (key == "ID_VENDOR_FROM_DATABASE") ports[i].chipVendor = value;
                if (key == "ID_MODEL_FROM_DATABASE") ports[i].chipModel = value;
            }
        }
    }
}

}  // namespace

std::vector<SerialPortInfo> DiscoverSerialPorts(const DiscoveryContext& context, bool withDetails) {
    const fs::path root = Canonical(context.root);
    if (root.empty()) return {};
    const fs::path sys = root / "sys";
    const auto byIds = SerialLinks(root / "dev" / "serial" / "by-id");
    const auto byPaths = SerialLinks(root / "dev" / "serial" / "by-path");

    std::vector<SerialPortInfo> ports;
    std::vector<std::string> chipKeys;  // the database's key of each port's chip
    const fs::path ttys = sys / "class" / "tty";
    for (const std::string& tty : EntryNames(ttys.string()).value_or(std::vector<std::string>{})) {
        const fs::path entry = ttys / tty;
        const fs::path deviceDir = Canonical(entry / "device");
        if (deviceDir.empty()) continue;  // a virtual terminal
        fs::path usb;
        for (fs::path p = deviceDir; p.string().starts_with(sys.string()) && p != sys;
             p = p.parent_path()) {
            if (fs::exists(p / "idVendor")) {
                usb = p;
                break;
            }
        }
        if (usb.empty()) continue;

        SerialPortInfo port;
        port.name = tty;
        std::string devName = UeventValue(entry / "uevent", "DEVNAME");
        if (devName.empty() || devName.find("..") != std::string::npos) devName = port.name;
        port.device = "/dev/" + devName;
        const std::string nodeName = fs::path(devName).filename().string();
        port.byId = LinkTo(byIds, nodeName, "by-id");
        port.byPath = LinkTo(byPaths, nodeName, "by-path");
        port.location = WithoutControlCharacters(usb.filename().string());
        port.vendorId = FirstLine(usb / "idVendor");
        port.productId = FirstLine(usb / "idProduct");
        port.manufacturer = FirstLine(usb / "manufacturer");
        port.product = FirstLine(usb / "product");
        port.serial = FirstLine(usb / "serial");
        std::error_code driverError;
        const fs::path driver = fs::read_symlink(deviceDir / "driver", driverError);
        if (!driverError) port.driver = WithoutControlCharacters(driver.filename().string());
        port.access = DeviceAccess(port.device, context, &port.group);
        if (withDetails) {
            PortUsage usage = FindPortUse(port.device, context);
            port.use = usage.use;
            port.holders = std::move(usage.holders);
        }
        std::string key = "usb:v" + Upper(port.vendorId) + "p" + Upper(port.productId);
        if (const std::string release = FirstLine(usb / "bcdDevice"); !release.empty())
            key += "d" + Upper(release);
        chipKeys.push_back(std::move(key));
        ports.push_back(std::move(port));
    }
    if (withDetails) NameChips(root, ports, chipKeys);
    // udev makes the by-id name of the numbers, the names and the serial number the adapter
    // gives: two adapters that give the same have one name between them.
    const auto alike = [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return a.vendorId == b.vendorId && a.productId == b.productId &&
               a.manufacturer == b.manufacturer && a.product == b.product && a.serial == b.serial &&
               a.driver == b.driver;
    };
    for (SerialPortInfo& port : ports) {
        for (const SerialPortInfo& other : ports)
            if (&other != &port && alike(port, other)) port.byIdShared = true;
    }
    const auto ownById = [](const SerialPortInfo& port) {
        return !port.byId.empty() && !port.byIdShared;
    };
    std::sort(ports.begin(), ports.end(),
              [&ownById](const SerialPortInfo& a, const SerialPortInfo& b) {
                  if (ownById(a) != ownById(b)) return ownById(a);
                  if (ownById(a) && a.byId != b.byId) return a.byId < b.byId;
                  return NaturalLess(a.name, b.name);
              });
    return ports;
}

// Looks only for the file in four fixed directories below the root, without consulting PATH; a
// lookup error counts as not found there.
bool BrailleDriverInstalled(const DiscoveryContext& context) {
    for (const char* place : {"usr/bin", "usr/sbin", "bin", "sbin"}) {
        std::error_code error;
        if (fs::exists(context.root / place / "brltty", error)) return true;
    }
    return false;
}

}  // namespace tr8::platform

namespace tr8::platform {

std::optional<dev_t> CharacterDeviceNumber(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
    return info.st_rdev;
}

}  // namespace tr8::platform

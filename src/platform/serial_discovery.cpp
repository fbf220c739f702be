#include "platform/serial_discovery.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/system_text.h"

namespace tr8::platform {

namespace fs = std::filesystem;

namespace {

std::string GroupNameOf(gid_t gid) {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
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
    return WithoutControlBytes(line);
}

// The value of `key` in a sysfs uevent file ("DEVNAME=ttyUSB0").
std::string UeventValue(const fs::path& path, std::string_view key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 &&
            line[key.size()] == '=')
            return line.substr(key.size() + 1);
    }
    return {};
}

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
        return std::pair{name.substr(0, digits), IsNumber(number) ? std::stoul(number) : 0ul};
    };
    const auto [prefixA, numberA] = split(a);
    const auto [prefixB, numberB] = split(b);
    if (prefixA != prefixB) return prefixA < prefixB;
    if (numberA != numberB) return numberA < numberB;
    return a < b;
}

fs::path Canonical(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved;
}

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
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        context.groups.resize(static_cast<std::size_t>(count));
        const int got = ::getgroups(count, context.groups.data());
        context.groups.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    context.groups.push_back(::getegid());
    context.groupName = GroupNameOf;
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
    return groupMay && !inGroup ? PortAccess::JoinGroup : PortAccess::GroupHasNothing;
}

namespace {

// Pseudo-terminal slaves have the majors 136 to 143; each devpts instance (a container has its
// own) numbers its terminals from 0 again.
bool IsPseudoTerminal(dev_t device) {
    return major(device) >= 136 && major(device) <= 143;
}

// Whether two open files are the same device: a character device by its number, whatever name it
// was opened by (a stable name, a node of a container's own /dev), a pseudo-terminal also by the
// devpts instance it belongs to; any other file by its inode.
bool SameDevice(const struct stat& a, const struct stat& b) {
    if (S_ISCHR(a.st_mode) != S_ISCHR(b.st_mode)) return false;
    if (!S_ISCHR(a.st_mode)) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return a.st_rdev == b.st_rdev && (!IsPseudoTerminal(a.st_rdev) || a.st_dev == b.st_dev);
}

}  // namespace

std::vector<PortHolder> FindPortHolders(const std::string& device,
                                        const DiscoveryContext& context) {
    // A stable name stands for the device it points to.
    struct stat target {};
    if (::stat((context.root / fs::path(device).relative_path()).c_str(), &target) != 0) return {};

    std::vector<PortHolder> holders;
    std::error_code error;
    for (fs::directory_iterator it(context.root / "proc", error), end; !error && it != end;
         it.increment(error)) {
        const std::string pidText = it->path().filename().string();
        if (!IsNumber(pidText)) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        if (pid == context.selfPid) continue;
        struct stat info {};
        if (::stat(it->path().c_str(), &info) != 0) continue;
        if (context.uid != 0 && info.st_uid != context.uid) continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(it->path() / "fd", fdError), fdEnd; !fdError && fd != fdEnd;
             fd.increment(fdError)) {
            // The descriptor's link leads to the open file itself.
            struct stat open {};
            if (::stat(fd->path().c_str(), &open) != 0 || !SameDevice(open, target)) continue;
            std::string name = FirstLine(it->path() / "comm");
            if (name.empty()) name = "?";
            holders.push_back({name, pid});
            break;
        }
    }
    std::sort(holders.begin(), holders.end(),
              [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::vector<SerialPortInfo> DiscoverSerialPorts(const DiscoveryContext& context, bool withHolders) {
    const fs::path root = Canonical(context.root);
    if (root.empty()) return {};
    const fs::path sys = root / "sys";
    const fs::path byIdDir = root / "dev" / "serial" / "by-id";

    // Stable names by the device they point to.
    std::vector<std::pair<std::string, std::string>> byIds;  // (device name, by-id file name)
    std::error_code error;
    for (fs::directory_iterator it(byIdDir, error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        const fs::path link = fs::read_symlink(it->path(), linkError);
        if (linkError) continue;
        byIds.emplace_back(link.filename().string(), it->path().filename().string());
    }
    std::sort(byIds.begin(), byIds.end());

    std::vector<SerialPortInfo> ports;
    for (fs::directory_iterator it(sys / "class" / "tty", error), end; !error && it != end;
         it.increment(error)) {
        const fs::path deviceDir = Canonical(it->path() / "device");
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
        port.name = it->path().filename().string();
        std::string devName = UeventValue(it->path() / "uevent", "DEVNAME");
        if (devName.empty() || devName.find("..") != std::string::npos) devName = port.name;
        port.device = "/dev/" + devName;
        for (const auto& [target, link] : byIds) {
            if (target == fs::path(devName).filename().string()) {
                port.byId = "/dev/serial/by-id/" + WithoutControlBytes(link);
                break;
            }
        }
        port.vendorId = FirstLine(usb / "idVendor");
        port.productId = FirstLine(usb / "idProduct");
        port.manufacturer = FirstLine(usb / "manufacturer");
        port.product = FirstLine(usb / "product");
        port.serial = FirstLine(usb / "serial");
        std::error_code driverError;
        const fs::path driver = fs::read_symlink(deviceDir / "driver", driverError);
        if (!driverError) port.driver = WithoutControlBytes(driver.filename().string());
        port.access = DeviceAccess(port.device, context, &port.group);
        if (withHolders) port.holders = FindPortHolders(port.device, context);
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        if (a.byId.empty() != b.byId.empty()) return !a.byId.empty();
        if (a.byId != b.byId) return a.byId < b.byId;
        return NaturalLess(a.name, b.name);
    });
    return ports;
}

bool BrailleDriverInstalled(const DiscoveryContext& context) {
    for (const char* place : {"usr/bin", "usr/sbin", "bin", "sbin"}) {
        std::error_code error;
        if (fs::exists(context.root / place / "brltty", error)) return true;
    }
    return false;
}

}  // namespace tr8::platform

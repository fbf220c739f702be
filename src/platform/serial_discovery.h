#pragma once

// The serial ports of the machine as a technician needs to know them: every terminal device whose
// parent in sysfs is a USB device, with its stable name under /dev/serial/by-id, what the adapter
// says it is, the kernel driver, whether this account may open it and who holds it open.
// Everything is read below one root directory (the machine's "/", or a scratch tree in tests).

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tr8::platform {

// Whose eyes the discovery looks with.
struct DiscoveryContext {
    std::filesystem::path root = "/";
    uid_t uid = 0;
    std::vector<gid_t> groups;  // the account's groups, the primary one included
    pid_t selfPid = 0;          // this program: never reported as a holder
    // The folder of the lock files the serial programs of the machine share (minicom, picocom,
    // ...): the machine's own, whatever the root.
    std::filesystem::path lockFolder = "/run/lock";
    // The name of a group; empty when unknown.
    std::function<std::string(gid_t)> groupName;
    // Whether the group database lists the account in a group (as a member, or as its primary
    // group): a session opened before the account was added has the group only once logged in
    // again. Unset: never.
    std::function<bool(gid_t)> listedInGroup;
};

// The running program's account on the machine's own tree; the lock folder is /run/lock
// (/var/lock leads there), or the one TR8_LOCK_DIR names.
DiscoveryContext ThisAccount();

enum class PortAccess {
    Allowed,          // this account may read and write the device
    JoinGroup,        // the device's group may, this account is not in it
    ReopenSession,    // the device's group may, the account is in it since this session began
    GroupHasNothing,  // the device's mode gives its group neither reading nor writing
    Missing,          // the device node is not there (a braille driver took the adapter away)
};

struct PortHolder {
    std::string name;  // the program's name (see ProcessName)
    pid_t pid = 0;
};

// The name of the program of process `pid` as /proc below `root` tells it: its command's name,
// which the kernel cuts to 15 characters, then made whole again from the first words of its
// command line; empty when it cannot be read.
std::string ProcessName(const std::filesystem::path& root, pid_t pid);

// Whether a device is open, as far as this account can know.
enum class PortUse {
    Free,        // no program has it open: every program was looked at
    Held,        // programs of this account (any, for root) hold it: PortUsage::holders
    HeldUnseen,  // a program this account cannot look at holds a lock on it
    Unknown,     // nothing seen, but the programs of other accounts cannot be looked at
};

struct PortUsage {
    PortUse use = PortUse::Free;
    std::vector<PortHolder> holders;
};

struct SerialPortInfo {
    std::string name;    // "ttyUSB0"
    std::string device;  // "/dev/ttyUSB0"
    std::string byId;    // "/dev/serial/by-id/usb-FTDI_..."; empty when there is none
    // Another adapter present is alike (the same numbers, names and serial number, often none):
    // udev gives both the same by-id name, whose link leads to whichever came last. Such a name
    // says nothing of which cable it is, so it is no stable name.
    bool byIdShared = false;
    std::string byPath;    // "/dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0", or empty
    std::string location;  // where the adapter is plugged in: its USB device, "1-3" or "1-1.4"
    std::string vendorId;  // "0403"
    std::string productId;
    std::string manufacturer;  // as the adapter says it; may be empty
    std::string product;
    std::string serial;
    std::string driver;  // "ftdi_sio", "ch341", "cdc_acm", ...
    // The chip as the system's hardware database (udev's hwdb) names it: its maker and its model
    // ("QinHeng Electronics", "CH340 serial converter"); empty when the database has none.
    std::string chipVendor;
    std::string chipModel;
    PortAccess access = PortAccess::Allowed;
    std::string group;                // the device's group, by name (its number when it has none)
    std::vector<PortHolder> holders;  // programs of this account (any, for root) holding it open
    PortUse use = PortUse::Free;

    // The name that stays with the cable: the by-id name, or for one of adapters alike, the
    // by-path name (where it is plugged in); empty when there is none.
    const std::string& StableName() const {
        static const std::string none;
        return byIdShared ? byPath : byId.empty() ? none : byId;
    }
    // The name a technician would give on the command line: the stable one when there is one.
    const std::string& PreferredName() const {
        return StableName().empty() ? device : StableName();
    }
};

// Every USB serial port present, in the order the automatic choice takes them: those with a
// by-id name of their own in the order of that name, then the others by device name (ttyUSB2
// before ttyUSB10), so that a by-id name two adapters share never decides which comes first.
// Every text read from the machine (what the adapter says, names of links, programs and the
// database) is shown by the rule of WithoutControlCharacters. The details of a listing (who
// holds each port, the chip's name in the hardware database) read every process's descriptors
// and the database; a choice of port does without.
std::vector<SerialPortInfo> DiscoverSerialPorts(const DiscoveryContext& context,
                                                bool withDetails = true);

// Who holds `device` ("/dev/ttyUSB0") open, as far as the account can know: the programs it can
// look at, and the locks of /proc/locks, which name programs of any account. On a
// pseudo-terminal the program that holds its master side is the line's other end (a bridge
// such as socat or ser2net, a simulated radio), never a holder, whatever else it has open.
PortUsage FindPortUse(const std::string& device, const DiscoveryContext& context);
// The programs holding `device` open, as far as the account can see them.
std::vector<PortHolder> FindPortHolders(const std::string& device, const DiscoveryContext& context);

// What the account may do with the device node at `device`, and the group it belongs to.
PortAccess DeviceAccess(const std::string& device, const DiscoveryContext& context,
                        std::string* group = nullptr);

// True when the braille display driver, known to claim common USB serial adapters, is installed.
bool BrailleDriverInstalled(const DiscoveryContext& context);

}  // namespace tr8::platform

namespace tr8::platform {

// The number of the character device at `path`, links followed: two names of one device (a
// by-id link and its ttyUSB node) give the same number. Nothing when `path` is no character
// device.
std::optional<dev_t> CharacterDeviceNumber(const std::string& path);

}  // namespace tr8::platform

#pragma once

// A machine's sysfs, /dev and /proc trees as Linux lays them out, below a scratch directory, for
// the serial port discovery to read instead of the machine's own.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/serial_discovery.h"
#include "support/scratch_dir.h"

namespace tr8::testing {

namespace fs = std::filesystem;

// A machine laid out as Linux lays it out, below a scratch directory.
class FakeMachine {
  public:
    FakeMachine() { fs::create_directories(root() / "sys" / "class" / "tty"); }

    const fs::path& root() const { return scratch_.path(); }

    struct Usb {
        std::string vendor;
        std::string product;
        std::string manufacturer;
        std::string productName;
        std::string serial;  // empty: the adapter has none
    };

    // A USB serial converter (ftdi_sio, ch341, cp210x ...): ttyUSBn below its own port device.
    void AddUsbSerial(const std::string& name, const std::string& driver, const Usb& usb,
                      int busPort) {
        const fs::path interface = UsbDevice(usb, busPort) / (Bus(busPort) + ":1.0");
        const fs::path portDevice = interface / name;
        fs::create_directories(portDevice);
        Link(portDevice / "driver", root() / "sys" / "bus" / "usb-serial" / "drivers" / driver);
        AddTty(name, portDevice / "tty" / name, portDevice);
    }

    // A modem-class device (cdc_acm): ttyACMn right below its USB interface.
    void AddAcm(const std::string& name, const Usb& usb, int busPort) {
        const fs::path interface = UsbDevice(usb, busPort) / (Bus(busPort) + ":1.0");
        fs::create_directories(interface);
        Link(interface / "driver", root() / "sys" / "bus" / "usb" / "drivers" / "cdc_acm");
        AddTty(name, interface / "tty" / name, interface);
    }

    // A port of the machine itself and a virtual terminal: no USB parent.
    void AddNonUsbTerminals() {
        const fs::path platformPort = root() / "sys" / "devices" / "platform" / "serial8250";
        fs::create_directories(platformPort);
        AddTty("ttyS0", platformPort / "tty" / "ttyS0", platformPort);
        const fs::path virtualTty = root() / "sys" / "devices" / "virtual" / "tty" / "tty0";
        fs::create_directories(virtualTty);
        Link(root() / "sys" / "class" / "tty" / "tty0", virtualTty);
    }

    void AddById(const std::string& link, const std::string& device) {
        fs::create_directories(root() / "dev" / "serial" / "by-id");
        fs::create_symlink("../../" + device, root() / "dev" / "serial" / "by-id" / link);
    }

    // The name udev gives by where the adapter is plugged in.
    void AddByPath(const std::string& link, const std::string& device) {
        fs::create_directories(root() / "dev" / "serial" / "by-path");
        fs::create_symlink("../../" + device, root() / "dev" / "serial" / "by-path" / link);
    }

    // A file of the hardware database, in the system's folder (or the administrator's, /etc).
    void AddHwdb(const std::string& name, const std::string& text, bool local = false) {
        const fs::path dir = root() / (local ? "etc" : "usr/lib") / "udev" / "hwdb.d";
        fs::create_directories(dir);
        std::ofstream(dir / name) << text;
    }

    // A lock on `device` in /proc/locks, as flock() makes one, by a process of any account.
    void AddLock(pid_t pid, const std::string& device) {
        struct stat info {};
        ::stat((root() / "dev" / device).c_str(), &info);
        fs::create_directories(root() / "proc");
        char line[128];
        std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE %d %02x:%02x:%llu 0 EOF\n",
                      static_cast<int>(pid), ::major(info.st_dev), ::minor(info.st_dev),
                      static_cast<unsigned long long>(info.st_ino));
        std::ofstream(root() / "proc" / "locks", std::ios::app) << line;
    }

    // The machine's folder of port lock files (its /run/lock), made on first use.
    fs::path LockFolder() const {
        const fs::path folder = root() / "run" / "lock";
        fs::create_directories(folder);
        return folder;
    }

    // A process with `device` open on descriptor 3: as the kernel's, its descriptor's link leads
    // to the open file, here the one of this tree.
    void AddProcess(pid_t pid, const std::string& comm, const std::string& device) {
        AddProcessOpening(pid, comm, root() / fs::path(device).relative_path());
    }
    // A process with the file at `path` (of the machine itself) open on descriptor 3.
    void AddProcessOpening(pid_t pid, const std::string& comm, const fs::path& path) {
        const fs::path dir = root() / "proc" / std::to_string(pid);
        fs::create_directories(dir / "fd");
        std::ofstream(dir / "comm") << comm << '\n';
        fs::create_symlink("/dev/null", dir / "fd" / "0");
        fs::create_symlink(path, dir / "fd" / "3");
    }

    // The command line of process `pid`, its words as the kernel keeps them (each ended by a
    // NUL byte).
    void SetCommandLine(pid_t pid, const std::vector<std::string>& words) {
        std::ofstream out(root() / "proc" / std::to_string(pid) / "cmdline", std::ios::binary);
        for (const auto& word : words) out << word << '\0';
    }

    // A process holding the master side of the pseudo-terminal numbered `index` on descriptor 4,
    // with what the kernel tells of that descriptor.
    void AddPseudoTerminalMaster(pid_t pid, unsigned index) {
        const fs::path dir = root() / "proc" / std::to_string(pid);
        fs::create_directories(dir / "fd");
        fs::create_directories(dir / "fdinfo");
        fs::create_symlink("/dev/ptmx", dir / "fd" / "4");
        std::ofstream(dir / "fdinfo" / "4")
            << "pos:\t0\nflags:\t02\nmnt_id:\t28\nino:\t85\ntty-index:\t" << index << '\n';
    }

    void Chmod(const std::string& name, fs::perms perms) {
        fs::permissions(root() / "dev" / name, perms);
    }

    // This test's account, seen as the device owner or not.
    platform::DiscoveryContext Context(bool owner = true) const {
        platform::DiscoveryContext context;
        context.root = root();
        context.uid = owner ? ::getuid() : ::getuid() + 1000;
        context.groups = {};
        context.selfPid = 1;
        context.lockFolder = LockFolder();
        context.groupName = [](gid_t gid) {
            return gid == ::getgid() ? std::string("dialout") : std::string();
        };
        return context;
    }

  private:
    static std::string Bus(int busPort) { return "1-" + std::to_string(busPort); }

    fs::path UsbDevice(const Usb& usb, int busPort) {
        const fs::path dir =
            root() / "sys" / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / Bus(busPort);
        fs::create_directories(dir);
        std::ofstream(dir / "idVendor") << usb.vendor << '\n';
        std::ofstream(dir / "idProduct") << usb.product << '\n';
        if (!usb.manufacturer.empty())
            std::ofstream(dir / "manufacturer") << usb.manufacturer << '\n';
        if (!usb.productName.empty()) std::ofstream(dir / "product") << usb.productName << '\n';
        if (!usb.serial.empty()) std::ofstream(dir / "serial") << usb.serial << '\n';
        return dir;
    }

    void AddTty(const std::string& name, const fs::path& ttyDir, const fs::path& device) {
        fs::create_directories(ttyDir);
        std::ofstream(ttyDir / "uevent") << "MAJOR=188\nMINOR=0\nDEVNAME=" << name << '\n';
        Link(ttyDir / "device", device);
        Link(root() / "sys" / "class" / "tty" / name, ttyDir);
        fs::create_directories(root() / "dev");
        std::ofstream(root() / "dev" / name);
        fs::permissions(root() / "dev" / name, fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::group_write);
    }

    // A relative link, as sysfs has them.
    static void Link(const fs::path& link, const fs::path& target) {
        fs::create_symlink(target.lexically_relative(link.parent_path()), link);
    }

    ScratchDir scratch_;
};

}  // namespace tr8::testing

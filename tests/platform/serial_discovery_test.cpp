// Port discovery on scratch copies of a machine's sysfs, /dev and /proc trees.

#include "platform/serial_discovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace tr8::platform {
namespace {

namespace fs = std::filesystem;
using tr8::testing::ScratchDir;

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

    // A process with `device` open on descriptor 3.
    void AddProcess(pid_t pid, const std::string& comm, const std::string& device) {
        const fs::path dir = root() / "proc" / std::to_string(pid);
        fs::create_directories(dir / "fd");
        std::ofstream(dir / "comm") << comm << '\n';
        fs::create_symlink("/dev/null", dir / "fd" / "0");
        fs::create_symlink(device, dir / "fd" / "3");
    }

    void Chmod(const std::string& name, fs::perms perms) {
        fs::permissions(root() / "dev" / name, perms);
    }

    // This test's account, seen as the device owner or not.
    DiscoveryContext Context(bool owner = true) const {
        DiscoveryContext context;
        context.root = root();
        context.uid = owner ? ::getuid() : ::getuid() + 1000;
        context.groups = {};
        context.selfPid = 1;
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

const FakeMachine::Usb kFtdi{"0403", "6001", "FTDI", "FT232R USB UART", "A10KXYZ3"};
const FakeMachine::Usb kCh340{"1a86", "7523", "", "USB Serial", ""};
const FakeMachine::Usb kModem{"1546", "01a8", "u-blox AG", "u-blox GNSS receiver", ""};

TEST(SerialDiscovery, FindsEveryUsbTerminalWithWhatItSaysOfItself) {
    FakeMachine machine;
    machine.AddNonUsbTerminals();
    machine.AddUsbSerial("ttyUSB1", "ch341", kCh340, 3);
    machine.AddUsbSerial("ttyUSB0", "ftdi_sio", kFtdi, 2);
    machine.AddById("usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0", "ttyUSB0");
    machine.AddAcm("ttyACM0", kModem, 4);

    const auto ports = DiscoverSerialPorts(machine.Context());
    ASSERT_EQ(ports.size(), 3u);
    // The stable name first; the others by device name.
    EXPECT_EQ(ports[0].device, "/dev/ttyUSB0");
    EXPECT_EQ(ports[0].byId, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0");
    EXPECT_EQ(ports[0].PreferredName(), ports[0].byId);
    EXPECT_EQ(ports[0].manufacturer, "FTDI");
    EXPECT_EQ(ports[0].product, "FT232R USB UART");
    EXPECT_EQ(ports[0].serial, "A10KXYZ3");
    EXPECT_EQ(ports[0].vendorId, "0403");
    EXPECT_EQ(ports[0].productId, "6001");
    EXPECT_EQ(ports[0].driver, "ftdi_sio");

    EXPECT_EQ(ports[1].device, "/dev/ttyACM0");
    EXPECT_EQ(ports[1].driver, "cdc_acm");
    EXPECT_EQ(ports[1].manufacturer, "u-blox AG");
    EXPECT_EQ(ports[1].PreferredName(), "/dev/ttyACM0");

    EXPECT_EQ(ports[2].device, "/dev/ttyUSB1");
    EXPECT_EQ(ports[2].driver, "ch341");
    EXPECT_EQ(ports[2].serial, "");
    EXPECT_EQ(ports[2].manufacturer, "");
    EXPECT_EQ(ports[2].byId, "");
    for (const auto& port : ports) {
        EXPECT_EQ(port.access, PortAccess::Allowed) << port.device;
        EXPECT_TRUE(port.holders.empty()) << port.device;
    }
}

TEST(SerialDiscovery, NamesWithoutStableLinksAreCountedAsNumbers) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB10", "ch341", kCh340, 2);
    machine.AddUsbSerial("ttyUSB2", "ch341", kCh340, 3);
    machine.AddUsbSerial("ttyCH343USB0", "usb_ch343", kCh340, 4);
    const auto ports = DiscoverSerialPorts(machine.Context());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].device, "/dev/ttyCH343USB0");
    EXPECT_EQ(ports[1].device, "/dev/ttyUSB2");
    EXPECT_EQ(ports[2].device, "/dev/ttyUSB10");
}

TEST(SerialDiscovery, NoUsbDeviceGivesAnEmptyList) {
    FakeMachine machine;
    machine.AddNonUsbTerminals();
    EXPECT_TRUE(DiscoverSerialPorts(machine.Context()).empty());
    DiscoveryContext nowhere = machine.Context();
    nowhere.root = machine.root() / "missing";
    EXPECT_TRUE(DiscoverSerialPorts(nowhere).empty());
}

TEST(SerialDiscovery, AccessFollowsTheModeTheOwnerAndTheGroups) {
    using fs::perms;
    struct Case {
        const char* name;
        perms mode;
        bool owner;
        bool inGroup;
        bool root;
        PortAccess access;
    };
    const perms rw = perms::owner_read | perms::owner_write;
    const perms grw = perms::group_read | perms::group_write;
    const Case cases[] = {
        {"owner", rw, true, false, false, PortAccess::Allowed},
        {"group member", rw | grw, false, true, false, PortAccess::Allowed},
        {"not in the group", rw | grw, false, false, false, PortAccess::JoinGroup},
        {"group may only read", rw | perms::group_read, false, false, false,
         PortAccess::GroupHasNothing},
        {"group has nothing", rw, false, false, false, PortAccess::GroupHasNothing},
        {"member of a group that has nothing", rw, false, true, false, PortAccess::GroupHasNothing},
        {"root", perms::none, false, false, true, PortAccess::Allowed},
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        machine.AddUsbSerial("ttyUSB0", "ftdi_sio", kFtdi, 2);
        machine.Chmod("ttyUSB0", c.mode);
        DiscoveryContext context = machine.Context(c.owner);
        if (c.inGroup) context.groups = {::getgid()};
        if (c.root) context.uid = 0;
        const auto ports = DiscoverSerialPorts(context);
        ASSERT_EQ(ports.size(), 1u) << c.name;
        EXPECT_EQ(ports[0].access, c.access) << c.name;
        EXPECT_EQ(ports[0].group, "dialout") << c.name;
    }
}

TEST(SerialDiscovery, AMissingNodeIsSaidToBeMissing) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    fs::remove(machine.root() / "dev" / "ttyUSB0");
    const auto ports = DiscoverSerialPorts(machine.Context());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].access, PortAccess::Missing);
}

TEST(SerialDiscovery, HoldersAreTheAccountsOwnProgramsOrAnyForRoot) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ftdi_sio", kFtdi, 2);
    machine.AddById("usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0", "ttyUSB0");
    machine.AddProcess(4121, "tr8", "/dev/ttyUSB0");
    machine.AddProcess(733, "ModemManager", "/dev/ttyUSB0");
    machine.AddProcess(800, "bash", "/dev/pts/1");
    machine.AddProcess(1, "tr8", "/dev/ttyUSB0");  // this program itself

    const auto ports = DiscoverSerialPorts(machine.Context());
    ASSERT_EQ(ports.size(), 1u);
    ASSERT_EQ(ports[0].holders.size(), 2u);
    EXPECT_EQ(ports[0].holders[0].name, "ModemManager");
    EXPECT_EQ(ports[0].holders[0].pid, 733);
    EXPECT_EQ(ports[0].holders[1].name, "tr8");
    EXPECT_EQ(ports[0].holders[1].pid, 4121);

    // The stable name leads to the same holders.
    EXPECT_EQ(FindPortHolders(ports[0].byId, machine.Context()).size(), 2u);
    // Another account sees none of them; root sees them all.
    EXPECT_TRUE(FindPortHolders("/dev/ttyUSB0", machine.Context(false)).empty());
    DiscoveryContext root = machine.Context(false);
    root.uid = 0;
    EXPECT_EQ(FindPortHolders("/dev/ttyUSB0", root).size(), 2u);
}

TEST(SerialDiscovery, TheBrailleDriverIsFoundWhereItIsInstalled) {
    FakeMachine machine;
    EXPECT_FALSE(BrailleDriverInstalled(machine.Context()));
    fs::create_directories(machine.root() / "usr" / "bin");
    std::ofstream(machine.root() / "usr" / "bin" / "brltty");
    EXPECT_TRUE(BrailleDriverInstalled(machine.Context()));
}

}  // namespace
}  // namespace tr8::platform

// Port discovery on scratch copies of a machine's sysfs, /dev and /proc trees.

#include "platform/serial_discovery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/fake_machine.h"

namespace tr8::platform {
namespace {

namespace fs = std::filesystem;
using tr8::testing::FakeMachine;

// The five texts are read back by the tests as vendorId, productId, manufacturer, product and
// serial, in that order. The second device gives neither maker nor serial, the third no serial.
const FakeMachine::Usb kFtdi{"0403", "6001", "FTDI", "FT232R USB UART", "A10KXYZ3"};
const FakeMachine::Usb kCh340{"1a86", "7523", "", "USB Serial", ""};
const FakeMachine::Usb kModem{"1546", "01a8", "u-blox AG", "u-blox GNSS receiver", ""};

TEST(SerialDiscovery, FindsEveryUsbTerminalWithWhatItSaysOfItself) {
    FakeMachine machine;
    machine.AddNonUsbTerminals();
    // The ports are added out of order, ttyUSB1 before ttyUSB0, so the order expected below cannot
    // come from the order of adding.
    machine.AddUsbSerial("ttyUSB1", "ch341", kCh340, 3);
    machine.AddUsbSerial("ttyUSB0", "ftdi_sio", kFtdi, 2);
    // Only this port gets a link. It is what puts ttyUSB0 ahead of ttyACM0, which would come first
    // by device name.
    machine.AddById("usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0", "ttyUSB0");
    machine.AddAcm("ttyACM0", kModem, 4);

    const auto ports = DiscoverSerialPorts(machine.Context());
    // Three USB ports and no more: the other terminals of the machine must not be listed. The
    // assertion stops the test here because the lines below index the list.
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
    // Without a link, the preferred name falls back to the device's own path.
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

// Compared as plain text, ttyUSB10 would come before ttyUSB2, since '1' sorts before '2'; here the
// digits count as 10 and 2. ttyCH343USB0 is first because 'C' comes before 'U', so its numbers are
// never weighed against the others.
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
    // A root folder that does not exist must give an empty list as well, not an exception.
    nowhere.root = machine.root() / "missing";
    EXPECT_TRUE(DiscoverSerialPorts(nowhere).empty());
}

// JoinGroup is the answer only when joining would help. With mode 0660 an outsider is told to
// join; with 0640 membership would not give writing, and with 0600 it would give nothing, so both
// are GroupHasNothing, even for a member in the last case. Root is allowed with no permission bits
// at all.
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
        // Each case builds its own machine, so no mode or account carries over to the next.
        FakeMachine machine;
        machine.AddUsbSerial("ttyUSB0", "ftdi_sio", kFtdi, 2);
        machine.Chmod("ttyUSB0", c.mode);
        DiscoveryContext context = machine.Context(c.owner);
        // Membership is expressed with the test process's real group, so the scratch node has to
        // belong to that group for the "group member" case to pass.
        if (c.inGroup) context.groups = {::getgid()};
        // Root exists only in the context; the test itself may run under an ordinary account.
        if (c.root) context.uid = 0;
        const auto ports = DiscoverSerialPorts(context);
        ASSERT_EQ(ports.size(), 1u) << c.name;
        EXPECT_EQ(ports[0].access, c.access) << c.name;
        // The group's name is reported in every case, also where access does not depend on it.
        EXPECT_EQ(ports[0].group, "dialout") << c.name;
    }
}

TEST(SerialDiscovery, AMissingNodeIsSaidToBeMissing) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    // Only the node under /dev goes. The rest of the machine's description stays, so the port must
    // still be listed, marked as missing.
    fs::remove(machine.root() / "dev" / "ttyUSB0");
    const auto ports = DiscoverSerialPorts(machine.Context());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].access, PortAccess::Missing);
}

// Of the four processes, bash has another terminal open and process 1 is left out by its pid, not
// its name: 4121 is also called tr8 and still counts.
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
    // Holders come in rising pid order, 733 before 4121, although 4121 was added first.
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

// A device is known by its number, not by the name it was opened by: a program holding it through
// another name holds it; one holding another device of the same kind does not.
TEST(SerialDiscovery, HoldersAreFoundByTheDevicesNumber) {
    int masters[2] = {-1, -1};
    std::string slaves[2];
    for (int i = 0; i < 2; ++i) {
        masters[i] = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(masters[i], 0);
        ASSERT_EQ(::grantpt(masters[i]), 0);
        // The slave side cannot be opened until its master has been unlocked.
        ASSERT_EQ(::unlockpt(masters[i]), 0);
        // ptsname may reuse its buffer at the next call, so the name is copied into a string at
        // once.
        slaves[i] = ::ptsname(masters[i]);
    }
    FakeMachine machine;
    fs::create_directories(machine.root() / "dev");
    // The scratch ttyS4 leads to the first real pseudo-terminal. Process 900 opens that terminal
    // by its own name and 902 goes through ttyS4, so both hold it; 901 has the second terminal and
    // does not.
    fs::create_symlink(slaves[0], machine.root() / "dev" / "ttyS4");
    machine.AddProcessOpening(900, "minicom", slaves[0]);
    machine.AddProcessOpening(901, "screen", slaves[1]);
    machine.AddProcess(902, "cat", "/dev/ttyS4");
    const auto holders = FindPortHolders("/dev/ttyS4", machine.Context());
    ASSERT_EQ(holders.size(), 2u);
    EXPECT_EQ(holders[0].name, "minicom");
    EXPECT_EQ(holders[1].pid, 902);
    EXPECT_TRUE(FindPortHolders("/dev/ttyS5", machine.Context()).empty());
    // The masters stay open until the searches are done, since closing one hangs up its slave.
    for (const int fd : masters) ::close(fd);
}

// On a pseudo-terminal, the program holding its master side is the line's other end (a bridge
// such as socat keeps the slave side open as well); a program holding the slave alone, or the
// master of another terminal, holds the device.
TEST(SerialDiscovery, TheOtherEndOfAPseudoTerminalIsNoHolder) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    // The terminal's index is the last part of the slave's path: /dev/pts/7 gives 7.
    const unsigned index = static_cast<unsigned>(std::stoul(fs::path(slave).filename().string()));
    FakeMachine machine;
    machine.AddProcessOpening(700, "socat", slave);
    machine.AddPseudoTerminalMaster(700, index);
    machine.AddProcessOpening(701, "radiosim", "/dev/null");
    machine.AddPseudoTerminalMaster(701, index);
    machine.AddProcessOpening(702, "screen", slave);
    // Holding some master is not enough to be the other end: with index 7, this process has the
    // master of 8, so its open slave still makes it a holder.
    machine.AddPseudoTerminalMaster(702, index + 1);
    machine.AddProcessOpening(703, "cat", slave);
    fs::create_directories(machine.root() / "dev");
    fs::create_symlink(slave, machine.root() / "dev" / "ttyV0");
    const auto usage = FindPortUse("/dev/ttyV0", machine.Context());
    ASSERT_EQ(usage.holders.size(), 2u);
    // The order is by pid, not by name: screen is 702 and cat is 703.
    EXPECT_EQ(usage.holders[0].name, "screen");
    EXPECT_EQ(usage.holders[1].name, "cat");
    ::close(master);
}

// The kernel keeps 15 characters of a program's name; its command line has the rest.
TEST(SerialDiscovery, HolderNamesAreMadeWholeFromTheCommandLine) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    struct Case {
        const char* comm;
        std::vector<std::string> command;
        const char* name;
    };
    // A name cut at 15 characters is completed from the first argument whose file name begins with
    // it: "radio-programme" skips python3 and matches the script. When nothing matches, or there
    // is no command line, the short name stays.
    const std::vector<Case> cases = {
        {"ser2net-bridge-", {"/usr/local/bin/ser2net-bridge-lab", "-c", "x"}, "ser2net-bridge-lab"},
        {"ModemManager", {"/usr/sbin/ModemManager"}, "ModemManager"},
        {"radio-programme",
         {"/usr/bin/python3", "/opt/radio-programmer.py"},
         "radio-programmer.py"},
        {"cut-name-of-fif", {"/usr/bin/other"}, "cut-name-of-fif"},
        {"no-command-line", {}, "no-command-line"},
    };
    pid_t pid = 500;
    for (const auto& c : cases) {
        machine.AddProcess(++pid, c.comm, "/dev/ttyUSB0");
        if (!c.command.empty()) machine.SetCommandLine(pid, c.command);
        EXPECT_EQ(ProcessName(machine.root(), pid), c.name) << c.comm;
    }
    // The first case runs as pid 501, the lowest, so it heads the list; holders must carry the
    // completed name too.
    EXPECT_EQ(FindPortHolders("/dev/ttyUSB0", machine.Context()).front().name,
              "ser2net-bridge-lab");
}

TEST(SerialDiscovery, TheBrailleDriverIsFoundWhereItIsInstalled) {
    FakeMachine machine;
    EXPECT_FALSE(BrailleDriverInstalled(machine.Context()));
    // The folders have to be made first, because opening an output file does not create them. The
    // file itself stays empty: its presence is enough.
    fs::create_directories(machine.root() / "usr" / "bin");
    std::ofstream(machine.root() / "usr" / "bin" / "brltty");
    EXPECT_TRUE(BrailleDriverInstalled(machine.Context()));
}

}  // namespace
}  // namespace tr8::platform

// The lock files of serial devices, in a scratch copy of a machine's /dev, /proc and /run/lock.

#include "platform/port_lock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "support/fake_machine.h"

namespace tr8::platform {
namespace {

namespace fs = std::filesystem;
using tr8::testing::FakeMachine;
using tr8::testing::ReadBytes;

TEST(PortLockNames, TheBaseNameAndMinicomsFormForTheNameGivenAndTheDeviceItLeadsTo) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ftdi_sio", {"0403", "6001", "FTDI", "FT232R", "A1"}, 2);
    machine.AddById("usb-FTDI_FT232R-if00-port0", "ttyUSB0");
    struct Case {
        const char* device;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"/dev/ttyUSB0", {"LCK..ttyUSB0"}},
        {"/dev/pts/5", {"LCK..5", "LCK..pts_5"}},
        {"/tmp/bridge/ttyV0", {"LCK..ttyV0"}},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
         {"LCK..usb-FTDI_FT232R-if00-port0", "LCK..serial_by-id_usb-FTDI_FT232R-if00-port0",
          "LCK..ttyUSB0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortLockNames(c.device, machine.Context()), c.names) << c.device;
}

// Lock files as the programs of the machine leave them: this test's machine runs process 4242
// (minicom) and nothing numbered 9999; this program is process 1.
TEST(FindPortLock, ALiveProgramsLockHoldsTheDeviceAndAStaleOneIsRemoved) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ch341", {"1a86", "7523", "", "USB Serial", ""}, 2);
    machine.AddProcessOpening(4242, "minicom", "/dev/null");
    const int binaryPid = 4242;
    std::string binary(sizeof binaryPid, '\0');
    std::memcpy(binary.data(), &binaryPid, sizeof binaryPid);
    struct Case {
        const char* name;
        std::string text;  // the lock file's content
        bool held;
        pid_t pid;
        bool kept;  // the file is still there afterwards
    };
    const std::vector<Case> cases = {
        {"ten characters", "      4242\n", true, 4242, true},
        {"no padding", "4242\n", true, 4242, true},
        {"four bytes of an int", binary, true, 4242, true},
        {"being written", "", true, 0, true},
        {"not a pid", "minicom\n", true, 0, true},
        {"an ended program", "      9999\n", false, 0, false},
        {"this program", "         1\n", false, 0, true},
    };
    for (const auto& c : cases) {
        const fs::path file = machine.LockFolder() / "LCK..ttyUSB0";
        std::ofstream(file, std::ios::binary) << c.text;
        const auto lock = FindPortLock("/dev/ttyUSB0", machine.Context());
        EXPECT_EQ(lock.has_value(), c.held) << c.name;
        if (lock) {
            EXPECT_EQ(lock->pid, c.pid) << c.name;
            EXPECT_EQ(lock->file, file) << c.name;
            EXPECT_EQ(lock->name, c.pid != 0 ? "minicom" : "") << c.name;
        }
        EXPECT_EQ(fs::exists(file), c.kept) << c.name;
        fs::remove(file);
    }
    // minicom's name for a pseudo-terminal.
    std::ofstream(machine.LockFolder() / "LCK..pts_3") << "      4242\n";
    const auto pts = FindPortLock("/dev/pts/3", machine.Context());
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts->pid, 4242);
    EXPECT_FALSE(FindPortLock("/dev/pts/4", machine.Context()));
}

TEST(PortLockFiles, TakenInEveryNameWithThePidAndReleased) {
    FakeMachine machine;
    auto context = machine.Context();
    context.selfPid = 31337;
    PortLock holder;
    PortLockFiles locks;
    ASSERT_EQ(locks.Take("/dev/pts/7", context, holder), PortLockFiles::Outcome::Taken);
    ASSERT_EQ(locks.Files().size(), 2u);
    for (const char* name : {"LCK..7", "LCK..pts_7"})
        EXPECT_EQ(ReadBytes(machine.LockFolder() / name), "     31337\n") << name;
    locks.Release();
    EXPECT_TRUE(fs::is_empty(machine.LockFolder()));

    // A stale file in the way is replaced; a live program's stops the taking, and nothing is
    // kept.
    std::ofstream(machine.LockFolder() / "LCK..7") << "      9999\n";
    ASSERT_EQ(locks.Take("/dev/pts/7", context, holder), PortLockFiles::Outcome::Taken);
    EXPECT_EQ(ReadBytes(machine.LockFolder() / "LCK..7"), "     31337\n");
    locks.Release();
    machine.AddProcessOpening(4242, "minicom", "/dev/null");
    std::ofstream(machine.LockFolder() / "LCK..pts_7") << "      4242\n";
    EXPECT_EQ(locks.Take("/dev/pts/7", context, holder), PortLockFiles::Outcome::Held);
    EXPECT_EQ(holder.pid, 4242);
    EXPECT_EQ(holder.name, "minicom");
    EXPECT_TRUE(locks.Files().empty());
    EXPECT_FALSE(fs::exists(machine.LockFolder() / "LCK..7"));

    // No folder to write in: the device goes without.
    context.lockFolder = machine.root() / "nowhere";
    EXPECT_EQ(locks.Take("/dev/pts/7", context, holder), PortLockFiles::Outcome::FolderRefused);
    EXPECT_TRUE(locks.Files().empty());
}

// Bridges' pseudo-terminals reached through links of one base name in two folders: another
// program's lock of the link's name is honoured, but this program locks the devices themselves,
// so the two do not stand in each other's way.
TEST(PortLockFiles, LinksOfOneNameInTwoFoldersLockTheirOwnDevices) {
    FakeMachine machine;
    auto context = machine.Context();
    context.selfPid = 31337;
    for (const char* folder : {"a", "b"}) fs::create_directories(machine.root() / "tmp" / folder);
    fs::create_directories(machine.root() / "dev" / "pts");
    std::ofstream(machine.root() / "dev" / "pts" / "7");
    std::ofstream(machine.root() / "dev" / "pts" / "8");
    fs::create_symlink("../../dev/pts/7", machine.root() / "tmp" / "a" / "radio");
    fs::create_symlink("../../dev/pts/8", machine.root() / "tmp" / "b" / "radio");

    PortLock holder;
    PortLockFiles first;
    PortLockFiles second;
    ASSERT_EQ(first.Take("/tmp/a/radio", context, holder), PortLockFiles::Outcome::Taken);
    ASSERT_EQ(second.Take("/tmp/b/radio", context, holder), PortLockFiles::Outcome::Taken);
    EXPECT_FALSE(fs::exists(machine.LockFolder() / "LCK..radio"));
    EXPECT_TRUE(fs::exists(machine.LockFolder() / "LCK..pts_7"));
    EXPECT_TRUE(fs::exists(machine.LockFolder() / "LCK..pts_8"));
    first.Release();
    second.Release();

    machine.AddProcessOpening(4242, "minicom", "/dev/null");
    std::ofstream(machine.LockFolder() / "LCK..radio") << "      4242\n";
    const auto lock = FindPortLock("/tmp/a/radio", context);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->pid, 4242);
}

}  // namespace
}  // namespace tr8::platform

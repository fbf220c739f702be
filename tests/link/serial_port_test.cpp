/*
 * Checks how a COM port number becomes a device path, how a failed opening is classified and how
 * it is told to the user. A failure travels as a PortFailure: ExplainPortFailure adds what the
 * machine shows about it, then PortFailureText turns it into French text in code page 437, which
 * the tests convert to UTF-8 where accents matter. The first tests describe an invented machine,
 * whereas the last one uses real paths of the Linux host and fakes only the error of the opening.
 */
#include "link/serial_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/fake_machine.h"

namespace tr8::link {
namespace {

using tr8::testing::FakeMachine;

// Index 0 stands for COM 1 and index 1 for COM 2. A device named for a port wins over discovery,
// and a port without a name takes its own place in the discovered list.
TEST(ChooseDevice, TheDiscoveredPortsInTheirOrderThenTheNativePortsAndComTwoFallsBackToComOne) {
    const FakeMachine::Usb ftdi{"0403", "6001", "FTDI", "FT232R USB UART", "A1"};
    const FakeMachine::Usb ch340{"1a86", "7523", "", "USB Serial", ""};
    struct Case {
        const char* name;
        std::function<void(FakeMachine&)> setUp;
        PortDevices named;
        const char* com1;
        const char* com2;
    };
    const std::vector<Case> cases = {
        {"a stable name comes before a lower device number",
         [&](FakeMachine& m) {
             m.AddUsbSerial("ttyUSB0", "ch341", ch340, 2);
             m.AddUsbSerial("ttyUSB1", "ftdi_sio", ftdi, 3);
             // The stable name points to ttyUSB1, which therefore becomes COM 1 although ttyUSB0
             // has the lower number and was added first.
             m.AddById("usb-FTDI_FT232R_USB_UART_A1-if00-port0", "ttyUSB1");
         },
         {},
         "/dev/ttyUSB1",
         "/dev/ttyUSB0"},
        {"device names counted as numbers, any name",
         [&](FakeMachine& m) {
             // Compared as text, "ttyUSB10" would come before "ttyUSB2"; compared as numbers, 2
             // comes before 10.
             m.AddUsbSerial("ttyUSB10", "ch341", ch340, 2);
             m.AddUsbSerial("ttyUSB2", "ch341", ch340, 3);
             // These terminals must not turn up as COM 1 or COM 2.
             m.AddNonUsbTerminals();
         },
         {},
         "/dev/ttyUSB2",
         "/dev/ttyUSB10"},
        {"one adapter only",
         [&](FakeMachine& m) { m.AddAcm("ttyACM3", ch340, 2); },
         {},
         "/dev/ttyACM3",
         "/dev/ttyACM3"},
        {"nothing found", [](FakeMachine&) {}, {}, "/dev/ttyS0", "/dev/ttyS0"},
        {"devices named on the command line",
         [&](FakeMachine& m) { m.AddUsbSerial("ttyUSB0", "ch341", ch340, 2); },
         {"/dev/one", "/dev/two"},
         "/dev/one",
         "/dev/two"},
        {"only COM 1 named",
         [&](FakeMachine& m) {
             m.AddUsbSerial("ttyUSB0", "ch341", ch340, 2);
             // Naming COM 1 does not shift the discovered list: COM 2 still gets the second
             // adapter, ttyUSB1, and not the unused ttyUSB0.
             m.AddUsbSerial("ttyUSB1", "ch341", ch340, 3);
         },
         {"/dev/one", ""},
         "/dev/one",
         "/dev/ttyUSB1"},
    };
    for (const auto& c : cases) {
        FakeMachine machine;
        c.setUp(machine);
        const auto context = machine.Context();
        EXPECT_EQ(ChooseDevice(0, c.named, context), c.com1) << c.name;
        EXPECT_EQ(ChooseDevice(1, c.named, context), c.com2) << c.name;
    }
}

TEST(PortFailureText, NamesTheDeviceAndWhatToDo) {
    const auto text = [](PortError error) {
        return PortFailureText(PortFailure{error, "/dev/ttyUSB0", 0});
    };
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // text begins with the device.
    EXPECT_EQ(text(PortError::NotFound).rfind("/dev/ttyUSB0 : ", 0), 0u);
    // The fragments looked for here are plain ASCII, which reads the same in code page 437, so no
    // conversion is needed.
    EXPECT_NE(text(PortError::PermissionDenied).find("groupe dialout"), std::string::npos);
    EXPECT_NE(text(PortError::Busy).find("autre programme"), std::string::npos);
    EXPECT_NE(text(PortError::Lost).find("liaison perdue"), std::string::npos);
    // Only the parenthesis is looked for, so the test does not depend on the wording of the system
    // error inside it.
    EXPECT_NE(PortFailureText(PortFailure{PortError::Other, "/dev/x", ENODEV}).find("("),
              std::string::npos);
}

TEST(PortFailureText, SaysWhatTheMachineShowsOfTheFailure) {
    FakeMachine machine;
    const FakeMachine::Usb ch340{"1a86", "7523", "", "USB Serial", ""};
    machine.AddUsbSerial("ttyUSB0", "ch341", ch340, 2);
    machine.AddProcess(4121, "tr8", "/dev/ttyUSB0");
    // Takes the context anew at each call, after the changes made to the machine in between, and
    // without the root account set below.
    const auto explained = [&](PortError error, const char* device) {
        PortFailure failure{error, device, 0};
        ExplainPortFailure(failure, machine.Context(false));
        return platform::Cp437ToUtf8(PortFailureText(failure));
    };
    auto root = machine.Context(false);
    // The user number is the only change from the context used by explained, and it is enough for
    // the message to name tr8 and its pid.
    root.uid = 0;
    PortFailure busy{PortError::Busy, "/dev/ttyUSB0", EBUSY};
    ExplainPortFailure(busy, root);
    EXPECT_EQ(platform::Cp437ToUtf8(PortFailureText(busy)),
              "/dev/ttyUSB0 : port occupé par tr8 (pid 4121) ; arrêtez-le puis recommencez");
    // Nobody this account can see: the usual suspects.
    EXPECT_NE(explained(PortError::Busy, "/dev/ttyUSB0").find("gestionnaire de modem"),
              std::string::npos);

    EXPECT_EQ(explained(PortError::PermissionDenied, "/dev/ttyUSB0"),
              "/dev/ttyUSB0 : accès refusé ; ajoutez votre compte au groupe dialout (sudo usermod "
              "-aG dialout $USER) puis ouvrez une nouvelle session");
    // Once the group has no rights on the device, joining dialout would not help, so the advice
    // checked just above must give way to another explanation.
    machine.Chmod("ttyUSB0",
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_NE(explained(PortError::PermissionDenied, "/dev/ttyUSB0")
                  .find("ne donnent rien à son groupe dialout"),
              std::string::npos);

    // Exclusive mode that nobody holding the device explains, every program looked at.
    FakeMachine bridge;
    // No process is added to this machine, so the busy error has no holder to name.
    bridge.AddUsbSerial("ttyUSB0", "ch341", ch340, 2);
    PortFailure leftOver{PortError::Busy, "/dev/ttyUSB0", EBUSY};
    ExplainPortFailure(leftOver, bridge.Context());
    EXPECT_NE(platform::Cp437ToUtf8(PortFailureText(leftOver))
                  .find("port resté en mode exclusif après la fin du programme qui le tenait"),
              std::string::npos);

    PortFailure locked{PortError::Locked, "/dev/ttyUSB0", EBUSY};
    // The holder is filled in by hand and ExplainPortFailure is not called: this part checks the
    // wording alone.
    locked.holders = {{"minicom", 4242}};
    EXPECT_EQ(platform::Cp437ToUtf8(PortFailureText(locked)),
              "/dev/ttyUSB0 : port verrouillé par minicom (pid 4242) ; fermez-le puis "
              "recommencez");
    // With no holder left to name, the message falls back on the lock file.
    locked.holders.clear();
    locked.lockFile = "/run/lock/LCK..ttyUSB0";
    EXPECT_EQ(platform::Cp437ToUtf8(PortFailureText(locked)),
              "/dev/ttyUSB0 : port verrouillé par le fichier /run/lock/LCK..ttyUSB0 ; "
              "supprimez-le s'il ne sert plus");

    EXPECT_EQ(explained(PortError::NotFound, "/dev/ttyUSB9").find("brltty"), std::string::npos);
    std::filesystem::create_directories(machine.root() / "usr" / "bin");
    // The temporary stream creates an empty file and closes it at once. Its presence is the only
    // difference between the two checks, so brltty is mentioned only where it is installed.
    std::ofstream(machine.root() / "usr" / "bin" / "brltty");
    EXPECT_NE(explained(PortError::NotFound, "/dev/ttyUSB9").find("brltty"), std::string::npos);
}

// A device whose opening fails with a given error, as the system would give it.
class RefusingOps final : public platform::SerialOps {
  public:
    explicit RefusingOps(int error) : error_(error) {}
    int Open(const char*, int) override {
        // Reports failure the way POSIX open does: -1 as the result and the reason in errno.
        errno = error_;
        return -1;
    }

  private:
    int error_;
};

// "Not found" only for what is not there; a file there that is no device is no serial port,
// whatever the opening said.
TEST(DeviceLine, AFailedOpeningIsToldByWhatIsThere) {
    struct Case {
        std::string path;
        int error;
        PortError told;
    };
    // ENXIO appears with three paths and gives three answers, NotSerial, NotFound and Other, so
    // the error number alone cannot decide. The cases rely on /proc/version being a regular file
    // and /dev/null a character device.
    const std::vector<Case> cases = {
        {"/proc/version", EACCES, PortError::NotSerial},
        {"/proc/version", ENXIO, PortError::NotSerial},
        {"/nonexistent/ttyUSB0", ENOENT, PortError::NotFound},
        {"/nonexistent/ttyUSB0", ENXIO, PortError::NotFound},
        {"/dev/null", ENXIO, PortError::Other},  // a device node with nothing behind it
        {"/dev/null", EACCES, PortError::PermissionDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.error));
        // Declared before the port, so it is destroyed after the port that opens through it.
        RefusingOps ops(c.error);
        SerialPort port(DeviceLine::Fixed(c.path, ops));
        const auto failure = port.OpenPort();
        // Stops this test before an empty optional would be dereferenced below.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->error, c.told);
        EXPECT_EQ(failure->device, c.path);
    }
}

}  // namespace
}  // namespace tr8::link

// `tr8 ports` on scratch copies of a machine's sysfs, /dev and /proc.

#include "cli/ports_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/fake_machine.h"

namespace tr8::cli {
namespace {

using tr8::testing::FakeMachine;

// In order: vendor id, product id, maker, product name and serial number. An empty maker is left
// out of the line, and an empty serial is shown as "sans numéro de série".
const FakeMachine::Usb kFtdi{"0403", "6001", "FTDI", "FT232R USB UART", "A10KXYZ3"};
const FakeMachine::Usb kCh340{"1a86", "7523", "", "USB Serial", ""};
const FakeMachine::Usb kModem{"1546", "01a8", "u-blox AG", "u-blox GNSS receiver", ""};

struct Ran {
    int code;
    std::string out;
};

// Runs the command once on the fake machine and returns its exit code and output. With owner false
// the account is refused access to the ports, which brings out the advice lines.
Ran Ports(const FakeMachine& machine, bool json = false, Options options = {}, bool owner = true) {
    Arguments arguments;
    if (json) arguments.options.emplace_back("--json", "");
    std::ostringstream out;
    std::ostringstream err;
    Output io{out, err};
    const int code = RunPortsWith(options, arguments, io, machine.Context(owner));
    // Checked here so that each test using this helper also requires an empty error stream,
    // including the run that finds no port.
    EXPECT_EQ(err.str(), "");
    return {code, out.str()};
}

// A cable that can be used, one the account may not open and a modem held by another program.
void ThreeAdapters(FakeMachine& machine) {
    // The order added is not the order listed: ttyUSB1, the one with a by-id link, comes first and
    // becomes COM 1, then ttyACM0 as COM 2, and ttyUSB0 last with no COM number.
    machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    machine.AddUsbSerial("ttyUSB1", "ftdi_sio", kFtdi, 3);
    machine.AddById("usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0", "ttyUSB1");
    machine.AddAcm("ttyACM0", kModem, 4);
    machine.AddProcess(733, "ModemManager", "/dev/ttyACM0");
}

TEST(PortsCommand, OneLinePerPortWithItsAdviceAndTheComPortsMarked) {
    FakeMachine machine;
    ThreeAdapters(machine);
    // Takes the group's rights away from this one device. Joining dialout would not help there, so
    // its advice is a udev rule, while the other two ports get the usermod advice.
    machine.Chmod("ttyUSB1",
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const Ran ran = Ports(machine, false, {}, false);
    EXPECT_EQ(ran.code, 0);
    EXPECT_EQ(ran.out,
              "COM 1    /dev/ttyUSB1  FTDI FT232R USB UART, 0403:6001, n° de série A10KXYZ3, "
              "pilote ftdi_sio  accès refusé, libre\n"
              "         /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0\n"
              "         les droits du périphérique ne donnent rien à son groupe dialout ; "
              "demandez à l'administrateur une règle udev qui les lui donne\n"
              "COM 2    /dev/ttyACM0  u-blox AG u-blox GNSS receiver, 1546:01a8, sans numéro de "
              "série, pilote cdc_acm  accès refusé, libre\n"
              "         ajoutez votre compte au groupe dialout (sudo usermod -aG dialout $USER) "
              "puis ouvrez une nouvelle session\n"
              "         /dev/ttyUSB0  USB Serial, 1a86:7523, sans numéro de série, pilote ch341  "
              "accès refusé, libre\n"
              "         ajoutez votre compte au groupe dialout (sudo usermod -aG dialout $USER) "
              "puis ouvrez une nouvelle session\n");
}

TEST(PortsCommand, HoldersAndNamedPortsAreShown) {
    FakeMachine machine;
    ThreeAdapters(machine);
    Options options;
    // Named ports replace the automatic choice: COM 1 moves from ttyUSB1 to ttyUSB0. ttyS4 is not
    // among the adapters found, so COM 2 gets a line of its own instead of a mark.
    options.com1 = "/dev/ttyUSB0";
    options.com2 = "/dev/ttyS4";
    const Ran ran = Ports(machine, false, options);
    EXPECT_NE(ran.out.find("COM 1    /dev/ttyUSB0"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("accès permis, occupé par ModemManager (pid 733)\n"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("\nCOM 2 : /dev/ttyS4\n"), std::string::npos) << ran.out;

    // One adapter serves both ports.
    FakeMachine single;
    single.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    // rfind with position 0 can match only at the start, so this tests the first line of the
    // output.
    EXPECT_EQ(Ports(single).out.rfind("COM 1+2  /dev/ttyUSB0  ", 0), 0u);
}

// What an adapter and a program say of themselves comes from outside: an escape sequence in
// it reaches the terminal as "?".
TEST(PortsCommand, ControlBytesInAdapterAndProgramNamesAreShownAsQuestionMarks) {
    FakeMachine machine;
    // The maker holds two control bytes and the program name below one. The maker and product are
    // joined by a space, giving "Evil?]0;x? UART".
    machine.AddUsbSerial("ttyUSB0", "ch341", {"1a86", "7523", "Evil\x1b]0;x\x07", "UART", ""}, 2);
    machine.AddProcess(733, "spy\x1b[2J", "/dev/ttyUSB0");
    const Ran ran = Ports(machine);
    EXPECT_NE(ran.out.find("Evil?]0;x? UART, 1a86:7523"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("occupé par spy?[2J (pid 733)"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find('\x1b'), std::string::npos);
}

TEST(PortsCommand, NoPortSaysSoWithTheUsualCauses) {
    FakeMachine machine;
    // Terminals that are not USB are not listed, so the run still ends with code 1. The message
    // names /dev/ttyS0 as the port COM 1 would fall back to.
    machine.AddNonUsbTerminals();
    const Ran ran = Ports(machine);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out.rfind("aucun port série USB trouvé (COM 1 serait /dev/ttyS0).\n", 0), 0u);
    for (const char* cause : {"dmesg", "brltty", "ModemManager"})
        EXPECT_NE(ran.out.find(cause), std::string::npos) << cause;
    // brltty is named as a possible cause either way, but said to be installed only once its
    // program file exists under the machine's root.
    EXPECT_EQ(ran.out.find("installé sur cette machine"), std::string::npos);
    std::filesystem::create_directories(machine.root() / "usr" / "sbin");
    // Opening the stream creates an empty file, which is enough: the next run finds it by its
    // presence.
    std::ofstream(machine.root() / "usr" / "sbin" / "brltty");
    EXPECT_NE(Ports(machine).out.find("brltty, installé sur cette machine, s'empare"),
              std::string::npos);

    // Finding no port still gives valid JSON, with an empty list and the fallback for COM 1.
    const auto json = nlohmann::json::parse(Ports(machine, true).out);
    EXPECT_TRUE(json["ports"].empty());
    EXPECT_EQ(json["com1"], "/dev/ttyS0");
}

TEST(PortsCommand, JsonForScripts) {
    FakeMachine machine;
    ThreeAdapters(machine);
    const auto json = nlohmann::json::parse(Ports(machine, true).out);
    EXPECT_EQ(json["com1"], "/dev/ttyUSB1");
    EXPECT_EQ(json["com2"], "/dev/ttyACM0");
    // Stops the test if the count differs, since indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(json["ports"].size(), 3u);
    const auto& ftdi = json["ports"][0];
    EXPECT_EQ(ftdi["device"], "/dev/ttyUSB1");
    EXPECT_EQ(ftdi["by_id"], "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0");
    EXPECT_EQ(ftdi["serial"], "A10KXYZ3");
    EXPECT_EQ(ftdi["driver"], "ftdi_sio");
    // A list, because a single adapter can serve both COM 1 and COM 2.
    EXPECT_EQ(ftdi["com"], nlohmann::json::array({1}));
    EXPECT_EQ(ftdi["access"], "allowed");
    const auto& modem = json["ports"][1];
    EXPECT_EQ(modem["holders"][0]["name"], "ModemManager");
    EXPECT_EQ(modem["holders"][0]["pid"], 733);
    // The key is present but null, as only ttyUSB1 was given a by-id link.
    EXPECT_TRUE(json["ports"][2]["by_id"].is_null());
}

}  // namespace
}  // namespace tr8::cli

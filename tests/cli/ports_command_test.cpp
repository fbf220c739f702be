// `tr8 ports` on scratch copies of a machine's sysfs, /dev and /proc.

#include "cli/ports_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/text_layout.h"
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

const FakeMachine::Usb kPl2303{"067b", "2303", "Prolific Technology Inc.", "USB-Serial Controller",
                               ""};

// The hardware database as udev ships it, for the chips of these tests (a vendor known without
// its model, as the modem's).
constexpr const char* kHwdb =
    "# This file is part of the test machine\n"
    "\n"
    "usb:v0403*\n"
    " ID_VENDOR_FROM_DATABASE=Future Technology Devices International, Ltd\n"
    "\n"
    "usb:v0403p6001*\n"
    " ID_MODEL_FROM_DATABASE=FT232 Serial (UART) IC\n"
    "\n"
    "usb:v067B*\n"
    " ID_VENDOR_FROM_DATABASE=Prolific Technology, Inc.\n"
    "\n"
    "usb:v067Bp2303*\n"
    "usb:v067Bp2304*\n"
    " ID_MODEL_FROM_DATABASE=PL2303 Serial Port / Mobile Action MA-8910P\n"
    "\n"
    "usb:v1A86*\n"
    " ID_VENDOR_FROM_DATABASE=QinHeng Electronics\n"
    "\n"
    "usb:v1A86p7523*\n"
    " ID_MODEL_FROM_DATABASE=CH340 serial converter\n"
    "\n"
    "usb:v1546*\n"
    " ID_VENDOR_FROM_DATABASE=U-Blox AG\n";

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

// Every line of a listing fits a terminal of 80 columns.
void ExpectEightyColumns(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        EXPECT_LE(Columns(text.substr(start, end - start)), kTerminalColumns)
            << text.substr(start, end - start);
        start = end + 1;
    }
}

// The adapters of a bench: each a block of short lines, in 80 columns; two identical CH340
// without serial numbers are told apart by where they are plugged in (their stable name), and
// each chip is named as the hardware database names it.
TEST(PortsCommand, EachPortIsABlockOfShortLines) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ftdi_sio", kFtdi, 3);
    machine.AddById("usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0", "ttyUSB0");
    machine.AddByPath("pci-0000:00:14.0-usb-0:3:1.0-port0", "ttyUSB0");
    machine.AddUsbSerial("ttyUSB1", "pl2303", kPl2303, 4);
    machine.AddByPath("pci-0000:00:14.0-usb-0:4:1.0-port0", "ttyUSB1");
    machine.AddUsbSerial("ttyUSB2", "ch341", kCh340, 5);
    machine.AddByPath("pci-0000:00:14.0-usb-0:5:1.0-port0", "ttyUSB2");
    machine.AddUsbSerial("ttyUSB3", "ch341", kCh340, 6);
    machine.AddByPath("pci-0000:00:14.0-usb-0:6:1.0-port0", "ttyUSB3");
    machine.AddAcm("ttyACM0", kModem, 7);
    machine.AddProcess(733, "ModemManager", "/dev/ttyACM0");
    machine.AddHwdb("20-usb-vendor-model.hwdb", kHwdb);
    machine.Chmod("ttyUSB1",
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const Ran ran = Ports(machine, false, {}, false);
    EXPECT_EQ(ran.code, 0);
    EXPECT_EQ(ran.out,
              "COM 1    /dev/ttyUSB0\n"
              "  nom stable  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0\n"
              "  chemin      /dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0\n"
              "  adaptateur  FTDI FT232R USB UART\n"
              "  puce        Future Technology Devices International, Ltd FT232 Serial (UART)\n"
              "              IC (0403:6001)\n"
              "  n° de série A10KXYZ3\n"
              "  prise USB   1-3\n"
              "  pilote      ftdi_sio\n"
              "  accès       refusé : ajoutez votre compte au groupe dialout (sudo usermod -aG\n"
              "              dialout $USER) puis ouvrez une nouvelle session\n"
              "  état        inconnu (les programmes des autres comptes ne se voient pas)\n"
              "\n"
              "COM 2    /dev/ttyACM0\n"
              "  adaptateur  u-blox AG u-blox GNSS receiver\n"
              "  puce        U-Blox AG (1546:01a8)\n"
              "  n° de série aucun\n"
              "  prise USB   1-7\n"
              "  pilote      cdc_acm\n"
              "  accès       refusé : ajoutez votre compte au groupe dialout (sudo usermod -aG\n"
              "              dialout $USER) puis ouvrez une nouvelle session\n"
              "  état        inconnu (les programmes des autres comptes ne se voient pas)\n"
              "\n"
              "         /dev/ttyUSB1\n"
              "  chemin      /dev/serial/by-path/pci-0000:00:14.0-usb-0:4:1.0-port0\n"
              "  adaptateur  Prolific Technology Inc. USB-Serial Controller\n"
              "  puce        Prolific Technology, Inc. PL2303 Serial Port / Mobile Action\n"
              "              MA-8910P (067b:2303)\n"
              "  n° de série aucun\n"
              "  prise USB   1-4\n"
              "  pilote      pl2303\n"
              "  accès       refusé : les droits du périphérique ne donnent rien à son groupe\n"
              "              dialout ; demandez à l'administrateur une règle udev qui les lui\n"
              "              donne\n"
              "  état        inconnu (les programmes des autres comptes ne se voient pas)\n"
              "\n"
              "         /dev/ttyUSB2\n"
              "  nom stable  /dev/serial/by-path/pci-0000:00:14.0-usb-0:5:1.0-port0\n"
              "  adaptateur  USB Serial\n"
              "  puce        QinHeng Electronics CH340 serial converter (1a86:7523)\n"
              "  n° de série aucun\n"
              "  prise USB   1-5\n"
              "  pilote      ch341\n"
              "  accès       refusé : ajoutez votre compte au groupe dialout (sudo usermod -aG\n"
              "              dialout $USER) puis ouvrez une nouvelle session\n"
              "  état        inconnu (les programmes des autres comptes ne se voient pas)\n"
              "\n"
              "         /dev/ttyUSB3\n"
              "  nom stable  /dev/serial/by-path/pci-0000:00:14.0-usb-0:6:1.0-port0\n"
              "  adaptateur  USB Serial\n"
              "  puce        QinHeng Electronics CH340 serial converter (1a86:7523)\n"
              "  n° de série aucun\n"
              "  prise USB   1-6\n"
              "  pilote      ch341\n"
              "  accès       refusé : ajoutez votre compte au groupe dialout (sudo usermod -aG\n"
              "              dialout $USER) puis ouvrez une nouvelle session\n"
              "  état        inconnu (les programmes des autres comptes ne se voient pas)\n");
    ExpectEightyColumns(ran.out);

    // Without the database, the chip is its numbers.
    FakeMachine bare;
    bare.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    EXPECT_NE(Ports(bare).out.find("\n  puce        1a86:7523\n"), std::string::npos);
}

// Two identical CH340 without serial numbers: udev gives both one by-id name, whose link leads to
// the last plugged. That name is no stable name: each is known by where it is plugged in, the
// listing warns where the link leads, and COM 1 is the first by device name whichever the link
// leads to. A name too long to sit beside its label stays whole on the line below.
TEST(PortsCommand, AByIdNameTwoAdaptersShareIsNoStableName) {
    const std::string byId =
        "usb-1a86_USB2.0-Serial_Controller_of_a_bench_with_a_long_name-if00-port0";
    for (const std::string linked : {"ttyUSB0", "ttyUSB1"}) {
        SCOPED_TRACE(linked);
        FakeMachine machine;
        machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
        machine.AddByPath("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB0");
        machine.AddUsbSerial("ttyUSB1", "ch341", kCh340, 3);
        machine.AddByPath("pci-0000:00:14.0-usb-0:3:1.0-port0", "ttyUSB1");
        machine.AddById(byId, linked);
        const Ran ran = Ports(machine);
        EXPECT_EQ(ran.code, 0);
        const std::string first = ran.out.substr(0, ran.out.find("\n\n"));
        EXPECT_TRUE(
            first.starts_with("COM 1    /dev/ttyUSB0\n"
                              "  nom stable  /dev/serial/by-path/"
                              "pci-0000:00:14.0-usb-0:2:1.0-port0\n"))
            << ran.out;
        const std::string block = linked == "ttyUSB0" ? first : ran.out.substr(first.size());
        EXPECT_NE(block.find("\n  by-id\n    /dev/serial/by-id/" + byId +
                             "\n  attention   un "
                             "adaptateur identique"),
                  std::string::npos)
            << ran.out;
        const auto json = nlohmann::json::parse(Ports(machine, true).out);
        EXPECT_EQ(json["com1"], "/dev/ttyUSB0");
        for (const auto& port : json["ports"]) EXPECT_EQ(port["by_id_shared"], true);
    }

    // One such adapter alone: its by-id name is its own.
    FakeMachine alone;
    alone.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    alone.AddById(byId, "ttyUSB0");
    const Ran ran = Ports(alone);
    EXPECT_NE(ran.out.find("\n  nom stable\n    /dev/serial/by-id/" + byId + "\n"),
              std::string::npos)
        << ran.out;
    EXPECT_EQ(ran.out.find("attention"), std::string::npos) << ran.out;
}

// The database's own rules: a record matches by any of its patterns, a later file wins, and a
// file of /etc replaces the system's file of that name.
TEST(PortsCommand, TheChipIsNamedAsTheHardwareDatabaseSays) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "pl2303", {"067b", "2304", "", "", ""}, 2);
    machine.AddHwdb("20-usb-vendor-model.hwdb", kHwdb);
    EXPECT_NE(Ports(machine).out.find("  puce        Prolific Technology, Inc. PL2303 Serial "
                                      "Port / Mobile Action\n              MA-8910P (067b:2304)\n"),
              std::string::npos)
        << Ports(machine).out;
    machine.AddHwdb("60-local.hwdb", "usb:v067Bp2304*\n ID_MODEL_FROM_DATABASE=Banc\x1b[2J 3\n");
    EXPECT_NE(Ports(machine).out.find("Prolific Technology, Inc. Banc?[2J 3 (067b:2304)"),
              std::string::npos)
        << Ports(machine).out;
    machine.AddHwdb("20-usb-vendor-model.hwdb", "usb:v067B*\n ID_VENDOR_FROM_DATABASE=Local\n",
                    true);
    EXPECT_NE(Ports(machine).out.find("  puce        Local Banc?[2J 3 (067b:2304)"),
              std::string::npos)
        << Ports(machine).out;
}

// Who holds a port, as far as this account can know: its own programs by name, a lock of a
// program it cannot see, nothing when it could look at every program; else it cannot be known.
TEST(PortsCommand, TheStateOfAPortIsWhatTheAccountCanKnow) {
    struct Case {
        const char* name;
        bool owner;  // the account owns the programs of the machine
        bool locked;
        const char* state;
    };
    const Case cases[] = {
        {"own program", true, false, "occupé par picocom (pid 812)"},
        {"nobody, every program seen", true, false, "libre"},
        {"a lock of a program of another account", false, true, "occupé (processus invisible)"},
        {"programs of another account", false, false,
         "inconnu (les programmes des autres comptes ne se voient pas)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine machine;
        machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
        if (std::string(c.name) == "own program")
            machine.AddProcess(812, "picocom", "/dev/ttyUSB0");
        else
            machine.AddProcess(900, "bash", "/dev/null");
        if (c.locked) machine.AddLock(4242, "ttyUSB0");
        const Ran ran = Ports(machine, false, {}, c.owner);
        EXPECT_NE(ran.out.find(std::string("\n  état        ") + c.state + "\n"), std::string::npos)
            << ran.out;
    }
}

// A member of the device's group whose session began before is told to log in again, not to
// join the group once more.
TEST(PortsCommand, AMemberWhoseSessionPredatesTheGroupIsToldToLogInAgain) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    platform::DiscoveryContext context = machine.Context(false);
    context.listedInGroup = [](gid_t gid) { return gid == ::getgid(); };
    Arguments arguments;
    std::ostringstream out;
    std::ostringstream err;
    Output io{out, err};
    EXPECT_EQ(RunPortsWith({}, arguments, io, context), 0);
    EXPECT_NE(
        out.str().find("  accès       refusé : votre compte est dans le groupe dialout, mais "
                       "pas cette\n              session, ouverte avant : reconnectez-vous\n"),
        std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("usermod"), std::string::npos);
}

TEST(PortsCommand, HoldersAndNamedPortsAreShown) {
    FakeMachine machine;
    ThreeAdapters(machine);
    Options options;
    options.com1 = "/dev/ttyUSB0";
    options.com2 = "/dev/ttyS4";
    const Ran ran = Ports(machine, false, options);
    EXPECT_NE(ran.out.find("COM 1    /dev/ttyUSB0\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("  état        occupé par ModemManager (pid 733)\n"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("\nCOM 2 : /dev/ttyS4\n"), std::string::npos) << ran.out;

    // One adapter serves both ports.
    FakeMachine single;
    single.AddUsbSerial("ttyUSB0", "ch341", kCh340, 2);
    EXPECT_EQ(Ports(single).out.rfind("COM 1+2  /dev/ttyUSB0\n", 0), 0u);
}

// What an adapter, a program and the database say of themselves comes from outside: an escape
// sequence or a character that turns the text around reaches the terminal as "?".
TEST(PortsCommand, ControlBytesInAdapterAndProgramNamesAreShownAsQuestionMarks) {
    FakeMachine machine;
    machine.AddUsbSerial("ttyUSB0", "ch341",
                         {"1a86", "7523", "Evil\x1b]0;x\x07", "UART\xE2\x80\xAEtxet",
                          "S\x9b"
                          "1"},
                         2);
    machine.AddProcess(733, "spy\x1b[2J", "/dev/ttyUSB0");
    const Ran ran = Ports(machine);
    EXPECT_NE(ran.out.find("  adaptateur  Evil?]0;x? UART?txet\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("  n° de série S?1\n"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("occupé par spy?[2J (pid 733)"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(ran.out.find("\xE2\x80\xAE"), std::string::npos);
}

TEST(PortsCommand, NoPortSaysSoWithTheUsualCauses) {
    FakeMachine machine;
    machine.AddNonUsbTerminals();
    const Ran ran = Ports(machine);
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.out.rfind("aucun port série USB trouvé (COM 1 serait /dev/ttyS0).\n", 0), 0u);
    for (const char* cause : {"dmesg", "brltty", "ModemManager"})
        EXPECT_NE(ran.out.find(cause), std::string::npos) << cause;
    EXPECT_EQ(ran.out.find("installé sur cette machine"), std::string::npos);
    std::filesystem::create_directories(machine.root() / "usr" / "sbin");
    std::ofstream(machine.root() / "usr" / "sbin" / "brltty");
    std::string installed = Ports(machine).out;
    ExpectEightyColumns(installed);
    std::replace(installed.begin(), installed.end(), '\n', ' ');
    EXPECT_NE(installed.find("brltty, installé sur cette machine, s'empare"), std::string::npos);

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
    ASSERT_EQ(json["ports"].size(), 3u);
    const auto& ftdi = json["ports"][0];
    EXPECT_EQ(ftdi["device"], "/dev/ttyUSB1");
    EXPECT_EQ(ftdi["by_id"], "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0");
    EXPECT_EQ(ftdi["serial"], "A10KXYZ3");
    EXPECT_EQ(ftdi["driver"], "ftdi_sio");
    EXPECT_EQ(ftdi["com"], nlohmann::json::array({1}));
    EXPECT_EQ(ftdi["access"], "allowed");
    const auto& modem = json["ports"][1];
    EXPECT_EQ(modem["holders"][0]["name"], "ModemManager");
    EXPECT_EQ(modem["holders"][0]["pid"], 733);
    EXPECT_TRUE(json["ports"][2]["by_id"].is_null());
    EXPECT_TRUE(json["ports"][2]["by_path"].is_null());
    EXPECT_EQ(json["ports"][2]["location"], "1-2");
    EXPECT_EQ(modem["use"], "held");
    EXPECT_EQ(ftdi["use"], "free");
    EXPECT_EQ(ftdi["chip_model"], "");

    machine.AddByPath("pci-0000:00:14.0-usb-0:2:1.0-port0", "ttyUSB0");
    machine.AddHwdb("20-usb-vendor-model.hwdb", kHwdb);
    const auto named = nlohmann::json::parse(Ports(machine, true).out);
    EXPECT_EQ(named["ports"][2]["by_path"],
              "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0");
    EXPECT_EQ(named["ports"][2]["chip_vendor"], "QinHeng Electronics");
    EXPECT_EQ(named["ports"][2]["chip_model"], "CH340 serial converter");
}

}  // namespace
}  // namespace tr8::cli

// The radio link over a real terminal device: the serial device layer, its reader thread and the
// exchange, against the simulated radio on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <thread>
#include <vector>

#include "link/network_line.h"
#include "link/radio_exchange.h"
#include "platform/cp437.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/holding_process.h"
#include "support/link_host.h"
#include "support/random_images.h"
#include "support/serial_ops.h"

namespace tr8::link {
namespace {

using radiosim::PtyRadio;
using radiosim::RadioSim;
using radiosim::SimFaults;

// Joins the simulated radio, its pseudo-terminal, the serial port and the exchange into one chain.
// The members are declared in the order they depend on each other: pty is built on radio, and
// exchange is given references to port, clock, keys and view. The ops passed in must outlive the
// rig.
struct PtyRig {
    explicit PtyRig(SimFaults faults = {}, platform::SerialOps& ops = platform::SystemSerialOps())
        : radio(faults), pty(radio) {
        // Start returns an empty string on success. A constructor cannot use the ASSERT macros, so
        // a failure is thrown and ends the test there.
        const std::string error = pty.Start();
        if (!error.empty()) throw std::runtime_error(error);
        port = std::make_unique<SerialPort>(DeviceLine::Fixed(pty.SlavePath(), ops));
        // The clock can ask whether the radio has caught up with the port's byte counts, which
        // ties waiting to the traffic and not to elapsed time. The lambda captures this and reads
        // port at the time of the call, so the rig must not move.
        clock = std::make_unique<testing::SettlingLinkClock>(
            [this] { return pty.Settled(port->BytesSent(), port->BytesDelivered()); });
        exchange = std::make_unique<RadioExchange>(*port, *clock, keys, view);
    }
    // Takes the chain down from the user's end: the exchange refers to the port, and the port is
    // let go while its terminal still exists. After port.reset() the clock's lambda has no port to
    // read, so the clock must not be used any more.
    ~PtyRig() {
        exchange.reset();
        port.reset();
        pty.Stop();
    }
    // Waits until the radio has taken and answered everything sent to it.
    void Settle() {
        while (!pty.Settled(port->BytesSent(), port->BytesDelivered())) std::this_thread::yield();
    }
    // Settles first, since a line just written may not have reached the radio yet. The lambda
    // returns by value, so the caller gets a copy and not a view of statistics the simulator goes
    // on changing.
    std::vector<std::string> Lines() {
        Settle();
        return pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
    }
    std::size_t LineCount() {
        Settle();
        return pty.WithRadio([](RadioSim& r) { return r.Stats().lines.size(); });
    }

    RadioSim radio;
    PtyRadio pty;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<testing::SettlingLinkClock> clock;
    testing::ScriptedKeys keys;
    testing::CountingView view;
    std::unique_ptr<RadioExchange> exchange;
};

RadioImage Pattern(std::uint16_t seed) {
    return tr8::testing::PatternImage(seed);
}

TEST(PtyLink, ConnectProgramReadBackAndVerify) {
    for (const bool noise : {false, true}) {
        SimFaults faults;
        faults.noise = noise;
        faults.ignoreGreetings = 2;
        PtyRig rig(faults);
        const RadioImage image = Pattern(0xC0DE);

        ASSERT_TRUE(rig.exchange->ConnectRadio().Ok());
        const LinkResult programmed = rig.exchange->ProgramRadio(image);
        ASSERT_TRUE(programmed.Ok()) << programmed.detail;
        // The radio's memory is the reference from here on, not the image: words from
        // kProgrammedWords on are not sent and stay FFFFh. The read below must therefore equal
        // memory, while VerifyRadio must still call the image equal.
        const RadioImage memory = rig.pty.WithRadio([](RadioSim& r) { return r.Memory(); });
        for (std::size_t w = 0; w < kImageWords; ++w)
            ASSERT_EQ(memory[w], w < kProgrammedWords ? image[w] : 0xFFFF) << w;

        const auto lines = rig.Lines();
        // Two ignored greetings make three sent, at indexes 0 to 2. PROG is at 3, the 158 records
        // at 4 to 161 and the end line at 162.
        ASSERT_EQ(lines.size(), 3 + 1 + 158 + 1u);
        EXPECT_EQ(lines[0], "S0tr8 V2.xx");
        EXPECT_EQ(lines[3], "S0PROG");
        // The last of 158 records of 8 words starts at word 157 * 8 = 1256. DataRecord ends in a
        // character that the radio's log does not keep, so it is dropped before comparing.
        std::string last = DataRecord(image, 1256);
        last.pop_back();
        EXPECT_EQ(lines[161], last);
        // S1 is a data record and 13h its count of 19 bytes: two of address, 16 of data and one of
        // checksum. Word 1256 is byte 9D0h of the image, so address B7D0h puts the image's start
        // at AE00h.
        EXPECT_EQ(lines[161].substr(0, 8), "S113B7D0");
        EXPECT_EQ(lines[162], "S9FIN");

        RadioImage back{};
        const LinkResult read = rig.exchange->ReadRadio(back);
        ASSERT_TRUE(read.Ok()) << read.detail;
        EXPECT_EQ(back, memory);
        EXPECT_EQ(rig.exchange->VerifyRadio(image).outcome, VerifyOutcome::Equal);
    }
}

TEST(PtyLink, EachLineIsOneWriteAndOneDrainAndTheDeviceIsSetUpOncePerOpening) {
    // A pseudo-terminal refuses low latency and has no modem lines; a USB serial driver takes
    // both.
    for (const bool usbDriver : {false, true}) {
        const bool driverTakesLowLatency = usbDriver;
        // Declared before the rig, which keeps using it through the port until the rig is
        // destroyed.
        testing::CountingSerialOps ops;
        ops.driverTakesLowLatency = usbDriver;
        ops.driverHasModemLines = usbDriver;
        SimFaults faults;
        faults.ignoreGreetings = 2;
        const auto rig = std::make_unique<PtyRig>(faults, ops);
        ASSERT_TRUE(rig->exchange->ConnectRadio().Ok());
        ASSERT_TRUE(rig->exchange->ProgramRadio(Pattern(7)).Ok());
        RadioImage back{};
        ASSERT_TRUE(rig->exchange->ReadRadio(back).Ok());
        EXPECT_EQ(ops.lowLatency, driverTakesLowLatency);

        // 3 greetings, PROG, 158 records, FIN, LECTURE and an OK for each of 160 records.
        const int lines = static_cast<int>(rig->LineCount());
        // The sum is 324 lines, so 324 writes and 324 drains are expected. With modem lines that
        // makes 2 + 2 * 324 = 650 changes; without them, the one refused attempt at DTR.
        ASSERT_EQ(lines, 3 + 1 + 158 + 1 + 1 + 160);
        const auto open = ops.Taken();
        EXPECT_EQ(open.opens, 1);
        EXPECT_EQ(open.writes, lines);
        EXPECT_EQ(open.drains, lines);
        // Connecting, programming and reading share one opening: a port reopened or set up again
        // between them would raise this count and the number of opens.
        EXPECT_EQ(open.settingsApplied, 1);
        // DTR up and RTS down at opening, then RTS up and down around each line; a device that
        // refuses DTR is never asked for RTS.
        EXPECT_EQ(open.modemLineChanges, usbDriver ? 2 + 2 * lines : 1);
        EXPECT_EQ(open.exclusiveSet, 1);
        // Asked of every device; a device that refuses to tell its flags is left alone.
        EXPECT_EQ(open.lowLatencyAsked, 1);
        EXPECT_EQ(open.lowLatencyOn, driverTakesLowLatency ? 1 : 0);

        rig->port->ClosePort();
        // The counts run on from the opening and are not reset by Taken. Settings go from 1 to 2,
        // and modem line changes from 650 to 652 with the USB driver but stay at 1 on the
        // pseudo-terminal.
        const auto closed = ops.Taken();
        EXPECT_EQ(closed.closes, 1);
        EXPECT_EQ(closed.settingsApplied, 2);  // the settings found put back
        EXPECT_EQ(closed.modemLineChanges, open.modemLineChanges + (usbDriver ? 2 : 0));
        EXPECT_EQ(closed.exclusiveCleared, 1);
        // The flag is put back only where it was changed.
        EXPECT_EQ(closed.lowLatencyOff, driverTakesLowLatency ? 1 : 0);
        EXPECT_FALSE(ops.lowLatency);
    }
}

TEST(PtyLink, SilentRadioKeepsTheGreetingGoingUntilEscAndRefusesProg) {
    SimFaults faults;
    faults.silent = true;
    PtyRig rig(faults);
    // Esc is held back until three lines have reached the radio, so the test depends on the
    // traffic and not on how fast the machine runs.
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 3; });
    EXPECT_EQ(rig.exchange->ConnectRadio().status, LinkStatus::Abandoned);
    EXPECT_EQ(rig.LineCount(), 4u);
    EXPECT_EQ(rig.exchange->ProgramRadio(Pattern(1)).status, LinkStatus::Refused);
    // No record, but the end line, in case the radio accepted after all.
    const std::vector<std::string> lines = rig.Lines();
    // The log still holds the lines of the abandoned connection, so only its last two entries
    // belong to ProgramRadio.
    const std::vector<std::string> last(lines.end() - 2, lines.end());
    EXPECT_EQ(last, (std::vector<std::string>{"S0PROG", "S9FIN"}));
}

TEST(PtyLink, ABadChecksumEndsTheReadWithNook) {
    SimFaults faults;
    // Records are numbered from zero here: 0 to 3 arrive whole, which gives the 4 * 8 = 32 words
    // counted below, and the fifth is the damaged one.
    faults.badChecksumRecord = 4;
    PtyRig rig(faults);
    RadioImage image{};
    EXPECT_EQ(rig.exchange->ReadRadio(image).status, LinkStatus::BadRecord);
    EXPECT_EQ(rig.Lines().back(), "S0NOOK");
    EXPECT_EQ(rig.exchange->ReceivedWords().count(), 32u);
}

TEST(PtyLink, ADeviceThatGoesAwayEndsTheReadAsALostLine) {
    SimFaults faults;
    faults.silentFromRecord = 5;
    PtyRig rig(faults);
    // Once the radio has fallen silent, the cable is pulled.
    rig.clock->whenSettled = [&] {
        // The cable can be pulled only once; later calls return false because nothing more will
        // happen. After Stop the loop waits until the port itself has noticed the loss, so the
        // exchange cannot go on waiting as if the line were still there. The rig's destructor
        // calls Stop again, so Stop must bear a second call.
        if (rig.port->Lost()) return false;
        rig.pty.Stop();
        while (!rig.port->Lost()) std::this_thread::yield();
        return true;
    };
    RadioImage image{};
    const LinkResult result = rig.exchange->ReadRadio(image);
    EXPECT_EQ(result.status, LinkStatus::PortFailure);
    ASSERT_TRUE(result.port);
    EXPECT_EQ(result.port->error, PortError::Lost);
    EXPECT_NE(result.detail.find(rig.pty.SlavePath()), std::string::npos) << result.detail;
}

TEST(PtyLink, DeviceThatCannotBeOpenedIsNamedWithWhatToDo) {
    // The port is not opened here: ConnectRadio does it and has to turn the failure into a result
    // whose detail names both the device and the option to change.
    SerialPort port(DeviceLine::Fixed("/nonexistent/ttyUSB9"));
    testing::VirtualLinkClock clock;
    testing::ScriptedKeys keys;
    testing::CountingView view;
    RadioExchange exchange(port, clock, keys, view);
    const LinkResult result = exchange.ConnectRadio();
    EXPECT_EQ(result.status, LinkStatus::PortFailure);
    ASSERT_TRUE(result.port);
    EXPECT_EQ(result.port->error, PortError::NotFound);
    EXPECT_NE(result.detail.find("/nonexistent/ttyUSB9"), std::string::npos);
    EXPECT_NE(result.detail.find("--com1"), std::string::npos);
}

TEST(PtyLink, ThePortIsHeldExclusivelyAndItsSettingsPutBack) {
    RadioSim radio;
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    // This second descriptor lets the test watch the device's settings from outside the port. It
    // is opened first because exclusive mode would turn away a later open, and O_NOCTTY keeps the
    // terminal from becoming the test's controlling terminal.
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios cooked{};
    ASSERT_EQ(::tcgetattr(fd, &cooked), 0);
    // Line editing, echo, CR translation and 1200 baud all differ from what the link sets, so both
    // the change and the restoration can be seen.
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_iflag |= ICRNL;
    ::cfsetispeed(&cooked, B1200);
    ::cfsetospeed(&cooked, B1200);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &cooked), 0);
    // tcsetattr reports success even if only some of the changes were made, so the settings are
    // read back to compare against what the device really holds.
    ASSERT_EQ(::tcgetattr(fd, &cooked), 0);

    {
        // The port lives only in this block: leaving it destroys the port without a call to
        // ClosePort, and that alone must put the settings back.
        SerialPort port(DeviceLine::Fixed(pty.SlavePath()));
        ASSERT_FALSE(port.OpenPort());
        termios open{};
        ASSERT_EQ(::tcgetattr(fd, &open), 0);
        EXPECT_EQ(::cfgetospeed(&open), B9600);
        EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(open.c_iflag & (IXON | IXOFF | ICRNL), 0u);
        // Opening again applies the settings again and keeps the one device.
        ASSERT_FALSE(port.OpenPort());

        SerialPort other(DeviceLine::Fixed(pty.SlavePath()));
        const auto failure = other.OpenPort();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->error, PortError::Busy);
        EXPECT_NE(PortFailureText(*failure).find("autre programme"), std::string::npos);
    }
    termios after{};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_EQ(after.c_iflag, cooked.c_iflag);
    EXPECT_EQ(after.c_cflag, cooked.c_cflag);
    EXPECT_EQ(::cfgetospeed(&after), B1200);
    ::close(fd);
}

// A device another program holds (its lock file, its exclusive mode, or simply open) is refused
// before any of its settings changes: that program's line stays at its own speed, its modem
// lines and its driver's flags untouched.
TEST(PtyLink, ARefusedDeviceIsLeftExactlyAsItWas) {
    // TR8_LOCK_DIR must be set for the test run, since a path cannot be built from a null pointer.
    // It must be the folder the port itself looks in, or the locked case would not be refused.
    const auto lockFolder = std::filesystem::path(std::getenv("TR8_LOCK_DIR"));
    struct Case {
        const char* name;
        testing::HoldingProcess::How how;
        bool lockFile;
        PortError error;
        int opens;
    };
    // The lock file is looked at before the device is touched, hence no open at all in that case.
    // The other two holders are only found by trying to open the device, which counts as one.
    const std::vector<Case> cases = {
        {"open at 115200", {.speed = B115200}, false, PortError::InUse, 1},
        {"exclusive at 115200", {.speed = B115200, .exclusive = true}, false, PortError::Busy, 1},
        {"locked at 115200", {.speed = B115200}, true, PortError::Locked, 0},
    };
    for (const auto& c : cases) {
        RadioSim radio;
        PtyRadio pty(radio);
        ASSERT_EQ(pty.Start(), "");
        testing::HoldingProcess other(pty.SlavePath(), c.how);
        ASSERT_TRUE(other.Holds()) << c.name;
        // The lock is named after the last part of the path, so /dev/pts/5 gives LCK..5. The
        // holder's process number is written right-aligned in ten characters: 4711 follows six
        // spaces.
        const auto lockFile =
            lockFolder / ("LCK.." + std::filesystem::path(pty.SlavePath()).filename().string());
        if (c.lockFile) std::ofstream(lockFile) << std::setw(10) << other.Pid() << '\n';
        termios before{};
        // The settings are read through the pty, because a descriptor opened by the test could be
        // refused in the exclusive case.
        ASSERT_TRUE(pty.DeviceSettings(before));

        testing::CountingSerialOps ops;
        // The driver would accept both features, so the zero counts below mean they were not
        // tried, not that the device lacks them.
        ops.driverTakesLowLatency = true;
        ops.driverHasModemLines = true;
        SerialPort port(DeviceLine::Fixed(pty.SlavePath(), ops));
        const auto failure = port.OpenPort();
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->error, c.error) << c.name;
        ASSERT_EQ(failure->holders.size(), 1u) << c.name;
        EXPECT_EQ(failure->holders[0].pid, other.Pid()) << c.name;
        const auto taken = ops.Taken();
        EXPECT_EQ(taken.opens, c.opens) << c.name;
        EXPECT_EQ(taken.settingsApplied, 0) << c.name;
        EXPECT_EQ(taken.modemLineChanges, 0) << c.name;
        EXPECT_EQ(taken.lowLatencyAsked + taken.lowLatencyOn, 0) << c.name;
        // Exclusive mode may be taken for a moment while the device is checked, so the counts must
        // match but need not be zero.
        EXPECT_EQ(taken.exclusiveSet, taken.exclusiveCleared) << c.name;
        EXPECT_EQ(taken.writes, 0) << c.name;
        termios after{};
        ASSERT_TRUE(pty.DeviceSettings(after));
        EXPECT_EQ(::cfgetospeed(&after), B115200) << c.name;
        EXPECT_EQ(after.c_cflag, before.c_cflag) << c.name;
        EXPECT_EQ(after.c_lflag, before.c_lflag) << c.name;
        // Does nothing where no lock was written. A lock left behind would block a later
        // pseudo-terminal that is given the same name.
        std::filesystem::remove(lockFile);
    }
}

TEST(PtyLink, TheEmergencyRestorePutsTheOpenDeviceBack) {
    RadioSim radio;
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios cooked{};
    ASSERT_EQ(::tcgetattr(fd, &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &cooked), 0);

    platform::SerialDevice device;
    ASSERT_FALSE(device.Open(pty.SlavePath()));
    const auto lockFile = std::filesystem::path(std::getenv("TR8_LOCK_DIR")) /
                          ("LCK.." + std::filesystem::path(pty.SlavePath()).filename().string());
    EXPECT_TRUE(std::filesystem::exists(lockFile));
    termios now{};
    ASSERT_EQ(::tcgetattr(fd, &now), 0);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
    // What a second terminating signal runs, with the device still open.
    platform::SerialEmergencyRestore();
    ASSERT_EQ(::tcgetattr(fd, &now), 0);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_FALSE(std::filesystem::exists(lockFile));
    device.Close();
    // Once closed, the device is no longer the emergency restore's business.
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // ICANON is switched off by hand because the saved settings have it on: if the closed device
    // were still registered, the next restore would switch it on again.
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &now), 0);
    platform::SerialEmergencyRestore();
    ASSERT_EQ(::tcgetattr(fd, &now), 0);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
    ::close(fd);
}

TEST(PtyLink, TheEmergencyRestorePutsEveryDeviceOpenAtOnceBack) {
    // With three devices, the one closed has a neighbour on either side, so a restore that stopped
    // at the gap or lost the device after it would show.
    constexpr std::size_t kDevices = 3;
    // A deque does not move its elements as it grows, so the ptys can keep referring to their
    // radios, and types that cannot be moved can be held. The devices are declared last and so are
    // destroyed first.
    std::deque<RadioSim> radios(kDevices);
    std::deque<PtyRadio> ptys;
    std::vector<int> fds;
    std::deque<platform::SerialDevice> devices(kDevices);
    for (std::size_t i = 0; i < kDevices; ++i) {
        ptys.emplace_back(radios[i]);
        ASSERT_EQ(ptys[i].Start(), "");
        fds.push_back(::open(ptys[i].SlavePath().c_str(), O_RDWR | O_NOCTTY));
        ASSERT_GE(fds[i], 0);
        termios cooked{};
        ASSERT_EQ(::tcgetattr(fds[i], &cooked), 0);
        cooked.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(::tcsetattr(fds[i], TCSANOW, &cooked), 0);
        ASSERT_FALSE(devices[i].Open(ptys[i].SlavePath()));
    }
    // The middle one closed by itself: the others are still the emergency restore's business.
    devices[1].Close();
    termios raw{};
    ASSERT_EQ(::tcgetattr(fds[1], &raw), 0);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    ASSERT_EQ(::tcsetattr(fds[1], TCSANOW, &raw), 0);
    platform::SerialEmergencyRestore();
    for (std::size_t i = 0; i < kDevices; ++i) {
        termios now{};
        ASSERT_EQ(::tcgetattr(fds[i], &now), 0);
        // Devices 0 and 2 must have ICANON back on. Device 1 must still have it off, as the test
        // left it after closing.
        EXPECT_EQ((now.c_lflag & ICANON) != 0, i != 1) << i;
        ::close(fds[i]);
    }
}

// The interactive tool's COM line tells what its device's opening met, as a named device does,
// also when the other COM port is on the network.
TEST(PtyLink, TheComLineTellsWhatTheOpeningMet) {
    RadioSim radio;
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    auto context = platform::ThisAccount();
    // This folder is not created, so no lock file can be written. That must not stop the opening:
    // OpenPort succeeds and leaves one note.
    context.lockFolder = std::filesystem::path(std::getenv("TR8_LOCK_DIR")) / "nowhere";
    // The second device is a network address, so LineFor has to build a mixed pair, and the local
    // device's note must still come through it.
    SerialPort port(LineFor(PortDevices{pty.SlavePath(), "rfc2217://127.0.0.1:9"}, context));
    ASSERT_FALSE(port.OpenPort());
    const auto notes = port.OpenNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(platform::Cp437ToUtf8(notes[0]),
              context.lockFolder.string() +
                  " : dossier des verrous interdit en écriture ; le port est utilisé sans "
                  "fichier de verrou");
    port.ClosePort();
}

}  // namespace
}  // namespace tr8::link

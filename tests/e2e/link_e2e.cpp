// A technician programs a radio from the EEPROM menu, reads it back and verifies it: the real
// program under tmux, the simulated radio on a pseudo-terminal given as COM 1.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/scratch_dir.h"
#include "tmux_session.h"

namespace tr8::e2e {
namespace {

// Drives the terminal program by keystrokes and judges each exchange from two sides: the text on
// its screen and the state of the simulated radio behind the pseudo-terminal. The fixture starts
// the radio link first, because the program gets the device path on its command line. Tests set
// faults or delays through the pseudo-terminal object, press menu keys, wait for a text, then look
// at the radio's memory, its counters or the backup directory. The last test looks at terminal
// settings instead, comparing them before and after the program is ended by a signal.
const std::string kBinary = TR8_BINARY;

class LinkE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        // The callback is in place before the link starts, so no programming can end uncounted. It
        // takes the mutex because the test waits on the same counter.
        radio.onProgrammed = [this] {
            std::lock_guard lock(mutex);
            ++programmings;
            programmedSignal.notify_all();
        };
        ASSERT_EQ(pty.Start(), "");
    }
    // Hands back a copy of the image, so later traffic or changes in the radio do not alter what a
    // test compares.
    link::RadioImage Memory() {
        return pty.WithRadio([](radiosim::RadioSim& r) { return r.Memory(); });
    }
    // Counts the directory's entries. The error code keeps a missing directory from throwing: the
    // iterator is then the end iterator and the count is 0, which the tests of failed reads rely
    // on.
    std::size_t Backups() const {
        std::size_t count = 0;
        std::error_code error;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator(scratch.path() / "data/tr8/backups", error))
            ++count;
        return count;
    }

    // Waits until the radio has seen `count` programmings end with "FIN".
    bool WaitForProgrammings(int count) {
        std::unique_lock lock(mutex);
        return programmedSignal.wait_for(lock, std::chrono::seconds(60),
                                         [&] { return programmings >= count; });
    }

    // tr8 on the radio, at the bar; `wrapper` (run by sh) may hold "TR8" for the program.
    std::unique_ptr<TmuxSession> StartTr8(const std::string& wrapper = "TR8") {
        const std::string program = "XDG_DATA_HOME=" + Quote((scratch.path() / "data").string()) +
                                    " " + Quote(kBinary) + " --com1 " + Quote(pty.SlavePath());
        std::string command = wrapper;
        command.replace(command.find("TR8"), 3, program);
        auto tr8 = std::make_unique<TmuxSession>(scratch.path(), command);
        EXPECT_TRUE(tr8->WaitFor("AIDE")) << tr8->ScreenText();
        tr8->Send("Enter");
        EXPECT_TRUE(tr8->WaitFor("Personnalisa.")) << tr8->ScreenText();
        return tr8;
    }
    // Polls the radio until `done` holds of it (at most a minute).
    bool RadioUntil(const std::function<bool(radiosim::RadioSim&)>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pty.WithRadio(done)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    static std::ptrdiff_t Fins(const radiosim::RadioSim& r) {
        const auto& lines = r.Stats().lines;
        return std::count(lines.begin(), lines.end(), "S9FIN");
    }
    // Waits until the radio has received one end line more than when the programming began.
    bool RadioGotFin() {
        return RadioUntil([this](radiosim::RadioSim& r) { return Fins(r) > finsBefore; });
    }
    // "Programmation" of the shipped default from the bar, held up at record 20: the radio
    // answers nothing from there on, and the menu waits for it without end.
    void ProgramUntilRecord20(TmuxSession& tr8) {
        const int stored = pty.WithRadio([this](radiosim::RadioSim& r) {
            r.Faults().silentFromRecord = 20;
            finsBefore = Fins(r);
            return r.Stats().recordsStored;
        });
        tr8.Press({"E"});
        ASSERT_TRUE(tr8.WaitFor("Programmation")) << tr8.ScreenText();
        tr8.Press({"P"});
        ASSERT_TRUE(tr8.WaitFor("programmer quand")) << tr8.ScreenText();
        tr8.Press({"O"});
        ASSERT_TRUE(RadioUntil([stored](radiosim::RadioSim& r) {
            return r.Stats().recordsStored >= stored + 20;
        })) << tr8.ScreenText();
        ASSERT_TRUE(tr8.WaitFor("programmation en cours")) << tr8.ScreenText();
    }
    pid_t Tr8Pid() const {
        std::ifstream pidFile(scratch.path() / "tr8.pid");
        pid_t pid = 0;
        pidFile >> pid;
        return pid;
    }
    std::string Errors() const {
        std::ifstream err(scratch.path() / "err.txt");
        return {std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    }

    void SetReplyDelay(int ms) {
        pty.WithRadio([ms](radiosim::RadioSim& r) {
            r.Faults().replyDelayMs = ms;
            return 0;
        });
    }

    std::ptrdiff_t finsBefore = 0;
    std::mutex mutex;
    std::condition_variable programmedSignal;
    // Guarded by the mutex above.
    int programmings = 0;
    testing::ScratchDir scratch;
    radiosim::RadioSim radio;
    // Holds on to the radio, so it must be declared after it: members are destroyed in reverse
    // order and the link goes first. The radio's callback in turn uses the mutex, signal and
    // counter, which are declared earlier still and outlive both.
    radiosim::PtyRadio pty{radio};
};

// minicom, as Debian ships it, takes neither a flock nor exclusive mode: it writes a lock file in
// the machine's lock folder (LCK..pts_N for /dev/pts/N). A read while it runs is refused, naming
// it, and the radio is sent nothing.
TEST_F(LinkE2e, APortMinicomHoldsIsRefusedNamingIt) {
    if (RunCommand("command -v minicom").empty()) GTEST_SKIP() << "minicom is not installed";
    std::string below = pty.SlavePath().substr(std::string("/dev/").size());
    std::replace(below.begin(), below.end(), '/', '_');
    const std::filesystem::path lockFile = "/run/lock/LCK.." + below;
    TmuxSession minicom(scratch.path(), "HOME=" + Quote(scratch.path().string()) + " minicom -D " +
                                            Quote(pty.SlavePath()));
    // Its welcome comes once it has the device (and its lock file).
    ASSERT_TRUE(minicom.WaitFor("Welcome to minicom")) << minicom.ScreenText();
    ASSERT_TRUE(std::filesystem::exists(lockFile)) << minicom.ScreenText();

    int status = -1;
    const std::string err = RunCommand(
        "env -u TR8_LOCK_DIR XDG_DATA_HOME=" + Quote((scratch.path() / "data").string()) + " " +
            Quote(kBinary) + " read " + Quote((scratch.path() / "LU.TR8").string()) + " --port " +
            Quote(pty.SlavePath()) + " 2>&1 >/dev/null",
        &status);
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(err.rfind("tr8: " + pty.SlavePath() + " : port verrouillé par minicom (pid ", 0), 0u)
        << err;
    const auto lines = pty.WithRadio([](radiosim::RadioSim& r) { return r.Stats().lines; });
    for (const auto& line : lines) EXPECT_FALSE(line.starts_with("S")) << line;
    EXPECT_TRUE(std::filesystem::exists(lockFile));
}

TEST_F(LinkE2e, ProgrammationLectureAndVerificationFromTheEepromMenu) {
    const auto progdef =
        config::ReadImageFile(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8");
    ASSERT_TRUE(progdef);
    TmuxSession tr8(scratch.path(), "XDG_DATA_HOME=" + Quote((scratch.path() / "data").string()) +
                                        " " + Quote(kBinary) + " --com1 " + Quote(pty.SlavePath()));
    ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
    tr8.Send("Enter");
    ASSERT_TRUE(tr8.WaitFor("Personnalisa.")) << tr8.ScreenText();

    tr8.Press({"E"});
    ASSERT_TRUE(tr8.WaitFor("Programmation")) << tr8.ScreenText();
    EXPECT_NE(tr8.ScreenText().find("rification"), std::string::npos) << tr8.ScreenText();
    tr8.Press({"P"});
    // The default configuration never came from a radio: the menu asks first.
    ASSERT_TRUE(tr8.WaitFor("programmer quand")) << tr8.ScreenText();
    tr8.Press({"O"});
    ASSERT_TRUE(WaitForProgrammings(1)) << tr8.ScreenText();
    ASSERT_TRUE(tr8.WaitForGone("programmation en cours", 60000)) << tr8.ScreenText();
    EXPECT_EQ(tr8.ScreenText().find("erreur"), std::string::npos) << tr8.ScreenText();
    const link::RadioImage programmed = Memory();
    for (std::size_t w = 0; w < link::kProgrammedWords; ++w)
        ASSERT_EQ(programmed[w], (*progdef)[w]) << w;
    EXPECT_EQ(Backups(), 1u);

    // The radio changes its model; a read brings it in and the file name goes.
    pty.WithRadio([](radiosim::RadioSim& r) {
        config::WorkingTables tables = config::StartupTables();
        config::DecodeImage(r.Memory(), tables);
        tables.model = false;
        config::EncodeImage(tables, r.Memory());
        return 0;
    });
    tr8.Press({"L"});
    ASSERT_TRUE(tr8.WaitFor("TRX8", 60000)) << tr8.ScreenText();
    ASSERT_TRUE(tr8.WaitForGone("lecture en cours", 60000)) << tr8.ScreenText();
    const auto rows = tr8.Screen();
    ASSERT_GE(rows.size(), 24u);
    EXPECT_EQ(rows[23].find("PROGDEF.TR8"), std::string::npos) << rows[23];
    EXPECT_NE(rows[23].find("TRX8"), std::string::npos) << rows[23];
    EXPECT_EQ(Backups(), 2u);

    // What was read is what the radio holds: the verification succeeds.
    tr8.Press({"V"});
    ASSERT_TRUE(tr8.WaitFor("vérification réussie", 60000)) << tr8.ScreenText();
    ASSERT_TRUE(tr8.WaitForGone("vérification réussie")) << tr8.ScreenText();

    tr8.Press({"Escape", "S"});
    EXPECT_EQ(tr8.WaitForExit(), 0);
}

TEST_F(LinkE2e, ARefusedRecordDuringLectureShowsTheFailureBox) {
    pty.WithRadio([](radiosim::RadioSim& r) {
        r.Faults().badChecksumRecord = 20;
        return 0;
    });
    TmuxSession tr8(scratch.path(), "XDG_DATA_HOME=" + Quote((scratch.path() / "data").string()) +
                                        " " + Quote(kBinary) + " --com1 " + Quote(pty.SlavePath()));
    ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
    tr8.Send("Enter");
    ASSERT_TRUE(tr8.WaitFor("Personnalisa.")) << tr8.ScreenText();
    tr8.Press({"E"});
    ASSERT_TRUE(tr8.WaitFor("Programmation")) << tr8.ScreenText();
    tr8.Press({"L"});
    ASSERT_TRUE(tr8.WaitFor("dans la liaison", 60000)) << tr8.ScreenText();
    EXPECT_NE(tr8.ScreenText().find("Echec"), std::string::npos);
    EXPECT_NE(tr8.Screen()[23].find("PROGDEF.TR8"), std::string::npos);
    tr8.Press({"Space"});
    ASSERT_TRUE(tr8.WaitForGone("dans la liaison")) << tr8.ScreenText();
    tr8.Press({"Escape", "S"});
    EXPECT_EQ(tr8.WaitForExit(), 0);
    EXPECT_EQ(Backups(), 0u);
}

TEST_F(LinkE2e, ALectureTheRadioEndsEarlySaysItIsIncompleteAndKeepsWhatCame) {
    pty.WithRadio([](radiosim::RadioSim& r) {
        r.Faults().replaceRecord[2] = "S9030000FC";
        return 0;
    });
    auto tr8 = StartTr8();
    tr8->Press({"E"});
    ASSERT_TRUE(tr8->WaitFor("Programmation")) << tr8->ScreenText();
    tr8->Press({"L"});
    ASSERT_TRUE(tr8->WaitFor("lecture incomplète", 60000)) << tr8->ScreenText();
    EXPECT_NE(tr8->ScreenText().find("16 mots reçus sur 1264"), std::string::npos)
        << tr8->ScreenText();
    // The image took what came: the configuration has no file name any more.
    EXPECT_EQ(tr8->Screen()[23].find("PROGDEF.TR8"), std::string::npos) << tr8->Screen()[23];
    tr8->Press({"Space"});
    ASSERT_TRUE(tr8->WaitForGone("lecture incomplète")) << tr8->ScreenText();
    tr8->Press({"Escape", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
    EXPECT_EQ(Backups(), 0u);
}

TEST_F(LinkE2e, RepliesToProgAndLectureLaterThan250MsFailWithTheBox) {
    auto tr8 = StartTr8();
    for (const std::string entry : {"P", "L"}) {
        // The greetings are answered at once; from the menu on, every reply comes 500 ms late,
        // later than a reply 250 ms late and its time on the line.
        SetReplyDelay(0);
        tr8->Press({"E"});
        ASSERT_TRUE(tr8->WaitFor("Programmation")) << tr8->ScreenText();
        SetReplyDelay(500);
        tr8->Press({entry});
        // The shipped configuration never came from a radio: programming it is asked for.
        if (entry == "P") {
            ASSERT_TRUE(tr8->WaitFor("programmer quand")) << tr8->ScreenText();
            tr8->Press({"O"});
        }
        ASSERT_TRUE(tr8->WaitFor("dans la liaison")) << entry << tr8->ScreenText();
        EXPECT_NE(tr8->ScreenText().find("Echec"), std::string::npos) << tr8->ScreenText();
        tr8->Press({"Space"});
        ASSERT_TRUE(tr8->WaitForGone("dans la liaison")) << tr8->ScreenText();
        tr8->Press({"Escape"});
        ASSERT_TRUE(tr8->WaitForGone("Programmation")) << tr8->ScreenText();
    }
    EXPECT_EQ(pty.WithRadio([](radiosim::RadioSim& r) { return r.Stats().recordsStored; }), 0);
    tr8->Press({"S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

// A window that shrinks while the menu programs (a tab bar, a font zoom): Esc at the request to
// enlarge it abandons the programming as Esc does, the end line goes out, and the failure shows
// once the window has grown back.
TEST_F(LinkE2e, EscAtTheRequestToEnlargeEndsTheProgrammingWithItsEndLineAndTheFailure) {
    auto tr8 = StartTr8();
    ASSERT_NO_FATAL_FAILURE(ProgramUntilRecord20(*tr8));
    tr8->Resize(80, 20);
    ASSERT_TRUE(tr8->WaitFor("(Esc, q : abandon)")) << tr8->ScreenText();
    tr8->Send("Escape");
    EXPECT_TRUE(RadioGotFin());
    tr8->Resize(80, 25);
    ASSERT_TRUE(tr8->WaitFor("dans la liaison")) << tr8->ScreenText();
    EXPECT_NE(tr8->ScreenText().find("Echec"), std::string::npos) << tr8->ScreenText();
    tr8->Press({"Space"});
    ASSERT_TRUE(tr8->WaitForGone("dans la liaison")) << tr8->ScreenText();
    tr8->Press({"Escape", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

// An ssh session that drops (SIGHUP), or SIGTERM, while the menu programs: the end line goes out
// before the program ends, and the failure is on standard error.
TEST_F(LinkE2e, ASignalWhileTheMenuProgramsSendsTheEndLineBeforeTheExit) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(signal == SIGHUP ? "SIGHUP" : "SIGTERM");
        auto tr8 = StartTr8("sh -c \"echo \\$\\$ > tr8.pid; exec env TR8 2>err.txt\"");
        ASSERT_NO_FATAL_FAILURE(ProgramUntilRecord20(*tr8));
        ASSERT_EQ(::kill(Tr8Pid(), signal), 0);
        EXPECT_EQ(tr8->WaitForExit(), 128 + signal);
        EXPECT_TRUE(RadioGotFin());
        const std::string name = signal == SIGHUP ? "SIGHUP" : "SIGTERM";
        EXPECT_NE(Errors().find("tr8: interrompu par " + name + " : Echec dans la liaison"),
                  std::string::npos)
            << Errors();
    }
}

TEST_F(LinkE2e, SigquitPutsTheTerminalAndThePortBackAndCtrlBackslashIsAKey) {
    termios before{};
    ASSERT_TRUE(pty.DeviceSettings(before));
    before.c_lflag |= ICANON | ECHO;
    ASSERT_TRUE(pty.SetDeviceSettings(before));
    ASSERT_TRUE(pty.DeviceSettings(before));

    // The shell in the pane compares its terminal's settings before and after.
    auto tr8 = StartTr8(
        "s=$(stty -g); sh -c \"echo \\$\\$ > tr8.pid; exec env TR8\"; "
        "[ \"$s\" = \"$(stty -g)\" ] && echo TERMINAL-OK; sleep 30");
    tr8->Press({"E"});
    ASSERT_TRUE(tr8->WaitFor("Programmation")) << tr8->ScreenText();
    termios open{};
    ASSERT_TRUE(pty.DeviceSettings(open));
    EXPECT_EQ(open.c_lflag & ICANON, 0u);
    // In raw mode Ctrl-\ reaches the program as a key, not as a signal.
    tr8->Press({"C-\\"});
    EXPECT_NE(tr8->ScreenText().find("Programmation"), std::string::npos) << tr8->ScreenText();

    std::ifstream pidFile(scratch.path() / "tr8.pid");
    pid_t pid = 0;
    ASSERT_TRUE(pidFile >> pid);
    ASSERT_EQ(::kill(pid, SIGQUIT), 0);
    ASSERT_TRUE(tr8->WaitFor("TERMINAL-OK")) << tr8->ScreenText();
    EXPECT_EQ(tr8->ScreenText().find("Programmation"), std::string::npos) << tr8->ScreenText();
    termios after{};
    ASSERT_TRUE(pty.DeviceSettings(after));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
}

}  // namespace
}  // namespace tr8::e2e

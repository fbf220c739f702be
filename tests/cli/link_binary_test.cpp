// The radio commands as the real program runs them: its own serial device layer, clock and
// Ctrl-C handling, against the simulated radio on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/config_file.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace tr8::cli {
namespace {

using radiosim::PtyRadio;
using radiosim::RadioSim;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

// The program started with `args`, its standard error into a file and backups into `dataHome`;
// its standard output into `outFile` when one is given.
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::filesystem::path& errFile,
          const std::filesystem::path& dataHome, const std::filesystem::path& outFile = {},
          const std::filesystem::path& inFile = "/dev/null",
          const std::vector<std::string>& moreEnvironment = {}) {
        std::vector<std::string> all = {TR8_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"XDG_DATA_HOME=" + dataHome.string(), "HOME=/nonexistent",
                                        "LANG=C.UTF-8"};
        env.insert(env.end(), moreEnvironment.begin(), moreEnvironment.end());
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inFile.c_str(), O_RDWR | O_NOCTTY,
                                         0);
        if (!outFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    bool Started() const { return pid_ > 0; }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // The exit code, or -2 after `limit` (the program is then ended).
    int WaitAtMost(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -2;
    }
    // The exit code; -1 when it did not exit by itself.
    int Wait() {
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

config::Image Pattern() {
    config::Image image{};
    for (std::size_t w = 0; w < image.size(); ++w) image[w] = static_cast<std::uint16_t>(w * 7);
    return image;
}

TEST(LinkBinary, ReadsARadioIntoAFile) {
    ScratchDir scratch;
    RadioSim radio;
    radio.Memory() = Pattern();
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    const auto out = scratch / "READ.TR8";
    Child child({"read", out.string(), "--port", pty.SlavePath()}, scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 0) << ReadBytes(scratch / "err");
    EXPECT_EQ(ReadBytes(scratch / "err"), "");
    EXPECT_EQ(ReadBytes(out), config::FormatImageText(Pattern()));
    EXPECT_FALSE(std::filesystem::is_empty(scratch / "tr8" / "backups"));
}

// The termios of a device as another program left it: cooked, with HUPCL, at 1200 bit/s.
termios CookedSettings(const PtyRadio& pty) {
    termios settings{};
    EXPECT_TRUE(pty.DeviceSettings(settings));
    settings.c_lflag |= ICANON | ECHO;
    settings.c_cflag |= HUPCL;
    ::cfsetispeed(&settings, B1200);
    ::cfsetospeed(&settings, B1200);
    EXPECT_TRUE(pty.SetDeviceSettings(settings));
    EXPECT_TRUE(pty.DeviceSettings(settings));
    return settings;
}

void ExpectSameSettings(const PtyRadio& pty, const termios& before, const std::string& context) {
    termios after{};
    ASSERT_TRUE(pty.DeviceSettings(after));
    EXPECT_EQ(after.c_lflag, before.c_lflag) << context;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << context;
    EXPECT_EQ(after.c_oflag, before.c_oflag) << context;
    EXPECT_EQ(after.c_cflag, before.c_cflag) << context;
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before)) << context;
}

TEST(LinkBinary, ATerminatingSignalEndsAProgrammingOrAReadWithExitOneAndThePortPutBack) {
    for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        for (const bool programming : {true, false}) {
            const std::string context =
                std::string(programming ? "program" : "read") + " on " + std::to_string(signal);
            ScratchDir scratch;
            const auto file = scratch / "RADIO.TR8";
            if (programming) {
                ASSERT_TRUE(config::WriteImageFile(file, Pattern()));
            }
            RadioSim radio;
            // The program then waits for record 20: its reply, or the record itself.
            radio.Faults().silentFromRecord = 20;
            PtyRadio pty(radio);
            ASSERT_EQ(pty.Start(), "");
            const termios before = CookedSettings(pty);

            Child child({programming ? "program" : "read", file.string(), "--port", pty.SlavePath(),
                         "--timeout", "600"},
                        scratch / "err", scratch.path());
            ASSERT_TRUE(child.Started());
            const auto linesSeen = [&] {
                return pty.WithRadio([](RadioSim& r) { return r.Stats().lines.size(); });
            };
            // The greeting, PROG and records 0..20; or the greeting, LECTURE and 20 OKs.
            while (linesSeen() < (programming ? 1 + 1 + 21u : 1 + 1 + 20u))
                std::this_thread::yield();
            child.Signal(signal);
            EXPECT_EQ(child.Wait(), 1) << context;
            const std::string err = ReadBytes(scratch / "err");
            EXPECT_NE(err.find("tr8: " + pty.SlavePath() + " : interrompu par SIG"),
                      std::string::npos)
                << context << err;
            EXPECT_NE(err.find(programming ? "partiellement" : "rien n'a été écrit"),
                      std::string::npos)
                << context << err;
            // A programming under way ends as Esc ends it: the end line goes out.
            if (programming) {
                EXPECT_EQ(pty.WithRadio([](RadioSim& r) { return r.Stats().lines.back(); }),
                          "S9FIN")
                    << context;
            } else {
                EXPECT_FALSE(std::filesystem::exists(file)) << context;
            }
            ExpectSameSettings(pty, before, context);
        }
    }
}

TEST(LinkBinary, ADeviceHeldExclusivelyByAnotherProgramIsBusyAndItsHoldStays) {
    ScratchDir scratch;
    RadioSim radio;
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    // This test is the other program.
    const termios before = CookedSettings(pty);
    int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ioctl(fd, TIOCEXCL), 0);

    Child child({"read", (scratch / "READ.TR8").string(), "--port", pty.SlavePath()},
                scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 1);
    const std::string err = ReadBytes(scratch / "err");
    EXPECT_EQ(err.rfind("tr8: " + pty.SlavePath() + " : port occupé", 0), 0u) << err;
    EXPECT_TRUE(pty.WithRadio([](RadioSim& r) { return r.Stats().lines.empty(); }));
    int exclusive = 0;
    ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    ExpectSameSettings(pty, before, "busy");

    // Once the other program lets go, the device is used and left as it was found.
    ASSERT_EQ(::ioctl(fd, TIOCNXCL), 0);
    ::close(fd);
    Child again({"read", (scratch / "READ.TR8").string(), "--port", pty.SlavePath()},
                scratch / "err", scratch.path());
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(again.Wait(), 0) << ReadBytes(scratch / "err");
    fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
    ExpectSameSettings(pty, before, "after a read");
}

// Another program reading the device as a terminal program does, taking no lock and setting no
// exclusive mode: cat with the device as its input.
class Eavesdropper {
  public:
    explicit Eavesdropper(const std::string& device) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, device.c_str(),
                                         O_RDONLY | O_NOCTTY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        char cat[] = "cat";
        char* argv[] = {cat, nullptr};
        if (posix_spawnp(&pid_, "cat", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Eavesdropper() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_t Pid() const { return pid_; }
    // Waits until it has the device open; false when it could not open it (and has ended).
    bool Holds() const {
        const std::string input = "/proc/" + std::to_string(pid_) + "/fd/0";
        for (;;) {
            std::error_code error;
            if (std::filesystem::read_symlink(input, error).string().starts_with("/dev/"))
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;
            std::this_thread::yield();
        }
    }

  private:
    pid_t pid_ = -1;
};

// A configuration file and the simulated radio, for a program run to work on.
struct FileAndRadio {
    FileAndRadio() {
        EXPECT_TRUE(config::WriteImageFile(file, Pattern()));
        EXPECT_EQ(pty.Start(), "");
    }
    ScratchDir scratch;
    std::filesystem::path file = scratch / "RADIO.TR8";
    RadioSim radio;
    PtyRadio pty{radio};
};

TEST(LinkBinary, ADeviceAnotherProgramHasOpenIsRefusedNamingItAndNothingIsSent) {
    FileAndRadio rig;
    auto& [scratch, file, radio, pty] = rig;
    Eavesdropper cat(pty.SlavePath());
    ASSERT_TRUE(cat.Holds());
    for (const std::string command : {"program", "read"}) {
        std::vector<std::string> args = {command, file.string(), "--port", pty.SlavePath()};
        if (command == "program") args.push_back("--force");
        Child child(args, scratch / "err", scratch.path());
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(), 1) << command;
        EXPECT_EQ(ReadBytes(scratch / "err"), "tr8: " + pty.SlavePath() +
                                                  " : port utilisé par cat (pid " +
                                                  std::to_string(cat.Pid()) + ") : fermez-le\n")
            << command;
    }
    EXPECT_TRUE(pty.WithRadio([](RadioSim& r) { return r.Stats().lines.empty(); }));
}

// A program that opens the device once the exchange is under way (only root gets past the
// exclusive mode) takes some of the radio's replies: the exchange fails within its limits and
// the command ends, the device put back.
TEST(LinkBinary, AProgramOpeningTheDeviceLaterMakesTheExchangeFailNeverHang) {
    FileAndRadio rig;
    auto& [scratch, file, radio, pty] = rig;
    Child child({"--timeout", "1", "program", file.string(), "--port", pty.SlavePath(), "--force"},
                scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    while (pty.WithRadio([](RadioSim& r) { return r.Stats().greetings; }) == 0)
        std::this_thread::yield();
    Eavesdropper cat(pty.SlavePath());
    if (!cat.Holds()) GTEST_SKIP() << "the exclusive mode keeps other programs out here";
    const auto start = std::chrono::steady_clock::now();
    const int code = child.WaitAtMost(std::chrono::seconds(1 + 5));
    EXPECT_NE(code, -2) << "still running " << ReadBytes(scratch / "err");
    EXPECT_LE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1 + 5));
    if (code == 1) {
        EXPECT_NE(ReadBytes(scratch / "err").find("pas de réponse de la radio"), std::string::npos)
            << ReadBytes(scratch / "err");
    } else {
        // The other program took nothing the exchange needed.
        EXPECT_EQ(code, 0) << ReadBytes(scratch / "err");
    }
}

// A signal while the backup is being flushed to a slow stick, after the radio has answered and
// before PROG: the command ends and the radio is sent nothing more.
TEST(LinkBinary, ASignalBeforeProgSendsNothing) {
    for (const bool readFirst : {false, true}) {
        const std::string context = readFirst ? "--read-first" : "program";
        FileAndRadio rig;
        auto& [scratch, file, radio, pty] = rig;
        std::vector<std::string> args = {"program", file.string(), "--port", pty.SlavePath(),
                                         "--force"};
        if (readFirst) args.push_back("--read-first");
        Child child(
            args, scratch / "err", scratch.path(), {}, "/dev/null",
            {std::string("LD_PRELOAD=") + TR8_SLOW_FSYNC,
             "TR8_FSYNC_DIR=" + scratch.path().string(), "ASAN_OPTIONS=verify_asan_link_order=0"});
        ASSERT_TRUE(child.Started());
        while (!std::filesystem::exists(scratch / "begun")) {
            ASSERT_EQ(child.WaitAtMost(std::chrono::milliseconds(10)), -2)
                << ReadBytes(scratch / "err");
        }
        child.Signal(SIGINT);
        std::ofstream(scratch / "go").put('\n');
        EXPECT_EQ(child.Wait(), 1) << context;
        EXPECT_NE(ReadBytes(scratch / "err")
                      .find("interrompu par SIGINT ; rien n'a été envoyé à la radio"),
                  std::string::npos)
            << context << ReadBytes(scratch / "err");
        const auto lines = pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "S0PROG"), 0) << context;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "S9FIN"), 0) << context;
    }
}

TEST(LinkBinary, AReadTheRadioEndsEarlyExitsOneAndWritesNothing) {
    ScratchDir scratch;
    RadioSim radio;
    radio.Faults().replaceRecord[2] = "S9030000FC";
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    const auto out = scratch / "READ.TR8";
    Child child({"read", out.string(), "--port", pty.SlavePath()}, scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_EQ(ReadBytes(scratch / "err"),
              "tr8: " + pty.SlavePath() +
                  " : lecture incomplète : la radio a fini sans envoyer les mots 16 à 1263 "
                  "(AE20 à B7DE) ; rien n'a été écrit\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(LinkBinary, CtrlCEndsARunOfRadiosWithItsSummary) {
    ScratchDir scratch;
    const auto file = scratch / "FLOTTE.TR8";
    ASSERT_TRUE(config::WriteImageFile(file, Pattern()));
    RadioSim radio;
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");

    Child child({"program", file.string(), "--port", pty.SlavePath(), "--repeat"}, scratch / "err",
                scratch.path(), scratch / "out");
    ASSERT_TRUE(child.Started());
    // The radio stays plugged in: once programmed, it keeps answering the greetings.
    const auto greetingsAfterProgramming = [&] {
        return pty.WithRadio([](RadioSim& r) {
            const auto& lines = r.Stats().lines;
            const auto fin = std::find(lines.begin(), lines.end(), "S9FIN");
            return fin == lines.end() ? 0 : std::count(fin, lines.end(), "S0tr8 V2.xx");
        });
    };
    while (greetingsAfterProgramming() < 3) std::this_thread::yield();
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 0) << ReadBytes(scratch / "err");
    EXPECT_EQ(ReadBytes(scratch / "out"),
              "radio 1 : programmée\nbilan : 1 radio programmée, 0 échec\n");
    EXPECT_EQ(ReadBytes(scratch / "err"), "");
    EXPECT_EQ(pty.WithRadio([](RadioSim& r) { return r.Stats().programmings; }), 1);
}

// A terminal for the person at the bench: the program reads the slave side, the test types on
// the master side.
class TypingTerminal {
  public:
    TypingTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slavePath_ = ::ptsname(master_);
    }
    ~TypingTerminal() {
        if (master_ >= 0) ::close(master_);
    }
    const std::string& SlavePath() const { return slavePath_; }
    void Type(std::string_view keys) const {
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // What the terminal showed (the echo of the keys typed), so that it never fills up.
    void Drain() const {
        char buffer[256];
        while (::poll(std::array{pollfd{master_, POLLIN, 0}}.data(), 1, 0) > 0 &&
               ::read(master_, buffer, sizeof buffer) > 0) {
        }
    }

  private:
    int master_ = -1;
    std::string slavePath_;
};

// Waits (for real, the program runs by itself) until `file` holds `text`; false after a minute.
bool AwaitText(const std::filesystem::path& file, const std::string& text) {
    for (int i = 0; i < 6000; ++i) {
        if (ReadBytes(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(LinkBinary, AFleetRunLeavesItsLogAndAReportPerRadioProgrammed) {
    ScratchDir scratch;
    const auto file = scratch / "FLOTTE.TR8";
    ASSERT_TRUE(config::WriteImageFile(file, Pattern()));
    RadioSim radio;
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");
    TypingTerminal terminal;
    ASSERT_FALSE(terminal.SlavePath().empty());

    const auto log = scratch / "flotte.csv";
    const auto reports = scratch / "rapports";
    Child child({"--timeout", "1", "program", file.string(), "--port", pty.SlavePath(), "--repeat",
                 "--ask-serial", "--confirm", "--log", log.string(), "--sep", ";", "--reports",
                 reports.string()},
                scratch / "err", scratch.path(), scratch / "out", terminal.SlavePath());
    ASSERT_TRUE(child.Started());
    const std::string serials[] = {"100001", "100002", "100003"};
    for (int i = 0; i < 3; ++i) {
        // The next radio on the cable: the middle one refuses a record.
        pty.WithRadio([i](RadioSim& r) {
            r.Faults() = {};
            if (i == 1) r.Faults().refuseRecord = 5;
            r.Memory().fill(static_cast<std::uint16_t>(i));
            return 0;
        });
        // Standard error is a file, as through tee: the question is there all the same before
        // the run waits for its answer.
        ASSERT_TRUE(AwaitText(scratch / "err", "branchez la radio " + std::to_string(i + 1) +
                                                   ", mettez-la sous tension, puis tapez son "
                                                   "numéro de série"))
            << ReadBytes(scratch / "err");
        if (i == 0) terminal.Type("12345\n");  // a digit short: asked again
        terminal.Type(serials[i] + "\n");
        ASSERT_TRUE(AwaitText(scratch / "out", "radio " + std::to_string(i + 1) + " : "))
            << ReadBytes(scratch / "out") << ReadBytes(scratch / "err");
        terminal.Drain();
    }
    terminal.Type("\x04");  // the end of the input ends the run
    EXPECT_EQ(child.Wait(), 1) << ReadBytes(scratch / "err");

    const std::string out = ReadBytes(scratch / "out");
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "radio 1 : programmée\n");
    EXPECT_NE(out.find("radio 2 : échec : la radio a refusé l'enregistrement 6/158"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nradio 3 : programmée\nbilan : 2 radios programmées, 1 échec\n"),
              std::string::npos)
        << out;

    // A header and one row per radio, ";"-separated, each naming the backup written.
    std::istringstream rows(ReadBytes(log));
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << ReadBytes(log);
    EXPECT_EQ(lines[0], "date;radio;numero_serie;resultat;sauvegardes\r");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(lines[i + 1]);
        const std::string start = ";" + std::to_string(i + 1) + ";" + serials[i] + ";";
        EXPECT_NE(lines[i + 1].find(start), std::string::npos);
        EXPECT_NE(lines[i + 1].find("-programmation"), std::string::npos);
    }
    // The separator inside the reason is quoted.
    EXPECT_NE(lines[2].find(";\"échec : la radio a refusé"), std::string::npos) << ReadBytes(log);

    // The report of each radio programmed, named by its serial number and carrying it.
    for (const int i : {0, 2}) {
        const std::string report = ReadBytes(reports / (serials[i] + ".txt"));
        EXPECT_NE(report.find(serials[i]), std::string::npos) << report;
    }
    EXPECT_FALSE(std::filesystem::exists(reports / (serials[1] + ".txt")));
}

}  // namespace
}  // namespace tr8::cli

// The radio commands as the real program runs them: its own serial device layer, clock and
// Ctrl-C handling, against the simulated radio on a pseudo-terminal.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"
#include "support/holding_process.h"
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
        if (const char* locks = std::getenv("TR8_LOCK_DIR"))
            env.push_back(std::string("TR8_LOCK_DIR=") + locks);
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
    pid_t Pid() const { return pid_; }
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

// Word w holds 7 * w, so no two words are alike and a shifted or swapped record shows up: word 8
// holds 56, and word 1279, the last, holds 8953, well within 16 bits.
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
    // is_empty throws for a directory that does not exist, so this also fails when the backup went
    // somewhere other than under the data directory given to the child.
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
    const termios before = CookedSettings(pty);
    testing::HoldingProcess other(pty.SlavePath(), {.exclusive = true});
    ASSERT_TRUE(other.Holds());
    const auto exclusiveMode = [&] {
        // The radio's own side tells, without opening the device beside the program.
        int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        int exclusive = -1;
        if (fd >= 0) {
            (void)::ioctl(fd, TIOCGEXCL, &exclusive);
            ::close(fd);
        }
        return exclusive;
    };

    Child child({"read", (scratch / "READ.TR8").string(), "--port", pty.SlavePath()},
                scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 1);
    const std::string err = ReadBytes(scratch / "err");
    EXPECT_EQ(err.rfind("tr8: " + pty.SlavePath() + " : port occupé par ", 0), 0u) << err;
    EXPECT_NE(err.find("(pid " + std::to_string(other.Pid()) + ")"), std::string::npos) << err;
    EXPECT_TRUE(pty.WithRadio([](RadioSim& r) { return r.Stats().lines.empty(); }));
    EXPECT_EQ(exclusiveMode(), 1);
    ExpectSameSettings(pty, before, "busy");

    // Killed, it leaves the exclusive mode on the pseudo-terminal, whose other end stays open:
    // nobody holds the device any more, so the mode is lifted with a note and the device used,
    // then left as it was found.
    other.Kill();
    Child again({"read", (scratch / "READ.TR8").string(), "--port", pty.SlavePath()},
                scratch / "err", scratch.path());
    ASSERT_TRUE(again.Started());
    EXPECT_EQ(again.Wait(), 0) << ReadBytes(scratch / "err");
    EXPECT_EQ(ReadBytes(scratch / "err"), "tr8: avertissement : " + pty.SlavePath() +
                                              " : mode exclusif laissé par un programme qui "
                                              "n'est plus là, levé\n");
    EXPECT_EQ(exclusiveMode(), 0);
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

// A program started with `args`, its output thrown away, ended with the test.
class Program {
  public:
    explicit Program(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() { End(); }
    pid_t Pid() const { return pid_; }
    // True while it runs (it may have failed to start its work).
    bool Running() const {
        int status = 0;
        return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
    }
    void End() { testing::EndChild(pid_); }

  private:
    pid_t pid_ = -1;
};

bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The lock files that stand for the simulated radio's device /dev/pts/N in the tests' lock
// folder: LCK..N (its base name) and LCK..pts_N (minicom's form).
std::vector<std::filesystem::path> LockFiles(const PtyRadio& pty) {
    const std::filesystem::path folder = std::getenv("TR8_LOCK_DIR");
    std::string below = pty.SlavePath().substr(std::string("/dev/").size());
    const std::string base = std::filesystem::path(below).filename();
    std::replace(below.begin(), below.end(), '/', '_');
    return {folder / ("LCK.." + base), folder / ("LCK.." + below)};
}

// A lock file's text: the pid in ten characters and a newline.
std::string LockText(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// Another program's lock file, in either form of the name, keeps the device from being touched;
// one left by a program that has ended goes, and the device is used.
TEST(LinkBinary, ALiveProgramsLockFileRefusesTheDeviceAndADeadOnesGoes) {
    for (const std::size_t form : {0u, 1u}) {
        FileAndRadio rig;
        auto& [scratch, file, radio, pty] = rig;
        const termios before = CookedSettings(pty);
        const auto lockFile = LockFiles(pty)[form];
        Program sleeper({"sleep", "600"});
        ASSERT_GT(sleeper.Pid(), 0);
        std::ofstream(lockFile) << LockText(sleeper.Pid());

        Child child({"program", file.string(), "--port", pty.SlavePath(), "--force"},
                    scratch / "err", scratch.path());
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(), 1) << lockFile;
        EXPECT_EQ(ReadBytes(scratch / "err"),
                  "tr8: " + pty.SlavePath() + " : port verrouillé par sleep (pid " +
                      std::to_string(sleeper.Pid()) + ") ; fermez-le puis recommencez\n")
            << lockFile;
        EXPECT_TRUE(pty.WithRadio([](RadioSim& r) { return r.Stats().lines.empty(); }));
        EXPECT_EQ(ReadBytes(lockFile), LockText(sleeper.Pid()));
        ExpectSameSettings(pty, before, "locked");

        const pid_t ended = sleeper.Pid();
        sleeper.End();
        Child again({"read", (scratch / "LU.TR8").string(), "--port", pty.SlavePath()},
                    scratch / "err", scratch.path());
        ASSERT_TRUE(again.Started());
        EXPECT_EQ(again.Wait(), 0) << ReadBytes(scratch / "err");
        EXPECT_EQ(ReadBytes(scratch / "err"), "");
        EXPECT_FALSE(std::filesystem::exists(lockFile)) << ended;
    }
}

// While the program holds the device its lock files say so, in both forms of the name; however it
// ends, they go with it. The radio holds the program up while the test looks: it leaves the
// greetings unanswered until the test lets it answer, or falls silent at record 20.
TEST(LinkBinary, TheProgramsOwnLockFilesLastAsLongAsItHoldsTheDevice) {
    struct Ending {
        const char* name;
        bool greeting;  // held up at the greeting, else at record 20
        std::function<void(Child&, PtyRadio&)> end;
        int exitCode;
    };
    const std::vector<Ending> endings = {
        {"programmed", true,
         [](Child&, PtyRadio& pty) {
             pty.WithRadio([](RadioSim& r) { return r.Faults().ignoreGreetings = 0; });
         },
         0},
        {"line lost", false, [](Child&, PtyRadio& pty) { pty.Stop(); }, 1},
        {"SIGTERM", false, [](Child& child, PtyRadio&) { child.Signal(SIGTERM); }, 1},
    };
    for (const Ending& ending : endings) {
        FileAndRadio rig;
        auto& [scratch, file, radio, pty] = rig;
        pty.WithRadio([&](RadioSim& r) {
            if (ending.greeting)
                r.Faults().ignoreGreetings = 1000000;
            else
                r.Faults().silentFromRecord = 20;
            return 0;
        });
        const auto lockFiles = LockFiles(pty);
        Child child({"program", file.string(), "--port", pty.SlavePath(), "--force", "--timeout",
                     "600", "--wait", "600"},
                    scratch / "err", scratch.path());
        ASSERT_TRUE(child.Started());
        // The greeting; or the greeting, PROG and records 0..20.
        const std::size_t heldAt = ending.greeting ? 1u : 1 + 1 + 21u;
        while (pty.WithRadio([](RadioSim& r) { return r.Stats().lines.size(); }) < heldAt)
            std::this_thread::yield();
        for (const auto& lockFile : lockFiles)
            EXPECT_EQ(ReadBytes(lockFile), LockText(child.Pid()))
                << ending.name << " " << lockFile << " " << ReadBytes(scratch / "err");
        ending.end(child, pty);
        EXPECT_EQ(child.Wait(), ending.exitCode) << ending.name << ReadBytes(scratch / "err");
        for (const auto& lockFile : lockFiles)
            EXPECT_FALSE(std::filesystem::exists(lockFile)) << ending.name << " " << lockFile;
    }
}

// A cable on another machine reached through socat, which holds both sides of the
// pseudo-terminal it makes: it is the line's other end, and the device is used.
TEST(LinkBinary, APseudoTerminalMadeBySocatIsUsed) {
    if (!Installed("socat")) GTEST_SKIP() << "socat is not installed";
    ScratchDir scratch;
    RadioSim radio;
    radio.Memory() = Pattern();
    // The far end: a listener on this machine, with the radio behind it.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::thread farEnd([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        char bytes[256];
        for (;;) {
            const ssize_t count = ::read(connection, bytes, sizeof bytes);
            if (count <= 0) break;
            const std::string reply =
                radio.Receive(std::string_view(bytes, static_cast<std::size_t>(count)));
            if (!reply.empty() && ::write(connection, reply.data(), reply.size()) < 0) break;
        }
        ::close(connection);
    });
    const auto link = scratch / "ttyV0";
    Program socat({"socat", "PTY,link=" + link.string(),
                   "TCP:127.0.0.1:" + std::to_string(ntohs(address.sin_port))});
    while (!std::filesystem::exists(link) && socat.Running()) std::this_thread::yield();
    ASSERT_TRUE(std::filesystem::exists(link));

    const auto out = scratch / "READ.TR8";
    Child child({"read", out.string(), "--port", link.string()}, scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 0) << ReadBytes(scratch / "err");
    EXPECT_EQ(ReadBytes(out), config::FormatImageText(Pattern()));
    socat.End();
    ::shutdown(listener, SHUT_RDWR);
    farEnd.join();
    ::close(listener);
}

// A device name is shown one way in every message, whatever its bytes: the characters that can
// be shown, a byte that is no UTF-8 as "?"; and only what is not there is not found.
TEST(LinkBinary, ADeviceNameIsShownOneWayAndOnlyWhatIsNotThereIsNotFound) {
    ScratchDir scratch;
    struct Case {
        std::string port;
        std::string told;  // after "tr8: "
    };
    const std::vector<Case> cases = {
        {(scratch / "radio\xff\xc3\xa9").string(),
         (scratch / "radio?\xc3\xa9").string() + " : port introuvable ; branchez l'adaptateur "
                                                 "série ou indiquez le port avec --port ; tr8 "
                                                 "ports liste les ports série présents\n"},
        {"/proc/version", "/proc/version n'est pas un port série\n"},
    };
    for (const Case& c : cases) {
        Child child({"read", (scratch / "LU.TR8").string(), "--port", c.port}, scratch / "err",
                    scratch.path());
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(), 1) << c.port;
        EXPECT_EQ(ReadBytes(scratch / "err"), "tr8: " + c.told) << c.port;
    }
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
    // Ending is the contract, not how soon: the bound only tells a hang from a loaded machine.
    const int code = child.WaitAtMost(std::chrono::seconds(120));
    EXPECT_NE(code, -2) << "still running " << ReadBytes(scratch / "err");
    if (code == 1) {
        EXPECT_NE(ReadBytes(scratch / "err").find("pas de réponse de la radio"), std::string::npos)
            << ReadBytes(scratch / "err");
    } else {
        // The other program took nothing the exchange needed.
        EXPECT_EQ(code, 0) << ReadBytes(scratch / "err");
    }
}

// Runs the program with `args` on a slow stick (its fsync waits for the test), sends it `signal`
// while its first flush is under way, then lets the flush end. The exit code; -2 when the program
// ended before any flush began.
int SignalledWhileFlushing(const std::vector<std::string>& args, int signal,
                           const ScratchDir& scratch) {
    Child child(
        args, scratch / "err", scratch.path(), {}, "/dev/null",
        {std::string("LD_PRELOAD=") + TR8_PRELOAD, "TR8_FSYNC_DIR=" + scratch.path().string(),
         "ASAN_OPTIONS=verify_asan_link_order=0"});
    if (!child.Started()) return -1;
    while (!std::filesystem::exists(scratch / "begun")) {
        if (child.WaitAtMost(std::chrono::milliseconds(10)) != -2) {
            ADD_FAILURE() << "ended without a flush: " << ReadBytes(scratch / "err");
            return -2;
        }
    }
    child.Signal(signal);
    std::ofstream(scratch / "go").put('\n');
    return child.Wait();
}

// A signal while the backup is being flushed to a slow stick, after the radio has answered and
// before PROG: the command ends and the radio is sent nothing more.
// A signal at any moment of a programming, however late the program is scheduled: SIGINT and
// SIGTERM in turn, from the greeting on, to a radio that answers records at once (its answer is
// then often in before the program looks for the signal) or that falls silent after record 5. Every
// run ends with exit 1 and its line on standard error, FIN once after PROG, and the device as it
// was found.
TEST(LinkBinary, ASignalAtAnyMomentOfAProgrammingPutsThePortBackAndSaysSo) {
    constexpr int kRuns = 36;
    for (int run = 0; run < kRuns; ++run) {
        const int signal = run % 2 == 0 ? SIGINT : SIGTERM;
        const bool answering = run % 4 < 2;
        // Lines the radio has taken when the signal goes (the greeting, PROG, the records).
        const std::size_t seen =
            1 + static_cast<std::size_t>(run / 4 % 8) + (answering ? run % 13 : 0);
        const std::string context = "run " + std::to_string(run) + ", " + strsignal(signal) +
                                    " after line " + std::to_string(seen);
        FileAndRadio rig;
        auto& [scratch, file, radio, pty] = rig;
        // Either way the radio falls silent before the last record, so that the programming
        // cannot end before the signal comes, however late the signal is delivered.
        pty.WithRadio([answering](RadioSim& r) {
            r.Faults().silentFromRecord = answering ? 30 : 6;
            return 0;
        });
        const termios before = CookedSettings(pty);
        Child child(
            {"program", file.string(), "--port", pty.SlavePath(), "--force", "--timeout", "600"},
            scratch / "err", scratch.path());
        ASSERT_TRUE(child.Started());
        const auto lines = [&] {
            return pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
        };
        while (lines().size() < seen) std::this_thread::yield();
        child.Signal(signal);
        EXPECT_EQ(child.Wait(), 1) << context;
        const std::string err = ReadBytes(scratch / "err");
        EXPECT_NE(err.find("tr8: " + pty.SlavePath() + " : interrompu par " +
                           (signal == SIGINT ? "SIGINT" : "SIGTERM")),
                  std::string::npos)
            << context << err;
        // What the radio took after the device was put back (its own answers echoed by the
        // cooked settings) does not count.
        const auto sent = lines();
        if (std::count(sent.begin(), sent.end(), "S0PROG") > 0) {
            EXPECT_EQ(std::count(sent.begin(), sent.end(), "S9FIN"), 1) << context << err;
        }
        ExpectSameSettings(pty, before, context);
    }
}

TEST(LinkBinary, ASignalBeforeProgSendsNothing) {
    for (const bool readFirst : {false, true}) {
        const std::string context = readFirst ? "--read-first" : "program";
        FileAndRadio rig;
        auto& [scratch, file, radio, pty] = rig;
        std::vector<std::string> args = {"program", file.string(), "--port", pty.SlavePath(),
                                         "--force"};
        if (readFirst) args.push_back("--read-first");
        EXPECT_EQ(SignalledWhileFlushing(args, SIGINT, scratch), 1) << context;
        EXPECT_NE(ReadBytes(scratch / "err")
                      .find("interrompu par SIGINT ; rien n'a été envoyé à la radio"),
                  std::string::npos)
            << context << ReadBytes(scratch / "err");
        const auto lines = pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "S0PROG"), 0) << context;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "S9FIN"), 0) << context;
    }
}

// No memory for the port's reader thread: the program says so in French and ends with exit 1,
// the device put back as it was found and no longer held exclusively.
TEST(LinkBinary, NoMemoryForTheReaderThreadEndsTheCommandWithThePortPutBack) {
    FileAndRadio rig;
    auto& [scratch, file, radio, pty] = rig;
    const termios before = CookedSettings(pty);
    Child child({"read", (scratch / "LU.TR8").string(), "--port", pty.SlavePath()}, scratch / "err",
                scratch.path(), {}, "/dev/null",
                {std::string("LD_PRELOAD=") + TR8_PRELOAD, "TR8_NO_THREADS=1",
                 "ASAN_OPTIONS=verify_asan_link_order=0"});
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 1);
    EXPECT_EQ(ReadBytes(scratch / "err"), "tr8: mémoire insuffisante\n");
    ExpectSameSettings(pty, before, "no thread");
    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    int exclusive = 1;
    ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
    EXPECT_TRUE(pty.WithRadio([](RadioSim& r) { return r.Stats().lines.empty(); }));
}

// The batch commands against a radio slower than the greetings' pace: late by 240 ms (an
// adapter's delay), or taking 120 or 260 ms over every line it sends (its answers queue behind
// each other, those to the greetings too). Each is programmed and read in step; one that refuses
// a record is stopped with that record named, never taken as programmed.
struct LateRadioCase {
    const char* name;
    int replyDelayMs;
    int lineDelayMs;
    const char* command;  // program or read
    int refuseRecord;     // -1: none
};

void PrintTo(const LateRadioCase& c, std::ostream* out) {
    *out << c.name;
}

class LateRadioBinary : public ::testing::TestWithParam<LateRadioCase> {};

TEST_P(LateRadioBinary, StaysInStep) {
    const LateRadioCase& c = GetParam();
    FileAndRadio rig;
    auto& [scratch, file, radio, pty] = rig;
    pty.WithRadio([&](RadioSim& r) {
        r.Faults().replyDelayMs = c.replyDelayMs;
        r.Faults().lineDelayMs = c.lineDelayMs;
        r.Faults().refuseRecord = c.refuseRecord;
        r.Memory() = Pattern();
        return 0;
    });
    const std::string command = c.command;
    const auto out = scratch / "LU.TR8";
    std::vector<std::string> args = {"--timeout", "2",
                                     command,     (command == "program" ? file : out).string(),
                                     "--port",    pty.SlavePath()};
    if (command == "program") args.push_back("--force");
    Child child(args, scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    const int code = child.Wait();
    const std::string err = ReadBytes(scratch / "err");
    const auto stats = pty.WithRadio([](RadioSim& r) { return r.Stats(); });
    if (c.refuseRecord >= 0) {
        EXPECT_EQ(code, 1) << err;
        EXPECT_NE(err.find("la radio a refusé l'enregistrement 12/158 (adresse AEB0)"),
                  std::string::npos)
            << err;
        EXPECT_EQ(stats.recordsStored, 11);
    } else if (command == "program") {
        EXPECT_EQ(code, 0) << err;
        EXPECT_EQ(stats.recordsStored, 158);
        EXPECT_EQ(stats.programmings, 1);
    } else {
        EXPECT_EQ(code, 0) << err;
        EXPECT_EQ(ReadBytes(out), config::FormatImageText(Pattern()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radios, LateRadioBinary,
    ::testing::Values(LateRadioCase{"Late240Program", 240, 0, "program", -1},
                      LateRadioCase{"Late240Read", 240, 0, "read", -1},
                      LateRadioCase{"SlowLinesProgram", 0, 120, "program", -1},
                      LateRadioCase{"SlowLinesRead", 0, 120, "read", -1},
                      LateRadioCase{"Late150RefusingAeb0", 150, 0, "program", 11},
                      LateRadioCase{"SlowLines260Program", 0, 260, "program", -1},
                      LateRadioCase{"SlowLines260RefusingAeb0", 0, 260, "program", 11}),
    [](const ::testing::TestParamInfo<LateRadioCase>& tested) { return tested.param.name; });

// What the radio held cannot be kept (a file stands where the backup folder would be made):
// --read-first stops before it asks the radio anything, the folder being tried first.
TEST(LinkBinary, ReadFirstWithABackupFolderThatCannotBeMadeSendsNoProg) {
    FileAndRadio rig;
    auto& [scratch, file, radio, pty] = rig;
    std::ofstream(scratch / "plein").put('x');
    Child child({"program", file.string(), "--port", pty.SlavePath(), "--read-first",
                 "--backup-dir", (scratch / "plein" / "sauvegardes").string()},
                scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 1);
    const std::string err = ReadBytes(scratch / "err");
    EXPECT_NE(
        err.find("sauvegarde impossible : dossier " + (scratch / "plein" / "sauvegardes").string()),
        std::string::npos)
        << err;
    EXPECT_TRUE(err.ends_with("rien n'a été écrit dans la radio\n")) << err;
    const auto lines = pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "S0LECTURE"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "S0PROG"), 0);
}

// A signal while the backup of a read is flushed: the command ends as the read would have, and
// its output is not written.
TEST(LinkBinary, ASignalDuringTheFinalWritesOfAReadWritesNothing) {
    FileAndRadio rig;
    auto& [scratch, file, radio, pty] = rig;
    const auto out = scratch / "LU.TR8";
    EXPECT_EQ(
        SignalledWhileFlushing({"read", out.string(), "--port", pty.SlavePath()}, SIGTERM, scratch),
        1);
    EXPECT_EQ(ReadBytes(scratch / "err"),
              "tr8: " + pty.SlavePath() + " : interrompu par SIGTERM ; rien n'a été écrit\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(LinkBinary, AReadTheRadioEndsEarlyExitsOneAndWritesNothing) {
    ScratchDir scratch;
    RadioSim radio;
    // An end line takes the place of record 2. Records 0 and 1 carry 8 words each, so words 16 to
    // 1263 are missing. At two bytes a word from AE00, word 16 lies at AE20 and word 1263 at AE00
    // + 9DE = B7DE.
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
        // Counts the greetings from the first end line on. Those sent before the programming are
        // left out, and without an end line the answer is 0.
        return pty.WithRadio([](RadioSim& r) {
            const auto& lines = r.Stats().lines;
            const auto fin = std::find(lines.begin(), lines.end(), "S9FIN");
            return fin == lines.end() ? 0 : std::count(fin, lines.end(), "S0tr8 V2.xx");
        });
    };
    while (greetingsAfterProgramming() < 3) std::this_thread::yield();
    // Three greetings after the end line show that the program is looking for the next radio, so
    // the signal finds no programming under way. The exit code is then 0, where a signal during a
    // transfer gives 1.
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 0) << ReadBytes(scratch / "err");
    EXPECT_EQ(ReadBytes(scratch / "out"),
              "radio 1 : programmée\nbilan : 1 radio programmée, 0 échec\n");
    EXPECT_EQ(ReadBytes(scratch / "err"), "");
    // The radio left on the cable was greeted again but not programmed again.
    EXPECT_EQ(pty.WithRadio([](RadioSim& r) { return r.Stats().programmings; }), 1);
}

// A terminal for the person at the bench: the program reads the slave side, the test types on
// the master side.
class TypingTerminal {
  public:
    // The slave side cannot be opened before grantpt and unlockpt. If one of the steps fails
    // slavePath_ stays empty, which the test checks before use. ptsname returns a buffer that a
    // later call may overwrite, so the name is copied at once.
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
        // With a timeout of 0 poll does not wait, so the loop ends as soon as nothing is left. If
        // the other side has hung up, poll still reports an event and the failing read ends the
        // loop.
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
    // 6000 turns of 10 ms make 60 s, plus the time the reads take. Each turn reads the file again
    // from its start, so text written in several pieces is still found.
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
    Child child({"--timeout", "5", "program", file.string(), "--port", pty.SlavePath(), "--repeat",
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
    EXPECT_EQ(lines[0], "date;radio;numero_serie;resultat;sauvegardes;port\r");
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

// Radios on several simulated cables at once.
class Fleet {
  public:
    explicit Fleet(std::size_t count) : radios_(count) {
        for (auto& radio : radios_) ptys_.emplace_back(radio);
        for (auto& pty : ptys_) started_ = started_ && pty.Start().empty();
    }
    bool Started() const { return started_; }
    std::size_t Size() const { return ptys_.size(); }
    PtyRadio& operator[](std::size_t i) { return ptys_[i]; }
    const std::string& Device(std::size_t i) { return ptys_[i].SlavePath(); }
    // "--port A --port B ...".
    std::vector<std::string> PortArguments() {
        std::vector<std::string> args;
        for (auto& pty : ptys_) {
            args.push_back("--port");
            args.push_back(pty.SlavePath());
        }
        return args;
    }
    std::vector<std::string> Lines(std::size_t i) {
        return ptys_[i].WithRadio([](RadioSim& r) { return r.Stats().lines; });
    }
    config::Image Memory(std::size_t i) {
        return ptys_[i].WithRadio([](RadioSim& r) { return r.Memory(); });
    }
    template <typename Action>
    void Set(std::size_t i, Action action) {
        ptys_[i].WithRadio([&](RadioSim& r) {
            action(r);
            return 0;
        });
    }

  private:
    std::deque<RadioSim> radios_;
    std::deque<PtyRadio> ptys_;
    bool started_ = true;
};

// A scratch directory with the configuration to program, and the radios.
struct FleetRun {
    explicit FleetRun(std::size_t count) : fleet(count) {
        written = static_cast<bool>(config::WriteImageFile(file, Pattern()));
    }
    bool Ready() const { return written && fleet.Started(); }
    ScratchDir scratch;
    std::filesystem::path file = scratch / "FLOTTE.TR8";
    Fleet fleet;
    bool written = false;
};

std::vector<std::string> Joined(std::vector<std::string> args,
                                const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

bool Sent(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The result line of a port on standard output.
std::string ResultOf(const std::string& out, const std::string& device) {
    const auto start = out.find(device + " : ");
    if (start == std::string::npos) return {};
    return out.substr(start + device.size() + 3, out.find('\n', start) - start - device.size() - 3);
}

TEST(SeveralPorts, EachRadioIsProgrammedByItselfAndOneInTroubleStopsNoOther) {
    struct Case {
        std::string name;
        void (*fault)(RadioSim&);  // for the radio on the third port; nothing: all well
        int code;
        std::string third;  // the start of its result line
        std::size_t backups;
    };
    const std::vector<Case> cases = {
        {"all well", nullptr, 0, "programmée", 4},
        {"silent", [](RadioSim& r) { r.Faults().silent = true; }, 1,
         "échec : pas de réponse de la radio au message d'accueil", 3},
        {"refusing PROG", [](RadioSim& r) { r.Faults().refuseProg = true; }, 1, "échec : ", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FleetRun run(4);
        ASSERT_TRUE(run.Ready());
        auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
        if (c.fault) fleet.Set(2, c.fault);
        Child child(Joined({"program", file.string(), "--wait", "5", "--timeout", "5"},
                           fleet.PortArguments()),
                    scratch / "err", scratch.path(), scratch / "out");
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(), c.code) << ReadBytes(scratch / "err");
        const std::string out = ReadBytes(scratch / "out");
        const config::Image expected = config::NormalizedImage(Pattern());
        for (std::size_t i = 0; i < fleet.Size(); ++i) {
            SCOPED_TRACE(fleet.Device(i));
            if (i == 2 && c.fault) {
                EXPECT_TRUE(ResultOf(out, fleet.Device(i)).starts_with(c.third)) << out;
                EXPECT_NE(ReadBytes(scratch / "err").find("tr8: " + fleet.Device(i) + " : "),
                          std::string::npos);
                continue;
            }
            EXPECT_EQ(ResultOf(out, fleet.Device(i)), "programmée") << out;
            const config::Image memory = fleet.Memory(i);
            EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 1264, expected.begin()));
        }
        // Two radios programmed in the same second keep a backup each, named by its port.
        std::set<std::string> backups;
        for (const auto& entry : std::filesystem::directory_iterator(scratch / "tr8" / "backups"))
            backups.insert(entry.path().filename().string());
        EXPECT_EQ(backups.size(), c.backups);
    }
}

TEST(SeveralPorts, APortThatCannotBeOpenedOrIsGivenTwiceStopsEverythingBeforeAnythingIsSent) {
    FleetRun run(3);
    ASSERT_TRUE(run.Ready());
    auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
    // Another name of the second device, as a by-id link is of its ttyUSB node.
    const auto link = scratch / "usb-FTDI_FT232R_A1-if00-port0";
    std::filesystem::create_symlink(fleet.Device(1), link);
    const std::string missing = (scratch / "ttyUSB9").string();
    struct Case {
        std::vector<std::string> ports;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--port", missing}, 1, "tr8: " + missing + " : port introuvable"},
        {{"--port", fleet.Device(0)},
         2,
         "tr8: le même port est donné deux fois : " + fleet.Device(0) + "\n"},
        {{"--port", link.string()},
         2,
         "tr8: le même port est donné deux fois : " + fleet.Device(1) + " et " + link.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Child child(Joined(Joined({"program", file.string()}, fleet.PortArguments()), c.ports),
                    scratch / "err", scratch.path(), scratch / "out");
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(), c.code);
        const std::string err = ReadBytes(scratch / "err");
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        for (std::size_t i = 0; i < fleet.Size(); ++i) EXPECT_TRUE(fleet.Lines(i).empty()) << i;
    }
}

TEST(SeveralPorts, VerifyNamesOnlyTheRadioThatDiffers) {
    FleetRun run(4);
    ASSERT_TRUE(run.Ready());
    auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
    const config::Image expected = config::NormalizedImage(Pattern());
    for (std::size_t i = 0; i < fleet.Size(); ++i) {
        fleet.Set(i, [&](RadioSim& r) {
            r.Memory() = expected;
            if (i == 1) r.Memory()[300] ^= 1;
        });
    }
    // The first port through a link whose name would move the cursor and clear the screen, by a
    // C0 escape and by the C1 control sequence introducer.
    const auto link = scratch / "radio\x1b[2J\u009b2J";
    std::filesystem::create_symlink(fleet.Device(0), link);
    std::vector<std::string> ports = fleet.PortArguments();
    ports[1] = link.string();
    Child child(Joined({"verify", file.string()}, ports), scratch / "err", scratch.path(),
                scratch / "out");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 1) << ReadBytes(scratch / "err");
    const std::string out = ReadBytes(scratch / "out");
    EXPECT_NE(
        out.find((scratch / "radio?[2J?2J").string() + " (" + fleet.Device(0) + ") : identique"),
        std::string::npos)
        << out;
    const std::string shown = out + ReadBytes(scratch / "err");
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find("\u009b"), std::string::npos) << shown;
    for (std::size_t i = 1; i < fleet.Size(); ++i) {
        EXPECT_EQ(ResultOf(out, fleet.Device(i)),
                  i == 1 ? "diffère : le mot 300 (fichier " + std::to_string(expected[300]) +
                               ", radio " + std::to_string(expected[300] ^ 1) + ")"
                         : "identique")
            << out;
    }
    const std::string err = ReadBytes(scratch / "err");
    // The board names the port as it was given, then the device.
    EXPECT_NE(
        err.find((scratch / "radio?[2J?2J").string() + " (" + fleet.Device(0) + ") : lecture\n"),
        std::string::npos)
        << err;
    EXPECT_NE(err.find("tr8: " + fleet.Device(1) + " : le mot 300 diffère"), std::string::npos)
        << err;
    // With the blank after the name, /dev/pts/2 is not found in a line of /dev/pts/20.
    for (const std::size_t i : {0u, 2u, 3u})
        EXPECT_EQ(err.find("tr8: " + fleet.Device(i) + " "), std::string::npos) << err;
}

TEST(SeveralPorts, ASignalEndsEveryProgrammingWithItsEndLineAndSendsNothingWhereNoneBegan) {
    FleetRun run(4);
    ASSERT_TRUE(run.Ready());
    auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
    // Three radios stop answering at record 20; the fourth never answers at all.
    for (std::size_t i = 0; i < 3; ++i)
        fleet.Set(i, [](RadioSim& r) { r.Faults().silentFromRecord = 20; });
    fleet.Set(3, [](RadioSim& r) { r.Faults().silent = true; });
    Child child(Joined({"program", file.string(), "--timeout", "600", "--wait", "600"},
                       fleet.PortArguments()),
                scratch / "err", scratch.path(), scratch / "out");
    ASSERT_TRUE(child.Started());
    const auto atRecord20 = [&](std::size_t i) {
        return fleet[i].WithRadio([](RadioSim& r) { return r.Stats().recordsStored; }) >= 20;
    };
    while (!atRecord20(0) || !atRecord20(1) || !atRecord20(2)) std::this_thread::yield();
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 1);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(fleet.Lines(i).back(), "S9FIN") << i;
    const auto silent = fleet.Lines(3);
    EXPECT_FALSE(silent.empty());
    EXPECT_FALSE(Sent(silent, "S0PROG"));
    EXPECT_FALSE(Sent(silent, "S9FIN"));
    const std::string out = ReadBytes(scratch / "out");
    for (std::size_t i = 0; i < fleet.Size(); ++i)
        EXPECT_NE(ResultOf(out, fleet.Device(i)).find("interrompu par SIGINT"), std::string::npos)
            << out;
}

TEST(SeveralPorts, ARunOfRadiosGoesOnOnEveryPortAndLogsEachWithItsPort) {
    FleetRun run(2);
    ASSERT_TRUE(run.Ready());
    auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
    const auto log = scratch / "flotte.csv";
    Child child(Joined({"program", file.string(), "--repeat", "--wait", "6", "--log", log.string()},
                       fleet.PortArguments()),
                scratch / "err", scratch.path(), scratch / "out");
    ASSERT_TRUE(child.Started());
    const auto programmings = [&](std::size_t i) {
        return fleet[i].WithRadio([](RadioSim& r) { return r.Stats().programmings; });
    };
    const auto waits = [&](std::size_t i) {
        const std::string err = ReadBytes(scratch / "err");
        const std::string wait = "mettez-la sous tension (" + fleet.Device(i) + ")";
        std::size_t count = 0;
        for (auto at = err.find(wait); at != std::string::npos; at = err.find(wait, at + 1))
            ++count;
        return count;
    };
    for (std::size_t i = 0; i < fleet.Size(); ++i) {
        // The first radio on each cable is programmed, then unplugged; once the program has
        // seen it go and waits for the next, the second is plugged in.
        while (programmings(i) < 1) std::this_thread::yield();
        fleet.Set(i, [](RadioSim& r) { r.Faults().silent = true; });
    }
    for (std::size_t i = 0; i < fleet.Size(); ++i) {
        while (waits(i) < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fleet.Set(i, [](RadioSim& r) {
            r.Faults().silent = false;
            r.Memory().fill(0);
        });
    }
    for (std::size_t i = 0; i < fleet.Size(); ++i) {
        while (programmings(i) < 2) std::this_thread::yield();
        fleet.Set(i, [](RadioSim& r) { r.Faults().silent = true; });
    }
    // The run ends once every cable has waited 6 s without a radio.
    EXPECT_EQ(child.Wait(), 0) << ReadBytes(scratch / "err");
    const std::string out = ReadBytes(scratch / "out");
    EXPECT_NE(out.find("bilan : 4 radios programmées, 0 échec\n"), std::string::npos) << out;
    std::istringstream rows(ReadBytes(log));
    std::vector<std::string> lines;
    for (std::string line; std::getline(rows, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << ReadBytes(log);
    std::map<std::string, int> perPort;
    std::set<std::string> numbers;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = [&] {
            std::vector<std::string> split;
            std::istringstream row(lines[i]);
            for (std::string field; std::getline(row, field, ',');) split.push_back(field);
            return split;
        }();
        ASSERT_EQ(fields.size(), 6u) << lines[i];
        numbers.insert(fields[1]);
        EXPECT_EQ(fields[3], "programmée");
        ++perPort[fields[5].substr(0, fields[5].find('\r'))];
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(perPort, (std::map<std::string, int>{{fleet.Device(0), 2}, {fleet.Device(1), 2}}));
}

TEST(SeveralPorts, QuestionsAreAskedOneAtATimeNamingThePortAndASignalEndsTheWaitForAnAnswer) {
    FleetRun run(2);
    ASSERT_TRUE(run.Ready());
    auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
    TypingTerminal terminal;
    ASSERT_FALSE(terminal.SlavePath().empty());
    Child child(Joined({"program", file.string(), "--repeat", "--confirm"}, fleet.PortArguments()),
                scratch / "err", scratch.path(), scratch / "out", terminal.SlavePath());
    ASSERT_TRUE(child.Started());
    const std::string question =
        " : branchez la radio suivante, mettez-la sous tension, puis "
        "appuyez sur Entrée";
    const auto asked = [&](std::size_t i) {
        return ReadBytes(scratch / "err").find(fleet.Device(i) + question) != std::string::npos;
    };
    // One port asks; the other waits for its turn. Enter answers the one that asked.
    ASSERT_TRUE(AwaitText(scratch / "err", question));
    const std::size_t first = asked(0) ? 0 : 1;
    EXPECT_FALSE(asked(1 - first));
    terminal.Type("\n");
    ASSERT_TRUE(AwaitText(scratch / "out", "radio 1 (" + fleet.Device(first) + ") : programmée"))
        << ReadBytes(scratch / "err");
    ASSERT_TRUE(AwaitText(scratch / "err", fleet.Device(1 - first) + question));
    // Ctrl-C while a port waits for Enter, whichever thread the signal reaches.
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 0) << ReadBytes(scratch / "err");
    EXPECT_TRUE(ReadBytes(scratch / "out").ends_with("bilan : 1 radio programmée, 0 échec\n"))
        << ReadBytes(scratch / "out");
    EXPECT_EQ(fleet.Lines(1 - first), std::vector<std::string>{});
}

}  // namespace
// Whether some program has set exclusive mode on `device`; nothing when it cannot be looked at.
std::optional<bool> HeldExclusively(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    int exclusive = 0;
    const bool looked = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    if (!looked) return std::nullopt;
    return exclusive != 0;
}

// Memory or threads that run out at one moment or another of a programming of two radios, each
// read first: wherever it happens (a port's thread, its reader thread, a backup, the board), the
// run ends in the French message with exit 1, or goes through; never an abort. Either way every
// port is put back as it was found, no longer held exclusively, and a radio sent PROG is sent
// FIN after it.
TEST(SeveralPorts, MemoryOrThreadsRunningOutEndTheRunWithEveryPortPutBack) {
    struct Case {
        std::string variable;  // of the preloaded stand-in
        long from;             // the allocation, or the thread, that fails first
    };
    std::vector<Case> cases = {
        {"TR8_NO_THREADS", 1}, {"TR8_NO_THREADS", 2}, {"TR8_NO_THREADS", 3}, {"TR8_NO_THREADS", 4}};
    for (const long n :
         {50L, 400L, 1500L, 3000L, 5000L, 7000L, 9000L, 11000L, 13000L, 15000L, 18000L, 22000L})
        cases.push_back({"TR8_FAIL_NEW", n});
    int ended = 0;  // runs that met the shortage
    for (const Case& c : cases) {
        const std::string context = c.variable + "=" + std::to_string(c.from);
        FleetRun run(2);
        ASSERT_TRUE(run.Ready());
        auto [scratch, file, fleet] = std::tie(run.scratch, run.file, run.fleet);
        std::vector<termios> before;
        for (std::size_t i = 0; i < fleet.Size(); ++i) before.push_back(CookedSettings(fleet[i]));
        Child child(
            Joined({"program", file.string(), "--read-first"}, fleet.PortArguments()),
            scratch / "err", scratch.path(), scratch / "out", "/dev/null",
            {std::string("LD_PRELOAD=") + TR8_PRELOAD, c.variable + "=" + std::to_string(c.from),
             "ASAN_OPTIONS=verify_asan_link_order=0"});
        ASSERT_TRUE(child.Started());
        const int code = child.Wait();
        const std::string err = ReadBytes(scratch / "err");
        if (code == 1) {
            EXPECT_TRUE(err.ends_with("tr8: mémoire insuffisante\n")) << context << err;
            ++ended;
        } else {
            EXPECT_EQ(code, 0) << context << err;
        }
        for (std::size_t i = 0; i < fleet.Size(); ++i) {
            ExpectSameSettings(fleet[i], before[i], context + " port " + std::to_string(i));
            EXPECT_EQ(HeldExclusively(fleet.Device(i)), false) << context << " port " << i;
            const auto lines = fleet.Lines(i);
            const auto prog = std::find(lines.rbegin(), lines.rend(), "S0PROG");
            if (prog != lines.rend()) {
                EXPECT_NE(std::find(lines.rbegin(), prog, "S9FIN"), prog)
                    << context << " port " << i;
            }
        }
    }
    // Where the allocator cannot be stood in for (a sanitizer's own), the threads still run out.
    EXPECT_GE(ended, 4);
}

}  // namespace tr8::cli

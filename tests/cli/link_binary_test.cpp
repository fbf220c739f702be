// The radio commands as the real program runs them: its own serial device layer, clock and
// Ctrl-C handling, against the simulated radio on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
          const std::filesystem::path& dataHome, const std::filesystem::path& outFile = {}) {
        std::vector<std::string> all = {TR8_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"XDG_DATA_HOME=" + dataHome.string(), "HOME=/nonexistent",
                                        "LANG=C.UTF-8"};
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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

TEST(LinkBinary, CtrlCEndsAProgrammingWithExitOneAndThePortPutBack) {
    ScratchDir scratch;
    const auto file = scratch / "RADIO.TR8";
    ASSERT_TRUE(config::WriteImageFile(file, Pattern()));
    RadioSim radio;
    radio.Faults().silentFromRecord = 20;  // the program then waits for record 20's reply
    PtyRadio pty(radio);
    ASSERT_EQ(pty.Start(), "");

    const int fd = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    before.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &before), 0);
    ASSERT_EQ(::tcgetattr(fd, &before), 0);

    Child child({"program", file.string(), "--port", pty.SlavePath(), "--timeout", "600"},
                scratch / "err", scratch.path());
    ASSERT_TRUE(child.Started());
    const auto linesSeen = [&] {
        return pty.WithRadio([](RadioSim& r) { return r.Stats().lines.size(); });
    };
    // The greeting, PROG and records 0..20.
    while (linesSeen() < 1 + 1 + 21) std::this_thread::yield();
    child.Signal(SIGINT);
    EXPECT_EQ(child.Wait(), 1);
    const std::string err = ReadBytes(scratch / "err");
    EXPECT_NE(err.find("tr8: interrompu"), std::string::npos) << err;
    EXPECT_NE(err.find("partiellement"), std::string::npos) << err;
    const auto lines = pty.WithRadio([](RadioSim& r) { return r.Stats().lines; });
    EXPECT_EQ(lines.back(), "S9FIN");

    termios after{};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    ::close(fd);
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

}  // namespace
}  // namespace tr8::cli

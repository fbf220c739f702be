// The built program's exit codes for the batch commands, through its real command line, and what
// it needs to run them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

// Runs through the shell, so a caller must quote its own paths; the binary's path is quoted here.
// Output is discarded because just the code matters. Gives -1, a value the tests do not expect,
// when the shell could not be started or did not exit normally.
int ExitCode(const std::string& arguments) {
    const std::string command =
        std::string("'") + TR8_BINARY + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What `command` writes on its standard output; `status` is its end as pclose gives it.
std::string Output(const std::string& command, int& status) {
    std::string text;
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) {
        status = -1;
        return text;
    }
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, got);
    status = ::pclose(out);
    return text;
}

#ifdef TR8_RADIOSIM
// The simulated radio's help is read on the same terminal of 80 columns as the program's.
TEST(Binary, TheSimulatorsHelpFitsEightyColumns) {
    int status = -1;
    const std::string text = Output(std::string("'") + TR8_RADIOSIM + "' --help", status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(text.find("--reply-delay"), std::string::npos) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}
#endif

TEST(Binary, BatchCommandExitCodes) {
    tr8::testing::ScratchDir dir;
    const std::string shipped = std::string("'") + TR8_SOURCE_DIR + "/data/PROGDEF.TR8'";
    const std::string bad = "'" + dir.Write("BAD.TR8", "1\nx\n").string() + "'";
    const std::string out = "'" + (dir / "OUT.TR8").string() + "'";
    EXPECT_EQ(ExitCode("--version"), 0);
    EXPECT_EQ(ExitCode("--help"), 0);
    EXPECT_EQ(ExitCode("check " + shipped), 0);
    EXPECT_EQ(ExitCode("check " + bad), 1);
    EXPECT_EQ(ExitCode("check"), 2);
    EXPECT_EQ(ExitCode("normalize " + shipped + " " + out), 0);
    EXPECT_EQ(tr8::testing::ReadBytes(dir / "OUT.TR8"),
              tr8::testing::ReadBytes(std::string(TR8_SOURCE_DIR) + "/data/PROGDEF.TR8"));
    // The same file checks with code 0 above, so the 2 comes from the option being refused with a
    // batch command, not from the file.
    EXPECT_EQ(ExitCode("--drive-b /tmp check " + shipped), 2);
}

// True once `pid` is blocked reading its standard input.
bool ReadingStandardInput(pid_t pid) {
    // A blocked process shows its system call number and then the arguments in hexadecimal: on
    // x86-64, "0 0x0" is a read on descriptor 0. A running process shows just the word "running",
    // so the second extraction fails and the answer is false.
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fd;
    return static_cast<bool>(in >> number >> fd) && number == "0" && fd == "0x0";
}

// Starts `normalize - DIR/OUT.TR8`, its errors to DIR/err, waiting for its input on a pipe that
// stays open until `input` is closed; -1 when it cannot be started.
pid_t StartNormalizeWaiting(const tr8::testing::ScratchDir& dir, int& input) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    const std::string err = (dir / "err").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string binary = TR8_BINARY, command = "normalize", from = "-",
                to = (dir / "OUT.TR8").string();
    char* argv[] = {binary.data(), command.data(), from.data(), to.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    input = pipeFds[1];
    if (spawned != 0) return -1;
    while (!ReadingStandardInput(pid)) std::this_thread::yield();
    return pid;
}

TEST(Binary, ATerminatingSignalEndsAnyBatchCommandWithALineAndExitOne) {
    for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        tr8::testing::ScratchDir dir;
        int input = -1;
        const pid_t pid = StartNormalizeWaiting(dir, input);
        ASSERT_GT(pid, 0);
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(input);
        EXPECT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 1) << signal;
        EXPECT_EQ(tr8::testing::ReadBytes(dir / "err").rfind("tr8: interrompu par SIG", 0), 0u)
            << tr8::testing::ReadBytes(dir / "err");
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT.TR8"));
    }
}

// The batch commands run where curses is not installed: the program does not ask for it when it
// starts, and a batch command at work has not loaded it.
TEST(Binary, BatchCommandsNeitherNeedNorLoadCurses) {
    int status = -1;
    const std::string needed = Output("readelf -d '" + std::string(TR8_BINARY) + "'", status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("curses"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("tinfo"), std::string::npos) << needed;

    tr8::testing::ScratchDir dir;
    int input = -1;
    const pid_t pid = StartNormalizeWaiting(dir, input);
    ASSERT_GT(pid, 0);
    std::ifstream mapsFile("/proc/" + std::to_string(pid) + "/maps");
    const std::string maps{std::istreambuf_iterator<char>(mapsFile), {}};
    ::close(input);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_NE(maps.find("libc"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libncurses"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libtinfo"), std::string::npos) << maps;
}

// Where ncursesw is not installed (hidden here in a mount namespace of its own), the batch
// commands run as anywhere else and the interactive tool says why it cannot start.
TEST(Binary, WithoutCursesTheBatchCommandsRunAndTheScreenSaysWhy) {
    if (::geteuid() != 0 || std::system("unshare -m true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "hiding a library needs a mount namespace";
    }
    tr8::testing::ScratchDir dir;
    const auto script = dir.Write("hide.sh", R"sh(
for f in $(ldconfig -p | sed -n 's/.*libncursesw\.so.* => //p'); do
  mount --bind /dev/null "$(realpath "$f")" || exit 9
done
"$1" report "$2" >"$3/report"; echo $? >"$3/report.rc"
TERM=xterm script -qfec "'$1'" /dev/null </dev/null >"$3/screen" 2>&1; echo $? >"$3/screen.rc"
)sh");
    const std::string command = "unshare -m sh '" + script.string() + "' '" + TR8_BINARY + "' '" +
                                TR8_SOURCE_DIR + "/data/PROGDEF.TR8' '" + dir.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(tr8::testing::ReadBytes(dir / "report.rc"), "0\n");
    EXPECT_NE(tr8::testing::ReadBytes(dir / "report").find("type : TR_8"), std::string::npos);
    EXPECT_EQ(tr8::testing::ReadBytes(dir / "screen.rc"), "1\n");
    EXPECT_NE(tr8::testing::ReadBytes(dir / "screen")
                  .find("tr8: biblioth\xC3\xA8que ncursesw introuvable : libncursesw.so.6"),
              std::string::npos)
        << tr8::testing::ReadBytes(dir / "screen");
}

}  // namespace
}  // namespace tr8::cli

// The built program's exit codes for the batch commands, through its real command line.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

int ExitCode(const std::string& arguments) {
    const std::string command =
        std::string("'") + TR8_BINARY + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#ifdef TR8_RADIOSIM
// The simulated radio's help is read on the same terminal of 80 columns as the program's.
TEST(Binary, TheSimulatorsHelpFitsEightyColumns) {
    std::FILE* help = ::popen((std::string("'") + TR8_RADIOSIM + "' --help").c_str(), "r");
    ASSERT_NE(help, nullptr);
    std::string text;
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, help)) > 0;)
        text.append(buffer, got);
    ASSERT_EQ(::pclose(help), 0);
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
    EXPECT_EQ(ExitCode("--drive-b /tmp check " + shipped), 2);
}

// True once `pid` is blocked reading its standard input.
bool ReadingStandardInput(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number, fd;
    return static_cast<bool>(in >> number >> fd) && number == "0" && fd == "0x0";
}

TEST(Binary, ATerminatingSignalEndsAnyBatchCommandWithALineAndExitOne) {
    for (const int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        tr8::testing::ScratchDir dir;
        // `normalize - OUT` waits for its input on a pipe that stays open.
        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        const std::string err = (dir / "err").string();
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string binary = TR8_BINARY, command = "normalize", from = "-",
                    to = (dir / "OUT.TR8").string();
        char* argv[] = {binary.data(), command.data(), from.data(), to.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        while (!ReadingStandardInput(pid)) std::this_thread::yield();
        ::kill(pid, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ::close(input[1]);
        EXPECT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 1) << signal;
        EXPECT_EQ(tr8::testing::ReadBytes(dir / "err").rfind("tr8: interrompu par SIG", 0), 0u)
            << tr8::testing::ReadBytes(dir / "err");
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT.TR8"));
    }
}

}  // namespace
}  // namespace tr8::cli

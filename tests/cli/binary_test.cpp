// The built program's exit codes for the batch commands, through its real command line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

int ExitCode(const std::string& arguments) {
    const std::string command =
        std::string("'") + TR8_BINARY + "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

}  // namespace
}  // namespace tr8::cli

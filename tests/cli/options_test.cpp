/*
 * Checks how ParseCommandLine splits the words of a command line into the program's own options,
 * the command and the command's arguments. The result holds either a CommandLine or an error text,
 * so the tests look at which one it is before reading it. The cases cover options on both sides of
 * the command, the words left for the command to interpret, and the usage errors.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr8::cli {
namespace {

config::Expected<CommandLine, std::string> Parse(std::vector<std::string> args) {
    return ParseCommandLine(args);
}

TEST(CommandLine, OptionsBeforeAndAfterTheCommand) {
    // Values come both as the next word and after "=". Options after the command, and even after
    // its argument, are still taken out, which leaves F.TR8 as the sole argument.
    const auto line = Parse({"--com1", "/dev/ttyUSB0", "--printer=|lp", "check", "--com2=/dev/x",
                             "F.TR8", "--timeout", "30", "--drive-a", "/mnt/a", "--drive-b=b"});
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(line->command, "check");
    EXPECT_EQ(line->args, std::vector<std::string>{"F.TR8"});
    EXPECT_EQ(line->options.com1, "/dev/ttyUSB0");
    EXPECT_EQ(line->options.com2, "/dev/x");
    EXPECT_EQ(line->options.printer, "|lp");
    EXPECT_EQ(line->options.driveA, std::filesystem::path("/mnt/a"));
    EXPECT_EQ(line->options.driveB, std::filesystem::path("b"));
    EXPECT_EQ(line->options.timeoutSeconds, 30);

    // An empty command line is no error: the command is empty, the timeout is 10 and the ports
    // stay unset.
    const auto none = Parse({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->command.empty());
    EXPECT_EQ(none->options.timeoutSeconds, 10);
    EXPECT_FALSE(none->options.com1);

    const auto flags = Parse({"--help", "--version"});
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->options.help);
    EXPECT_TRUE(flags->options.version);
}

TEST(CommandLine, TheCommandKeepsWhatThisParserDoesNotKnow) {
    // After the command an unknown option is passed on with its value. From "--" on nothing is
    // interpreted, so "--com1" stays an argument, and the "--" itself is kept for the command.
    const auto line = Parse({"report", "--serial", "123456", "--", "--com1", "-x.TR8"});
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(line->command, "report");
    EXPECT_EQ(line->args,
              (std::vector<std::string>{"--serial", "123456", "--", "--com1", "-x.TR8"}));
    EXPECT_FALSE(line->options.com1);

    // "--" before the command ends the options; the next word is the command.
    const auto ended = Parse({"--", "--odd", "-"});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->command, "--odd");
    EXPECT_EQ(ended->args, std::vector<std::string>{"-"});
}

TEST(CommandLine, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--drive-b", "/mnt/b"},         // B: without A:
        {"--bogus"},                     // unknown before the command
        {"--com1"},                      // value missing
        {"--com1="},                     // empty value
        {"--com1", "a", "--com1", "b"},  // given twice
        {"--timeout", "0"},
        {"--timeout", "ten"},
        {"--timeout", "5s"},
        {"--timeout", "99999"},
        {"--help=yes"},
    };
    for (const auto& args : cases) {
        const auto line = Parse(args);
        // Stops the test here, because error() may be read only when there is no value.
        ASSERT_FALSE(line) << args.front();
        EXPECT_FALSE(line.error().empty());
    }
    EXPECT_EQ(Parse({"--bogus"}).error(), "option inconnue : --bogus");
}

}  // namespace
}  // namespace tr8::cli

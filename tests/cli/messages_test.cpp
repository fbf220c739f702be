/*
 * Runs a table of command lines through InvokeCommand, each carrying a file, folder, port, option
 * or command name with control bytes in it. Each case must fail, since what is checked is the
 * error text. That text must hold the name with "?" for each such byte and have no control byte of
 * its own but line feeds. It is then cut at the line feeds, and each piece must start like one of
 * the program's own messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system_text.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::InvokeCommand;
using tr8::testing::ScratchDir;

// A name from outside with an escape sequence, a bell and a line feed in it: shown in every
// message with "?" in their place, never sent to the terminal.
TEST(CommandMessages, ControlBytesInANameAreShownAsQuestionMarks) {
    ScratchDir dir;
    // Nine bytes, three of them control bytes. Each is replaced one for one, so the shown form is
    // nine characters long too.
    const std::string bad = "a\x1b]0;x\x07\nb";
    const std::string shown = "a?]0;x??b";
    const std::string missing = (dir / (bad + ".TR8")).string();
    const std::string missingShown = (dir / (shown + ".TR8")).string();
    const std::string good = dir.Write("GOOD.TR8", "1\r\n").string();
    const std::string csv = dir.Write("PLAN.CSV", "canal;emission;reception\r\n").string();
    // The folder is never created, so the output path is what makes these cases fail.
    const std::string noFolder = (dir / bad / "OUT.TR8").string();
    const std::string noFolderShown = (dir / shown / "OUT.TR8").string();
    const std::string port = "/nonexistent/" + bad;
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // a part of the messages
    };
    const std::vector<Case> cases{
        {{"check", missing}, missingShown + ":"},
        {{"normalize", missing, good}, missingShown + ":"},
        {{"normalize", good, noFolder}, noFolderShown + ":"},
        {{"report", missing}, missingShown + ":"},
        {{"channels", "export", missing}, missingShown + ":"},
        {{"channels", "import", missing, csv, good}, missingShown + ":"},
        {{"channels", "import", good, missing, good}, missingShown + ":"},
        {{"channels", "import", good, csv, noFolder}, noFolderShown},
        {{"dump", missing}, missingShown + ":"},
        {{"load-json", missing, good}, missingShown + ":"},
        {{"load-json", good, good, "--base", missing}, missingShown + ":"},
        {{"diff", good, missing}, missingShown + ":"},
        {{"program", missing}, missingShown + ":"},
        {{"verify", missing}, missingShown + ":"},
        {{"read", good, "--port", port}, "/nonexistent/" + shown},
        {{"check", "--" + bad}, "--" + shown},
        {{bad}, shown},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + ' ';
        // The trace is printed when a check fails, so it is cleaned too.
        SCOPED_TRACE(platform::WithoutControlBytes(line));
        const auto result = InvokeCommand(c.args);
        EXPECT_NE(result.code, 0);
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        // A line feed only ends a message, and each message line is one of ours.
        for (const char ch : result.err) {
            // Without the cast, a byte of an accented letter such as 0xC3 is negative where char
            // is signed and would count as below 0x20.
            EXPECT_FALSE((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F)
                << result.err;
        }
        std::size_t start = 0;
        for (std::size_t end; (end = result.err.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string message = result.err.substr(start, end - start);
            // A line feed let through from the name would start a line with "b", which matches
            // none of these openings.
            EXPECT_TRUE(message.starts_with("tr8: ") || message.starts_with("usage") ||
                        message.starts_with("Essayez"))
                << message;
        }
    }
}

}  // namespace
}  // namespace tr8::cli

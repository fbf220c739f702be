#include "cli/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::InvokeCommand;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

// A configuration whose text changes when it is normalized: LF line ends and notes.
std::string LenientText() {
    std::string text;
    for (const std::uint16_t w : config::DefaultConfigurationImage())
        text += std::to_string(w) + " note\n";
    return text;
}

TEST(StandardStreams, DashReadsTheConfigurationFromStandardInput) {
    ScratchDir dir;
    const auto file = dir.Write("A.TR8", LenientText());

    const auto checked = InvokeCommand({"check", "-"}, LenientText());
    EXPECT_EQ(checked.code, 0) << checked.err;
    const auto refused = InvokeCommand({"check", "-"}, "1\n2x\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "tr8: -:2: ce n'est pas un nombre : 2x\n");

    // The report of standard input is the file's report but for the name in its header.
    const auto fromFile = InvokeCommand({"report", file.string(), "--serial", "123456"});
    const auto fromInput = InvokeCommand({"report", "-", "--serial", "123456"}, LenientText());
    ASSERT_EQ(fromInput.code, 0) << fromInput.err;
    EXPECT_EQ(fromInput.err, "");
    ASSERT_TRUE(fromFile.out.starts_with("     A.TR8\r\n")) << fromFile.out;
    // The header is five spaces, the name and CRLF. For A.TR8 its newline is at index 11, so the
    // comparison resumes at 12, after a header without a name.
    EXPECT_EQ(fromInput.out, "     \r\n" + fromFile.out.substr(fromFile.out.find('\n') + 1));
}

TEST(StandardStreams, DashWritesTheFileToStandardOutputAndMessagesToError) {
    ScratchDir dir;
    const auto in = dir.Write("IN.TR8", LenientText());
    const auto toFile = InvokeCommand({"normalize", in.string(), (dir / "OUT.TR8").string()});
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const auto toOutput = InvokeCommand({"normalize", in.string(), "-"});
    EXPECT_EQ(toOutput.code, 0);
    EXPECT_EQ(toOutput.err, "");
    EXPECT_EQ(toOutput.out, ReadBytes(dir / "OUT.TR8"));
    // Both ends at once: a filter.
    const auto filter = InvokeCommand({"normalize", "-", "-"}, LenientText());
    EXPECT_EQ(filter.out, toOutput.out);

    // A refused input writes nothing on standard output.
    const auto refused = InvokeCommand({"normalize", "-", "-"}, "x\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tr8: -:1: ce n'est pas un nombre : x\n");
}

TEST(StandardStreams, ChannelsImportTakesTheCsvFromStandardInput) {
    ScratchDir dir;
    const auto file = dir.Write("A.TR8", LenientText());
    const std::string csv = "canal,tx_mhz,rx_mhz\n1,145.5000,145.5000\n";
    const auto planFile = dir.Write("plan.csv", csv);
    const auto fromFile = InvokeCommand(
        {"channels", "import", file.string(), planFile.string(), (dir / "B.TR8").string()});
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;

    const auto fromInput =
        InvokeCommand({"channels", "import", file.string(), "-", (dir / "C.TR8").string()}, csv);
    ASSERT_EQ(fromInput.code, 0) << fromInput.err;
    EXPECT_EQ(ReadBytes(dir / "C.TR8"), ReadBytes(dir / "B.TR8"));

    const auto refused =
        InvokeCommand({"channels", "import", file.string(), "-", "-"}, "canal,tx_mhz\n1,1\n");
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("tr8: -:2: canal 1 : tx_mhz refusée")) << refused.err;

    // Where "-" is no stream it stays a file name: program keeps standard input for the keys
    // of a fleet run.
    const auto named =
        InvokeCommand({"program", "-", "--port", (dir / "NONE").string()}, LenientText());
    // The text offered on standard input is a valid configuration, so a failure to read "-" shows
    // that it was looked up as a file.
    EXPECT_EQ(named.code, 1);
    EXPECT_TRUE(named.err.starts_with("tr8: -: lecture impossible")) << named.err;
}

// A configuration named or piped is read no further than 1 MiB: a larger one is refused, and a
// pipe of endless bytes after a first number (which the reader would skip as that number's
// line) ends.
TEST(StandardStreams, AConfigurationOfMoreThanOneMebibyteIsRefused) {
    ScratchDir dir;
    const std::string message =
        ": fichier trop grand (plus de 1 Mio) : un plan de canaux ou une configuration tient en "
        "quelques kilo-octets\n";
    std::string exact = LenientText();
    exact.resize(std::size_t{1} << 20, ' ');
    const std::string over = exact + " ";
    const auto exactFile = dir.Write("EXACT.TR8", exact).string();
    const auto overFile = dir.Write("OVER.TR8", over).string();
    EXPECT_EQ(InvokeCommand({"check", exactFile}).code, 0);
    EXPECT_EQ(InvokeCommand({"check", "-"}, exact).code, 0);
    const auto named = InvokeCommand({"check", overFile});
    EXPECT_EQ(named.code, 1);
    EXPECT_EQ(named.err, "tr8: " + overFile + message);
    const auto piped = InvokeCommand({"check", "-"}, over);
    EXPECT_EQ(piped.code, 1);
    EXPECT_EQ(piped.err, "tr8: -" + message);

    const auto fifo = dir / "ENDLESS.TR8";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string zeros(65536, '\0');
        ::signal(SIGPIPE, SIG_IGN);
        if (::write(fd, "1 ", 2) == 2) {
            while (::write(fd, zeros.data(), zeros.size()) > 0) {
            }
        }
        ::close(fd);
    });
    const auto endless = InvokeCommand({"check", fifo.string()});
    writer.join();
    EXPECT_EQ(endless.code, 1);
    EXPECT_EQ(endless.err, "tr8: " + fifo.string() + message);
}

}  // namespace
}  // namespace tr8::cli

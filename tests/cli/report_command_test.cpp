/*
 * Runs the report command through InvokeCommand and checks its exit code, output and error text. A
 * sample image is written as text into a scratch directory, the command reads it back, and the
 * expected report is built by decoding the same image and calling ReportText directly. Good calls
 * must return 0, wrong arguments 2, and a damaged or missing file 1.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/config_file.h"
#include "config/working_tables.h"
#include "platform/cp437.h"
#include "report/report_text.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::ScratchDir;

using Result = tr8::testing::CommandResult;
using tr8::testing::InvokeCommand;

// The image is filled before encoding so that words EncodeImage leaves alone have a known value.
// Frequencies are split into units of 100 kHz and a rest in units of 100 Hz: 4513 and 125 stand
// for 451.3125 MHz.
config::Image SampleImage() {
    config::WorkingTables tables = config::StartupTables();
    tables.channelCount = 2;
    tables.channels[1] = {true, 4513, 125, 4503, 125, 12, 255};
    tables.channels[2] = {true, 1465, 0, 1465, 0, 255, 3};
    tables.model = true;
    tables.modelCopy = true;
    config::Image image{};
    image.fill(0xFFFF);
    config::EncodeImage(tables, image);
    return image;
}

TEST(ReportCommand, WritesTheReportOfTheFileUnderItsOwnName) {
    ScratchDir dir;
    const config::Image image = SampleImage();
    const auto file = dir.Write("ESSAI.TR8", config::FormatImageText(image));
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(image, tables);

    const Result utf8 = InvokeCommand({"report", file.string(), "--serial", "012345"});
    EXPECT_EQ(utf8.code, 0);
    EXPECT_EQ(utf8.err, "");
    EXPECT_EQ(utf8.out, platform::Cp437ToUtf8(report::ReportText(tables, "ESSAI.TR8", "012345")));
    // This literal pins the first lines independently of ReportText, from which the expected text
    // above is built.
    EXPECT_TRUE(
        utf8.out.starts_with("     ESSAI.TR8\r\n"
                             "               ╔═════════════════════════╗\r\n"
                             "               ║      type : TR_8        ║\r\n"
                             "               ║         n°: 012345      ║\r\n"));
    EXPECT_NE(utf8.out.find("\r\nNombre de canaux  :  2\r\n"), std::string::npos);

    const Result raw = InvokeCommand({"report", file.string(), "--cp437"});
    EXPECT_EQ(raw.code, 0) << raw.err;
    EXPECT_EQ(raw.out, report::ReportText(tables, "ESSAI.TR8", ""));
    // Options are accepted before the file too, and the value may be joined with "="; without the
    // option, as in the call above, the serial number is empty.
    const Result rawAfter = InvokeCommand({"report", "--serial=999999", "--cp437", file.string()});
    EXPECT_EQ(rawAfter.out, report::ReportText(tables, "ESSAI.TR8", "999999"));
}

TEST(ReportCommand, SerialNumberMustBeSixDigits) {
    ScratchDir dir;
    // The file is valid, so a refusal can come from the arguments alone.
    const auto file = dir.Write("ESSAI.TR8", config::FormatImageText(SampleImage()));
    const std::vector<std::vector<std::string>> usages = {
        {"report"},
        {"report", file.string(), file.string()},
        {"report", file.string(), "--serial"},
        {"report", file.string(), "--serial", "12345"},
        {"report", file.string(), "--serial", "1234567"},
        {"report", file.string(), "--serial", "12345a"},
        {"report", file.string(), "--serial=", "--cp437"},
        {"report", file.string(), "--serial", "123456", "--serial", "123456"},
        {"report", file.string(), "--utf16"},
    };
    for (const auto& args : usages) {
        const Result r = InvokeCommand(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("tr8: ")) << r.err;
        EXPECT_NE(r.err.find("usage : tr8 [OPTIONS] report"), std::string::npos) << r.err;
    }
}

TEST(ReportCommand, DamagedOrMissingFileFailsNamingTheLine) {
    ScratchDir dir;
    // The bad value sits on the third line, which is the number expected after the path.
    const auto bad = dir.Write("ABIME.TR8", "1\r\n2\r\nx3\r\n");
    const Result damaged = InvokeCommand({"report", bad.string()});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_EQ(damaged.out, "");
    EXPECT_EQ(damaged.err, "tr8: " + bad.string() + ":3: ce n'est pas un nombre : x3\n");

    const Result missing = InvokeCommand({"report", (dir / "ABSENT.TR8").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    // Just the start is compared; what follows it in the message is left open.
    EXPECT_TRUE(
        missing.err.starts_with("tr8: " + (dir / "ABSENT.TR8").string() + ": lecture impossible"))
        << missing.err;
}

}  // namespace
}  // namespace tr8::cli

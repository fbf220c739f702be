/*
 * Exercises check, normalize and the top-level options through InvokeCommand, which hands back the
 * exit code and both output texts. The tests write small files to a scratch directory and compare
 * the messages, often word for word. The codes form one scheme: 0 for success, 1 for a file that
 * is refused or can't be read or written, 2 for a command line that is wrong. For normalize, the
 * expected bytes come from calling the config functions directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/config_file.h"
#include "config/working_tables.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

using Result = tr8::testing::CommandResult;
using tr8::testing::InvokeCommand;

TEST(CheckCommand, TellsAGoodFileFromABadOneWithTheLine) {
    ScratchDir dir;
    const auto good = dir.Write("GOOD.TR8", "1\r\n-1\r\n 3 note\r\n");  // short files are valid
    const Result ok = InvokeCommand({"check", good.string()});
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out, "");
    EXPECT_EQ(ok.err, "");

    const auto bad = dir.Write("BAD.TR8", "1\n\n2\n3x\n");
    const Result refused = InvokeCommand({"check", bad.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tr8: " + bad.string() + ":4: ce n'est pas un nombre : 3x\n");

    // 4294967296 is 2^32, one more than an unsigned 32-bit number holds; it is still a number, so
    // the message differs from the one for "3x".
    const auto big = dir.Write("BIG.TR8", "4294967296\n");
    EXPECT_EQ(InvokeCommand({"check", big.string()}).err,
              "tr8: " + big.string() + ":1: nombre hors limites : 4294967296\n");

    const Result missing = InvokeCommand({"check", (dir / "NONE.TR8").string()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "tr8: " + (dir / "NONE.TR8").string() +
                               ": lecture impossible : fichier ou répertoire introuvable\n");
}

TEST(CheckCommand, UsageAndHelp) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check"}, {"check", "a", "b"}, {"check", "--strict", "a"}}) {
        const Result r = InvokeCommand(args);
        EXPECT_EQ(r.code, 2) << args.size();
        EXPECT_TRUE(r.err.starts_with("tr8: ")) << r.err;
        EXPECT_NE(r.err.find("usage : tr8 [OPTIONS] check FICHIER"), std::string::npos) << r.err;
    }
    const Result help = InvokeCommand({"check", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.starts_with("usage : tr8 [OPTIONS] check FICHIER\n"));
    EXPECT_EQ(help.err, "");

    // A file whose name starts with "-" after "--".
    ScratchDir dir;
    dir.Write("-odd.TR8", "1\n");
    // The name has to start with "-", which an absolute path can't, so the command runs from
    // inside the scratch directory. The current directory belongs to the whole process and is put
    // back before the result is checked.
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const Result odd = InvokeCommand({"check", "--", "-odd.TR8"});
    std::filesystem::current_path(cwd);
    EXPECT_EQ(odd.code, 0) << odd.err;
}

TEST(NormalizeCommand, GivesWhatAnUneditedLoadAndSaveGives) {
    ScratchDir dir;
    config::Image image;
    // Spreads the values over the 16-bit range, so that neighbouring words differ: word 9 holds
    // 71271 - 65536 = 5735.
    for (std::size_t w = 0; w < config::kImageWords; ++w)
        image[w] = static_cast<std::uint16_t>(w * 7919u);
    image[1024] = 1;  // selective calling present
    const auto in = dir / "IN.TR8";
    // Read leniently: LF line ends, signs and notes are accepted on the way in.
    std::string text;
    // "-1" stands for FFFFh on the way in, so it must read back as the same word as 65535.
    for (const std::uint16_t w : image)
        text += (w == 0xFFFF ? std::string("-1") : std::to_string(w)) + " x\n";
    dir.Write("IN.TR8", text);

    const Result r = InvokeCommand({"normalize", in.string(), (dir / "OUT.TR8").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");

    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(image, tables);
    // Encoding goes over a copy of the input rather than a blank image, so words that it does not
    // set keep the values read.
    config::Image expected = image;
    config::EncodeImage(tables, expected);
    EXPECT_EQ(ReadBytes(dir / "OUT.TR8"), config::FormatImageText(expected));

    // Normalizing a file over itself works; a normalized file normalizes to itself.
    const Result again =
        InvokeCommand({"normalize", (dir / "OUT.TR8").string(), (dir / "OUT.TR8").string()});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(ReadBytes(dir / "OUT.TR8"), config::FormatImageText(expected));
}

TEST(NormalizeCommand, FailuresLeaveTheOutputUntouched) {
    ScratchDir dir;
    const auto out = dir.Write("OUT.TR8", "old\r\n");
    const auto bad = dir.Write("BAD.TR8", "1\n2\nthree\n");
    // The bad line comes last, after two good ones, so a command that wrote while it read would
    // already have damaged the output.
    const Result refused = InvokeCommand({"normalize", bad.string(), out.string()});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "tr8: " + bad.string() + ":3: ce n'est pas un nombre : three\n");
    EXPECT_EQ(ReadBytes(out), "old\r\n");

    const auto good = dir.Write("GOOD.TR8", "1\n");
    std::filesystem::create_directory(dir / "DIR.TR8");
    const Result unwritable =
        InvokeCommand({"normalize", good.string(), (dir / "DIR.TR8").string()});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_TRUE(unwritable.err.starts_with("tr8: " + (dir / "DIR.TR8").string() +
                                           ": écriture impossible : "))
        << unwritable.err;

    // A named pipe (as a device) is never replaced by a file.
    const auto pipe = dir / "PIPE.TR8";
    // Nothing reads this pipe, so a command that opened it for ordinary writing would block here
    // instead of returning an error.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const Result onPipe = InvokeCommand({"normalize", good.string(), pipe.string()});
    EXPECT_EQ(onPipe.code, 1);
    EXPECT_EQ(onPipe.err, "tr8: " + pipe.string() +
                              ": écriture impossible : ce n'est pas un fichier ordinaire\n");
    EXPECT_EQ(std::filesystem::symlink_status(pipe).type(), std::filesystem::file_type::fifo);

    EXPECT_EQ(InvokeCommand({"normalize", good.string()}).code, 2);
}

TEST(TopLevel, HelpVersionAndUsageErrors) {
    const Result help = InvokeCommand({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("  check FICHIER"), std::string::npos);
    EXPECT_NE(help.out.find("  normalize ENTREE SORTIE"), std::string::npos);
    EXPECT_NE(help.out.find("--drive-b"), std::string::npos);

    const Result version = InvokeCommand({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("tr8 ") + TR8_VERSION + "\n");

    // An unknown command, an option with its value but no command, and an unknown option.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"frobnicate"}, {"--drive-b", "/tmp"}, {"--nope"}}) {
        const Result r = InvokeCommand(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.starts_with("tr8: ")) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace tr8::cli

#include "platform/printer_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/cp437.h"
#include "support/process_group.h"
#include "support/small_disk.h"

using namespace tr8::platform;
using namespace tr8::platform::literals;
using tr8::testing::GroupEnds;
using tr8::testing::GroupWrittenIn;

namespace {

class PrinterDeviceTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "tr8-printer-XXXXXX";
        // mkdtemp replaces the X's inside the string itself, so dir_ can only be taken from
        // pattern after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Binary mode and stream-buffer iterators keep each byte, including CR, LF and blanks that
    // formatted reading would skip. A file that can't be opened reads as an empty string.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path dir_;
};

// Every byte value, as a report in CP437 with its box characters and form feed may hold.
std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap to 0 after 255 and never end the loop.
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST(PrinterStatus, ReadyOnlyWhenSelectedWithPaperAndNoErrorAndNotBusy) {
    struct Case {
        int status;
        // The two results differ only where the not-busy bit is clear: 18h is 10h + 08h, selected
        // and without error, which is ready for USB but busy for a parallel port. C8h lacks 10h,
        // F8h has 20h set and D0h lacks 08h, so those fail for both.
        bool parallelReady;
        bool usbReady;
    };
    // Raw status lines: 80h not busy, 20h paper out, 10h selected, 08h no error.
    const Case cases[] = {
        {0xD8, true, true},                         // idle printer, acknowledge line high
        {0x98, true, true},   {0x18, false, true},  // busy: a USB printer has no such line
        {0xC8, false, false},                       // not selected (off line)
        {0xF8, false, false},                       // paper out
        {0xD0, false, false},                       // error
        {0x00, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(PrinterStatusReady(c.status, false), c.parallelReady);
        EXPECT_EQ(PrinterStatusReady(c.status, true), c.usbReady);
    }
}

TEST_F(PrinterDeviceTest, DestinationKindFollowsTheTextAndThePath) {
    const std::string existing = PathOf("report.txt");
    // The unnamed stream is destroyed at the end of this statement, so the file is closed and on
    // disk before it is parsed.
    std::ofstream(existing) << "x";
    struct Case {
        std::string text;
        PrinterKind kind;
        std::string target;
    };
    // A path under /dev counts as a device even when nothing exists there, and other paths count
    // as files whether or not they exist. For a command the leading '|' is removed from the
    // target.
    const Case cases[] = {
        {"|lp -d office", PrinterKind::Command, "lp -d office"},
        {"/dev/null", PrinterKind::Device, "/dev/null"},
        {"/dev/tr8-no-such-printer", PrinterKind::Device, "/dev/tr8-no-such-printer"},
        {existing, PrinterKind::File, existing},
        {PathOf("new.txt"), PrinterKind::File, PathOf("new.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PrinterDestination destination = ParsePrinterDestination(c.text);
        EXPECT_EQ(destination.kind, c.kind);
        EXPECT_EQ(destination.target, c.target);
    }
}

TEST_F(PrinterDeviceTest, FileGetsEachReportAppendedInUtf8OrInCp437WhenAskedFor) {
    for (const PrinterText text : {PrinterText::ForKind, PrinterText::Cp437}) {
        const std::string path = PathOf(text == PrinterText::Cp437 ? "cp437.txt" : "utf8.txt");
        PrinterDevice printer(path, text);
        EXPECT_TRUE(printer.Ready());
        ASSERT_EQ(printer.Print(AllBytes()), std::nullopt);
        ASSERT_EQ(printer.Print("second\r\n\f"), std::nullopt);
        const std::string first = text == PrinterText::Cp437 ? AllBytes() : Cp437ToUtf8(AllBytes());
        EXPECT_EQ(Contents(path), first + "second\r\n\f");
    }
}

// A line printer gets the PC's bytes: a pseudo-terminal stands in for one, its settings raw.
TEST_F(PrinterDeviceTest, ACharacterDeviceGetsTheBytesInCp437) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(master, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(master, TCSANOW, &raw), 0);
    PrinterDevice printer(::ptsname(master));
    const std::string report = "\xC9\xCD\xBB caract\x8Are\r\n\f";
    ASSERT_EQ(printer.Print(report), std::nullopt);
    std::string got(64, '\0');
    const ssize_t count = ::read(master, got.data(), got.size());
    ASSERT_GT(count, 0);
    got.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(got, report);
    ::close(master);
}

TEST_F(PrinterDeviceTest, FileThatCannotBeWrittenIsAnError) {
    const std::string path = PathOf("missing-folder/paper.txt");
    PrinterDevice printer(path);
    const auto error = printer.Print("report");
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find(path), std::string::npos);
    EXPECT_EQ(error->detail, "dossier introuvable");
}

TEST_F(PrinterDeviceTest, CommandGetsTheReportOnItsInputInUtf8OrInCp437WhenAskedFor) {
    for (const PrinterText text : {PrinterText::ForKind, PrinterText::Cp437}) {
        const std::string path = PathOf("piped.txt");
        PrinterDevice printer("|cat > '" + path + "'", text);
        EXPECT_TRUE(printer.Ready());
        ASSERT_EQ(printer.Print(AllBytes()), std::nullopt);
        EXPECT_EQ(Contents(path),
                  text == PrinterText::Cp437 ? AllBytes() : Cp437ToUtf8(AllBytes()));
    }
}

// A print queue that refuses the report (lp -d on a queue that does not exist) is a printer that
// is not ready, named with the command and its status.
TEST_F(PrinterDeviceTest, FailingCommandIsANotReadyPrinterWithItsCodeAndWhatItSaid) {
    PrinterDevice printer("|cat > /dev/null; echo 'file lp absente' >&2; exit 3");
    const auto error = printer.Print("report\r\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->notReady);
    EXPECT_EQ(error->message, "imprimante non prête"_cp);
    EXPECT_EQ(error->detail,
              "|cat > /dev/null; echo 'file lp absente' >&2; exit 3 : code de sortie 3 : file lp "
              "absente");
}

TEST_F(PrinterDeviceTest, CommandThatStopsReadingJudgedByItsExitStatus) {
    // Far more than a pipe holds, so the writer meets a closed pipe.
    const std::string large(4 << 20, 'x');
    EXPECT_EQ(PrinterDevice("|exit 0").Print(large), std::nullopt);
    const auto error = PrinterDevice("|exit 1").Print(large);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->detail, "|exit 1 : code de sortie 1");
}

TEST_F(PrinterDeviceTest, CommandOutputIsKeptOffTheTerminal) {
    // The command's standard output is not the program's: nothing it prints reaches the screen,
    // and only an explicit redirection keeps it.
    const std::string path = PathOf("out.txt");
    // readlink has its own output redirected to the file, so it can't look at descriptor 1. The
    // shell therefore first copies its standard output to descriptor 3, which readlink inherits
    // and names.
    ASSERT_EQ(
        PrinterDevice("|cat; exec 3>&1; readlink /proc/self/fd/3 > '" + path + "'").Print("x"),
        std::nullopt);
    EXPECT_EQ(Contents(path), "/dev/null\n");
}

TEST_F(PrinterDeviceTest, MissingDeviceIsNotReadyAndCannotPrint) {
    PrinterDevice printer("/dev/tr8-no-such-printer");
    EXPECT_FALSE(printer.Ready());
    const auto error = printer.Print("report");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "impression impossible sur /dev/tr8-no-such-printer");
    EXPECT_EQ(error->detail, "imprimante absente");
    // A failed print must not leave an ordinary file under the device's name, as opening with
    // creation allowed could do.
    EXPECT_FALSE(std::filesystem::exists("/dev/tr8-no-such-printer"));
}

TEST_F(PrinterDeviceTest, DeviceWithoutPrinterStatusIsReadyOnceItOpens) {
    PrinterDevice printer("/dev/null");
    // /dev/null can't answer a printer status request, so being able to open it is enough to be
    // ready.
    EXPECT_TRUE(printer.Ready());
    EXPECT_EQ(printer.Print(AllBytes()), std::nullopt);
}

// A command that never ends (nc without -N keeps its connection open) or never reads what it is
// given is ended, with all it started, and its printer is not ready: the program does not wait
// for it without end.
TEST_F(PrinterDeviceTest, ACommandWithoutProgressIsEndedWithAllItStartedAsANotReadyPrinter) {
    const std::string pidFile = PathOf("pid");
    struct Case {
        std::string command;
        std::size_t reportSize;
        std::string said;
    };
    const std::string started = "echo $$ > '" + pidFile + "'; ";
    const Case cases[] = {
        {started + "cat > /dev/null; sleep 600", 1000,
         " : toujours en cours 300 ms après la fin du rapport : commande arrêtée"},
        // Children of its own, one of them deaf to the request to stop.
        {started + "(trap '' TERM; sleep 600) & cat > /dev/null; sleep 600", 1000,
         " : toujours en cours 300 ms après la fin du rapport : commande arrêtée"},
        // Far more than a pipe holds, never read.
        {started + "sleep 600", 4 << 20, " : rien lu du rapport en 300 ms : commande arrêtée"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::filesystem::remove(pidFile);
        PrinterDevice printer("|" + c.command);
        printer.SetStallLimit(300);
        const auto error = printer.Print(std::string(c.reportSize, 'x'));
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->notReady);
        EXPECT_FALSE(error->abandoned);
        EXPECT_EQ(error->message, "imprimante non prête"_cp);
        EXPECT_EQ(error->detail, Utf8ToCp437("|" + c.command + c.said));
        EXPECT_TRUE(GroupEnds(GroupWrittenIn(pidFile)));
    }
}

TEST_F(PrinterDeviceTest, AbandonEndsTheCommandWithAllItStarted) {
    const std::string pidFile = PathOf("pid");
    const std::string command =
        "(trap '' TERM; sleep 600) & echo $$ > '" + pidFile + "'; cat > /dev/null; sleep 600";
    PrinterDevice printer("|" + command);
    int waits = 0;
    const auto error = printer.Print("report\r\n", [&](int fd, int timeoutMs) {
        EXPECT_GE(fd, 0);
        EXPECT_GT(timeoutMs, 0);
        // Abandoned once the command has started its children.
        return ++waits > 3 && GroupWrittenIn(pidFile) != 0;
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->abandoned);
    EXPECT_FALSE(error->notReady);
    EXPECT_EQ(error->message, "impression abandonnée"_cp);
    EXPECT_EQ(error->detail, Utf8ToCp437("|" + command + " : commande arrêtée"));
    EXPECT_TRUE(GroupEnds(GroupWrittenIn(pidFile)));
}

// A named pipe is opened without waiting for a reader: one that nobody reads is a printer that is
// not ready, one whose reader stops reading too.
TEST_F(PrinterDeviceTest, APipeIsReadyOnlyWithAReaderThatTakesTheReport) {
    const std::string fifo = PathOf("imprimante");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ParsePrinterDestination(fifo).kind, PrinterKind::Pipe);
    {
        PrinterDevice printer(fifo);
        EXPECT_FALSE(printer.Ready());
        const auto error = printer.Print("report");
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->notReady);
        EXPECT_EQ(error->detail, fifo + " : personne ne lit ce tube");
    }
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        PrinterDevice printer(fifo);
        ASSERT_TRUE(printer.Ready());
        ASSERT_EQ(printer.Print(AllBytes()), std::nullopt);
        const std::string expected = Cp437ToUtf8(AllBytes());
        std::string got(expected.size() + 16, '\0');
        const ssize_t count = ::read(reader, got.data(), got.size());
        ASSERT_GT(count, 0);
        got.resize(static_cast<std::size_t>(count));
        EXPECT_EQ(got, expected);
    }
    {
        // The reader takes nothing of a report larger than the pipe holds.
        PrinterDevice printer(fifo);
        printer.SetStallLimit(300);
        const auto error = printer.Print(std::string(4 << 20, 'x'));
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->notReady);
        EXPECT_EQ(error->detail, fifo + " : rien lu du rapport en 300 ms");
    }
    ::close(reader);
}

// A report that does not fit on the disk is not left in part: the file keeps its old size, and
// the next report that fits follows the last whole one.
TEST_F(PrinterDeviceTest, AFullDiskLeavesThePrinterFileAsItWas) {
    const tr8::testing::SmallDisk disk(dir_ / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
    const std::string path = (disk.path() / "paper.txt").string();
    PrinterDevice printer(path);
    ASSERT_EQ(printer.Print("first report\r\n\f"), std::nullopt);
    disk.Fill();
    const auto error = printer.Print(std::string(200000, 'x'));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "impression impossible sur " + path);
    EXPECT_EQ(error->detail, "disque plein");
    EXPECT_EQ(Contents(path), "first report\r\n\f");
}

}  // namespace

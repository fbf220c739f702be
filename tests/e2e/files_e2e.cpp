// A technician's files: save the configuration under a new name, leave, start again and load it;
// print the report to a file and find the text that `tr8 report` gives; change the colours and
// the port, save the options and find them at the next start.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/process_group.h"
#include "support/scratch_dir.h"
#include "tmux_session.h"

namespace tr8::e2e {
namespace {

const std::string kBinary = TR8_BINARY;

class FilesE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }

    std::unique_ptr<TmuxSession> StartTr8(const std::string& arguments = "",
                                          const std::string& environment = "") {
        auto tr8 = std::make_unique<TmuxSession>(
            scratch.path(), environment +
                                " XDG_CONFIG_HOME=" + Quote((scratch.path() / "config").string()) +
                                " " + Quote(kBinary) + " " + arguments);
        EXPECT_TRUE(tr8->WaitFor("AIDE")) << tr8->ScreenText();
        tr8->Press({"Enter"});
        EXPECT_TRUE(tr8->WaitFor("Personnalisa.")) << tr8->ScreenText();
        return tr8;
    }

    testing::ScratchDir scratch;
};

TEST_F(FilesE2e, SaveLeaveStartAgainAndLoad) {
    {
        auto tr8 = StartTr8();
        // The portable model, so the saved file differs from the default one.
        tr8->Press({"Enter", "D", "P", "Escape", "Escape"});
        // "Sauvegarde": the directory picker first; Esc takes the directory it shows.
        tr8->Press({"Right", "Enter", "S", "Escape"});
        ASSERT_TRUE(tr8->WaitFor("sauvegarde dans")) << tr8->ScreenText();
        tr8->SendText("atelier");
        tr8->Press({"Enter"});
        ASSERT_TRUE(tr8->WaitFor(" ATELIER.TR8")) << tr8->ScreenText();
        // Saving again under the same name asks before replacing; N keeps the file.
        tr8->Press({"S", "Escape"});
        ASSERT_TRUE(tr8->WaitFor("sauvegarde dans")) << tr8->ScreenText();
        tr8->SendText("atelier");
        tr8->Press({"Enter"});
        ASSERT_TRUE(tr8->WaitFor("remplacement du fichier existant")) << tr8->ScreenText();
        tr8->Press({"N", "Escape", "Right", "Right", "Right", "S"});
        EXPECT_EQ(tr8->WaitForExit(), 0);
    }
    ASSERT_TRUE(std::filesystem::exists(scratch.path() / "ATELIER.TR8"));
    int status = -1;
    RunCommand(Quote(kBinary) + " check " + Quote((scratch.path() / "ATELIER.TR8").string()),
               &status);
    EXPECT_EQ(status, 0);

    auto tr8 = StartTr8();
    EXPECT_TRUE(tr8->WaitFor(" PROGDEF.TR8    TR_8"));
    tr8->Press({"Right", "Enter", "C"});
    ASSERT_TRUE(tr8->WaitFor("ATELIER.TR8")) << tr8->ScreenText();
    // The picker lists the file; Enter on it loads it.
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor(" ATELIER.TR8    TRX8")) << tr8->ScreenText();
    tr8->Press({"Escape", "Right", "Right", "Right", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

// A line printer that a pseudo-terminal stands in for: raw, and read as the report comes.
class PaperPrinter {
  public:
    PaperPrinter() {
        if (::pipe(stop_) != 0) return;
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        termios raw{};
        if (::tcgetattr(master_, &raw) != 0) return;
        ::cfmakeraw(&raw);
        if (::tcsetattr(master_, TCSANOW, &raw) != 0) return;
        path_ = ::ptsname(master_);
        reader_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                pollfd fds[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
                const ssize_t count = ::read(master_, buffer, sizeof buffer);
                if (count > 0) {
                    std::lock_guard lock(mutex_);
                    paper_.append(buffer, static_cast<std::size_t>(count));
                } else if (fds[0].revents & POLLHUP) {
                    ::poll(fds + 1, 1, 10);  // nobody has the device open now
                }
            }
        });
    }
    ~PaperPrinter() {
        if (reader_.joinable()) {
            [[maybe_unused]] const auto written = ::write(stop_[1], "x", 1);
            reader_.join();
        }
        for (const int fd : {master_, stop_[0], stop_[1]})
            if (fd >= 0) ::close(fd);
    }
    const std::string& Path() const { return path_; }
    std::string Paper() {
        std::lock_guard lock(mutex_);
        return paper_;
    }

  private:
    int master_ = -1;
    int stop_[2] = {-1, -1};
    std::string path_;
    std::mutex mutex_;
    std::string paper_;
    std::thread reader_;
};

// The report reaches each kind of destination as that kind reads it: a file and a print command
// (CUPS's lp) in UTF-8, a line printer in CP437; the text is the report command's, and nothing
// follows its form feed.
TEST_F(FilesE2e, PrintGivesTheTextOfTheReportCommandInEachDestinationsCharacters) {
    std::filesystem::copy_file(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8",
                               scratch.path() / "PROGDEF.TR8");
    const auto report = [&](const std::string& options) {
        return RunCommand("cd " + Quote(scratch.path().string()) + " && " + Quote(kBinary) +
                          " report PROGDEF.TR8 --serial 123456 " + options);
    };
    const std::string utf8 = report("");
    const std::string cp437 = report("--cp437");
    ASSERT_TRUE(utf8.ends_with("\r\n\f")) << utf8.substr(utf8.size() - 10);
    ASSERT_NE(utf8, cp437);

    PaperPrinter printer;
    ASSERT_FALSE(printer.Path().empty());
    const auto file = scratch.path() / "paper.txt";
    const auto piped = scratch.path() / "piped.txt";
    struct Case {
        std::string destination;
        std::function<std::string()> paper;
        const std::string& expected;
    };
    const std::vector<Case> cases = {
        {file.string(), [&] { return testing::ReadBytes(file); }, utf8},
        {"|cat > " + Quote(piped.string()), [&] { return testing::ReadBytes(piped); }, utf8},
        {printer.Path(), [&] { return printer.Paper(); }, cp437},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        auto tr8 = StartTr8("--printer " + Quote(c.destination));
        tr8->Press({"Right", "Enter", "I"});
        ASSERT_TRUE(tr8->WaitFor("Numéro de série")) << tr8->ScreenText();
        // The sixth digit ends the entry by itself.
        tr8->SendText("123456");
        ASSERT_TRUE(tr8->WaitThrough("impression en cours", TmuxSession::kPatienceMs, [&] {
            return c.paper().ends_with("\f");
        })) << tr8->ScreenText();
        EXPECT_EQ(tr8->ScreenText().find("erreur"), std::string::npos) << tr8->ScreenText();
        tr8->Press({"Escape", "Right", "Right", "Right", "S"});
        EXPECT_EQ(tr8->WaitForExit(), 0);
        EXPECT_EQ(c.paper(), c.expected);
    }
}

TEST_F(FilesE2e, ColoursAndPortSavedAndFoundAtTheNextStart) {
    {
        auto tr8 = StartTr8();
        // "Couleurs", "Item non actif": one step right in the picker, Enter keeps it.
        tr8->Press({"Right", "Right", "Right", "Enter", "C", "I"});
        tr8->Press({"Right", "Enter", "Escape"});
        // "Port série", "COM 2", then "Sauvegarde".
        tr8->Press({"P", "Down", "Enter", "S"});
        tr8->Press({"Escape", "Right", "S"});
        EXPECT_EQ(tr8->WaitForExit(), 0);
    }
    const auto saved = scratch.path() / "config" / "tr8" / "OPTION.8TR";
    ASSERT_TRUE(std::filesystem::exists(saved));
    std::istringstream lines(testing::ReadBytes(saved));
    std::vector<int> values;
    for (int v; lines >> v;) values.push_back(v);
    ASSERT_EQ(values.size(), 23U);
    EXPECT_NE(values[22], 0);  // COM 2

    // The next start shows the bar in the colours chosen: its first cell's colours differ from
    // a start without options.
    auto again = StartTr8();
    const std::string coloured = again->ScreenWithColours();
    again->Press({"Left", "S"});
    EXPECT_EQ(again->WaitForExit(), 0);
    std::filesystem::remove(saved);
    auto plain = StartTr8();
    EXPECT_NE(plain->ScreenWithColours().substr(0, 200), coloured.substr(0, 200));
    plain->Press({"Left", "S"});
    EXPECT_EQ(plain->WaitForExit(), 0);
}

}  // namespace
}  // namespace tr8::e2e

namespace tr8::e2e {
namespace {

TEST_F(FilesE2e, EscOutOfEveryQuestionChangesNothing) {
    const auto paper = scratch.path() / "paper.txt";
    auto tr8 = StartTr8("--printer " + Quote(paper.string()));
    const auto before = tr8->Screen();
    // Loading: Esc in the file picker.
    tr8->Press({"F", "C"});
    ASSERT_TRUE(tr8->WaitFor("../")) << tr8->ScreenText();
    tr8->Press({"Escape"});
    // Saving: the directory shown, then Esc at the name.
    tr8->Press({"S", "Escape"});
    ASSERT_TRUE(tr8->WaitFor("sauvegarde dans")) << tr8->ScreenText();
    tr8->Press({"Escape"});
    ASSERT_TRUE(tr8->WaitForGone("sauvegarde dans")) << tr8->ScreenText();
    // Printing: Esc at the serial number prints without one.
    tr8->Press({"I"});
    ASSERT_TRUE(tr8->WaitFor("Numéro de série")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape"});
    // A channel number, a value of the functions, a colour.
    tr8->Press({"P", "C", "P"});
    ASSERT_TRUE(tr8->WaitFor("Numéro de canal")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape", "F", "M", "V"});
    ASSERT_TRUE(tr8->WaitFor("Nouvelle valeur du volume BF")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape", "Escape", "Escape", "O", "C", "I", "Right", "Escape"});
    tr8->Press({"Escape", "Escape"});
    // Every screen is back as it was, and nothing was written but the report.
    EXPECT_EQ(tr8->Screen(), before) << tr8->ScreenText();
    tr8->Press({"S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".exit-", 0) != 0) files.push_back(name);
    }
    EXPECT_EQ(files, std::vector<std::string>{"paper.txt"});
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "config"));
    EXPECT_EQ(testing::ReadBytes(paper).find("n\xF8:"), std::string::npos);
}

// A print command that never ends (as nc without -N, which keeps its connection open): Esc frees
// the tool at once, the box says the print was abandoned, and nothing of the command is left.
TEST_F(FilesE2e, EscEndsAPrintCommandThatNeverEnds) {
    const auto pidFile = scratch.path() / "printer.pid";
    auto tr8 =
        StartTr8("--printer " + Quote("|echo $$ > " + Quote(pidFile.string()) + "; sleep 600"));
    tr8->Press({"Right", "Enter", "I"});
    ASSERT_TRUE(tr8->WaitFor("Numéro de série")) << tr8->ScreenText();
    tr8->Press({"Escape"});
    ASSERT_TRUE(testing::Eventually([&] { return testing::GroupWrittenIn(pidFile) != 0; }));
    const pid_t command = testing::GroupWrittenIn(pidFile);
    ASSERT_TRUE(tr8->WaitFor("impression en cours")) << tr8->ScreenText();
    tr8->Press({"Escape"});
    EXPECT_TRUE(tr8->WaitFor("impression abandonnée")) << tr8->ScreenText();
    EXPECT_TRUE(testing::GroupEnds(command));
    tr8->Press({"x"});
    ASSERT_TRUE(tr8->WaitForGone("impression abandonnée")) << tr8->ScreenText();
    tr8->Press({"Escape", "Right", "Right", "Right", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

TEST_F(FilesE2e, DriveAGivenOnTheCommandLineIsOfferedAndLoadedFrom) {
    const auto driveA = scratch.path() / "stick";
    std::filesystem::create_directory(driveA);
    std::filesystem::copy_file(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8",
                               driveA / "Client.tr8");
    auto tr8 = StartTr8("--drive-a " + Quote(driveA.string()));
    tr8->Press({"F", "C"});
    ASSERT_TRUE(tr8->WaitFor("A:")) << tr8->ScreenText();
    EXPECT_NE(tr8->ScreenText().find("C:"), std::string::npos) << tr8->ScreenText();
    // The mask matches without regard to case; the name is shown as it is on disk.
    tr8->Press({"A"});
    ASSERT_TRUE(tr8->WaitFor("Client.tr8")) << tr8->ScreenText();
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor(" Client.tr8")) << tr8->ScreenText();
    tr8->Press({"Escape", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

TEST_F(FilesE2e, WithoutColoursSauvegardeKeepsTheColoursOfTheFile) {
    const auto file = scratch.path() / "config" / "tr8" / "OPTION.8TR";
    std::filesystem::create_directories(file.parent_path());
    const std::vector<int> values = {3, 7, 5, 14, 3,  11, 2, 14, 5, 14, 2, 11,
                                     3, 7, 3, 11, 15, 0,  5, 14, 4, 15, 1};
    std::string lf;
    std::string crlf;
    for (const int v : values) {
        lf += std::to_string(v) + "\n";
        crlf += std::to_string(v) + "\r\n";
    }
    std::ofstream(file, std::ios::binary) << lf;

    auto tr8 = StartTr8("", "NO_COLOR=1");
    tr8->Press({"Right", "Right", "Right", "Enter", "S"});
    tr8->Press({"Escape", "Right", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
    // Written again (with the file's own line ends), the same colours and port.
    EXPECT_EQ(testing::ReadBytes(file), crlf);
}

}  // namespace
}  // namespace tr8::e2e

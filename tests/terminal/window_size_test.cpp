// A terminal smaller than the grid is asked for a larger window. The program runs on a
// pseudo-terminal (this test binary in its scene mode, the pseudo-terminal its controlling
// terminal, so that a change of the window's size signals it as a real one does); the test plays
// the terminal: it reads what the program sends and, when asked for another window size, takes
// it or ignores it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/exit.h"
#include "support/recording_terminal.h"
#include "terminal/console.h"
#include "terminal/terminal.h"

using namespace tr8;

// The program side: a screen with a word on it, keys until 'x' (a normal end), 'T' (a
// terminating signal) or 'R' (a run-time error).
TEST(WindowSizeScene, DISABLED_Show) {
    if (std::getenv("TR8_WINDOW_SCENE") == nullptr) GTEST_SKIP();
    if (const auto error = terminal::StartTerminal()) FAIL() << *error;
    terminal::TextBackground(1);
    terminal::TextColor(14);
    terminal::ClrScr();
    terminal::Write("grille-visible");
    for (;;) {
        const std::uint8_t key = terminal::ReadKey();
        if (key == 'x') break;
        if (key == 'T') ::raise(SIGTERM);
        if (key == 'R') platform::RunTimeError(211);
    }
}

namespace {

struct WindowSize {
    int columns = 0;
    int rows = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// A terminal emulator on the master side of a pseudo-terminal, the scene running on the other.
class ScriptedTerminal {
  public:
    // `takesResize`: the terminal changes its window when asked to (else it ignores the
    // request). `environment`: variables set for the program (TERM is xterm-256color unless
    // given).
    ScriptedTerminal(WindowSize size, bool takesResize,
                     std::vector<std::pair<std::string, std::string>> environment = {})
        : takesResize_(takesResize) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        const std::string slave = ::ptsname(master_);
        Resize(size);
        char self[4096] = {};
        if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::setsid();
            const int fd = ::open(slave.c_str(), O_RDWR);
            if (fd < 0) ::_exit(120);
            ::ioctl(fd, TIOCSCTTY, 0);
            for (const int std : {0, 1, 2}) ::dup2(fd, std);
            if (fd > 2) ::close(fd);
            ::close(master_);
            for (const char* name : {"TMUX", "STY", "NO_COLOR", "COLUMNS", "LINES"}) {
                ::unsetenv(name);
            }
            ::setenv("TERM", "xterm-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            ::setenv("TR8_WINDOW_SCENE", "1", 1);
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            ::execl(self, self, "--gtest_also_run_disabled_tests",
                    "--gtest_filter=WindowSizeScene.DISABLED_Show", static_cast<char*>(nullptr));
            ::_exit(121);
        }
    }
    ~ScriptedTerminal() {
        if (child_ > 0 && !ended_) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    bool Started() const { return child_ > 0; }

    // Plays the terminal until `done` holds or the program has ended (at most 10 s).
    void RunUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && !hungUp_ && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master_, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                hungUp_ = true;  // the last holder of the other side has closed it
                break;
            }
            output_.append(buffer, static_cast<std::size_t>(n));
            Answer();
        }
    }
    bool Shows(const std::string& text) const { return output_.find(text) != std::string::npos; }
    void WaitToShow(const std::string& text) {
        RunUntil([&] { return Shows(text); });
    }

    void Type(const std::string& keys) {
        [[maybe_unused]] const auto written = ::write(master_, keys.data(), keys.size());
    }
    // The user changes the window's size.
    void Resize(WindowSize size) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(size.columns);
        ws.ws_row = static_cast<unsigned short>(size.rows);
        ::ioctl(master_, TIOCSWINSZ, &ws);
    }
    WindowSize Size() const {
        winsize ws{};
        ::ioctl(master_, TIOCGWINSZ, &ws);
        return {ws.ws_col, ws.ws_row};
    }

    // Plays on until the program ends (killed after 10 s); its wait status.
    int Ended() {
        int status = -1;
        bool exited = false;
        RunUntil([&] { return exited = ::waitpid(child_, &status, WNOHANG) == child_; });
        // The other side closed: the program is ending.
        for (int i = 0; i < 1000 && !exited; ++i) {
            ::poll(nullptr, 0, 10);
            exited = ::waitpid(child_, &status, WNOHANG) == child_;
        }
        if (!exited) {
            ADD_FAILURE() << "the program did not end";
            ::kill(child_, SIGKILL);
            ::waitpid(child_, &status, 0);
        }
        ended_ = true;
        RunUntil([] { return false; });  // what it sent last
        return status;
    }

    // Every window-size request received, in order, and where it was in the output.
    const std::vector<std::pair<WindowSize, std::size_t>>& Requests() const { return requests_; }
    const std::string& Output() const { return output_; }

  private:
    // Reads the window operations (CSI ... t) sent since the last call: a request for the text
    // area's size is answered, a request for a new size taken or ignored. Others (the title
    // stack of the alternate screen) are left alone.
    void Answer() {
        for (;;) {
            const std::size_t start = output_.find("\x1b[", scanned_);
            if (start == std::string::npos) {
                scanned_ = output_.size() > 1 ? output_.size() - 1 : 0;
                return;
            }
            std::size_t end = start + 2;
            while (end < output_.size() &&
                   (std::isdigit(static_cast<unsigned char>(output_[end])) || output_[end] == ';'))
                ++end;
            if (end == output_.size()) {
                scanned_ = start;  // the rest has not come yet
                return;
            }
            scanned_ = end + 1;
            if (output_[end] != 't') continue;
            std::vector<int> numbers;
            for (std::size_t i = start + 2; i <= end; ++i) {
                if (numbers.empty() || output_[i - 1] == ';') numbers.push_back(0);
                if (std::isdigit(static_cast<unsigned char>(output_[i])))
                    numbers.back() = numbers.back() * 10 + (output_[i] - '0');
            }
            if (numbers.size() == 1 && numbers[0] == 18) {
                const WindowSize size = Size();
                Type("\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) +
                     "t");
            } else if (numbers.size() == 3 && numbers[0] == 8) {
                const WindowSize asked{numbers[2], numbers[1]};
                requests_.emplace_back(asked, start);
                if (takesResize_) Resize(asked);
            }
        }
    }

    bool takesResize_;
    int master_ = -1;
    pid_t child_ = -1;
    bool ended_ = false;
    bool hungUp_ = false;
    std::string output_;
    std::size_t scanned_ = 0;
    std::vector<std::pair<WindowSize, std::size_t>> requests_;
};

constexpr WindowSize kStock{80, 24};
constexpr WindowSize kGrid{80, 25};
const std::string kEnlarge = "Agrandissez le terminal à 80 × 25 au moins (Esc, q : quitter)";
const std::string kLeaveAlternateScreen = "\x1b[?1049l";

}  // namespace

TEST(WindowSize, SmallTerminalIsAskedOnceForTheGridAndGivenItsSizeBackOnEveryWayOut) {
    const struct {
        const char* how;
        const char* keys;
        bool signalled;
        int code;  // exit code, or the signal
    } ways[] = {
        {"normal end", "x", false, 0},
        {"terminating signal", "T", true, SIGTERM},
        {"run-time error", "R", false, 211},
    };
    for (const auto& way : ways) {
        ScriptedTerminal terminal(kStock, true);
        ASSERT_TRUE(terminal.Started());
        terminal.WaitToShow("grille-visible");
        EXPECT_EQ(terminal.Size(), kGrid) << way.how;
        EXPECT_FALSE(terminal.Shows("Agrandissez")) << way.how;

        terminal.Type(way.keys);
        const int status = terminal.Ended();
        if (way.signalled) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.code) << way.how;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == way.code) << way.how;
        }
        // Asked once for 80 x 25, then the old size given back before the terminal leaves the
        // program's screen.
        const auto& requests = terminal.Requests();
        ASSERT_EQ(requests.size(), 2u) << way.how;
        EXPECT_EQ(requests[0].first, kGrid) << way.how;
        EXPECT_EQ(requests[1].first, kStock) << way.how;
        EXPECT_EQ(terminal.Size(), kStock) << way.how;
        const std::size_t leave = terminal.Output().rfind(kLeaveAlternateScreen);
        ASSERT_NE(leave, std::string::npos) << way.how;
        EXPECT_LT(requests[1].second, leave) << way.how;
    }
}

TEST(WindowSize, TerminalMadeSmallerDuringTheRunIsAskedToo) {
    ScriptedTerminal terminal(kGrid, true);
    ASSERT_TRUE(terminal.Started());
    terminal.WaitToShow("grille-visible");
    EXPECT_TRUE(terminal.Requests().empty());
    terminal.Resize(kStock);
    terminal.RunUntil([&] { return !terminal.Requests().empty(); });
    ASSERT_EQ(terminal.Requests().size(), 1u);
    EXPECT_EQ(terminal.Requests()[0].first, kGrid);
    terminal.Type("x");
    terminal.Ended();
    ASSERT_EQ(terminal.Requests().size(), 2u);
    EXPECT_EQ(terminal.Requests()[1].first, kStock);
}

TEST(WindowSize, TerminalThatIgnoresTheRequestShowsTheRequestToEnlargeIt) {
    ScriptedTerminal terminal(kStock, false);
    ASSERT_TRUE(terminal.Started());
    terminal.WaitToShow(kEnlarge);
    EXPECT_TRUE(terminal.Shows(kEnlarge));
    ASSERT_EQ(terminal.Requests().size(), 1u);
    EXPECT_EQ(terminal.Requests()[0].first, kGrid);

    // The user enlarges it by hand: the grid comes, and stays the user's size at the end.
    terminal.Resize({100, 30});
    terminal.WaitToShow("grille-visible");
    EXPECT_TRUE(terminal.Shows("grille-visible"));
    terminal.Type("x");
    const int status = terminal.Ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(terminal.Requests().size(), 1u);
    EXPECT_EQ(terminal.Size(), (WindowSize{100, 30}));
}

// A terminal that cannot be made larger (a stock xterm, a pane of fixed size) before anything was
// shown: the request says how to quit, and these keys end the program with its terminal put back.
TEST(WindowSize, EscCtrlCOrQQuitFromTheRequestToEnlarge) {
    for (const char* key : {"\x1b", "\x03", "q"}) {
        ScriptedTerminal terminal(kStock, false);
        ASSERT_TRUE(terminal.Started());
        terminal.WaitToShow(kEnlarge);
        terminal.Type(key);
        const int status = terminal.Ended();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << int(key[0]);
        EXPECT_NE(terminal.Output().rfind(kLeaveAlternateScreen), std::string::npos) << int(key[0]);
    }
}

// Once the screens have been seen, the request only waits: Esc and q (the usual "back") end
// nothing, and the grid comes back when the terminal grows; Ctrl-C ends the program as SIGINT.
TEST(WindowSize, AfterTheFirstScreenEscAndQOnlyWaitAndCtrlCIsAnInterrupt) {
    const std::string waiting =
        "Agrandissez le terminal à 80 × 25 au moins ; l'écran attend (Ctrl-C : quitter)";
    ScriptedTerminal terminal(kGrid, false);
    ASSERT_TRUE(terminal.Started());
    terminal.WaitToShow("grille-visible");
    terminal.Resize(kStock);
    terminal.WaitToShow(waiting);
    terminal.Type("\x1bqQ");  // three keys: Esc typed before a letter is no chord
    const std::size_t small = terminal.Output().size();
    terminal.Resize(kGrid);
    terminal.RunUntil(
        [&] { return terminal.Output().find("grille-visible", small) != std::string::npos; });
    ASSERT_NE(terminal.Output().find("grille-visible", small), std::string::npos);

    const std::size_t grown = terminal.Output().size();
    terminal.Resize(kStock);
    terminal.RunUntil([&] { return terminal.Output().find(waiting, grown) != std::string::npos; });
    terminal.Type("\x03");
    const int status = terminal.Ended();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_NE(terminal.Output().rfind(kLeaveAlternateScreen), std::string::npos);
}

TEST(WindowSize, InsideTmuxOrScreenNothingIsAsked) {
    const std::vector<std::pair<std::string, std::string>> insides[] = {
        {{"TMUX", "/tmp/tmux-1000/default,4242,0"}},
        {{"STY", "4242.pts-0.host"}},
        {{"TERM", "tmux-256color"}},
        {{"TERM", "screen"}},
    };
    for (const auto& inside : insides) {
        ScriptedTerminal terminal(kStock, true, inside);
        ASSERT_TRUE(terminal.Started());
        terminal.WaitToShow("Agrandissez");
        EXPECT_TRUE(terminal.Shows("Agrandissez")) << inside[0].first << "=" << inside[0].second;
        terminal.Resize(kGrid);
        terminal.WaitToShow("grille-visible");
        terminal.Type("x");
        terminal.Ended();
        EXPECT_TRUE(terminal.Requests().empty()) << inside[0].first << "=" << inside[0].second;
    }
}

TEST(WindowSize, OutputToAFileIsNeverAsked) {
    test::RecordingTerminal file(kStock.columns, kStock.rows);
    ASSERT_TRUE(file.Open()) << file.Error();
    terminal::Write("grille");
    file.Present();
    EXPECT_NE(file.Sent().find(kEnlarge), std::string::npos);
    EXPECT_EQ(file.Sent().find("\x1b[8;"), std::string::npos);
}

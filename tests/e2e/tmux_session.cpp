/*
 * Drives a program through its terminal by composing tmux command lines and running them with
 * popen. The constructor starts a detached session whose shell runs the program and then writes
 * its exit code to a file, which WaitForExit polls. Keys go in through further tmux commands, and
 * the waits capture the pane repeatedly until a condition holds, then let Settle confirm that
 * drawing has stopped. Sessions of one process share a tmux server, so their names must differ.
 */
#include "tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tr8::e2e {
namespace {

std::string Tmux() {
    return std::string(TR8_TMUX).empty() ? "tmux" : TR8_TMUX;
}

// Every session of a test run on its own tmux server, so a developer's own sessions are never
// touched.
std::string Server() {
    return " -L tr8-e2e-" + std::to_string(getpid()) + " ";
}

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0;
// a slow condition can overrun the limit.
bool Poll(int timeoutMs, const auto& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the word is closed, a quote added
            // and the word reopened: it's becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string RunCommand(const std::string& command, int* status) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen: " + command);
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    // Output is read to its end first; closing the pipe earlier would cut off a command still
    // writing.
    const int raw = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

bool TmuxAvailable() {
    int status = 0;
    // A missing tmux makes the shell exit with a nonzero status, so this answers false instead of
    // throwing.
    RunCommand(Tmux() + " -V >/dev/null 2>&1", &status);
    return status == 0;
}

TmuxSession::TmuxSession(const std::filesystem::path& directory, const std::string& command,
                         int columns, int rows) {
    static std::atomic<int> counter{0};
    // The number also goes into the exit file's name, so a second session in the same directory
    // can't read the first one's code.
    name_ = "s" + std::to_string(counter++);
    exitFile_ = directory / (".exit-" + name_);
    // The final sleep keeps the pane alive after the program ends, so its last screen can still be
    // captured. If cd fails, its status is what gets recorded.
    const std::string wrapped = "cd " + Quote(directory.string()) + " && TERM=xterm-256color " +
                                command + "; echo $? > " + Quote(exitFile_.string()) + "; sleep 60";
    const std::string start = Tmux() + Server() + "new-session -d -s " + name_ + " -x " +
                              std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                              Quote(wrapped);
    int status = 0;
    RunCommand(start, &status);
    if (status != 0) throw std::runtime_error("tmux could not start: " + start);
}

TmuxSession::~TmuxSession() {
    RunCommand(Tmux() + Server() + "kill-session -t " + name_ + " >/dev/null 2>&1");
    // The server is stopped only when list-sessions fails, so another live session of this process
    // keeps it.
    RunCommand(Tmux() + Server() + "list-sessions >/dev/null 2>&1 || " + Tmux() + Server() +
               "kill-server >/dev/null 2>&1");
}

void TmuxSession::Send(std::string_view keys) {
    // The keys are left unquoted, so the shell splits several key names into separate arguments;
    // SendText quotes its text instead.
    RunCommand(Tmux() + Server() + "send-keys -t " + name_ + " " + std::string(keys));
}

void TmuxSession::SendText(std::string_view text) {
    RunCommand(Tmux() + Server() + "send-keys -l -t " + name_ + " " + Quote(std::string(text)));
}

void TmuxSession::Press(std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        Send(key);
        Settle();
    }
}

void TmuxSession::Resize(int columns, int rows) {
    RunCommand(Tmux() + Server() + "resize-window -t " + name_ + " -x " + std::to_string(columns) +
               " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxSession::Screen() const {
    std::istringstream in(ScreenText());
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::string TmuxSession::ScreenText() const {
    return RunCommand(Tmux() + Server() + "capture-pane -p -t " + name_);
}

std::string TmuxSession::ScreenWithColours() const {
    return RunCommand(Tmux() + Server() + "capture-pane -p -e -t " + name_);
}

bool TmuxSession::WaitFor(std::string_view text, int timeoutMs) const {
    return Poll(timeoutMs, [&] { return ScreenText().find(text) != std::string::npos; }) &&
           Settle();
}

bool TmuxSession::WaitForGone(std::string_view text, int timeoutMs) const {
    return Poll(timeoutMs, [&] { return ScreenText().find(text) == std::string::npos; }) &&
           Settle();
}

bool TmuxSession::WaitThrough(std::string_view text, int timeoutMs,
                              const std::function<bool()>& passed) const {
    const auto start = std::chrono::steady_clock::now();
    const bool came = Poll(timeoutMs, [&] {
        return ScreenText().find(text) != std::string::npos || (passed && passed());
    });
    if (!came) return false;
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // Both phases share one budget: with 5000 ms allowed and 1200 spent, 3800 remain. At 0, Poll
    // still looks once.
    const int left = std::max(0, timeoutMs - static_cast<int>(spent.count()));
    return Poll(left, [&] { return ScreenText().find(text) == std::string::npos; }) && Settle();
}

bool TmuxSession::Settle() const {
    // Every menu and box empties the keyboard for 100 ms after it is shown, as a guard against
    // keys typed ahead; a person reads the screen first, so the script waits for it to stay the
    // same for longer than that.
    std::string last = ScreenText();
    auto stableSince = std::chrono::steady_clock::now();
    return Poll(kPatienceMs, [&] {
        const std::string now = ScreenText();
        if (now != last) {
            last = now;
            stableSince = std::chrono::steady_clock::now();
            return false;
        }
        // Any change restarts the 350 ms, and a screen that keeps changing makes Settle fail after
        // kPatienceMs.
        return std::chrono::steady_clock::now() - stableSince > std::chrono::milliseconds(350);
    });
}

int TmuxSession::WaitForExit(int timeoutMs) {
    int code = -1;
    Poll(timeoutMs, [&] {
        // A file that is absent or still empty fails the read and leaves the code at -1, so
        // polling goes on.
        std::ifstream in(exitFile_);
        return static_cast<bool>(in >> code);
    });
    return code;
}

}  // namespace tr8::e2e

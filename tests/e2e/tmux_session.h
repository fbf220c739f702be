#pragma once

// One tr8 run inside a detached tmux session of 80 x 25 cells: keys go in with send-keys and the
// screen comes back with capture-pane. Waits poll the pane until the text shows or a deadline
// passes; they never sleep for a fixed time.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tr8::e2e {

// True when tmux can be run here.
bool TmuxAvailable();

class TmuxSession {
  public:
    // How long a wait looks for a state before it gives up: long, since it only tells a hang
    // from a machine whose every core is busy; a wait that succeeds ends as soon as it can.
    static constexpr int kPatienceMs = 30000;

    // Starts `command` (run by sh) in `directory`; the session ends when the command does, its
    // exit code kept in a file next to the screen.
    TmuxSession(const std::filesystem::path& directory, const std::string& command,
                int columns = 80, int rows = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux key names ("Enter", "Escape", "Down", "F1") or literal text with `literal`.
    void Send(std::string_view keys);
    void SendText(std::string_view text);
    // Each key by itself, the screen left to settle after each, as a person types: a burst such
    // as Esc followed at once by "O" or "[" would reach the program as the start of an escape
    // sequence.
    void Press(std::initializer_list<std::string_view> keys);
    // The user makes the window this size.
    void Resize(int columns, int rows);
    // The pane's rows as UTF-8 (trailing blanks kept off by tmux).
    std::vector<std::string> Screen() const;
    std::string ScreenText() const;
    // With escape sequences for the colours (capture-pane -e).
    std::string ScreenWithColours() const;
    // Waits until the screen holds `text` and has then stayed the same for a moment; false after
    // the deadline.
    bool WaitFor(std::string_view text, int timeoutMs = kPatienceMs) const;
    // Waits until the screen no longer holds `text`: for a window the script has seen, such as a
    // box it is closing. A state the program is about to enter is waited through instead.
    bool WaitForGone(std::string_view text, int timeoutMs = kPatienceMs) const;
    // Waits until the screen has held `text` and then no longer does, and has settled: a state
    // that comes and goes (a progress window) is never taken as gone before it came. `passed`
    // tells from outside the screen (a file the operation writes) that the state has come, for one
    // too brief to be caught on the screen.
    bool WaitThrough(std::string_view text, int timeoutMs,
                     const std::function<bool()>& passed = {}) const;
    // Waits until the program has ended and answers its exit code (-1 after the deadline).
    int WaitForExit(int timeoutMs = kPatienceMs);

  private:
    bool Settle() const;

    std::string name_;
    std::filesystem::path exitFile_;
};

// Runs a command through sh and answers its standard output; `status` gets the exit code.
std::string RunCommand(const std::string& command, int* status = nullptr);

// A shell word: the text in single quotes.
std::string Quote(const std::string& text);

}  // namespace tr8::e2e

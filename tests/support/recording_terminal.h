#pragma once

// The real terminal backend writing into a file instead of a terminal, so that a test or a
// benchmark can count the bytes that a change of the grid sends to the terminal. The terminal's
// size comes from LINES and COLUMNS, which the constructor sets; no key ever comes.

#include <cstddef>
#include <memory>
#include <string>

#include "terminal/ncurses_backend.h"

namespace tr8::test {

class RecordingTerminal {
  public:
    explicit RecordingTerminal(int columns = 80, int rows = 25,
                               const std::string& type = "xterm-256color");
    ~RecordingTerminal();
    RecordingTerminal(const RecordingTerminal&) = delete;
    RecordingTerminal& operator=(const RecordingTerminal&) = delete;

    // Whether the backend could be opened (a message in Error() otherwise).
    bool Open() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // Shows the grid now and returns the bytes that took.
    std::size_t Present();
    std::size_t BytesSent() const;
    // Everything sent so far.
    std::string Sent() const;

  private:
    std::unique_ptr<terminal::TerminalBackend> backend_;
    std::string path_;
    std::string error_;
    int output_ = -1;
    int input_[2] = {-1, -1};
};

}  // namespace tr8::test

/*
 * Gives the ncurses backend a temporary file for output and a pipe for input, then installs it for
 * the terminal functions. Byte counts are read from the file's size, so each is a running total.
 * The destructor withdraws the backend before it removes the file.
 */
#include "support/recording_terminal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/scratch_dir.h"
#include "terminal/terminal.h"

namespace tr8::test {

RecordingTerminal::RecordingTerminal(int columns, int rows, const std::string& type) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tr8-output-XXXXXX").string();
    // mkstemp replaces the X's in the string itself, so pattern then holds the real name for
    // path_.
    output_ = ::mkstemp(pattern.data());
    if (output_ < 0 || ::pipe(input_) != 0) {
        error_ = "no scratch file or pipe";
        return;
    }
    path_ = pattern;
    ::setenv("COLUMNS", std::to_string(columns).c_str(), 1);
    ::setenv("LINES", std::to_string(rows).c_str(), 1);
    // The pipe's write end stays open in this object, so a reader finds no input rather than end
    // of file.
    backend_ = terminal::MakeNcursesBackend({input_[0], output_, type});
    if (const auto error = backend_->Open()) {
        error_ = *error;
        backend_.reset();
        return;
    }
    terminal::SetBackend(backend_.get());
}

RecordingTerminal::~RecordingTerminal() {
    // Withdrawn first, so that no terminal call reaches a closed backend.
    if (backend_) {
        terminal::SetBackend(nullptr);
        backend_->Close();
    }
    for (const int fd : {output_, input_[0], input_[1]}) {
        if (fd >= 0) ::close(fd);
    }
    if (!path_.empty()) std::filesystem::remove(path_);
    ::unsetenv("COLUMNS");
    ::unsetenv("LINES");
}

std::size_t RecordingTerminal::BytesSent() const {
    struct stat status {};
    if (output_ < 0 || ::fstat(output_, &status) != 0) return 0;
    return static_cast<std::size_t>(status.st_size);
}

std::string RecordingTerminal::Sent() const {
    return path_.empty() ? std::string() : testing::ReadBytes(path_);
}

std::size_t RecordingTerminal::Present() {
    // A file of 5000 bytes before and 5120 after gives 120.
    const std::size_t before = BytesSent();
    terminal::Present();
    return BytesSent() - before;
}

}  // namespace tr8::test

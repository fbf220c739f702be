#include "terminal/screen_locale.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/tty.h"
#include "terminal/terminal.h"

namespace tr8::terminal {

namespace {

// A terminal answers a position request at once; one that never does (a printing terminal, a
// serial console without the request) costs this much at start-up, and only without a locale.
constexpr int kReportWaitMs = 2000;

bool CodesetIsUtf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool UseCUtf8() {
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && CodesetIsUtf8();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

enum class Utf8Answer {
    NotAsked,    // not a terminal, or one whose settings could not be changed for the question
    Unanswered,  // asked, but no answer came in time
    Utf8,        // the cursor went one column on
    Bytes,       // it went two: the terminal shows each byte
};

// Gives the terminal "é" in UTF-8 at the start of the line and asks where the cursor stands:
// one column on for a terminal that takes UTF-8, two for one that shows each byte. The line is
// emptied after.
Utf8Answer TerminalTakesUtf8(int in, int out, std::string& typed) {
    if (!platform::IsTerminal(in) || !platform::IsTerminal(out)) return Utf8Answer::NotAsked;
    termios saved{};
    if (::tcgetattr(in, &saved) != 0) return Utf8Answer::NotAsked;
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    if (::tcsetattr(in, TCSANOW, &quiet) != 0) return Utf8Answer::NotAsked;

    std::optional<int> column;
    const bool asked = WriteAll(out, "\r\xC3\xA9\x1b[6n");
    if (asked) {
        platform::RealClock clock;
        const std::int64_t end = clock.NowMs() + kReportWaitMs;
        while (!column) {
            const std::int64_t left = end - clock.NowMs();
            if (left <= 0 || platform::InterruptPending()) break;
            pollfd fds[2] = {{in, POLLIN, 0}, {platform::InterruptFd(), POLLIN, 0}};
            if (::poll(fds, 2, static_cast<int>(left)) <= 0 || !(fds[0].revents & POLLIN)) continue;
            char buffer[64];
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n > 0) typed.append(buffer, static_cast<std::size_t>(n));
            column = TakeCursorReport(typed);
        }
        WriteAll(out, "\r\x1b[K");
    }
    ::tcsetattr(in, TCSANOW, &saved);
    if (!column) return asked ? Utf8Answer::Unanswered : Utf8Answer::NotAsked;
    return *column == 2 ? Utf8Answer::Utf8 : Utf8Answer::Bytes;
}

}  // namespace

LocaleRequest WhatLocaleAsks(std::string_view name) {
    if (name.empty() || name == "C" || name == "POSIX") return LocaleRequest::None;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return LocaleRequest::Other;
    std::string codeset;
    for (const char c : name.substr(dot + 1)) {
        if (c == '@') break;
        if (c != '-') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return codeset == "utf8" ? LocaleRequest::Utf8 : LocaleRequest::Other;
}

std::string RequestedCharacterLocale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

std::optional<int> TakeCursorReport(std::string& bytes) {
    for (std::size_t start = bytes.find("\x1b["); start != std::string::npos;
         start = bytes.find("\x1b[", start + 1)) {
        std::size_t i = start + 2;
        const auto digits = [&] {
            const std::size_t from = i;
            while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i;
            return i > from;
        };
        if (!digits() || i >= bytes.size() || bytes[i] != ';') continue;
        ++i;
        const std::size_t columnStart = i;
        if (!digits() || i >= bytes.size() || bytes[i] != 'R') continue;
        const int column = std::atoi(bytes.substr(columnStart, i - columnStart).c_str());
        bytes.erase(start, i + 1 - start);
        return column;
    }
    return std::nullopt;
}

ScreenCharacterSet ChooseScreenCharacterSet(int in, int out, std::string& typed) {
    const bool installed = std::setlocale(LC_CTYPE, "") != nullptr;
    if (installed && CodesetIsUtf8()) return {.utf8 = true};
    const LocaleRequest request = WhatLocaleAsks(RequestedCharacterLocale());
    // A locale that is there and names another character set is the user's choice.
    if (installed && request == LocaleRequest::Other) return {.utf8 = false};
    if (!installed && request == LocaleRequest::Utf8) return {.utf8 = UseCUtf8()};
    const Utf8Answer answer = TerminalTakesUtf8(in, out, typed);
    if (answer == Utf8Answer::Utf8) return {.utf8 = UseCUtf8()};
    return {.utf8 = CodesetIsUtf8(), .reportOutstanding = answer == Utf8Answer::Unanswered};
}

}  // namespace tr8::terminal

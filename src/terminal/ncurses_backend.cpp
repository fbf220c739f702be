#include "terminal/ncurses_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/exit.h"
#include "platform/tty.h"
#include "terminal/glyphs.h"
#include "terminal/key_decoder.h"
#include "terminal/palette.h"
#include "terminal/screen_locale.h"
#include "terminal/terminal.h"
#include "terminal/terminal_description.h"

// curses last: its macros (OK, ERR, timeout, erase, ...) must not reach the headers above.
#include "terminal/curses_library.h"

namespace tr8::terminal {

namespace {

constexpr int kEscapeDelayMs = 40;
// How long a terminal asked for a larger window has to send its window change.
constexpr int kResizeWaitMs = 300;

// PC colour number (low three bits) to curses colour.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int winchPipe[2] = {-1, -1};
termios savedTermios;
bool haveSavedTermios = false;
// The request that gives the terminal back the window size it had, while one is owed to it.
char sizeRestore[32];
volatile sig_atomic_t sizeRestoreLength = 0;

void OnWindowChange(int) {
    const int saved = errno;
    if (winchPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(winchPipe[1], &byte, 1);
    }
    errno = saved;
}

void CloseWinchPipe() {
    for (int& fd : winchPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// Used from a signal handler: only tcsetattr and write.
void EmergencyRestore() {
    static const char kReset[] = "\x1b[0m\x1b[?25h\x1b[?1049l\r\n";
    if (sizeRestoreLength > 0) {
        [[maybe_unused]] const auto given =
            ::write(STDOUT_FILENO, sizeRestore, static_cast<std::size_t>(sizeRestoreLength));
    }
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kReset, sizeof kReset - 1);
    if (haveSavedTermios) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
}

enum class Palette { Monochrome, Eight, Sixteen, Fixed256 };

// The window-size request of terminals that emulate xterm.
std::string WindowSizeRequest(int rows, int columns) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

bool HasValue(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The terminal type the backend runs on: the one it was given, else $TERM; nothing when neither.
const char* TypeName(const TerminalStreams& streams) {
    return streams.type.empty() ? std::getenv("TERM") : streams.type.c_str();
}

// Pairs 0..63 for the 64 combinations of eight colours, light grey on black being pair 0.
constexpr short EightColourPair(int bg, int fg) {
    return static_cast<short>(bg * 8 + (fg ^ 7));
}

class NcursesBackend final : public TerminalBackend {
  public:
    explicit NcursesBackend(TerminalStreams streams) : streams_(std::move(streams)) {}
    std::optional<std::string> Open() override;
    void Close() override;

    void Present(const Screen& screen, const CursorState& cursor) override;
    WaitResult WaitKey(int timeoutMs, int extraFd, Key& key) override;
    bool WaitDescriptor(int fd, int timeoutMs) override;
    void Bell() override;
    bool Tone(int hz) override;
    platform::Clock& GetClock() override { return clock_; }
    bool Monochrome() const override { return palette_ == Palette::Monochrome; }

  private:
    void Draw();
    void DrawCell(int x, int y, const Cell& cell);
    void DrawTooSmall(int width);
    void TakeBlindKey(const Key& key);
    bool TooSmall() const;
    void Resize();
    bool TakeWindowChange();
    bool MayAskForWindowSize() const;
    void AskForWindowSize();
    void GiveWindowSizeBack();
    void ReadInput();
    void CloseFiles();

    bool OwnTerminal() const { return streams_.input == STDIN_FILENO; }

    TerminalStreams streams_;
    std::FILE* inFile_ = nullptr;
    std::FILE* outFile_ = nullptr;
    SCREEN* screen_ = nullptr;
    struct sigaction previousWinch_ {};
    bool utf8_ = true;
    bool hasTone_ = false;
    bool inputClosed_ = false;
    bool windowSizeAsked_ = false;
    bool gridShown_ = false;       // the screens have been seen once
    std::optional<Key> blindKey_;  // a key of the request to enlarge, to deliver
    Palette palette_ = Palette::Monochrome;
    KeyDecoder decoder_;
    platform::RealClock clock_;
    Screen last_;
    CursorState cursor_;
};

std::optional<std::string> NcursesBackend::Open() {
    const int in = streams_.input;
    const int out = streams_.output;
    if (OwnTerminal() && (!platform::IsTerminal(in) || !platform::IsTerminal(out))) {
        return "tr8 doit être lancé dans un terminal";
    }
    std::string typed;
    const ScreenCharacterSet characterSet = ChooseScreenCharacterSet(in, out, typed);
    utf8_ = characterSet.utf8;
    decoder_ = KeyDecoder(utf8_, kEscapeDelayMs);
    if (characterSet.reportOutstanding) decoder_.AwaitLateCursorReport();
    for (const char byte : typed) decoder_.Feed(static_cast<std::uint8_t>(byte), clock_.NowMs());

    if (OwnTerminal()) {
        if (::tcgetattr(in, &savedTermios) == 0) haveSavedTermios = true;
        platform::AddEmergencyRestore(EmergencyRestore);
    }

    // Our own SIGWINCH handler, installed first, keeps ncurses from installing its own.
    if (::pipe(winchPipe) == 0) {
        for (const int fd : winchPipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    action.sa_handler = OnWindowChange;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, &previousWinch_);

    if (OwnTerminal()) {
        inFile_ = stdin;
        outFile_ = stdout;
    } else {
        inFile_ = ::fdopen(::dup(in), "r");
        outFile_ = ::fdopen(::dup(out), "w");
    }
    // No type, an unknown one, or one that cannot put the cursor anywhere (dumb, a printing
    // terminal) and would draw every screen on one line, is refused before curses takes the
    // terminal, each for its own reason.
    const char* type = streams_.type.empty() ? nullptr : streams_.type.c_str();
    const char* term = TypeName(streams_);
    std::optional<std::string> refused;
    if (term == nullptr || *term == '\0') {
        refused = "TERM n'est pas défini";
    } else if (auto unloaded = LoadCurses()) {
        refused = std::move(*unloaded);
    } else {
        switch (DescribeTerminal(type, out)) {
            case TerminalFitness::Usable:
                break;
            case TerminalFitness::Unknown:
                refused = std::string("terminal inconnu : ") + term;
                break;
            case TerminalFitness::CannotPlace:
                refused = std::string("terminal sans positionnement du curseur : ") + term;
                break;
        }
    }
    if (!refused && inFile_ && outFile_) screen_ = Curses().newTerm(type, outFile_, inFile_);
    if (screen_ == nullptr) {
        ::sigaction(SIGWINCH, &previousWinch_, nullptr);
        CloseWinchPipe();
        CloseFiles();
        return refused ? *refused : std::string("terminal inconnu : ") + term;
    }
    const CursesLibrary& curses = Curses();
    curses.setTerm(screen_);
    curses.rawMode();
    curses.noEcho();
    curses.noNl();
    WINDOW* const window = *curses.stdScr;
    curses.intrFlush(window, FALSE);
    curses.keyPad(window, FALSE);
    curses.scrollOk(window, FALSE);
    curses.leaveOk(window, FALSE);

    if (curses.hasColors() && !HasValue("NO_COLOR") && curses.startColor() == OK) {
        const int colours = *curses.colors;
        const int pairs = *curses.colorPairs;
        if (colours >= 256 && pairs >= 129) {
            // The fixed entries nearest to the PC's colours, so that every terminal shows the
            // same screens whatever its theme does to the first sixteen.
            palette_ = Palette::Fixed256;
            for (short bg = 0; bg < 8; ++bg) {
                for (short fg = 0; fg < 16; ++fg) {
                    curses.initPair(static_cast<short>(1 + bg * 16 + fg),
                                    static_cast<short>(PcColourPaletteEntry(fg)),
                                    static_cast<short>(PcColourPaletteEntry(bg)));
                }
            }
        } else if (colours >= 16 && pairs >= 129) {
            palette_ = Palette::Sixteen;
            for (short bg = 0; bg < 8; ++bg) {
                for (short fg = 0; fg < 16; ++fg) {
                    const short colour = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
                    curses.initPair(static_cast<short>(1 + bg * 16 + fg), colour,
                                    kCursesColour[bg]);
                }
            }
        } else if (pairs >= 64) {
            // Eight-colour terminals usually have exactly 64 pairs, pair 0 included, which cannot
            // be redefined: it is made light grey on black, the one combination that needs no
            // pair of its own (see EightColourPair).
            palette_ = Palette::Eight;
            curses.assumeDefaultColors(COLOR_WHITE, COLOR_BLACK);
            for (short bg = 0; bg < 8; ++bg) {
                for (short fg = 0; fg < 8; ++fg) {
                    const short pair = EightColourPair(bg, fg);
                    if (pair != 0) curses.initPair(pair, kCursesColour[fg], kCursesColour[bg]);
                }
            }
        }
    }
#ifdef KIOCSOUND
    // Only the Linux console has a speaker to drive; anywhere else the ioctl fails.
    hasTone_ = ::ioctl(out, KIOCSOUND, 0) == 0;
#endif
    Resize();
    return std::nullopt;
}

void NcursesBackend::Close() {
    if (screen_ == nullptr) return;
    GiveWindowSizeBack();
    if (hasTone_) Tone(0);
    const CursesLibrary& curses = Curses();
    curses.cursSet(1);
    curses.endWin();
    curses.delScreen(screen_);
    screen_ = nullptr;
    ::sigaction(SIGWINCH, &previousWinch_, nullptr);
    CloseWinchPipe();
    if (OwnTerminal() && haveSavedTermios) ::tcsetattr(streams_.input, TCSANOW, &savedTermios);
    CloseFiles();
}

void NcursesBackend::CloseFiles() {
    if (!OwnTerminal()) {
        if (inFile_) std::fclose(inFile_);
        if (outFile_) std::fclose(outFile_);
    }
    inFile_ = nullptr;
    outFile_ = nullptr;
}

bool NcursesBackend::TooSmall() const {
    const CursesLibrary& curses = Curses();
    return *curses.cols < last_.Columns() || *curses.lines < last_.Rows();
}

void NcursesBackend::Resize() {
    winsize size{};
    if (::ioctl(streams_.output, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        Curses().resizeTerm(size.ws_row, size.ws_col);
    }
    Curses().clearOk(*Curses().curScr, TRUE);
}

// Reads the window changes signalled; true when there was one (the size is then read anew).
bool NcursesBackend::TakeWindowChange() {
    char drain[32];
    bool changed = false;
    while (::read(winchPipe[0], drain, sizeof drain) > 0) changed = true;
    if (changed) Resize();
    return changed;
}

// Only a terminal of our own, never a multiplexer: tmux and screen keep their panes' sizes
// themselves, and a file or a pipe has no window.
bool NcursesBackend::MayAskForWindowSize() const {
    if (!platform::IsTerminal(streams_.output)) return false;
    const char* term = TypeName(streams_);
    const std::string_view type = term ? term : "";
    if (type.starts_with("screen") || type.starts_with("tmux")) return false;
    return !HasValue("TMUX") && !HasValue("STY");
}

// Asks once in a run, the first time the terminal is smaller than the grid, for a window that
// holds the grid (a larger side kept), and waits a moment for the terminal to take it. A
// terminal that does is given its size back when the program ends; one that does not shows the
// request to enlarge it.
void NcursesBackend::AskForWindowSize() {
    windowSizeAsked_ = true;
    if (!MayAskForWindowSize()) return;
    const int rows = *Curses().lines;
    const int columns = *Curses().cols;
    const std::string request =
        WindowSizeRequest(std::max(rows, last_.Rows()), std::max(columns, last_.Columns()));
    std::fflush(outFile_);
    if (::write(streams_.output, request.data(), request.size()) !=
        static_cast<ssize_t>(request.size())) {
        return;
    }
    const std::int64_t end = clock_.NowMs() + kResizeWaitMs;
    while (TooSmall()) {
        const std::int64_t left = end - clock_.NowMs();
        if (left <= 0 || platform::InterruptPending()) break;
        pollfd fds[2] = {{winchPipe[0], POLLIN, 0}, {platform::InterruptFd(), POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left)) > 0 && (fds[0].revents & POLLIN)) {
            TakeWindowChange();
        }
    }
    if (TooSmall()) return;
    const std::string giveBack = WindowSizeRequest(rows, columns);
    std::memcpy(sizeRestore, giveBack.data(), giveBack.size());
    sizeRestoreLength = static_cast<sig_atomic_t>(giveBack.size());
}

void NcursesBackend::GiveWindowSizeBack() {
    const auto length = static_cast<std::size_t>(sizeRestoreLength);
    if (length == 0) return;
    sizeRestoreLength = 0;
    std::fflush(outFile_);
    [[maybe_unused]] const auto given = ::write(streams_.output, sizeRestore, length);
}

void NcursesBackend::DrawCell(int x, int y, const Cell& cell) {
    const int fg = cell.attribute & 0x0F;
    const int bg = (cell.attribute >> 4) & 0x07;
    attr_t attrs = (cell.attribute & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    const CursesLibrary& curses = Curses();
    WINDOW* const window = *curses.stdScr;
    switch (palette_) {
        case Palette::Sixteen:
        case Palette::Fixed256:
            pair = static_cast<short>(1 + bg * 16 + fg);
            break;
        case Palette::Eight:
            pair = EightColourPair(bg, fg & 7);
            if (fg & 8) attrs |= A_BOLD;
            break;
        case Palette::Monochrome:
            if (bg != 0) attrs |= A_REVERSE;
            if (fg & 8) attrs |= A_BOLD;
            break;
    }
    if (utf8_) {
        const wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(cell.character)), L'\0'};
        cchar_t wide;
        curses.setCChar(&wide, text, attrs, pair, nullptr);
        curses.wMove(window, y - 1, x - 1);
        curses.wAddWch(window, &wide);
        return;
    }
    const AsciiGlyph glyph = Cp437Ascii(cell.character);
    chtype ch = static_cast<unsigned char>(glyph.ascii);
    switch (glyph.art) {
        case LineArt::Horizontal:
            ch = ACS_HLINE;
            break;
        case LineArt::Vertical:
            ch = ACS_VLINE;
            break;
        case LineArt::UpperLeft:
            ch = ACS_ULCORNER;
            break;
        case LineArt::UpperRight:
            ch = ACS_URCORNER;
            break;
        case LineArt::LowerLeft:
            ch = ACS_LLCORNER;
            break;
        case LineArt::LowerRight:
            ch = ACS_LRCORNER;
            break;
        case LineArt::TeeLeft:
            ch = ACS_LTEE;
            break;
        case LineArt::TeeRight:
            ch = ACS_RTEE;
            break;
        case LineArt::TeeDown:
            ch = ACS_TTEE;
            break;
        case LineArt::TeeUp:
            ch = ACS_BTEE;
            break;
        case LineArt::Cross:
            ch = ACS_PLUS;
            break;
        case LineArt::Shade:
            ch = ACS_CKBOARD;
            break;
        case LineArt::Block:
            ch = ACS_BLOCK;
            break;
        case LineArt::ArrowUp:
            ch = ACS_UARROW;
            break;
        case LineArt::ArrowDown:
            ch = ACS_DARROW;
            break;
        case LineArt::ArrowLeft:
            ch = ACS_LARROW;
            break;
        case LineArt::ArrowRight:
            ch = ACS_RARROW;
            break;
        case LineArt::Degree:
            ch = ACS_DEGREE;
            break;
        case LineArt::PlusMinus:
            ch = ACS_PLMINUS;
            break;
        case LineArt::LessEqual:
            ch = ACS_LEQUAL;
            break;
        case LineArt::GreaterEqual:
            ch = ACS_GEQUAL;
            break;
        case LineArt::Bullet:
            ch = ACS_BULLET;
            break;
        case LineArt::None:
            break;
    }
    curses.wMove(window, y - 1, x - 1);
    curses.wAddCh(window, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

void NcursesBackend::DrawTooSmall(int width) {
    const std::string size =
        std::to_string(last_.Columns()) + (utf8_ ? " × " : " x ") + std::to_string(last_.Rows());
    std::string text = utf8_ ? "Agrandissez le terminal à " : "Agrandissez le terminal a ";
    text += size + " au moins";
    if (!gridShown_)
        text += " (Esc, q : quitter)";
    else if (platform::OrderlyEndUnderway())
        text += " (Esc, q : abandon)";
    else
        text +=
            utf8_ ? " ; l'écran attend (Ctrl-C : quitter)" : " ; l'ecran attend (Ctrl-C : quitter)";
    // Cut to the terminal's width, counting characters, not bytes.
    std::string shown;
    int count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            if (count == width) break;
            ++count;
        }
        shown.push_back(c);
    }
    const CursesLibrary& curses = Curses();
    WINDOW* const window = *curses.stdScr;
    curses.wAttrSet(window, A_NORMAL);
    curses.wMove(window, 0, 0);
    curses.wAddStr(window, shown.c_str());
}

void NcursesBackend::Draw() {
    if (TooSmall() && !windowSizeAsked_) AskForWindowSize();
    const CursesLibrary& curses = Curses();
    WINDOW* const window = *curses.stdScr;
    curses.wErase(window);
    if (TooSmall()) {
        if (*curses.cols > 0 && *curses.lines > 0) DrawTooSmall(*curses.cols - 1);
        curses.cursSet(0);
        curses.wRefresh(window);
        return;
    }
    for (int y = 1; y <= last_.Rows(); ++y) {
        for (int x = 1; x <= last_.Columns(); ++x) DrawCell(x, y, last_.At(x, y));
    }
    gridShown_ = true;
    if (last_.Contains(cursor_.column, cursor_.row)) {
        curses.wMove(window, cursor_.row - 1, cursor_.column - 1);
        curses.cursSet(cursor_.visible ? 1 : 0);
    } else {
        curses.cursSet(0);
    }
    curses.wRefresh(window);
}

void NcursesBackend::Present(const Screen& screen, const CursorState& cursor) {
    last_ = screen;
    cursor_ = cursor;
    Draw();
}

void NcursesBackend::ReadInput() {
    unsigned char buffer[64];
    const ssize_t count = ::read(streams_.input, buffer, sizeof buffer);
    if (count > 0) {
        const std::int64_t now = clock_.NowMs();
        for (ssize_t i = 0; i < count; ++i) decoder_.Feed(buffer[i], now);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The terminal has gone: end the program as if it had been hung up.
        inputClosed_ = true;
        ::raise(SIGHUP);
    }
}

WaitResult NcursesBackend::WaitKey(int timeoutMs, int extraFd, Key& key) {
    const std::int64_t end = clock_.NowMs() + timeoutMs;
    for (;;) {
        if (blindKey_) {
            key = *blindKey_;
            blindKey_.reset();
            return WaitResult::Key;
        }
        while (decoder_.HasKey()) {
            const Key next = decoder_.TakeKey();
            if (TooSmall()) {
                TakeBlindKey(next);
                continue;
            }
            key = next;
            return WaitResult::Key;
        }
        if (blindKey_) continue;
        if (platform::InterruptPending()) return WaitResult::TimedOut;

        const std::int64_t now = clock_.NowMs();
        int wait = timeoutMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, end - now));
        if (const auto deadline = decoder_.Deadline()) {
            const int untilDeadline = static_cast<int>(std::max<std::int64_t>(0, *deadline - now));
            wait = wait < 0 ? untilDeadline : std::min(wait, untilDeadline);
        }
        pollfd fds[4] = {{inputClosed_ ? -1 : streams_.input, POLLIN, 0},
                         {platform::InterruptFd(), POLLIN, 0},
                         {winchPipe[0], POLLIN, 0},
                         {extraFd, POLLIN, 0}};
        const int ready = ::poll(fds, 4, wait);
        if (ready > 0) {
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                ReadInput();
                // Typed while the terminal was too small (whatever a pending resize brings):
                // nobody saw what these keys would act on.
                if (TooSmall()) {
                    while (decoder_.HasKey()) TakeBlindKey(decoder_.TakeKey());
                }
                if (blindKey_) continue;
            }
            if ((fds[2].revents & POLLIN) && TakeWindowChange()) Draw();
            if (fds[3].revents & (POLLIN | POLLHUP | POLLERR)) return WaitResult::Descriptor;
        }
        decoder_.Tick(clock_.NowMs());
        if (decoder_.HasKey()) continue;
        if (timeoutMs >= 0 && clock_.NowMs() >= end && !decoder_.Deadline()) {
            return WaitResult::TimedOut;
        }
        if (timeoutMs == 0) return WaitResult::TimedOut;
    }
}

bool NcursesBackend::WaitDescriptor(int fd, int timeoutMs) {
    if (fd < 0) return false;
    const std::int64_t end = clock_.NowMs() + timeoutMs;
    for (;;) {
        // Work that ends itself after a signal (the end line of a programming and its answer)
        // still waits its time for the line.
        const bool ending = platform::InterruptPending() && platform::OrderlyEndUnderway();
        if (platform::InterruptPending() && !ending) return false;
        if (ending && timeoutMs < 0) return false;
        const int wait =
            timeoutMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, end - clock_.NowMs()));
        pollfd fds[2] = {{fd, POLLIN, 0}, {ending ? -1 : platform::InterruptFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait);
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return true;
        if (ready == 0) return false;
    }
}

// A key typed while the terminal is too small acts on nothing the user can see and is dropped,
// except the keys the request to enlarge it offers. Before anything was shown they quit: on a
// terminal that cannot be made larger they are the only way out, and nothing can be lost. Once
// the screens have been shown, Ctrl-C ends the program as SIGINT does anywhere else; Esc and q
// abandon an exchange under way with the radio as its Esc does (its end line, its failure shown
// when the terminal has grown again) and otherwise only wait, so that the usual "back" key
// loses no edit.
void NcursesBackend::TakeBlindKey(const Key& key) {
    constexpr std::uint8_t kCtrlC = 3;
    const bool ctrlC = key == PlainKey(kCtrlC);
    const bool escOrQ = key == PlainKey(keys::Esc) || key == PlainKey('q') || key == PlainKey('Q');
    if (!ctrlC && !escOrQ) return;
    if (!gridShown_) platform::QuitNow();
    if (ctrlC) {
        ::raise(SIGINT);
    } else if (platform::OrderlyEndUnderway()) {
        blindKey_ = PlainKey(keys::Esc);
    }
}

void NcursesBackend::Bell() {
    Curses().beepOnce();
}

bool NcursesBackend::Tone(int hz) {
    if (!hasTone_) return false;
#ifdef KIOCSOUND
    ::ioctl(streams_.output, KIOCSOUND, hz > 0 ? 1193180 / hz : 0);
#endif
    return true;
}

}  // namespace

std::unique_ptr<TerminalBackend> MakeNcursesBackend(TerminalStreams streams) {
    return std::make_unique<NcursesBackend>(std::move(streams));
}

}  // namespace tr8::terminal

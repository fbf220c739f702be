// The real terminal backend, run inside tmux: a small scene of the toolkit (a framed window with a
// title and a shadow, a hint line) is drawn by this test binary itself, started in a tmux pane in
// its scene mode; the test reads the pane back with capture-pane and checks characters and
// colours cell by cell. Skipped where tmux is not installed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "support/scratch_dir.h"
#include "terminal/console.h"
#include "terminal/palette.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/screen.h"
#include "ui/window.h"

using namespace tr8;
using namespace tr8::platform::literals;

namespace {

// Runs a shell command, returning its standard output and whether it succeeded.
std::pair<std::string, bool> Run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {out, false};
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {out, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Tells the tmux server the test runs (the test waits for the signal) that the scene is shown.
void SignalShown(const char* channel) {
    const char* socket = std::getenv("TR8_SCENE_SOCKET");
    if (socket == nullptr) return;
    terminal::Present();
    Run(std::string("tmux -L ") + socket + " wait-for -S " + channel);
}

}  // namespace

// The scene the tmux test looks at; it runs only when the tmux test starts it.
TEST(TerminalScene, DISABLED_Show) {
    if (std::getenv("TR8_SCENE_SOCKET") == nullptr) GTEST_SKIP();
    if (const auto error = terminal::StartTerminal()) FAIL() << *error;
    ui::SetScreenMode(3);
    ui::HideCursor();
    terminal::TextBackground(1);
    terminal::TextColor(14);
    terminal::ClrScr();
    terminal::Write("Fichier  Personnalisation  EEPROM"_cp);
    {
        ui::Window box(10, 5, 40, 8,
                       {.frame = ui::Frame::Double, .shadow = true, .colours = ui::AlertColours});
        box.SetTitle("erreur");
        terminal::Write("  lecteur non prêt, réessayez"_cp);
        ui::MessageLine hint(ui::kPullDownMenuHint);
        SignalShown("shown");
        // Each key is shown, numbered, as its DOS bytes until 'x' closes the box; 'c' shows the
        // cursor in the box.
        for (int count = 1;; ++count) {
            std::uint8_t key = terminal::ReadKey();
            std::string bytes = std::to_string(key);
            if (key == 0) bytes += " " + std::to_string(terminal::ReadKey());
            if (key == 'x') break;
            // The ways out other than the menus': a terminating signal and a run-time error.
            if (key == 'T') ::raise(SIGTERM);
            if (key == 'R') platform::RunTimeError(211);
            if (key == 'c') {
                ui::ShowCursor();
                box.Activate();
                terminal::GotoXY(3, 2);
                SignalShown("key");
                continue;
            }
            ui::SetOutputArea(1, 2, 80, 2);
            terminal::TextBackground(1);
            terminal::TextColor(15);
            ui::ClearLine();
            terminal::Write("touche " + std::to_string(count) + " : " + bytes);
            SignalShown("key");
            box.Activate();
        }
        hint.Done();
        box.Done();
    }
    SignalShown("closed");
    while (terminal::ReadKey() != terminal::keys::Esc) {
    }
}

namespace {

struct PaneCell {
    std::string text;  // one character, UTF-8
    int fg = -1;       // -1: the terminal's default
    int bg = -1;
    bool bold = false;
    bool reverse = false;
};

// Reads `capture-pane -e -p` output into cells: SGR sequences set the colours of the characters
// after them (8..15 the bright colours), and the terminal's line-drawing characters (letters
// between SO and SI) become their Unicode forms.
std::vector<std::vector<PaneCell>> ParsePane(const std::string& captured) {
    std::vector<std::vector<PaneCell>> rows(1);
    PaneCell pen;
    bool lineDrawing = false;  // between SO and SI, letters stand for line-drawing characters
    for (std::size_t i = 0; i < captured.size();) {
        const char c = captured[i];
        if (c == '\x0e' || c == '\x0f') {
            lineDrawing = c == '\x0e';
            ++i;
            continue;
        }
        if (lineDrawing && c >= '+' && c <= '~') {
            static const std::pair<char, const char*> kLineDrawing[] = {
                {'l', "┌"}, {'k', "┐"}, {'m', "└"}, {'j', "┘"}, {'q', "─"}, {'x', "│"},
                {'a', "▒"}, {'t', "├"}, {'u', "┤"}, {'v', "┴"}, {'w', "┬"}, {'n', "┼"},
                {'-', "↑"}, {'.', "↓"}, {',', "←"}, {'+', "→"}, {'0', "█"}, {'f', "°"},
                {'g', "±"}, {'y', "≤"}, {'z', "≥"}, {'~', "·"}};
            PaneCell cell = pen;
            cell.text = std::string(1, c);
            for (const auto& [letter, shown] : kLineDrawing) {
                if (letter == c) cell.text = shown;
            }
            rows.back().push_back(cell);
            ++i;
            continue;
        }
        if (c == '\n') {
            rows.emplace_back();
            ++i;
            continue;
        }
        if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            const std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
            const std::string params = captured.substr(i + 2, end - i - 2);
            if (captured[end] == 'm') {
                std::vector<int> numbers;
                std::size_t pos = 0;
                do {
                    const std::size_t next = params.find(';', pos);
                    const std::string part = params.substr(pos, next - pos);
                    numbers.push_back(part.empty() ? 0 : std::stoi(part));
                    pos = next == std::string::npos ? next : next + 1;
                } while (pos != std::string::npos);
                for (std::size_t k = 0; k < numbers.size(); ++k) {
                    const int n = numbers[k];
                    if (n == 0) pen = PaneCell{};
                    if (n == 1) pen.bold = true;
                    if (n == 22) pen.bold = false;
                    if (n == 7) pen.reverse = true;
                    if (n == 27) pen.reverse = false;
                    if (n >= 30 && n <= 37) pen.fg = n - 30;
                    if (n == 39) pen.fg = -1;
                    if (n >= 40 && n <= 47) pen.bg = n - 40;
                    if (n == 49) pen.bg = -1;
                    if (n >= 90 && n <= 97) pen.fg = n - 90 + 8;
                    if (n >= 100 && n <= 107) pen.bg = n - 100 + 8;
                    if ((n == 38 || n == 48) && k + 2 < numbers.size() && numbers[k + 1] == 5) {
                        (n == 38 ? pen.fg : pen.bg) = numbers[k + 2];
                        k += 2;
                    }
                }
            }
            i = end + 1;
            continue;
        }
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(c);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        PaneCell cell = pen;
        cell.text = captured.substr(i, length);
        rows.back().push_back(cell);
        i += length;
    }
    return rows;
}

using Cells = std::vector<std::vector<PaneCell>>;

// n cells of row y from column x, as UTF-8 (what the row holds, when shorter).
std::string Text(const Cells& cells, int x, int y, int n) {
    std::string text;
    if (y < 1 || y > static_cast<int>(cells.size())) return text;
    const auto& row = cells[static_cast<std::size_t>(y - 1)];
    for (int i = x; i < x + n && i <= static_cast<int>(row.size()); ++i) {
        text += row[static_cast<std::size_t>(i - 1)].text;
    }
    return text;
}

class TmuxPane {
  public:
    // Starts the scene in a detached tmux session of its own server. The pane stays when the
    // scene ends, showing after it "fin" with the exit status and the terminal's line settings.
    TmuxPane(int columns, int rows, const std::string& terminal,
             const std::string& environment = "LANG=C.UTF-8 LC_ALL=C.UTF-8") {
        socket_ = "tr8-scene-" + std::to_string(::getpid());
        script_ = (std::filesystem::temp_directory_path() / (socket_ + ".sh")).string();
        const std::string self =
            Run("readlink -f /proc/" + std::to_string(::getpid()) + "/exe").first;
        std::FILE* file = std::fopen(script_.c_str(), "w");
        if (file == nullptr) return;
        std::fprintf(file,
                     "TERM=%s %s TR8_SCENE_SOCKET=%s %s"
                     " --gtest_also_run_disabled_tests"
                     " --gtest_filter=TerminalScene.DISABLED_Show\n"
                     "echo \"fin $?\"\n"
                     "stty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e icanon -e -echo -e echo"
                     " | tr '\\n' ' '\n",
                     terminal.c_str(), environment.c_str(), socket_.c_str(),
                     self.substr(0, self.find('\n')).c_str());
        std::fclose(file);
        started_ = Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
                        std::to_string(rows) + " 'sh " + script_ +
                        "' \\; set-option -g status off \\; set-option -g remain-on-exit on")
                       .second;
    }
    ~TmuxPane() {
        Tmux("kill-server");
        if (!script_.empty()) std::filesystem::remove(script_);
    }

    bool Started() const { return started_; }
    std::pair<std::string, bool> Tmux(const std::string& arguments) const {
        return Run("tmux -L " + socket_ + " " + arguments + " 2>&1");
    }
    // Waits (at most 30 s, should the scene have died) for the scene's signal.
    void WaitFor(const std::string& channel) const {
        Run("timeout 30 tmux -L " + socket_ + " wait-for " + channel);
    }
    void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }

    // The pane as cells, read until `expected` is (or, with absent, is no longer) on the given
    // row (0: on any row): tmux reads the program's output on its own schedule, so the first reads
    // after a signal may come before the end of a drawing.
    std::vector<std::vector<PaneCell>> Capture(int row, const std::string& expected,
                                               bool absent = false) const {
        std::vector<std::vector<PaneCell>> cells;
        for (int attempt = 0; attempt < 500; ++attempt) {
            cells = ParsePane(Tmux("capture-pane -e -p").first);
            std::string text;
            for (int y = row > 0 ? row : 1; y <= (row > 0 ? row : 200); ++y) {
                text += Text(cells, 1, y, 200);
            }
            if ((text.find(expected) != std::string::npos) != absent) break;
        }
        return cells;
    }

  private:
    std::string socket_;
    std::string script_;
    bool started_ = false;
};

// The terminal's colour number (ANSI order: red before blue) of a PC colour.
int Ansi(int pc) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[pc & 7] + (pc & 8);
}

// The entry of a 256-colour terminal that shows a PC colour.
int Fixed(int pc) {
    return terminal::PcColourPaletteEntry(pc);
}

bool HaveTmux() {
    return Run("command -v tmux >/dev/null 2>&1").second;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

const PaneCell& At(const Cells& cells, int x, int y) {
    static const PaneCell kNone{"?", -2, -2, false, false};
    if (y - 1 >= static_cast<int>(cells.size())) return kNone;
    const auto& row = cells[static_cast<std::size_t>(y - 1)];
    if (x - 1 >= static_cast<int>(row.size())) return kNone;
    return row[static_cast<std::size_t>(x - 1)];
}

}  // namespace

TEST(NcursesBackend, GridReachesARealTerminalWithItsCharactersAndColours) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane(90, 30, "tmux-256color");
    ASSERT_TRUE(pane.Started());
    pane.WaitFor("shown");
    Cells cells = pane.Capture(25, "validation");

    EXPECT_EQ(Text(cells, 1, 1, 33), "Fichier  Personnalisation  EEPROM");
    EXPECT_EQ(Text(cells, 1, 4, 41),
              std::string(8, ' ') + "╔" + Repeat("═", 11) + " erreur " + Repeat("═", 12) + "╗");
    EXPECT_EQ(Text(cells, 1, 5, 50),
              std::string(8, ' ') + "║  lecteur non prêt, réessayez  ║░" + std::string(8, ' '));
    EXPECT_EQ(Text(cells, 1, 9, 42), std::string(8, ' ') + "╚" + Repeat("═", 31) + "╝░");
    EXPECT_EQ(Text(cells, 1, 10, 42), std::string(9, ' ') + Repeat("░", 33));
    EXPECT_EQ(Text(cells, 1, 25, 80),
              std::string(7, ' ') +
                  "F1: aide   Esc: menu précédent ↑ ↓: déplacements   <─┘: validation" +
                  std::string(7, ' '));

    // Colours, on a terminal of 256 the fixed entries nearest to the PC's (its first sixteen
    // follow the terminal's theme): the screen blue with yellow text; the box light red, shown
    // as red (the background's low three bits), with white text; the hint's keys light cyan.
    EXPECT_EQ(At(cells, 1, 1).fg, Fixed(14));
    EXPECT_EQ(At(cells, 1, 1).bg, Fixed(1));
    EXPECT_EQ(At(cells, 60, 12).bg, Fixed(1));
    EXPECT_EQ(At(cells, 12, 5).text, "l");
    EXPECT_EQ(At(cells, 12, 5).fg, Fixed(15));
    EXPECT_EQ(At(cells, 12, 5).bg, Fixed(4));
    EXPECT_EQ(At(cells, 9, 4).fg, Fixed(15));
    EXPECT_EQ(At(cells, 9, 4).bg, Fixed(4));
    EXPECT_EQ(At(cells, 42, 6).bg, Fixed(4));   // the shade keeps the frame's colours
    EXPECT_EQ(At(cells, 8, 25).fg, Fixed(11));  // F1
    EXPECT_EQ(At(cells, 8, 25).bg, Fixed(1));
    EXPECT_EQ(At(cells, 10, 25).fg, Fixed(14));
    // The grid keeps its 80 columns in a wider terminal.
    EXPECT_LT(At(cells, 81, 1).bg, 0);
    EXPECT_LT(At(cells, 1, 26).bg, 0);

    // The cursor: hidden, then shown where the program puts it.
    EXPECT_EQ(pane.Tmux("display -p '#{cursor_flag}'").first, "0\n");
    pane.Keys("c");
    pane.WaitFor("key");
    std::string cursor;
    for (int attempt = 0; attempt < 500 && cursor != "1 11 5\n"; ++attempt) {
        cursor = pane.Tmux("display -p '#{cursor_flag} #{cursor_x} #{cursor_y}'").first;
    }
    EXPECT_EQ(cursor, "1 11 5\n");

    // Keys reach the program as DOS bytes.
    const struct {
        const char* send;
        const char* shown;
    } keys[] = {{"Down", "touche 2 : 0 80"},     {"F1", "touche 3 : 0 59"},
                {"PageDown", "touche 4 : 0 81"}, {"é", "touche 5 : 130"},
                {"Escape", "touche 6 : 27"},     {"C-c", "touche 7 : 3"}};
    for (const auto& key : keys) {
        pane.Keys(key.send);
        pane.WaitFor("key");
        EXPECT_EQ(Text(pane.Capture(2, key.shown), 1, 2, 20),
                  key.shown + std::string(20 - std::string(key.shown).size(), ' '));
    }

    // Closing the box and the hint puts back what they covered.
    pane.Keys("x");
    pane.WaitFor("closed");
    cells = pane.Capture(5, "lecteur", true);
    EXPECT_EQ(Text(cells, 1, 5, 80), std::string(80, ' '));
    EXPECT_EQ(Text(cells, 1, 10, 80), std::string(80, ' '));
    EXPECT_EQ(Text(cells, 1, 25, 80), std::string(80, ' '));
    EXPECT_EQ(At(cells, 12, 5).bg, Fixed(1));
    EXPECT_EQ(At(cells, 42, 6).bg, Fixed(1));
    EXPECT_EQ(At(cells, 40, 25).bg, Fixed(1));
    pane.Keys("Escape");
}

TEST(NcursesBackend, SixteenColourTerminalShowsItsOwnSixteenColours) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    // A terminal of sixteen colours, described for this test only.
    const std::string terminfo =
        (std::filesystem::temp_directory_path() / ("tr8-terminfo-" + std::to_string(::getpid())))
            .string();
    std::ofstream(terminfo + ".src")
        << "tr8-16color|sixteen colours,\n\tcolors#16, pairs#256, use=tmux-256color,\n";
    ASSERT_TRUE(::Run("tic -o " + terminfo + " " + terminfo + ".src").second);
    {
        TmuxPane pane(90, 30, "tr8-16color", "LANG=C.UTF-8 LC_ALL=C.UTF-8 TERMINFO=" + terminfo);
        ASSERT_TRUE(pane.Started());
        pane.WaitFor("shown");
        const Cells cells = pane.Capture(25, "validation");
        EXPECT_EQ(At(cells, 1, 1).fg, Ansi(14));
        EXPECT_EQ(At(cells, 1, 1).bg, Ansi(1));
        EXPECT_EQ(At(cells, 12, 5).fg, Ansi(15));
        EXPECT_EQ(At(cells, 12, 5).bg, Ansi(4));
        EXPECT_EQ(At(cells, 8, 25).fg, Ansi(11));
        EXPECT_FALSE(At(cells, 12, 5).bold);
        pane.Keys("x");
        pane.WaitFor("closed");
        pane.Keys("Escape");
    }
    std::filesystem::remove_all(terminfo);
    std::filesystem::remove(terminfo + ".src");
}

TEST(NcursesBackend, EightColourTerminalAndTooSmallTerminal) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane(90, 30, "screen");  // eight colours, 64 pairs
    ASSERT_TRUE(pane.Started());
    pane.WaitFor("shown");
    Cells cells = pane.Capture(25, "validation");
    // Bright text through bold.
    EXPECT_EQ(At(cells, 12, 5).fg, Ansi(15 & 7));
    EXPECT_TRUE(At(cells, 12, 5).bold);
    EXPECT_EQ(At(cells, 12, 5).bg, Ansi(4));
    EXPECT_EQ(At(cells, 1, 1).fg, Ansi(14 & 7));
    EXPECT_TRUE(At(cells, 1, 1).bold);
    EXPECT_EQ(At(cells, 1, 1).bg, Ansi(1));

    pane.Tmux("resize-window -x 60 -y 20");
    cells = pane.Capture(1, "Agrandissez");
    // Cut to the width but its last column. The screens have been seen: it only waits.
    EXPECT_EQ(Text(cells, 1, 1, 60), "Agrandissez le terminal à 80 × 25 au moins ; l'écran attend");
    EXPECT_EQ(Text(cells, 1, 2, 60).find_first_not_of(' '), std::string::npos);

    // A key typed while nothing can be seen is dropped; back at full size the grid returns.
    pane.Keys("Down");
    pane.Tmux("resize-window -x 80 -y 25");
    cells = pane.Capture(25, "validation");
    EXPECT_EQ(Text(cells, 9, 4, 1), "╔");
    pane.Keys("Up");
    pane.WaitFor("key");
    EXPECT_EQ(Text(pane.Capture(2, "touche"), 1, 2, 15), "touche 1 : 0 72");

    // Narrower than the request: it is cut on its one row, never wrapped onto the next.
    pane.Tmux("resize-window -x 40 -y 20");
    cells = pane.Capture(1, "Agrandissez");
    EXPECT_EQ(Text(cells, 1, 1, 40), "Agrandissez le terminal à 80 × 25 au mo");
    EXPECT_EQ(Text(cells, 1, 2, 40).find_first_not_of(' '), std::string::npos);
    pane.Tmux("resize-window -x 80 -y 25");
    pane.Capture(25, "validation");
    pane.Keys("x");
    pane.WaitFor("closed");
    pane.Keys("Escape");
}

// A locale of another character set, generated here: the user's choice, whatever the terminal
// takes.
TEST(NcursesBackend, LocaleWithoutUtf8UsesLineDrawingAndAsciiLetters) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    tr8::testing::ScratchDir locales;
    const std::string name = "fr_FR.ISO-8859-15";
    ASSERT_TRUE(::Run("localedef -c -i fr_FR -f ISO-8859-15 " + (locales.path() / name).string() +
                      " >/dev/null 2>&1")
                    .second)
        << "localedef (package locales) could not make " << name;
    TmuxPane pane(90, 30, "tmux-256color",
                  "LOCPATH=" + locales.path().string() + " LANG=" + name + " LC_ALL=" + name);
    ASSERT_TRUE(pane.Started());
    pane.WaitFor("shown");
    const Cells cells = pane.Capture(25, "validation");
    EXPECT_EQ(Text(cells, 9, 4, 3), "┌──");
    EXPECT_EQ(Text(cells, 9, 5, 33), "│  lecteur non pret, reessayez  │");
    EXPECT_EQ(Text(cells, 41, 9, 1), "┘");
    EXPECT_EQ(Text(cells, 42, 5, 1), "▒");
    EXPECT_EQ(Text(cells, 8, 25, 66),
              "F1: aide   Esc: menu precedent ↑ ↓: deplacements   <─┘: validation");
    EXPECT_EQ(At(cells, 12, 5).bg, Fixed(4));
    pane.Keys("x");
    pane.WaitFor("closed");
    pane.Keys("Escape");
}

TEST(NcursesBackend, NoColourShowsAttributesAsReverseAndBold) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TmuxPane pane(90, 30, "tmux-256color", "LANG=C.UTF-8 LC_ALL=C.UTF-8 NO_COLOR=1");
    ASSERT_TRUE(pane.Started());
    pane.WaitFor("shown");
    const Cells cells = pane.Capture(25, "validation");
    EXPECT_EQ(Text(cells, 12, 5, 7), "lecteur");
    EXPECT_LT(At(cells, 12, 5).fg, 0);
    EXPECT_LT(At(cells, 12, 5).bg, 0);
    EXPECT_TRUE(At(cells, 12, 5).reverse);
    EXPECT_TRUE(At(cells, 12, 5).bold);
    pane.Keys("x");
    pane.WaitFor("closed");
    pane.Keys("Escape");
}

TEST(NcursesBackend, TerminalIsPutBackOnEveryWayOut) {
    if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        const char* what;
        const char* keys;  // after the box is shown
        std::string end;
    } cases[] = {
        {"normal end", "x Escape", "fin 0"},
        {"terminating signal", "T", "fin 143"},
        {"run-time error", "R", "Runtime error 211"},
    };
    for (const auto& c : cases) {
        TmuxPane pane(80, 25, "tmux-256color");
        ASSERT_TRUE(pane.Started());
        pane.WaitFor("shown");
        pane.Keys(c.keys);
        Cells cells = pane.Capture(0, "echo");
        std::string all;
        for (int y = 1; y <= 25; ++y) all += Text(cells, 1, y, 80) + "\n";
        // Out of the program's own screen, the line settings as they were.
        EXPECT_EQ(all.find("validation"), std::string::npos) << c.what << "\n" << all;
        EXPECT_NE(all.find(c.end), std::string::npos) << c.what << "\n" << all;
        EXPECT_NE(all.find("icanon echo"), std::string::npos) << c.what << "\n" << all;
    }
}

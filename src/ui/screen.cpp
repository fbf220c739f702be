/*
 * Keeps the current text mode, its size and a saved cursor shape in one shared state, and passes
 * drawing, cursor and keyboard work on to the terminal layer. SetScreenMode changes the mode and
 * size together, and SetOutputArea chooses its checks by that size. The cursor calls work as a
 * set: ShowCursor brings back the shape last stored by SaveCursor or by a mode change.
 */
#include "ui/screen.h"

#include <algorithm>

#include "platform/exit.h"
#include "terminal/console.h"
#include "terminal/terminal.h"

namespace tr8::ui {

namespace {

struct ScreenState {
    int columns = 80;
    int rows = 25;
    std::uint16_t mode = 0;
    // Needed because 0 is itself a valid mode and cannot stand for "not set yet".
    bool modeSet = false;
    std::uint16_t savedCursor = 0x0607;
};

ScreenState& State() {
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static ScreenState state;
    return state;
}

}  // namespace

int ScreenColumns() {
    return State().columns;
}
int ScreenRows() {
    return State().rows;
}

std::uint16_t CurrentScreenMode() {
    const ScreenState& state = State();
    return state.modeSet ? state.mode : terminal::StartupTextMode();
}

void SetScreenMode(std::uint16_t mode) {
    int columns = 80;
    int rows = 25;
    if (mode >= 20 && mode <= 255) {
        switch (mode) {
            case kMode132x25:
                columns = 132;
                break;
            case kMode132x43:
                columns = 132;
                rows = 43;
                break;
            case kMode80x28:
                rows = 28;
                break;
            default:
                platform::RunTimeError(200);
        }
    } else {
        // The low byte is the mode proper and bit 256 asks for 50 rows: 259 is mode 3 with 80 x
        // 50, 257 is mode 1 with 40 x 50.
        const int base = mode & 0xFF;
        if (base == 0 || base == 1) columns = 40;
        if (mode & kModeFont8x8) rows = 50;
    }
    terminal::Screen& screen = terminal::TheScreen();
    screen.Resize(columns, rows);
    terminal::TheConsole().Reset();
    const terminal::Area& area = terminal::TheConsole().GetArea();
    ScreenState& state = State();
    // The size is read back from the console's area, so this must follow the resize and the reset.
    state.columns = area.right;
    state.rows = area.bottom;
    state.mode = mode;
    state.modeSet = true;
    state.savedCursor = terminal::CursorShape();
}

void SetOutputArea(int x1, int y1, int x2, int y2) {
    terminal::Console& console = terminal::TheConsole();
    if (ScreenColumns() <= 80 && ScreenRows() != 28) {
        console.SetArea(x1, y1, x2, y2);
        return;
    }
    // On a 132 x 43 screen a rectangle down to row 44 stops here with error 200.
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > BiosScreenColumns() ||
        y2 > BiosScreenRows()) {
        platform::RunTimeError(200);
    }
    console.SetAreaDirect({x1, y1, x2, y2});
}

void SaveCursor() {
    State().savedCursor = terminal::CursorShape();
}
void ShowCursor() {
    terminal::SetCursorShape(State().savedCursor);
}
// Does not save the shape first. Calling SaveCursor while the cursor is hidden would store the
// hidden shape, and ShowCursor would then show nothing.
void HideCursor() {
    terminal::SetCursorShape(0x2000);
}
std::uint16_t GetCursorShape() {
    return terminal::CursorShape();
}
void SetCursorShape(std::uint16_t shape) {
    terminal::SetCursorShape(shape);
}

bool IsEgaOrBetter() {
    return true;
}
std::uint8_t BiosScreenColumns() {
    return static_cast<std::uint8_t>(terminal::TheScreen().Columns());
}
std::uint8_t BiosScreenRows() {
    return static_cast<std::uint8_t>(terminal::TheScreen().Rows());
}
std::uint8_t ActivePage() {
    return 0;
}

void SaveScreenRect(ScreenBuffer& buffer, int y1, int x1, int y2, int x2) {
    buffer = terminal::TheScreen().SaveRect(y1, x1, y2, x2);
}

void RestoreScreenRect(const ScreenBuffer& buffer, int y1, int x1, int y2, int x2) {
    terminal::TheScreen().RestoreRect(buffer, y1, x1, y2, x2);
}

void PutCells(int x, int y, std::string_view text, int left, int right) {
    terminal::Console& console = terminal::TheConsole();
    for (const char c : text) {
        if (x >= left && x <= right) console.PutCell(x, y, static_cast<std::uint8_t>(c));
        // Advances for skipped characters too, so the rest keep their columns: "abcd" at x = -1
        // with left = 1 shows "c" in column 1.
        ++x;
    }
}

std::string FitName(std::string_view name, std::size_t width) {
    if (name.size() <= width) return std::string(name);
    // Must come before width - 1, which would wrap round for an unsigned 0. For width 8,
    // "RAPPORT.TXT" becomes "RAPPORT~".
    if (width == 0) return {};
    return std::string(name.substr(0, width - 1)) + "~";
}

// Pairs with DropKeysTypedWhileBusy, which must follow once the step is over; WhileBusy makes both
// calls in that order.
void ShowBeforeBusy() {
    terminal::Present();
    terminal::KeepKeysTypedAhead();
}

void DropKeysTypedWhileBusy() {
    terminal::DropKeysTypedSince();
}

void ClearLine() {
    terminal::GotoXY(1, terminal::WhereY());
    terminal::ClrEol();
}

std::string Spaces(int n) {
    // Clamping precedes the cast because a negative n would turn into a huge length; -3 gives an
    // empty string.
    return std::string(static_cast<std::size_t>(std::clamp(n, 0, 255)), ' ');
}

void FlushKeyboard() {
    // The check follows the wait, so a key that arrives during the 100 ms, such as a held key
    // repeating, starts another round.
    do {
        terminal::DiscardKeys();
        terminal::Delay(100);
    } while (terminal::KeyPressed());
}

}  // namespace tr8::ui

#include "ui/line_editor.h"

#include "terminal/console.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"

namespace tr8::ui {

namespace {

bool insertMode = true;

void Beep() {
    terminal::Write(static_cast<char>(terminal::keys::Bell));
}

int AreaWidth() {
    const terminal::Area& area = terminal::TheConsole().GetArea();
    return area.right - area.left + 1;
}

// One column left; from the first column to the last column of the row above.
void CursorLeft() {
    const int x = terminal::WhereX();
    const int y = terminal::WhereY();
    if (x > 1) {
        terminal::GotoXY(x - 1, y);
    } else {
        terminal::GotoXY(AreaWidth(), y - 1);
    }
}

// One column right; from the last column to the first column of the row below.
void CursorRight() {
    const int x = terminal::WhereX();
    const int y = terminal::WhereY();
    if (x < AreaWidth()) {
        terminal::GotoXY(x + 1, y);
    } else {
        terminal::GotoXY(1, y + 1);
    }
}

// Writes text at the cursor and puts the cursor back where it was.
void WriteInPlace(std::string_view text) {
    const int x = terminal::WhereX();
    const int y = terminal::WhereY();
    terminal::Write(text);
    terminal::GotoXY(x, y);
}

}  // namespace

CharSet& CharSet::Add(std::string_view characters) {
    // Without the cast, characters above 127 would be negative where char is signed and would turn
    // into huge bit numbers.
    for (const char c : characters) bits_.set(static_cast<unsigned char>(c));
    return *this;
}

CharSet& CharSet::AddRange(std::uint8_t first, std::uint8_t last) {
    // The counter is an int because an 8-bit one could never pass a last value of 255.
    for (int c = first; c <= last; ++c) bits_.set(static_cast<std::size_t>(c));
    return *this;
}

bool InsertMode() {
    return insertMode;
}
void SetInsertMode(bool on) {
    insertMode = on;
}

std::string ReadLine(const CharSet& allowed, std::uint8_t maxLen, bool mustFill, bool upperCase) {
    std::string left;
    std::string right;
    for (;;) {
        std::uint8_t key = terminal::ReadKey();
        if (upperCase && key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');

        if (allowed.Contains(key)) {
            // A field never grows past its length, whatever the mode.
            if (left.size() + right.size() >= maxLen && (insertMode || right.empty())) {
                Beep();
                continue;
            }
            const int targetX = terminal::WhereX() + 1;
            const int targetY = terminal::WhereY();
            const char c = static_cast<char>(key);
            if (insertMode) {
                terminal::Write(c);
                terminal::Write(right);
                terminal::GotoXY(targetX, targetY);
                left.push_back(c);
            } else {
                left.push_back(c);
                if (!right.empty()) right.erase(0, 1);
                terminal::Write(c);
                terminal::Write(right);
                terminal::GotoXY(targetX, targetY);
            }
            if (left.size() + right.size() == maxLen) break;
            continue;
        }

        switch (key) {
            case terminal::keys::Esc:
                return {};
            case 0: {
                const std::uint8_t scan = terminal::ReadKey();
                if (scan == terminal::scan::Left && !left.empty()) {
                    CursorLeft();
                    right.insert(right.begin(), left.back());
                    left.pop_back();
                } else if (scan == terminal::scan::Right && !right.empty()) {
                    CursorRight();
                    left.push_back(right.front());
                    right.erase(0, 1);
                } else if (scan == terminal::scan::Ins) {
                    insertMode = !insertMode;
                } else if (scan == terminal::scan::Del && !right.empty()) {
                    right.erase(0, 1);
                    WriteInPlace(right + ' ');
                } else {
                    Beep();
                }
                break;
            }
            case terminal::keys::Backspace:
                if (left.empty()) {
                    Beep();
                } else {
                    left.pop_back();
                    CursorLeft();
                    WriteInPlace(right + ' ');
                }
                break;
            case terminal::keys::Enter:
                if (!mustFill) return left + right;
                Beep();
                break;
            default:
                Beep();
                break;
        }
    }
    return left + right;
}

}  // namespace tr8::ui

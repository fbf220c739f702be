/*
 * Reads one line of text key by key and keeps the screen in step with it. ReadLine holds the text
 * as two strings, left before the cursor and right from the cursor on, so a cursor move shifts one
 * character between them. The insert mode is one variable shared by all calls, so a switch made in
 * one edit holds for the next.
 */
#include "ui/line_editor.h"

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace tr8::ui {

namespace {

bool insertMode = true;

void Beep() {
    platform::Write(static_cast<char>(platform::keys::Bell));
}

int AreaWidth() {
    const platform::Area& area = platform::TheConsole().GetArea();
    return area.right - area.left + 1;
}

// One column left; from the first column to the last column of the row above.
void CursorLeft() {
    const int x = platform::WhereX();
    const int y = platform::WhereY();
    if (x > 1) {
        platform::GotoXY(x - 1, y);
    } else {
        platform::GotoXY(AreaWidth(), y - 1);
    }
}

// One column right; from the last column to the first column of the row below.
void CursorRight() {
    const int x = platform::WhereX();
    const int y = platform::WhereY();
    if (x < AreaWidth()) {
        platform::GotoXY(x + 1, y);
    } else {
        platform::GotoXY(1, y + 1);
    }
}

// Writes text at the cursor and puts the cursor back where it was.
void WriteInPlace(std::string_view text) {
    const int x = platform::WhereX();
    const int y = platform::WhereY();
    platform::Write(text);
    platform::GotoXY(x, y);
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
        std::uint8_t key = platform::ReadKey();
        if (upperCase && key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 'a' + 'A');

        if (allowed.Contains(key)) {
            // A field never grows past its length, whatever the mode.
            if (left.size() + right.size() >= maxLen && (insertMode || right.empty())) {
                // The edit ends as soon as the field fills, so this point is reached only with
                // maxLen 0: allowed keys then beep until Esc, or Enter without mustFill.
                Beep();
                continue;
            }
            // Taken before writing, because writing right leaves the cursor behind the whole text.
            const int targetX = platform::WhereX() + 1;
            const int targetY = platform::WhereY();
            const char c = static_cast<char>(key);
            if (insertMode) {
                platform::Write(c);
                platform::Write(right);
                platform::GotoXY(targetX, targetY);
                left.push_back(c);
            } else {
                left.push_back(c);
                // With left "AB", right "CD" and key X, the halves become "ABX" and "D": the
                // length stays 4. At the end of the text right is empty and the text grows
                // instead.
                if (!right.empty()) right.erase(0, 1);
                platform::Write(c);
                platform::Write(right);
                platform::GotoXY(targetX, targetY);
            }
            if (left.size() + right.size() == maxLen) break;
            continue;
        }

        switch (key) {
            case platform::keys::Esc:
                // The caller gets the same empty text as from Enter on an empty field.
                return {};
            case 0: {
                // Key 0 announces an extended key; its scan code is the next read.
                const std::uint8_t scan = platform::ReadKey();
                if (scan == platform::scan::Left && !left.empty()) {
                    CursorLeft();
                    right.insert(right.begin(), left.back());
                    left.pop_back();
                } else if (scan == platform::scan::Right && !right.empty()) {
                    CursorRight();
                    left.push_back(right.front());
                    right.erase(0, 1);
                } else if (scan == platform::scan::Ins) {
                    insertMode = !insertMode;
                } else if (scan == platform::scan::Del && !right.empty()) {
                    right.erase(0, 1);
                    // The added blank wipes the cell the last character leaves: deleting B from
                    // "ABC" writes "C " over "BC".
                    WriteInPlace(right + ' ');
                } else {
                    Beep();
                }
                break;
            }
            case platform::keys::Backspace:
                if (left.empty()) {
                    Beep();
                } else {
                    left.pop_back();
                    CursorLeft();
                    WriteInPlace(right + ' ');
                }
                break;
            case platform::keys::Enter:
                // With mustFill, Enter just beeps, since a full field has already ended the loop.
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

/*
 * Turns scripted key text into keys for a simulated backend and reads the shared screen grid back
 * as UTF-8. Constructing the object installs its backend and resets the global terminal and UI
 * state; destroying it detaches the backend, so only one should be alive at a time. Typing and
 * steps just queue work in the backend, which the code under test consumes later as it asks for
 * keys. The readers look at the global screen, counting rows and columns from 1.
 */
#include "support/headless_terminal.h"

#include <stdexcept>

#include "platform/cp437.h"
#include "terminal/console.h"
#include "terminal/glyphs.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace tr8::test {

namespace {

using terminal::ExtendedKey;
using terminal::Key;
using terminal::PlainKey;

Key NamedKey(std::string_view name) {
    namespace scan = terminal::scan;
    namespace keys = terminal::keys;
    struct Named {
        std::string_view name;
        Key key;
    };
    static const Named kNames[] = {
        {"Up", ExtendedKey(scan::Up)},
        {"Down", ExtendedKey(scan::Down)},
        {"Left", ExtendedKey(scan::Left)},
        {"Right", ExtendedKey(scan::Right)},
        {"Home", ExtendedKey(scan::Home)},
        {"End", ExtendedKey(scan::End)},
        {"PgUp", ExtendedKey(scan::PgUp)},
        {"PgDn", ExtendedKey(scan::PgDn)},
        {"Ins", ExtendedKey(scan::Ins)},
        {"Del", ExtendedKey(scan::Del)},
        {"F11", ExtendedKey(scan::F11)},
        {"F12", ExtendedKey(scan::F12)},
        {"ShiftTab", ExtendedKey(scan::ShiftTab)},
        {"Enter", PlainKey(keys::Enter)},
        {"Esc", PlainKey(keys::Esc)},
        {"Bksp", PlainKey(keys::Backspace)},
        {"Tab", PlainKey(keys::Tab)},
    };
    // Searched before the numbered function keys, because F11 and F12 have table entries of their
    // own and the arithmetic below stops at F10.
    for (const Named& named : kNames) {
        if (named.name == name) return named.key;
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int number = 0;
        for (const char c : name.substr(1)) {
            if (c < '0' || c > '9')
                throw std::invalid_argument("unknown key {" + std::string(name) + "}");
            number = number * 10 + (c - '0');
        }
        // F1 to F10 have consecutive scan codes: "F3" gives number 3 and so scan::F1 + 2. "F0" and
        // "F13" fail this range and reach the final throw.
        if (number >= 1 && number <= 10) {
            return ExtendedKey(static_cast<std::uint8_t>(scan::F1 + number - 1));
        }
    }
    throw std::invalid_argument("unknown key {" + std::string(name) + "}");
}

// Cells as the user sees them: every byte as its PC glyph (arrows for 18h..1Bh, a blank for 00h
// and FFh), in UTF-8.
std::string GlyphsToUtf8(std::string_view cells) {
    std::string out;
    for (const char c : cells) {
        const char32_t code = terminal::Cp437Glyph(static_cast<std::uint8_t>(c));
        // The glyph's size picks one, two or three bytes, so the result can be longer than the
        // cell count. Byte 82h is é, U+00E9, and becomes C3 A9; 18h is ↑, U+2191, and becomes E2
        // 86 91.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace

HeadlessTerminal::HeadlessTerminal(std::uint16_t mode) {
    terminal::SetBackend(&backend_);
    terminal::SetCursorShape(0x0607);
    ui::SetScreenMode(mode);
    ui::SaveCursor();
    ui::ResetColourSettings();
    ui::SetInsertMode(true);
}

HeadlessTerminal::~HeadlessTerminal() {
    // Runs before the member backend_ is destroyed, so the global pointer never outlives the
    // object it points to.
    terminal::SetBackend(nullptr);
}

std::vector<Key> HeadlessTerminal::ParseKeys(std::string_view keys) {
    std::vector<Key> parsed;
    for (std::size_t pos = 0; pos < keys.size();) {
        if (keys[pos] == '{') {
            // Tested before the search for a closing brace, otherwise "{{" would be read as the
            // start of a key name.
            if (pos + 1 < keys.size() && keys[pos + 1] == '{') {
                parsed.push_back(PlainKey('{'));
                pos += 2;
                continue;
            }
            const std::size_t end = keys.find('}', pos);
            if (end == std::string_view::npos) throw std::invalid_argument("unclosed {");
            // For "{Up}" at position 0, end is 3, the name is the two characters from 1, and
            // reading resumes at 4.
            parsed.push_back(NamedKey(keys.substr(pos + 1, end - pos - 1)));
            pos = end + 1;
            continue;
        }
        // The loop has no increment of its own: this call must move pos past the whole UTF-8
        // sequence.
        const char32_t code = platform::DecodeUtf8(keys, pos);
        const auto byte = platform::UnicodeToCp437(code);
        if (!byte) throw std::invalid_argument("a character without a CP437 form");
        parsed.push_back(PlainKey(*byte));
    }
    return parsed;
}

HeadlessTerminal& HeadlessTerminal::TypeKeys(std::string_view keys) {
    // The whole text is parsed before anything is queued, so a bad key name throws and leaves the
    // script unchanged.
    backend_.QueueKeys(ParseKeys(keys));
    return *this;
}

HeadlessTerminal& HeadlessTerminal::TypeWhileBusy(std::string_view keys) {
    backend_.TypeNow(ParseKeys(keys));
    return *this;
}

HeadlessTerminal& HeadlessTerminal::TypeKey(Key key) {
    backend_.QueueKeys({key});
    return *this;
}

HeadlessTerminal& HeadlessTerminal::Then(std::function<void()> step) {
    backend_.QueueAction(std::move(step));
    return *this;
}

std::string HeadlessTerminal::Row(int y) const {
    return GlyphsToUtf8(terminal::TheScreen().RowText(y));
}

std::string HeadlessTerminal::Text(int x, int y, int length) const {
    std::string bytes;
    // Gathers raw cell bytes first, so length counts screen cells and not UTF-8 bytes; zero or
    // less gives an empty string.
    for (int i = 0; i < length; ++i) bytes.push_back(static_cast<char>(CharAt(x + i, y)));
    return GlyphsToUtf8(bytes);
}

std::uint8_t HeadlessTerminal::CharAt(int x, int y) const {
    return terminal::TheScreen().At(x, y).character;
}

std::uint8_t HeadlessTerminal::AttributeAt(int x, int y) const {
    return terminal::TheScreen().At(x, y).attribute;
}

terminal::ScreenBuffer HeadlessTerminal::Cells() const {
    const terminal::Screen& screen = terminal::TheScreen();
    // Rows go before columns here, the reverse of At(x, y).
    return screen.SaveRect(1, 1, screen.Rows(), screen.Columns());
}

std::string HeadlessTerminal::Dump() const {
    std::string all;
    for (int y = 1; y <= terminal::TheScreen().Rows(); ++y) all += Row(y) + "\n";
    return all;
}

void HeadlessTerminal::FillWithPattern() {
    terminal::Screen& screen = terminal::TheScreen();
    for (int y = 1; y <= screen.Rows(); ++y) {
        for (int x = 1; x <= screen.Columns(); ++x) {
            // Characters run from '!' to 'z', never a space, so a blanked cell stands out. Cell
            // (1, 1) gets '!' + 10, which is '+', and attribute 6; one column on, they change by 7
            // and 1, one row down by 3 and 5, before wrapping.
            screen.At(x, y) = {static_cast<std::uint8_t>('!' + (x * 7 + y * 3) % 90),
                               static_cast<std::uint8_t>((x + y * 5) % 256)};
        }
    }
}

bool HeadlessTerminal::CursorVisible() const {
    // Bit 2000h in the shape hides the cursor; the constructor's 0607h leaves it clear, so a fresh
    // terminal reports it visible.
    return (terminal::CursorShape() & 0x2000) == 0;
}
int HeadlessTerminal::CursorColumn() const {
    return terminal::TheConsole().CursorColumn();
}
int HeadlessTerminal::CursorRow() const {
    return terminal::TheConsole().CursorRow();
}

}  // namespace tr8::test

#pragma once

// Runs the toolkit and the screens built on it without a terminal: keys come from a script,
// time is virtual, and the screen grid is read back as text and attributes.
//
//     tr8::test::HeadlessTerminal term;            // fresh 80 x 25 colour screen
//     term.TypeKeys("12{Enter}");                   // one burst of typing
//     term.Then([&] { EXPECT_EQ(term.Text(5, 3, 2), "12"); });   // runs while the program waits
//     term.TypeKeys("{Esc}");
//     RunTheScreen();                               // the code under test reads the keys
//     EXPECT_EQ(term.Row(25), "...");               // rows come back as UTF-8
//
// Keys: text is typed as its CP437 characters ("é" is 82h); names in braces are special keys:
// {Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12} {ShiftTab},
// and the plain keys {Enter} {Esc} {Bksp} {Tab}; "{{" types a brace. A burst reaches the keyboard
// when the program waits for a key with none waiting; a keyboard flush discards the rest of the
// burst it finds, never the later ones. When the program waits without limit for a key the
// script never types, HeadlessScriptExhausted is thrown out of the code under test.
//
// Sounds: Bells() counts terminal bells (the line editor's beep), Tones() lists speaker notes
// (the alarm). The constructor puts the toolkit back to its start state: mode 3, whole screen as
// output area, attribute 07h, start colour settings, insert mode on, cursor shape 0607h.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/headless_backend.h"
#include "terminal/keys.h"
#include "terminal/screen.h"

namespace tr8::test {

class HeadlessTerminal {
  public:
    explicit HeadlessTerminal(std::uint16_t mode = 3);
    ~HeadlessTerminal();
    HeadlessTerminal(const HeadlessTerminal&) = delete;
    HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

    // Appends one burst of typing to the script.
    HeadlessTerminal& TypeKeys(std::string_view keys);
    // Appends one key.
    HeadlessTerminal& TypeKey(terminal::Key key);
    // Keys typed while the program is busy (from inside a step or a stand-in the program calls):
    // they are waiting at once, ahead of the rest of the script.
    HeadlessTerminal& TypeWhileBusy(std::string_view keys);
    // Appends a step of the test's own code, run when the program reaches it waiting for a key.
    HeadlessTerminal& Then(std::function<void()> step);
    // Every typed key has been read and every step has run.
    bool ScriptFinished() const { return backend_.ScriptFinished(); }

    // Row y (1-based) of the grid as the user sees it, in UTF-8, all columns: every byte as its
    // PC glyph (18h shows as ↑, FFh as a blank).
    std::string Row(int y) const;
    // length characters from column x of row y, as UTF-8.
    std::string Text(int x, int y, int length) const;
    std::uint8_t CharAt(int x, int y) const;
    std::uint8_t AttributeAt(int x, int y) const;
    // Every cell, rows top to bottom, for before/after comparisons.
    terminal::ScreenBuffer Cells() const;
    // All rows, one a line, for failure messages.
    std::string Dump() const;

    // Fills the whole grid with a pattern of varied characters and attributes, so that a
    // restore that misses or shifts a cell shows.
    void FillWithPattern();

    std::int64_t NowMs() { return backend_.Time().NowMs(); }
    int Bells() const { return backend_.Bells(); }
    const std::vector<terminal::ToneEvent>& Tones() const { return backend_.Tones(); }
    void ClearSounds() { backend_.ClearSounds(); }
    bool CursorVisible() const;
    int CursorColumn() const;  // screen coordinates
    int CursorRow() const;
    terminal::HeadlessBackend& Backend() { return backend_; }

    // A PC attribute byte.
    static std::uint8_t Attribute(int background, int foreground) {
        return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
    }
    // Parses the key notation above (throws std::invalid_argument on an unknown name).
    static std::vector<terminal::Key> ParseKeys(std::string_view keys);

  private:
    terminal::HeadlessBackend backend_;
};

// A row read back without the spaces that pad it on the right, and without those on both sides.
inline std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
inline std::string Stripped(std::string text) {
    text = Trimmed(std::move(text));
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// A test fixture with a fresh headless terminal in `term`.
class HeadlessTest : public ::testing::Test {
  protected:
    HeadlessTerminal term;
};

}  // namespace tr8::test

// What the real terminal backend sends: only the cells that changed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/recording_terminal.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/screen.h"
#include "ui/window.h"

using namespace tr8;
using namespace tr8::platform::literals;

namespace {

// A pull-down menu as the user sees it: a shadowed frame of items, one of them highlighted,
// under a bar and over a hint line. Drawing it again with another current item is what a move
// does.
struct MenuScene {
    static constexpr int kItems = 10;
    ui::Window box;
    ui::MessageLine hint;

    MenuScene() {
        ui::SetScreenMode(3);
        ui::HideCursor();
        ui::ApplyColours(ui::MainMenuColours.inactive);
        terminal::ClrScr();
        terminal::Write("Fichier  Personnalisation  EEPROM  Options  Sortie");
        // The corners are those of the inside: rows 3 to 12 hold the ten items, and the frame lies
        // around them.
        box.Init(
            12, 3, 41, 2 + kItems,
            {.frame = ui::Frame::Single, .shadow = true, .colours = ui::MainMenuColours.inactive});
        hint.Init(ui::kPullDownMenuHint);
        DrawItems(1);
    }
    void DrawItems(int current) {
        // GotoXY below counts from the box's corner, so the box must be the output area first.
        box.Select();
        for (int i = 1; i <= kItems; ++i) {
            terminal::GotoXY(1, i);
            const std::string text = platform::Text(" Canal de priorité "_cp) + std::to_string(i);
            if (i == current) {
                ui::ApplyColours(ui::MainMenuColours.active);
                terminal::Write(text);
            } else {
                ui::ApplyColours(ui::MainMenuColours.firstLetter);
                // The space and the C; the rest, from index 2, takes the inactive colours.
                terminal::Write(text.substr(0, 2));
                ui::ApplyColours(ui::MainMenuColours.inactive);
                terminal::Write(text.substr(2));
            }
            // Fills what the text leaves of the 30 columns in the colours last applied, so the
            // highlight spans the row.
            terminal::ClrEol();
        }
    }
};

}  // namespace

// DrawItems rewrites all ten rows, 300 cells, but a move changes only the rows that lose and gain
// the highlight, 60 cells. The limit of 200 bytes relies on unchanged cells being dropped before
// sending.
TEST(TerminalOutput, MenuMoveSendsOnlyTheTwoItemsThatChanged) {
    test::RecordingTerminal terminal;
    ASSERT_TRUE(terminal.Open()) << terminal.Error();
    // Made once the terminal is open and, being declared after it, destroyed before it.
    MenuScene menu;
    const std::size_t first = terminal.Present();
    EXPECT_GT(first, 1000u);  // the whole screen, once
    for (int current = 2; current <= MenuScene::kItems; ++current) {
        menu.DrawItems(current);
        EXPECT_LE(terminal.Present(), 200u) << "move to item " << current;
    }
    EXPECT_EQ(terminal.Present(), 0u);  // nothing changed, nothing sent
}

TEST(TerminalOutput, ATerminalThatCannotServeIsRefusedForItsOwnReason) {
    const struct {
        std::string type;
        std::string error;
    } cases[] = {
        {"dumb", "terminal sans positionnement du curseur : dumb"},
        {"tr8-no-such-terminal", "terminal inconnu : tr8-no-such-terminal"},
    };
    for (const auto& c : cases) {
        test::RecordingTerminal terminal(80, 25, c.type);
        EXPECT_FALSE(terminal.Open()) << c.type;
        EXPECT_EQ(terminal.Error(), c.error);
        EXPECT_EQ(terminal.BytesSent(), 0u) << c.type;
    }
    // Null stands for TERM unset, "" for TERM set but empty; both must give the same error. The
    // cast gives the list one element type.
    for (const char* term : {static_cast<const char*>(nullptr), ""}) {
        const char* kept = std::getenv("TERM");
        // A copy, since setenv and unsetenv may invalidate what getenv returned; afterwards kept
        // only tells whether TERM was set.
        const std::string saved = kept ? kept : "";
        if (term)
            ::setenv("TERM", term, 1);
        else
            ::unsetenv("TERM");
        // With an empty type, the refusal depends on TERM.
        test::RecordingTerminal terminal(80, 25, "");
        const bool opened = terminal.Open();
        const std::string error = terminal.Error();
        const std::size_t sent = terminal.BytesSent();
        if (kept)
            ::setenv("TERM", saved.c_str(), 1);
        else
            ::unsetenv("TERM");
        EXPECT_FALSE(opened);
        EXPECT_EQ(error, "TERM n'est pas défini");
        EXPECT_EQ(sent, 0u);
    }
    // No colours, but it can position the cursor, which is enough to open.
    test::RecordingTerminal vt100(80, 25, "vt100");
    EXPECT_TRUE(vt100.Open()) << vt100.Error();
}

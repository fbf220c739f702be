/*
 * Checks the key hints of the bottom row as the user sees them, not as they are stored. Each hint
 * is drawn on a headless 80-column screen, then its text and its highlighted runs are read back
 * from row 25 and compared with a table. A second test covers the marks inside the strings, which
 * switch the highlight and must not count as visible characters.
 */
#include "ui/hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_terminal.h"
#include "ui/window.h"

using namespace tr8;
using tr8::test::HeadlessTerminal;

namespace {

// What the bottom row shows for a hint: its visible text (trimmed) and the highlighted spans in
// order, read back from the grid.
struct ShownHint {
    std::string text;
    std::vector<std::string> spans;
};

// Each call has its own terminal, so nothing is left over from the hint before. The message line
// is a named object, which keeps it alive until the row has been read.
ShownHint Show(std::string_view hint) {
    HeadlessTerminal term;
    ui::MessageLine line(hint);
    const std::uint8_t highlight = HeadlessTerminal::Attribute(1, 11);
    ShownHint shown;
    // Both trims stop where the bounds meet: on a blank row first ends at 80 and the text is a
    // single blank, never a read outside the row.
    int first = 1, last = 80;
    while (first < last && term.CharAt(first, 25) == ' ') ++first;
    while (last > first && term.CharAt(last, 25) == ' ') --last;
    shown.text = term.Text(first, 25, last - first + 1);
    bool inSpan = false;
    for (int x = first; x <= last; ++x) {
        const bool lit = term.AttributeAt(x, 25) == highlight;
        // A span opens only where a lit cell follows an unlit one. In "↑ ↓" the blank between the
        // arrows is unlit, so they give two spans, while the three cells of "<─┘" join into one.
        if (lit && !inSpan) shown.spans.emplace_back();
        if (lit) shown.spans.back() += term.Text(x, 25, 1);
        inSpan = lit;
    }
    return shown;
}

using Spans = std::vector<std::string>;

}  // namespace

TEST(Hints, EveryHintShowsItsTextWithItsKeysHighlighted) {
    struct Case {
        std::string hint;
        std::string text;
        Spans spans;
    };
    // The lone "E" that follows "Esc" in the number and tone hints is the first letter of
    // "Entrez", lit apart from the rest of its word. Where the upper limit is E as well, a second
    // one ends the list.
    const std::vector<Case> cases = {
        {std::string(ui::kPullDownMenuHint),
         "F1: aide   Esc: menu précédent ↑ ↓: déplacements   <─┘: validation",
         {"F1", "Esc", "↑", "↓", "<─┘"}},
        {std::string(ui::kMenuBarHint),
         "F1: aide   ← →: déplacements   <─┘: validation",
         {"F1", "←", "→", "<─┘"}},
        {std::string(ui::kPickListHint),
         "Esc: annulation   ↑ ↓: déplacements   <─┘: validation",
         {"Esc", "↑", "↓", "<─┘"}},
        {std::string(ui::kFilePickerHint),
         "Esc: annulation   ↑ ↓ ← → PgUp PgDn Home: déplacements   <─┘: validation",
         {"Esc", "↑", "↓", "←", "→", "PgUp", "PgDn", "Home", "<─┘"}},
        {std::string(ui::kDirectoryPickerHint),
         "↑ ↓ ← → PgUp PgDn Home <─┘: déplacements F10: validation Esc: sélection titre",
         {"↑", "↓", "←", "→", "PgUp", "PgDn", "Home", "<─┘", "F10", "Esc"}},
        {ui::EnterNumberHint("1", "99"),
         "Esc: menu précédent Entrez un nombre entre 1 & 99",
         {"Esc", "E", "1", "99"}},
        {ui::EnterValueHint("0", "255"),
         "Esc: menu précédent Entrez un nombre entre 0 et 255",
         {"Esc", "E", "0", "255"}},
        {ui::EnterFirstDurationHint("1", "255"),
         "Esc: durée suivante Entrez un nombre entre 1 & 255",
         {"Esc", "E", "1", "255"}},
        {ui::EnterOtherDurationsHint("1", "15"),
         "Esc: menu précédent Entrez un nombre entre 1 & 15",
         {"Esc", "E", "1", "15"}},
        {ui::EnterToneHint(),
         "Esc: menu précédent Entrez la tonalité entre 1 & 4",
         {"Esc", "E", "1", "4"}},
        {ui::EnterToneDigitHint(false),
         "Esc: menu précédent Entrez la tonalité entre 0 & E",
         {"Esc", "E", "0", "E"}},
        {ui::EnterToneDigitHint(true),
         "Esc: menu précédent Entrez la tonalité entre 0 & F",
         {"Esc", "E", "0", "F"}},
        {ui::EnterSequenceHint(),
         "Esc: menu précédent Entrez au max 6 tons chaque ton entre 0 & E",
         {"Esc", "E", "0", "E"}},
        {ui::EnterCallTrainHint(),
         "Esc: menu précédent Entrez au max 3 numéros de séquences",
         {"Esc", "E"}},
        {std::string(ui::kAskVariableTonesHint), "Tapez O ou N", {}},
        {std::string(ui::kDriveNotReadyHint), "Appuyez sur une touche", {}},
    };
    for (const Case& c : cases) {
        const ShownHint shown = Show(c.hint);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.spans, c.spans) << c.text;
    }
}

TEST(Hints, MarksTakeNoRoom) {
    EXPECT_EQ(ui::VisibleLength(ui::Highlighted("Esc") + ": fin"), 8);
    // Counted in characters shown: 18 before the first arrow, 20 from there up to "<─┘" and 15 for
    // the rest.
    EXPECT_EQ(ui::VisibleLength(ui::kPickListHint), 53);
    // The length must be given, because the text starts with a zero byte and would otherwise be
    // taken as empty.
    EXPECT_EQ(ui::Highlighted("F1"), std::string("\0F1\1", 4));
}

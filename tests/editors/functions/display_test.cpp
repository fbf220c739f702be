/*
 * Tests composing the four-position display and switching the call buttons, first through
 * DisplayComposition alone and then through the menus of RunDisplayBranch. TablesWith builds the
 * working tables that decide how wide the channel number and the call code are. The menu tests
 * queue keys and checks on the headless terminal before Run starts the branch, so a check runs
 * only once the keys ahead of it are consumed. What the branch stored is read back from the tables
 * after Run returns.
 */
#include "editors/functions/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/headless_terminal.h"
#include "ui/colours.h"

namespace tr8::editors::functions {
namespace {

using test::Trimmed;

using config::kBlankSymbol;
using config::kCallSymbol;
using config::kChannelSymbol;
using config::kRelaySymbol;
using Layout = std::array<std::uint8_t, config::kDisplayPositions + 1>;

// Tables with `channels` channels and, when `callTones` is not 0, selective calling with a call
// code of that many variable tones.
config::WorkingTables TablesWith(int channels, int callTones, int relayTones = 0) {
    config::WorkingTables tables = config::StartupTables();
    // Position 0 is unused, so the loop starts at 1. Blanking the rest keeps the tests independent
    // of the startup layout.
    for (int p = 1; p <= 4; ++p)
        tables.displayPositions[static_cast<std::size_t>(p)] = kBlankSymbol;
    config::UpdateChannelSymbol(tables, channels);
    tables.selCallPresent = callTones != 0 || relayTones != 0;
    // Both sequences get six tones, of which the first `variable` are marked variable. With 2,
    // tones 1 and 2 are variable and 3 to 6 are not.
    auto setTones = [&](int sequence, int variable) {
        auto& s = tables.sequences[static_cast<std::size_t>(sequence)];
        s.digitCount = 6;
        for (int t = 1; t <= 6; ++t) s.variable[static_cast<std::size_t>(t)] = t <= variable;
    };
    setTones(config::kCallSequence, callTones);
    setTones(config::kRelaySequence, relayTones);
    // Must come after setTones, because the symbol widths are worked out from the tones marked
    // variable.
    config::UpdateCodeSymbol(tables);
    return tables;
}

TEST(DisplayComposition, FillsPositionsAndRefusesWhatDoesNotFit) {
    config::WorkingTables tables = TablesWith(12, 2);
    {
        // Twelve channels need two digits, so the channel number takes two positions and the
        // two-tone call code takes the other two. That fills the display without a call to Finish,
        // and even a blank is refused afterwards.
        DisplayComposition composition(tables);
        EXPECT_TRUE(composition.Add(kChannelSymbol));
        EXPECT_FALSE(composition.Add(kChannelSymbol));  // placed already
        EXPECT_FALSE(composition.Finished());
        EXPECT_TRUE(composition.Add(kCallSymbol));
        EXPECT_TRUE(composition.Finished());
        EXPECT_FALSE(composition.Add(kBlankSymbol));
        EXPECT_TRUE(composition.Store());
        EXPECT_EQ(tables.displayPositions,
                  (Layout{0, kChannelSymbol, kChannelSymbol, kCallSymbol, kCallSymbol}));
    }
    {
        // A new composition forgets what the last one placed; the relay code has width 0.
        DisplayComposition composition(tables);
        // A symbol of width 0 is accepted and takes up no position, but it still counts as placed,
        // so adding it a second time fails.
        EXPECT_TRUE(composition.Add(kRelaySymbol));
        EXPECT_EQ(composition.Filled(), 0);
        EXPECT_FALSE(composition.Add(kRelaySymbol));
        EXPECT_TRUE(composition.Add(kBlankSymbol));
        EXPECT_TRUE(composition.Add(kCallSymbol));
        EXPECT_FALSE(composition.Add(kChannelSymbol));  // two positions, one left
        composition.Finish();
        EXPECT_FALSE(composition.Store());  // the channel number is mandatory
        // A refused Store leaves the tables alone: this is still the layout stored by the first
        // block.
        EXPECT_EQ(tables.displayPositions,
                  (Layout{0, kChannelSymbol, kChannelSymbol, kCallSymbol, kCallSymbol}));
    }
}

// Six variable tones need six positions where there are four, so the call code is refused even on
// an empty display. It is mandatory all the same, so Store fails too. The number of call buttons
// is capped at 4 rather than following the six tones.
TEST(DisplayComposition, CallCodeOfSixTonesNeverFits) {
    config::WorkingTables tables = TablesWith(0, 6);
    EXPECT_EQ(CallButtonCount(tables), 4);
    DisplayComposition composition(tables);
    EXPECT_FALSE(composition.Add(kCallSymbol));
    composition.Finish();
    EXPECT_FALSE(composition.Store());
}

TEST(DisplayColours, MonochromeOverrideAndReset) {
    ui::UseMonochromeColours();
    EXPECT_EQ(ui::DisplayColour, 15);
    EXPECT_EQ(ui::VariableToneColours, (ui::ColourPair{0, 15}));
    EXPECT_EQ(ui::FixedToneColours, (ui::ColourPair{15, 0}));
    // The colours are shared globals. The reset brings DisplayColour back to 6, the attribute 0x06
    // that ExpectLetters looks for.
    ui::ResetColourSettings();
    EXPECT_EQ(ui::DisplayColour, 6);
    EXPECT_EQ(ui::VariableToneColours, (ui::ColourPair{2, 15}));
    EXPECT_EQ(ui::FixedToneColours, (ui::ColourPair{4, 15}));
}

// The personalisation menu's "Affichage" entry stands at (7, 7). The display window is columns
// 51..79 from row 3. Without the two-item menu the composition's entry box is on row 9 and its
// symbol menu on rows 12..16 from column 10; under the two-item menu (rows 9..10) they are on
// row 11 and rows 14..18.
class DisplayBranchTest : public test::HeadlessTest {
  protected:
    // Every test must queue enough keys to leave the branch. A key or check left over means the
    // branch returned too early, and the ScriptFinished check fails.
    void Run() {
        RunDisplayBranch(tables, 7, 7);
        EXPECT_TRUE(term.ScriptFinished());
    }
    // Rows count from 1 inside the window, so row 1 is screen row 3.
    std::string DisplayRow(int row) const { return Trimmed(term.Text(51, 2 + row, 29)); }
    // One alarm plays the 782 Hz note five times, so ten such notes give 2. The division drops an
    // incomplete alarm.
    int Alarms() const {
        const auto& tones = term.Tones();
        return static_cast<int>(std::count_if(tones.begin(), tones.end(),
                                              [](const auto& t) { return t.hz == 782; })) /
               5;
    }
    // Takes plain ASCII letters only, since the byte length of the text is used as its width in
    // columns.
    void ExpectLetters(int x, int y, std::string_view letters) {
        EXPECT_EQ(term.Text(x, y, static_cast<int>(letters.size())), letters);
        for (int i = 0; i < static_cast<int>(letters.size()); ++i) {
            EXPECT_EQ(term.AttributeAt(x + i, y), 0x06) << i;
        }
    }

    config::WorkingTables tables;
};

TEST_F(DisplayBranchTest, ChannelNumberAndCallCodeFillTheDisplay) {
    tables = TablesWith(12, 2);
    // The pattern makes every cell recognisable, so comparing with this copy at the end shows that
    // each window put back what it covered.
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(DisplayRow(1), "Afficheur :");
        EXPECT_EQ(DisplayRow(2), "Bouton 1 d'appel actif : non");
        EXPECT_EQ(DisplayRow(3), "Bouton 2 d'appel actif : non");
        EXPECT_EQ(DisplayRow(4), "");
        // The frame's bottom moves with the number of buttons: two buttons put it on row 7, four
        // put it on row 9.
        EXPECT_EQ(term.Text(50, 7, 1), "╚");
        EXPECT_EQ(term.Text(7, 9, 12), "Affichage   ");
        EXPECT_EQ(term.Text(7, 10, 12), "Bouton appel");
    });
    term.TypeKeys("A");
    term.Then([&] {
        EXPECT_EQ(term.Text(10, 11, 20), "Nouveau symbole :   ");
        EXPECT_EQ(term.Text(10, 14, 14), "Espace        ");
        EXPECT_EQ(term.Text(10, 18, 14), "Fin de saisie ");
        EXPECT_EQ(term.Text(60, 15, 10), "╔════════╗");
    });
    term.TypeKeys("N");
    term.Then([&] { ExpectLetters(63, 16, "CC"); });
    term.TypeKeys("C");  // "Code appel   A" fills the display: the composition ends
    term.Then([&] {
        ExpectLetters(63, 3, "CCAA");
        EXPECT_NE(term.Text(10, 11, 15), "Nouveau symbole");
        EXPECT_EQ(term.Text(7, 9, 9), "Affichage");
    });
    // Composing returned to the two-item menu, which needs its own Esc. Without that menu, the end
    // of the composition ends the branch.
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(tables.displayPositions,
              (Layout{0, kChannelSymbol, kChannelSymbol, kCallSymbol, kCallSymbol}));
    EXPECT_EQ(term.Cells(), before);
    EXPECT_EQ(Alarms(), 0);
}

TEST_F(DisplayBranchTest, ChannelNumberThenEndGivesThreeBlanks) {
    tables = TablesWith(5, 0);
    // The window shows the stored layout as it is, so CCAA appears although five channels now need
    // only one position. The new composition then replaces all four positions.
    tables.displayPositions = Layout{0, kChannelSymbol, kChannelSymbol, kCallSymbol, kCallSymbol};
    term.Then([&] {
        ExpectLetters(63, 3, "CCAA");
        EXPECT_EQ(term.Text(10, 9, 17), "Nouveau symbole :");  // no two-item menu
        EXPECT_EQ(term.Text(10, 12, 8), "Espace  ");
    });
    term.TypeKeys("NF");
    Run();
    EXPECT_EQ(tables.displayPositions,
              (Layout{0, kChannelSymbol, kBlankSymbol, kBlankSymbol, kBlankSymbol}));
}

TEST_F(DisplayBranchTest, FinishingWithoutTheMandatoryChannelNumberIsRefused) {
    tables = TablesWith(5, 0);
    const Layout before{0, kChannelSymbol, kBlankSymbol, kBlankSymbol, kBlankSymbol};
    tables.displayPositions = before;
    // E places a blank and F asks to finish. The channel number is still missing, so the error box
    // opens with one alarm. The next key closes it, and the branch ends with the old layout kept.
    term.TypeKeys("EF");
    term.Then([&] {
        EXPECT_EQ(term.Text(24, 16, 22), "╔══════ erreur ══════╗");
        EXPECT_EQ(term.Text(25, 17, 19), "symbole obligatoire");
        EXPECT_EQ(term.Text(25, 18, 11), "non présent");
        EXPECT_EQ(term.AttributeAt(25, 17), test::HeadlessTerminal::Attribute(4, 15));
        EXPECT_EQ(term.Row(25).find("Appuyez sur une touche"), 29u);
        EXPECT_EQ(Alarms(), 1);
    });
    term.TypeKeys("x");
    Run();
    EXPECT_EQ(tables.displayPositions, before);
}

TEST_F(DisplayBranchTest, WithNothingMandatoryEndAloneGivesFourBlanks) {
    tables = TablesWith(0, 0);
    tables.displayPositions = Layout{0, kChannelSymbol, kBlankSymbol, kCallSymbol, kRelaySymbol};
    term.TypeKeys("F");
    Run();
    EXPECT_EQ(tables.displayPositions,
              (Layout{0, kBlankSymbol, kBlankSymbol, kBlankSymbol, kBlankSymbol}));
}

// The fourth blank fills the display and ends the composition by itself, so no F is typed.
TEST_F(DisplayBranchTest, FourBlanksEndTheComposition) {
    tables = TablesWith(0, 0);
    tables.displayPositions = Layout{0, kChannelSymbol, kBlankSymbol, kCallSymbol, kRelaySymbol};
    term.TypeKeys("EEE");
    term.Then([&] { ExpectLetters(63, 16, "   "); });
    term.TypeKeys("E");
    Run();
    EXPECT_EQ(tables.displayPositions,
              (Layout{0, kBlankSymbol, kBlankSymbol, kBlankSymbol, kBlankSymbol}));
}

TEST_F(DisplayBranchTest, ASymbolTwiceIsRefusedAndTheCompositionGoesOn) {
    tables = TablesWith(5, 0);
    term.TypeKeys("N");
    term.TypeKeys("N");
    term.Then([&] {
        // The box stands near the symbol item, on rows 15..16.
        EXPECT_EQ(term.Text(5, 15, 23), "symbole déjà utilisé ou");
        EXPECT_EQ(term.Text(5, 16, 17), "symbole trop long");
    });
    // This key only closes the message. The first C is still in place, then E adds a blank and F
    // fills the last two positions with blanks.
    term.TypeKeys("x");
    term.Then([&] { ExpectLetters(63, 16, "C"); });
    term.TypeKeys("EF");
    Run();
    EXPECT_EQ(tables.displayPositions,
              (Layout{0, kChannelSymbol, kBlankSymbol, kBlankSymbol, kBlankSymbol}));
    EXPECT_EQ(Alarms(), 1);
}

TEST_F(DisplayBranchTest, EscAbandonsTheComposition) {
    tables = TablesWith(5, 0);
    const Layout before{0, kBlankSymbol, kChannelSymbol, kBlankSymbol, kBlankSymbol};
    tables.displayPositions = before;
    term.TypeKeys("EN{Esc}");
    Run();
    EXPECT_EQ(tables.displayPositions, before);
}

TEST_F(DisplayBranchTest, ACallCodeTooLongIsNeverPlacedAndAlwaysMissing) {
    tables = TablesWith(0, 6);
    term.Then([&] {
        // At most the four buttons there are.
        EXPECT_EQ(DisplayRow(5), "Bouton 4 d'appel actif : non");
        EXPECT_EQ(DisplayRow(6), "");
        EXPECT_EQ(term.Text(50, 9, 1), "╚");
    });
    term.TypeKeys("A");
    term.TypeKeys("C");
    // The message box follows the chosen item, so its second line is on row 19 here and on row 16
    // in the test of a repeated symbol.
    term.Then([&] { EXPECT_EQ(term.Text(5, 19, 17), "symbole trop long"); });
    term.TypeKeys("x");
    term.TypeKeys("F");
    term.Then([&] { EXPECT_EQ(term.Text(25, 17, 19), "symbole obligatoire"); });
    term.TypeKeys("x");
    term.TypeKeys("B");
    term.Then([&] {
        EXPECT_EQ(term.Text(10, 12, 14), "1er afficheur ");
        EXPECT_EQ(term.Text(10, 15, 14), "4ème afficheur");
        EXPECT_EQ(term.Text(9, 16, 16), "└──────────────┘");
    });
    // 4 opens the yes/no list of the fourth button and O answers it, which also closes that list.
    // The two Esc that follow leave the button menu and the two-item menu.
    term.TypeKeys("4O");
    term.Then([&] { EXPECT_EQ(DisplayRow(5), "Bouton 4 d'appel actif : oui"); });
    term.TypeKeys("{Esc}{Esc}");
    Run();
    EXPECT_TRUE(tables.callButtons[4]);
    // One alarm for the refused call code and one for finishing without it.
    EXPECT_EQ(Alarms(), 2);
}

TEST_F(DisplayBranchTest, CallButtonsAreSetByYesOrNo) {
    tables = TablesWith(3, 2);
    // Button 2 starts switched on, so that answering N has something to change.
    tables.callButtons[2] = true;
    term.TypeKeys("B");
    term.TypeKeys("1");
    term.Then([&] {
        EXPECT_EQ(term.Text(26, 12, 3), "OUI");
        EXPECT_EQ(term.Text(26, 13, 3), "NON");
    });
    term.TypeKeys("O");
    term.Then([&] { EXPECT_EQ(DisplayRow(2), "Bouton 1 d'appel actif : oui"); });
    term.TypeKeys("2N");
    term.Then([&] { EXPECT_EQ(DisplayRow(3), "Bouton 2 d'appel actif : non"); });
    // The first Esc closes the yes/no list, the second the button menu and the third the two-item
    // menu.
    term.TypeKeys("1{Esc}{Esc}{Esc}");  // Esc in the yes/no list keeps the button as it is
    Run();
    EXPECT_TRUE(tables.callButtons[1]);
    EXPECT_FALSE(tables.callButtons[2]);
}

// The two-item menu needs both selective calling and a call code with variable tones. Each half of
// the test takes away one of these, and the entry box on row 9 shows that the menu was skipped.
TEST_F(DisplayBranchTest, WithoutSelectiveCallingAnOldCallWidthStillGoesStraightToComposing) {
    tables = TablesWith(0, 2);
    // Cleared only after TablesWith has worked out the width, which leaves a call code two
    // positions wide with selective calling off.
    tables.selCallPresent = false;  // the width is left over from before
    term.Then([&] { EXPECT_EQ(term.Text(10, 9, 17), "Nouveau symbole :"); });
    term.TypeKeys("{Esc}");
    Run();
    // Selective calling with a call code of no variable tones: no call buttons to set.
    tables = TablesWith(0, 0, 2);
    // The relay tones alone switch selective calling on. Without this check the second half could
    // pass for the same reason as the first.
    ASSERT_TRUE(tables.selCallPresent);
    term.Then([&] { EXPECT_EQ(term.Text(10, 9, 17), "Nouveau symbole :"); });
    term.TypeKeys("{Esc}");
    Run();
}

}  // namespace
}  // namespace tr8::editors::functions

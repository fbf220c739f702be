#include "editors/selcall/selcall_branch.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "editors/selcall/tone_rules.h"
#include "support/headless_terminal.h"
#include "support/scratch_dir.h"
#include "ui/colours.h"

namespace tr8::editors::selcall {
namespace {

using config::kCallSequence;
using config::kIdentitySequence;
using config::kRelaySequence;

// Screen cells of the sequence window: interior from column 28 of row 3.
constexpr int kRelayRow = 3;
constexpr int kCallRow = 7;
constexpr int kIdentityRow = 11;
constexpr int kFleet1Row = 15;
constexpr int kFleet2Row = 16;
constexpr int kLegendRow = 17;
constexpr int kTrainRow = 20;
constexpr int kEeaRow = 21;
// Column of tone i (1..6) of a sequence row.
int ToneColumn(int i) {
    return 46 + 5 * (i - 1);
}

constexpr std::uint8_t kWindow = 0x70;    // light grey, black text
constexpr std::uint8_t kFixed = 0x4F;     // white on red
constexpr std::uint8_t kVariable = 0x2F;  // white on green

std::string Digits(const config::ToneSequence& seq) {
    return std::string(seq.digits.begin() + 1, seq.digits.end());
}

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

class SelCallBranchTest : public test::HeadlessTest {
  protected:
    SelCallBranchTest() { tables.selCallPresent = true; }

    // The personalisation entry "Appel Sélectif" stands at column 7 of row 5.
    void Run() {
        term.FillWithPattern();
        const auto before = term.Cells();
        RunSelCallBranch(tables, 7, 5);
        EXPECT_TRUE(term.ScriptFinished());
        EXPECT_EQ(term.Cells(), before) << term.Dump();
    }
    // A row of the sequence window's interior.
    std::string WindowRow(int screenRow) const { return Trimmed(term.Text(28, screenRow, 52)); }

    config::WorkingTables tables = config::StartupTables();
};

// "OUI", "Programmation", "Séquences".
constexpr const char* kToSequences = "OPS";
// Back out of the menus of a sequence (its own, "Séquences", "Programmation", "OUI") and
// close the presence menu.
constexpr const char* kLeave = "{Esc}{Esc}{Esc}{Esc}{Esc}";

TEST_F(SelCallBranchTest, PresenceLineShowsTheAnswerAndNoEmptiesTheCallTrain) {
    tables.selCallPresent = false;
    tables.callTrain = {0, 1, 2, 0};
    term.TypeKeys("O");
    term.Then([&] {
        EXPECT_EQ(term.Text(46, 3, 34), "Présence d'appels sélectifs : oui ");
        EXPECT_EQ(term.Text(7, 7, 15), "Programmation  ");
    });
    term.TypeKeys("{Esc}");
    term.Then([&] { EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{0, 1, 2, 0})); });
    term.TypeKeys("N");
    Run();
    EXPECT_FALSE(tables.selCallPresent);
    EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{}));
}

TEST_F(SelCallBranchTest, TonesReplaceTheOldOnesAndShowInTheirColours) {
    term.TypeKeys(kToSequences).TypeKeys("A").TypeKeys("t").TypeKeys("12a{Enter}");
    term.Then([&] {
        const auto& call = tables.sequences[kCallSequence];
        EXPECT_EQ(Digits(call), "12AFFF");
        EXPECT_EQ(call.digitCount, 3);
        EXPECT_EQ(WindowRow(kCallRow), "   appel  CCIR    1    2    A");
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(term.AttributeAt(ToneColumn(i), kCallRow), kFixed);
        EXPECT_EQ(term.AttributeAt(ToneColumn(1) - 1, kCallRow), kWindow);
        EXPECT_EQ(term.AttributeAt(ToneColumn(1) + 1, kCallRow), kWindow);
    });
    // "Variables": tone 2 variable, the others fixed.
    term.TypeKeys("V").TypeKeys("N").TypeKeys("O").TypeKeys("n");
    term.Then([&] {
        EXPECT_EQ(term.AttributeAt(ToneColumn(1), kCallRow), kFixed);
        EXPECT_EQ(term.AttributeAt(ToneColumn(2), kCallRow), kVariable);
        EXPECT_EQ(term.AttributeAt(ToneColumn(3), kCallRow), kFixed);
        EXPECT_EQ(tables.displaySymbols[config::kCallSymbol].width, 1);
    });
    term.TypeKeys("t").TypeKeys("7{Enter}");
    term.Then([&] {
        const auto& call = tables.sequences[kCallSequence];
        EXPECT_EQ(Digits(call), "7FFFFF");
        for (int i = 2; i <= 6; ++i) EXPECT_FALSE(call.variable[i]) << i;
        EXPECT_EQ(tables.displaySymbols[config::kCallSymbol].width, 0);
        EXPECT_EQ(WindowRow(kCallRow), "   appel  CCIR    7");
    });
    term.TypeKeys(kLeave);
    Run();
}

TEST_F(SelCallBranchTest, WithOneToneOnlyTheFirstDurationIsAskedAndShown) {
    SetTones(tables, kCallSequence, "5");
    tables.sequences[kCallSequence].otherToneTime = 7;
    term.TypeKeys(kToSequences).TypeKeys("A").TypeKeys("D").TypeKeys("12{Enter}");
    term.Then([&] {
        EXPECT_EQ(tables.sequences[kCallSequence].firstToneTime, 12);
        EXPECT_EQ(tables.sequences[kCallSequence].otherToneTime, 7);
        EXPECT_EQ(WindowRow(kCallRow + 1), "durées (en ms) du ton 1:  120");
    });
    // With two tones both are asked, and Esc on the first keeps it.
    term.TypeKeys("t").TypeKeys("56{Enter}");
    term.TypeKeys("D").TypeKeys("{Esc}").TypeKeys("15");
    term.Then([&] {
        EXPECT_EQ(tables.sequences[kCallSequence].firstToneTime, 12);
        EXPECT_EQ(tables.sequences[kCallSequence].otherToneTime, 15);
        EXPECT_EQ(WindowRow(kCallRow + 1), "durées (en ms) du ton 1:  120 des autres tons:  150");
    });
    // The gap and the standard.
    term.TypeKeys("B").TypeKeys("255");  // a full field needs no Enter
    term.TypeKeys("S").TypeKeys("{Down}{Down}{Enter}");
    term.Then([&] {
        EXPECT_EQ(tables.sequences[kCallSequence].gapTime, 255);
        EXPECT_EQ(tables.sequences[kCallSequence].toneSystem, 2);
        EXPECT_EQ(WindowRow(kCallRow + 2), "durée du blanc de modulation (en ms) : 2550");
        EXPECT_EQ(WindowRow(kCallRow), "   appel  ZVEI2   5    6");
    });
    term.TypeKeys(kLeave);
    Run();
}

TEST_F(SelCallBranchTest, SingleToneRelayShowsMonoAndTakesOneToneOfOneToFour) {
    SetTones(tables, kRelaySequence, "1234");
    tables.sequences[kRelaySequence].toneSystem = 3;
    term.TypeKeys(kToSequences).TypeKeys("R").TypeKeys("{Down}{Enter}");
    term.Then([&] {
        const auto& relay = tables.sequences[kRelaySequence];
        EXPECT_TRUE(relay.monoTone);
        EXPECT_EQ(Digits(relay), "FFFFFF");
        EXPECT_EQ(relay.toneSystem, 0);
        EXPECT_EQ(WindowRow(kRelayRow), "  relais  MONO");
        // The single-tone menu.
        EXPECT_EQ(term.Text(7, 16, 19), "Blanc de modulation");
        EXPECT_EQ(term.Text(7, 17, 3), "Ton");
    });
    // "Ton": 5 cannot be typed, 3 can.
    term.TypeKeys("T").TypeKeys("53");
    term.Then([&] {
        EXPECT_EQ(Digits(tables.sequences[kRelaySequence]), "3FFFFF");
        EXPECT_EQ(WindowRow(kRelayRow), "  relais  MONO    3");
    });
    // "Variable" asks once, for the one tone.
    term.TypeKeys("V").TypeKeys("o");
    term.Then([&] {
        EXPECT_TRUE(tables.sequences[kRelaySequence].variable[1]);
        EXPECT_EQ(term.AttributeAt(ToneColumn(1), kRelayRow), kVariable);
        EXPECT_EQ(tables.displaySymbols[config::kRelaySymbol].width, 1);
    });
    // Multi-tone again: the standard comes back in place of MONO, the tone stays.
    term.TypeKeys("{Esc}").TypeKeys("{Up}{Enter}");
    term.Then([&] {
        EXPECT_FALSE(tables.sequences[kRelaySequence].monoTone);
        EXPECT_EQ(WindowRow(kRelayRow), "  relais  CCIR    3");
    });
    term.TypeKeys("{Esc}").TypeKeys(kLeave);  // the relay's mode menu first
    Run();
}

TEST_F(SelCallBranchTest, IdentityIsNeverColouredAndHasNoVariablesItem) {
    SetTones(tables, kIdentitySequence, "9E");
    tables.sequences[kIdentitySequence].variable[1] = true;
    term.TypeKeys(kToSequences).TypeKeys("I");
    term.Then([&] {
        EXPECT_EQ(WindowRow(kIdentityRow), "identité  CCIR    9    E");
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(term.AttributeAt(ToneColumn(i), kIdentityRow), kWindow) << i;
        }
        // Four items: "Durées" last, the frame right under it.
        EXPECT_EQ(term.Text(7, 18, 6), "Durées");
        EXPECT_EQ(term.Text(6, 19, 3), "└──");
    });
    term.TypeKeys("V");  // no such item: nothing happens
    term.TypeKeys(kLeave);
    Run();
}

TEST_F(SelCallBranchTest, FleetTonesAndSuppression) {
    term.TypeKeys(kToSequences).TypeKeys("{Down}{Down}{Down}{Down}{Enter}");
    term.TypeKeys("T").TypeKeys("0123ab");
    term.Then([&] {
        EXPECT_EQ(Digits(tables.sequences[config::kFleet2Sequence]), "0123AB");
        EXPECT_EQ(WindowRow(kFleet2Row), "flotte 2          0    1    2    3    A    B");
        EXPECT_EQ(term.AttributeAt(ToneColumn(1), kFleet2Row), kWindow);
    });
    term.TypeKeys("S");
    term.Then([&] {
        EXPECT_EQ(tables.sequences[config::kFleet2Sequence].digitCount, 0);
        EXPECT_EQ(WindowRow(kFleet2Row), "flotte 2");
        EXPECT_EQ(WindowRow(kFleet1Row), "flotte 1");
    });
    term.TypeKeys(kLeave);
    Run();
}

TEST_F(SelCallBranchTest, CallTrainShowsTheNamesAndEscKeepsIt) {
    tables.callTrain = {0, 3, 0, 0};
    term.TypeKeys("OP");
    term.Then([&] { EXPECT_EQ(WindowRow(kTrainRow), "identité"); });
    term.TypeKeys("T").TypeKeys("21{Enter}");
    term.Then([&] {
        EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{0, 2, 1, 0}));
        EXPECT_EQ(WindowRow(kTrainRow), "   appel +   relais");
    });
    term.TypeKeys("T").TypeKeys("{Esc}");
    term.Then([&] { EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{0, 2, 1, 0})); });
    term.TypeKeys("E").TypeKeys("O");
    term.Then([&] {
        EXPECT_TRUE(tables.eeaForCcir);
        EXPECT_EQ(WindowRow(kEeaRow), "Standard EEA pour CCIR   : oui");
        EXPECT_EQ(WindowRow(kLegendRow), " X  : ton variable  X  : ton fixe");
        EXPECT_EQ(term.AttributeAt(28, kLegendRow), kVariable);
        EXPECT_EQ(term.AttributeAt(47, kLegendRow), kFixed);
    });
    term.TypeKeys("{Esc}{Esc}{Esc}");
    Run();
}

TEST_F(SelCallBranchTest, MonochromeToneColours) {
    ui::UseMonochromeColours();
    SetTones(tables, kCallSequence, "12");
    tables.sequences[kCallSequence].variable[1] = true;
    term.TypeKeys("OP");
    term.Then([&] {
        EXPECT_EQ(term.AttributeAt(ToneColumn(1), kCallRow), 0x0F);
        EXPECT_EQ(term.AttributeAt(ToneColumn(2), kCallRow), 0x70);
    });
    term.TypeKeys("{Esc}{Esc}{Esc}");
    Run();
}

}  // namespace
}  // namespace tr8::editors::selcall

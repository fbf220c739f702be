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

using test::Trimmed;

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

namespace tr8::editors::selcall {
namespace {

// Edits made through the menus reach their bits of the saved file, and nothing else changes.
class SelCallSaveTest : public test::HeadlessTest {};

TEST_F(SelCallSaveTest, EditsReachTheirWordsOfTheSavedFile) {
    const config::Image original = config::DefaultConfigurationImage();
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(original, tables);
    ASSERT_FALSE(tables.selCallPresent);

    term.TypeKeys("OPS");
    // The call sequence: tones 1 2 A, tone 2 variable, durations 120 / 50 ms, gap 300 ms, ZVEI 1.
    term.TypeKeys("A").TypeKeys("t").TypeKeys("12a{Enter}");
    term.TypeKeys("V").TypeKeys("NON");
    term.TypeKeys("D").TypeKeys("12{Enter}").TypeKeys("5{Enter}");
    term.TypeKeys("B").TypeKeys("30{Enter}");
    term.TypeKeys("S").TypeKeys("{Down}{Enter}");
    term.TypeKeys("{Esc}");
    // A single-tone relay on tone 3, and fleet 1.
    term.TypeKeys("R").TypeKeys("{Down}{Enter}").TypeKeys("T").TypeKeys("3");
    term.TypeKeys("{Esc}{Esc}");
    term.TypeKeys("F").TypeKeys("T").TypeKeys("12345E").TypeKeys("{Esc}{Esc}");
    // Train 2 then 1, EEA.
    term.TypeKeys("T").TypeKeys("21{Enter}").TypeKeys("E").TypeKeys("O").TypeKeys("{Esc}");
    // Options: relay check, return call "Appel", group call tone 7 sent, status codes, general
    // call, fleet return call, audio opening.
    term.TypeKeys("F").TypeKeys("V").TypeKeys("O");
    term.TypeKeys("{Down}{Enter}").TypeKeys("A");
    term.TypeKeys("{Down}{Enter}").TypeKeys("O").TypeKeys("T7").TypeKeys("E").TypeKeys("O");
    term.TypeKeys("{Esc}{Esc}");
    term.TypeKeys("C").TypeKeys("O").TypeKeys("{Esc}{Esc}");
    term.TypeKeys("{Up}{Enter}").TypeKeys("O");
    term.TypeKeys("R").TypeKeys("O").TypeKeys("O").TypeKeys("O");
    term.TypeKeys("{Esc}{Esc}{Esc}");
    RunSelCallBranch(tables, 7, 5);
    ASSERT_TRUE(term.ScriptFinished());

    config::Image image = original;
    config::EncodeImage(tables, image);
    const testing::ScratchDir dir;
    ASSERT_TRUE(config::WriteImageFile(dir / "EDIT.TR8", image));
    const auto saved = config::ReadImageFile(dir / "EDIT.TR8");
    ASSERT_TRUE(saved);
    const config::Image& words = *saved;

    // Relay: tone 3 stored in place 2, CCIR; the relay check in bit 7 of its fourth word.
    EXPECT_EQ(words[1025], 0x00F3);
    EXPECT_EQ(words[1026], 0xFFFF);
    EXPECT_EQ(words[1027] & 0x3F80, 0x0080);
    // Call: first tone 12, gap 30; tones 1 2, ZVEI 1, other tones 5; tones A F F F; tone 2
    // variable.
    EXPECT_EQ(words[1028], 0x1E0C);
    EXPECT_EQ(words[1029], 0x5112);
    EXPECT_EQ(words[1030], 0xAFFF);
    EXPECT_EQ(words[1031] & 0x3F00, 0x1000);
    // Fleet 1: 1 2 3 4 / 5 E; fleet 2 without tones.
    EXPECT_EQ(words[1035], 0x1234);
    EXPECT_EQ(words[1036], 0x5EFF);
    EXPECT_EQ(words[1037], 0xFFFF);
    // Return call 2, train 2 1 0.
    EXPECT_EQ(words[1038] >> 8, 0xA4);
    // Fleet return, group sent, general call, group tone 7; status codes tone 1.
    EXPECT_EQ(words[1039] & 0xFF3F, 0xB701);
    EXPECT_EQ(words[1040] & 0x0040, 0x0040);
    EXPECT_EQ(words[1044] & 0x0400, 0x0400);

    // Nothing outside the selective-call words moves, and the file reads back as edited.
    for (std::size_t w = 0; w < original.size(); ++w) {
        if (w >= 1024 && w <= 1040) continue;
        if (w == 1044) {
            EXPECT_EQ(words[w] & ~0x0400, original[w] & ~0x0400);
            continue;
        }
        EXPECT_EQ(words[w], original[w]) << w;
    }
    config::WorkingTables reread = config::StartupTables();
    config::DecodeImage(words, reread);
    EXPECT_EQ(reread.sequences, tables.sequences);
    EXPECT_EQ(reread.callTrain, tables.callTrain);
    EXPECT_EQ(reread.groupCall, tables.groupCall);
    EXPECT_EQ(reread.statusCodes, tables.statusCodes);
}

}  // namespace
}  // namespace tr8::editors::selcall

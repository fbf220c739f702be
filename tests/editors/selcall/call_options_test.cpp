/*
 * Drives the selective-call options window with scripted keys and checks both the drawn rows and
 * the working tables behind them. Each test first queues its keys and, between them, checks that
 * run once the keys before them have been handled. Nothing happens until Run, which comes last,
 * enters the branch and plays that script. The checks read the fixture's tables directly, so they
 * see each edit while the menus are still open.
 */
#include "editors/selcall/call_options.h"

#include <gtest/gtest.h>

#include <string>

#include "config/working_tables.h"
#include "editors/selcall/selcall_branch.h"
#include "support/headless_terminal.h"

namespace tr8::editors::selcall {
namespace {

using test::Trimmed;

// Screen row of row r of the options window (interior from column 38 of row 3).
int OptionsRow(int r) {
    // Row 1 lies on screen row 3 and row 13 on screen row 15.
    return r + 2;
}

class CallOptionsTest : public test::HeadlessTest {
  protected:
    CallOptionsTest() { tables.selCallPresent = true; }

    // The options are reached through "OUI", "Fonctionnalités"; Esc twice more leaves the
    // branch after them.
    void Run() {
        // A pattern rather than a blank screen, so that a window cell left behind on exit shows up
        // in the comparison with the earlier cells.
        term.FillWithPattern();
        const auto before = term.Cells();
        RunSelCallBranch(tables, 7, 5);
        EXPECT_TRUE(term.ScriptFinished());
        EXPECT_EQ(term.Cells(), before) << term.Dump();
    }
    // Reads columns 38 to 79. Only the blanks at the end may go: the expected texts of the feature
    // rows keep their two leading spaces.
    std::string WindowRow(int r) const { return Trimmed(term.Text(38, OptionsRow(r), 42)); }

    // Values set before Run are what the branch starts from; googletest builds a new fixture for
    // each test, so no edit carries over.
    config::WorkingTables tables = config::StartupTables();
};

TEST_F(CallOptionsTest, ThirteenRowsWhateverIsEnabled) {
    term.TypeKeys("OF");
    term.Then([&] {
        EXPECT_EQ(WindowRow(1), "Vérif du déclenchement relais       : non");
        EXPECT_EQ(WindowRow(2), "Pas de séquence de retour appel.");
        EXPECT_EQ(WindowRow(3), "Appel de groupe                     : non");
        // Rows 4 to 6 are kept for group call and rows 9 to 11 for status codes; they stay blank
        // while their feature is off, so row 7 never moves up.
        for (int r : {4, 5, 6, 9, 10, 11}) EXPECT_EQ(WindowRow(r), "") << r;
        EXPECT_EQ(WindowRow(7), "Appel général                       : non");
        EXPECT_EQ(WindowRow(8), "Code d'état                         : non");
        EXPECT_EQ(WindowRow(12), "Retour d'appel sur appel de flotte  : non");
        EXPECT_EQ(WindowRow(13), "Ouverture BF sur récep. d'un A. S.  : non");
    });
    // Both features on: the rows between fill, every other row stays where it was.
    term.TypeKeys("{Down}{Down}{Enter}").TypeKeys("O").TypeKeys("{Esc}{Esc}");
    // The first Esc leaves the feature's own menu, the second its "OUI"/"NON" list.
    term.TypeKeys("C").TypeKeys("O").TypeKeys("{Esc}{Esc}");
    term.Then([&] {
        EXPECT_EQ(WindowRow(4), "  Tonalité de groupe                :   1");
        EXPECT_EQ(WindowRow(5), "  Envoi d'appel de groupe           : non");
        EXPECT_EQ(WindowRow(6), "  Décodage d'appel de groupe        : non");
        EXPECT_EQ(WindowRow(7), "Appel général                       : non");
        EXPECT_EQ(WindowRow(9), "  Ton utilisé pour les codes d'état :   1");
        EXPECT_EQ(WindowRow(10), "  Emission de codes d'état          : non");
        EXPECT_EQ(WindowRow(11), "  Décodage de codes d'état          : non");
        EXPECT_EQ(WindowRow(13), "Ouverture BF sur récep. d'un A. S.  : non");
    });
    term.TypeKeys("{Esc}{Esc}{Esc}");
    Run();
}

TEST_F(CallOptionsTest, FeatureToneOnYesNoAndYesAgain) {
    // Set before the branch opens, so that "OUI" meets a tone already chosen here, while group
    // call starts without one.
    tables.statusCodes.tone = '7';
    tables.statusCodes.present = true;
    term.TypeKeys("OF");
    // Group call "OUI" from no tone gives tone 1; the feature menu then sets tone 7.
    term.TypeKeys("{Down}{Down}{Enter}").TypeKeys("O");
    term.Then([&] {
        EXPECT_TRUE(tables.groupCall.present);
        EXPECT_EQ(tables.groupCall.tone, '1');
    });
    // The tone is a single character, so the field is full after "7" and needs no Enter.
    term.TypeKeys("T").TypeKeys("7");
    term.TypeKeys("E").TypeKeys("O");
    term.Then([&] {
        EXPECT_EQ(tables.groupCall.tone, '7');
        EXPECT_TRUE(tables.groupCall.send);
        EXPECT_EQ(WindowRow(4), "  Tonalité de groupe                :   7");
        EXPECT_EQ(WindowRow(5), "  Envoi d'appel de groupe           : oui");
    });
    // Back in the pick list: "NON" closes it and forgets the tone; "OUI" again gives 1.
    term.TypeKeys("{Esc}").TypeKeys("N");
    term.Then([&] {
        EXPECT_FALSE(tables.groupCall.present);
        // 'F' stands for no tone, which is why the next "OUI" starts from 1 and not from the
        // earlier 7.
        EXPECT_EQ(tables.groupCall.tone, 'F');
        EXPECT_EQ(WindowRow(3), "Appel de groupe                     : non");
        EXPECT_EQ(WindowRow(4), "");
    });
    // Enter alone is enough: the bar is still on the group call item.
    term.TypeKeys("{Enter}").TypeKeys("O").TypeKeys("{Esc}{Esc}");
    term.Then([&] { EXPECT_EQ(tables.groupCall.tone, '1'); });
    // Status codes "OUI" keep their tone 7.
    term.TypeKeys("C").TypeKeys("O").TypeKeys("D").TypeKeys("O").TypeKeys("{Esc}{Esc}");
    term.Then([&] {
        EXPECT_EQ(tables.statusCodes.tone, '7');
        EXPECT_TRUE(tables.statusCodes.decode);
        EXPECT_EQ(WindowRow(9), "  Ton utilisé pour les codes d'état :   7");
        EXPECT_EQ(WindowRow(11), "  Décodage de codes d'état          : oui");
    });
    term.TypeKeys("{Esc}{Esc}{Esc}");
    Run();
}

TEST_F(CallOptionsTest, ReturnCallAndYesNoOptions) {
    term.TypeKeys("OF");
    term.TypeKeys("{Down}{Enter}").TypeKeys("A");  // "Accusé ...", then "Appel"
    term.Then([&] {
        EXPECT_EQ(tables.returnCallSequence, 2);
        EXPECT_EQ(WindowRow(2), "Séquence de retour appel       :    appel");
    });
    term.TypeKeys("{Enter}").TypeKeys("S");
    term.Then([&] { EXPECT_EQ(WindowRow(2), "Séquence de retour appel       : identité"); });
    term.TypeKeys("{Enter}").TypeKeys("P");
    // With 0 the whole row becomes a sentence, instead of the label followed by a value.
    term.Then([&] {
        EXPECT_EQ(tables.returnCallSequence, 0);
        EXPECT_EQ(WindowRow(2), "Pas de séquence de retour appel.");
    });
    term.TypeKeys("V").TypeKeys("O");
    term.TypeKeys("R").TypeKeys("O");
    // The first "O" picks "Ouverture BF", the second answers "OUI".
    term.TypeKeys("O").TypeKeys("O");
    // The bar stands on "Ouverture BF", the last item chosen; three steps up pass "Retour d'appel"
    // and "Code d'état" and end on "Appel général".
    term.TypeKeys("{Up}{Up}{Up}{Enter}").TypeKeys("O");  // "Appel général"
    term.Then([&] {
        EXPECT_TRUE(tables.relayCheck);
        EXPECT_TRUE(tables.fleetReturnCall);
        EXPECT_TRUE(tables.audioOnSelCall);
        EXPECT_TRUE(tables.generalCall);
        EXPECT_EQ(WindowRow(1), "Vérif du déclenchement relais       : oui");
        EXPECT_EQ(WindowRow(7), "Appel général                       : oui");
        EXPECT_EQ(WindowRow(12), "Retour d'appel sur appel de flotte  : oui");
        EXPECT_EQ(WindowRow(13), "Ouverture BF sur récep. d'un A. S.  : oui");
    });
    // Esc on a question keeps the answer.
    term.TypeKeys("V").TypeKeys("{Esc}");
    // The answer was already "oui", so an Esc taken as "non" would fail here.
    term.Then([&] { EXPECT_TRUE(tables.relayCheck); });
    term.TypeKeys("{Esc}{Esc}{Esc}");
    Run();
}

}  // namespace
}  // namespace tr8::editors::selcall

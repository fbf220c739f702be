/*
 * Plays scripted keys into the top menu on a headless terminal and checks the screen while the
 * menu is open. A test queues its keys and checks first and then calls Run, which comes back once
 * the script has left the menu through Sortie. ScriptFinished afterwards confirms that no queued
 * step was left over.
 */
#include "shell/top_menu.h"

#include <gtest/gtest.h>

#include "shell/program_state.h"
#include "support/headless_terminal.h"

namespace tr8::shell {
namespace {

class TopMenuTest : public test::HeadlessTest {
  protected:
    // The state comes from TheProgram, not from the fixture, so the values the tests depend on are
    // set anew for each one.
    TopMenuTest() {
        program.currentFileName = "PROGDEF.TR8";
        program.tables.model = true;
        program.tables.modelCopy = true;
    }

    void Run() {
        TopMenuContext context{program, optionsFile, serialPortSetting, printer, port};
        RunTopMenu(context);
    }

    ProgramState& program = TheProgram();
    options::OptionsFile optionsFile;
    std::uint8_t serialPortSetting = 0;
    // Both devices open /dev/null, so no printer or radio is needed.
    platform::PrinterDevice printer{"/dev/null"};
    link::SerialPort port{link::DeviceLine::Fixed("/dev/null")};
};

TEST_F(TopMenuTest, BarAndStatusLineAsShownAfterStartUp) {
    term.FillWithPattern();
    const auto before = term.Cells();
    // Has to be checked from within the script, because the status line is gone when Run returns.
    term.Then([&] {
        EXPECT_EQ(term.Row(1),
                  "    Personnalisa.        Fichier        EEPROM        Options        Sortie"
                  "     ");
        EXPECT_EQ(term.Text(1, 24, 14), " PROGDEF.TR8  ");
        EXPECT_EQ(term.Text(16, 24, 7), " TR_8  ");
        for (int x : {1, 14, 16, 22}) EXPECT_EQ(term.AttributeAt(x, 24), 0x70) << x;
        // Column 15 and what lies right of the model are not part of the status line.
        EXPECT_EQ(term.CharAt(15, 24), before[(24 - 1) * 80 + 14].character);
    });
    term.TypeKeys("S");
    Run();
    EXPECT_TRUE(term.ScriptFinished());
    // The status line gives back what it covered.
    const auto after = term.Cells();
    for (int x = 1; x <= 22; ++x) {
        EXPECT_EQ(after[(24 - 1) * 80 + x - 1], before[(24 - 1) * 80 + x - 1]) << x;
    }
}

TEST_F(TopMenuTest, EscDoesNotCloseTheBarAndOtherEntriesReturnToIt) {
    // If Esc closed the bar, the keys after it would remain unread and ScriptFinished would fail.
    term.TypeKeys("{Esc}{Esc}");
    term.TypeKeys("{Right}{Right}{Right}{Right}");
    // The mask keeps the background half of the attribute, which marks the current entry.
    term.Then([&] { EXPECT_EQ(term.AttributeAt(70, 1) & 0xF0, 0x50); });  // "Sortie" current
    term.TypeKeys("{Enter}");
    Run();
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(TopMenuTest, PersonalisationMenuOpensUnderItsEntry) {
    term.TypeKeys("{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(6, 2, 17), "┌───────────────┐");
        EXPECT_EQ(term.Text(7, 3, 15), "Divers         ");
        EXPECT_EQ(term.Text(7, 7, 15), "Affichage      ");
    });
    term.TypeKeys("{Esc}S");
    Run();
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(TopMenuTest, ModelChoiceChangesTablesAndStatusLine) {
    // "Divers", then the model menu beside it; the menu stays open after a choice.
    term.TypeKeys("{Enter}D");
    term.Then([&] {
        EXPECT_EQ(term.Text(17, 5, 13), "Mobile TR_8  ");
        EXPECT_EQ(term.Text(17, 6, 13), "Portatif TRX8");
    });
    term.TypeKeys("P");
    term.Then([&] {
        EXPECT_EQ(term.Text(16, 24, 7), " TRX8  ");
        EXPECT_EQ(term.Text(17, 6, 13), "Portatif TRX8");
    });
    term.TypeKeys("M");
    term.Then([&] { EXPECT_EQ(term.Text(16, 24, 7), " TR_8  "); });
    // The two Esc close the model menu and the one that opened it; S then works on the bar.
    term.TypeKeys("P{Esc}{Esc}S");
    Run();
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_FALSE(program.tables.model);
    EXPECT_FALSE(program.tables.modelCopy);
}

}  // namespace
}  // namespace tr8::shell

#include "shell/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/program_state.h"
#include "support/headless_terminal.h"

namespace tr8::shell {
namespace {

class StatusLineTest : public test::HeadlessTest {
  protected:
    ProgramState& program = TheProgram();
};

TEST_F(StatusLineTest, FileNameFieldFollowsEveryChangeAndNeverSpillsIntoTheModel) {
    program.currentFileName = "PROGDEF.TR8";
    program.tables.model = false;
    term.FillWithPattern();
    const auto before = term.Cells();
    OpenStatusLine();
    EXPECT_EQ(term.Text(1, 24, 14), " PROGDEF.TR8  ");
    EXPECT_EQ(term.Text(16, 24, 7), " TRX8  ");

    struct Case {
        std::string name;
        std::string shown;
    };
    // A read from the radio leaves no name; a name from the disk may be longer than the field.
    const Case cases[] = {
        {"", "              "},
        {"A.TR8", " A.TR8        "},
        {"ABCDEFGHI.TR8", " ABCDEFGHI.TR8"},
        {"TRESLONGNOMDEFICHIER.TR8", " TRESLONGNOMD~"},  // cut, and marked as cut
        {"B.TR8", " B.TR8        "},
    };
    for (const Case& c : cases) {
        program.currentFileName = c.name;
        ShowFileName();
        EXPECT_EQ(term.Text(1, 24, 14), c.shown) << c.name;
        for (int x = 1; x <= 14; ++x) EXPECT_EQ(term.AttributeAt(x, 24), 0x70) << c.name << x;
        // The gap, the model and the rows around stay as they were.
        EXPECT_EQ(term.CharAt(15, 24), before[(24 - 1) * 80 + 14].character) << c.name;
        EXPECT_EQ(term.Text(16, 24, 7), " TRX8  ") << c.name;
        for (int x = 1; x <= 80; ++x) {
            EXPECT_EQ(term.CharAt(x, 23), before[(23 - 1) * 80 + x - 1].character) << c.name;
            EXPECT_EQ(term.CharAt(x, 25), before[(25 - 1) * 80 + x - 1].character) << c.name;
        }
    }

    program.tables.model = true;
    ShowModel();
    EXPECT_EQ(term.Text(16, 24, 7), " TR_8  ");
    CloseStatusLine();
    EXPECT_EQ(term.Cells(), before);
}

}  // namespace
}  // namespace tr8::shell

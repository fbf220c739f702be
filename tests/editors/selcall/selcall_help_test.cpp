// F1 on each menu of the selective-call branch shows the topic of the highlighted entry.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/working_tables.h"
#include "editors/selcall/selcall_branch.h"
#include "help/show_help.h"
#include "support/headless_terminal.h"
#include "support/scratch_dir.h"
#include "terminal/headless_backend.h"

namespace tr8::editors::selcall {
namespace {

// A help file whose every topic's text is its own name.
constexpr const char* kTopics[] = {"*AS OUI",          "*AS NON",       "*AS FONCTIO",
                                   "*EEA CCIR",        "*FLOTTE 1",     "*MONO TON",
                                   "*VARIABLES",       "*VARIABLE TON", "*ZVEI1",
                                   "*SUPPRESSION",     "*OUVERTURE BF", "*SEQUENCE",
                                   "*DECODAGE GROUPE", "*TON ETAT",     "*IDENTITE",
                                   "*TRAIN APPEL",     "*BLANC",        "*FIN"};

// Puts a help file into a scratch directory and points the help at it. As each topic's text is its
// own name, the row read back from the window tells which topic the menu asked for.
class SelCallHelpTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        std::ofstream out(dir_ / "tr8aide.hlp", std::ios::binary);
        for (const char* topic : kTopics) out << topic << "\r\n" << topic << "\r\n\r\n";
        // Closing flushes the text to disk before the location is handed to the help.
        out.close();
        help::SetHelpLocation({dir_.path(), {}});
    }
    // The location belongs to the help module and outlives the fixture, so it is cleared for the
    // tests that follow.
    void TearDown() override { help::SetHelpLocation({}); }

    testing::ScratchDir dir_;
};

TEST_F(SelCallHelpTest, EachMenuShowsTheTopicOfItsEntry) {
    struct Case {
        const char* keys;  // from the presence menu to the entry
        const char* topic;
    };
    // An empty string checks the entry highlighted on arrival. "O{Down}" answers the first menu
    // with O and moves one entry down in the next.
    const Case cases[] = {
        {"", "*AS OUI"},
        {"{Down}", "*AS NON"},
        {"O{Down}", "*AS FONCTIO"},
        {"OP{Down}{Down}", "*EEA CCIR"},
        {"OP{Down}", "*TRAIN APPEL"},
        {"OPS{Down}{Down}", "*IDENTITE"},
        {"OPS{Down}{Down}{Down}", "*FLOTTE 1"},
        {"OPSR{Down}", "*MONO TON"},
        {"OPSA{Down}{Down}{Down}{Down}", "*VARIABLES"},
        {"OPSR{Down}{Enter}{Down}{Down}{Down}", "*VARIABLE TON"},
        {"OPSR{Down}{Enter}", "*BLANC"},
        {"OPSAS{Down}", "*ZVEI1"},
        {"OPSF{Down}", "*SUPPRESSION"},
        {"OF{Up}", "*OUVERTURE BF"},
        {"OF{Down}{Enter}", "*SEQUENCE"},
        {"OF{Down}{Down}{Enter}O{Down}{Down}", "*DECODAGE GROUPE"},
        {"OFCO", "*TON ETAT"},
    };
    // Each case has its own terminal and tables, so no key typed in one can affect the next.
    for (const Case& c : cases) {
        test::HeadlessTerminal screen;
        config::WorkingTables tables = config::StartupTables();
        std::string shown;
        screen.TypeKeys(c.keys).TypeKeys("{F1}");
        screen.Then([&] { shown = screen.Text(20, 8, 45); });
        // The script ends inside the menus: the branch is left by the exhausted script.
        EXPECT_THROW(RunSelCallBranch(tables, 7, 5), terminal::HeadlessScriptExhausted) << c.keys;
        // The row is read 45 columns wide, so its trailing blanks are cut: "*AS OUI" is followed
        // by 38 of them. If the row is blank, or no window opened, the search gives npos, npos + 1
        // wraps to 0 and the empty string fails the comparison.
        EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.topic) << c.keys;
    }
}

}  // namespace
}  // namespace tr8::editors::selcall

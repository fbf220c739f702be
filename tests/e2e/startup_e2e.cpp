// A technician's first minutes: start the tool, read the preliminary help, look at the bar and the
// status line, ask for help, choose the model, leave with "Sortie".

#include <gtest/gtest.h>
#include <locale.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"
#include "tmux_session.h"

namespace tr8::e2e {
namespace {

const std::string kBinary = TR8_BINARY;

class StartupE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    testing::ScratchDir scratch;
};

TEST_F(StartupE2e, PreliminaryHelpBarStatusLineAndSortie) {
    // The terminal settings before and after the run are compared by the shell in the pane.
    TmuxSession tr8(scratch.path(), "s=$(stty -g); " + Quote(kBinary) +
                                        "; c=$?; [ \"$s\" = \"$(stty -g)\" ] && echo TERMINAL-OK; "
                                        "(exit $c)");
    ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
    EXPECT_TRUE(tr8.WaitFor("lisez-le")) << tr8.ScreenText();
    tr8.Send("Enter");
    ASSERT_TRUE(tr8.WaitFor("Personnalisa.")) << tr8.ScreenText();
    auto rows = tr8.Screen();
    ASSERT_GE(rows.size(), 24U);
    EXPECT_EQ(rows[0].rfind("    Personnalisa.        Fichier        EEPROM        Options        "
                            "Sortie",
                            0),
              0U);
    EXPECT_NE(rows[23].find(" PROGDEF.TR8    TR_8"), std::string::npos) << rows[23];

    // F1 on "Fichier" shows its topic; a key puts the bar back.
    tr8.Press({"Right", "F1"});
    ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
    tr8.Send("Space");
    ASSERT_TRUE(tr8.WaitForGone("AIDE")) << tr8.ScreenText();

    // The portable model shows on the status line.
    tr8.Press({"Left", "Enter", "D", "P"});
    ASSERT_TRUE(tr8.WaitFor(" PROGDEF.TR8    TRX8")) << tr8.ScreenText();
    tr8.Press({"Escape", "Escape", "S"});
    EXPECT_EQ(tr8.WaitForExit(), 0);
    EXPECT_TRUE(tr8.WaitFor("TERMINAL-OK")) << tr8.ScreenText();
    EXPECT_EQ(tr8.ScreenText().find("Personnalisa."), std::string::npos);
}

TEST_F(StartupE2e, ColoursReachTheTerminal) {
    TmuxSession tr8(scratch.path(), Quote(kBinary));
    ASSERT_TRUE(tr8.WaitFor("AIDE"));
    tr8.Send("Enter");
    ASSERT_TRUE(tr8.WaitFor("Personnalisa."));
    const std::string coloured = tr8.ScreenWithColours();
    // The bar is yellow on blue, its current entry yellow on magenta: some colour escape
    // sequences must reach the pane, and the frame characters are the Unicode box glyphs.
    EXPECT_NE(coloured.find("\x1b["), std::string::npos);
    tr8.Send("Enter");
    ASSERT_TRUE(tr8.WaitFor("┌───────────────┐")) << tr8.ScreenText();
    tr8.Press({"Escape", "S"});
    EXPECT_EQ(tr8.WaitForExit(), 0);
}

TEST_F(StartupE2e, MissingDefaultConfigurationEndsWithAMessage) {
    // A copy of the program without its data files beside it finds no PROGDEF.TR8.
    const auto lonely = scratch.path() / "bin";
    std::filesystem::create_directory(lonely);
    std::filesystem::copy_file(kBinary, lonely / "tr8");
    const auto work = scratch.path() / "work";
    std::filesystem::create_directory(work);
    std::filesystem::copy_file(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "tr8aide.hlp",
                               work / "tr8aide.hlp");
    TmuxSession tr8(work, Quote((lonely / "tr8").string()) + " 2>err.txt");
    // The preliminary help still shows, then the program ends without menus.
    ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
    tr8.Send("Enter");
    EXPECT_EQ(tr8.WaitForExit(), 1);
    std::ifstream err(work / "err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("PROGDEF.TR8"), std::string::npos) << message;
    // Where it was looked for: the start directory first, then the data directories.
    EXPECT_NE(message.find("fichier PROGDEF.TR8 introuvable ; cherché dans : " + work.string()),
              std::string::npos)
        << message;
}

TEST_F(StartupE2e, MissingHelpFileEndsWithAMessageAndNoScreen) {
    const auto lonely = scratch.path() / "bin";
    std::filesystem::create_directory(lonely);
    std::filesystem::copy_file(kBinary, lonely / "tr8");
    const auto work = scratch.path() / "work";
    std::filesystem::create_directory(work);
    std::filesystem::copy_file(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8",
                               work / "progdef.tr8");
    TmuxSession tr8(work, Quote((lonely / "tr8").string()) + " 2>err.txt");
    EXPECT_EQ(tr8.WaitForExit(), 1);
    std::ifstream err(work / "err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("tr8aide.hlp"), std::string::npos) << message;
    EXPECT_NE(message.find(work.string()), std::string::npos) << message;
}

// A window that shrinks in the middle of the work: Esc, the usual "back", and q at the request to
// enlarge it end nothing; the edit is still there when the window has grown back.
TEST_F(StartupE2e, EscAtTheRequestToEnlargeKeepsTheSessionAndItsEdit) {
    TmuxSession tr8(scratch.path(), Quote(kBinary));
    ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
    tr8.Send("Enter");
    ASSERT_TRUE(tr8.WaitFor("Personnalisa.")) << tr8.ScreenText();
    tr8.Press({"Enter", "D", "P"});
    ASSERT_TRUE(tr8.WaitFor(" PROGDEF.TR8    TRX8")) << tr8.ScreenText();
    tr8.Resize(80, 20);
    ASSERT_TRUE(tr8.WaitFor("l'écran attend (Ctrl-C : quitter)")) << tr8.ScreenText();
    tr8.Press({"Escape", "q"});
    tr8.Resize(80, 25);
    ASSERT_TRUE(tr8.WaitFor(" PROGDEF.TR8    TRX8")) << tr8.ScreenText();
    EXPECT_NE(tr8.ScreenText().find("Personnalisa."), std::string::npos) << tr8.ScreenText();
    tr8.Press({"Escape", "Escape", "S"});
    EXPECT_EQ(tr8.WaitForExit(), 0);
}

// Over ssh the locale asked for is often not generated, or there is none at all: the terminal
// still takes UTF-8, and the screens keep their accents and frames.
TEST_F(StartupE2e, AMissingLocaleOrNoneStillShowsAccentsAndFrames) {
    std::string absent = "fr_FR.UTF-8";
    if (const locale_t there = ::newlocale(LC_CTYPE_MASK, absent.c_str(), locale_t{})) {
        ::freelocale(there);
        absent = "tr8_NOWHERE.UTF-8";
    }
    for (const std::string& asked :
         {std::string("LANG=C"), std::string("LC_ALL=POSIX"), "LANG=" + absent}) {
        SCOPED_TRACE(asked);
        TmuxSession tr8(scratch.path(),
                        "env -u LC_ALL -u LC_CTYPE " + asked + " " + Quote(kBinary));
        ASSERT_TRUE(tr8.WaitFor("AIDE")) << tr8.ScreenText();
        EXPECT_TRUE(tr8.WaitFor("appel sélectif")) << tr8.ScreenText();
        EXPECT_TRUE(tr8.WaitFor("╔═══")) << tr8.ScreenText();
        tr8.Send("Enter");
        ASSERT_TRUE(tr8.WaitFor("Personnalisa.")) << tr8.ScreenText();
        tr8.Press({"Escape", "S"});
        EXPECT_EQ(tr8.WaitForExit(), 0);
    }
}

TEST_F(StartupE2e, AnUnknownTerminalTypeIsNamedWithoutItsControlBytes) {
    TmuxSession tr8(scratch.path(),
                    "TERM=$(printf 'vt\\033Z\\007') " + Quote(kBinary) + " 2>err.txt");
    EXPECT_EQ(tr8.WaitForExit(), 1);
    std::ifstream err(scratch.path() / "err.txt");
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(message.find("vt?Z?"), std::string::npos) << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
}

}  // namespace
}  // namespace tr8::e2e

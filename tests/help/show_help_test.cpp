#include "help/show_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless_terminal.h"
#include "terminal/terminal.h"

namespace tr8::help {
namespace {

using Lines = std::vector<std::string>;
using test::HeadlessTerminal;

constexpr std::uint8_t kHelpColours = 0x70;     // black on light grey (background 15)
constexpr std::uint8_t kMessageColours = 0x1E;  // yellow on blue

std::string Repeat(std::string_view glyph, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += glyph;
    return out;
}

// The help window's frame rows and one interior row, as the user sees them.
std::string TitleRow() {
    return "╔" + Repeat("═", 19) + " AIDE " + Repeat("═", 20) + "╗";
}
std::string BottomRow() {
    return "╚" + Repeat("═", 45) + "╝";
}
std::string TextRow(const std::string& utf8) {
    return "║" + utf8 + std::string(45 - platform::Utf8ToCp437(utf8).size(), ' ') + "║";
}

// Every cell outside the rectangle (x1, y1)-(x2, y2) and the hint row is as in `before`.
void ExpectUntouchedOutside(const HeadlessTerminal& term, const terminal::ScreenBuffer& before,
                            int x1, int y1, int x2, int y2) {
    const terminal::ScreenBuffer now = term.Cells();
    for (int y = 1; y <= 24; ++y) {
        for (int x = 1; x <= 80; ++x) {
            if (x >= x1 && x <= x2 && y >= y1 && y <= y2) continue;
            const auto i = static_cast<std::size_t>((y - 1) * 80 + (x - 1));
            ASSERT_EQ(now[i], before[i]) << "cell (" << x << ", " << y << ")";
        }
    }
}

// A headless screen and a help file of our own in a scratch start directory.
class ShowHelpTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        std::random_device seed;
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("tr8-show-help-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
        SetHelpLocation({dir_, {}});
    }
    void TearDown() override {
        SetHelpLocation({});
        std::filesystem::remove_all(dir_);
    }

    // Writes the help file: UTF-8 lines as CP437, each ended by CRLF.
    void WriteHelpFile(const Lines& lines) {
        std::ofstream out(dir_ / "tr8aide.hlp", std::ios::binary);
        for (const auto& line : lines) out << platform::Utf8ToCp437(line) << "\r\n";
    }

    std::filesystem::path dir_;
};

TEST_F(ShowHelpTest, OneLineTopicShowsAOneRowWindowUntilAKeyAndPutsTheScreenBack) {
    WriteHelpFile({"*AUTRE", "Autre texte.", "", "*TR/TRX", "Choix du modèle de poste.", "", "*FIN",
                   "Dernière ligne."});
    term.FillWithPattern();
    const auto before = term.Cells();
    bool checked = false;
    term.Then([&] {
        EXPECT_EQ(term.Text(19, 7, 47), TitleRow());
        EXPECT_EQ(term.Text(19, 8, 47), TextRow("Choix du modèle de poste."));
        EXPECT_EQ(term.Text(19, 9, 47), BottomRow());
        for (int y = 7; y <= 9; ++y) {
            for (int x = 19; x <= 65; ++x) ASSERT_EQ(term.AttributeAt(x, y), kHelpColours);
        }
        const std::string hint = "Appuyez sur une touche";
        EXPECT_EQ(term.Row(25), std::string(29, ' ') + hint + std::string(29, ' '));
        for (int x = 1; x <= 80; ++x) ASSERT_EQ(term.AttributeAt(x, 25), kMessageColours);
        // Nothing else on the screen changes: no shadow, nothing below the frame.
        ExpectUntouchedOutside(term, before, 19, 7, 65, 9);
        checked = true;
    });
    // A burst of keys closes the window; the keys after the first are discarded with it, the
    // next burst is left for whatever comes after the help.
    term.TypeKeys("abc");
    term.TypeKeys("z");

    ShowHelp("*TR/TRX");

    EXPECT_TRUE(checked);
    EXPECT_EQ(term.Cells(), before);
    EXPECT_FALSE(term.ScriptFinished());
    EXPECT_EQ(terminal::ReadKey(), 'z');
}

TEST_F(ShowHelpTest, WindowHasOneRowPerTextLineUpToFifteen) {
    Lines file = {"*VIDE", "", "*QUINZE"};
    for (int i = 1; i <= 15; ++i) file.push_back("ligne " + std::to_string(i) + " sur 15");
    file.insert(file.end(), {"", "*VINGT"});
    for (int i = 1; i <= 20; ++i) file.push_back("ligne " + std::to_string(i) + " sur 20");
    file.insert(file.end(), {"", "*DERNIER", "dernier sujet du fichier"});
    WriteHelpFile(file);

    struct Case {
        std::string topic;
        std::string firstLine;
        std::string lastLine;
        int rows;
    };
    const std::vector<Case> cases = {
        {"*QUINZE", "ligne 1 sur 15", "ligne 15 sur 15", 15},
        // A longer topic keeps its first fifteen lines: rows 8..22 and the frame on row 23.
        {"*VINGT", "ligne 1 sur 20", "ligne 15 sur 20", 15},
        // A topic with no text shows its own name.
        {"*VIDE", "*VIDE", "*VIDE", 1},
        // A topic the file lacks shows the file's last line.
        {"*ABSENT", "dernier sujet du fichier", "dernier sujet du fichier", 1},
        {"*quinze", "dernier sujet du fichier", "dernier sujet du fichier", 1},
    };
    for (const auto& c : cases) {
        term.FillWithPattern();
        const auto before = term.Cells();
        const int bottom = 8 + c.rows;
        term.Then([&, bottom] {
            SCOPED_TRACE(c.topic);
            EXPECT_EQ(term.Text(19, 7, 47), TitleRow());
            EXPECT_EQ(term.Text(19, 8, 47), TextRow(c.firstLine));
            EXPECT_EQ(term.Text(19, bottom - 1, 47), TextRow(c.lastLine));
            EXPECT_EQ(term.Text(19, bottom, 47), BottomRow());
            ExpectUntouchedOutside(term, before, 19, 7, 65, bottom);
        });
        term.TypeKeys("{Enter}");
        ShowHelp(c.topic);
        EXPECT_EQ(term.Cells(), before) << c.topic;
    }
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(ShowHelpTest, LinesShowAsTheyStandWithoutWrappingOrScrolling) {
    // A last line of the full width, a longer one cut to it, and control bytes within a line.
    const std::string full(45, 'x');
    WriteHelpFile({"*T", "premier",
                   "a\rb\x07"
                   "c\x08"
                   "d",
                   std::string(44, 'y') + "zZZZ", full});
    term.Then([&] {
        EXPECT_EQ(term.Text(19, 7, 47), TitleRow());
        EXPECT_EQ(term.Text(19, 8, 47), TextRow("premier"));
        EXPECT_EQ(term.Text(19, 9, 47), TextRow("a♪b•c◘d"));
        EXPECT_EQ(term.Text(19, 10, 47), TextRow(std::string(44, 'y') + "z"));
        EXPECT_EQ(term.Text(19, 11, 47), TextRow(full));
        EXPECT_EQ(term.Text(19, 12, 47), BottomRow());
    });
    term.TypeKeys(" ");
    ShowHelp("*T");
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Bells(), 0);
}

TEST_F(ShowHelpTest, WithoutAHelpFileNothingShowsAndNoKeyIsRead) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.TypeKeys("q");
    ShowHelp("*TR/TRX");
    EXPECT_EQ(term.Cells(), before);
    EXPECT_EQ(terminal::ReadKey(), 'q');
}

TEST_F(ShowHelpTest, StartUpCheckShowsThePreliminaryTopicWhenTheFileIsThere) {
    EXPECT_FALSE(CheckHelpAtStartup());
    EXPECT_TRUE(term.ScriptFinished());

    WriteHelpFile({"*TR/TRX", "modèle", "", "*PRELIMINAIRE", "Lisez le poste d'abord."});
    const auto before = term.Cells();
    bool shown = false;
    term.Then([&] {
        EXPECT_EQ(term.Text(19, 8, 47), TextRow("Lisez le poste d'abord."));
        shown = true;
    });
    term.TypeKeys("{Esc}");
    EXPECT_TRUE(CheckHelpAtStartup());
    EXPECT_TRUE(shown);
    EXPECT_EQ(term.Cells(), before);
}

TEST(MissingHelpFileMessage, NamesTheFileAndEveryDirectorySearched) {
    EXPECT_EQ(MissingHelpFileMessage({"/home/tech", {"/opt/tr8/data", "/usr/share/tr8"}}),
              "fichier d'aide tr8aide.hlp introuvable ; cherché dans : /home/tech, "
              "/opt/tr8/data, /usr/share/tr8");
    EXPECT_EQ(MissingHelpFileMessage({}),
              "fichier d'aide tr8aide.hlp introuvable ; cherché dans : (aucun répertoire)");
}

}  // namespace
}  // namespace tr8::help

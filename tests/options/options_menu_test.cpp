#include "options/options_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "options/options.h"
#include "support/headless_terminal.h"
#include "ui/colours.h"
#include "ui/menus.h"

using namespace tr8;
using namespace tr8::options;
using tr8::test::HeadlessTerminal;
namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kInactive = 0x1E;     // blue / yellow
constexpr std::uint8_t kFirstLetter = 0x1B;  // blue / light cyan

class OptionsMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tr8-optmenu-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = {{dir_, dir_ / "config"}, std::nullopt};
        host_.file = &file_;
        host_.serialPortSetting = &port_;
        host_.openPort = [this](std::uint8_t port) -> std::optional<std::string> {
            opened_.push_back(port);
            return openFailure_;
        };
        host_.showTopic = [this](std::string_view topic) { help_.emplace_back(topic); };
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string SavedText() {
        std::ifstream in(SaveTarget(file_), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The top bar of the program around the Options menu: entry 4 opens it two rows below its
    // text, and "Sortie" ends.
    void RunUnderTheBar() {
        const std::array<std::string, 5> items = {"Personnalisa.", "Fichier", "EEPROM", "Options",
                                                  "Sortie"};
        ui::MenuBar bar;
        host_.bar = &bar;
        bar.Init(
            items,
            [&](int entry) {
                if (entry == 4) {
                    std::int16_t x = 0;
                    std::int16_t y = 0;
                    bar.ItemPosition(x, y);
                    RunOptionsMenu(x, static_cast<std::int16_t>(y + 2), host_);
                    bar.hint.Draw();
                }
                return entry == 5;
            },
            nullptr, &ui::MainMenuColours);
        host_.bar = nullptr;
    }

    HeadlessTerminal term;
    fs::path dir_;
    OptionsFile file_;
    std::uint8_t port_ = 0;
    std::vector<std::uint8_t> opened_;
    std::optional<std::string> openFailure_;
    std::vector<std::string> help_;
    OptionsMenuHost host_;
};

}  // namespace

// The bar's "Options" text is at column 55: the Options menu opens at (55, 3), the colour menu
// below "Couleurs" at (55, 5).
TEST_F(OptionsMenuTest, ColourChoiceRedrawsBarAndMenusAtOnceInTheNewColours) {
    term.TypeKeys("O");  // the bar's first-letter choice
    term.Then([&] {
        EXPECT_EQ(term.Text(54, 2, 12), "┌──────────┐");
        EXPECT_EQ(term.Text(55, 4, 10), "Port série");
    });
    term.TypeKeys("C");
    term.Then([&] {
        EXPECT_EQ(term.Text(54, 4, 16), "┌──────────────┐") << term.Dump();
        EXPECT_EQ(term.Text(55, 8, 14), "Fenêtre alerte");
    });
    term.TypeKeys("{Enter}");         // "Item non actif", the current item
    term.TypeKeys("{Right}{Enter}");  // from yellow on blue to white on blue
    term.Then([&] {
        // Still in the colour menu, everything drawn again in the new inactive pair 1/15.
        EXPECT_EQ(term.AttributeAt(26, 1), kFirstLetter);  // "Fichier" on the bar
        EXPECT_EQ(term.AttributeAt(27, 1), 0x1F);
        EXPECT_EQ(term.AttributeAt(1, 1), 0x1F);
        EXPECT_EQ(term.AttributeAt(54, 2), 0x1F);          // the Options menu's frame
        EXPECT_EQ(term.AttributeAt(54, 4), 0x1F);          // the colour menu's frame
        EXPECT_EQ(term.AttributeAt(55, 6), kFirstLetter);  // "Item actif"
        EXPECT_EQ(term.AttributeAt(56, 6), 0x1F);
        EXPECT_NE(term.Row(25).find("F1: aide   Esc: menu précédent"), std::string::npos);
        EXPECT_EQ(term.AttributeAt(1, 25), 0x1F);  // hint line: message colours' normal pair
        EXPECT_EQ(ui::MainMenuColours.inactive, (ui::ColourPair{1, 15}));
    });
    term.TypeKeys("{Esc}");
    term.Then([&] {
        // The colour menu put back what it covered; the Options menu and its hint are redrawn.
        EXPECT_EQ(term.Text(54, 6, 12), "└──────────┘");
        EXPECT_EQ(term.AttributeAt(54, 6), 0x1F);
        EXPECT_EQ(term.AttributeAt(55, 4), kFirstLetter);  // "Port série"
        EXPECT_EQ(term.AttributeAt(60, 4), 0x1F);
        EXPECT_EQ(term.AttributeAt(1, 25), 0x1F);
    });
    term.TypeKeys("{Esc}");
    term.Then([&] { EXPECT_EQ(term.AttributeAt(1, 25), 0x1F); });  // the bar's hint
    term.TypeKeys("S");
    RunUnderTheBar();
    EXPECT_TRUE(term.ScriptFinished());

    EXPECT_EQ(ui::MainMenuColours.inactive, (ui::ColourPair{1, 15}));
    EXPECT_EQ(ui::YesNoColours.inactive, (ui::ColourPair{1, 15}));
    EXPECT_EQ(ui::MessageColours.normal, (ui::ColourPair{1, 15}));
    EXPECT_EQ(ui::MainMenuColours.active, ui::DefaultMainMenuColours.active);
}

TEST_F(OptionsMenuTest, EscInThePickerKeepsTheColoursButStillRedraws) {
    term.TypeKeys("OC{Down}{Enter}");  // "Item actif"
    term.Then([&] {
        // Something spoils the bar while the picker is open: only a redraw mends it.
        terminal::TheScreen().At(2, 1) = {'#', 0x47};
    });
    term.TypeKeys("{Down}{Esc}");
    term.Then([&] {
        EXPECT_EQ(term.CharAt(2, 1), ' ');
        EXPECT_EQ(term.AttributeAt(2, 1), kInactive);
        EXPECT_EQ(ui::MainMenuColours, ui::DefaultMainMenuColours);
    });
    term.TypeKeys("{Esc}{Esc}S");
    RunUnderTheBar();
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(ui::MainMenuColours, ui::DefaultMainMenuColours);
    EXPECT_EQ(ui::ListColours, ui::DefaultListColours);
}

TEST_F(OptionsMenuTest, ClosingTheMenuPutsBackEveryCellEvenAfterAColourChange) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.TypeKeys("C1{End}{Enter}{Esc}{Esc}");  // "1 lettre" to white on light grey
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(ui::MainMenuColours.firstLetter, (ui::ColourPair{7, 15}));
    EXPECT_EQ(ui::MessageColours.highlight, (ui::ColourPair{7, 15}));
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(OptionsMenuTest, PortMenuSetsThePortOpensItAndCloses) {
    term.TypeKeys("P");
    term.Then([&] {
        EXPECT_EQ(term.Text(54, 5, 7), "┌─────┐");
        EXPECT_EQ(term.Text(55, 6, 5), "COM 1");
        EXPECT_EQ(term.Text(55, 7, 5), "COM 2");
    });
    term.TypeKeys("{Down}{Enter}");
    term.Then([&] {
        // Back in the Options menu, the port menu closed.
        EXPECT_EQ(term.Text(54, 6, 12), "└──────────┘");
        EXPECT_EQ(term.Text(54, 7, 7), "       ");
        EXPECT_EQ(port_, 1);
        EXPECT_EQ(opened_, (std::vector<std::uint8_t>{1}));
        openFailure_ = "Le port COM 1 (/dev/ttyS0) ne s'ouvre pas.\nAucun appareil.";
    });
    term.TypeKeys("P{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 46), "╔══════════════════ erreur ══════════════════╗");
        EXPECT_EQ(term.Text(6, 12, 44), "  Le port COM 1 (/dev/ttyS0) ne s'ouvre pas.");
        EXPECT_EQ(term.Text(6, 13, 17), "  Aucun appareil.");
        EXPECT_EQ(term.AttributeAt(6, 12), HeadlessTerminal::Attribute(12, 15));
        EXPECT_NE(term.Row(25).find("Appuyez sur une touche"), std::string::npos);
    });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(port_, 0);
    EXPECT_EQ(opened_, (std::vector<std::uint8_t>{1, 0}));
}

TEST_F(OptionsMenuTest, SauvegardeWritesWhatIsInForceAndReportsAFailure) {
    ui::AlertColours = {4, 14};
    port_ = 1;
    term.TypeKeys("S");
    term.Then([&] {
        EXPECT_EQ(term.Text(54, 2, 12), "┌──────────┐");  // the menu stays open
        OptionValues expected = ToValues(CurrentOptions(1));
        EXPECT_EQ(SavedText(), FormatOptionValues(expected));
        // A folder that cannot be made: a file stands where it should be.
        std::ofstream(dir_ / "blocked") << "x";
        file_ = {{dir_ / "blocked" / "start", dir_ / "blocked" / "config"}, std::nullopt};
    });
    term.TypeKeys("S");
    term.Then([&] {
        EXPECT_EQ(term.Text(6, 12, 18), "  lecteur non pret");
        // The second line says why, in French.
        EXPECT_EQ(term.Text(6, 13, 46), "  un élément du chemin n'est pas un répertoire");
        EXPECT_EQ(term.AttributeAt(6, 12), HeadlessTerminal::Attribute(4, 14));
    });
    term.TypeKeys("x");  // the box discards the rest of what is typed with its key
    term.TypeKeys("{Esc}");
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(OptionsMenuTest, ASauvegardeThatFailsSaysWhy) {
    // The file was found as a folder of that name: it cannot be replaced.
    fs::create_directories(dir_ / "OPTION.8TR" / "inside");
    file_.readFrom = dir_ / "OPTION.8TR";
    term.TypeKeys("S");
    term.Then([&] {
        EXPECT_EQ(term.Text(6, 12, 23), "  lecteur non pret     ");
        EXPECT_EQ(term.Text(6, 13, 23), "  c'est un répertoire  ");
    });
    term.TypeKeys("x");
    term.TypeKeys("{Esc}");
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_TRUE(fs::is_directory(dir_ / "OPTION.8TR" / "inside"));
}

TEST_F(OptionsMenuTest, OnAMonochromeScreenSauvegardeKeepsTheFileColoursAndThoseChosen) {
    OptionValues lines = ToValues(Options{});
    lines[0] = 3;  // inactive items: light grey on cyan
    lines[1] = 7;
    std::ofstream(dir_ / "OPTION.8TR", std::ios::binary) << FormatOptionValues(lines);
    LoadOptions(file_, port_);
    term.Backend().SetMonochrome(true);
    UseMonochromeOverride();

    // Saved untouched; then "Fenêtre alerte" picked from its own colours (light red on white
    // starts on red): one step left, yellow on red, shown and saved.
    term.TypeKeys("S");
    term.Then([&] {
        EXPECT_EQ(SavedText(), FormatOptionValues(lines));
        EXPECT_EQ(ui::MainMenuColours, ui::MonochromeMenuColours);
    });
    term.TypeKeys("CF{Left}{Enter}{Esc}S{Esc}");
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(ui::AlertColours, (ui::ColourPair{4, 14}));  // shown at once
    EXPECT_EQ(ui::MainMenuColours, ui::MonochromeMenuColours);
    lines[20] = 4;
    lines[21] = 14;
    EXPECT_EQ(SavedText(), FormatOptionValues(lines));
}

TEST_F(OptionsMenuTest, TheOptionsAreSavedWithTheScreenShownAndKeysTypedMeanwhileDropped) {
    int saves = 0;
    host_.save = [&](OptionsFile& file, std::uint8_t port) {
        ++saves;
        // The user sees the menu as it stands, "Sauvegarde" highlighted.
        for (int y = 3; y <= 5; ++y) {
            for (int x = 55; x <= 65; ++x) {
                EXPECT_EQ(term.Backend().Presented().At(x, y).attribute, term.AttributeAt(x, y));
                EXPECT_EQ(term.Backend().Presented().At(x, y).character, term.CharAt(x, y));
            }
        }
        term.TypeWhileBusy("C");  // would open the colour menu once the file is written
        return SaveOptions(file, port);
    };
    term.TypeKeys("S");
    term.TypeKeys("{Esc}");
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(fs::exists(SaveTarget(file_)));
}

TEST_F(OptionsMenuTest, F1AsksForTheTopicOfTheHighlightedEntryOfEachMenu) {
    term.TypeKeys("{Down}{F1}");                  // Options: "Port série"
    term.TypeKeys("C{Down}{Down}{F1}{F1}{Esc}");  // Couleurs: "1 lettre"
    term.TypeKeys("P{Down}{F1}{Esc}");            // Port série: "COM 2"
    term.TypeKeys("{Esc}");
    RunOptionsMenu(55, 3, host_);
    EXPECT_TRUE(term.ScriptFinished());
    const std::vector<std::string> expected = {"*PORT", "*PREMIERE LETTRE", "*PREMIERE LETTRE",
                                               "*PORTX"};
    EXPECT_EQ(help_, expected);
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(fs::exists(SaveTarget(file_)));
}

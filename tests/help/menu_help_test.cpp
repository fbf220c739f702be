#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "help/show_help.h"
#include "platform/cp437.h"
#include "terminal/terminal.h"
#include "shell/top_menu.h"
#include "support/headless_terminal.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/menus.h"

namespace tr8::help {
namespace {

const std::filesystem::path kShipped = std::filesystem::path(TR8_SOURCE_DIR) / "data/tr8aide.hlp";

// The menus' help on the shipped help file.
class MenuHelpTest : public test::HeadlessTest {
  protected:
    void SetUp() override { SetHelpLocation({{}, {kShipped.parent_path()}}); }
    void TearDown() override { SetHelpLocation({}); }

    // The first row of the topic's text as the help window shows it.
    static std::string FirstRowOf(std::string_view topic) {
        std::ifstream in(kShipped, std::ios::binary);
        const std::string line = ReadTopic(in, topic).lines.front();
        return platform::Cp437ToUtf8(line) + std::string(HelpLineWidth - line.size(), ' ');
    }

    // The topic through the menus' way of showing one: the text row shown, or nothing when
    // no window opened (and no key was read).
    std::optional<std::string> Show(std::string_view topic) {
        std::optional<std::string> shown;
        term.Then([&] { shown = term.Text(20, 8, static_cast<int>(HelpLineWidth)); });
        term.TypeKeys("{Enter}");
        ShowHelp(topic);
        const std::optional<std::string> result = shown;
        if (!result) {
            // The help waited for nothing: the script is still all there.
            EXPECT_EQ(terminal::ReadKey(), 13);
            EXPECT_TRUE(term.ScriptFinished());
        }
        return result;
    }
};

TEST_F(MenuHelpTest, EveryEntryTopicShowsItsTextAndPutsTheScreenBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    const auto topics = shell::AllMenuTopics();
    ASSERT_FALSE(topics.empty());
    for (const std::string_view topic : topics) {
        SCOPED_TRACE(std::string(topic));
        EXPECT_EQ(Show(topic), FirstRowOf(topic));
        ASSERT_EQ(term.Cells(), before);
    }
}

TEST_F(MenuHelpTest, F1InAMenuShowsTheTopicAndTheMenuTakesTheNextKey) {
    struct Nothing {};
    const std::array<ui::MenuEntry<Nothing>, 3> entries{{{"Chargement", nullptr, "*CHARGEMENT"},
                                                         {"Sauvegarde", nullptr, "*SAUVEGARDE"},
                                                         {"Impression", nullptr, "*IMPRESSION"}}};
    Nothing nothing;
    term.FillWithPattern();
    const auto before = term.Cells();
    terminal::ScreenBuffer menuShown;
    bool helpShown = false;
    term.TypeKeys("{Down}");
    term.Then([&] { menuShown = term.Cells(); });
    term.TypeKeys("{F1}");
    term.Then([&] {
        EXPECT_EQ(term.Text(20, 8, static_cast<int>(HelpLineWidth)), FirstRowOf("*SAUVEGARDE"));
        helpShown = true;
    });
    term.TypeKeys("x");
    term.Then([&] { EXPECT_EQ(term.Cells(), menuShown); });
    term.TypeKeys("{Esc}");

    ui::PullDownMenu menu;
    menu.Init(5, 3, ui::MenuEntries<Nothing>(entries), nothing, ShowHelp, &ui::MainMenuColours);

    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

}  // namespace
}  // namespace tr8::help

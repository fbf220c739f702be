#include "help/menu_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "help/show_help.h"
#include "platform/cp437.h"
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

    // F1 on the entry through the menu's help procedure: the text row shown, or nothing when
    // no window opened (and no key was read).
    std::optional<std::string> PressF1(HelpMenu menu, int entry) {
        std::optional<std::string> shown;
        term.Then([&] { shown = term.Text(20, 8, static_cast<int>(HelpLineWidth)); });
        term.TypeKeys("{Enter}");
        HelpFor(menu)(entry);
        const std::optional<std::string> result = shown;
        if (!result) {
            // The help waited for nothing: the script is still all there.
            EXPECT_EQ(terminal::ReadKey(), 13);
            EXPECT_TRUE(term.ScriptFinished());
        }
        return result;
    }
};

TEST_F(MenuHelpTest, EveryEntryShowsItsTopicFromTheTable) {
    term.FillWithPattern();
    const auto before = term.Cells();
    for (const HelpMenu menu : AllHelpMenus()) {
        const MenuTopics topics = TopicsOf(menu);
        // A menu whose entries share one topic has as many entries as the radio or PC has.
        const int entries = topics.sameForEveryEntry ? 3 : static_cast<int>(topics.entries.size());
        for (int entry = 1; entry <= entries; ++entry) {
            const auto topic = TopicOf(menu, entry);
            SCOPED_TRACE(std::to_string(static_cast<int>(menu)) + " entry " +
                         std::to_string(entry));
            const auto shown = PressF1(menu, entry);
            if (topic) {
                EXPECT_EQ(shown, FirstRowOf(*topic)) << *topic;
            } else {
                EXPECT_EQ(shown, std::nullopt);
            }
            ASSERT_EQ(term.Cells(), before);
        }
        // Numbers the menu does not have show nothing.
        EXPECT_EQ(PressF1(menu, 0), std::nullopt);
        if (!topics.sameForEveryEntry) {
            EXPECT_EQ(PressF1(menu, entries + 1), std::nullopt);
        }
    }
}

TEST_F(MenuHelpTest, SharedTopicsAndTheNamedProcedures) {
    // The channel menu's "Canal suivant" has no topic; its deletion shares the fleet's topic.
    EXPECT_EQ(PressF1(HelpMenu::Channel, 6), std::nullopt);
    EXPECT_EQ(PressF1(HelpMenu::Channel, 5), PressF1(HelpMenu::Fleet, 2));
    EXPECT_EQ(PressF1(HelpMenu::MultiToneSequence, 3), PressF1(HelpMenu::Fleet, 1));
    EXPECT_EQ(PressF1(HelpMenu::MultiToneSequence, 1), PressF1(HelpMenu::SingleToneSequence, 1));
    EXPECT_EQ(PressF1(HelpMenu::Eeprom, 3), FirstRowOf("*VERIFICATION"));

    EXPECT_EQ(TopBarHelp, HelpFor(HelpMenu::TopBar));
    EXPECT_EQ(PersonalisationHelp, HelpFor(HelpMenu::Personalisation));
    EXPECT_EQ(ModelHelp, HelpFor(HelpMenu::Model));
    EXPECT_EQ(PressF1(HelpMenu::TopBar, 5), FirstRowOf("*SORTIE"));
}

TEST_F(MenuHelpTest, F1InAMenuShowsTheTopicAndTheMenuTakesTheNextKey) {
    const std::vector<std::string> items = {"Chargement", "Sauvegarde", "Impression"};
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
    menu.Init(
        5, 3, items, [](int) { return true; }, HelpFor(HelpMenu::File), &ui::MainMenuColours);

    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

}  // namespace
}  // namespace tr8::help

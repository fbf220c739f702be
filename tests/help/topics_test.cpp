#include "help/topics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "shell/top_menu.h"

namespace tr8::help {
namespace {

TEST(Topics, EntriesMapToTheirTopics) {
    struct Case {
        HelpMenu menu;
        int entry;
        std::optional<std::string_view> topic;
    };
    const std::vector<Case> cases = {
        {HelpMenu::Scanning, 8, std::nullopt},
        {HelpMenu::Scanning, 0, std::nullopt},
        {HelpMenu::Scanning, -1, std::nullopt},
        // One topic serves several menus.
        {HelpMenu::PttSequence, 1, "*SEQUENCE"},
        {HelpMenu::Scanning, 7, "*REP PERTE OC"},
        {HelpMenu::PowerOn, 4, "*TOUCHE M/A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.menu));
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(TopicOf(c.menu, c.entry), c.topic);
    }
}

bool IsTopicName(std::string_view name) {
    if (name.size() < 2 || name.size() > MaxTopicLength || name.front() != '*') return false;
    if (name[1] == ' ' || name.back() == ' ') return false;
    for (const char c : name.substr(1)) {
        const bool allowed =
            (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '/' || c == '_';
        if (!allowed) return false;
    }
    return name.find("  ") == std::string_view::npos;
}

TEST(Topics, EveryMenuHasTopicsAndEveryNameIsATopicLine) {
    EXPECT_TRUE(IsTopicName(PreliminaryTopic));
    for (const HelpMenu menu : AllHelpMenus()) {
        SCOPED_TRACE(static_cast<int>(menu));
        const MenuTopics topics = TopicsOf(menu);
        ASSERT_FALSE(topics.entries.empty());
        EXPECT_TRUE(TopicOf(menu, 1).has_value());
        for (const auto name : topics.entries) {
            if (!name.empty()) {
                EXPECT_TRUE(IsTopicName(name)) << name;
            }
        }
    }
    const auto entryTopics = shell::AllMenuTopics();
    EXPECT_FALSE(entryTopics.empty());
    for (const auto name : entryTopics) EXPECT_TRUE(IsTopicName(name)) << name;
}

}  // namespace
}  // namespace tr8::help

/*
 * Pins the topic names that the menus hand to the help. The first test compares some menus with
 * lists written out here, in the order of their entries; the second puts every name the shell
 * collects through IsTopicName, which states the form a name must have.
 */
#include "help/topics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editors/channels/channel_editor.h"
#include "help/help_file.h"
#include "screens/eeprom_menu.h"
#include "screens/file_menu.h"
#include "shell/top_menu.h"

namespace tr8::help {
namespace {

TEST(Topics, EachMenuListsTheTopicsOfItsEntriesInOrder) {
    using Topics = std::vector<std::string_view>;
    EXPECT_EQ(shell::TopMenuTopics(),
              (Topics{"*PERSONNALISATION", "*FICHIER", "*EEPROM", "*OPTION", "*SORTIE"}));
    EXPECT_EQ(screens::FileMenu::Topics(),
              (Topics{"*CHARGEMENT", "*SAUVEGARDE", "*IMPRESSION", "*SELECTION"}));
    EXPECT_EQ(screens::EepromMenuTopics(),
              (Topics{"*PROGRAMMATION", "*LECTURE", "*VERIFICATION", "*PROGRAMMATION SURE"}));
    // "Canal suivant" has no topic: the channel menu lists five for its six entries.
    const Topics channels = editors::channels::ChannelMenuTopics();
    // The list starts with four topics that are not compared here. The size is asserted first
    // because begin() + 4 below relies on it.
    ASSERT_EQ(channels.size(), 4u + 5u);
    EXPECT_EQ(Topics(channels.begin() + 4, channels.end()),
              (Topics{"*FREQUENCE", "*FREQUENCE", "*CTCSS", "*CTCSS", "*SUPPRESSION"}));
}

// "*TR/TRX" passes; "*tr" fails on its small letter, "*" alone on its length, and "*A  B" on the
// double space looked for at the end.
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
    const auto entryTopics = shell::AllMenuTopics();
    EXPECT_FALSE(entryTopics.empty());
    for (const auto name : entryTopics) EXPECT_TRUE(IsTopicName(name)) << name;
}

}  // namespace
}  // namespace tr8::help

#include "help/topics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "shell/top_menu.h"

namespace tr8::help {
namespace {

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

// What a locale name asks of the screens' character set, and the terminal's answer to where its
// cursor stands.

#include "terminal/screen_locale.h"

#include <gtest/gtest.h>

namespace tr8::terminal {
namespace {

TEST(ScreenLocale, ALocaleNameAsksForNoneUtf8OrAnotherCharacterSet) {
    const struct {
        const char* name;
        LocaleRequest request;
    } cases[] = {
        {"", LocaleRequest::None},
        {"C", LocaleRequest::None},
        {"POSIX", LocaleRequest::None},
        {"fr_FR.UTF-8", LocaleRequest::Utf8},
        {"de_DE.utf8", LocaleRequest::Utf8},
        {"C.UTF-8", LocaleRequest::Utf8},
        {"fr_FR.UTF-8@euro", LocaleRequest::Utf8},
        {"fr_FR", LocaleRequest::Other},
        {"fr_FR.ISO-8859-15@euro", LocaleRequest::Other},
        {"C.UTF-16", LocaleRequest::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(WhatLocaleAsks(c.name), c.request) << c.name;
}

TEST(ScreenLocale, ACursorReportIsTakenOutOfWhatWasTyped) {
    const struct {
        std::string bytes;
        std::optional<int> column;
        std::string left;
    } cases[] = {
        {"\x1b[12;2R", 2, ""},
        {"\x1b[1;3R", 3, ""},
        {"ab\x1b[5;2Rc", 2, "abc"},              // keys typed before and after stay, in order
        {"\x1b[A\x1b[7;2R", 2, "\x1b[A"},        // an arrow key is no report
        {"\x1b[7;2", std::nullopt, "\x1b[7;2"},  // not complete yet
        {"\x1b[;2R", std::nullopt, "\x1b[;2R"},
        {"x", std::nullopt, "x"},
    };
    for (const auto& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(TakeCursorReport(bytes), c.column) << testing::PrintToString(c.bytes);
        EXPECT_EQ(bytes, c.left) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
}  // namespace tr8::terminal

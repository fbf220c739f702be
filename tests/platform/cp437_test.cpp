#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system_text.h"

using namespace tr8::platform;
using namespace tr8::platform::literals;

TEST(Cp437, LiteralsBecomeOneByteACharacter) {
    static_assert("Entrée"_cp.size() == 6);
    EXPECT_EQ("Entrée"_cp,
              "Entr\x82"
              "e");
    EXPECT_EQ("Sélectif"_cp, "S\x82lectif");
    EXPECT_EQ("prête"_cp, "pr\x88te");
    EXPECT_EQ("╔═╗"_cp, "\xC9\xCD\xBB");
    EXPECT_EQ("°"_cp, "\xF8");
    // Highlight marks are control bytes and pass through unchanged.
    constexpr auto marked =
        "\x00"
        "Esc\x01: fin"_cp;
    EXPECT_EQ(marked.size(), 10u);
    EXPECT_EQ(marked[0], '\0');
}

TEST(Cp437, EveryHighByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 0x20; b < 0x100; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437, UnknownAndMalformedUtf8BecomesQuestionMark) {
    EXPECT_EQ(Utf8ToCp437("a\xE2\x82\xAC"
                          "b"),
              "a?b");                       // euro sign
    EXPECT_EQ(Utf8ToCp437("a\xC3"), "a?");  // cut sequence
    EXPECT_EQ(Utf8ToCp437("\xFF"
                          "x"),
              "?x");
}

TEST(SystemText, ErrorsAreFrenchAndControlBytesAreShownAsQuestionMarks) {
    EXPECT_EQ(SystemErrorText(ENOSPC), "disque plein");
    // Errors a save meets on Linux that once showed as "erreur système 40" and "... 18".
    EXPECT_EQ(SystemErrorText(ELOOP), "trop de liens symboliques");
    EXPECT_EQ(SystemErrorText(EXDEV), "pas sur le m\x88me support");
    EXPECT_EQ(SystemErrorText(EISDIR), "c'est un r\x82pertoire");
    EXPECT_EQ(SystemErrorText(std::make_error_code(std::errc::permission_denied)),
              "acc\x8As refus\x82");
    EXPECT_EQ(SystemErrorText(4095), "erreur syst\x8Ame 4095");
    EXPECT_EQ(WithoutControlBytes("a\x1b[2Jb\nc\x7f\x82"), "a?[2Jb?c?\x82");
    EXPECT_EQ(ShownName("\x07r\xC3\xA9p"), "?r\x82p");
}

TEST(SystemText, MessageStreamKeepsOnlyTheLineFeedsThatEndMessages) {
    std::ostringstream terminal;
    MessageStream messages(terminal);
    messages << "tr8: " << std::string("a\x1b]0;x\x07\tb") << ':' << 12 << '\x1b' << '\n';
    messages << "tr8: deux\nlignes\r\n" << std::flush;
    EXPECT_EQ(terminal.str(), "tr8: a?]0;x??b:12?\ntr8: deux\nlignes?\n");
}

TEST(SystemText, TextFromOutsideIsShownAsValidUtf8WithoutControls) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"Fréq. émission €", "Fréq. émission €"},
        {"a\x1b[2Jb\x7f", "a?[2Jb?"},
        {"c1\xC2\x9B"
         "31m",
         "c1?31m"},  // CSI as a C1 control
        {"r\xE2\x80\xAE"
         "evo",
         "r?evo"},             // right-to-left override
        {"x\xFF\xC3", "x??"},  // bytes that are no UTF-8
        {"\xC0\x80"
         "z\xED\xA0\x80",
         "?z?"},                                 // overlong NUL, surrogate
        {"ok \xEF\xBF\xBD", "ok \xEF\xBF\xBD"},  // a replacement character stays
        {"a\xF8\x90\x80\x80"
         "b",
         "a?b"},  // a lead byte UTF-8 does not have, however the bytes after it look
    };
    for (const Case& c : cases) EXPECT_EQ(WithoutControlCharacters(c.text), c.shown) << c.text;
}

TEST(Cp437, WellFormedUtf8IsToldFromEveryBrokenForm) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"Fréq. € \xF0\x9F\x93\xBB", true},
        {"\xEF\xBF\xBD", true},       // a replacement character in the text
        {"caf\xE9", false},           // cp1252
        {"\xC3", false},              // cut
        {"\xC0\x80", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF8\x90\x80\x80", false},  // no such lead byte
    };
    for (const auto& [text, wellFormed] : cases) EXPECT_EQ(IsUtf8(text), wellFormed) << text;
}

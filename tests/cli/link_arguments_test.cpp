/*
 * Checks how the command lines of the link commands become one parsed record. The first test walks
 * the option tables and hands ready-made arguments to FromArguments. The others send raw words
 * through ParseLinkArguments, which yields either the record or a refusal text, and compare fields
 * or text.
 */
#include "cli/link_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands.h"

namespace tr8::cli {
namespace {

// An option added to a table of these commands without a field would be lost, or throw at the
// first use: each one, given with a value of its kind, lands somewhere.
TEST(LinkArguments, EveryOptionOfTheLinkCommandsHasItsField) {
    for (const char* name : {"program", "read", "verify"}) {
        for (const OptionSpec& option : FindCommand(name)->options) {
            Arguments arguments;
            arguments.positionals = {"F.TR8"};
            // A flag gets no value, a numeric option its own lower bound so that it is in range,
            // and any other a single character, which also fits the one-character separator.
            const std::string value = option.valueName.empty() ? ""
                                      : option.max > 0         ? std::to_string(option.min)
                                                               : ";";
            arguments.options.emplace_back(option.name, value);
            EXPECT_NO_THROW((void)FromArguments(arguments)) << name << " " << option.name;
        }
    }
}

TEST(LinkArguments, ReadsEachOptionIntoItsField) {
    const std::vector<std::string> args = {
        "F.TR8",  "--port",    "/dev/ttyUSB0",       "--port",       "rfc2217://bench:3001",
        "--wait", "5",         "--repeat",           "--sep",        ";",
        "--log",  "serie.csv", "--keep-radio-words", "--backup-dir", "gardes"};
    const auto parsed = ParseLinkArguments("program", args);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->file, "F.TR8");
    EXPECT_EQ(parsed->ports, (std::vector<std::string>{"/dev/ttyUSB0", "rfc2217://bench:3001"}));
    // With several --port options, port holds the first and ports keeps them all in the order
    // given.
    EXPECT_EQ(parsed->port, "/dev/ttyUSB0");
    EXPECT_EQ(parsed->waitSeconds, 5);
    EXPECT_TRUE(parsed->repeat);
    EXPECT_EQ(parsed->separator, ';');
    EXPECT_EQ(parsed->log, "serie.csv");
    EXPECT_TRUE(parsed->keepRadioWords);
    // No --read-first is in the list, so another option given here has to set this field.
    EXPECT_TRUE(parsed->readFirst);  // implied
    EXPECT_EQ(parsed->backupDir, "gardes");
    EXPECT_FALSE(parsed->force || parsed->confirm || parsed->askSerial || parsed->allPorts);

    // Nothing given: the defaults.
    const auto plain = ParseLinkArguments("verify", std::vector<std::string>{"F.TR8"});
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->port || plain->waitSeconds || plain->log);
    EXPECT_EQ(plain->separator, ',');
    EXPECT_EQ(plain->words, config::kSentWords);
}

TEST(LinkArguments, RefusesTheOptionsOfARunWithoutRepeat) {
    struct Case {
        std::vector<std::string> args;
        std::string refusal;  // empty: accepted
    };
    // The second case also gives --reports, yet the refusal expected names --confirm.
    const Case cases[] = {
        {{"F.TR8", "--log", "j.csv"}, "--log ne va qu'avec --repeat"},
        {{"F.TR8", "--reports", "r", "--confirm"}, "--confirm ne va qu'avec --repeat"},
        {{"F.TR8", "--sep", ";"}, "--sep ne va qu'avec --repeat"},
        {{"F.TR8", "--ask-serial", "--repeat"}, ""},
        {{"F.TR8", "--force"}, ""},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseLinkArguments("program", c.args);
        // Success becomes an empty string, so one comparison covers both outcomes. The label reads
        // args[1], so each case needs an option after the file.
        EXPECT_EQ(parsed ? std::string() : parsed.error(), c.refusal) << c.args[1];
    }
}

}  // namespace
}  // namespace tr8::cli

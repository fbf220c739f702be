/*
 * Checks the rules that keep the tone sequences, the call train and the tone features consistent
 * when an editor changes them. The tests call the rule functions on start-up tables and then read
 * the tables back, because one change also moves dependent data: the digits set the digit count
 * and clear variable flags, and the flags set the width and mandatory mark of the display symbol.
 * Places count from 1 in the sequences and in the call train, and 'F' marks an empty tone place.
 */
#include "editors/selcall/tone_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "config/working_tables.h"

namespace tr8::editors::selcall {
namespace {

using config::kCallSequence;
using config::kCallSymbol;
using config::kIdentitySequence;
using config::kRelaySequence;
using config::kRelaySymbol;

// Skips element 0, which is not a tone place, so the tones "12A" come back as "12AFFF".
std::string Digits(const config::ToneSequence& seq) {
    return std::string(seq.digits.begin() + 1, seq.digits.end());
}

// Gives one character per tone place, starting at place 1: variable tones at places 1 to 3 read
// "111000".
std::string Variables(const config::ToneSequence& seq) {
    std::string flags;
    for (int i = 1; i <= config::kToneTotal; ++i) flags += seq.variable[i] ? '1' : '0';
    return flags;
}

class ToneRulesTest : public ::testing::Test {
  protected:
    // Selective calling has to be present here, because the code symbols have width 0 without it
    // and the width checks below would tell nothing.
    ToneRulesTest() { tables.selCallPresent = true; }
    config::WorkingTables tables = config::StartupTables();
};

TEST_F(ToneRulesTest, ShorterTonesClearThePlacesAfterThemAndTheirVariableFlags) {
    SetTones(tables, kCallSequence, "12A");
    // A reference, so the later checks see each change made to the tables without fetching the
    // sequence again.
    const auto& call = tables.sequences[kCallSequence];
    EXPECT_EQ(Digits(call), "12AFFF");
    EXPECT_EQ(call.digitCount, 3);

    constexpr std::array<bool, 6> allVariable{true, true, true, true, true, true};
    // Six answers for three tones: the flags of the empty places 4 to 6 must stay off, or the
    // symbol would be 6 wide instead of 3.
    SetVariableTones(tables, kCallSequence, allVariable);
    EXPECT_EQ(Variables(call), "111000");  // only the tones there are
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 3);
    EXPECT_TRUE(tables.displaySymbols[kCallSymbol].mandatory);

    // No new answers are given here. Dropping tones 2 and 3 must clear their flags by itself and
    // bring the symbol's width from 3 down to 1.
    SetTones(tables, kCallSequence, "7");
    EXPECT_EQ(Digits(call), "7FFFFF");
    EXPECT_EQ(call.digitCount, 1);
    EXPECT_EQ(Variables(call), "100000");
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 1);

    // With no tone left nothing is variable, so the symbol loses its width and is no longer
    // mandatory.
    SetTones(tables, kCallSequence, "");
    EXPECT_EQ(Digits(call), "FFFFFF");
    EXPECT_EQ(call.digitCount, 0);
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 0);
    EXPECT_FALSE(tables.displaySymbols[kCallSymbol].mandatory);
}

TEST_F(ToneRulesTest, EachCodeSymbolFollowsItsOwnSequenceOnly) {
    // Places 1 and 3 are variable, so a symbol that follows a sequence with these flags is 2 wide.
    constexpr std::array<bool, 6> variable{true, false, true, false, false, false};
    SetTones(tables, kRelaySequence, "123");
    SetVariableTones(tables, kRelaySequence, variable);
    EXPECT_EQ(tables.displaySymbols[kRelaySymbol].width, 2);
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 0);

    // The identity has no symbol: changing it moves neither code.
    SetTones(tables, kIdentitySequence, "456789");
    // The same flags on the identity would also count 2, but they must not reach the call symbol,
    // which stays at 0.
    SetVariableTones(tables, kIdentitySequence, variable);
    EXPECT_EQ(tables.displaySymbols[kRelaySymbol].width, 2);
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 0);

    // Answers replace the flags; fewer answers than tones leave the rest fixed.
    SetVariableTones(tables, kRelaySequence, std::array<bool, 1>{false});
    EXPECT_EQ(Variables(tables.sequences[kRelaySequence]), "000000");
    EXPECT_EQ(tables.displaySymbols[kRelaySymbol].width, 0);
}

TEST_F(ToneRulesTest, SingleToneModeStartsEmptyInCcirAndIsKeptWhenChosenAgain) {
    auto& relay = tables.sequences[kRelaySequence];
    SetTones(tables, kRelaySequence, "1234");
    // Written directly into the sequence, so that the switch to single-tone mode has a tone system
    // and a variable flag to reset.
    relay.toneSystem = 2;
    relay.variable[1] = true;

    // Entering the mode from multi-tone drops the four tones and sets the tone system back to 0.
    UseSingleTone(tables);
    EXPECT_TRUE(relay.monoTone);
    EXPECT_EQ(Digits(relay), "FFFFFF");
    EXPECT_EQ(relay.digitCount, 0);
    EXPECT_EQ(relay.toneSystem, 0);
    EXPECT_EQ(tables.displaySymbols[kRelaySymbol].width, 0);

    SetTones(tables, kRelaySequence, "3");
    // The mode is already on, so this second choice must not run the reset again and lose the tone
    // "3".
    UseSingleTone(tables);
    EXPECT_EQ(Digits(relay), "3FFFFF");

    // Back to multi-tone mode: the tone stays.
    UseMultiTone(tables);
    EXPECT_FALSE(relay.monoTone);
    EXPECT_EQ(Digits(relay), "3FFFFF");
    EXPECT_EQ(relay.digitCount, 1);
}

TEST_F(ToneRulesTest, CallTrainTakesTheDigitsInOrder) {
    struct Case {
        const char* text;
        std::array<std::uint8_t, 3> train;
    };
    for (const Case& c : {Case{"12", {1, 2, 0}}, Case{"312", {3, 1, 2}}, Case{"3", {3, 0, 0}},
                          Case{"21", {2, 1, 0}}}) {
        // All three places start at 3, so a place the call leaves unwritten shows up: for "3" the
        // places 2 and 3 must be set to 0.
        tables.callTrain = {0, 3, 3, 3};
        EXPECT_TRUE(SetCallTrain(tables, c.text)) << c.text;
        EXPECT_EQ(tables.callTrain[1], c.train[0]) << c.text;
        EXPECT_EQ(tables.callTrain[2], c.train[1]) << c.text;
        EXPECT_EQ(tables.callTrain[3], c.train[2]) << c.text;
    }
    // A refused text must leave the whole train as it was. The list holds an empty text, a
    // repeated digit, a digit above 3, too many digits and a letter. "12a" fails only at its third
    // character, so nothing may be stored before the whole text has been checked.
    tables.callTrain = {0, 2, 1, 0};
    for (const char* bad : {"", "11", "4", "1234", "12a"}) {
        EXPECT_FALSE(SetCallTrain(tables, bad)) << bad;
        EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{0, 2, 1, 0})) << bad;
    }
}

TEST_F(ToneRulesTest, NoEmptiesTheCallTrainAndRemovesTheCodesYesKeepsThem) {
    SetTones(tables, kCallSequence, "12");
    SetVariableTones(tables, kCallSequence, std::array<bool, 2>{true, true});
    tables.callTrain = {0, 2, 1, 0};

    SetSelCallPresent(tables, true);
    EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{0, 2, 1, 0}));
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 2);

    // Two kinds of data part here: the call train is emptied for good, while the code symbol is
    // only hidden and can be worked out again from the sequence.
    SetSelCallPresent(tables, false);
    EXPECT_FALSE(tables.selCallPresent);
    EXPECT_EQ(tables.callTrain, (std::array<std::uint8_t, 4>{}));
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 0);
    EXPECT_FALSE(tables.displaySymbols[kCallSymbol].mandatory);

    // The sequences themselves are kept: "OUI" again brings the code back.
    SetSelCallPresent(tables, true);
    EXPECT_EQ(tables.displaySymbols[kCallSymbol].width, 2);
}

// The tone 'F' stands for no tone. Only then does enabling fill in '1'; a tone already chosen is
// kept.
TEST(ToneFeatureRules, YesGivesToneOneOnlyToAFeatureWithoutTone) {
    config::ToneFeature feature;
    EnableFeature(feature);
    EXPECT_TRUE(feature.present);
    EXPECT_EQ(feature.tone, '1');

    SetFeatureTone(feature, '7');
    EnableFeature(feature);
    EXPECT_EQ(feature.tone, '7');

    // Disabling also forgets the '7', which is why the next enabling starts from '1' again.
    DisableFeature(feature);
    EXPECT_FALSE(feature.present);
    EXPECT_EQ(feature.tone, 'F');
    EnableFeature(feature);
    EXPECT_EQ(feature.tone, '1');
}

}  // namespace
}  // namespace tr8::editors::selcall

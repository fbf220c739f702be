/*
 * Runs the dialogs on a scripted terminal and checks what they draw, what they store and that the
 * screen comes back. A test queues keys and Then checks in the order the dialog should meet them,
 * calls the dialog, which works through that queue while its box is open, and afterwards looks at
 * the value, the sounds and the cells. The script has to be queued before the call, since the
 * dialog returns only once it has its answer. Two sounds are told apart: the bell for a refused
 * key, the alarm for a complete entry that is refused.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless_terminal.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace tr8::ui {
namespace {

using test::Trimmed;

// An empty text reads as 0 and leading zeros change nothing. Results go past 255 without wrapping,
// so a caller that stores a byte has to check the number first.
TEST(DecimalValue, ReadsDigitsAsAnUnsignedNumber) {
    EXPECT_EQ(DecimalValue(""), 0);
    EXPECT_EQ(DecimalValue("0"), 0);
    EXPECT_EQ(DecimalValue("007"), 7);
    EXPECT_EQ(DecimalValue("256"), 256);
    EXPECT_EQ(DecimalValue("999"), 999);
}

// The good texts are the whole set: 3 single digits, 6 ordered pairs and 6 orders of all three, 15
// in total. The bad ones cover the empty text, digits outside 1 to 3, repeats, a fourth digit and
// a letter.
TEST(CallTrain, OnlyDifferentSequenceNumbersInAnyOrder) {
    for (const char* good : {"1", "2", "3", "12", "13", "21", "23", "31", "32", "123", "132", "213",
                             "231", "312", "321"}) {
        EXPECT_TRUE(IsCallTrain(good)) << good;
    }
    for (const char* bad : {"", "0", "4", "11", "22", "33", "112", "121", "333", "1234", "12a"}) {
        EXPECT_FALSE(IsCallTrain(bad)) << bad;
    }
}

// Screen tests of the dialogs on the headless terminal.

using namespace platform::literals;

constexpr std::uint8_t kBox = 0x70;  // light grey, black text
// The high half of an attribute is the background, the low half the text: 0x1E is yellow on blue,
// 0x1B light cyan on blue.
constexpr std::uint8_t kHintNormal = 0x1E;
constexpr std::uint8_t kHintHighlight = 0x1B;

class DialogTest : public test::HeadlessTest {
  protected:
    // Complete alarms sounded so far (each is five high and five low notes).
    int Alarms() const {
        // Counting the 782 Hz notes is enough, as an alarm has five of them: 10 such notes are 2
        // alarms, and the integer division drops an alarm cut short.
        const auto& tones = term.Tones();
        return static_cast<int>(std::count_if(tones.begin(), tones.end(),
                                              [](const auto& t) { return t.hz == 782; })) /
               5;
    }
    // `before` has to be copied after FillWithPattern and before the dialog call. The last check
    // catches a dialog that returned too early and left part of its script unused.
    void ExpectScreenAsBefore(const terminal::ScreenBuffer& before) {
        EXPECT_EQ(term.Cells(), before) << term.Dump();
        EXPECT_FALSE(term.CursorVisible());
        EXPECT_TRUE(term.ScriptFinished());
    }
};

TEST_F(DialogTest, EnterNumberShowsItsBoxAndHintAndPutsTheScreenBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    std::uint8_t value = 42;
    // Runs when the dialog has used up what was queued before it and waits for a key, so the box
    // is still open. The Esc queued below comes after it.
    term.Then([&] {
        // Interior columns 10 .. 10 + 15 + 8 on row 7.
        EXPECT_EQ(term.Text(9, 6, 26), "┌────────────────────────┐");
        EXPECT_EQ(term.Text(9, 7, 26), "│Numéro de canal :       │");
        EXPECT_EQ(term.Text(9, 8, 26), "└────────────────────────┘");
        EXPECT_EQ(term.AttributeAt(9, 6), kBox);
        EXPECT_EQ(term.AttributeAt(20, 7), kBox);
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "               Esc: menu précédent Entrez un nombre entre 1 & 99");
        // Columns count from 1: the 15 blanks put Esc on 16 to 18 and its colon on 19, which
        // already has the normal colour.
        EXPECT_EQ(term.AttributeAt(16, 25), kHintHighlight);  // E of Esc
        EXPECT_EQ(term.AttributeAt(19, 25), kHintNormal);
        EXPECT_EQ(term.AttributeAt(36, 25), kHintHighlight);  // E of Entrez
        EXPECT_EQ(term.AttributeAt(37, 25), kHintNormal);
        EXPECT_EQ(term.AttributeAt(59, 25), kHintHighlight);  // 1
        EXPECT_EQ(term.AttributeAt(61, 25), kHintNormal);     // &
        EXPECT_EQ(term.AttributeAt(63, 25), kHintHighlight);  // 99
        EXPECT_EQ(term.AttributeAt(64, 25), kHintHighlight);
        EXPECT_TRUE(term.CursorVisible());
        // The field follows the 15 characters of the title and the 3 of " : ", so it starts at 10
        // + 15 + 3 = 28.
        EXPECT_EQ(term.CursorColumn(), 28);
        EXPECT_EQ(term.CursorRow(), 7);
    });
    term.TypeKeys("{Esc}");
    EnterNumber(10, 5, "Numéro de canal"_cp, "1", "99", value);
    EXPECT_EQ(value, 42);
    ExpectScreenAsBefore(before);
}

TEST_F(DialogTest, EnterNumberRefusesOutOfBoundsWithTheAlarmAndAFreshField) {
    term.FillWithPattern();
    const auto before = term.Cells();
    std::uint8_t value = 42;
    // 0 is below the minimum of 1. It needs Enter to be judged, because one digit does not fill
    // the two-digit field.
    term.TypeKeys("0{Enter}");
    term.Then([&] {
        EXPECT_EQ(Alarms(), 1);
        EXPECT_EQ(term.Text(10, 7, 24), "Numéro de canal :       ");
        EXPECT_EQ(term.CursorColumn(), 28);
    });
    term.TypeKeys("7{Enter}");
    EnterNumber(10, 5, "Numéro de canal"_cp, "1", "99", value);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(Alarms(), 1);
    ExpectScreenAsBefore(before);
}

// The box and the hint both write on row 25 here. Putting them back must give the cells from
// before both, not the hint that lay under the frame or the frame that lay over the hint.
TEST_F(DialogTest, ABoxWhoseFrameReachesTheHintRowIsPutBackWhole) {
    term.FillWithPattern();
    const auto before = term.Cells();
    std::uint8_t value = 4;
    // Interior on row 24: the bottom of the frame lies on the hint row.
    term.TypeKeys("12");
    EnterNumber(10, 22, "Numéro de canal"_cp, "1", "99", value);
    EXPECT_EQ(value, 12);
    ExpectScreenAsBefore(before);
}

TEST_F(DialogTest, EnterNumberCases) {
    struct Case {
        const char* minText;
        const char* maxText;
        const char* keys;
        int value;
        int alarms;
    };
    // The field is as wide as the maximum's text. With "3837" the 38 fills it, is above 37 and
    // sounds the alarm; the 37 then fills the fresh field and is taken, all without Enter.
    const Case cases[] = {
        {"1", "99", "99", 99, 0},              // a full field ends without Enter
        {"1", "99", "7{Enter}", 7, 0},         //
        {"1", "99", "{Esc}", 200, 0},          // unchanged
        {"1", "99", "{Enter}", 200, 0},        // empty: unchanged, no alarm
        {"0", "37", "3837", 37, 1},            //
        {"0", "37", "0{Enter}", 0, 0},         //
        {"2", "99", "1{Enter}{Esc}", 200, 1},  //
    };
    for (const Case& c : cases) {
        // A terminal for each case, so that tones and unused keys of one case are not counted in
        // the next.
        test::HeadlessTerminal fresh;
        fresh.TypeKeys(c.keys);
        // 200 lies above every maximum in the table, so finding it afterwards proves that nothing
        // was stored.
        std::uint8_t value = 200;
        EnterNumber(10, 5, "Nouveau numéro"_cp, c.minText, c.maxText, value);
        const auto& tones = fresh.Tones();
        const auto alarms =
            std::count_if(tones.begin(), tones.end(), [](const auto& t) { return t.hz == 782; }) /
            5;
        EXPECT_EQ(value, c.value) << c.keys;
        EXPECT_EQ(alarms, c.alarms) << c.keys;
        EXPECT_TRUE(fresh.ScriptFinished()) << c.keys;
    }
}

// 300 is within the bounds 0 to 999 but would become 300 - 256 = 44 in a byte. It has to be
// refused with the alarm like a number out of bounds, and Esc then leaves the old 1.
TEST_F(DialogTest, EnterNumberRefusesANumberThatDoesNotFitItsByte) {
    std::uint8_t value = 1;
    term.TypeKeys("300{Esc}");
    EnterNumber(10, 5, "Nombre", "0", "999", value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Alarms(), 1);
}

TEST_F(DialogTest, EnterValueShowsTheUnitFiveColumnsRightOfTheField) {
    term.FillWithPattern();
    const auto before = term.Cells();
    std::uint8_t value = 9;
    term.Then([&] {
        // "Nouvelle durée du blanc: " is 25 characters: the field starts at column 35.
        EXPECT_EQ(term.Text(10, 7, 37), "Nouvelle durée du blanc:      * 10 ms");
        EXPECT_EQ(term.Text(9, 6, 1), "┌");
        EXPECT_EQ(term.Text(49, 6, 1), "┐");  // interior 10 .. 10 + 14 + 24
        EXPECT_EQ(term.CursorColumn(), 35);
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "              Esc: menu précédent Entrez un nombre entre 0 et 255");
    });
    // 256 fills the three-digit field and is judged without Enter; it is one above the maximum, so
    // the alarm sounds and the dialog asks again.
    term.TypeKeys("256");
    // The fresh field is blank, and the unit must still stand five columns after its start, at 35
    // + 5 = 40.
    term.Then([&] { EXPECT_EQ(term.Text(35, 7, 12), "     * 10 ms"); });
    term.TypeKeys("255");
    EnterValue(10, 5, "durée du blanc"_cp, false, "0", "255", 0, 255, value);
    EXPECT_EQ(value, 255);
    EXPECT_EQ(Alarms(), 1);
    ExpectScreenAsBefore(before);
}

TEST_F(DialogTest, EnterValueInSecondsKeepsToMinAndMax) {
    std::uint8_t value = 3;
    term.Then([&] { EXPECT_EQ(term.Text(10, 7, 35), "Nouvelle Durée de la tempo.:      s"); });
    // The text bounds give the hint and the width of the field, the numbers decide. 16 fills the
    // two digits and is above 15; 0 agrees with the text "0" but is below the minimum of 1. That
    // makes two alarms, and Esc keeps the 3.
    term.TypeKeys("160{Enter}{Esc}");
    EnterValue(10, 5, "Durée de la tempo."_cp, true, "0", "15", 1, 15, value);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Alarms(), 2);
}

TEST_F(DialogTest, EnterToneDigitTakesTheFirstDigitRaisedAndRefusesFUnlessAllowed) {
    term.FillWithPattern();
    const auto before = term.Cells();
    char tone = '3';
    term.Then([&] {
        EXPECT_EQ(term.Text(14, 6, 1), "┌");  // interior from x + 5
        EXPECT_EQ(term.Text(15, 7, 14), "Nouveau ton : ");
        EXPECT_EQ(term.Text(36, 6, 1), "┐");
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "               Esc: menu précédent Entrez la tonalité entre 0 & E");
    });
    // Two bells: f is refused because F is not allowed here, and Enter because nothing was typed.
    // The e is raised to E and ends the dialog without Enter.
    term.TypeKeys("f{Enter}e");
    EnterToneDigit(10, 5, false, tone);
    EXPECT_EQ(tone, 'E');
    EXPECT_EQ(term.Bells(), 2);
    ExpectScreenAsBefore(before);

    term.TypeKeys("f");
    EnterToneDigit(10, 5, true, tone);
    EXPECT_EQ(tone, 'F');
    term.TypeKeys("{Esc}");
    EnterToneDigit(10, 5, true, tone);
    EXPECT_EQ(tone, 'F');
}

// Unlike EnterToneDigit, where Esc keeps the old tone, the old tone is lost here. The 5 is not
// taken, so Enter finds an empty field and gives the blank too; the 4 is taken and ends the dialog
// at once.
TEST_F(DialogTest, EnterToneStoresABlankOnEsc) {
    char tone = '2';
    term.TypeKeys("5{Enter}");
    EnterTone(10, 5, tone);
    EXPECT_EQ(tone, ' ');
    term.TypeKeys("4");
    EnterTone(10, 5, tone);
    EXPECT_EQ(tone, '4');
    term.TypeKeys("{Esc}");
    EnterTone(10, 5, tone);
    EXPECT_EQ(tone, ' ');
}

TEST_F(DialogTest, EnterSequenceRaisesLettersAndGivesTheEmptyTextOnEsc) {
    std::string sequence = "old";
    term.Then([&] {
        EXPECT_EQ(term.Text(4, 6, 1), "┌");  // interior from x - 5
        EXPECT_EQ(term.Text(5, 7, 20), "Nouvelle séquence : ");
        EXPECT_EQ(term.Text(38, 6, 1), "┐");
    });
    term.TypeKeys("1a2{Enter}");
    EnterSequence(10, 5, sequence);
    EXPECT_EQ(sequence, "1A2");
    // f and F are refused with a bell each. The six digits 0 to 5 make the whole sequence without
    // Enter, and the 6 typed after them is not part of it.
    term.TypeKeys("fF0123456");
    EnterSequence(10, 5, sequence);
    EXPECT_EQ(sequence, "012345");
    EXPECT_EQ(term.Bells(), 2);
    // Esc drops the 12 just typed and the stored 012345 as well, where EnterNumber would have kept
    // the old value.
    term.TypeKeys("12{Esc}");
    EnterSequence(10, 5, sequence);
    EXPECT_EQ(sequence, "");
}

TEST_F(DialogTest, EnterCallTrainAcceptsDifferentSequenceNumbersOnly) {
    bool given = true;
    std::string train = "12";
    term.Then([&] {
        EXPECT_EQ(term.Text(10, 7, 24), "Nouveau train d'appel : ");
        EXPECT_EQ(term.Text(47, 6, 1), "┐");  // interior 10 .. 46
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "            Esc: menu précédent Entrez au max 3 numéros de séquences");
    });
    term.TypeKeys("312");
    EnterCallTrain(10, 5, given, train);
    EXPECT_TRUE(given);
    EXPECT_EQ(train, "312");

    // 11 repeats a number, so Enter sounds the alarm and empties the field. The same happens to
    // 22, and 231 then fills the three places and ends the dialog.
    term.TypeKeys("11{Enter}4");
    // The alarm for 11 is made of tones and does not count as a bell, so the one bell belongs to
    // the 4.
    term.Then([&] { EXPECT_EQ(term.Bells(), 1); });  // 4 cannot be typed
    term.TypeKeys("22{Enter}231");
    EnterCallTrain(10, 5, given, train);
    EXPECT_EQ(Alarms(), 2);
    EXPECT_TRUE(given);
    EXPECT_EQ(train, "231");

    term.TypeKeys("{Esc}");
    EnterCallTrain(10, 5, given, train);
    // Esc clears only the flag. The train still holds its old text, so `given` has to be looked at
    // before `train`.
    EXPECT_FALSE(given);
    EXPECT_EQ(train, "231");
}

TEST_F(DialogTest, EnterDurationsEscOnTheFirstGoesOnToTheSecond) {
    term.FillWithPattern();
    const auto before = term.Cells();
    std::array<bool, 6> given;
    // Filled with true so that the flags of durations not asked for are seen to be cleared.
    given.fill(true);
    std::array<std::uint8_t, 6> durations{7, 8, 9, 9, 9, 9};
    term.Then([&] {
        EXPECT_EQ(term.Text(6, 6, 1), "┌");  // interior x - 3 .. x + 44
        EXPECT_EQ(term.Text(55, 6, 1), "┐");
        EXPECT_EQ(term.Text(7, 7, 38), "Nouvelle durée du ton 1 :      * 10 ms");
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "               Esc: durée suivante Entrez un nombre entre 1 & 255");
    });
    term.TypeKeys("{Esc}");
    term.Then([&] {
        EXPECT_EQ(term.Text(7, 7, 45), "Nouvelle durée des autres tons :      * 10 ms");
        EXPECT_EQ(Trimmed(term.Row(25)),
                  "               Esc: menu précédent Entrez un nombre entre 1 & 15");
    });
    // The second field has two digits, from its maximum of 15: 16 fills it and is refused with the
    // alarm, then 5 and Enter are taken.
    term.TypeKeys("165{Enter}");
    EnterDurations(10, 5, 2, {1, 255}, {1, 15}, given, durations);
    EXPECT_EQ(given, (std::array<bool, 6>{false, true, false, false, false, false}));
    // The first duration keeps its 7 although its flag is now false, and the four not asked for
    // keep their 9. Only the flags tell which durations count.
    EXPECT_EQ(durations, (std::array<std::uint8_t, 6>{7, 5, 9, 9, 9, 9}));
    EXPECT_EQ(Alarms(), 1);
    ExpectScreenAsBefore(before);
}

TEST_F(DialogTest, EnterDurationsAsksAsManyAsTheTonesNeed) {
    std::array<bool, 6> given;
    given.fill(true);
    std::array<std::uint8_t, 6> durations{};
    // With no tones no key may be read: none is queued, and a wait for one would end the test. The
    // flags are cleared all the same.
    EnterDurations(10, 5, 0, {1, 255}, {1, 15}, given, durations);
    EXPECT_EQ(given, (std::array<bool, 6>{}));

    term.TypeKeys("255");
    EnterDurations(10, 5, 1, {1, 255}, {1, 15}, given, durations);
    EXPECT_EQ(given, (std::array<bool, 6>{true, false, false, false, false, false}));
    EXPECT_EQ(durations[0], 255);
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(DialogTest, ChooseYesNoAnswers) {
    struct Case {
        const char* keys;
        std::uint8_t answer;
    };
    // Enter alone gives yes, as the first item is the current one. Two steps down wrap round the
    // two items to the same place. The x matches no item and is passed over, and n or O answers
    // without Enter.
    for (const Case& c : {Case{"{Esc}", kNoAnswer}, Case{"n", kNo}, Case{"{Enter}", kYes},
                          Case{"{Down}{Down}{Enter}", kYes}, Case{"xO", kYes}}) {
        term.FillWithPattern();
        const auto before = term.Cells();
        term.TypeKeys(c.keys);
        EXPECT_EQ(ChooseYesNo(30, 8), c.answer) << c.keys;
        EXPECT_EQ(term.Cells(), before) << c.keys;
    }
    term.Then([&] {
        EXPECT_EQ(term.Text(29, 7, 5), "┌───┐");
        EXPECT_EQ(term.Text(29, 8, 6), "│OUI│░");
        EXPECT_EQ(term.AttributeAt(30, 8), 0x5E);  // current item
        EXPECT_EQ(term.AttributeAt(30, 9), 0x2B);  // first letter on green
        EXPECT_EQ(term.AttributeAt(31, 9), 0x2E);
    });
    term.TypeKeys("{Esc}");
    ChooseYesNo(30, 8);
}

// No answer is stored over true and over false, since writing a fixed value instead of leaving the
// flag alone would pass one of the two.
TEST(YesNo, StoreAndText) {
    bool flag = false;
    StoreYesNo(kYes, flag);
    EXPECT_TRUE(flag);
    StoreYesNo(kNoAnswer, flag);
    EXPECT_TRUE(flag);
    StoreYesNo(kNo, flag);
    EXPECT_FALSE(flag);
    StoreYesNo(kNoAnswer, flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(YesNoText(true), "oui");
    EXPECT_EQ(YesNoText(false), "non");
}

// There is no way out without an answer: Esc does nothing and makes no sound, while Enter and x
// give the two bells. The answer is echoed as a capital at the cursor, so the caller places the
// cursor first.
TEST_F(DialogTest, AskYesNoIgnoresEscBeepsOnEnterAndEchoesTheAnswer) {
    terminal::GotoXY(5, 3);
    term.TypeKeys("{Esc}{Enter}xn");
    EXPECT_FALSE(AskYesNo());
    EXPECT_EQ(term.Bells(), 2);
    EXPECT_EQ(term.Text(5, 3, 1), "N");
    term.TypeKeys("o");
    EXPECT_TRUE(AskYesNo());
    EXPECT_EQ(Alarms(), 0);
}

TEST_F(DialogTest, AskVariableTonesAsksEachToneInAFreshBox) {
    term.FillWithPattern();
    const auto before = term.Cells();
    // The first three start as the opposite of the answers to come, so each must really be stored.
    // Three tones are asked for, so the fourth keeps its true.
    std::array<bool, 4> variable{false, true, false, true};
    term.Then([&] {
        EXPECT_EQ(term.Text(9, 6, 27), "┌─────────────────────────┐");
        EXPECT_EQ(term.Text(9, 7, 27), "│Ton 1 variable O/N ?     │");
        EXPECT_EQ(Trimmed(term.Row(25)), "                                  Tapez O ou N");
    });
    term.TypeKeys("o");
    term.Then([&] { EXPECT_EQ(term.Text(9, 7, 27), "│Ton 2 variable O/N ?     │"); });
    term.TypeKeys("N");
    term.Then([&] { EXPECT_EQ(term.Text(9, 7, 27), "│Ton 3 variable O/N ?     │"); });
    term.TypeKeys("O");
    AskVariableTones(10, 5, 3, variable);
    EXPECT_EQ(variable, (std::array<bool, 4>{true, false, true, true}));
    ExpectScreenAsBefore(before);
}

// The a closes the box, and the b and Enter of the same burst are dropped, so that they do not act
// on the screen behind it.
TEST_F(DialogTest, DriveNotReadyWaitsForAKeyAndDiscardsWhatWasTyped) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 22), "╔══════ erreur ══════╗");
        EXPECT_EQ(term.Text(5, 12, 22), "║  lecteur non pret  ║");
        EXPECT_EQ(term.Text(5, 13, 22), "╚════════════════════╝");
        EXPECT_EQ(term.AttributeAt(13, 11), 0x4F);  // light red shows as red, white text
        EXPECT_EQ(term.AttributeAt(7, 12), 0x4F);
        EXPECT_EQ(Trimmed(term.Row(25)), "                             Appuyez sur une touche");
    });
    term.TypeKeys("ab{Enter}");
    ShowDriveNotReady();
    EXPECT_EQ(term.Cells(), before);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_FALSE(terminal::KeyPressed());
}

TEST_F(DialogTest, AlertBoxSizesItselfToItsLinesAndPutsEveryCellBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    struct Case {
        AlertBox box;
        std::vector<std::string> rows;  // the frame rows, from column left - 1
        int left;
        int width;  // of the frame
    };
    AlertBox sized;
    // The inside is indent + longest line + end blanks, 2 + 7 + 1 = 10 columns, 12 with the frame.
    // `left` and `top` name the first cell inside, so the frame starts at column 9, row 4.
    sized.lines = {"abc", "defghij"};
    sized.left = 10;
    sized.top = 5;
    sized.indent = 2;
    sized.endBlanks = 1;
    AlertBox wide = sized;
    // The minimum counts the inside: 14 columns replace the 10 the lines need, and the frame makes
    // it 16.
    wide.minWidth = 14;
    wide.doubleLine = false;
    wide.title = {};
    AlertBox centred = sized;
    // Zero asks for the middle of the 80 columns: an inside of 10 leaves 70, half on each side, so
    // it starts at column 36.
    centred.left = 0;
    const std::vector<Case> cases = {
        {sized, {"╔═ erreur ═╗", "║  abc     ║", "║  defghij ║", "╚══════════╝"}, 10, 12},
        {wide,
         {"┌──────────────┐", "│  abc         │", "│  defghij     │", "└──────────────┘"},
         10,
         16},
        {centred, {"╔═ erreur ═╗", "║  abc     ║", "║  defghij ║", "╚══════════╝"}, 36, 12},
    };
    for (const Case& c : cases) {
        // Holds `c` by reference, which is sound because ShowAlertBox runs the check within the
        // same turn of the loop.
        term.Then([&] {
            for (std::size_t i = 0; i < c.rows.size(); ++i) {
                EXPECT_EQ(term.Text(c.left - 1, 4 + static_cast<int>(i), c.width), c.rows[i])
                    << term.Dump();
            }
            EXPECT_EQ(term.AttributeAt(c.left, 5), 0x4F);
            EXPECT_EQ(Trimmed(term.Row(25)), "                             Appuyez sur une touche");
        });
        term.TypeKeys("x{Enter}");
        ShowAlertBox(c.box);
        EXPECT_EQ(term.Cells(), before) << term.Dump();
        EXPECT_FALSE(terminal::KeyPressed());
    }
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(Alarms(), 0);
}

TEST_F(DialogTest, AlertBoxLinesFillingTheLastColumnStayInPlace) {
    term.FillWithPattern();
    const auto before = term.Cells();
    AlertBox box;
    // One line shorter than the box, one that fills it exactly and one of 16 characters that is
    // cut to 10.
    box.lines = {"premier", "1234567890", "abcdefghijklmnop"};
    box.left = 20;
    box.top = 10;
    box.maxWidth = 10;
    box.alarm = true;
    term.Then([&] {
        // Through the console's wrap the last row would scroll the box up one row.
        EXPECT_EQ(term.Text(19, 9, 12), "╔═ erreur ═╗");
        EXPECT_EQ(term.Text(19, 10, 12), "║premier   ║");
        EXPECT_EQ(term.Text(19, 11, 12), "║1234567890║");
        EXPECT_EQ(term.Text(19, 12, 12), "║abcdefghij║");
        EXPECT_EQ(term.Text(19, 13, 12), "╚══════════╝");
    });
    term.TypeKeys("x");
    ShowAlertBox(box);
    EXPECT_EQ(Alarms(), 1);
    EXPECT_EQ(term.Cells(), before);

    // A line cut for the box keeps its blanks after it.
    box.endBlanks = 2;
    box.alarm = false;
    term.Then([&] { EXPECT_EQ(term.Text(19, 12, 12), "║abcdefgh  ║"); });
    term.TypeKeys("x");
    ShowAlertBox(box);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(DialogTest, AlertBoxStaysAboveTheStatusAndHintLines) {
    term.FillWithPattern();
    const auto before = term.Cells();
    AlertBox box;
    for (int i = 1; i <= 8; ++i) box.lines.push_back("ligne " + std::to_string(i));
    box.left = 5;
    box.top = 19;
    term.Then([&] {
        EXPECT_EQ(term.Text(4, 22, 9), "║ligne 4║");
        EXPECT_EQ(term.Text(4, 23, 9), "╚═══════╝");
        // Cells are numbered from 0, row by row, so this is column 5 of row 24.
        EXPECT_EQ(term.Cells()[23 * 80 + 4], before[23 * 80 + 4]);  // row 24 untouched
    });
    term.TypeKeys("x");
    ShowAlertBox(box);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(DialogTest, DriveNotReadyWithAReasonAddsASecondLine) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 11, 22), "╔══════ erreur ══════╗");
        EXPECT_EQ(term.Text(5, 12, 22), "║  lecteur non pret  ║");
        EXPECT_EQ(term.Text(5, 13, 22), "║  accès refusé      ║");
        EXPECT_EQ(term.Text(5, 14, 22), "╚════════════════════╝");
    });
    term.TypeKeys("x");
    ShowDriveNotReady("accès refusé"_cp);
    EXPECT_EQ(term.Cells(), before);
    // A longer reason widens the box, its blanks on both sides kept.
    term.Then([&] { EXPECT_EQ(term.Text(5, 13, 30), "║  support en lecture seule  ║"); });
    term.TypeKeys("x");
    // 24 characters and two blanks on each side make an inside of 28 instead of 20. The left edge
    // stays at column 5 and the box grows to the right.
    ShowDriveNotReady("support en lecture seule");
    EXPECT_EQ(term.Cells(), before);
}

}  // namespace
}  // namespace tr8::ui

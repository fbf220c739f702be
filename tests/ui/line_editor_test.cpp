/*
 * Drives the one-line input field with scripted keys and checks three results: the text returned,
 * the cells left on screen and the number of beeps. Keys are queued before the field is opened,
 * and a step queued between them looks at the screen in the middle of an edit. Insert mode
 * outlives a single edit, so tests that depend on it mostly set it first.
 */
#include "ui/line_editor.h"

#include <gtest/gtest.h>

#include "support/headless_terminal.h"
#include "terminal/console.h"
#include "ui/screen.h"

using namespace tr8;
using tr8::test::HeadlessTest;

namespace {

const ui::CharSet kDigits = ui::CharSet().AddRange('0', '9');

class ReadLineTest : public HeadlessTest {
  protected:
    // Types keys into a field at column 10 of row 5, in attribute 1Eh.
    std::string Edit(std::string_view keys, std::uint8_t maxLen, bool mustFill = false,
                     bool upperCase = false, const ui::CharSet& allowed = kDigits) {
        terminal::SetTextAttr(0x1E);
        terminal::GotoXY(10, 5);
        term.TypeKeys(keys);
        return ui::ReadLine(allowed, maxLen, mustFill, upperCase);
    }
    // Six cells is wider than most of the fields, so the blanks after the text also show that
    // removed characters were wiped.
    std::string Field(int length = 6) { return term.Text(10, 5, length); }
};

}  // namespace

TEST_F(ReadLineTest, EndsOnEnterOrWhenTheFieldIsFull) {
    EXPECT_EQ(Edit("12{Enter}", 3), "12");
    EXPECT_EQ(Field(), "12    ");
    EXPECT_EQ(Edit("123", 3), "123");
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(Field(), "123   ");
    EXPECT_EQ(term.AttributeAt(12, 5), 0x1E);
    EXPECT_EQ(term.Bells(), 0);
}

TEST_F(ReadLineTest, MustFillOfOneEndsAtTheFirstAllowedKeyAndEnterOnlyBeeps) {
    // Enter on the empty field and the x that is not a digit beep once each; the 7 then fills the
    // field and ends the edit without Enter.
    EXPECT_EQ(Edit("{Enter}x7", 1, true), "7");
    EXPECT_EQ(term.Bells(), 2);
    EXPECT_EQ(Field(1), "7");
}

TEST_F(ReadLineTest, EscReturnsTheEmptyTextAndLeavesTheScreen) {
    EXPECT_EQ(Edit("45{Esc}", 3), "");
    EXPECT_EQ(Field(), "45    ");
    EXPECT_EQ(Edit("{Esc}", 1, true), "");
}

TEST_F(ReadLineTest, LeftThenADigitOverwritesOrInserts) {
    ui::SetInsertMode(false);
    // After Left the cursor is on the 2, so the 9 replaces it here and goes in front of it in
    // insert mode below.
    EXPECT_EQ(Edit("12{Left}9{Enter}", 4), "19");
    EXPECT_EQ(Field(), "19    ");

    ui::SetInsertMode(true);
    EXPECT_EQ(Edit("12{Left}9{Enter}", 4), "192");
    EXPECT_EQ(Field(), "192   ");
}

TEST_F(ReadLineTest, InsertedKeyLeavesTheCursorRightAfterIt) {
    terminal::GotoXY(10, 5);
    term.TypeKeys("123{Left}{Left}9");
    term.Then([&] {
        EXPECT_EQ(term.Text(10, 5, 4), "1923");
        // The 9 went in at column 11, so the cursor is now on the 2 at column 12.
        EXPECT_EQ(term.CursorColumn(), 12);
    });
    term.TypeKeys("{Esc}");
    EXPECT_EQ(ui::ReadLine(kDigits, 6, false, false), "");
}

TEST_F(ReadLineTest, OverwritingKeepsTheLengthSoOnlyGrowingEndsTheEdit) {
    ui::SetInsertMode(false);
    terminal::GotoXY(10, 5);
    // 3 and 4 replace 1 and 2, so the length stays 2 of 3 and the edit goes on; the 5 typed next
    // makes it 3 and ends it.
    term.TypeKeys("12{Left}{Left}34");
    term.Then([&] {
        EXPECT_EQ(term.Text(10, 5, 3), "34 ");
        EXPECT_EQ(term.CursorColumn(), 12);
    });
    term.TypeKeys("5");
    EXPECT_EQ(ui::ReadLine(kDigits, 3, false, false), "345");
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(ReadLineTest, InsertThatFillsTheFieldEnds) {
    ui::SetInsertMode(true);
    EXPECT_EQ(Edit("13{Left}2", 3), "123");
    EXPECT_EQ(Field(), "123   ");
}

TEST_F(ReadLineTest, DelAndBackspaceRedrawTheTail) {
    // Three moves left from behind the 4 reach the 2, which Del removes. Backspace, in the second
    // edit, removes the 3 before the cursor.
    EXPECT_EQ(Edit("1234{Left}{Left}{Left}{Del}{Enter}", 5), "134");
    EXPECT_EQ(Field(), "134   ");
    EXPECT_EQ(Edit("1234{Left}{Bksp}{Enter}", 5), "124");
    EXPECT_EQ(Field(), "124   ");
    EXPECT_EQ(term.Bells(), 0);
}

TEST_F(ReadLineTest, MovesAndRemovalsWithNothingToActOnBeep) {
    EXPECT_EQ(Edit("{Bksp}{Left}1{Del}{Right}{Home}{F5}{Enter}", 3), "1");
    // One for each key except the 1 and Enter; Home and F5 are refused as well.
    EXPECT_EQ(term.Bells(), 6);
    EXPECT_EQ(Field(), "1     ");
}

TEST_F(ReadLineTest, InsToggleLastsIntoLaterCalls) {
    ASSERT_TRUE(ui::InsertMode());
    EXPECT_EQ(Edit("{Ins}1{Enter}", 3), "1");
    EXPECT_FALSE(ui::InsertMode());
    // Still overwriting: the 3 replaces the 2, and with only two digits Enter is needed. Inserting
    // would have filled the field with "132".
    EXPECT_EQ(Edit("12{Left}3{Enter}", 3), "13");
    EXPECT_EQ(term.Bells(), 0);
    EXPECT_EQ(Edit("{Ins}{Enter}", 3), "");
    EXPECT_TRUE(ui::InsertMode());
}

TEST_F(ReadLineTest, UpperCaseIsAppliedBeforeTheAllowedTest) {
    const ui::CharSet hex = ui::CharSet().AddRange('0', '9').AddRange('A', 'E');
    EXPECT_EQ(Edit("1a2e{Enter}", 6, false, true, hex), "1A2E");
    // The f becomes F, which is outside A to E, and beeps; the e becomes E and fills the field.
    EXPECT_EQ(Edit("fe", 1, true, true, hex), "E");
    EXPECT_EQ(Edit("a{Enter}", 3, false, false, hex), "");
    EXPECT_EQ(term.Bells(), 2);  // "f" is not allowed; "a" is refused without upper case
}

TEST_F(ReadLineTest, CursorMovesWrapAcrossRowsOfTheOutputArea) {
    ui::SetOutputArea(10, 5, 12, 6);  // three columns, two rows
    terminal::SetTextAttr(0x1E);
    // The 4 wraps to the second row. Three Lefts go back to the 2, two Rights return to the 4, and
    // Backspace removes the 3, which pulls the 4 up into the first row.
    term.TypeKeys("1234{Left}{Left}{Left}{Right}{Right}{Bksp}{Enter}");
    EXPECT_EQ(ui::ReadLine(kDigits, 6, false, false), "124");
    EXPECT_EQ(term.Text(10, 5, 3), "124");
    EXPECT_EQ(term.Text(10, 6, 3), "   ");
}

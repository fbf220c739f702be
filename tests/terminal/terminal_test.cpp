/*
 * Drives the console calls against a scripted terminal and checks what reaches its backend. Keys
 * and Then checks are queued in the order the reads should meet them, and time is virtual, so
 * waits can be compared to the exact millisecond.
 */
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include "support/headless_terminal.h"
#include "terminal/console.h"

using namespace tr8::terminal;
using tr8::test::HeadlessTest;

TEST_F(HeadlessTest, GridIsPresentedBeforeEveryKeyWaitAndDelay) {
    Write("avant");
    term.Then([&] {
        EXPECT_EQ(term.Backend().Presented().RowText(1).substr(0, 5), "avant");
        EXPECT_EQ(term.Backend().PresentedCursor().column, 6);
    });
    term.TypeKeys("a");
    EXPECT_EQ(ReadKey(), 'a');

    Write(" apres");
    // Taken after Write, so the one present more can only come from Delay.
    const int presents = term.Backend().PresentCount();
    Delay(250);
    EXPECT_EQ(term.Backend().PresentCount(), presents + 1);
    EXPECT_EQ(term.Backend().Presented().RowText(1).substr(0, 11), "avant apres");
    EXPECT_EQ(term.NowMs(), 250);
}

TEST_F(HeadlessTest, ExtendedKeysAreReadAsZeroThenTheScanCode) {
    term.TypeKeys("{Down}x{F10}");
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), scan::Down);
    EXPECT_EQ(ReadKey(), 'x');
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), scan::F10);
    EXPECT_FALSE(KeyPressed());
}

TEST_F(HeadlessTest, WaitsWithALimitLetVirtualTimePass) {
    EXPECT_FALSE(WaitForKey(500));
    EXPECT_EQ(term.NowMs(), 500);
    EXPECT_FALSE(KeyPressed());  // asking does not wait
    EXPECT_EQ(term.NowMs(), 500);
    term.TypeKeys("k");
    // The key is already queued, so the wait returns at once and the clock stays at 500.
    EXPECT_TRUE(WaitForKey(500));
    EXPECT_EQ(term.NowMs(), 500);
    EXPECT_TRUE(KeyPressed());  // still unread
    EXPECT_EQ(ReadKey(), 'k');
}

TEST_F(HeadlessTest, WaitWithoutLimitForAKeyNeverTypedEndsTheTest) {
    EXPECT_THROW(ReadKey(), HeadlessScriptExhausted);
}

// Each TypeKeys call is one burst: once 'a' is read, b and c are dropped and d survives.
TEST_F(HeadlessTest, DiscardKeysDropsTheRestOfTheBurstOnly) {
    term.TypeKeys("abc");
    term.TypeKeys("d");
    EXPECT_EQ(ReadKey(), 'a');
    DiscardKeys();
    EXPECT_EQ(ReadKey(), 'd');
}

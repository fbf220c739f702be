/*
 * Checks how notes become frequencies, and how long a note or the alarm holds the headless
 * terminal's simulated clock, as read from the tones and bells it records.
 */
#include "terminal/speaker.h"

#include <gtest/gtest.h>

#include "support/headless_terminal.h"

using namespace tr8::terminal;
using tr8::test::HeadlessTest;

TEST(Speaker, NoteFrequencies) {
    EXPECT_EQ(NoteFrequency(4, 8), 782);
    EXPECT_EQ(NoteFrequency(4, 3), 586);
    EXPECT_EQ(NoteFrequency(0, 1), 33);
    EXPECT_EQ(NoteFrequency(-2, -5), 33);  // no doubling, no step
    // 33 doubled five times would be 1056: the base is not rounded before the doubling.
    EXPECT_EQ(NoteFrequency(5, 1), 1044);
}

TEST_F(HeadlessTest, PlayNoteSoundsForItsDurationThenSilences) {
    PlayNote(4, 8, 70);
    ASSERT_EQ(term.Tones().size(), 1u);
    EXPECT_EQ(term.Tones()[0], (ToneEvent{782, 0, 70}));
    EXPECT_EQ(term.NowMs(), 70);
    PlayNote(4, 3, 0);  // keeps sounding
    // A duration of 0 is recorded as -1, and the clock does not advance.
    EXPECT_EQ(term.Tones().back().durationMs, -1);
    EXPECT_EQ(term.NowMs(), 70);
}

TEST_F(HeadlessTest, AlarmBeepIsFivePairsOfNotes) {
    AlarmBeep();
    ASSERT_EQ(term.Tones().size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(term.Tones()[i].hz, i % 2 == 0 ? 782 : 586);
        EXPECT_EQ(term.Tones()[i].durationMs, 70);
        EXPECT_EQ(term.Tones()[i].startMs, static_cast<std::int64_t>(i) * 70);
    }
    EXPECT_EQ(term.NowMs(), 700);
    EXPECT_EQ(term.Bells(), 0);
}

TEST_F(HeadlessTest, AlarmWithoutAToneRingsTheBellOnceAndKeepsItsLength) {
    term.Backend().SetHasTone(false);
    AlarmBeep();
    EXPECT_EQ(term.Bells(), 1);
    EXPECT_TRUE(term.Tones().empty());
    // Without tones the alarm still lasts its ten notes of 70 ms.
    EXPECT_EQ(term.NowMs(), 700);
}

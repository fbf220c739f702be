#include "link/exchange_ledger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tr8::link {
namespace {

// Lines sent and replies heard, at their times; what the ledger makes of the radio's pace.
TEST(ExchangeLedger, LearnsTheRadiosPaceFromTheGapsBetweenItsReplies) {
    enum class What { Line, Greeting, Reply, NewExchange };
    struct Event {
        std::int64_t at;
        What what;
    };
    using enum What;
    struct Case {
        const char* name;
        std::vector<Event> events;
        int paceMs;
        int owed;
    };
    const std::vector<Case> cases = {
        {"a reply to a line that found the radio idle", {{0, Line}, {30, Reply}}, 30, 0},
        // Lines that go out while the radio is still busy: each took the time since the last.
        {"a radio 400 ms over each line, greeted every 112 ms",
         {{0, Greeting},
          {112, Greeting},
          {224, Greeting},
          {336, Greeting},
          {400, Reply},
          {800, Reply},
          {1200, Reply}},
         400,
         1},
        // The first answer may belong to a later greeting: a guess, bounded...
        {"a radio that let ten greetings go",
         {{0, Greeting}, {1120, Greeting}, {1125, Reply}},
         kSlowestLineMs,
         1},
        // ... and given up for what a later reply shows.
        {"the guess and then PROG's reply",
         {{0, Greeting},
          {1120, Greeting},
          {1125, Reply},
          {1500, NewExchange},
          {1500, Line},
          {1507, Reply}},
         7,
         0},
        {"no reply yet", {{0, Line}}, 0, 1},
    };
    for (const auto& c : cases) {
        ExchangeLedger ledger;
        for (const auto& e : c.events) {
            if (e.what == Line || e.what == Greeting) ledger.Sent(e.at, 1, e.what == Greeting);
            if (e.what == Reply) {
                EXPECT_TRUE(ledger.Heard(e.at)) << c.name;
            }
            if (e.what == NewExchange) ledger.Reset();
        }
        EXPECT_EQ(ledger.PaceMs(), c.paceMs) << c.name;
        EXPECT_EQ(ledger.Owed(), c.owed) << c.name;
        EXPECT_EQ(ledger.QuietMs(), std::max(kLateAnswerMs, 2 * c.paceMs)) << c.name;
    }
}

TEST(ExchangeLedger, AReplyNobodyAskedForIsTold) {
    ExchangeLedger ledger;
    ledger.Sent(0, 2);  // LECTURE: its reply and the first record
    EXPECT_TRUE(ledger.Heard(10));
    EXPECT_TRUE(ledger.Heard(20));
    EXPECT_FALSE(ledger.Heard(30));
    EXPECT_EQ(ledger.Owed(), 0);

    // A new exchange gives up what is owed and keeps the pace; a new radio forgets it too.
    ledger.Sent(100);
    ledger.Reset();
    EXPECT_EQ(ledger.Owed(), 0);
    EXPECT_EQ(ledger.PaceMs(), 10);
    ledger.Reset(true);
    EXPECT_EQ(ledger.PaceMs(), 0);
}

}  // namespace
}  // namespace tr8::link

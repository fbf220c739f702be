#include "link/radio_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "radiosim/direct_line.h"
#include "radiosim/radio_sim.h"
#include "support/link_host.h"

namespace tr8::link {
namespace {

using radiosim::DirectLine;
using radiosim::RadioSim;
using radiosim::SimFaults;
using testing::CountingView;
using testing::ScriptedKeys;
using testing::VirtualLinkClock;

// A radio on a line that answers at once, on virtual time.
struct Rig {
    explicit Rig(SimFaults faults = {}, ExchangeTiming timing = {})
        : radio(faults),
          line(new DirectLine(radio)),
          port(std::unique_ptr<SerialLine>(line)),
          exchange(port, clock, keys, view, timing) {}

    const std::vector<std::string>& Lines() const { return radio.Stats().lines; }
    std::size_t LineCount() const { return radio.Stats().lines.size(); }

    RadioSim radio;
    DirectLine* line;
    SerialPort port;
    VirtualLinkClock clock;
    ScriptedKeys keys;
    CountingView view;
    RadioExchange exchange;
};

RadioImage Pattern(std::uint16_t seed) {
    RadioImage image{};
    for (std::size_t w = 0; w < image.size(); ++w)
        image[w] = static_cast<std::uint16_t>(w * 2654435761u >> 7 ^ seed);
    return image;
}

// A record as the radio would send it, with a correct checksum for whatever it holds.
std::string Record(std::uint8_t count, std::uint16_t address, std::vector<std::uint8_t> data) {
    return testing::RadioRecord(count, address, std::move(data));
}

std::string Repeat(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

TEST(DataRecords, MatchTheWorkedExamplesAndEndInACarriageReturn) {
    RadioImage image{};
    image[8] = 0x1234;
    image[15] = 0xFFFF;
    EXPECT_EQ(DataRecord(image, 0), "S113AE00" + std::string(32, '0') + "3E\r");
    EXPECT_EQ(DataRecord(image, 8), "S113AE101234" + std::string(24, '0') + "FFFFEA\r");
    EXPECT_EQ(DataRecord(image, 1256).substr(0, 8), "S113B7D0");
    EXPECT_EQ(DataRecord(image, 8).size(), 43u);
    EXPECT_EQ(CommandLine('0', "tr8 V2.xx and more"), "S0tr8 V2.xx a\r");
}

TEST(Connect, GreetsEveryHundredMillisecondsUntilTheRadioAnswers) {
    SimFaults faults;
    faults.ignoreGreetings = 3;
    Rig rig(faults);
    const auto start = rig.clock.NowMs();
    const LinkResult result = rig.exchange.ConnectRadio();
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_TRUE(rig.exchange.Connected());
    ASSERT_FALSE(rig.clock.delays.empty());
    EXPECT_EQ(rig.clock.delays.front(), 500);
    // Three greetings went unanswered: their answers may still be on their way. The answer
    // that came 300 ms after the first greeting may be that greeting's, from a radio that slow:
    // the others are waited for up to twice that time.
    EXPECT_EQ(rig.clock.NowMs() - start, 500 + 3 * 100 + 2 * 300);
    EXPECT_EQ(rig.line->sent, Repeat("S0tr8 V2.xx\r", 4));
    // Each command line goes out in one batch.
    EXPECT_EQ(rig.line->batches, std::vector<std::size_t>(4, 12));
    EXPECT_EQ(rig.keys.flushes, 1);
}

TEST(Connect, EscEndsTheGreetingsAfterOneMore) {
    SimFaults faults;
    faults.silent = true;
    Rig rig(faults);
    rig.keys.Type(0);  // an extended key (F1) does not end anything
    rig.keys.Type(59);
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 3; });
    const LinkResult result = rig.exchange.ConnectRadio();
    EXPECT_EQ(result.status, LinkStatus::Abandoned);
    EXPECT_FALSE(rig.exchange.Connected());
    EXPECT_EQ(rig.LineCount(), 4u);
}

TEST(Connect, RefusedGreetingsGoOnAtTheirPaceAndABatchLimitEndsThem) {
    SimFaults faults;
    faults.refuseGreeting = true;
    Rig rig(faults, BatchTiming(2000, true));
    const auto start = rig.clock.NowMs();
    const LinkResult result = rig.exchange.ConnectRadio();
    EXPECT_EQ(result.status, LinkStatus::TimedOut);
    EXPECT_NE(result.detail.find("accueil"), std::string::npos) << result.detail;
    EXPECT_EQ(rig.LineCount(), 20u);
    EXPECT_EQ(rig.clock.NowMs() - start, 500 + 2000);
}

TEST(Connect, APortThatCannotBeOpenedIsNamedAndNothingIsSent) {
    Rig rig;
    rig.line->openFailure = PortFailure{PortError::NotFound, "/dev/ttyUSB7", 2};
    const LinkResult result = rig.exchange.ConnectRadio();
    EXPECT_EQ(result.status, LinkStatus::PortFailure);
    ASSERT_TRUE(result.port);
    EXPECT_NE(result.detail.find("/dev/ttyUSB7"), std::string::npos);
    EXPECT_NE(result.detail.find("introuvable"), std::string::npos);
    EXPECT_TRUE(rig.line->sent.empty());
}

TEST(Program, SendsWordsUpTo1263InRecordsOfEightThenTheEndLine) {
    Rig rig;
    RadioImage image = Pattern(0x5A5A);
    for (std::size_t w = 0; w < 16; ++w) image[w] = 0;
    image[8] = 0x1234;
    image[15] = 0xFFFF;
    ASSERT_TRUE(rig.exchange.ConnectRadio().Ok());
    rig.radio.Memory().fill(0xFFFF);
    const std::size_t before = rig.LineCount();
    const std::size_t bytesBefore = rig.line->batches.size();

    const LinkResult result = rig.exchange.ProgramRadio(image);
    ASSERT_TRUE(result.Ok()) << result.detail;

    const std::vector<std::string> lines(rig.Lines().begin() + static_cast<long>(before),
                                         rig.Lines().end());
    ASSERT_EQ(lines.size(), 1 + 158 + 1u);
    EXPECT_EQ(lines.front(), "S0PROG");
    EXPECT_EQ(lines[1], "S113AE00" + std::string(32, '0') + "3E");
    EXPECT_EQ(lines[2], "S113AE101234" + std::string(24, '0') + "FFFFEA");
    for (std::size_t r = 0; r < 158; ++r) {
        std::string expected = DataRecord(image, 8 * r);
        expected.pop_back();
        ASSERT_EQ(lines[1 + r], expected) << r;
    }
    EXPECT_EQ(lines[158].substr(0, 8), "S113B7D0");
    EXPECT_EQ(lines.back(), "S9FIN");

    // Each command line and each record in one batch.
    std::vector<std::size_t> batches(rig.line->batches.begin() + static_cast<long>(bytesBefore),
                                     rig.line->batches.end());
    std::vector<std::size_t> expectedBatches(1, 7);
    expectedBatches.insert(expectedBatches.end(), 158, 43);
    expectedBatches.push_back(6);
    EXPECT_EQ(batches, expectedBatches);

    for (std::size_t w = 0; w < kImageWords; ++w)
        ASSERT_EQ(rig.radio.Memory()[w], w < 1264 ? image[w] : 0xFFFF) << w;
    // A dot every third record: 52, with two left over; the end line's reply comes in its first
    // slice, before a fourth count.
    EXPECT_EQ(rig.view.dots, 52);
}

TEST(Program, ProgressCountCarriesIntoTheWaitAfterTheEndLine) {
    for (const bool refuse : {false, true}) {
        SimFaults faults;
        (refuse ? faults.refuseFin : faults.silentFin) = true;
        Rig rig(faults);
        const LinkResult result = rig.exchange.ProgramRadio(Pattern(1));
        EXPECT_EQ(result.status, LinkStatus::Unconfirmed) << refuse;
        EXPECT_NE(result.detail.find("FIN"), std::string::npos);
        // 158 records leave the count at 2; ten slices bring it to 4 three times.
        EXPECT_EQ(rig.view.dots, 52 + 3) << refuse;
        EXPECT_EQ(rig.radio.Stats().recordsStored, 158);
    }
}

// A refusal ends it there; a reply that has not come may still come, and a radio that did
// accept must not stay in programming: the end line follows.
TEST(Program, WithoutAPositiveCompleteReplyToProgNoRecordIsSent) {
    struct Case {
        const char* name;
        bool SimFaults::*fault;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"refused", &SimFaults::refuseProg, {"S0PROG"}},
        {"silent", &SimFaults::silent, {"S0PROG", "S9FIN"}},
        // Only part of a reply within the time allowed is no reply.
        {"reply with no line end", &SimFaults::unendedReplies, {"S0PROG", "S9FIN"}},
    };
    for (const auto& c : cases) {
        SimFaults faults;
        faults.*c.fault = true;
        Rig rig(faults);
        const auto start = rig.clock.NowMs();
        const LinkResult result = rig.exchange.ProgramRadio(Pattern(2));
        EXPECT_EQ(result.status, LinkStatus::Refused) << c.name;
        EXPECT_NE(result.detail.find("PROG"), std::string::npos) << c.name;
        EXPECT_EQ(rig.Lines(), c.lines) << c.name;
        // The wait for PROG's reply and, after FIN, the quiet for the replies still owed.
        EXPECT_LE(rig.clock.NowMs() - start,
                  ExchangeTiming{}.progReplyMs + (c.lines.size() > 1 ? kLateAnswerMs : 0))
            << c.name;
        EXPECT_EQ(rig.radio.Stats().recordsStored, 0) << c.name;
    }
}

TEST(Program, ANegativeReplyToARecordKeepsTheToolWaitingUntilEsc) {
    SimFaults faults;
    faults.refuseRecord = 5;
    Rig rig(faults);
    // PROG and records 0..5 have gone out.
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 7; });
    const LinkResult result = rig.exchange.ProgramRadio(Pattern(3));
    EXPECT_EQ(result.status, LinkStatus::Abandoned);
    ASSERT_EQ(rig.LineCount(), 8u);
    EXPECT_EQ(rig.Lines()[6].substr(0, 8), "S113AE50");
    // The end line still goes out, so the radio leaves programming.
    EXPECT_EQ(rig.Lines().back(), "S9FIN");
}

TEST(Program, ABatchLimitEndsTheWaitForARefusedOrUnansweredRecord) {
    for (const bool refused : {true, false}) {
        SimFaults faults;
        (refused ? faults.refuseRecord : faults.silentFromRecord) = 5;
        Rig rig(faults, BatchTiming(10'000, false));
        const LinkResult result = rig.exchange.ProgramRadio(Pattern(3));
        EXPECT_EQ(result.status, LinkStatus::TimedOut);
        EXPECT_NE(result.detail.find("6/158"), std::string::npos) << result.detail;
        EXPECT_NE(result.detail.find(refused ? "a refus" : "pas de r"), std::string::npos)
            << result.detail;
        EXPECT_EQ(rig.Lines().back(), "S9FIN");
    }
}

// Esc (an interrupt) that came before the command line went out: nothing goes out at all.
TEST(Program, EscBeforeProgOrLectureSendsNothing) {
    for (const bool programming : {true, false}) {
        Rig rig;
        rig.keys.Type('x');
        rig.keys.Type(kEscKey);
        RadioImage image = Pattern(4);
        const LinkResult result =
            programming ? rig.exchange.ProgramRadio(image) : rig.exchange.ReadRadio(image);
        EXPECT_EQ(result.status, LinkStatus::NotStarted) << programming;
        EXPECT_TRUE(rig.line->sent.empty()) << programming;
    }
}

TEST(Program, EscStopsTheRecordsAndTheEndLineFollows) {
    SimFaults faults;
    faults.silentFromRecord = 10;
    Rig rig(faults);
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 12; });
    const LinkResult result = rig.exchange.ProgramRadio(Pattern(4));
    EXPECT_EQ(result.status, LinkStatus::Abandoned);
    ASSERT_EQ(rig.LineCount(), 13u);
    EXPECT_EQ(rig.Lines()[11].substr(0, 8), "S113AEA0");
    EXPECT_EQ(rig.Lines().back(), "S9FIN");
    EXPECT_EQ(rig.radio.Stats().recordsStored, 10);
}

TEST(Read, TakesEveryRecordAndAnswersEachWithOk) {
    for (const bool noise : {false, true}) {
        SimFaults faults;
        faults.noise = noise;  // 00h and FFh inside every line
        Rig rig(faults);
        rig.radio.Memory() = Pattern(0x1357);
        RadioImage image{};
        // The radio sends its first record right behind its reply to LECTURE.
        const LinkResult result = rig.exchange.ReadRadio(image);
        ASSERT_TRUE(result.Ok()) << result.detail;
        EXPECT_TRUE(rig.exchange.ReadFinished());
        EXPECT_EQ(image, rig.radio.Memory());
        EXPECT_TRUE(rig.exchange.ReceivedWords().all());
        std::vector<std::string> expected = {"S0LECTURE"};
        expected.insert(expected.end(), 160, "S0OK");
        EXPECT_EQ(rig.Lines(), expected);
        EXPECT_EQ(rig.view.dots, 53);
    }
}

TEST(Read, RefusedRecordsEndTheReadWithNook) {
    struct Case {
        const char* name;
        int record;        // the record that goes wrong
        std::string line;  // sent in its place; empty: a wrong checksum
        bool lowerCase = false;
    };
    const std::vector<std::uint8_t> eight(8, 0x11);
    const std::vector<std::uint8_t> seventeen(17, 0x22);
    const std::vector<Case> cases = {
        {"wrong checksum", 3, ""},
        {"lower-case hexadecimal", 0, "", true},
        {"neither S1 nor S9", 2, "S5030000FC"},
        {"byte count below 3", 2, Record(2, 0xAE20, {})},
        {"more than 16 data bytes", 2, Record(20, 0xAE20, seventeen)},
        {"last word beyond 1279", 2, Record(11, 0xB7FA, eight)},
        {"address below the image", 2, Record(11, 0x0000, eight)},
        {"cut short", 2, Record(11, 0xAE20, eight).substr(0, 20)},
    };
    for (const auto& c : cases) {
        SimFaults faults;
        faults.lowerCase = c.lowerCase;
        if (c.line.empty() && !c.lowerCase)
            faults.badChecksumRecord = c.record;
        else if (!c.line.empty())
            faults.replaceRecord[c.record] = c.line;
        Rig rig(faults);
        rig.radio.Memory() = Pattern(9);
        RadioImage image;
        image.fill(0x7777);
        const LinkResult result = rig.exchange.ReadRadio(image);
        EXPECT_EQ(result.status, LinkStatus::BadRecord) << c.name;
        EXPECT_FALSE(result.detail.empty()) << c.name;
        EXPECT_TRUE(rig.exchange.Abandon()) << c.name;
        EXPECT_EQ(rig.Lines().back(), "S0NOOK") << c.name;
        EXPECT_EQ(rig.LineCount(), 1 + static_cast<std::size_t>(c.record) + 1) << c.name;
        const std::size_t stored = 8 * static_cast<std::size_t>(c.record);
        for (std::size_t w = 0; w < kImageWords; ++w)
            ASSERT_EQ(image[w], w < stored ? rig.radio.Memory()[w] : 0x7777) << c.name << " " << w;
    }
}

TEST(Read, OddAddressesAndOddByteCountsStoreWhatTheyCan) {
    SimFaults faults;
    faults.replaceRecord[0] = Record(7, 0xAE03, {0x12, 0x34, 0x56, 0x78});
    faults.replaceRecord[1] = Record(8, 0xAE10, {0x9A, 0xBC, 0xDE, 0xF0, 0x42});
    Rig rig(faults);
    rig.radio.Memory() = Pattern(5);
    RadioImage image;
    image.fill(0x7777);
    ASSERT_TRUE(rig.exchange.ReadRadio(image).Ok());
    // An odd address stores from the word below.
    EXPECT_EQ(image[0], 0x7777);
    EXPECT_EQ(image[1], 0x1234);
    EXPECT_EQ(image[2], 0x5678);
    EXPECT_EQ(image[3], 0x7777);
    // The fifth data byte has no partner and is dropped.
    EXPECT_EQ(image[8], 0x9ABC);
    EXPECT_EQ(image[9], 0xDEF0);
    EXPECT_EQ(image[10], 0x7777);
    EXPECT_EQ(image[16], rig.radio.Memory()[16]);
    const auto& received = rig.exchange.ReceivedWords();
    EXPECT_FALSE(received[0]);
    EXPECT_TRUE(received[1] && received[2] && received[8] && received[9]);
    EXPECT_FALSE(received[3] || received[10]);
}

TEST(Read, ARefusedOrMissingReplyToLectureLeavesTheImageAlone) {
    for (const bool silent : {false, true}) {
        SimFaults faults;
        (silent ? faults.silent : faults.refuseRead) = true;
        Rig rig(faults);
        RadioImage image = Pattern(6);
        const RadioImage before = image;
        const LinkResult result = rig.exchange.ReadRadio(image);
        EXPECT_EQ(result.status, LinkStatus::Refused);
        EXPECT_NE(result.detail.find("LECTURE"), std::string::npos);
        EXPECT_EQ(image, before);
        // A reply that has not come may still come: the end line ends whatever the radio began.
        const std::vector<std::string> lines = silent
                                                   ? std::vector<std::string>{"S0LECTURE", "S9FIN"}
                                                   : std::vector<std::string>{"S0LECTURE"};
        EXPECT_EQ(rig.Lines(), lines);
    }
}

TEST(Read, EscEndsTheReadWithoutAnAnswer) {
    SimFaults faults;
    faults.silentFromRecord = 5;
    Rig rig(faults);
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 6; });
    RadioImage image{};
    const LinkResult result = rig.exchange.ReadRadio(image);
    EXPECT_EQ(result.status, LinkStatus::Abandoned);
    EXPECT_FALSE(rig.exchange.ReadFinished());
    EXPECT_EQ(rig.LineCount(), 6u);
    EXPECT_EQ(rig.Lines().back(), "S0OK");
    EXPECT_EQ(rig.exchange.ReceivedWords().count(), 40u);
}

TEST(Read, ABatchLimitEndsAReadThatStopsHalfway) {
    SimFaults faults;
    faults.silentFromRecord = 5;
    Rig rig(faults, BatchTiming(3000, false));
    RadioImage image{};
    const LinkResult result = rig.exchange.ReadRadio(image);
    EXPECT_EQ(result.status, LinkStatus::TimedOut);
    EXPECT_NE(result.detail.find("enregistrement 6"), std::string::npos) << result.detail;
}

TEST(Verify, ComparesWordsUpTo1263WithWhatTheRadioSends) {
    const RadioImage image = Pattern(0x2468);
    struct Case {
        const char* name;
        std::function<void(RadioSim&)> setUp;
        VerifyOutcome outcome;
        std::size_t firstDifference = 0;
    };
    const std::vector<Case> cases = {
        {"same", [](RadioSim&) {}, VerifyOutcome::Equal},
        {"beyond 1263 only",
         [](RadioSim& r) {
             for (std::size_t w = 1264; w < 1280; ++w) r.Memory()[w] ^= 0xFFFF;
         },
         VerifyOutcome::Equal},
        {"two words differ",
         [](RadioSim& r) {
             r.Memory()[700] ^= 1;
             r.Memory()[1263] ^= 1;
         },
         VerifyOutcome::Different, 700},
        {"a word not sent",
         [](RadioSim& r) {
             r.Faults().replaceRecord[0] =
                 Record(17, 0xAE00, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         VerifyOutcome::Different, 0},
        {"a refused record", [](RadioSim& r) { r.Faults().badChecksumRecord = 10; },
         VerifyOutcome::LinkFailure},
        {"refused read", [](RadioSim& r) { r.Faults().refuseRead = true; },
         VerifyOutcome::LinkFailure},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.radio.Memory() = image;
        c.setUp(rig.radio);
        const VerifyResult result = rig.exchange.VerifyRadio(image);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        if (c.outcome == VerifyOutcome::Different) {
            EXPECT_EQ(result.firstDifference, c.firstDifference) << c.name;
        }
    }
}

TEST(Verify, NamesTheWordFoundAndTheWordMissing) {
    const RadioImage image = Pattern(0x1111);
    Rig rig;
    rig.radio.Memory() = image;
    rig.radio.Memory()[42] = 0xBEEF;
    const VerifyResult changed = rig.exchange.VerifyRadio(image);
    ASSERT_EQ(changed.outcome, VerifyOutcome::Different);
    EXPECT_EQ(changed.firstDifference, 42u);
    EXPECT_EQ(changed.expected, image[42]);
    EXPECT_EQ(changed.found, 0xBEEF);

    Rig missing;
    missing.radio.Memory() = image;
    missing.radio.Faults().replaceRecord[2] = Record(7, 0xAE20, {0, 0, 0, 0});
    missing.radio.Memory()[16] = 0;
    missing.radio.Memory()[17] = 0;
    RadioImage expected = image;
    expected[16] = expected[17] = 0;
    const VerifyResult gap = missing.exchange.VerifyRadio(expected);
    ASSERT_EQ(gap.outcome, VerifyOutcome::Different);
    EXPECT_EQ(gap.firstDifference, 18u);
    EXPECT_FALSE(gap.found);
}

TEST(Verify, EscReturnsAbandoned) {
    SimFaults faults;
    faults.silentFromRecord = 3;
    Rig rig(faults);
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 4; });
    EXPECT_EQ(rig.exchange.VerifyRadio(Pattern(0)).outcome, VerifyOutcome::Abandoned);
}

TEST(AwaitRadioGone, EndsWhenTheGreetingsHaveGoneUnansweredForTheQuietTime) {
    SimFaults faults;
    faults.silent = true;
    Rig rig(faults);
    const auto start = rig.clock.NowMs();
    ASSERT_TRUE(rig.exchange.AwaitRadioGone(2000).Ok());
    EXPECT_EQ(rig.clock.NowMs() - start, 2000);
    EXPECT_EQ(rig.Lines(), std::vector<std::string>(20, "S0tr8 V2.xx"));
}

TEST(AwaitRadioGone, AnyAnswerKeepsTheRadioThereUntilEsc) {
    SimFaults faults;
    faults.refuseGreeting = true;  // a refusal is an answer all the same
    Rig rig(faults);
    rig.keys.Type('x', [&] { return rig.LineCount() >= 10; });
    rig.keys.Type(kEscKey, [&] { return rig.LineCount() >= 60; });
    const LinkResult result = rig.exchange.AwaitRadioGone(2000);
    EXPECT_EQ(result.status, LinkStatus::Abandoned);
    EXPECT_EQ(rig.LineCount(), 60u);
    EXPECT_EQ(rig.keys.read, 2);
}

// A radio whose lines reach the port `delayMs` after it sends them, as through an adapter that
// hands received bytes over late, or that takes `lineMs` over every line it sends, one line after
// another, so that its answers queue behind each other; on virtual time, a wait lets the time
// pass up to the next arrival when that comes within its limit.
class LateRadio final : public VirtualLinkClock, public SerialLine {
  public:
    explicit LateRadio(int delayMs, int lineMs = 0) : delayMs_(delayMs), lineMs_(lineMs) {}
    // Each reading of the clock is counted; the `failAtReading`-th (0: none) throws as memory
    // that runs out.
    std::int64_t NowMs() override {
        if (++readings == failAtReading) throw std::bad_alloc();
        return VirtualLinkClock::NowMs();
    }
    long readings = 0;
    long failAtReading = 0;
    std::optional<PortFailure> Open(std::uint16_t, SerialPort& port) override {
        port_ = &port;
        return std::nullopt;
    }
    bool Send(std::span<const std::uint8_t> bytes) override {
        std::string reply =
            radio.Receive({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (radio.Stats().lines.size() == answeredTwice) reply += reply;
        std::int64_t ready = std::max(now_, pending_.empty() ? now_ : pending_.back().due);
        for (std::size_t start = 0; start < reply.size();) {
            const std::size_t end = std::min(reply.find('\n', start), reply.size() - 1) + 1;
            ready += lineMs_;
            pending_.push_back(
                {lineMs_ > 0 ? ready : now_ + delayMs_, reply.substr(start, end - start)});
            start = end;
        }
        return true;
    }
    // Nothing more is on its way.
    bool Quiet() const { return pending_.empty(); }
    // The line received as this many-th (from 1) is answered twice.
    std::size_t answeredTwice = 0;
    void Close() override { port_ = nullptr; }
    bool IsOpen() const override { return port_ != nullptr; }
    bool WaitReadable(std::span<const int> fds, int timeoutMs) override {
        Arrive();
        if (testing::AnyReadable(fds)) return true;
        if (!pending_.empty() && (timeoutMs < 0 || pending_.front().due <= now_ + timeoutMs)) {
            now_ = pending_.front().due;
            Arrive();
            return true;
        }
        return VirtualLinkClock::WaitReadable(fds, timeoutMs);
    }
    void Delay(int ms) override {
        VirtualLinkClock::Delay(ms);
        Arrive();
    }

    RadioSim radio;

  private:
    void Arrive() {
        while (!pending_.empty() && pending_.front().due <= now_) {
            for (const char c : pending_.front().bytes)
                port_->Deliver(static_cast<std::uint8_t>(c));
            pending_.pop_front();
        }
    }
    struct Arrival {
        std::int64_t due;
        std::string bytes;
    };
    int delayMs_;
    int lineMs_;
    SerialPort* port_ = nullptr;
    std::deque<Arrival> pending_;
};

TEST(ReplyWaits, TheInteractiveToolTakesRepliesUpTo250MsLateAndTheBatchCommandsTheirLimit) {
    struct Case {
        int delayMs;
        bool batch;
        bool ok;
    };
    const std::vector<Case> cases = {{30, false, true},
                                     {240, false, true},
                                     {250, false, true},
                                     {400, false, false},
                                     {400, true, true}};
    for (const auto& c : cases) {
        const std::string name =
            std::to_string(c.delayMs) + " ms" + (c.batch ? ", batch" : ", interactive");
        for (const bool programming : {true, false}) {
            auto* late = new LateRadio(c.delayMs);
            SerialPort port{std::unique_ptr<SerialLine>(late)};
            ScriptedKeys keys;
            CountingView view;
            RadioExchange exchange(port, *late, keys, view,
                                   c.batch ? BatchTiming(10'000, false) : ExchangeTiming{});
            ASSERT_FALSE(port.OpenPort());
            RadioImage image = Pattern(9);
            const LinkResult result =
                programming ? exchange.ProgramRadio(image) : exchange.ReadRadio(image);
            EXPECT_EQ(result.Ok(), c.ok) << name << programming << result.detail;
            if (!c.ok) {
                EXPECT_EQ(result.status, LinkStatus::Refused) << name;
                // The reply came after its wait: no record followed, but the end line did, and
                // the radio, which had accepted, has left programming (or reading).
                const std::vector<std::string> lines = {programming ? "S0PROG" : "S0LECTURE",
                                                        "S9FIN"};
                EXPECT_EQ(late->radio.Stats().lines, lines) << name;
                EXPECT_EQ(late->radio.Stats().programmings, programming ? 1 : 0) << name;
                EXPECT_EQ(late->radio.Stats().recordsStored, 0) << name;
                // The line is left quiet, and the next try keeps the pace the radio showed.
                EXPECT_TRUE(late->Quiet()) << name;
                EXPECT_EQ(port.ReceiveQueue().Size(), 0u) << name;
                const LinkResult again =
                    programming ? exchange.ProgramRadio(image) : exchange.ReadRadio(image);
                EXPECT_TRUE(again.Ok()) << name << ": " << again.detail;
            } else if (programming) {
                EXPECT_EQ(late->radio.Stats().recordsStored, 158) << name;
            } else {
                EXPECT_EQ(image, late->radio.Memory()) << name;
            }
        }
    }
}

// From the first greeting on: a radio slower than the greetings' pace answers greetings that the
// tool sent before it was connected; those answers must never be taken for the answers to what
// follows, and each record must be judged by its own reply.
TEST(ReplyWaits, ALateRadioStaysInStepFromTheGreetingOn) {
    struct Case {
        const char* name;
        int delayMs;
        int refuseRecord;      // -1: none
        int silentFromRecord;  // -1: none
        std::string named;     // in the failure; empty: programmed
    };
    const std::vector<Case> cases = {
        {"150 ms", 150, -1, -1, ""},
        {"240 ms", 240, -1, -1, ""},
        {"refused at AEB0", 150, 11, -1, "refusé l'enregistrement 12/158 (adresse AEB0)"},
        {"silent on the last record", 150, -1, 157, "l'enregistrement 158/158 (adresse B7D0)"},
    };
    for (const auto& c : cases) {
        // A fault is named when the batch limit ends the wait (the interactive tool waits for
        // Esc, as without delay).
        for (const bool batch : {false, true}) {
            if (!c.named.empty() && !batch) continue;
            const std::string name = std::string(c.name) + (batch ? ", batch" : ", interactive");
            auto* late = new LateRadio(c.delayMs);
            late->radio.Faults().refuseRecord = c.refuseRecord;
            late->radio.Faults().silentFromRecord = c.silentFromRecord;
            SerialPort port{std::unique_ptr<SerialLine>(late)};
            ScriptedKeys keys;
            CountingView view;
            RadioExchange exchange(port, *late, keys, view,
                                   batch ? BatchTiming(10'000, false) : ExchangeTiming{});
            ASSERT_TRUE(exchange.ConnectRadio().Ok()) << name;
            const RadioImage image = Pattern(3);
            const LinkResult programmed = exchange.ProgramRadio(image);
            if (c.named.empty()) {
                ASSERT_TRUE(programmed.Ok()) << name << ": " << programmed.detail;
                EXPECT_EQ(late->radio.Stats().recordsStored, 158) << name;
                EXPECT_EQ(late->radio.Stats().programmings, 1) << name;
                // And a read right after takes the records in their order.
                RadioImage read{};
                const LinkResult result = exchange.ReadRadio(read);
                ASSERT_TRUE(result.Ok()) << name << ": " << result.detail;
                EXPECT_TRUE(exchange.ReadComplete()) << name;
                EXPECT_EQ(read, late->radio.Memory()) << name;
            } else {
                EXPECT_EQ(programmed.status, LinkStatus::TimedOut) << name;
                EXPECT_NE(programmed.detail.find(platform::Utf8ToCp437(c.named)), std::string::npos)
                    << name << ": " << programmed.detail;
                EXPECT_LT(late->radio.Stats().recordsStored, 158) << name;
            }
        }
    }
}

// A radio that takes 260 to 400 ms over every line it sends, one after another, greeting answers
// included: more greetings go out before the first answer comes than at any pace of the PC, and
// each is answered. Connected, programmed, read and verified, every reply is taken for the line
// it answers: a healthy radio is programmed, and a fault is never taken for success, a refused
// record being named by its own number and address.
struct SlowRig {
    SlowRig(int lineMs, bool batch)
        : slow(new LateRadio(0, lineMs)),
          port(std::unique_ptr<SerialLine>(slow)),
          exchange(port, *slow, keys, view, batch ? BatchTiming(5000, true) : ExchangeTiming{}) {}
    LateRadio* slow;
    SerialPort port;
    ScriptedKeys keys;
    CountingView view;
    RadioExchange exchange;
};

// Memory that runs out anywhere from "PROG" on (here: at each moment the exchange looks at the
// clock, one after the other, with a reply to the last record that comes twice, so that the end
// of the records has one to take) leaves the programming with its exception, and the end line
// goes out first: a radio sent "PROG" is always sent "FIN" after it.
TEST(Program, MemoryRunningOutAnywhereAfterProgStillSendsTheEndLine) {
    const auto program = [](long failAt, long* readings) {
        SlowRig rig(0, true);
        EXPECT_TRUE(rig.exchange.ConnectRadio().Ok());
        // Counted from the last greeting (1): PROG (2), records 1..158 (3..160).
        rig.slow->answeredTwice = rig.slow->radio.Stats().lines.size() + 160 - 1;
        const long before = rig.slow->readings;
        if (failAt > 0) rig.slow->failAtReading = before + failAt;
        bool threw = false;
        try {
            (void)rig.exchange.ProgramRadio(Pattern(0x3c3c));
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        if (readings) *readings = rig.slow->readings - before;
        const auto& lines = rig.slow->radio.Stats().lines;
        const auto prog = std::find(lines.rbegin(), lines.rend(), "S0PROG");
        if (prog != lines.rend()) {
            EXPECT_NE(std::find(lines.rbegin(), prog, "S9FIN"), prog) << "at reading " << failAt;
        }
        return threw;
    };
    long readings = 0;
    ASSERT_FALSE(program(0, &readings));
    ASSERT_GT(readings, 158);
    for (long failAt = 1; failAt <= readings; ++failAt) {
        SCOPED_TRACE(failAt);
        EXPECT_TRUE(program(failAt, nullptr));
    }
}

TEST(SlowRadio, EveryReplyIsTakenForTheLineItAnswersAtEveryPace) {
    struct Case {
        const char* name;
        std::function<void(SimFaults&)> fault;
        LinkStatus batch;        // what the batch commands come to
        LinkStatus interactive;  // what the menu comes to (Esc where it waits for the radio)
        std::string named;       // in the batch's detail
        int stored;
    };
    const std::vector<Case> cases = {
        {"healthy", [](SimFaults&) {}, LinkStatus::Done, LinkStatus::Done, "", 158},
        {"last record silent", [](SimFaults& f) { f.silentFromRecord = 157; }, LinkStatus::TimedOut,
         LinkStatus::Abandoned,
         "pas de réponse de la radio à l'enregistrement 158/158 (adresse B7D0)", 157},
        {"last record refused", [](SimFaults& f) { f.refuseRecord = 157; }, LinkStatus::TimedOut,
         LinkStatus::Abandoned, "la radio a refusé l'enregistrement 158/158 (adresse B7D0)", 157},
        {"record 12 refused", [](SimFaults& f) { f.refuseRecord = 11; }, LinkStatus::TimedOut,
         LinkStatus::Abandoned, "la radio a refusé l'enregistrement 12/158 (adresse AEB0)", 11},
        {"FIN silent", [](SimFaults& f) { f.silentFin = true; }, LinkStatus::Unconfirmed,
         LinkStatus::Unconfirmed, "(FIN)", 158},
        {"FIN refused", [](SimFaults& f) { f.refuseFin = true; }, LinkStatus::Unconfirmed,
         LinkStatus::Unconfirmed, "(FIN)", 158},
    };
    for (const int lineMs : {260, 300, 400}) {
        for (const bool batch : {true, false}) {
            for (const auto& c : cases) {
                const std::string name = std::to_string(lineMs) + " ms, " + c.name +
                                         (batch ? ", batch" : ", interactive");
                SlowRig rig(lineMs, batch);
                LateRadio& slow = *rig.slow;
                ASSERT_TRUE(rig.exchange.ConnectRadio().Ok()) << name;
                // More than one greeting went out, and every one has been answered.
                EXPECT_GT(slow.radio.Stats().greetings, 1) << name;
                EXPECT_TRUE(slow.Quiet()) << name;
                c.fault(slow.radio.Faults());
                // Where the menu would wait for ever, nothing more on its way nor waiting: Esc.
                const std::size_t connected = slow.radio.Stats().lines.size();
                bool programming = true;
                rig.keys.Type(kEscKey, [&] {
                    return !batch && programming && slow.Quiet() && !rig.port.LineReceived() &&
                           slow.radio.Stats().lines.size() > connected;
                });
                const RadioImage image = Pattern(static_cast<std::uint16_t>(lineMs));
                const LinkResult result = rig.exchange.ProgramRadio(image);
                const LinkStatus expected = batch ? c.batch : c.interactive;
                EXPECT_EQ(result.status, expected) << name << ": " << result.detail;
                if (batch && !c.named.empty()) {
                    EXPECT_NE(result.detail.find(platform::Utf8ToCp437(c.named)), std::string::npos)
                        << name << ": " << result.detail;
                }
                EXPECT_EQ(slow.radio.Stats().recordsStored, c.stored) << name;
                EXPECT_EQ(slow.radio.Stats().lines.back(), "S9FIN") << name;
                programming = false;
                if (!result.Ok()) continue;

                // Read and verified right after, in the same steps.
                RadioImage read{};
                const LinkResult readResult = rig.exchange.ReadRadio(read);
                ASSERT_TRUE(readResult.Ok()) << name << ": " << readResult.detail;
                EXPECT_TRUE(rig.exchange.ReadComplete()) << name;
                EXPECT_EQ(read, slow.radio.Memory()) << name;
                EXPECT_EQ(rig.exchange.VerifyRadio(image).outcome, VerifyOutcome::Equal) << name;
            }
        }
    }
}

// A reply nobody asked for (the radio answered one line twice) shifts every later reply onto the
// line after the one it answers: whether it shows at once or only in the quiet after FIN's
// answer, the end is not confirmed, naming where it was seen.
TEST(SlowRadio, AReplyNobodyAskedForLeavesTheEndUnconfirmed) {
    struct Case {
        const char* name;
        int lineMs;
        std::size_t answeredTwice;  // the line received as this many-th, from 1
        std::string seenAfter;
    };
    // Counted from the last greeting (1): PROG (2), records 1..158 (3..160), FIN (161).
    const std::vector<Case> cases = {
        {"PROG, at once", 0, 2, "après la commande de programmation (PROG)"},
        {"record 40, at once", 0, 42, "après l'enregistrement 40/158 (adresse B070)"},
        {"PROG, 300 ms per line", 300, 2,
         "après la ligne de fin (FIN), qui suit l'enregistrement 158/158 (adresse B7D0)"},
        {"record 40, 300 ms per line", 300, 42,
         "après la ligne de fin (FIN), qui suit l'enregistrement 158/158 (adresse B7D0)"},
    };
    for (const auto& c : cases) {
        for (const bool batch : {true, false}) {
            const std::string name = std::string(c.name) + (batch ? ", batch" : ", interactive");
            SlowRig rig(c.lineMs, batch);
            ASSERT_TRUE(rig.exchange.ConnectRadio().Ok()) << name;
            rig.slow->answeredTwice = rig.slow->radio.Stats().lines.size() + c.answeredTwice - 1;
            const LinkResult result = rig.exchange.ProgramRadio(Pattern(7));
            EXPECT_EQ(result.status, LinkStatus::Unconfirmed) << name << ": " << result.detail;
            EXPECT_NE(result.detail.find(platform::Utf8ToCp437("fin non confirmée")),
                      std::string::npos)
                << name << ": " << result.detail;
            EXPECT_NE(result.detail.find(platform::Utf8ToCp437(c.seenAfter)), std::string::npos)
                << name << ": " << result.detail;
        }
    }
}

}  // namespace
}  // namespace tr8::link

// Programming that reads the radio first, keeps what it held and checks what it got.

#include "link/safe_programming.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/radio_words.h"
#include "radiosim/direct_line.h"
#include "radiosim/radio_sim.h"
#include "support/link_host.h"
#include "support/random_images.h"

namespace tr8::link {
namespace {

using radiosim::DirectLine;
using radiosim::RadioSim;

RadioImage Pattern(std::uint16_t seed) {
    return tr8::testing::PatternImage(seed);
}

// The radio starts with one pattern and the file to send holds another. Members are initialised in
// the order they are declared, so the radio exists before the line that refers to it, and the line
// before the port that takes ownership of it. The raw pointer owns nothing.
struct SafeRig {
    SafeRig()
        : line(new DirectLine(radio)),
          port(std::unique_ptr<SerialLine>(line)),
          exchange(port, clock, keys, view, BatchTiming(2000, true)) {
        radio.Memory() = Pattern(0x1111);
    }

    // The callbacks record the steps and both backup images in the rig, and the backup answers
    // with backupsWritten, so a test sets that flag before calling this.
    SafeProgramResult Run(bool keep) {
        SafeProgramming how;
        how.keepRadioWords = keep;
        how.stepBegins = [this](SafeStep step) { steps.push_back(step); };
        how.backup = [this](const config::Image& before, const config::Image& sent) {
            backups.push_back(before);
            sentBackups.push_back(sent);
            return backupsWritten;
        };
        // gtest's ASSERT macros need a void function, so a failed connection is only recorded here
        // and programming is still tried.
        EXPECT_TRUE(exchange.ConnectRadio().Ok());
        return ProgramSparingTheRadio(exchange, file, how);
    }

    RadioSim radio;
    DirectLine* line;
    SerialPort port;
    testing::VirtualLinkClock clock;
    NoKeys keys;
    NoView view;
    RadioExchange exchange;
    RadioImage file = Pattern(0x2222);
    std::vector<SafeStep> steps;
    std::vector<config::Image> backups;
    std::vector<config::Image> sentBackups;
    bool backupsWritten = true;
};

// Words from kProgrammedWords on are left out of the comparison, so a difference there does not
// fail a test.
bool SameSentWords(const RadioImage& a, const RadioImage& b) {
    return std::equal(a.begin(), a.begin() + kProgrammedWords, b.begin());
}

TEST(SafeProgramming, ReadsKeepsProgramsAndVerifies) {
    for (const bool keep : {false, true}) {
        SafeRig rig;
        // A copy, taken before the run because programming changes the simulated memory.
        const RadioImage held = rig.radio.Memory();
        const auto result = rig.Run(keep);
        EXPECT_EQ(result.outcome, SafeOutcome::Verified) << keep;
        EXPECT_EQ(rig.steps, (std::vector{SafeStep::Read, SafeStep::Program, SafeStep::Verify}));
        // ASSERT ends the test here, since indexing an empty vector on the next line would be
        // undefined.
        ASSERT_EQ(rig.backups.size(), 1u);
        EXPECT_EQ(rig.backups[0], held);
        EXPECT_EQ(result.before, held);
        ASSERT_EQ(rig.sentBackups.size(), 1u);
        EXPECT_EQ(rig.sentBackups[0], result.sent);
        const RadioImage expected = keep ? config::KeepRadioWords(rig.file, held) : rig.file;
        EXPECT_TRUE(SameSentWords(result.sent, expected)) << keep;
        EXPECT_TRUE(SameSentWords(rig.radio.Memory(), expected)) << keep;
        if (keep) {
            EXPECT_EQ(rig.radio.Memory()[600], held[600]);  // a word not interpreted
            EXPECT_EQ(rig.radio.Memory()[0], rig.file[0]);  // a channel
            // The mask compares bit 7 alone; the other bits of word 1040 may come from the file.
            EXPECT_EQ(rig.radio.Memory()[1040] & 0x80, held[1040] & 0x80);  // a free bit
        }
    }
}

TEST(SafeProgramming, NothingIsWrittenUnlessTheFirstReadIsComplete) {
    struct Case {
        const char* name;
        std::function<void(RadioSim&)> fault;
        SafeOutcome outcome;
    };
    const Case cases[] = {
        {"the radio refuses the read", [](RadioSim& r) { r.Faults().refuseRead = true; },
         SafeOutcome::ReadFailed},
        {"what the radio held cannot be kept", [](RadioSim&) {}, SafeOutcome::BackupFailed},
        {"the radio falls silent halfway", [](RadioSim& r) { r.Faults().silentFromRecord = 40; },
         SafeOutcome::ReadFailed},
        {"the radio ends the read after five records",
         [](RadioSim& r) { r.Faults().replaceRecord[5] = "S9030000FC"; },
         SafeOutcome::ReadIncomplete},
    };
    for (const Case& c : cases) {
        SafeRig rig;
        c.fault(rig.radio);
        // A refused backup is no fault of the radio, so that case has an empty fault function and
        // is set up here from its expected outcome.
        rig.backupsWritten = c.outcome != SafeOutcome::BackupFailed;
        const RadioImage held = rig.radio.Memory();
        const auto result = rig.Run(true);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        // The backup is asked for only after a complete read: no call when the read fails, one
        // when the backup itself is refused.
        EXPECT_EQ(rig.backups.size(), rig.backupsWritten ? 0u : 1u) << c.name;
        // The counters matter beside the memory comparison, which could not notice a write that
        // stored the same values again.
        EXPECT_EQ(rig.radio.Stats().programmings, 0) << c.name;
        EXPECT_EQ(rig.radio.Stats().recordsStored, 0) << c.name;
        EXPECT_EQ(rig.radio.Memory(), held) << c.name;
    }
}

TEST(SafeProgramming, ARadioThatDoesNotHoldWhatWasSentIsCaught) {
    SafeRig rig;
    // Flipping the lowest bit changes the word whatever value was programmed, so verification has
    // to report 700 as the first difference.
    rig.radio.onProgrammed = [&rig] { rig.radio.Memory()[700] ^= 1; };
    const auto result = rig.Run(true);
    EXPECT_EQ(result.outcome, SafeOutcome::Different);
    EXPECT_EQ(result.verify.firstDifference, 700u);
}

}  // namespace
}  // namespace tr8::link

// A technician at the bench with a radio on the cable: program it from the EEPROM menu, read it
// back, verify it, both from the menus and from the shell. The radio is the simulated one on a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/config_file.h"
#include "support/scratch_dir.h"
#include "support/ser2net_process.h"
#include "tmux_session.h"

namespace tr8::e2e {
namespace {

const std::string kBinary = TR8_BINARY;

class RadioE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
#ifndef TR8_RADIOSIM
        GTEST_SKIP() << "the simulated radio is not built";
#endif
    }

    // Starts the simulated radio in its own session; its device is reached as ./radio.
    std::unique_ptr<TmuxSession> StartRadio(const std::string& arguments) {
#ifdef TR8_RADIOSIM
        auto radio = std::make_unique<TmuxSession>(
            scratch.path(), Quote(TR8_RADIOSIM) + " --link radio " + arguments);
        for (int i = 0; i < 3000 && !std::filesystem::exists(scratch.path() / "radio"); ++i) {
            radio->WaitFor("\x01", 20);
        }
        return radio;
#else
        (void)arguments;
        return nullptr;
#endif
    }

    // Starts tr8 on the simulated radio (or on `com1`) and goes to the bar.
    std::unique_ptr<TmuxSession> StartTr8(const std::string& com1 = "radio") {
        // Backups go into the scratch directory, never into the account's own.
        auto tr8 = std::make_unique<TmuxSession>(
            scratch.path(), "XDG_DATA_HOME=" + Quote((scratch.path() / "data").string()) + " " +
                                Quote(kBinary) + " --com1 " + Quote(com1) + " 2>err.txt");
        EXPECT_TRUE(tr8->WaitFor("AIDE")) << tr8->ScreenText();
        tr8->Press({"Enter"});
        EXPECT_TRUE(tr8->WaitFor("Personnalisa.")) << tr8->ScreenText();
        return tr8;
    }

    // The simulated radio writes its memory when a programming ends.
    std::function<bool()> RadioSaved() const {
        return [this] { return std::filesystem::exists(scratch.path() / "memory.TR8"); };
    }

    // Every image read from the radio is kept as a backup.
    std::function<bool()> ReadBackedUp() const {
        return [this] {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(
                     scratch.path() / "data" / "tr8" / "backups", error)) {
                if (entry.path().filename().string().find("lecture") != std::string::npos)
                    return true;
            }
            return false;
        };
    }

    // "Programmation" of the shipped default from the EEPROM menu, confirmed at the question the
    // default asks (it was never read from a radio), to its end without a failure box.
    void ProgramTheDefault(TmuxSession& tr8, int timeoutMs) const {
        tr8.Press({"Enter"});
        ASSERT_TRUE(tr8.WaitFor("programmer quand même ? O/N")) << tr8.ScreenText();
        tr8.Send("O");
        ASSERT_TRUE(tr8.WaitThrough("programmation en cours", timeoutMs, RadioSaved()))
            << tr8.ScreenText();
        EXPECT_EQ(tr8.ScreenText().find("Echec"), std::string::npos) << tr8.ScreenText();
    }

    // The radio holds the shipped default in every word a programming sends.
    void ExpectTheRadioHoldsTheDefault() const {
        const auto sent = config::ReadImageFile(scratch.path() / "memory.TR8");
        const auto shipped =
            config::ReadImageFile(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8");
        ASSERT_TRUE(sent.has_value());
        ASSERT_TRUE(shipped.has_value());
        for (std::size_t w = 0; w < 1264; ++w) ASSERT_EQ((*sent)[w], (*shipped)[w]) << w;
    }

    testing::ScratchDir scratch;
};

TEST_F(RadioE2e, ProgramReadBackAndVerifyFromTheMenus) {
    auto radio = StartRadio("--save memory.TR8");
    auto tr8 = StartTr8();
    tr8->Press({"Right", "Right", "Enter"});
    ASSERT_TRUE(tr8->WaitFor("Lecture")) << tr8->ScreenText();
    ASSERT_NO_FATAL_FAILURE(ProgramTheDefault(*tr8, 60000));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRadioHoldsTheDefault());

    tr8->Send("V");
    ASSERT_TRUE(tr8->WaitFor("ussie", 60000)) << tr8->ScreenText();
    ASSERT_TRUE(tr8->WaitForGone("ussie")) << tr8->ScreenText();

    // A read empties the file name on the status line.
    tr8->Press({"L"});
    ASSERT_TRUE(tr8->WaitThrough("lecture en cours", 60000, ReadBackedUp())) << tr8->ScreenText();
    EXPECT_EQ(tr8->ScreenText().find("PROGDEF.TR8"), std::string::npos) << tr8->ScreenText();
    tr8->Press({"Escape", "Left", "Left", "Left", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);

    // The same radio verified from the shell.
    int status = -1;
    RunCommand("cd " + Quote(scratch.path().string()) + " && " + Quote(kBinary) + " verify " +
                   Quote(TR8_SOURCE_DIR "/data/PROGDEF.TR8") + " --port radio 2>&1",
               &status);
    EXPECT_EQ(status, 0);
}

TEST_F(RadioE2e, TheEepromMenuProgramsARadioOnAnotherMachineThroughSer2net) {
    if (tr8::testing::Ser2netProgram().empty()) GTEST_SKIP() << "ser2net is not installed";
    auto radio = StartRadio("--save memory.TR8");
    tr8::testing::Ser2net server(scratch.path(),
                                 {std::filesystem::canonical(scratch.path() / "radio").string()});
    ASSERT_TRUE(server.Started());
    auto tr8 = StartTr8(server.Url(0));
    tr8->Press({"Right", "Right", "Enter"});
    ASSERT_TRUE(tr8->WaitFor("Lecture")) << tr8->ScreenText();
    ASSERT_NO_FATAL_FAILURE(ProgramTheDefault(*tr8, 60000));
    ASSERT_NO_FATAL_FAILURE(ExpectTheRadioHoldsTheDefault());
    // And verifies it the same way.
    tr8->Send("V");
    ASSERT_TRUE(tr8->WaitFor("ussie", 60000)) << tr8->ScreenText();
}

TEST_F(RadioE2e, RepliesThirtyMillisecondsLateStillProgramAndRead) {
    // As through an adapter that hands received bytes over late.
    auto radio = StartRadio("--reply-delay 30 --save memory.TR8");
    auto tr8 = StartTr8();
    tr8->Press({"Right", "Right", "Enter"});
    ASSERT_TRUE(tr8->WaitFor("Lecture")) << tr8->ScreenText();
    ASSERT_NO_FATAL_FAILURE(ProgramTheDefault(*tr8, 30000));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "memory.TR8"));
    tr8->Press({"L"});
    ASSERT_TRUE(tr8->WaitThrough("lecture en cours", 30000, ReadBackedUp())) << tr8->ScreenText();
    EXPECT_EQ(tr8->ScreenText().find("Echec"), std::string::npos) << tr8->ScreenText();
    EXPECT_EQ(tr8->ScreenText().find("PROGDEF.TR8"), std::string::npos) << tr8->ScreenText();
    tr8->Press({"Escape", "Left", "Left", "Left", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

// A radio that answers 240 ms late (through an adapter's delay), or one that takes 120 or 260 ms
// over every line it sends (longer than the greetings' pace, so greetings pile up unanswered, and
// at 260 ms longer than the quiet a radio of the usual pace is given): the menu programs it and
// reads it in step, each record acknowledged by its own reply.
struct LateRadioCase {
    const char* simulator;  // the simulated radio's options
    bool programming;       // else a read
};

void PrintTo(const LateRadioCase& c, std::ostream* out) {
    *out << c.simulator << (c.programming ? ", programmation" : ", lecture");
}

class LateRadioE2e : public RadioE2e, public ::testing::WithParamInterface<LateRadioCase> {};

TEST_P(LateRadioE2e, TheMenuProgramsAndReadsInStep) {
    const LateRadioCase& c = GetParam();
    auto held =
        config::ReadImageFile(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8");
    ASSERT_TRUE(held.has_value());
    for (std::size_t w = 0; w < 1280; w += 7) (*held)[w] = static_cast<std::uint16_t>(w);
    ASSERT_TRUE(config::WriteImageFile(scratch.path() / "held.TR8", *held));
    auto radio = StartRadio(std::string(c.simulator) + " --load held.TR8 --save memory.TR8");
    auto tr8 = StartTr8();
    tr8->Press({"Right", "Right", "Enter"});
    ASSERT_TRUE(tr8->WaitFor("Lecture")) << tr8->ScreenText();
    if (c.programming) {
        ASSERT_NO_FATAL_FAILURE(ProgramTheDefault(*tr8, 100000));
        ASSERT_NO_FATAL_FAILURE(ExpectTheRadioHoldsTheDefault());
    } else {
        tr8->Press({"L"});
        ASSERT_TRUE(tr8->WaitThrough("lecture en cours", 100000, ReadBackedUp()))
            << tr8->ScreenText();
        EXPECT_EQ(tr8->ScreenText().find("Echec"), std::string::npos) << tr8->ScreenText();
        EXPECT_EQ(tr8->ScreenText().find("incompl"), std::string::npos) << tr8->ScreenText();
        for (const auto& entry :
             std::filesystem::directory_iterator(scratch.path() / "data" / "tr8" / "backups")) {
            const auto read = config::ReadImageFile(entry.path());
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, *held);
        }
    }
    tr8->Press({"Escape", "Left", "Left", "Left", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Radios, LateRadioE2e,
                         ::testing::Values(LateRadioCase{"--reply-delay 240", true},
                                           LateRadioCase{"--reply-delay 240", false},
                                           LateRadioCase{"--line-delay 120", true},
                                           LateRadioCase{"--line-delay 120", false},
                                           LateRadioCase{"--line-delay 260", true}));

TEST_F(RadioE2e, NoAnswerKeepsTheConnectionWindowUntilEsc) {
    auto radio = StartRadio("--silent");
    auto tr8 = StartTr8();
    tr8->Press({"Right", "Right", "Enter"});
    ASSERT_TRUE(tr8->WaitFor("Branchez le poste")) << tr8->ScreenText();
    EXPECT_NE(tr8->ScreenText().find("Port    : COM 1"), std::string::npos) << tr8->ScreenText();
    tr8->Press({"Escape"});
    ASSERT_TRUE(tr8->WaitForGone("Branchez le poste")) << tr8->ScreenText();
    EXPECT_EQ(tr8->ScreenText().find("Programmation"), std::string::npos);
    tr8->Press({"Right", "Right", "Enter"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

TEST_F(RadioE2e, TheDefaultIsNotSentWithoutAYesAndSafeProgrammingKeepsTheRadiosWords) {
    // A radio that holds words the tool does not interpret.
    auto held =
        config::ReadImageFile(std::filesystem::path(TR8_SOURCE_DIR) / "data" / "PROGDEF.TR8");
    ASSERT_TRUE(held.has_value());
    (*held)[600] = 4242;
    (*held)[1100] = 7;
    ASSERT_TRUE(config::WriteImageFile(scratch.path() / "held.TR8", *held));
    auto radio = StartRadio("--load held.TR8 --save memory.TR8");
    auto tr8 = StartTr8();
    tr8->Press({"Right", "Right", "Enter"});
    ASSERT_TRUE(tr8->WaitFor("Programmation s")) << tr8->ScreenText();

    // N and Esc at the question send nothing.
    for (const char* answer : {"N", "Escape"}) {
        tr8->Press({"Enter"});
        ASSERT_TRUE(tr8->WaitFor("configuration jamais lue d'une radio")) << tr8->ScreenText();
        tr8->Press({answer});
        ASSERT_TRUE(tr8->WaitForGone("jamais lue")) << tr8->ScreenText();
        EXPECT_EQ(tr8->ScreenText().find("programmation en cours"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "memory.TR8"));

    // F1 on the entry shows its own topic.
    tr8->Press({"Up", "F1"});
    ASSERT_TRUE(tr8->WaitFor("avant-programmation")) << tr8->ScreenText();
    tr8->Press({"Escape"});
    ASSERT_TRUE(tr8->WaitForGone("avant-programmation")) << tr8->ScreenText();

    // Programmation sûre: no question, the radio's own words stay.
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor("programmation v", 60000)) << tr8->ScreenText();
    ASSERT_TRUE(tr8->WaitForGone("programmation v")) << tr8->ScreenText();
    const auto sent = config::ReadImageFile(scratch.path() / "memory.TR8");
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ((*sent)[600], 4242);
    EXPECT_EQ((*sent)[1100], 7);
    EXPECT_EQ((*sent)[0], (*held)[0]);
    bool before = false;
    for (const auto& entry :
         std::filesystem::directory_iterator(scratch.path() / "data" / "tr8" / "backups"))
        before = before || entry.path().filename().string().ends_with("-avant-programmation.TR8");
    EXPECT_TRUE(before);
    tr8->Press({"Escape", "Left", "Left", "Left", "S"});
    EXPECT_EQ(tr8->WaitForExit(), 0);
}

}  // namespace
}  // namespace tr8::e2e

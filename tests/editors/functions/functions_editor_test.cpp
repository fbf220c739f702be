#include "editors/functions/functions_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "editors/functions/function_windows.h"
#include "editors/functions/functions_branch.h"
#include "editors/functions/volume_entry.h"
#include "help/show_help.h"
#include "platform/cp437.h"
#include "support/headless_terminal.h"
#include "support/scratch_dir.h"

namespace tr8::editors::functions {
namespace {

using platform::Cp437ToUtf8;

// The personalisation menu shows "Fonctionnalités" at column 7, row 6: the functions menu opens
// at (7, 8), its items one a row.
constexpr int kEntryX = 7;
constexpr int kEntryY = 6;

class FunctionsEditorTest : public test::HeadlessTest {
  protected:
    void SetUp() override {
        tables = config::StartupTables();
        term.FillWithPattern();
        before = term.Cells();
    }

    // Runs the whole "Fonctionnalités" entry; the script must leave every menu with Esc.
    void RunBranch() {
        RunFunctionsBranch(tables, kEntryX, kEntryY);
        EXPECT_TRUE(term.ScriptFinished());
        EXPECT_EQ(term.Cells(), before) << term.Dump();
    }

    // The screen shows the rows in the window's interior, each padded with blanks.
    void ExpectWindowShows(const WindowArea& area, const WindowRows& rows) {
        const int width = area.right - area.left + 1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string padded = rows[i].text;
            padded.resize(static_cast<std::size_t>(width), ' ');
            EXPECT_EQ(term.Text(area.left, area.top + static_cast<int>(i), width),
                      Cp437ToUtf8(padded))
                << "row " << i + 1 << "\n"
                << term.Dump();
        }
    }
    void ExpectFunctionsWindow() { ExpectWindowShows(kFunctionsArea, FunctionsRows(tables)); }

    std::string WindowRow(const WindowArea& area, int row) {
        std::string text = term.Text(area.left, area.top + row - 1, area.right - area.left + 1);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    // Complete alarms sounded so far (each is five high and five low notes).
    int Alarms() const {
        const auto& tones = term.Tones();
        return static_cast<int>(std::count_if(tones.begin(), tones.end(),
                                              [](const auto& t) { return t.hz == 782; })) /
               5;
    }

    config::WorkingTables tables;
    terminal::ScreenBuffer before;
};

TEST_F(FunctionsEditorTest, WindowAndMenuOpenBesideTheEntryAndCloseWithEsc) {
    tables.functions.antiBabble = 12;
    tables.functions.volume = 3;
    term.Then([&] {
        EXPECT_EQ(
            term.Text(34, 2, 47), "╔" + std::string() + [] {
                std::string line;
                for (int i = 0; i < 45; ++i) line += "═";
                return line;
            }() + "╗");
        EXPECT_EQ(term.Text(34, 19, 1), "╚");
        EXPECT_EQ(term.AttributeAt(40, 5), test::HeadlessTerminal::Attribute(7, 0));
        ExpectFunctionsWindow();
        EXPECT_EQ(term.Text(7, 8, 8), "Alternat");
        EXPECT_EQ(term.Text(7, 15, 8), "Scanning");
        EXPECT_EQ(term.Text(6, 7, 1), "┌");
    });
    term.TypeKeys("{Esc}");
    RunBranch();
}

TEST_F(FunctionsEditorTest, AntiBabbleZeroShowsTheNameAloneAndTwelveTheTime) {
    term.TypeKeys("T");
    term.Then([&] {
        // The entry box opens two rows below the item.
        EXPECT_NE(term.Row(12).find("Nouvelle Durée de la tempo.: "), std::string::npos)
            << term.Dump();
        EXPECT_NE(term.Row(25).find("Entrez un nombre entre 0 et 99"), std::string::npos);
    });
    term.TypeKeys("12");
    term.Then([&] {
        EXPECT_EQ(tables.functions.antiBabble, 12);
        EXPECT_EQ(WindowRow(kFunctionsArea, 1), "Durée tempo anti bavard (s)            :12");
    });
    term.TypeKeys("T").TypeKeys("0{Enter}");
    term.Then([&] {
        // The shorter row leaves nothing of the longer one.
        EXPECT_EQ(WindowRow(kFunctionsArea, 1), "Tempo anti bavard                      :");
    });
    // Esc on the entry keeps the value.
    term.TypeKeys("T").TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    RunBranch();
    EXPECT_EQ(tables.functions.antiBabble, 0);
}

TEST_F(FunctionsEditorTest, SecretPresetKeepsAfterRinging) {
    term.TypeKeys("S");  // "Secrets"
    term.Then([&] {
        ExpectWindowShows(kComConditionsArea, ComConditionsRows(tables));
        EXPECT_EQ(term.Text(10, 11, 11), "Simplifiés ");
    });
    term.TypeKeys("A");        // "Avancés"
    term.TypeKeys("{Enter}");  // "Conditions de mise en COM"
    term.TypeKeys("A");        // "Après sonnerie"
    term.TypeKeys("O");
    term.Then([&] {
        EXPECT_TRUE(tables.com.afterRinging);
        EXPECT_EQ(WindowRow(kComConditionsArea, 3), " A la fin de la sonnerie         : oui");
    });
    term.TypeKeys("{Esc}").TypeKeys("{Esc}");
    term.TypeKeys("S");                    // "Simplifiés "
    term.TypeKeys("{Down}{Down}{Enter}");  // "Secret 2", which closes its menu
    term.Then([&] {
        ExpectWindowShows(kComConditionsArea, ComConditionsRows(tables));
        EXPECT_EQ(WindowRow(kComConditionsArea, 9), " Délai maximal d'attente d'OC    :   5");
    });
    term.TypeKeys("{Esc}").TypeKeys("{Esc}");
    RunBranch();
    config::ComConditions expected{.onCallReceived = true,
                                   .onIndividualCall = false,
                                   .afterRinging = true,
                                   .onReturnCallDecoded = false,
                                   .onBusyReceived = false,
                                   .onPtt = false,
                                   .endOnSequence = true,
                                   .endBusyWait = 5,
                                   .endOnHpKey = true};
    EXPECT_EQ(tables.com, expected);
}

TEST(SecretPresets, WriteEveryConditionButAfterRinging) {
    struct Case {
        int preset;
        config::ComConditions expected;
    };
    // afterRinging starts set and must stay so.
    const Case cases[] = {
        {0, {true, true, true, false, true, true, false, 5, true}},
        {1, {true, true, true, false, false, false, false, 5, true}},
        {2, {true, false, true, false, false, false, true, 5, true}},
        {3, {true, false, true, true, false, false, true, 5, true}},
    };
    for (const Case& c : cases) {
        config::ComConditions com{false, false, true, true, true, true, true, 0, false};
        ApplySecretPreset(c.preset, com);
        EXPECT_EQ(com, c.expected) << "Secret " << c.preset;
    }
}

TEST_F(FunctionsEditorTest, EndBusyWaitZeroShowsNotUsed) {
    tables.com.endBusyWait = 9;
    term.TypeKeys("S").TypeKeys("A");
    term.TypeKeys("{Down}{Enter}");  // "Conditions de fin de COM"
    term.TypeKeys("{Enter}");        // "Par non occupation OC"
    term.Then([&] {
        EXPECT_NE(term.Row(25).find("Entrez un nombre entre 0 et 15"), std::string::npos)
            << term.Dump();
    });
    term.TypeKeys("16").TypeKeys("0{Enter}");  // a full field needs no Enter
    term.Then([&] {
        EXPECT_EQ(Alarms(), 1);
        EXPECT_EQ(WindowRow(kComConditionsArea, 9), " Par non occupation canal        : non");
    });
    term.TypeKeys("{Esc}{Esc}{Esc}{Esc}");
    RunBranch();
    EXPECT_EQ(tables.com.endBusyWait, 0);
}

TEST_F(FunctionsEditorTest, AlternatSequencesAndCarrierOverride) {
    tables.ptt.comSequence = 1;
    tables.ptt.carrierOverride = true;
    tables.ptt.overrideAutomatic = true;
    term.TypeKeys("A");  // "Alternat"
    term.Then([&] {
        ExpectWindowShows(kAlternatArea, AlternatRows(tables));
        EXPECT_EQ(WindowRow(kAlternatArea, 2), "Séquence émise en com.       :   relais");
        EXPECT_EQ(WindowRow(kAlternatArea, 3), "Surpassement porteuse automatique.");
    });
    term.TypeKeys("{Enter}");  // "Séquence en veille"
    term.TypeKeys("A");        // "Appel", which closes the sequence menu
    term.Then(
        [&] { EXPECT_EQ(WindowRow(kAlternatArea, 1), "Séquence émise en veille     :    appel"); });
    term.TypeKeys("{Down}{Enter}");  // "Séquence en COM"
    term.TypeKeys("P");              // "Pas de séquence"
    term.Then([&] {
        EXPECT_EQ(WindowRow(kAlternatArea, 2), "Pas de séquence émise en communication.");
        EXPECT_EQ(tables.ptt.standbySequence, 2);
    });
    term.TypeKeys("{Down}{Enter}");  // "Surpassement porteuse"
    term.TypeKeys("N");              // closes the pick list
    term.Then([&] {
        EXPECT_FALSE(tables.ptt.carrierOverride);
        EXPECT_FALSE(tables.ptt.overrideAutomatic);
        EXPECT_EQ(WindowRow(kAlternatArea, 3), "Surpassement porteuse             : non");
    });
    term.TypeKeys("{Enter}").TypeKeys("O");
    term.Then([&] {
        // The override is back but no longer automatic until "Automatique" is chosen.
        EXPECT_EQ(WindowRow(kAlternatArea, 3), "Surpassement porteuse non automatique.");
    });
    term.TypeKeys("A");  // "Automatique", which closes its menu
    term.Then([&] {
        EXPECT_EQ(WindowRow(kAlternatArea, 3), "Surpassement porteuse automatique.");
        ExpectWindowShows(kAlternatArea, AlternatRows(tables));
    });
    term.TypeKeys("{Esc}");  // the pick list stays open until Esc
    term.TypeKeys("R").TypeKeys("O");
    term.TypeKeys("{Esc}{Esc}");
    RunBranch();
    EXPECT_EQ(tables.ptt, (config::PttSettings{2, 0, true, true, false, true}));
}

TEST_F(FunctionsEditorTest, RingingMenuStaysClearOfTheWindowItRedraws) {
    term.TypeKeys("{Down}{Down}{Down}{Enter}");  // "Sonnerie"
    term.TypeKeys("{Enter}");                    // "Sonnerie d'appel individuel"
    term.TypeKeys("16").TypeKeys("9{Enter}");
    term.Then([&] {
        EXPECT_EQ(Alarms(), 1);
        EXPECT_EQ(tables.functions.ringIndividual, 9);
        // The whole window, frame included, shows the new value while the menu is open.
        ExpectFunctionsWindow();
        EXPECT_EQ(term.Text(34, 3, 1), "║");
        EXPECT_EQ(term.Text(34, 13, 1), "║");
        EXPECT_NE(term.Row(13).find("Sonnerie d'appel individuel"), std::string::npos)
            << term.Dump();
    });
    term.TypeKeys("{Down}{Down}{Down}{Enter}").TypeKeys("30");  // "Tempo. entre 2 beeps"
    term.TypeKeys("{Esc}");
    term.Then([&] {
        ExpectFunctionsWindow();
        EXPECT_EQ(WindowRow(kFunctionsArea, 6), "  Durée intervalle entre 2 beeps (s)   :30");
    });
    term.TypeKeys("{Esc}");
    RunBranch();
}

TEST_F(FunctionsEditorTest, SynthesizerTimesShowInMilliseconds) {
    term.TypeKeys("{Up}{Up}{Enter}");  // "Synthétiseur"
    term.TypeKeys("{Enter}").TypeKeys("15");
    term.Then([&] {
        EXPECT_EQ(WindowRow(kFunctionsArea, 14), "  Tempo lors de l'émission (ms)        :150");
    });
    term.TypeKeys("{Down}{Enter}").TypeKeys("7{Enter}");
    term.TypeKeys("{Esc}{Esc}");
    RunBranch();
    EXPECT_EQ(tables.functions.synthTxDelay, 15);
    EXPECT_EQ(tables.functions.synthRxDelay, 7);
}

// Rows 24 and 25 are the status line's and the hint line's: no menu or list frame goes there.
TEST_F(FunctionsEditorTest, TheScanningMenuAndTheListsOfTheComConditionsKeepAboveTheStatusLine) {
    const auto row24Untouched = [&] {
        for (int x = 1; x <= 80; ++x) {
            EXPECT_EQ(term.Cells()[23 * 80 + static_cast<std::size_t>(x - 1)],
                      before[23 * 80 + static_cast<std::size_t>(x - 1)])
                << "column " << x << "\n"
                << term.Dump();
        }
    };
    term.TypeKeys("{Up}{Enter}").TypeKeys("O");  // "Scanning", OUI: the scanning menu
    term.Then([&] {
        row24Untouched();
        EXPECT_NE(term.Row(23).find("└"), std::string::npos) << term.Dump();
    });
    term.TypeKeys("{Esc}").TypeKeys("{Esc}");
    term.TypeKeys("S").TypeKeys("A").TypeKeys("{Enter}{Up}{Enter}");  // "Par réception OC"
    term.Then([&] {
        row24Untouched();
        EXPECT_NE(term.Row(23).find("░░░░░"), std::string::npos) << term.Dump();  // its shadow
    });
    term.TypeKeys("{Esc}{Esc}{Esc}{Esc}{Esc}");
    RunBranch();
}

TEST_F(FunctionsEditorTest, ScanningWindowFollowsTheStopTone) {
    term.TypeKeys("{Up}{Enter}");  // "Scanning"
    term.TypeKeys("O");
    term.Then([&] {
        EXPECT_TRUE(tables.functions.scanning);
        EXPECT_EQ(term.Text(75, 18, 3), "oui");
        ExpectWindowShows(kScanningArea, ScanningRows(tables));
        EXPECT_EQ(WindowRow(kScanningArea, 2), "Arrêt sur porteuse.");
    });
    term.TypeKeys("{Down}{Enter}");  // "Durée d'arrêt" without a stop tone: seconds
    term.Then(
        [&] { EXPECT_NE(term.Row(25).find("Entrez un nombre entre 0 et 15"), std::string::npos); });
    term.TypeKeys("8{Enter}");
    term.Then([&] {
        EXPECT_EQ(WindowRow(kScanningArea, 2), "Durée de l\"écoute du canal (s)         :  8");
    });
    term.TypeKeys("T").TypeKeys("c");  // "Tonalité d'arrêt", lower case raised
    term.Then([&] {
        EXPECT_EQ(tables.scan.stopTone, 'C');
        EXPECT_EQ(WindowRow(kScanningArea, 1), "Tonalité d\"arrêt du scanning           :C");
        EXPECT_EQ(WindowRow(kScanningArea, 2), "Durée de l\"attente de la tonalité (ms) : 80");
    });
    term.TypeKeys("D");  // with a stop tone: tens of milliseconds, 1..15
    term.Then([&] {
        EXPECT_NE(term.Row(25).find("Entrez un nombre entre 1 et 15"), std::string::npos);
        EXPECT_NE(term.Dump().find("Nouvelle Durée de l'attente du ton: "), std::string::npos);
    });
    term.TypeKeys("0{Enter}").TypeKeys("12");
    term.Then([&] {
        EXPECT_EQ(Alarms(), 1);
        EXPECT_EQ(WindowRow(kScanningArea, 2), "Durée de l\"attente de la tonalité (ms) :120");
    });
    term.TypeKeys("{Up}{Up}{Enter}").TypeKeys("O");  // "Reprise par perte OC"
    term.TypeKeys("{Esc}");                          // the scanning window closes
    term.Then([&] { ExpectFunctionsWindow(); });
    term.TypeKeys("N");  // closes the pick list, keeping the scanning settings
    term.Then([&] {
        EXPECT_EQ(WindowRow(kFunctionsArea, 16), "Scanning                               :non");
    });
    term.TypeKeys("{Esc}");
    RunBranch();
    EXPECT_FALSE(tables.functions.scanning);
    EXPECT_EQ(tables.scan.stopTone, 'C');
    EXPECT_EQ(tables.scan.toneWait, 12);
    EXPECT_TRUE(tables.scan.resumeOnBusyLoss);
}

TEST_F(FunctionsEditorTest, VolumeEntryRefusesZeroAndEight) {
    tables.functions.volume = 3;
    std::uint8_t& volume = tables.functions.volume;
    term.Then([&] {
        EXPECT_EQ(term.Text(9, 6, 35), "┌─────────────────────────────────┐");
        EXPECT_EQ(term.Text(9, 7, 35), "│Nouvelle valeur du volume BF :   │");
        EXPECT_EQ(term.Row(25).find("Esc: menu précédent Entrez la nouvelle valeur entre 1 & 7"),
                  std::size_t{11});
        EXPECT_EQ(term.AttributeAt(12, 25), 0x1B);  // "Esc" highlighted
        EXPECT_TRUE(term.CursorVisible());
    });
    term.TypeKeys("0").TypeKeys("8").TypeKeys("9");
    term.Then([&] { EXPECT_EQ(Alarms(), 3); });
    term.TypeKeys("{Esc}");
    EnterVolume(10, 5, volume);
    EXPECT_EQ(volume, 3);
    EXPECT_EQ(term.Cells(), before);
    EXPECT_FALSE(term.CursorVisible());

    term.TypeKeys("{Enter}");  // an empty entry abandons too
    EnterVolume(10, 5, volume);
    EXPECT_EQ(volume, 3);
    term.TypeKeys("7");
    EnterVolume(10, 5, volume);
    EXPECT_EQ(volume, 7);
    EXPECT_EQ(Alarms(), 3);
    EXPECT_EQ(term.Cells(), before);
}

// Edits through the menus reach the saved file in the words and bits of the functions, and
// nowhere else.
TEST_F(FunctionsEditorTest, SavedFileHoldsTheEditedFunctions) {
    const config::Image original = config::DefaultConfigurationImage();
    config::DecodeImage(original, tables);
    config::Image unedited = original;
    config::EncodeImage(tables, unedited);

    term.TypeKeys("T").TypeKeys("12");             // anti-babble 12 s
    term.TypeKeys("S");                            // "Sonnerie"
    term.TypeKeys("{Down}{Enter}").TypeKeys("7");  // group ringing 7 s
    term.TypeKeys("R").TypeKeys("O");              // ringing return
    term.TypeKeys("T").TypeKeys("30");             // warning beeps 30 s
    term.TypeKeys("{Esc}");
    term.TypeKeys("M");                // "Mise sous tension"
    term.TypeKeys("V").TypeKeys("6");  // volume 6
    term.TypeKeys("K").TypeKeys("O");  // horn
    term.TypeKeys("H").TypeKeys("N");  // no loudspeaker
    term.TypeKeys("{Esc}");
    term.TypeKeys("F").TypeKeys("O");                       // economy
    term.TypeKeys("S").TypeKeys("{Enter}").TypeKeys("15");  // transmit settling 150 ms
    term.TypeKeys("{Esc}");
    term.TypeKeys("S").TypeKeys("O");         // scanning
    term.TypeKeys("T").TypeKeys("A");         // stop tone A
    term.TypeKeys("D").TypeKeys("9{Enter}");  // 90 ms for the tone
    term.TypeKeys("P").TypeKeys("O");         // at power-on
    term.TypeKeys("A").TypeKeys("N");         // not stopped by the PTT
    term.TypeKeys("A").TypeKeys("O");         // stopped by "incrément"
    term.TypeKeys("{Esc}{Esc}");
    term.TypeKeys("S");                          // "Secrets"
    term.TypeKeys("S").TypeKeys("{Up}{Enter}");  // "Secret 3"
    term.TypeKeys("{Esc}");
    term.TypeKeys("A");                                                // "Alternat"
    term.TypeKeys("{Enter}").TypeKeys("A");                            // standby sequence 2
    term.TypeKeys("{Down}{Down}{Enter}").TypeKeys("O").TypeKeys("A");  // automatic override
    term.TypeKeys("{Esc}");
    term.TypeKeys("R").TypeKeys("O");  // roger beep
    term.TypeKeys("{Esc}{Esc}");
    RunBranch();

    config::Image edited = original;
    config::EncodeImage(tables, edited);
    testing::ScratchDir dir;
    ASSERT_TRUE(config::WriteImageFile(dir / "EDIT.TR8", edited));
    const auto saved = config::ReadImageFile(dir / "EDIT.TR8");
    ASSERT_TRUE(saved);
    const config::Image& words = saved.value();

    struct Word {
        std::size_t index;
        std::uint16_t expected;
    };
    // The default configuration holds 20B5h D500h 3500h E422h F2F0h C100h in words 1040..1045.
    const Word changed[] = {
        // override automatic, roger beep, transmit on busy (kept), override; standby sequence 2;
        // bit 7 kept; "Secret 3": on the return call and on a received call.
        {1040, 0xF289},
        // bits 15 and 12 kept; ends on "HP" and on a sequence, 5 s without carrier; 12 s.
        {1041, 0xF50C},
        // ringing return, group 7 s, individual 5 s (kept), beeps every 30 s.
        {1042, 0xF51E},
        // bit 15 kept, on/off key (kept), no loudspeaker, horn, volume 6, 150 ms, 20 ms.
        {1043, 0xD6F2},
        // bits 15..12 and 9 kept, scanning, no EEA, economy, stop tone A, 90 ms.
        {1044, 0xFBA9},
        // bits 15, 14 and 8 kept, at power-on, stopped by "incrément canal", no channel.
        {1045, 0xE300},
    };
    for (const Word& w : changed) {
        EXPECT_EQ(words[w.index], w.expected)
            << "word " << w.index << " was " << std::hex << original[w.index];
    }
    for (std::size_t i = 0; i < config::kImageWords; ++i) {
        if (i >= 1040 && i <= 1045) continue;
        EXPECT_EQ(words[i], unedited[i]) << "word " << i;
    }
}

// F1 on the items of each menu shows the item's own topic.
TEST_F(FunctionsEditorTest, HelpKeyShowsTheTopicOfEachMenusItems) {
    testing::ScratchDir dir;
    const char* topics[] = {"*SCANNING",    "*SEQUENCE",       "*ALT SURP PORT",    "*SECRET 3",
                            "*PAR REC OC",  "*PAR NON OCC OC", "*BEEP RECEP APPEL", "*TOUCHE M/A",
                            "*TEMPO RECEP", "*REP PERTE OC"};
    std::string file;
    for (const char* topic : topics) file += std::string(topic) + "\r\ntexte " + topic + "\r\n\r\n";
    dir.Write("tr8aide.hlp", file);
    help::SetHelpLocation({dir.path(), {}});
    struct PutBack {
        ~PutBack() { help::SetHelpLocation({}); }
    } putBack;
    auto help = [&](const std::string& topic) {
        term.TypeKeys("{F1}");
        term.Then([&, topic] {
            EXPECT_EQ(term.Text(20, 8, static_cast<int>(topic.size()) + 6), "texte " + topic)
                << term.Dump();
        });
        term.TypeKeys(" ");
    };
    term.TypeKeys("{Up}");
    help("*SCANNING");
    term.TypeKeys("A").TypeKeys("{Enter}");  // "Alternat", "Séquence en veille"
    help("*SEQUENCE");
    term.TypeKeys("{Esc}{Down}{Down}{Enter}").TypeKeys("O");  // the override's OUI
    help("*ALT SURP PORT");
    term.TypeKeys("{Esc}").TypeKeys("{Esc}").TypeKeys("{Esc}");
    term.TypeKeys("S").TypeKeys("S").TypeKeys("{Up}");  // "Secrets", "Simplifiés ", "Secret 3"
    help("*SECRET 3");
    term.TypeKeys("{Esc}").TypeKeys("A").TypeKeys("{Enter}{Up}");  // "Par réception OC"
    help("*PAR REC OC");
    term.TypeKeys("{Esc}").TypeKeys("{Down}{Enter}");  // "Par non occupation OC"
    help("*PAR NON OCC OC");
    term.TypeKeys("{Esc}{Esc}{Esc}");
    term.TypeKeys("{Down}{Down}{Enter}{Up}");  // "Sonnerie", "Tempo. entre 2 beeps d'avert."
    help("*BEEP RECEP APPEL");
    term.TypeKeys("{Esc}{Down}{Enter}{Up}");  // "Mise sous tension", "Touche M/A"
    help("*TOUCHE M/A");
    term.TypeKeys("{Esc}{Down}{Down}{Enter}{Down}");  // "Synthétiseur", "Tempo à la réception"
    help("*TEMPO RECEP");
    term.TypeKeys("{Esc}{Down}{Enter}").TypeKeys("O").TypeKeys("{Up}");  // "Reprise par perte OC"
    help("*REP PERTE OC");
    term.TypeKeys("{Esc}{Esc}{Esc}");
    RunBranch();
}

}  // namespace
}  // namespace tr8::editors::functions

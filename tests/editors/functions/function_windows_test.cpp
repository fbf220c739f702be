/*
 * Checks the text rows that the function windows show, built straight from the working tables
 * without a terminal. Each test fills the tables, calls a row builder and compares the whole list
 * of texts, then changes a few fields and builds again, since the rows are a snapshot. The
 * builders return CP437 text, which is converted to UTF-8 to compare it with the literals here.
 * Where checked, the rows' cleared flags and their fit in the window area are tested apart from
 * the wording.
 */
#include "editors/functions/function_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace tr8::editors::functions {
namespace {

using platform::Cp437ToUtf8;

// Converts each row so that a mismatch prints readable accents and the expected texts can be
// written as UTF-8 literals.
std::vector<std::string> Texts(const WindowRows& rows) {
    std::vector<std::string> texts;
    for (const WindowRow& row : rows) texts.push_back(Cp437ToUtf8(row.text));
    return texts;
}

// Gathers the flags into one list, so that a single comparison covers the rows that must have the
// flag and those that must not.
std::vector<bool> ClearedRows(const WindowRows& rows) {
    std::vector<bool> cleared;
    for (const WindowRow& row : rows) cleared.push_back(row.cleared);
    return cleared;
}

// A row must fit its window without reaching the last column, where writing would wrap.
void ExpectFits(const WindowRows& rows, const WindowArea& area) {
    // Both edges belong to the area, hence the 1: columns 10 to 19 would be ten wide.
    const int width = area.right - area.left + 1;
    // The rows must fill the height exactly. ASSERT leaves only this helper, so the calling test
    // goes on after a failure.
    ASSERT_EQ(static_cast<int>(rows.size()), area.bottom - area.top + 1);
    for (const WindowRow& row : rows) {
        // The size is taken from the CP437 text, where a character is one byte and one column. In
        // UTF-8 an é would count twice and make a row seem too wide.
        EXPECT_LT(static_cast<int>(row.text.size()), width) << Cp437ToUtf8(row.text);
    }
}

// The numbers all differ, so a row that shows the wrong timer is caught. The two settling delays
// are held in tens of milliseconds: 15 shows as 150 and 2 as 20, padded to three columns. The
// group ringing time and the volume take one column, while the individual ringing time is padded
// to two.
TEST(FunctionsRows, EveryRowOfAFilledTable) {
    config::WorkingTables t = config::StartupTables();
    t.functions = {.scanning = true,
                   .antiBabble = 12,
                   .economy = false,
                   .synthTxDelay = 15,
                   .synthRxDelay = 2,
                   .horn = true,
                   .volume = 4,
                   .speaker = false,
                   .onOffKey = true,
                   .ringIndividual = 9,
                   .ringGroup = 7,
                   .ringReturn = true,
                   .beepInterval = 30};
    const WindowRows rows = FunctionsRows(t);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{
                               "Durée tempo anti bavard (s)            :12",
                               "SONNERIE                                ",
                               "  Durée sonnerie appel indiv. (s)      : 9",
                               "  Durée sonnerie appel collectif (s)   :7",
                               "  Retour sonnerie                      :oui",
                               "  Durée intervalle entre 2 beeps (s)   :30",
                               "MISE SOUS TENSION                       ",
                               "  Volume BF                            :4",
                               "  Klaxon                               :oui",
                               "  Haut parleur                         :non",
                               "  Marche/arrêt                         :oui",
                               "Fonctionnement économique              :non",
                               "SYNTHETISEUR                            ",
                               "  Tempo lors de l'émission (ms)        :150",
                               "  Tempo lors de la réception (ms)      : 20",
                               "Scanning                               :oui",
                           }));
    std::vector<bool> cleared(16, false);
    // These are the anti-babble and warning beep rows, whose wording changes when their timer is
    // 0.
    cleared[0] = cleared[5] = true;
    EXPECT_EQ(ClearedRows(rows), cleared);
    ExpectFits(rows, kFunctionsArea);
}

// Relies on the startup tables holding 0 in these fields. Zero switches off the two timers, so
// their rows take another name with nothing after the colon. For the volume and the settling delay
// 0 is an ordinary value and is printed.
TEST(FunctionsRows, TimersAtZeroShowTheirNameAlone) {
    config::WorkingTables t = config::StartupTables();
    const std::vector<std::string> rows = Texts(FunctionsRows(t));
    EXPECT_EQ(rows[0], "Tempo anti bavard                      :");
    EXPECT_EQ(rows[5], "  Beep de rappel                       :");
    EXPECT_EQ(rows[7], "  Volume BF                            :0");
    EXPECT_EQ(rows[13], "  Tempo lors de l'émission (ms)        :  0");
    // One second of anti-babble is still shown in two columns.
    t.functions.antiBabble = 1;
    EXPECT_EQ(Texts(FunctionsRows(t))[0], "Durée tempo anti bavard (s)            : 1");
}

// A sequence number of 0 gives a full sentence in place of a name; 1, 2 and 3 give relais, appel
// and identité. The names are aligned right in eight columns after a blank, so the short "appel"
// gets four blanks before it and "identité" one.
TEST(AlternatRows, SequencesAndCarrierOverride) {
    config::WorkingTables t = config::StartupTables();
    t.ptt.txOnBusy = true;
    WindowRows rows = AlternatRows(t);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{
                               "Pas de séquence émise en veille.",
                               "Pas de séquence émise en communication.",
                               "Surpassement porteuse             : non",
                               "Passage en émission avec OC       : oui",
                               "Rogerbeep                         : non",
                           }));
    // The carrier override row is not flagged while it is a plain yes/no row. It becomes flagged
    // below, once it turns into a sentence.
    EXPECT_EQ(ClearedRows(rows), (std::vector<bool>{true, true, false, false, false}));
    ExpectFits(rows, kAlternatArea);

    t.ptt.standbySequence = 1;
    t.ptt.comSequence = 3;
    t.ptt.carrierOverride = true;
    // Built again because the earlier rows do not follow changes to the tables.
    rows = AlternatRows(t);
    EXPECT_EQ(Cp437ToUtf8(rows[0].text), "Séquence émise en veille     :   relais");
    EXPECT_EQ(Cp437ToUtf8(rows[1].text), "Séquence émise en com.       : identité");
    EXPECT_EQ(Cp437ToUtf8(rows[2].text), "Surpassement porteuse non automatique.");
    EXPECT_TRUE(rows[2].cleared);
    ExpectFits(rows, kAlternatArea);
    // Sequence 2 completes the three names, and the automatic setting changes the wording of the
    // override row only while the override itself is on.
    t.ptt.comSequence = 2;
    t.ptt.overrideAutomatic = true;
    rows = AlternatRows(t);
    EXPECT_EQ(Cp437ToUtf8(rows[1].text), "Séquence émise en com.       :    appel");
    EXPECT_EQ(Cp437ToUtf8(rows[2].text), "Surpassement porteuse automatique.");
}

// The rows follow the window's order, not that of the fields: the end of ringing comes before the
// individual call. Texts must match to the character, including the double quotes in some rows and
// the apostrophe in the delay row.
TEST(ComConditionsRows, EveryRowAndTheEndWait) {
    config::WorkingTables t = config::StartupTables();
    t.com = {.onCallReceived = true,
             .onIndividualCall = false,
             .afterRinging = true,
             .onReturnCallDecoded = true,
             .onBusyReceived = false,
             .onPtt = true,
             .endOnSequence = true,
             .endBusyWait = 0,
             .endOnHpKey = false};
    WindowRows rows = ComConditionsRows(t);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{
                               "MISE EN COMMUNICATION              ",
                               " Par réception d\"un appel        : oui",
                               " A la fin de la sonnerie         : oui",
                               " Par lancement appel individuel  : non",
                               " Par décodage du retour d\"appel  : oui",
                               " Par appui sur alternat          : oui",
                               " Par réception occupation canal  : non",
                               "FIN DE COMMUNICATION               ",
                               " Par non occupation canal        : non",
                               " Par séquence reçue              : oui",
                               " Par appui sur HP                : non",
                           }));
    ExpectFits(rows, kComConditionsArea);
    // Any wait above 0 turns the yes/no row into a delay, aligned right: 7 gets one more blank
    // before it than 15. Index 8 is the first row below the second heading.
    t.com.endBusyWait = 7;
    EXPECT_EQ(Cp437ToUtf8(ComConditionsRows(t)[8].text), " Délai maximal d'attente d'OC    :   7");
    t.com.endBusyWait = 15;
    EXPECT_EQ(Cp437ToUtf8(ComConditionsRows(t)[8].text), " Délai maximal d'attente d'OC    :  15");
}

// The first two rows depend on the stop tone and the wait together. With neither, scanning stops
// on the carrier; with a wait alone, the second row gives a listening time in seconds.
TEST(ScanningRows, StopToneDecidesTheFirstTwoRows) {
    config::WorkingTables t = config::StartupTables();
    t.scan.stopByPtt = true;
    t.scan.resumeOnBusyLoss = true;
    WindowRows rows = ScanningRows(t);
    EXPECT_EQ(Texts(rows), (std::vector<std::string>{
                               "Pas d\"analyse de tonalité.",
                               "Arrêt sur porteuse.",
                               "Présence à la mise ss tension          :non",
                               "Arret du scan. par alternat            :oui",
                               "Arret du scan. par \"incrément canal\"   :non",
                               "Reprise du scan. par \"incrément canal\" :non",
                               "Reprise scan. par perte OC             :oui",
                           }));
    // Without a stop tone both leading rows are flagged; the yes/no rows below them are not.
    EXPECT_EQ(ClearedRows(rows),
              (std::vector<bool>{true, true, false, false, false, false, false}));
    ExpectFits(rows, kScanningArea);

    // The wait is 12 and there is still no stop tone, so the row reads 12 seconds.
    t.scan.toneWait = 12;
    EXPECT_EQ(Cp437ToUtf8(ScanningRows(t)[1].text), "Durée de l\"écoute du canal (s)         : 12");
    // The same wait read as tens of milliseconds once a stop tone is chosen.
    t.scan.stopTone = 'B';
    // The field still holds 12, but with tone B it is shown as 12 times 10, or 120 ms. Choosing a
    // tone thus changes the unit without touching the stored number.
    rows = ScanningRows(t);
    EXPECT_EQ(Cp437ToUtf8(rows[0].text), "Tonalité d\"arrêt du scanning           :B");
    EXPECT_EQ(Cp437ToUtf8(rows[1].text), "Durée de l\"attente de la tonalité (ms) :120");
    // With a tone chosen, both rows have a label and a value, and neither is flagged any longer.
    EXPECT_FALSE(rows[0].cleared);
    EXPECT_FALSE(rows[1].cleared);
    ExpectFits(rows, kScanningArea);
}

}  // namespace
}  // namespace tr8::editors::functions

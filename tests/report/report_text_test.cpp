/*
 * Checks the printed French report of a radio configuration, line by line. The tests build their
 * tables in code, starting from the bare EmptyTables or the fuller SmallConfiguration, change a
 * few fields, render them with ReportText and compare the result with literal text. The report
 * comes as CP437 with CR LF line ends, so SplitLines first turns it into UTF-8 lines; Section and
 * Between then cut out the part under test, which keeps a change in one section from upsetting the
 * tests of another. The tests share no mutable state.
 */
#include "report/report_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"

using tr8::config::WorkingTables;
using tr8::platform::Cp437ToUtf8;
using namespace tr8::report;

namespace {

using Lines = std::vector<std::string>;

// Section looks for this as a whole line, leading blanks included. If the report's rule changed
// and this did not, sections would run on to the end of the report.
const std::string kSeparator = "             ──────────────────";

// The report's lines as UTF-8, split at its CR LF line ends.
Lines SplitLines(const std::string& cp437) {
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
    // second form is that of the full report, whose form feed follows the last line end.
    EXPECT_TRUE(cp437.ends_with("\r\n") || cp437.ends_with("\r\n\f"));
    const std::string text = Cp437ToUtf8(cp437);
    Lines lines;
    std::size_t start = 0;
    // A text ending in CR LF leaves start at its size and adds no empty last line. One ending in
    // CR LF FF gives the form feed a line of its own: "a\r\n\f" becomes "a" and "\f".
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        const std::string line = text.substr(start, end - start);
        // The split looks for the pair CR LF, so a line feed without its CR stays inside a line.
        // Reporting it here, with the line, is clearer than a mismatch in a later comparison.
        EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// The lines from the first one equal to `title` through the next separator.
Lines Section(const Lines& lines, const std::string& title) {
    // The title has to match the whole line, centring blanks included, so a misplaced title counts
    // as a missing section.
    const auto first = std::find(lines.begin(), lines.end(), title);
    // A marker line instead of an empty result makes the caller's comparison fail with the missing
    // title in its message.
    if (first == lines.end()) return {"<no section " + title + ">"};
    const auto last = std::find(first, lines.end(), kSeparator);
    // The closing separator belongs to the section, so the tests check that too. Without one, the
    // rest of the report is returned.
    return {first, last == lines.end() ? last : last + 1};
}

// The lines after the first `from` line, up to (not including) the first `to` line after it.
Lines Between(const Lines& lines, const std::string& from, const std::string& to) {
    const auto first = std::find(lines.begin(), lines.end(), from);
    if (first == lines.end()) return {"<no line " + from + ">"};
    // The search for `to` starts after the `from` line, so the two may be equal. If `to` does not
    // follow, everything up to the end of the report comes back.
    return {first + 1, std::find(first + 1, lines.end(), to)};
}

// Fills the six tone slots, numbered from 1: slots past the end of `tones` get 'F', and flags
// missing from `variable` count as false. "12A" with {true, false, true} gives 1 2 A F F F,
// variable in slots 1 and 3, and a count of 3.
void SetDigits(tr8::config::ToneSequence& sequence, const std::string& tones,
               const std::vector<bool>& variable = {}) {
    for (std::size_t t = 1; t <= 6; ++t) {
        sequence.digits[t] = t <= tones.size() ? tones[t - 1] : 'F';
        sequence.variable[t] = t <= variable.size() && variable[t - 1];
    }
    // The count is what tells a real tone from the 'F' filler. It takes the full length of
    // `tones`, so callers pass six at most.
    sequence.digitCount = static_cast<std::uint8_t>(tones.size());
}

// The working tables as they are before any configuration is read, built here field by field so
// that the report's tests stand on their own.
WorkingTables EmptyTables() {
    WorkingTables tables;
    // Entry 0 is a placeholder, as sequences are numbered from 1. The names are CP437, where \x82
    // is é, and are padded to eight characters, which keeps the report's columns aligned.
    const char* names[] = {"", "  relais", "   appel", "identit\x82", "flotte 1", "flotte 2"};
    for (std::size_t n = 1; n <= 5; ++n) {
        tables.sequences[n].kind = static_cast<std::uint8_t>(n);
        tables.sequences[n].name = names[n];
        SetDigits(tables.sequences[n], "");
    }
    // Symbols are numbered from 1 as well: symbol 1 is the blank, 2 is C, 3 is A and 4 is R. The
    // display tests rely on this numbering.
    const char symbols[] = {' ', ' ', 'C', 'A', 'R'};
    for (std::size_t s = 1; s <= 4; ++s) tables.displaySymbols[s].character = symbols[s];
    tables.displaySymbols[1].width = 1;
    // The four positions start on symbol 1, the blank.
    for (std::size_t p = 1; p <= 4; ++p) tables.displayPositions[p] = 1;
    return tables;
}

// A small configuration touching each kind of line: a set channel, a deleted one inside the
// count, one with both tones, a present channel beyond the count, selective calling with all
// five sequences, and a two-digit call code shown on the display.
WorkingTables SmallConfiguration() {
    WorkingTables tables = EmptyTables();
    tables.model = true;
    tables.channelCount = 3;
    tables.preferredChannel = 2;
    auto& ch1 = tables.channels[1];
    // The values are, in order: present, transmit frequency and its fine part, receive frequency
    // and its fine part, transmit CTCSS, receive CTCSS. A CTCSS of 255 means none, so this channel
    // has tone 12 on transmit and nothing on receive.
    ch1 = {true, 4513, 125, 4503, 125, 12, 255};
    // A deleted channel still carries a receive tone here, to show that its frequencies print
    // blank while its CTCSS lines are kept.
    tables.channels[2] = {false, 0xFFFF, 6553, 0xFFFF, 6553, 255, 7};
    // CTCSS 0 on transmit is a real number to print, not an absence; that is what 255 stands for.
    tables.channels[3] = {true, 1465, 0, 1450, 50, 0, 37};
    // Present, but above the count of 3, so it must stay out of the list.
    tables.channels[4] = {true, 1465, 0, 1465, 0, 1, 1};

    tables.selCallPresent = true;
    auto& relay = tables.sequences[1];
    relay.monoTone = true;
    SetDigits(relay, "2", {true});
    // Sequence times are in units of 10 ms: 35 prints as 350.
    relay.firstToneTime = 35;
    auto& call = tables.sequences[2];
    // The second tone is fixed, so the row below the tones has to read V F V. Two variable tones
    // also go with two call button lines in the display section.
    SetDigits(call, "12A", {true, false, true});
    call.toneSystem = 1;
    call.firstToneTime = 10;
    call.otherToneTime = 7;
    call.gapTime = 12;
    auto& identity = tables.sequences[3];
    SetDigits(identity, "45", {true, true});  // flags that sequence 3 does not use
    identity.toneSystem = 3;
    identity.firstToneTime = 7;
    identity.otherToneTime = 7;
    identity.gapTime = 100;
    // Sequence 5 stays empty, so the report shows one fleet line with tones and one without.
    SetDigits(tables.sequences[4], "12");
    // Slot 0 is unused and the train stops at the first 0 after it: 2, 1, 0 prints as "appel +
    // relais".
    tables.callTrain = {0, 2, 1, 0};
    tables.eeaForCcir = true;
    tables.returnCallSequence = 3;
    // Present, sent, not decoded, tone A. Sending and decoding differ so that swapped lines would
    // show.
    tables.groupCall = {true, true, false, 'A'};
    tables.generalCall = true;
    tables.audioOnSelCall = true;

    // Positions 1 to 4 point to symbols 2, 2, 3, 3, which reads CCAA on the display.
    tables.displayPositions = {0, 2, 2, 3, 3};
    tables.displaySymbols[2].width = 2;
    tables.displaySymbols[3].width = 2;
    // Entry 0 is unused: button 1 is active and button 2 is not.
    tables.callButtons = {false, true, false, false, false};
    return tables;
}

// An empty serial number leaves the serial line out of the header, which moves the lines below it
// up by one.
Lines ReportLines(const WorkingTables& tables, const std::string& serial = "") {
    return SplitLines(ReportText(tables, "ESSAI.TR8", serial));
}

TEST(ReportValues, FrequenciesAndNumbers) {
    struct Case {
        std::uint16_t freq, fine;
        const char* text;
    };
    // The first number counts 100 kHz and the second 100 Hz: 4513 and 125 make 451,3 + 0,0125 =
    // 451,3125. A fine part of 0 leaves two decimals, otherwise four are printed. In the last case
    // 6553 carries 6 into the first number, 65534 + 6 = 65540, which no longer fits 16 bits, and
    // leaves 553: 6554,0553.
    const Case frequencies[] = {
        {4513, 125, "451,3125"},
        {1450, 50, "145,0050"},
        {1465, 0, "146,50"},
        {1465, 5, "146,5005"},
        {100, 999, "10,0999"},
        // A file can hold a rest of 100 kHz or more, which the editor never gives: the printed
        // frequency is still the one the two words make.
        {1450, 1000, "145,10"},
        {1450, 1250, "145,1250"},
        {65534, 6553, "6554,0553"},
    };
    for (const Case& c : frequencies) EXPECT_EQ(FrequencyText(c.freq, c.fine), c.text);
    // The second argument is a minimum width filled with blanks on the left. A longer number is
    // printed whole, as 250 shows, and without a width there is no padding.
    EXPECT_EQ(NumberText(7, 2), " 7");
    EXPECT_EQ(NumberText(250, 2), "250");
    EXPECT_EQ(NumberText(0), "0");
}

TEST(Report, HeaderNamesFileTypeAndSerialNumber) {
    struct Case {
        bool mobile;
        std::string serial;
        Lines header;
    };
    // The pair covers both values of the model flag and, with them, a header with and without a
    // serial line. The empty line that closes the header is part of the comparison.
    const Case cases[] = {
        {true,
         "123456",
         {"     ESSAI.TR8", "               ╔═════════════════════════╗",
          "               ║      type : TR_8        ║",
          "               ║         n°: 123456      ║",
          "               ╚═════════════════════════╝", ""}},
        {false,
         "",
         {"     ESSAI.TR8", "               ╔═════════════════════════╗",
          "               ║      type : TRX8P       ║",
          "               ╚═════════════════════════╝", ""}},
    };
    for (const Case& c : cases) {
        WorkingTables tables = EmptyTables();
        tables.model = c.mobile;
        const Lines lines = ReportLines(tables, c.serial);
        // Guards the iterator range below, which would run past the end of a shorter report.
        ASSERT_GE(lines.size(), c.header.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(c.header.size())),
                  c.header);
    }
}

TEST(Report, SectionsInOrderEndedByFormFeed) {
    const std::string text = ReportText(SmallConfiguration(), "ESSAI.TR8", "");
    // Nothing follows the form feed: a line end there would feed a blank sheet.
    EXPECT_TRUE(text.ends_with("\r\n\f"));
    const Lines lines = SplitLines(text);
    // Header, then the body opens with an empty line before the channel title.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "                 CANAUX");
    std::vector<std::size_t> at;
    for (const char* title : {"                 CANAUX", "              APPELS SELECTIFS",
                              "                 FONCTIONNALITES", "                AFFICHAGE"}) {
        // The search starts from the top for each title, so the positions gathered say nothing
        // about order until they are checked after the loop.
        const auto found = std::find(lines.begin(), lines.end(), title);
        ASSERT_NE(found, lines.end()) << title;
        at.push_back(static_cast<std::size_t>(found - lines.begin()));
        // Each section but the first starts right after the previous one's separator.
        if (at.size() > 1) {
            EXPECT_EQ(lines[at.back() - 1], kSeparator);
        }
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    // SplitLines keeps what follows the last line end as a line, hence the lone form feed after
    // the last separator.
    EXPECT_EQ(lines.back(), "\f");
    EXPECT_EQ(lines[lines.size() - 2], kSeparator);
}

TEST(Report, ChannelsListedUpToTheCount) {
    // Channel 2 is deleted and yet keeps its place, with blank frequencies. Channel 4 is present
    // but above the count, so the separator comes straight after channel 3.
    const Lines expected = {
        "                 CANAUX",
        "Nombre de canaux  :  3",
        "Canal préférentiel : 2",
        "               canal n°1",
        "Fréquence d'émission en Mhz   : 451,3125",
        "Fréquence de réception en Mhz : 450,3125",
        "CTCSS en émission             : 12",
        "Absence du CTCSS en réception.",
        "               canal n°2",
        "Fréquence d'émission en Mhz   : ",
        "Fréquence de réception en Mhz : ",
        "Absence du CTCSS en émission.   ",
        "CTCSS en réception            : 7",
        "               canal n°3",
        "Fréquence d'émission en Mhz   : 146,50",
        "Fréquence de réception en Mhz : 145,0050",
        "CTCSS en émission             : 0",
        "CTCSS en réception            : 37",
        kSeparator,
    };
    EXPECT_EQ(Section(ReportLines(SmallConfiguration()), "                 CANAUX"), expected);

    WorkingTables none = SmallConfiguration();
    // The channels themselves stay filled in, which shows that the count alone decides how many
    // are listed.
    none.channelCount = 0;
    none.preferredChannel = 0;
    EXPECT_EQ(Section(ReportLines(none), "                 CANAUX"),
              (Lines{"                 CANAUX", "Nombre de canaux  :  0", "Canal préférentiel : 0",
                     kSeparator}));
}

TEST(Report, ChannelCountBeyondTheRadioStopsAtChannel99) {
    WorkingTables tables = SmallConfiguration();
    // 255 is the most a byte can hold. The count is printed as stored, while the list ends at
    // channel 99.
    tables.channelCount = 255;
    tables.channels[99] = {true, 4513, 125, 4513, 125, 255, 255};
    const Lines section = Section(ReportLines(tables), "                 CANAUX");
    // The section has to be long enough for the fixed offsets below, from the start and from the
    // end.
    ASSERT_GE(section.size(), 7u);
    EXPECT_EQ(section[1], "Nombre de canaux  : 255");
    // The last six lines are the five of channel 99 and the separator, so nothing can be listed
    // after that channel.
    EXPECT_EQ(Lines(section.end() - 6, section.end()),
              (Lines{"               canal n°99", "Fréquence d'émission en Mhz   : 451,3125",
                     "Fréquence de réception en Mhz : 451,3125", "Absence du CTCSS en émission.   ",
                     "Absence du CTCSS en réception.", kSeparator}));
    EXPECT_EQ(std::find(section.begin(), section.end(), "               canal n°100"),
              section.end());
}

TEST(Report, SelectiveCallingWithEverySequence) {
    // A mono tone sequence shows "MONO TON" in place of its tone system and, having one tone, no
    // time for the others. The V/F row appears for sequences 1 and 2 but not for "identité",
    // although that one has flags set, and the fleet lines carry no times. Printed times are ten
    // times the stored ones: a gap of 12 gives 120.
    const Lines expected = {
        "              APPELS SELECTIFS",
        "Présence d'appels sélectifs : oui",
        "",
        "  PROGRAMMATION",
        "  relais  MONO TON   2  ",
        "                     V  ",
        "   durées (en ms) du ton 1:  350",
        "   durée du blanc de modulation (en ms) :    0",
        "",
        "   appel  ZVEI1      1    2    A  ",
        "                     V    F    V  ",
        "   durées (en ms) du ton 1:  100 des autres tons:   70",
        "   durée du blanc de modulation (en ms) :  120",
        "",
        "identité  ZVEI3      4    5  ",
        "   durées (en ms) du ton 1:   70 des autres tons:   70",
        "   durée du blanc de modulation (en ms) : 1000",
        "",
        "flotte 1             1    2  ",
        "flotte 2           ",
        "",
        "Train appel :",
        "   appel +   relais",
        "Standard EEA pour CCIR   : oui",
        "",
        "  FONCTIONNALITES",
        "Vérif du déclenchement relais       : non",
        "Séquence de retour appel       : identité",
        "Appel de groupe                     : oui",
        "  Tonalité de groupe                :   A",
        "  Envoi d'appel de groupe           : oui",
        "  Décodage d'appel de groupe        : non",
        "Appel général                       : oui",
        "Code d'état                         : non",
        "Retour d'appel sur appel de flotte  : non",
        "Ouverture BF sur récep. d'un A. S.  : oui",
        kSeparator,
    };
    EXPECT_EQ(Section(ReportLines(SmallConfiguration()), "              APPELS SELECTIFS"),
              expected);
}

TEST(Report, SelectiveCallingVariants) {
    WorkingTables absent = SmallConfiguration();
    // The sequences stay filled in, so this checks that the flag alone hides the whole section
    // after its first line.
    absent.selCallPresent = false;
    EXPECT_EQ(
        Section(ReportLines(absent), "              APPELS SELECTIFS"),
        (Lines{"              APPELS SELECTIFS", "Présence d'appels sélectifs : non", kSeparator}));

    // A sequence without tones, a full call train, no return call, status codes instead of
    // group calls.
    WorkingTables other = SmallConfiguration();
    other.sequences[1].monoTone = false;
    other.sequences[1].toneSystem = 2;
    // With no tones the V/F row disappears too, while the time lines stay.
    SetDigits(other.sequences[1], "");
    // 7 names no tone system the report knows; the column must stay blank and keep its width.
    other.sequences[2].toneSystem = 7;
    // The three slots in use: the train then ends because the slots run out, not at a 0.
    other.callTrain = {0, 1, 2, 3};
    other.returnCallSequence = 0;
    // Sending, decoding and the tone are set although the call itself is off, so their lines must
    // not appear.
    other.groupCall = {false, true, true, 'F'};
    other.statusCodes = {true, false, true, '9'};
    const Lines lines = ReportLines(other);
    EXPECT_EQ(Between(lines, "  PROGRAMMATION", "identité  ZVEI3      4    5  "),
              (Lines{"  relais  ZVEI2    ", "   durées (en ms) du ton 1:  350",
                     "   durée du blanc de modulation (en ms) :    0", "",
                     "   appel              1    2    A  ", "                     V    F    V  ",
                     "   durées (en ms) du ton 1:  100 des autres tons:   70",
                     "   durée du blanc de modulation (en ms) :  120", ""}));
    EXPECT_EQ(Between(lines, "Train appel :", "  FONCTIONNALITES"),
              (Lines{"  relais +    appel + identité", "Standard EEA pour CCIR   : oui", ""}));
    EXPECT_EQ(
        Between(lines, "Vérif du déclenchement relais       : non", kSeparator),
        (Lines{"Pas de séquence de retour appel.", "Appel de groupe                     : non",
               "Appel général                       : oui",
               "Code d'état                         : oui",
               "  Ton utilisé pour les codes d'état :   9",
               "  Emission de codes d'état          : non",
               "  Décodage de codes d'état          : oui",
               "Retour d'appel sur appel de flotte  : non",
               "Ouverture BF sur récep. d'un A. S.  : oui"}));

    WorkingTables noTrain = SmallConfiguration();
    // The first slot is already 0, so the 3 and 1 behind it are ignored. The line of the train is
    // still printed, empty.
    noTrain.callTrain = {0, 0, 3, 1};
    EXPECT_EQ(Between(ReportLines(noTrain), "Train appel :", "Standard EEA pour CCIR   : oui"),
              Lines{""});
}

TEST(Report, FunctionsAllOff) {
    WorkingTables tables = EmptyTables();
    // The text is compared character by character, including quotation marks and the spacing
    // around colons. Settings left at zero either print 0, like the ringing times, or have their
    // own wording, like "Arrêt sur porteuse."
    const Lines expected = {
        "                 FONCTIONNALITES",
        "  ALTERNAT",
        "Pas de séquence émise en veille.",
        "Pas de séquence émise en communication.",
        "Surpassement porteuse             : non",
        "Passage en émission avec OC       : non",
        "Rogerbeep                         : non",
        "  SECRETS",
        "MISE EN COMMUNICATION              ",
        " Par réception d\"un appel        : non",
        " A la fin de la sonnerie         : non",
        " Par lancement appel individuel  : non",
        " Par décodage du retour d\"appel  : non",
        " Par appui sur alternat          : non",
        " Par réception occupation canal  : non",
        "FIN DE COMMUNICATION               ",
        " Par non occupation canal        : non",
        " Par séquence reçue              : non",
        " Par appui sur HP                : non",
        "",
        "Tempo anti bavard                      :",
        "SONNERIE                                ",
        "  Durée sonnerie appel indiv. (s)      : 0",
        "  Durée sonnerie appel collectif (s)   :0",
        "  Retour sonnerie                      :non",
        "  Beep de rappel                       :",
        "MISE SOUS TENSION                       ",
        "  Volume BF                            :0",
        "  Klaxon                               :non",
        "  Haut parleur                         :non",
        "  Marche/arrêt                         :non",
        "Fonctionnement économique              :non",
        "SYNTHETISEUR                            ",
        "  Tempo lors de l'émission (ms)        :  0",
        "  Tempo lors de la réception (ms)      :  0",
        "SCANNING",
        "Scanning                               :non",
        "Pas d\"analyse de tonalité.",
        "Arrêt sur porteuse.",
        "Présence à la mise ss tension          :non",
        "Arret du scan. par alternat            :non",
        "Arret du scan. par \"incrément canal\"   :non",
        "Reprise du scan. par \"incrément canal\" :non",
        "Reprise scan. par perte OC             :non",
        kSeparator,
    };
    EXPECT_EQ(Section(ReportLines(tables), "                 FONCTIONNALITES"), expected);
}

TEST(Report, FunctionsAllOn) {
    WorkingTables tables = EmptyTables();
    // The first two are sequence numbers: 2 is "appel" in standby and 1 is "relais" in
    // communication. Different numbers reveal a swap of the two lines.
    tables.ptt = {2, 1, true, true, true, true};
    // The 5 is the delay that replaces "Par non occupation canal : non" with a line of its own;
    // the eight flags around it match the eight "oui" lines.
    tables.com = {true, true, true, true, true, true, true, 5, true};
    auto& f = tables.functions;
    // The first 12 is a synthesiser time in units of 10 ms and prints as 120, like the 5 before
    // it, which prints as 50. The last 12 is the interval between beeps in seconds and prints
    // unchanged.
    f = {true, 30, true, 5, 12, true, 4, true, true, 9, 3, true, 12};
    // With a stop tone set, the wait counts units of 10 ms: 25 prints as 250.
    tables.scan = {'7', 25, true, true, true, true, true};
    const Lines expected = {
        "                 FONCTIONNALITES",
        "  ALTERNAT",
        "Séquence émise en veille     :    appel",
        "Séquence émise en com.       :   relais",
        "Surpassement porteuse automatique.",
        "Passage en émission avec OC       : oui",
        "Rogerbeep                         : oui",
        "  SECRETS",
        "MISE EN COMMUNICATION              ",
        " Par réception d\"un appel        : oui",
        " A la fin de la sonnerie         : oui",
        " Par lancement appel individuel  : oui",
        " Par décodage du retour d\"appel  : oui",
        " Par appui sur alternat          : oui",
        " Par réception occupation canal  : oui",
        "FIN DE COMMUNICATION               ",
        " Délai maximal d'attente d'OC    :   5",
        " Par séquence reçue              : oui",
        " Par appui sur HP                : oui",
        "",
        "Durée tempo anti bavard (s)            :30",
        "SONNERIE                                ",
        "  Durée sonnerie appel indiv. (s)      : 9",
        "  Durée sonnerie appel collectif (s)   :3",
        "  Retour sonnerie                      :oui",
        "  Durée intervalle entre 2 beeps (s)   :12",
        "MISE SOUS TENSION                       ",
        "  Volume BF                            :4",
        "  Klaxon                               :oui",
        "  Haut parleur                         :oui",
        "  Marche/arrêt                         :oui",
        "Fonctionnement économique              :oui",
        "SYNTHETISEUR                            ",
        "  Tempo lors de l'émission (ms)        : 50",
        "  Tempo lors de la réception (ms)      :120",
        "SCANNING",
        "Scanning                               :oui",
        "Tonalité d\"arrêt du scanning           :7",
        "Durée de l\"attente de la tonalité (ms) :250",
        "Présence à la mise ss tension          :oui",
        "Arret du scan. par alternat            :oui",
        "Arret du scan. par \"incrément canal\"   :oui",
        "Reprise du scan. par \"incrément canal\" :oui",
        "Reprise scan. par perte OC             :oui",
        kSeparator,
    };
    EXPECT_EQ(Section(ReportLines(tables), "                 FONCTIONNALITES"), expected);
}

TEST(Report, OverrideAndScanToneLines) {
    WorkingTables manual = EmptyTables();
    // Override without its automatic flag gives the third wording of this line; the tests above
    // cover off and automatic.
    manual.ptt.carrierOverride = true;
    EXPECT_EQ(Between(ReportLines(manual), "Pas de séquence émise en communication.",
                      "Passage en émission avec OC       : non"),
              Lines{"Surpassement porteuse non automatique."});

    WorkingTables listening = EmptyTables();
    // Without a stop tone the same field is a listening time in seconds: 5 prints as 5, and the
    // line replaces "Arrêt sur porteuse."
    listening.scan.toneWait = 5;
    EXPECT_EQ(
        Between(ReportLines(listening), "Scanning                               :non",
                "Présence à la mise ss tension          :non"),
        (Lines{"Pas d\"analyse de tonalité.", "Durée de l\"écoute du canal (s)         :  5"}));
}

TEST(Report, DisplayAndCallButtons) {
    EXPECT_EQ(Section(ReportLines(SmallConfiguration()), "                AFFICHAGE"),
              (Lines{"                AFFICHAGE", "display                  :CCAA",
                     "Bouton d'appel actif : oui", "Bouton d'appel actif : non", kSeparator}));

    WorkingTables noCode = EmptyTables();
    // Symbol 4 between two blanks gives " RR ". Sequence 2 has no tones here, so no button line
    // may follow.
    noCode.displayPositions = {0, 1, 4, 4, 1};
    noCode.displaySymbols[4].width = 2;
    EXPECT_EQ(Section(ReportLines(noCode), "                AFFICHAGE"),
              (Lines{"                AFFICHAGE", "display                  : RR ", kSeparator}));
}

TEST(Report, SixVariableTonesPrintAtMostTheFourButtons) {
    WorkingTables tables = SmallConfiguration();
    SetDigits(tables.sequences[2], "123456", {true, true, true, true, true, true});
    tables.displayPositions = {0, 3, 3, 3, 3};
    tables.displaySymbols[3].width = 6;
    // Entry 0 is set on purpose: buttons 1 to 4 read oui, non, oui, non, while a reading that
    // started at 0 would give oui, oui, non, oui. Six variable tones must not lead to a fifth
    // line.
    tables.callButtons = {true, true, false, true, false};
    const Lines lines = ReportLines(tables);
    EXPECT_EQ(Section(lines, "                AFFICHAGE"),
              (Lines{"                AFFICHAGE", "display                  :AAAA",
                     "Bouton d'appel actif : oui", "Bouton d'appel actif : non",
                     "Bouton d'appel actif : oui", "Bouton d'appel actif : non", kSeparator}));
    // The six tones also fill the slots of the sequence, so this checks the row at its full width.
    EXPECT_EQ(Between(lines, "  relais  MONO TON   2  ", "identité  ZVEI3      4    5  "),
              (Lines{"                     V  ", "   durées (en ms) du ton 1:  350",
                     "   durée du blanc de modulation (en ms) :    0", "",
                     "   appel  ZVEI1      1    2    3    4    5    6  ",
                     "                     V    V    V    V    V    V  ",
                     "   durées (en ms) du ton 1:  100 des autres tons:   70",
                     "   durée du blanc de modulation (en ms) :  120", ""}));
}

}  // namespace

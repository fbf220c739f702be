/*
 * Checks the exchange of channel plans with CHIRP, whose rows give a receive frequency, a duplex
 * and tones in hertz where the tables hold two frequencies and CTCSS numbers. Row, Line and Plan
 * build a CHIRP text that ImportChannelPlan recognises by its heading, and ExportChirpPlan goes
 * the other way from ExportedTables. Both need a CtcssList to turn hertz into numbers and back as
 * soon as a channel has a tone, so the last cases cover the reading of such a list. An import is
 * all or nothing: one bad row leaves the tables untouched.
 */
#include "config/chirp_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/channel_plan.h"
#include "config/frequency.h"
#include "config/working_tables.h"

namespace tr8::config {
namespace {

// The heading CHIRP has written since 2023.
constexpr std::string_view kHeading =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// The cases fill the fields by position, so their order matters: location, frequency, duplex,
// offset, the tone fields, mode. The name comes last because few rows set it. The defaults leave
// an offset and tones in place that a plain simplex row must ignore.
struct Row {
    std::string location;
    std::string frequency;
    std::string duplex = "";
    std::string offset = "0.600000";
    std::string tone = "";
    std::string rTone = "88.5";
    std::string cTone = "88.5";
    std::string cross = "Tone->Tone";
    std::string mode = "FM";
    std::string name = "";
};

// Writes the 21 cells of kHeading in its order. Nothing is quoted, so a field must not contain a
// comma, a quote or a line end.
std::string Line(const Row& r) {
    return r.location + "," + r.name + "," + r.frequency + "," + r.duplex + "," + r.offset + "," +
           r.tone + "," + r.rTone + "," + r.cTone + ",023,NN,023," + r.cross + "," + r.mode +
           ",12.50,,5.0W,,,,,\r\n";
}

std::string Plan(const std::vector<Row>& rows) {
    std::string text(kHeading);
    for (const Row& row : rows) text += Line(row);
    return text;
}

// For channels with both directions set: the first member is true whatever the frequencies are.
ChannelRecord Record(std::uint16_t tx, std::uint16_t txFine, std::uint16_t rx, std::uint16_t rxFine,
                     std::uint8_t txCtcss, std::uint8_t rxCtcss) {
    return {true, tx, txFine, rx, rxFine, txCtcss, rxCtcss};
}

TEST(ChirpPlanImport, EachDuplexAndToneModeGivesItsChannel) {
    struct Case {
        Row row;
        ChannelRecord channel;
    };
    // Frequency is what the radio receives. With "+" or "-" the offset is applied to get the
    // transmit frequency: 430.0125 + 9.4 gives 439.4125, stored as 4394 and 125. With "split" the
    // Offset cell is the transmit frequency itself. Tones become their position in the list,
    // counted from 0, so 88.5 is 7 and 100.0 is 11.
    const std::vector<Case> cases = {
        {{"1", "145.500000"}, Record(1455, 0, 1455, 0, kNoCtcss, kNoCtcss)},
        {{"2", "430.012500", "+", "9.400000"}, Record(4394, 125, 4300, 125, kNoCtcss, kNoCtcss)},
        {{"3", "145.600000", "-", "0.600000", "Tone"}, Record(1450, 0, 1456, 0, 7, kNoCtcss)},
        {{"4", "145.500000", "split", "435.500000"}, Record(4355, 0, 1455, 0, kNoCtcss, kNoCtcss)},
        // TSQL takes cToneFreq both ways; the unused rToneFreq may hold anything.
        {{"5", "446.012500", "", "0.000000", "TSQL", "x", "100.0", "", "NFM"},
         Record(4460, 125, 4460, 125, 11, 11)},
        {{"6", "145.5", "", "", "Cross", "67.0", "250.3"}, Record(1455, 0, 1455, 0, 0, 37)},
        {{"7", "145.5", "", "", "Cross", "71.9", "88.5", "Tone->"},
         Record(1455, 0, 1455, 0, 1, kNoCtcss)},
        {{"8", "145.5", "", "", "Cross", "88.5", "74.4", "->Tone"},
         Record(1455, 0, 1455, 0, kNoCtcss, 2)},
        // No CrossMode (CHIRP before 2023 wrote none): Tone->Tone.
        {{"9", "145.5", "", "", "Cross", "77.0", "79.7", ""}, Record(1455, 0, 1455, 0, 3, 4)},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) rows.push_back(c.row);
    rows[0].name = "Relais";
    rows[3].name = "Nord";
    const CtcssList list = Eia38CtcssList();
    WorkingTables tables = StartupTables();
    // The options are the renumber switch, off here, and the tone list.
    const auto result = ImportChannelPlan(Plan(rows), tables, {false, &list});
    ASSERT_TRUE(result) << result.error().shown.front().message;
    EXPECT_TRUE(result->chirp);
    EXPECT_EQ(result->rowsRead, 9);
    // The tables have no place for a name, so the two names set above are counted instead of being
    // lost silently.
    EXPECT_EQ(result->namesDropped, 2);
    // Ascending and without repeats: 11 serves both directions of channel 5 but is listed once.
    EXPECT_EQ(result->tonesUsed, (std::vector<int>{0, 1, 2, 3, 4, 7, 11, 37}));
    // CHIRP columns with no use here, such as Power or URCALL, are not reported as unknown.
    EXPECT_TRUE(result->ignoredColumns.empty());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(tables.channels[i + 1], cases[i].channel) << "channel " << i + 1;
    EXPECT_EQ(tables.channelCount, 9);
}

TEST(ChirpPlanImport, ARowTheRadioCannotHoldIsNamedAndNothingChanges) {
    const std::string rule =
        " (il faut un nombre de MHz d'au moins 10 et de moins de 512, sur la trame de 10 kHz ou "
        "de 12,5 kHz)";
    struct Case {
        Row row;
        std::string message;  // of line 3, after a good row on line 2
    };
    // Each row has one fault. 145.5 - 140 gives 5.5 MHz, below the lower bound, and 145.5 + 400
    // gives 545.5, above the upper one; the message shows the computed frequency, as no cell
    // contains it. 145.5 - 146 falls below zero and has a message of its own. In the split row
    // only the receive side is off the raster.
    const std::vector<Case> cases = {
        {{"2", "145.5", "off"},
         "Duplex « off » refusé : un canal sans émission, la radio émet sur chacun"},
        {{"2", "145.5", "", "", "DTCS"}, "Tone « DTCS » refusé : la radio n'a pas de DCS"},
        {{"2", "145.5", "", "", "TSQL-R"},
         "Tone « TSQL-R » refusé (vide, « Tone », « TSQL » ou « Cross »)"},
        {{"2", "145.5", "", "", "Cross", "88.5", "88.5", "DTCS->Tone"},
         "CrossMode « DTCS->Tone » refusé : la radio n'a que le CTCSS, pas de DCS (Tone->Tone, "
         "Tone-> ou ->Tone)"},
        {{"2", "145.5", "", "", "", "", "", "", "AM"},
         "Mode « AM » refusé : la radio ne fait que la FM (FM ou NFM)"},
        {{"2", "145.5", "", "", "Tone", "69.3"},
         "ton 69,3 Hz (rToneFreq) absent de la liste eia38"},
        {{"0", "145.5"}, "numéro de canal refusé : « 0 » (de 1 à 99)"},
        {{"120", "145.5"}, "numéro de canal refusé : « 120 » (de 1 à 99)"},
        {{"2", "145.5", "-", "140"},
         "canal 2 : émission (Frequency, Duplex, Offset) refusée : « "
         "5.500000 »" +
             rule},
        {{"2", "145.5", "+", "400"},
         "canal 2 : émission (Frequency, Duplex, Offset) refusée : « "
         "545.500000 »" +
             rule},
        {{"2", "145.013000", "split", "145.0125"},
         "canal 2 : réception (Frequency) refusée : « 145.013000 »" + rule},
        {{"2", "145.5", "-", "146"}, "émission sous 0 MHz (Frequency - Offset)"},
        {{"2", "145.5.1"}, "Frequency illisible : « 145.5.1 »"},
    };
    const CtcssList list = Eia38CtcssList();
    for (const Case& c : cases) {
        WorkingTables tables = StartupTables();
        const WorkingTables before = tables;
        const auto result =
            ImportChannelPlan(Plan({{"1", "145.5"}, c.row}), tables, {false, &list});
        ASSERT_FALSE(result) << c.message;
        EXPECT_EQ(result.error().shown, (std::vector<PlanProblem>{{3, c.message}}));
        EXPECT_EQ(tables, before);
    }
}

TEST(ChirpPlanImport, TonesWithoutAListAreRefusedOnceNamingTheOption) {
    const std::string plan = Plan({{"1", "145.5"},
                                   {"2", "145.5", "", "", "Tone", "88.5"},
                                   {"3", "145.5", "", "", "TSQL", "88.5", "100.0"}});
    WorkingTables tables = StartupTables();
    const auto refused = ImportChannelPlan(plan, tables);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().shown,
              (std::vector<PlanProblem>{
                  {3,
                   "le plan donne ses tons en Hz : nommez la liste des tons de la radio avec "
                   "--ctcss-list (eia38, ou un fichier d'un ton par ligne dans l'ordre de la "
                   "radio)"}}));
    EXPECT_EQ(tables, StartupTables());
    // A plan without tones needs no list.
    EXPECT_TRUE(ImportChannelPlan(Plan({{"1", "145.5"}}), tables));
}

TEST(ChirpPlanImport, RenumberGivesTheRowsChannelsInFileOrder) {
    const CtcssList list = Eia38CtcssList();
    WorkingTables tables = StartupTables();
    const auto result =
        ImportChannelPlan(Plan({{"0", "145.5"}, {"120", "146.5"}, {"", "147.5"}, {"1", "148.5"}}),
                          tables, {true, &list});
    ASSERT_TRUE(result) << result.error().shown.front().message;
    // The locations 0, 120, empty and 1 are all disregarded: the rows become channels 1 to 4,
    // receiving 145.5, 146.5, 147.5 and 148.5 MHz, which is 1455 to 1485 in the tables.
    for (const int n : {1, 2, 3, 4})
        EXPECT_EQ(tables.channels[static_cast<std::size_t>(n)].rxFreq, 1445 + 10 * n) << n;

    std::vector<Row> many(100, Row{"1", "145.5"});
    const auto tooMany = ImportChannelPlan(Plan(many), tables, {true, &list});
    ASSERT_FALSE(tooMany);
    EXPECT_EQ(tooMany.error().shown,
              (std::vector<PlanProblem>{
                  {101, "plus de 99 lignes : --renumber numérote les canaux 1 à 99"}}));
}

TEST(ChirpPlanImport, AHeadingWithoutTheColumnsARowNeedsIsRefused) {
    WorkingTables tables = StartupTables();
    const auto result = ImportChannelPlan("Location,Name,Frequency\r\n1,,145.5\r\n", tables);
    ASSERT_FALSE(result);
    // Location, Name and Frequency are enough for the text to be treated as a CHIRP plan. The
    // missing columns are named in CHIRP's order. CrossMode is not among them, because a plan
    // without it is read as Tone->Tone.
    EXPECT_EQ(result.error().shown,
              (std::vector<PlanProblem>{
                  {1,
                   "plan de CHIRP sans les colonnes « Duplex », « Offset », « Tone », « "
                   "rToneFreq », « cToneFreq », « Mode » (colonnes lues : « Location », « Name », "
                   "« Frequency »)"}}));
}

WorkingTables ExportedTables() {
    WorkingTables tables = StartupTables();
    // Writes the record alone, so the channel count is stale until RecountChannels runs at the
    // end.
    const auto set = [&](int n, ChannelRecord record) {
        tables.channels[static_cast<std::size_t>(n)] = record;
    };
    set(1, Record(4460, 125, 4460, 125, 11, 11));                // simplex, TSQL
    set(2, Record(1450, 0, 1456, 0, 7, kNoCtcss));               // duplex -, Tone
    set(3, Record(4394, 125, 4300, 125, kNoCtcss, kNoCtcss));    // duplex +
    set(4, Record(4355, 0, 1455, 0, 0, 37));                     // split, Cross
    set(5, Record(1455, 0, 1455, 0, kNoCtcss, 2));               // receive tone only
    set(6, Record(1455, 0, 1455, 0, 1, 3));                      // two tones
    set(7, Record(4656, 6550, 4656, 6550, kNoCtcss, kNoCtcss));  // a value no editor gives
    tables.channels[8].txFreq = 1455;                            // one side only: not present
    RecountChannels(tables);
    return tables;
}

TEST(ChirpPlanExport, WritesCHIRPsColumnsForEachPresentChannel) {
    const CtcssList list = Eia38CtcssList();
    const auto plan = ExportChirpPlan(ExportedTables(), &list);
    ASSERT_TRUE(plan) << plan.error();
    // CHIRP's columns since 2023 but Power, which the plan does not hold.
    const std::string heading =
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
        "RxDtcsCode,CrossMode,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
    // The two frequencies choose the Duplex: equal gives none, 9.4 MHz apart gives "+", while 290
    // MHz apart gives "split" with the transmit frequency as Offset. Equal tones give TSQL, a
    // transmit tone alone gives Tone, and the other pairs give Cross. Tone cells not in use hold
    // 88.5. Channel 7 gets a TStep of 5.00, as 466.255 is on neither the 10 nor the 12.5 kHz
    // raster. Channel 8 has no row.
    EXPECT_EQ(
        *plan,
        heading +
            "1,,446.012500,,0.000000,TSQL,100.0,100.0,023,NN,023,Tone->Tone,FM,12.50,,,,,,\r\n"
            "2,,145.600000,-,0.600000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,,,,,\r\n"
            "3,,430.012500,+,9.400000,,88.5,88.5,023,NN,023,Tone->Tone,FM,12.50,,,,,,\r\n"
            "4,,145.500000,split,435.500000,Cross,67.0,250.3,023,NN,023,Tone->Tone,FM,"
            "12.50,,,,,,\r\n"
            "5,,145.500000,,0.000000,Cross,88.5,74.4,023,NN,023,->Tone,FM,12.50,,,,,,\r\n"
            "6,,145.500000,,0.000000,Cross,71.9,77.0,023,NN,023,Tone->Tone,FM,12.50,,,,,,\r\n"
            "7,,466.255000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,,,,,\r\n");
}

TEST(ChirpPlanExport, ImportedBackGivesTheSameChannels) {
    const CtcssList list = Eia38CtcssList();
    const WorkingTables tables = ExportedTables();
    const auto plan = ExportChirpPlan(tables, &list);
    ASSERT_TRUE(plan) << plan.error();
    // Over the same tables nothing changes.
    WorkingTables same = tables;
    const auto again = ImportChannelPlan(*plan, same, {false, &list});
    ASSERT_TRUE(again) << again.error().shown.front().message;
    // Channel 7 passes here although it is off the raster, because its value equals the stored
    // one.
    EXPECT_EQ(again->channelsChanged, 0);
    EXPECT_EQ(same, tables);

    // Into empty tables every value is judged anew: the one off the raster is refused, the others
    // come back.
    WorkingTables fresh = StartupTables();
    const auto judged = ImportChannelPlan(*plan, fresh, {false, &list});
    ASSERT_FALSE(judged);
    ASSERT_EQ(judged.error().shown.size(), 2u);
    EXPECT_EQ(judged.error().shown[0].line, 8);
    WorkingTables editable = tables;
    // Without a transmit frequency channel 7 is left out of the next export, so the plan no longer
    // has a value that would be refused.
    editable.channels[7].txFreq = kNoFrequency;
    const auto plain = ExportChirpPlan(editable, &list);
    ASSERT_TRUE(plain) << plain.error();
    // The refused import left fresh untouched, so it still serves as empty tables.
    ASSERT_TRUE(ImportChannelPlan(*plain, fresh, {false, &list}));
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(fresh.channels[static_cast<std::size_t>(n)],
                  tables.channels[static_cast<std::size_t>(n)])
            << n;
}

TEST(ChirpPlanExport, ATonePlanNeedsAListThatReachesItsNumbers) {
    const WorkingTables tables = ExportedTables();
    const auto noList = ExportChirpPlan(tables, nullptr);
    // The export stops at the first channel with a tone it cannot name: channel 1 uses number 11.
    ASSERT_FALSE(noList);
    EXPECT_EQ(noList.error(),
              "canal 1 : CTCSS n° 11 : le plan donne ses tons en Hz : nommez la liste des tons de "
              "la radio avec --ctcss-list (eia38, ou un fichier d'un ton par ligne dans l'ordre "
              "de la radio)");
    // Tones are held in tenths of a hertz. Ten of them cover the numbers 0 to 9, so 11 has no
    // frequency to write.
    const CtcssList shortList{"radio.txt", {670, 719, 744, 770, 797, 825, 854, 885, 915, 948}};
    const auto beyond = ExportChirpPlan(tables, &shortList);
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error(),
              "canal 1 : CTCSS n° 11 hors de la liste radio.txt (10 tons, numéros 0 à 9)");

    WorkingTables plain = StartupTables();
    plain.channels[1] = Record(1455, 0, 1455, 0, kNoCtcss, kNoCtcss);
    // Without any tone in the channels a null list is accepted.
    EXPECT_TRUE(ExportChirpPlan(plain, nullptr));
}

TEST(CtcssList, ReadsOneToneALineInTheRadiosOrder) {
    const auto list = ReadCtcssList(" 67.0\n71,9\r\n250.30\n\n\n", "radio.txt");
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(list->name, "radio.txt");
    // The position in the list is the radio's tone number, here 0 to 2. Blanks, a decimal comma, a
    // trailing zero and blank lines at the end are all tolerated.
    EXPECT_EQ(list->tenths, (std::vector<int>{670, 719, 2503}));

    // Saved as an editor or a spreadsheet saves it: a byte-order mark, UTF-16.
    for (const std::string& bytes : {std::string("\xEF\xBB\xBF"
                                                 "67.0\r\n71.9\r\n"),
                                     std::string("\xFF\xFE"
                                                 "6\0"
                                                 "7\0.\0"
                                                 "0\0\n\0"
                                                 "7\0"
                                                 "1\0.\0"
                                                 "9\0",
                                                 20)}) {
        // The UTF-16 text is built with its length, 2 bytes of mark and 9 characters of 2 bytes,
        // because it contains zero bytes. Its literal is cut after \0 where a digit follows, which
        // would otherwise join the octal escape.
        const auto marked = ReadCtcssList(bytes, "radio.txt");
        ASSERT_TRUE(marked) << marked.error().message;
        EXPECT_EQ(marked->tenths, (std::vector<int>{670, 719}));
    }

    std::string many;
    // Gives 600 to 638 Hz, all different, so the number of tones is the only thing to refuse.
    for (int tone = 0; tone < 39; ++tone) many += std::to_string(600 + tone) + "\n";
    struct Case {
        std::string text;
        PlanProblem problem;
    };
    // A blank line between tones is refused because skipping it would shift the numbers of those
    // that follow. Tones are compared by value, so "67" repeats "67.0". The 39th tone would get
    // number 38, one past the last.
    const std::vector<Case> cases = {
        {"67.0\n\n71.9\n",
         {2, "ligne vide entre deux tons : chaque ligne donne le ton du numéro suivant"}},
        {"67.0\n71.9\n67\n", {3, "ton 67,0 Hz déjà donné pour le numéro 0"}},
        {"67.0\n71.95\n", {2, "ton illisible : « 71.95 » (des hertz, au dixième : 67.0)"}},
        {"67.0 Hz\n", {1, "ton illisible : « 67.0 Hz » (des hertz, au dixième : 67.0)"}},
        {many, {39, "plus de 38 tons : la radio numérote ses tons de 0 à 37"}},
        {"\n \n", {1, "la liste ne donne aucun ton"}},
    };
    for (const Case& c : cases) {
        const auto refused = ReadCtcssList(c.text, "radio.txt");
        ASSERT_FALSE(refused) << c.text;
        EXPECT_EQ(refused.error(), c.problem) << c.text;
    }
}

TEST(CtcssList, Eia38IsTheStandardsThirtyEightTonesAscending) {
    const CtcssList list = Eia38CtcssList();
    EXPECT_EQ(list.name, "eia38");
    ASSERT_EQ(list.tenths.size(), 38u);
    // The numbers 0, 7, 11 and 37 that the plans above expect for 67.0, 88.5, 100.0 and 250.3 Hz
    // rest on these positions.
    EXPECT_EQ(list.tenths.front(), 670);
    EXPECT_EQ(list.tenths[7], 885);
    EXPECT_EQ(list.tenths[11], 1000);
    EXPECT_EQ(list.tenths.back(), 2503);
    EXPECT_TRUE(std::is_sorted(list.tenths.begin(), list.tenths.end()));
}

}  // namespace
}  // namespace tr8::config

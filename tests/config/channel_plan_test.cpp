/*
 * Pins down how a channel plan travels between the radio's tables and the CSV text of a
 * spreadsheet. Most cases build a WorkingTables, pass a text to ImportChannelPlan and compare the
 * counts, warnings or problems it returns as well as the tables, which a refused import must leave
 * as they were. One case feeds the export back in to show that a round trip changes nothing.
 * Others take ReadCsv alone, for lines, quotes and encodings, or EncodeChangedWords, which carries
 * a change on to the image. French messages are compared in full, so rewording one means changing
 * its expectation here.
 */
#include "config/channel_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::config {

// GoogleTest finds this printer by argument-dependent lookup, which does not look into an unnamed
// namespace, so it has to stay directly in tr8::config.
void PrintTo(const PlanProblem& problem, std::ostream* os) {
    *os << problem.line << ": " << problem.message;
}

namespace {

// The channel number is the index itself: element 1 is channel 1.
ChannelRecord& Channel(WorkingTables& tables, int n) {
    return tables.channels[static_cast<std::size_t>(n)];
}

// A frequency is split in two: the first number counts steps of 100 kHz and the rest counts steps
// of 100 Hz, so 1450 and 125 stand for 145.0125 MHz.
void SetChannel(WorkingTables& tables, int n, std::uint16_t txFreq, std::uint16_t txFine,
                std::uint16_t rxFreq, std::uint16_t rxFine, std::uint8_t txCtcss,
                std::uint8_t rxCtcss) {
    ChannelRecord& channel = Channel(tables, n);
    // The braces fill the record in the order its members are declared. The first member is true
    // only when both directions have a frequency. A frequency of 0 counts as one, since only
    // kNoFrequency means none, so channel 3 of OddTables still gets true.
    channel = {txFreq != kNoFrequency && rxFreq != kNoFrequency,
               txFreq,
               txFine,
               rxFreq,
               rxFine,
               txCtcss,
               rxCtcss};
}

// The rows of an export, line ends dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        // The ASSERT macros return void and cannot be used in a function that returns a value.
        // EXPECT_NE lets the function go on, so the break after it is what keeps npos out of the
        // arithmetic below.
        EXPECT_NE(end, std::string::npos) << "every row ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Tables holding values the channel editor could not enter: a rest that is FFFFh in the image,
// a frequency off the raster and out of range, a CTCSS number beyond the editor's bounds.
WorkingTables OddTables() {
    WorkingTables tables = StartupTables();
    SetChannel(tables, 1, 1450, 125, 1456, 125, 5, kNoCtcss);
    // The missing rest still adds up in the text: 465.6 MHz plus 6553 steps of 100 Hz is the
    // 466.2553 expected of the export. 6553 is FFFFh, which the image counts in steps of 10 Hz,
    // cut to steps of 100 Hz.
    SetChannel(tables, 2, 4656, kNoFine, 4656, 0, 200, 37);
    // Writes the same transmit text as channel 2, 466.2553, from another split: 466.2 MHz plus 553
    // steps. The text cannot tell which pair it came from, so an import must keep the stored pair
    // when the value is equal.
    SetChannel(tables, 3, 4662, 553, 0, 0, 0, 0);
    // The receive side has a rest of 250 but no frequency; the rest alone must not fill a cell.
    SetChannel(tables, 4, 1465, 0, kNoFrequency, 250, kNoCtcss, 12);
    SetChannel(tables, 99, 5119, 875, 100, 0, 1, 2);
    // SetChannel writes only the record, so the count is set by hand. It is the number of the
    // highest present channel, not how many are present, and the symbol is brought in line with it
    // next.
    tables.channelCount = 99;
    UpdateChannelSymbol(tables);
    return tables;
}

TEST(ChannelPlanExport, WritesEveryChannelInMegahertzWithFourDecimals) {
    const WorkingTables tables = OddTables();
    const std::vector<std::string> comma = Lines(ExportChannelPlan(tables));
    // One heading and 99 channels, the empty ones included.
    ASSERT_EQ(comma.size(), 100u);
    EXPECT_EQ(comma[0], "canal,tx_mhz,rx_mhz,ctcss_tx,ctcss_rx");
    EXPECT_EQ(comma[1], "1,145.0125,145.6125,5,");
    EXPECT_EQ(comma[2], "2,466.2553,465.6000,200,37");  // the "none" rest counted as it stands
    EXPECT_EQ(comma[3], "3,466.2553,0.0000,0,0");
    EXPECT_EQ(comma[4], "4,146.5000,,,12");
    // An unset channel keeps its row with the number alone, so row n of the export is channel n.
    EXPECT_EQ(comma[5], "5,,,,");
    EXPECT_EQ(comma[99], "99,511.9875,10.0000,1,2");

    const std::vector<std::string> semicolon = Lines(ExportChannelPlan(tables, ';'));
    ASSERT_EQ(semicolon.size(), 100u);
    EXPECT_EQ(semicolon[0], "canal;tx_mhz;rx_mhz;ctcss_tx;ctcss_rx");
    // With ";" between the cells the decimal mark becomes a comma, which then needs no quotes.
    EXPECT_EQ(semicolon[1], "1;145,0125;145,6125;5;");
    EXPECT_EQ(semicolon[5], "5;;;;");
}

TEST(ChannelPlanImport, AnExportTakenBackChangesNothingEvenForOddValues) {
    // The two separators also cover both decimal marks, since ";" goes with decimal commas.
    for (const char separator : {',', ';'}) {
        WorkingTables tables = OddTables();
        const WorkingTables before = tables;
        const auto result = ImportChannelPlan(ExportChannelPlan(tables, separator), tables);
        // The streamed text is evaluated only when the assertion fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(result) << result.error().shown.front().message;
        // Rows that give only a channel number count as read too.
        EXPECT_EQ(result->rowsRead, 99);
        EXPECT_EQ(result->channelsChanged, 0);
        EXPECT_TRUE(result->ignoredColumns.empty());
        EXPECT_EQ(tables, before) << separator;  // channelCount not recounted either
    }
}

TEST(ChannelPlanImport, TakesWhatASpreadsheetWrites) {
    WorkingTables tables = OddTables();
    // Byte-order mark, ";" separators, "," decimals, a quoted header in another case and order,
    // a column the plan does not know, no CTCSS columns, a blank row, CR LF, blanks around cells,
    // a quoted cell holding the separator and a quote.
    const std::string csv =
        "\xEF\xBB\xBF\"Rx_MHz\";\"CANAL\";tx_mhz;nom\r\n"
        "146,0125 ; 7 ; 146,0125;\"relais; \"\"nord\"\"\"\r\n"
        "\r\n"
        ";;;\r\n"
        "145,6125;1;145.0250;\r\n";
    const auto result = ImportChannelPlan(csv, tables);
    ASSERT_TRUE(result) << result.error().shown.front().message;
    // The blank row and ";;;" are passed over instead of being refused for lack of a channel
    // number.
    EXPECT_EQ(result->rowsRead, 2);
    EXPECT_EQ(result->channelsChanged, 2);
    ASSERT_EQ(result->ignoredColumns.size(), 1u);
    EXPECT_EQ(result->ignoredColumns[0], (PlanProblem{1, "colonne inconnue ignorée : « nom »"}));

    const ChannelRecord seven = Channel(tables, 7);
    // 146,0125 splits into 1460 and 125. Both CTCSS numbers stay at none because the table has no
    // column for them.
    EXPECT_EQ(seven, (ChannelRecord{true, 1460, 125, 1460, 125, kNoCtcss, kNoCtcss}));
    const ChannelRecord one = Channel(tables, 1);
    EXPECT_EQ(one, (ChannelRecord{true, 1450, 250, 1456, 125, 5, kNoCtcss}));  // CTCSS kept
    // Channels not listed stay as they were.
    const WorkingTables odd = OddTables();
    for (const int n : {2, 3, 4, 5, 99}) EXPECT_EQ(Channel(tables, n), odd.channels[n]) << n;
}

TEST(ChannelPlanImport, CommaSeparatedWithQuotedDecimalCommas) {
    WorkingTables tables = StartupTables();
    const auto result = ImportChannelPlan(
        "canal,tx_mhz,rx_mhz,ctcss_tx,ctcss_rx\n12,\"451,3125\",451.3125,0,37\n", tables);
    ASSERT_TRUE(result) << result.error().shown.front().message;
    // Both spellings of 451.3125 MHz become 4513 and 125; the quotes keep the decimal comma from
    // splitting the cell. 0 and 37 are the two ends of the range of CTCSS numbers accepted as new
    // values.
    EXPECT_EQ(Channel(tables, 12), (ChannelRecord{true, 4513, 125, 4513, 125, 0, 37}));
}

TEST(ChannelPlanImport, EmptyCellsClearAndAbsentColumnsKeep) {
    WorkingTables tables = OddTables();
    const auto result = ImportChannelPlan("canal,tx_mhz,ctcss_tx\n1,,\n99,145.0125,\n", tables);
    ASSERT_TRUE(result) << result.error().shown.front().message;
    // An emptied frequency is no longer set; its rest stays, as the channel editor deletes.
    EXPECT_EQ(Channel(tables, 1),
              (ChannelRecord{false, kNoFrequency, 125, 1456, 125, kNoCtcss, kNoCtcss}));
    // The empty ctcss_tx cell turns 1 into none, while the receive side and its CTCSS 2 survive
    // because their columns are absent.
    EXPECT_EQ(Channel(tables, 99), (ChannelRecord{true, 1450, 125, 100, 0, kNoCtcss, 2}));
}

TEST(ChannelPlanImport, ASpreadsheetsShorterSpellingOfAnOddValueStillChangesNothing) {
    WorkingTables tables = StartupTables();
    SetChannel(tables, 5, 4656, 6550, 4656, 6550, 200, 200);  // 466.2550 MHz, off the raster
    const WorkingTables before = tables;
    const auto result =
        ImportChannelPlan("canal;tx_mhz;rx_mhz;ctcss_tx\n05;466,255;0466.25500;200\n", tables);
    ASSERT_TRUE(result) << result.error().shown.front().message;
    // Cells are compared by value, not by spelling: "05" is channel 5, and both frequencies equal
    // 465.6 MHz plus 6550 steps of 100 Hz. As new values they would be refused, 466.255 lying on
    // neither raster and 200 being above 37, but a value equal to the stored one passes.
    EXPECT_EQ(result->channelsChanged, 0);
    EXPECT_EQ(tables, before);
}

TEST(ChannelPlanImport, ChannelCountAndSymbolFollowAChange) {
    WorkingTables tables = StartupTables();
    tables.channelCount = 12;  // as a file with no channel present may give it
    // Channel 3 is already empty here, so the row is read without changing anything.
    ASSERT_TRUE(ImportChannelPlan("canal,tx_mhz,rx_mhz\n3,,\n", tables));
    EXPECT_EQ(tables.channelCount, 12) << "nothing changed, nothing recounted";

    ASSERT_TRUE(ImportChannelPlan("canal,tx_mhz,rx_mhz\n3,145,145\n", tables));
    // The first real change replaces the 12 set by hand with the highest present channel. The
    // symbol's width is the number of digits in that count: 1 for 3, then 2 for 12.
    EXPECT_EQ(tables.channelCount, 3);
    EXPECT_EQ(tables.displaySymbols[kChannelSymbol].width, 1);
    ASSERT_TRUE(ImportChannelPlan("canal,tx_mhz,rx_mhz\n12,145,145\n", tables));
    EXPECT_EQ(tables.channelCount, 12);
    EXPECT_EQ(tables.displaySymbols[kChannelSymbol].width, 2);
    // Emptying the transmit side alone is enough to make both channels absent, which brings the
    // count and the width down to 0.
    ASSERT_TRUE(ImportChannelPlan("canal,tx_mhz\n3,\n12,\n", tables));
    EXPECT_EQ(tables.channelCount, 0);
    EXPECT_EQ(tables.displaySymbols[kChannelSymbol].width, 0);
    EXPECT_FALSE(tables.displaySymbols[kChannelSymbol].mandatory);
}

TEST(ChannelPlanImport, EveryBadRowIsNamedAndNothingChanges) {
    WorkingTables tables = OddTables();
    const WorkingTables before = tables;
    const std::string csv =
        "canal,tx_mhz,rx_mhz,ctcss_tx,ctcss_rx\n"
        "1,145.0125,145.0125,,\n"  // 2: good
        "2,145.0130,,,\n"          // 3: off the raster
        "3,9.9875,512,,\n"         // 4: both out of range
        "4,,,38,x\n"               // 5: CTCSS beyond the bounds, not a number
        "0,,,,\n"                  // 6: no such channel
        "100,,,,\n"                // 7
        "x,,,,\n"                  // 8
        "1,,,,\n"                  // 9: channel 1 again
        "5,145\n"                  // 10: too few cells
        "6,1.2.3,45.01251,,,,\n"   // 11: bad forms; extra empty cells are fine
        "7,,,,,note\n";            // 12: an extra cell that holds something
    const auto result = ImportChannelPlan(csv, tables);
    ASSERT_FALSE(result);
    // 145.0130 is a multiple of neither 10 kHz nor 12.5 kHz. 9.9875 lies on the 12.5 kHz raster
    // but below 10, and 512 is refused because the upper bound is exclusive. 45.01251 is finer
    // than the 100 Hz steps of a record.
    const std::string rule =
        " (il faut un nombre de MHz d'au moins 10 et de moins de 512, sur la trame de 10 kHz ou "
        "de 12,5 kHz)";
    const std::vector<PlanProblem> expected = {
        {3, "canal 2 : tx_mhz refusée : « 145.0130 »" + rule},
        {4, "canal 3 : tx_mhz refusée : « 9.9875 »" + rule},
        {4, "canal 3 : rx_mhz refusée : « 512 »" + rule},
        {5, "canal 4 : ctcss_tx refusé : « 38 » (un numéro de 0 à 37, ou vide pour aucun CTCSS)"},
        {5, "canal 4 : ctcss_rx refusé : « x » (un numéro de 0 à 37, ou vide pour aucun CTCSS)"},
        {6, "numéro de canal refusé : « 0 » (de 1 à 99)"},
        {7, "numéro de canal refusé : « 100 » (de 1 à 99)"},
        {8, "numéro de canal refusé : « x » (de 1 à 99)"},
        {9, "le canal 1 est déjà donné ligne 2"},
        {10, "la ligne a 2 cellules, l'en-tête en a 5"},
        {11, "canal 6 : tx_mhz refusée : « 1.2.3 »" + rule},
        {11, "canal 6 : rx_mhz refusée : « 45.01251 »" + rule},
        {12, "la ligne a 6 cellules, l'en-tête en a 5"},
    };
    EXPECT_EQ(result.error().shown, expected);
    EXPECT_EQ(tables, before);
}

TEST(ChannelPlanImport, RefusesATableItCannotRead) {
    struct Case {
        std::string csv;
        PlanProblem problem;
    };
    const std::vector<Case> cases = {
        {"",
         {1,
          "le tableau est vide : il faut une ligne d'en-tête (canal, tx_mhz, rx_mhz, "
          "ctcss_tx, ctcss_rx)"}},
        {"\n\n",
         {1,
          "le tableau est vide : il faut une ligne d'en-tête (canal, tx_mhz, rx_mhz, "
          "ctcss_tx, ctcss_rx)"}},
        {"tx_mhz,rx_mhz\n1,2\n",
         {1,
          "colonne « canal » absente de l'en-tête (colonnes lues : « tx_mhz », « rx_mhz » ; "
          "colonnes connues : canal, tx_mhz, rx_mhz, ctcss_tx, ctcss_rx, ou en français Canal, "
          "Fréquence émission, Fréq. émission, Tx, Fréquence réception, Fréq. réception, Rx, "
          "CTCSS émission, CTCSS réception)"}},
        {"\ncanal,tx_mhz,TX_MHZ\n", {2, "colonne « TX_MHZ » donnée deux fois"}},
        {"canal,tx_mhz\n1,\"145\n\n2,146\n", {2, "guillemet jamais refermé"}},
        {"canal,tx_mhz\n1,\"145\"x é,2\n",
         {2, "caractère inattendu après un guillemet fermant : « x é »"}},
    };
    for (const Case& c : cases) {
        WorkingTables tables = OddTables();
        const auto result = ImportChannelPlan(c.csv, tables);
        ASSERT_FALSE(result) << c.csv;
        EXPECT_EQ(result.error().shown, std::vector<PlanProblem>{c.problem}) << c.csv;
        EXPECT_EQ(tables, OddTables());
    }
}

TEST(EncodeChangedWords, WritesOnlyTheWordsAChangeReaches) {
    // An image as a radio may hold it, with bits that a full encoding would rewrite.
    Image image = DefaultConfigurationImage();
    image[kModelWord] ^= 0x0020;    // the model's complement bit no longer a complement
    image[kPowerOnWord] |= 0x0800;  // a bit encoding writes as 0
    WorkingTables tables = StartupTables();
    // The tables are decoded after the two bits are altered, so before and tables agree and
    // neither bit can show up as a change.
    DecodeImage(image, tables);
    const WorkingTables before = tables;

    Image unchanged = image;
    EncodeChangedWords(before, tables, unchanged);
    // With no difference between the two tables no word may be written, so the two altered ones
    // survive.
    EXPECT_EQ(unchanged, image);

    ASSERT_TRUE(ImportChannelPlan("canal,tx_mhz,rx_mhz\n4,145,145.0125\n", tables));
    Image changed = image;
    EncodeChangedWords(before, tables, changed);
    std::vector<std::size_t> words;
    for (std::size_t w = 0; w < kImageWords; ++w)
        if (changed[w] != image[w]) words.push_back(w);
    // Channel 4 fills words 15 to 18: transmit frequency, its rest, receive frequency, its rest.
    // The count word follows because the highest present channel changes. The altered model and
    // power-on words must not appear, nor any CTCSS word, the plan having no such column.
    EXPECT_EQ(words, (std::vector<std::size_t>{15, 16, 17, 18, kChannelCountWord}));
    EXPECT_EQ(changed[15], 1450);
    // The image counts the rest in steps of 10 Hz, so 125 in the tables is written as 1250.
    EXPECT_EQ(changed[18], 1250);
    // Only the low byte, which holds the count, is compared.
    EXPECT_EQ(changed[kChannelCountWord] & 0xFF, 4);
}

TEST(CsvReader, CountsLinesAcrossQuotedLineEndsAndEveryLineEndKind) {
    const auto table = ReadCsv("a,\"two\r\nlines\"\r\nb,c\rd,\"\"\"\"\ne , f ,");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->separator, ',');
    ASSERT_EQ(table->rows.size(), 4u);
    EXPECT_EQ(table->rows[0].line, 1);
    EXPECT_EQ(table->rows[0].cells, (std::vector<std::string>{"a", "two\r\nlines"}));
    EXPECT_EQ(table->rows[1].line, 3);
    EXPECT_EQ(table->rows[1].cells, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(table->rows[2].line, 4);
    // Of the four quotes, the outer two enclose the cell and the inner two stand for one quote.
    EXPECT_EQ(table->rows[2].cells, (std::vector<std::string>{"d", "\""}));
    EXPECT_EQ(table->rows[3].line, 5);
    // Blanks around unquoted cells are dropped, a separator at the very end opens one more empty
    // cell, and the last row needs no line end.
    EXPECT_EQ(table->rows[3].cells, (std::vector<std::string>{"e", "f", ""}));
}

TEST(CsvReader, SeparatorComesFromTheFirstLineThatIsNotBlank) {
    EXPECT_EQ(ReadCsv("\n  \ncanal;tx\n1,2;3\n")->separator, ';');
    EXPECT_EQ(ReadCsv("\"a;b\",c\n1;2\n")->separator, ',');  // ";" inside quotes does not count
    // A first line without any separator gives ",", whatever the later lines hold.
    EXPECT_EQ(ReadCsv("canal\n1;2\n")->separator, ',');
}

}  // namespace
}  // namespace tr8::config

namespace tr8::config {
namespace {

// The text starts with the byte-order mark in the requested byte order; the cases for files
// without one cut it off with substr(2).
std::string Utf16(std::string_view utf8, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // DecodeUtf8 moves pos past the character it reads, which is what brings the loop to its
        // end.
        const char32_t code = platform::DecodeUtf8(utf8, pos);  // the texts here are in the BMP
        // One 16-bit unit is enough for a character of the BMP: é is 00E9h, so high is 0 and low
        // is E9h. A character beyond it would need a surrogate pair.
        const auto high = static_cast<char>(code >> 8);
        const auto low = static_cast<char>(code & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Files as office suites save a plan, each with what the import must make of it. The tables
// start with channel 1 at 145.0125 MHz both ways.
TEST(ChannelPlanImport, SpreadsheetFilesAsOfficeSuitesSaveThem) {
    // For a refused file channel2 is left empty and is not compared, since the loop moves on to
    // the next case first.
    struct Case {
        const char* name;
        std::string bytes;
        ChannelRecord channel2;             // what channel 2 must hold after the import
        std::vector<PlanProblem> warnings;  // or, for a refused file, its problems
        bool refused = false;
    };
    const ChannelRecord taken{true, 1460, 125, 1466, 125, 5, kNoCtcss};
    const std::string french =
        "Canal;Fréquence émission;Fréquence réception;CTCSS émission;CTCSS réception\r\n"
        "2;146,0125;146,6125;5;\r\n";
    // Literals are cut after a hex escape where the next letter would be read as one more hex
    // digit, like the c of "ception". Strings with zero bytes are given a length, because
    // construction from a plain literal stops at the first zero.
    const std::vector<Case> cases = {
        {"French headings, ';' and decimal commas", french, taken, {}},
        {"accents, case and blanks as typed",
         "CANAL ; frequence EMISSION;Fréq. réception ;ctcss emission\n2;146,0125;146,6125;5\n",
         {true, 1460, 125, 1466, 125, 5, kNoCtcss},
         {}},
        {"Unicode text: UTF-16 LE, tabs",
         Utf16("Canal\tFréq. émission\tFréq. réception\tCTCSS émission\r\n"
               "2\t146,0125\t146,6125\t5\r\n",
               false),
         taken,
         {}},
        {"UTF-16 BE, commas",
         Utf16("canal,Tx,Rx,ctcss_tx\n2,146.0125,146.6125,5\n", true),
         taken,
         {}},
        {"UTF-16 LE without a byte-order mark",
         Utf16("Canal;Fréq. émission;Fréq. réception;CTCSS émission\r\n2;146,0125;146,6125;5\r\n",
               false)
             .substr(2),
         taken,
         {}},
        {"UTF-16 BE without a byte-order mark",
         Utf16("canal,Tx,Rx,ctcss_tx\n2,146.0125,146.6125,5\n", true).substr(2),
         taken,
         {}},
        {"a workbook saved as .xlsx or .ods (a zip)",
         std::string("PK\x03\x04\x14\0\x06\0\x08\0\0\0!\0canal,tx_mhz\n", 26),
         {},
         {{1, "classeur tableur : enregistrez-le en CSV"}},
         true},
        {"a workbook saved as .xls",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0canal\n", 16),
         {},
         {{1, "classeur tableur : enregistrez-le en CSV"}},
         true},
        {"Excel's sep= line and cp1252 headings",
         "sep=;\r\nCanal;Fr\xE9quence \xE9mission;Fr\xE9quence r\xE9"
         "ception;CTCSS \xE9mission\r\n"
         "2;146,0125;146,6125;5\r\n",
         taken,
         {}},
        {"tab-separated with English headings",
         "canal\ttx_mhz\trx_mhz\tctcss_tx\n2\t146.0125\t146.6125\t5\n",
         taken,
         {}},
        {"a two-decimal column moves 145,0125 to 145,01",
         "Canal;Tx;Rx\n1;145,01;145,01\n2;146,0125;146,6125\n",
         {true, 1460, 125, 1466, 125, kNoCtcss, kNoCtcss},
         {{2, "canal 1 : 145,0125 -> 145,01, arrondi du tableur ?"}}},
        {"no column it knows",
         "Canal;Freq;Remarque\n2;146,0125;x\n",
         {},
         {{1,
           "aucune colonne de données reconnue (colonnes lues : « Canal », « Freq », « Remarque » "
           "; colonnes connues : canal, tx_mhz, rx_mhz, ctcss_tx, ctcss_rx, ou en français "
           "Canal, Fréquence émission, Fréq. émission, Tx, Fréquence réception, Fréq. réception, "
           "Rx, CTCSS émission, CTCSS réception)"}},
         true},
        {"cp1252 and control bytes in a refused cell are shown, never echoed",
         "canal;tx_mhz\n2;\x93"
         "146\x1B[2J\x9B\x7F\n",
         {},
         {{2,
           "canal 2 : tx_mhz refusée : « \xE2\x80\x9C"
           "146?[2J\xE2\x80\xBA? » (il faut un "
           "nombre de MHz d'au moins 10 et de moins de 512, sur la trame de 10 kHz ou de 12,5 "
           "kHz)"}},
         true},
        {"UTF-8 C1 and direction controls are not shown",
         "canal;tx_mhz\n2;1\xC2\x9B"
         "4\xE2\x80\xAE"
         "6\n",
         {},
         {{2,
           "canal 2 : tx_mhz refusée : « 1?4?6 » (il faut un nombre de MHz d'au moins 10 et de "
           "moins de 512, sur la trame de 10 kHz ou de 12,5 kHz)"}},
         true},
    };
    for (const Case& c : cases) {
        WorkingTables tables = StartupTables();
        // Sets up the rounding case: 145,01 lies on the 10 kHz raster, so it is accepted as a
        // value, but the stored 145,0125 makes it look like a rounded cell. It is taken with one
        // warning for both directions.
        SetChannel(tables, 1, 1450, 125, 1450, 125, kNoCtcss, kNoCtcss);
        const WorkingTables before = tables;
        const auto result = ImportChannelPlan(c.bytes, tables);
        if (c.refused) {
            ASSERT_FALSE(result) << c.name;
            // A refused cell is quoted back as UTF-8 with one "?" for each control character, so
            // 1, U+009B, 4, U+202E, 6 reads "1?4?6". In cp1252 the bytes 93h and 9Bh are printable
            // marks and are kept, while ESC and DEL are replaced.
            EXPECT_EQ(result.error().shown, c.warnings) << c.name;
            EXPECT_EQ(tables, before) << c.name;
            continue;
        }
        ASSERT_TRUE(result) << c.name << ": " << result.error().shown.front().message;
        EXPECT_EQ(Channel(tables, 2), c.channel2) << c.name;
        EXPECT_EQ(result->warnings, c.warnings) << c.name;
        EXPECT_TRUE(result->ignoredColumns.empty()) << c.name;
    }
}

TEST(CsvReader, TellsTheDialectOfASpreadsheetFile) {
    const auto tabs = ReadCsv("canal\ttx, mhz\n1\t 145 \n");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->separator, '\t');
    // The tab wins over the comma in the same heading, and the comma stays part of the cell.
    EXPECT_EQ(tabs->rows[0].cells, (std::vector<std::string>{"canal", "tx, mhz"}));
    EXPECT_EQ(tabs->rows[1].cells, (std::vector<std::string>{"1", "145"}));

    // The sep= line names the separator and is not a row; lines still count from the file's top.
    const auto declared = ReadCsv("\"sep=,\"\ncanal;x,tx\n1;2,3\n");
    ASSERT_TRUE(declared);
    EXPECT_EQ(declared->separator, ',');
    EXPECT_EQ(declared->rows[0].line, 2);
    // Once sep= has named the comma, ";" is ordinary text.
    EXPECT_EQ(declared->rows[0].cells, (std::vector<std::string>{"canal;x", "tx"}));

    // Invalid UTF-8 is Windows-1252; valid UTF-8 stays as it is.
    EXPECT_EQ(ReadCsv("Fr\xE9q\x80\n")->rows[0].cells[0], "Fréq€");
    // Read as Windows-1252, the two bytes of this é would come out as two characters.
    EXPECT_EQ(ReadCsv("Fréq\n")->rows[0].cells[0], "Fréq");
    // An odd last byte of UTF-16 and a lone surrogate become U+FFFD.
    EXPECT_EQ(ReadCsv(std::string("\xFF\xFE"
                                  "a\0\x00\xD8"
                                  "b",
                                  7))
                  ->rows[0]
                  .cells[0],
              "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tr8::config

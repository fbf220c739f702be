/*
 * Checks the commands that move configurations in and out of text: channel plans as CSV, JSON
 * dumps and loads, and comparisons. Commands run inside the test process through InvokeCommand,
 * which gives back the exit code and both output streams. Tests build their input in a scratch
 * directory, largely from OddFile's unusual channels, then look at the file a command wrote,
 * either byte for byte or decoded by Load. Where a plan is refused, they look for the message and
 * for the absence of a new file. The last test starts the built program to see the exit codes a
 * shell gets.
 */
#include "cli/data_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "config/config_file.h"
#include "config/working_tables.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

using Result = tr8::testing::CommandResult;
using tr8::testing::InvokeCommand;

// A configuration file as the tool writes it, whose channels hold values the channel editor
// could not enter: a 10 Hz digit, a rest that is FFFFh, a frequency off the raster, CTCSS 200.
std::string OddFile(const ScratchDir& dir, const std::string& name, bool normalised = true) {
    config::Image image = config::DefaultConfigurationImage();
    // Five words a channel: transmit in tenths of a megahertz, its remainder in tens of hertz, the
    // same two for receive, then two CTCSS numbers in one word, a byte each. So 4662 and 5530 are
    // 466.2 MHz + 55.30 kHz = 466.2553 MHz, and C8h is 200.
    const config::Image words = {1450,   1255,   1456,   1250, 0x05FF,   // channel 1
                                 0x1230, 0xFFFF, 0x1230, 1250, 0xFF05,   // channel 2
                                 4662,   5530,   4662,   5530, 0xC8C8};  // channel 3
    // Channel 1 starts at word 0, and only the fifteen words listed are laid over the default
    // configuration.
    std::copy(words.begin(), words.begin() + 15, image.begin());
    if (normalised) {
        // Decoding and encoding again gives the words the form the tool writes, so that a command
        // which re-encodes them should give back the same bytes.
        config::WorkingTables tables = config::StartupTables();
        config::DecodeImage(image, tables);
        config::EncodeImage(tables, image);
    } else {
        image[config::kModelWord] ^= 0x0002;  // as a radio may hold it: no longer a complement
    }
    const std::string path = (dir / name).string();
    EXPECT_TRUE(config::WriteImageFile(path, image));
    return path;
}

// Decodes a written file through the config functions, with no command in between. An unreadable
// file records a failure and gives the startup tables, so the caller never works on an empty
// result.
config::WorkingTables Load(const std::string& path) {
    const auto image = config::ReadImageFile(path);
    EXPECT_TRUE(image);
    config::WorkingTables tables = config::StartupTables();
    if (image) config::DecodeImage(*image, tables);
    return tables;
}

TEST(ChannelsCommands, ExportThenImportGivesBackTheSameFile) {
    ScratchDir dir;
    // Both separators on a file in the tool's own form, then a file with its model word changed by
    // hand, which the import must keep as it found it.
    for (const auto& [file, separator] :
         {std::pair{OddFile(dir, "ODD.TR8"), std::string(",")},
          std::pair{OddFile(dir, "ODD.TR8"), std::string(";")},
          std::pair{OddFile(dir, "RAW.TR8", false), std::string(";")}}) {
        const Result exported = InvokeCommand({"channels", "export", file, "--sep", separator});
        ASSERT_EQ(exported.code, 0) << exported.err;
        EXPECT_EQ(exported.err, "");
        // With a semicolon between fields the decimal mark is a comma, otherwise a point. 466.2553
        // fits no raster, yet it is exported digit for digit.
        EXPECT_NE(exported.out.find("\r\n3" + separator + "466" + (separator == ";" ? "," : ".") +
                                    "2553" + separator),
                  std::string::npos)
            << exported.out;
        const std::string csv = dir.Write("plan.csv", exported.out).string();
        const std::string out = (dir / "OUT.TR8").string();
        // The plan goes back over the file it came from. Values the import would refuse as new,
        // such as tone 200, pass because they are those the file already has.
        const Result imported = InvokeCommand({"channels", "import", file, csv, out});
        ASSERT_EQ(imported.code, 0) << imported.err;
        EXPECT_EQ(imported.err, "");
        EXPECT_EQ(ReadBytes(out), ReadBytes(file)) << separator;
    }
}

TEST(ChannelsCommands, ImportTakesASpreadsheetAndDiffShowsWhatChanged) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    // What a spreadsheet may save: a byte order mark, quoted headings, receive ahead of transmit,
    // a separator inside quotes and a column of its user's own.
    const std::string csv = dir.Write("plan.csv",
                                      "\xEF\xBB\xBF\"canal\";\"rx_mhz\";\"tx_mhz\";\"site\"\r\n"
                                      "3;146,0125;146,0125;\"Mont; nord\"\r\n"
                                      "12;451,3;451,3;\r\n")
                                .string();
    const std::string out = (dir / "NEW.TR8").string();
    const Result imported = InvokeCommand({"channels", "import", file, csv, out});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.err, "tr8: " + csv + ":1: colonne inconnue ignorée : « site »\n");
    const config::WorkingTables tables = Load(out);
    // The plan has no tone columns, so both tones stay 200 while 146.0125 MHz becomes 1460 and
    // 125, the remainder being in hundreds of hertz here.
    EXPECT_EQ(tables.channels[3], (config::ChannelRecord{true, 1460, 125, 1460, 125, 200, 200}));
    // The count follows the highest channel in use: four are programmed, but 12 is the last.
    EXPECT_EQ(tables.channelCount, 12);

    const Result diff = InvokeCommand({"diff", file, out});
    EXPECT_EQ(diff.code, 1);
    // The import told the same changes, then its summary.
    EXPECT_EQ(imported.out, diff.out + "2 canaux modifiés sur 2 lignes lues ; " + out + " écrit\n");
    EXPECT_EQ(diff.out,
              "Nombre de canaux : 3 -> 12\n"
              "canal n°3 / Fréquence d'émission en Mhz : 466,2553 -> 146,0125\n"
              "canal n°3 / Fréquence de réception en Mhz : 466,2553 -> 146,0125\n"
              "canal n°12 / Fréquence d'émission en Mhz : aucune -> 451,30\n"
              "canal n°12 / Fréquence de réception en Mhz : aucune -> 451,30\n");
    EXPECT_EQ(diff.err, "");
}

TEST(ChannelsCommands, ABadRowRefusesTheImportAndNothingIsWritten) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    // Row 1 is good: 145.0250 lies on the 12.5 kHz raster and an empty tone means none. 13 kHz
    // above 145 MHz is on neither raster and 99 is past 37, and both are reported, so reading goes
    // on after the first fault.
    const std::string csv = dir.Write("plan.csv",
                                      "canal,tx_mhz,ctcss_rx\n"
                                      "1,145.0250,\n"
                                      "2,145.0130,\n"
                                      "3,,99\n")
                                .string();
    const std::string fresh = (dir / "NEW.TR8").string();
    const Result refused = InvokeCommand({"channels", "import", file, csv, fresh});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "tr8: " + csv +
                  ":3: canal 2 : tx_mhz refusée : « 145.0130 » (il faut un nombre de MHz d'au "
                  "moins 10 et de moins de 512, sur la trame de 10 kHz ou de 12,5 kHz)\n"
                  "tr8: " +
                  csv +
                  ":4: canal 3 : ctcss_rx refusé : « 99 » (un numéro de 0 à 37, ou vide pour "
                  "aucun CTCSS)\n"
                  "tr8: " +
                  fresh + " n'est pas écrit\n");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // Over an existing file: it stays as it was.
    const std::string before = ReadBytes(file);
    // The output here is the input file, which a write begun before the plan was fully checked
    // would damage.
    const Result over = InvokeCommand({"channels", "import", file, csv, file});
    EXPECT_EQ(over.code, 1);
    EXPECT_EQ(ReadBytes(file), before);

    const std::string missing = (dir / "none.csv").string();
    const Result unread = InvokeCommand({"channels", "import", file, missing, fresh});
    EXPECT_EQ(unread.code, 1);
    EXPECT_TRUE(unread.err.starts_with("tr8: " + missing + ": lecture impossible : "))
        << unread.err;
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(ChannelsCommands, ARefusedPlanListsTwentyFaultsAndCountsTheRest) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    std::string plan = "canal,tx_mhz\n";
    for (int row = 0; row < 150; ++row) plan += "0,145\n";
    const std::string csv = dir.Write("plan.csv", plan).string();
    const std::string out = (dir / "NEW.TR8").string();
    const Result refused = InvokeCommand({"channels", "import", file, csv, out});
    EXPECT_EQ(refused.code, 1);
    std::vector<std::string> lines;
    std::istringstream err(refused.err);
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // Twenty faults, one line for the other 150 - 20 = 130, and the closing line. The lines are
    // indexed below, so a shorter list has to stop the test.
    ASSERT_EQ(lines.size(), 22u) << refused.err;
    EXPECT_EQ(lines[0], "tr8: " + csv + ":2: numéro de canal refusé : « 0 » (de 1 à 99)");
    EXPECT_EQ(lines[19], "tr8: " + csv + ":21: numéro de canal refusé : « 0 » (de 1 à 99)");
    EXPECT_EQ(lines[20], "tr8: ... et 130 autres erreurs");
    EXPECT_EQ(lines[21], "tr8: " + out + " n'est pas écrit");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ChannelsCommands, AToneListFileGivesTheRadiosNumbersAndTheSummaryRepeatsIt) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const std::string plan =
        dir.Write("chirp.csv",
                  "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
                  "DtcsPolarity,Mode,TStep,Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"
                  "5,Relais,145.600000,-,0.600000,TSQL,88.5,100.0,023,NN,FM,12.50,,,,,,\r\n")
            .string();
    // Numbers are positions from 0, so 100.0 is number 2 in this list, where eia38 makes it 11: a
    // number taken from the wrong list would show.
    const std::string list = dir.Write("radio.txt", "67.0\n88.5\n100.0\n").string();
    const std::string out = (dir / "NEW.TR8").string();
    const Result taken =
        InvokeCommand({"channels", "import", file, plan, out, "--ctcss-list", list});
    ASSERT_EQ(taken.code, 0) << taken.err;
    EXPECT_TRUE(taken.out.ends_with("tons selon la liste " + list +
                                    " (3 tons, 67,0 Hz = n° 0 ... 100,0 Hz = n° 2) : 100,0 Hz "
                                    "= n° 2\n1 canal modifié sur 1 ligne lue (plan de CHIRP, 1 "
                                    "nom non repris, tons de la liste " +
                                    list + ") ; " + out + " écrit\n"))
        << taken.out;
    // Transmit comes first: 145.6 - 0.6 = 145.0 MHz. TSQL uses cToneFreq on both sides, so 88.5 in
    // rToneFreq plays no part.
    EXPECT_EQ(Load(out).channels[5], (config::ChannelRecord{true, 1450, 0, 1456, 0, 2, 2}));

    const std::string bad = dir.Write("bad.txt", "67.0\n88,5 Hz\n").string();
    const std::string fresh = (dir / "FRESH.TR8").string();
    const Result refused =
        InvokeCommand({"channels", "import", file, plan, fresh, "--ctcss-list", bad});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err,
              "tr8: " + bad + ":2: ton illisible : « 88,5 Hz » (des hertz, au dixième : 67.0)\n");
    EXPECT_FALSE(std::filesystem::exists(fresh));

    // The tool's own plan gives numbers: a list is of no use there, and that is said.
    const std::string own = dir.Write("own.csv", "canal,ctcss_tx\n1,4\n").string();
    const Result numbers =
        InvokeCommand({"channels", "import", file, own, fresh, "--ctcss-list", "eia38"});
    // An option without effect is a warning, not a refusal: the import still succeeds.
    EXPECT_EQ(numbers.code, 0) << numbers.err;
    EXPECT_EQ(numbers.err, "tr8: --ctcss-list sans effet : le plan donne des numéros de CTCSS\n");
}

TEST(ChannelsCommands, AWorkbookIsRefusedWithoutItsBytes) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const std::string out = (dir / "NEW.TR8").string();
    // Begins like a zip archive, as workbooks do, and holds an escape byte. The length is given
    // because the zero bytes would otherwise end the string early.
    const std::string book =
        dir.Write("plan.xlsx", std::string("PK\x03\x04\x14\0\x06\0[Content_Types].xml\x1B[2J", 30))
            .string();
    const Result refused = InvokeCommand({"channels", "import", file, book, out});
    EXPECT_EQ(refused.code, 1);
    // The exact text shows that none of the file's content is echoed, which could send escape
    // sequences to a terminal.
    EXPECT_EQ(refused.err, "tr8: " + book + ":1: classeur tableur : enregistrez-le en CSV\ntr8: " +
                               out + " n'est pas écrit\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ChannelsCommands, ADryRunTellsTheChangesAndWritesNothing) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const std::string before = ReadBytes(file);
    // A two-decimal column, French headings, cp1252.
    const std::string csv = dir.Write("plan.csv",
                                      "Canal;Fr\xE9q. \xE9mission;Fr\xE9q. r\xE9"
                                      "ception\r\n1;145,01;145,6\r\n")
                                .string();
    // The second target is the source file itself: a dry run must neither create a file nor touch
    // one.
    for (const std::string& out : {(dir / "NEW.TR8").string(), file}) {
        const Result dry = InvokeCommand({"channels", "import", file, csv, out, "--dry-run"});
        EXPECT_EQ(dry.code, 0) << dry.err;
        EXPECT_EQ(dry.out,
                  "canal n°1 / Fréquence d'émission en Mhz : 145,01255 -> 145,0100\n"
                  "canal n°1 / Fréquence de réception en Mhz : 145,6125 -> 145,60\n"
                  "1 canal modifié sur 1 ligne lue ; rien n'est écrit (--dry-run)\n");
        // 145,6125 -> 145,60 is a whole raster step: a change, not a rounding.
        EXPECT_EQ(dry.err,
                  "tr8: " + csv + ":2: canal 1 : 145,0125 -> 145,01, arrondi du tableur ?\n");
        EXPECT_EQ(ReadBytes(file), before);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "NEW.TR8"));

    // A configuration on standard output keeps it to itself: the account goes with the messages.
    const Result piped = InvokeCommand({"channels", "import", file, csv, "-"});
    EXPECT_EQ(piped.code, 0) << piped.err;
    // The whole output has to parse and format back to itself, so a summary line mixed into it
    // would fail the test.
    const auto image = config::ParseImageText(piped.out);
    ASSERT_TRUE(image);
    EXPECT_EQ(config::FormatImageText(*image), piped.out);
    // Word 1 is the remainder of channel 1's transmit frequency in tens of hertz: 1000 is 10 kHz.
    EXPECT_EQ(image->at(1), 1000);  // channel 1 transmits on 145.0100
    EXPECT_TRUE(piped.err.ends_with(
        "1 canal modifié sur 1 ligne lue ; configuration écrite sur la sortie standard\n"))
        << piped.err;

    // No column it knows: refused, naming what it read, and nothing written.
    const std::string unknown = dir.Write("odd.csv", "Canal;Freq\n1;145\n").string();
    // Canal only says which channel a row is for; with no data column beside it there is nothing
    // to import, so this is an error and not the warning an extra column gets.
    const Result refused = InvokeCommand({"channels", "import", file, unknown, "-"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(":1: aucune colonne de données reconnue (colonnes lues : « Canal », "
                               "« Freq » ;"),
              std::string::npos)
        << refused.err;
}

TEST(ChannelsCommands, ATextReadWholeIsRefusedAboveOneMebibyte) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    std::string big = "canal,tx_mhz\n";
    // Two mebibytes, twice the bound. The size is what gets refused, so it does not matter that
    // the text is no valid JSON.
    big.resize(2u << 20, ' ');
    const std::string csv = dir.Write("big.csv", big).string();
    const std::string json = dir.Write("big.json", big).string();
    const std::string message =
        ": fichier trop grand (plus de 1 Mio) : un plan de canaux ou une configuration tient en "
        "quelques kilo-octets\n";
    const Result plan = InvokeCommand({"channels", "import", file, csv, (dir / "OUT").string()});
    EXPECT_EQ(plan.code, 1);
    EXPECT_EQ(plan.err, "tr8: " + csv + message);
    const Result loaded = InvokeCommand({"load-json", json, (dir / "OUT").string()});
    EXPECT_EQ(loaded.code, 1);
    EXPECT_EQ(loaded.err, "tr8: " + json + message);
    // An endless device is read no further than the bound.
    const Result endless = InvokeCommand({"load-json", "/dev/zero", (dir / "OUT").string()});
    EXPECT_EQ(endless.code, 1);
    EXPECT_EQ(endless.err, "tr8: /dev/zero" + message);
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT"));
}

TEST(LoadJsonCommand, DumpLoadAndNormalizeAgreeByteForByte) {
    ScratchDir dir;
    const std::string shipped = std::string(TR8_SOURCE_DIR) + "/data/PROGDEF.TR8";
    for (const std::string& file :
         {shipped, OddFile(dir, "ODD.TR8"), OddFile(dir, "RAW.TR8", false)}) {
        const Result dumped = InvokeCommand({"dump", file});
        ASSERT_EQ(dumped.code, 0) << dumped.err;
        const std::string json = dir.Write("c.json", dumped.out).string();
        const std::string loaded = (dir / "LOADED.TR8").string();
        const std::string normalized = (dir / "NORMAL.TR8").string();
        // A file whose values no editor gives loads over itself; over the shipped default
        // the refusal names the rule and the way that loads it.
        Result load = InvokeCommand({"load-json", json, loaded});
        if (file != shipped) {
            EXPECT_EQ(load.code, 1);
            // JSON positions count from 0, so channels[1] is channel 2, the one whose transmit
            // remainder is FFFFh.
            EXPECT_NE(load.err.find(": channels[1].tx: "), std::string::npos) << load.err;
            EXPECT_NE(load.err.find("--base FICHIER"), std::string::npos) << load.err;
            load = InvokeCommand({"load-json", json, "--base", file, loaded});
        }
        ASSERT_EQ(load.code, 0) << load.err;
        EXPECT_EQ(load.out, "");
        ASSERT_EQ(InvokeCommand({"normalize", file, normalized}).code, 0);
        // Compared with the normalized file rather than the file itself, because a load encodes
        // the tables anew, as normalize does.
        EXPECT_EQ(ReadBytes(loaded), ReadBytes(normalized)) << file;
    }

    // A radio's memory without selective calling, its words 1031 and 1038 still holding what an
    // earlier configuration left there: piped through, over the file and over the default.
    config::Image leftovers = config::DefaultConfigurationImage();
    leftovers[config::SequenceFlagsWord(config::kCallSequence)] = 0x2A5C;
    leftovers[config::kCallTrainWord] |= 0x2600;
    const std::string radio = (dir / "RADIO.TR8").string();
    ASSERT_TRUE(config::WriteImageFile(radio, leftovers));
    const std::string normal = (dir / "RADIO_N.TR8").string();
    ASSERT_EQ(InvokeCommand({"normalize", radio, normal}).code, 0);
    const std::string dumped = InvokeCommand({"dump", radio}).out;
    // The first base holds the leftovers and the second does not, yet both must give the same
    // bytes as normalize.
    for (const std::vector<std::string>& load :
         {std::vector<std::string>{"load-json", "-", "--base", radio, "-"},
          std::vector<std::string>{"load-json", "-", "-"}}) {
        const Result piped = InvokeCommand(load, dumped);
        ASSERT_EQ(piped.code, 0) << piped.err;
        EXPECT_EQ(piped.out, ReadBytes(normal));
    }

    // --base gives what the JSON leaves out; a bad value refuses the whole file with its path.
    const std::string base = OddFile(dir, "BASE.TR8");
    // Sets the volume alone, so a channel 3 equal to the base's shows that missing parts come from
    // --base and not from the shipped default.
    const std::string partial = dir.Write("p.json", R"({"format": "tr8-configuration", "version": 2,
                                 "functions": {"volume": 3}})")
                                    .string();
    const std::string out = (dir / "OUT.TR8").string();
    ASSERT_EQ(InvokeCommand({"load-json", partial, "--base", base, out}).code, 0);
    const config::WorkingTables tables = Load(out);
    EXPECT_EQ(tables.functions.volume, 3);
    EXPECT_EQ(tables.channels[3], Load(base).channels[3]);

    // The first three channels carry no values and pass; 9.5 MHz lies below the 10 MHz limit, and
    // the path counts from 0, so channel 4 is channels[3].
    const std::string bad = dir.Write("bad.json", R"({"format": "tr8-configuration", "version": 2,
                        "channels": [{"number": 1}, {"number": 2}, {"number": 3},
                                     {"number": 4, "tx": "9.5"}]})")
                                .string();
    const Result refused = InvokeCommand({"load-json", bad, "--base", base, out});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, "tr8: " + bad +
                               ": channels[3].tx: fréquence hors bande (canal 4 : de 10 à moins "
                               "de 512 MHz)\ntr8: " +
                               out + " n'est pas écrit\n");
    // The output keeps the volume written by the load before, so the refused one did not touch it.
    EXPECT_EQ(Load(out).functions.volume, 3);
}

TEST(DiffCommand, JsonAndAllWords) {
    ScratchDir dir;
    const std::string a = OddFile(dir, "A.TR8");
    config::Image image = *config::ReadImageFile(a);
    // This word is one the program gives no meaning to, so the plain comparison calls the files
    // equal and --all-words has to be asked for to see it.
    image[1270] = 1;
    const std::string b = (dir / "B.TR8").string();
    ASSERT_TRUE(config::WriteImageFile(b, image));
    const Result sent = InvokeCommand({"diff", a, b, "--json"});
    EXPECT_EQ(sent.code, 0);
    // Equal files still give a JSON document, an empty array, so a reader of the output needs no
    // special case.
    EXPECT_EQ(sent.out, "[]\n");
    const Result all = InvokeCommand({"diff", a, b, "--json", "--all-words"});
    EXPECT_EQ(all.code, 1);
    // Numbers come twice, as text for display and as JSON values for a program; channel is null
    // because the word belongs to none.
    EXPECT_EQ(all.out,
              "[\n  {\"area\": \"mots non interprétés\", \"channel\": null, \"label\": "
              "\"contenu non interprété\", \"fileValue\": \"65535\", \"otherValue\": "
              "\"1\", \"word\": 1270, \"path\": \"words.1270\", \"fileJson\": 65535, "
              "\"otherJson\": 1}\n]\n");
}

TEST(DumpCommand, TheSameFileGivesTheSameText) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const Result first = InvokeCommand({"dump", file});
    const Result second = InvokeCommand({"dump", file});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out.find("\"txCtcss\": 200"), std::string::npos);

    const std::string bad = dir.Write("BAD.TR8", "1\nx\n").string();
    const Result refused = InvokeCommand({"dump", bad});
    EXPECT_EQ(refused.code, 1);
    // A refused file leaves standard output empty, so a redirected dump holds no partial JSON.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "tr8: " + bad + ":2: ce n'est pas un nombre : x\n");
}

TEST(DiffCommand, ExitCodesSayEqualDifferentOrTrouble) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const Result same = InvokeCommand({"diff", file, file});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "");

    const std::string missing = (dir / "NONE.TR8").string();
    const Result trouble = InvokeCommand({"diff", file, missing});
    // 1 already means that the files differ, so a file that cannot be read needs a code of its
    // own; a missing argument gives 2 as well.
    EXPECT_EQ(trouble.code, 2);
    EXPECT_EQ(trouble.out, "");
    EXPECT_TRUE(trouble.err.starts_with("tr8: " + missing + ": lecture impossible")) << trouble.err;
    EXPECT_EQ(InvokeCommand({"diff", file}).code, 2);
}

// A target that cannot be written (here a named pipe, which a save never replaces) leaves the
// summary saying nothing was written.
TEST(ChannelsCommands, AnOutputThatCannotBeWrittenIsNotToldAsWritten) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const std::string csv = dir.Write("plan.csv", "canal,tx_mhz\n2,145.5\n").string();
    const std::string fifo = (dir / "FIFO.TR8").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Result refused = InvokeCommand({"channels", "import", file, csv, fifo});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.out.find("FIFO.TR8 écrit"), std::string::npos) << refused.out;
    // The changes were worked out before the write failed, so they are still counted, but the
    // ending is that of an import that wrote nothing.
    EXPECT_NE(refused.out.find("1 canal modifié sur 1 ligne lue ; rien n'est écrit\n"),
              std::string::npos)
        << refused.out;
    EXPECT_TRUE(refused.err.starts_with("tr8: " + fifo + ": écriture impossible")) << refused.err;
}

// A configuration piped in, as `tr8 read - | tr8 diff PLAN.TR8 -` gives it, reads as the file.
TEST(DataCommands, TheConfigurationCanComeFromStandardInput) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const std::string bytes = ReadBytes(file);
    const std::string csv = dir.Write("plan.csv", "canal,tx_mhz\n2,145.5\n").string();
    // The @ stands for the configuration: its name in one run, a dash with the bytes on standard
    // input in the other.
    const std::vector<std::vector<std::string>> readers = {
        {"dump", "@"},
        {"channels", "export", "@", "--sep", ";"},
        {"diff", "@", file},
        {"diff", file, "@"},
        {"channels", "import", "@", csv, (dir / "NEW.TR8").string()}};
    for (const std::vector<std::string>& reader : readers) {
        std::vector<std::string> named = reader;
        std::vector<std::string> piped = reader;
        std::replace(named.begin(), named.end(), std::string("@"), file);
        std::replace(piped.begin(), piped.end(), std::string("@"), std::string("-"));
        const Result expected = InvokeCommand(named);
        const Result got = InvokeCommand(piped, bytes);
        EXPECT_EQ(got.code, expected.code) << reader[0] << ' ' << got.err;
        // Standard input has no name to show, so equal output also means that the source's name
        // does not appear in it.
        EXPECT_EQ(got.out, expected.out) << reader[0];
        EXPECT_EQ(got.err, "") << reader[0];
    }
    // Standard input can be read once, so two dashes are a usage error with code 2 and not a
    // failed read.
    for (const auto& [twice, names] :
         {std::pair{std::vector<std::string>{"diff", "-", "-"}, std::string("A ou de B")},
          std::pair{std::vector<std::string>{"channels", "import", "-", "-", "OUT.TR8"},
                    std::string("FICHIER ou de CSV")}}) {
        const Result refused = InvokeCommand(twice, bytes);
        EXPECT_EQ(refused.code, 2);
        EXPECT_TRUE(refused.err.starts_with("tr8: « - » (l'entrée standard) tient lieu de " +
                                            names + ", pas des deux\n"))
            << refused.err;
    }
}

// The import's account goes to standard output, where a terminal would take a control byte of
// the output's name as a command.
TEST(ChannelsCommands, TheSummaryShowsTheOutputNameWithoutControlBytes) {
    ScratchDir dir;
    const std::string file = OddFile(dir, "ODD.TR8");
    const std::string csv = dir.Write("plan.csv", "canal,tx_mhz\n2,145.5\n").string();
    const std::string out = (dir / "N\x1b[2J.TR8").string();
    const Result imported = InvokeCommand({"channels", "import", file, csv, out});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out.find('\x1b'), std::string::npos) << imported.out;
    // Only the display changes, with ? for the escape byte; the file is created under the name as
    // given.
    EXPECT_NE(imported.out.find(" ligne lue ; " + (dir / "N?[2J.TR8").string() + " écrit\n"),
              std::string::npos)
        << imported.out;
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(DataCommands, UsageAndHelpWithAnExample) {
    struct Case {
        // Arguments that ask for one command's help; its usage has to open the text, and its
        // example has to stand on a line of its own.
        std::vector<std::string> help;
        std::string usage;
        std::string example;
    };
    const std::vector<Case> cases = {
        {{"channels", "export", "--help"},
         "usage : tr8 [OPTIONS] channels export FICHIER [--sep CAR] [--format FORMAT]\n"
         "                                      [--ctcss-list LISTE]",
         "exemple : tr8 channels export FLOTTE.TR8 --sep ';' > plan.csv"},
        {{"channels", "import", "--help"},
         "usage : tr8 [OPTIONS] channels import FICHIER CSV SORTIE [--dry-run]\n"
         "                                      [--renumber] [--ctcss-list LISTE]",
         "exemple : tr8 channels import FLOTTE.TR8 plan.csv FLOTTE2.TR8"},
        {{"dump", "--help"},
         "usage : tr8 [OPTIONS] dump FICHIER",
         "exemple : tr8 dump FLOTTE.TR8 > flotte.json"},
        {{"load-json", "--help"},
         "usage : tr8 [OPTIONS] load-json JSON SORTIE [--base FICHIER]",
         "exemple : tr8 load-json flotte.json FLOTTE.TR8"},
        {{"diff", "--help"},
         "usage : tr8 [OPTIONS] diff A B [--json] [--all-words]",
         "exemple : tr8 diff FLOTTE.TR8 FLOTTE2.TR8"},
    };
    const Result all = InvokeCommand({"--help"});
    for (const Case& c : cases) {
        const Result help = InvokeCommand(c.help);
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(help.out.starts_with(c.usage + "\n")) << help.out;
        EXPECT_NE(help.out.find("\n" + c.example + "\n"), std::string::npos) << help.out;
        // The general help repeats the example of each command, indented by six spaces, so the two
        // texts have to be changed together.
        EXPECT_NE(all.out.find("      " + c.example + "\n"), std::string::npos) << c.example;
    }

    const Result both = InvokeCommand({"channels", "--help"});
    EXPECT_EQ(both.code, 0);
    EXPECT_NE(both.out.find("channels export"), std::string::npos);
    EXPECT_NE(both.out.find("channels import"), std::string::npos);

    // A group without its subcommand is an error, though asking for its help is not.
    const Result bare = InvokeCommand({"channels"});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.err,
              "tr8: « channels » demande une sous-commande : export, import\n"
              "Essayez « tr8 --help ».\n");
    const Result unknown = InvokeCommand({"channels", "list"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err,
              "tr8: sous-commande inconnue : channels list (sous-commandes : export, import)\n"
              "Essayez « tr8 --help ».\n");
    // Refused on the arguments alone: no file of these names is made here, and a file refused by
    // channels import or dump gives 1 and not 2. Among them are --sep without its value, a dash
    // for the tone list, --sep with the chirp format, which takes none, and an import without its
    // output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"channels", "export"},
          {"channels", "export", "A.TR8", "--sep", "\t"},
          {"channels", "export", "A.TR8", "--sep"},
          {"channels", "export", "A.TR8", "--format", "csv"},
          {"channels", "import", "A.TR8", "-", "B.TR8", "--ctcss-list", "-"},
          {"channels", "export", "A.TR8", "--format", "chirp", "--sep", ";"},
          {"channels", "import", "A.TR8", "B.csv"},
          {"dump", "A.TR8", "B.TR8"},
          {"diff", "A", "B", "--quiet"}}) {
        const Result r = InvokeCommand(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_NE(r.err.find("\nusage : tr8 [OPTIONS] "), std::string::npos) << r.err;
    }
}

int ExitCode(const std::string& arguments) {
    const std::string command =
        std::string("'") + TR8_BINARY + "' " + arguments + " >/dev/null 2>&1";
    // Output goes to /dev/null, as only the code matters. std::system gives a wait status, from
    // which the code has to be taken; an end without an exit code gives -1, which no test here
    // expects.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataCommands, TheProgramGivesTheDiffExitCodes) {
    ScratchDir dir;
    const std::string a = "'" + OddFile(dir, "A.TR8") + "'";
    const std::string shipped = std::string("'") + TR8_SOURCE_DIR + "/data/PROGDEF.TR8'";
    EXPECT_EQ(ExitCode("diff " + a + " " + a), 0);
    EXPECT_EQ(ExitCode("diff " + a + " " + shipped), 1);
    EXPECT_EQ(ExitCode("diff " + a + " '" + (dir / "NONE.TR8").string() + "'"), 2);
    EXPECT_EQ(ExitCode("channels export " + a), 0);
}

}  // namespace
}  // namespace tr8::cli

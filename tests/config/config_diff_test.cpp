#include "config/config_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/config_json.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::config {
namespace {

// A configuration with something in every area: two channels, selective calling with a group
// call and a call train, the display showing the channel number.
Image BaseImage() {
    Image image = DefaultConfigurationImage();
    WorkingTables tables = DecodedTables(image);
    tables.channels[1] = {true, 1450, 125, 1456, 125, 5, kNoCtcss};
    tables.channels[2] = {true, 4513, 0, 4513, 0, kNoCtcss, kNoCtcss};
    tables.preferredChannel = 1;
    tables.selCallPresent = true;
    // The first element is a placeholder: digits 1 to 6 hold the tones and F fills the rest, so
    // sequence 2 reads 67FFFF.
    tables.sequences[1].digits = {0, '1', '2', '3', '4', '5', 'F'};
    tables.sequences[2].digits = {0, '6', '7', 'F', 'F', 'F', 'F'};
    for (const std::size_t k : {1u, 2u, 3u}) {
        // Times are in units of 10 ms; 7 reads as 70 in the differences.
        tables.sequences[k].firstToneTime = 7;
        tables.sequences[k].otherToneTime = 7;
    }
    // The slots after the first name sequences: 2 then 1 reads "appel + relais".
    tables.callTrain = {0, 2, 1, 0};
    tables.groupCall = {true, true, false, '3'};
    tables.displayPositions = {0, kChannelSymbol, kBlankSymbol, kBlankSymbol, kBlankSymbol};
    // Encoding goes into the default image itself, so words outside the fields keep their default
    // content.
    EncodeImage(tables, image);
    return image;
}

std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
    std::vector<std::string> utf8;
    // Lines come out in CP437 while the expected texts in this source are UTF-8.
    for (const std::string& line : lines) utf8.push_back(platform::Cp437ToUtf8(line));
    return utf8;
}

TEST(ConfigDiff, AConfigurationDoesNotDifferFromItselfNorFromWhatEncodingRewrites) {
    const Image base = BaseImage();
    EXPECT_TRUE(DiffConfigurations(base, base).empty());
    Image rewritten = base;
    rewritten[kModelWord] ^= 0x0022;  // the model's complement bits, always written anew
    rewritten[1025] |= 0x0C00;        // bits encoding writes as 0
    // Both alterations disappear as soon as the configuration is encoded, so they are no
    // difference to report.
    EXPECT_TRUE(DiffConfigurations(base, rewritten).empty());
}

TEST(ConfigDiff, OneChangeInEachAreaIsOneLineNamingTheField) {
    struct Case {
        std::function<void(WorkingTables&)> change;
        std::string line;
    };
    const std::vector<Case> cases = {
        {[](WorkingTables& t) { t.channels[1].txFine = 250; },
         "canal n°1 / Fréquence d'émission en Mhz : 145,0125 -> 145,0250"},
        {[](WorkingTables& t) { t.channels[2].rxCtcss = 12; },
         "canal n°2 / CTCSS en réception : aucun -> 12"},
        {[](WorkingTables& t) { t.preferredChannel = 2; }, "Canal préférentiel : 1 -> 2"},
        {[](WorkingTables& t) { t.sequences[2].digits[2] = '8'; },
         "appel / tons : 67FFFF -> 68FFFF"},
        {[](WorkingTables& t) { t.sequences[1].firstToneTime = 8; },
         "relais / durées (en ms) du ton 1 : 70 -> 80"},
        {[](WorkingTables& t) { t.callTrain[2] = 3; },
         "Train appel : appel + relais -> appel + identité"},
        {[](WorkingTables& t) { t.groupCall.tone = '4'; }, "Tonalité de groupe : 3 -> 4"},
        {[](WorkingTables& t) { t.ptt.rogerBeep = true; }, "Rogerbeep : non -> oui"},
        {[](WorkingTables& t) { t.com.onPtt = false; },
         "MISE EN COMMUNICATION / Par appui sur alternat : oui -> non"},
        {[](WorkingTables& t) { t.functions.synthTxDelay = 3; },
         "Tempo lors de l'émission (ms) : 20 -> 30"},
        {[](WorkingTables& t) { t.scan.stopByPtt = true; },
         "Arret du scan. par alternat : non -> oui"},
        {[](WorkingTables& t) { t.displayPositions[2] = kChannelSymbol; },
         "display : \"C   \" -> \"CC  \""},
        {[](WorkingTables& t) { t.model = false; }, "type : TR_8 -> TRX8"},
        // Two values that read the same are told apart by their stored form: the rest of a
        // frequency that is not set still reaches the radio.
        {[](WorkingTables& t) { t.channels[3].txFine = 250; },
         "canal n°3 / Fréquence d'émission en Mhz : aucune (65535/6553) -> aucune (65535/250)"},
    };
    const Image base = BaseImage();
    const WorkingTables tables = DecodedTables(base);
    for (const Case& c : cases) {
        WorkingTables changed = tables;
        c.change(changed);
        Image after = base;
        EncodeImage(changed, after);
        EXPECT_EQ(Utf8(DiffConfigurations(base, after)), std::vector<std::string>{c.line});
    }
}

TEST(ConfigDiff, AChannelThatAppearsAlsoChangesTheCount) {
    const Image base = BaseImage();
    WorkingTables changed = DecodedTables(base);
    changed.channels[5] = {true, 1465, 0, 1465, 0, kNoCtcss, kNoCtcss};
    // The count is the highest channel present, so it becomes 5 although channels 3 and 4 are
    // absent; it is set by hand because writing the record does not update it.
    changed.channelCount = 5;
    Image after = base;
    EncodeImage(changed, after);
    EXPECT_EQ(Utf8(DiffConfigurations(base, after)),
              (std::vector<std::string>{
                  "Nombre de canaux : 2 -> 5",
                  "canal n°5 / Fréquence d'émission en Mhz : aucune -> 146,50",
                  "canal n°5 / Fréquence de réception en Mhz : aucune -> 146,50",
              }));
}

TEST(ConfigDiff, ContentTheProgramCarriesComesLastAsRangesOfWords) {
    const Image base = BaseImage();
    Image after = base;
    after[kPttWord] ^= 0x4000;  // roger beep: a setting
    after[1] = 1255;  // channel 1's transmit rest with a 10 Hz digit: told with its channel
    after[600] = 0;   // a word outside every field
    for (std::size_t w = 1100; w <= 1103; ++w) after[w] = 7;
    after[1279] = 1;             // the last word
    after[kScanWord] ^= 0xF000;  // bits of an option word that mean nothing to the program
    std::vector<std::string> expected = {
        "canal n°1 / Fréquence d'émission en Mhz : 145,0125 -> 145,01255",
        "Rogerbeep : non -> oui",
        "mot 600, contenu non interprété : " + std::to_string(base[600]) + " -> 0",
        "mot 1044, contenu non interprété : " + std::to_string(base[kScanWord]) + " -> " +
            std::to_string(after[kScanWord]),
        "mots 1100 à 1103, contenu non interprété différent",
    };
    // Words 1264..1279 never go to a radio: they count only when every word is asked for.
    EXPECT_EQ(Utf8(DiffConfigurations(base, after)), expected);
    expected.push_back("mot 1279, contenu non interprété : " + std::to_string(base[1279]) +
                       " -> 1");
    EXPECT_EQ(Utf8(DiffConfigurations(base, after, kImageWords)), expected);
}

TEST(ConfigDiff, EachDifferenceNamesItsAreaChannelAndWordAndReadsAsJson) {
    const Image base = BaseImage();
    WorkingTables changed = DecodedTables(base);
    changed.channels[2].rxCtcss = 12;
    changed.ptt.rogerBeep = true;
    changed.sequences[1].firstToneTime = 8;
    Image after = base;
    EncodeImage(changed, after);
    after[600] = 7;
    const std::vector<Difference> differences = CompareConfigurations(base, after);
    ASSERT_EQ(differences.size(), 4u);
    EXPECT_EQ(differences[0].area, "canaux");
    EXPECT_EQ(differences[0].channel, 2);
    EXPECT_EQ(differences[0].word, 9u);
    EXPECT_EQ(differences[2].word, kPttWord);
    EXPECT_EQ(differences[3].word, 600u);
    EXPECT_TRUE(differences[3].carried);
    EXPECT_EQ(DifferencesJson(differences),
              "[\n"
              "  {\"area\": \"canaux\", \"channel\": 2, \"label\": \"CTCSS en réception\", "
              "\"fileValue\": \"aucun\", \"otherValue\": \"12\", \"word\": 9, \"path\": "
              "\"channels[1].rxCtcss\", \"fileJson\": null, \"otherJson\": 12},\n"
              "  {\"area\": \"appels sélectifs\", \"channel\": null, \"label\": \"relais / "
              "durées (en ms) du ton 1\", \"fileValue\": \"70\", \"otherValue\": \"80\", "
              "\"word\": 1024, \"path\": \"sequences[0].firstToneTimeMs\", \"fileJson\": 70, "
              "\"otherJson\": 80},\n"
              "  {\"area\": \"fonctionnalités\", \"channel\": null, \"label\": "
              "\"Rogerbeep\", \"fileValue\": \"non\", \"otherValue\": \"oui\", \"word\": "
              "1040, \"path\": \"ptt.rogerBeep\", \"fileJson\": false, \"otherJson\": true},\n"
              "  {\"area\": \"mots non interprétés\", \"channel\": null, \"label\": "
              "\"contenu non interprété\", \"fileValue\": \"" +
                  std::to_string(base[600]) +
                  "\", \"otherValue\": \"7\", \"word\": 600, \"path\": \"words.600\", "
                  "\"fileJson\": " +
                  std::to_string(base[600]) +
                  ", \"otherJson\": 7}\n"
                  "]\n");
    EXPECT_EQ(DifferencesJson({}), "[]\n");
}

// "channels[1].rxCtcss" as a JSON pointer: "/channels/1/rxCtcss".
nlohmann::json::json_pointer Pointer(std::string path) {
    std::string pointer = "/";
    for (const char c : path) {
        if (c == '.' || c == '[') {
            pointer += '/';
        } else if (c != ']') {
            pointer += c;
        }
    }
    return nlohmann::json::json_pointer(pointer);
}

// Each difference's path and value in the dump's form, put into the first configuration's dump,
// make it read back as the second: what a script does with diff --json and load-json --base.
TEST(ConfigDiff, EachDifferenceFedBackToLoadJsonMakesTheFirstSayWhatTheSecondSays) {
    const Image base = BaseImage();
    WorkingTables changed = DecodedTables(base);
    changed.channels[2].rxCtcss = 12;
    changed.channels[3] = {true, 1465, 0, 1465, 125, kNoCtcss, 4};
    changed.channelCount = 3;
    changed.sequences[2].digits = {0, '6', '7', '8', 'F', 'F', 'F'};
    changed.sequences[2].variable = {false, false, false, true, false, false, false};
    changed.sequences[1].toneSystem = 2;
    // The call code one wide: the display shows it, as a composition would.
    changed.displayPositions = {0, kChannelSymbol, kCallSymbol, kBlankSymbol, kBlankSymbol};
    changed.callButtons[1] = true;
    changed.callTrain = {0, 3, 0, 0};
    changed.ptt.rogerBeep = true;
    changed.functions.synthTxDelay = 4;
    changed.scan.stopTone = '5';
    changed.scan.toneWait = 3;
    changed.model = false;
    changed.modelCopy = false;
    Image after = base;
    EncodeImage(changed, after);
    after[1] = 1255;
    after[600] = 7;
    const std::vector<Difference> differences = CompareConfigurations(base, after);
    ASSERT_GE(differences.size(), 12u);

    nlohmann::json dump = nlohmann::json::parse(ConfigJson(base));
    for (const Difference& difference : differences) {
        ASSERT_FALSE(difference.path.empty()) << difference.label;
        dump[Pointer(difference.path)] = nlohmann::json::parse(difference.afterJson);
    }
    // Over the first file, whose words hold what the dump's settings do not say (the 10 Hz
    // digit of a frequency the text gives unchanged).
    const auto back = ReadConfigJson(dump.dump(), base);
    ASSERT_TRUE(back) << DescribeJsonProblem(back.error());
    EXPECT_EQ(DiffConfigurations(*back, after), std::vector<std::string>{});
}

}  // namespace
}  // namespace tr8::config

namespace tr8::config {
namespace {

std::vector<std::string> Paths(const std::vector<Difference>& differences) {
    std::vector<std::string> paths;
    for (const Difference& d : differences) paths.push_back(d.path + "=" + d.afterJson);
    return paths;
}

// Every word that differs is named where load-json takes it: by the setting that holds it, or
// by its number when no setting carries it.
TEST(ConfigDiff, EveryWordThatDiffersIsNamedWhereLoadJsonTakesIt) {
    const Image base = BaseImage();
    struct Case {
        std::string what;
        std::function<void(Image&)> change;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        {"the rest of a frequency not set on either side",
         [](Image& image) { image[ChannelWord(5) + 1] = 1234; },
         {"words.21=1234"}},
        {"a frequency taken away, its rest changed too",
         [](Image& image) {
             image[ChannelWord(1)] = kNoFrequency;
             image[ChannelWord(1) + 1] = 4321;
         },
         {"channels[0].tx=null", "words.1=4321"}},
        {"a frequency set with a 10 Hz digit no entry gives",
         [](Image& image) {
             image[ChannelWord(5)] = 1460;
             image[ChannelWord(5) + 1] = 1255;
         },
         {"channels[4].tx=\"146.0125\"", "words.21=1255"}},
        // The same stored wait is another value in another unit.
        {"a stop tone given, the stored wait the same",
         [](Image& image) {
             WorkingTables tables = DecodedTables(image);
             tables.scan.stopTone = '4';
             EncodeImage(tables, image);
         },
         {"scan.stopTone=\"4\"",
          "scan.toneWait=" + std::to_string(DecodedTables(BaseImage()).scan.toneWait * 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image after = base;
        c.change(after);
        EXPECT_EQ(Paths(CompareConfigurations(base, after)), c.paths);
    }

    // Selective calling absent: what its words hold beyond the pattern that says so is not
    // sent, and not a difference.
    Image absent = DefaultConfigurationImage();
    ASSERT_FALSE(DecodedTables(absent).selCallPresent);
    Image leftovers = absent;
    leftovers[SequenceFlagsWord(kCallSequence)] = 0x2A5C;
    leftovers[kCallTrainWord] = static_cast<std::uint16_t>(leftovers[kCallTrainWord] | 0x2600);
    EXPECT_EQ(CompareConfigurations(absent, leftovers, kImageWords), std::vector<Difference>{});
}

}  // namespace
}  // namespace tr8::config

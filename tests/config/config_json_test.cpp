/*
 * Checks that a configuration image written as JSON text and read back gives the same settings,
 * and that faulty text is refused with an exact reason. The tests turn an image into text with
 * ConfigJson and hand text to ReadConfigJson together with a base image. The base matters twice:
 * it supplies whatever the text leaves out, and it decides whether an out-of-range value counts as
 * unchanged and may stay. A refusal comes back as a JsonProblem holding the path of the member and
 * a French message, and the tests compare both, so rewording a message or renaming a member breaks
 * them.
 */
#include "config/config_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/working_tables.h"

namespace tr8::config {

// gtest finds this through argument-dependent lookup when an assertion on a JsonProblem fails. It
// has to stay in the enclosing namespace, because that lookup does not see into the unnamed
// namespace below.
void PrintTo(const JsonProblem& problem, std::ostream* os) {
    *os << DescribeJsonProblem(problem);
}

namespace {

using Json = nlohmann::json;

// The default image with channel 2 alone filled in. Its values lie within what the reader accepts,
// so its dump can also be read over the plain default, which the round-trip test relies on.
Image WithChannel2() {
    Image image = DefaultConfigurationImage();
    // Transmit, transmit rest, receive, receive rest, then both CTCSS numbers. A frequency is
    // counted in 100 kHz plus a rest in 10 Hz: 1450 and 1250 give 145.0 + 0.0125 = 145.0125 MHz.
    // In the last word the high byte is the transmit CTCSS, here 5, and the low byte the receive
    // one, where 0xFF means none.
    const std::array<std::uint16_t, 5> words = {1450, 1250, 1456, 1250, 0x05FF};
    // A channel takes five words and channel 1 starts at word 0, so channel 2 fills words 5 to 9.
    std::copy(words.begin(), words.end(), image.begin() + 5);
    return image;
}

// Every key of a JSON value and of what it holds.
void CollectKeys(const Json& json, std::vector<std::string>& keys) {
    // Objects and arrays are both descended, so the keys of objects inside a list, such as the
    // channels, are reached too. Any other value ends the recursion. A key is listed once per
    // object that holds it, duplicates included.
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            keys.push_back(it.key());
            CollectKeys(it.value(), keys);
        }
    } else if (json.is_array()) {
        for (const Json& element : json) CollectKeys(element, keys);
    }
}

// Partly checked on the raw text, because member order, spacing and one channel per line are lost
// once the text is parsed.
TEST(ConfigJson, SettingsInTheUnitsATechnicianReadsOneChannelALine) {
    const std::string text = ConfigJson(WithChannel2());
    // Two dumps of equal images must be identical, so that dumps can be compared as text.
    EXPECT_EQ(ConfigJson(WithChannel2()), text);
    const Json json = Json::parse(text);
    EXPECT_TRUE(text.starts_with(
        "{\n  \"format\": \"tr8-configuration\",\n  \"version\": 2,\n  \"model\": \"TR_8\",\n"))
        << text;
    EXPECT_NE(text.find("\n    {\"number\": 1, \"tx\": null, \"rx\": null, \"txCtcss\": null, "
                        "\"rxCtcss\": null},\n    {\"number\": 2, \"tx\": \"145.0125\", \"rx\": "
                        "\"145.6125\", \"txCtcss\": 5, \"rxCtcss\": null},\n"),
              std::string::npos)
        << text;
    // Absent channels are listed too, with null frequencies, so channel n is always found at index
    // n - 1.
    EXPECT_EQ(json["channels"].size(), 99u);
    EXPECT_EQ(json["channels"][98]["number"], 99);
    // Only the five words of channel 2 were filled in: the count follows the highest channel
    // present, not a separate entry.
    EXPECT_EQ(json["channelCount"], 2);
    EXPECT_EQ(json["sequences"][0]["tones"], "FFFFFF");
    EXPECT_EQ(json["scan"]["stopTone"], nullptr);
    // The shipped default keeps nothing the settings do not give.
    EXPECT_EQ(json["words"], Json::object());
    std::vector<std::string> keys;
    CollectKeys(json, keys);
    for (const std::string& key : keys) {
        // The keys under "words" are numbers and would fail this test. It holds here because that
        // object was just found empty.
        const bool camel = (key[0] >= 'a' && key[0] <= 'z') && key.find('_') == std::string::npos;
        EXPECT_TRUE(camel) << key;
    }
}

// The comparison is with the normalised image and not the raw one, since encoding writes some bits
// anew whatever they held before.
TEST(ConfigJson, DumpedAndReadBackIsTheNormalisedFileByteForByte) {
    std::vector<Image> images;
    const auto shipped = ReadImageFile(std::string(TR8_SOURCE_DIR) + "/data/PROGDEF.TR8");
    ASSERT_TRUE(shipped);
    images.push_back(*shipped);
    images.push_back(WithChannel2());
    // A fixed seed, so that a failing index names the same image on every run.
    std::mt19937 random(1234);
    for (int i = 0; i < 40; ++i) {
        Image image{};
        // Keeps the low 16 bits of each draw, so a word can take any value, including ones no
        // editor offers.
        for (std::uint16_t& word : image) word = static_cast<std::uint16_t>(random());
        // Some with the words a radio often holds: erased memory, small fields.
        if (i % 4 == 1) std::fill(image.begin() + 100, image.end(), 0xFFFF);
        // Leaves each byte between 0 and 15, so that small values turn up far more often than in
        // plain random words.
        if (i % 4 == 2)
            for (std::uint16_t& word : image) word &= 0x0F0F;
        images.push_back(image);
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::string text = ConfigJson(images[i]);
        // Over the file itself; the shipped default and a file the editors made over the
        // shipped default too.
        const auto back = ReadConfigJson(text, i < 2 ? DefaultConfigurationImage() : images[i]);
        ASSERT_TRUE(back) << i << ": " << DescribeJsonProblem(back.error());
        EXPECT_EQ(FormatImageText(*back), FormatImageText(NormalizedImage(images[i]))) << i;
        // Dumping the result again must give the same text, so a second round trip changes
        // nothing.
        EXPECT_EQ(ConfigJson(*back), text) << i;
    }
}

// The entry for channel 3 stands first in its list: entries are matched by their number, not by
// their position.
TEST(ConfigJson, MembersLeftOutKeepTheBase) {
    Image base = WithChannel2();
    base[600] = 1234;
    const auto image = ReadConfigJson(
        R"({"format": "tr8-configuration", "version": 2,
            "channels": [{"number": 3, "tx": "146.5", "rx": "146.5"}],
            "functions": {"volume": 5}, "words": {"601": 7}})",
        base);
    ASSERT_TRUE(image) << DescribeJsonProblem(image.error());
    const WorkingTables tables = DecodedTables(*image);
    EXPECT_EQ(tables.channels[2], DecodedTables(base).channels[2]);
    // "146.5" is stored as 1465 with a rest of 0. The CTCSS members were not given, so both stay
    // at none as in the base.
    EXPECT_EQ(tables.channels[3], (ChannelRecord{true, 1465, 0, 1465, 0, kNoCtcss, kNoCtcss}));
    // The text gives no count. It rises from 2 to 3 because channel 3 now exists.
    EXPECT_EQ(tables.channelCount, 3);
    EXPECT_EQ(tables.functions.volume, 5);
    // Word 600 is not mentioned in the text and keeps the base's value, although its neighbour 601
    // is given.
    EXPECT_EQ((*image)[600], 1234);
    EXPECT_EQ((*image)[601], 7);
}

// A value the editors could not enter survives as long as it stays what the base holds.
TEST(ConfigJson, AValueNoEditorGivesPassesOnlyUnchanged) {
    Image image = WithChannel2();
    // Word 9 is the CTCSS word of channel 2. 0xC8 is 200, above the highest accepted number, 37,
    // and 0xFF leaves reception without one.
    image[9] = 0xC8FF;  // channel 2: transmit CTCSS 200
    const std::string text = ConfigJson(image);
    EXPECT_NE(text.find("\"txCtcss\": 200"), std::string::npos);
    ASSERT_TRUE(ReadConfigJson(text, image));
    // Over another file it is a change, and refused as the editor refuses it.
    const auto elsewhere = ReadConfigJson(text, DefaultConfigurationImage());
    ASSERT_FALSE(elsewhere);
    // The path counts list positions from 0, so channel 2 of a full dump is channels[1].
    EXPECT_EQ(elsewhere.error().path, "channels[1].txCtcss");

    std::string changed = text;
    // 14 is the length of the text being replaced, quotes, colon and space included. 201 is as far
    // out of range as 200, but it differs from the base and so counts as a change.
    changed.replace(changed.find("\"txCtcss\": 200"), 14, "\"txCtcss\": 201");
    const auto refused = ReadConfigJson(changed, image);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              (JsonProblem{"channels[1].txCtcss",
                           "numéro de CTCSS hors limites (de 0 à 37, ou null pour aucun)"}));
}

TEST(ConfigJson, EveryBadValueIsRefusedWithItsPath) {
    struct Case {
        // Spliced in after a comma, so it must hold at least one member and no outer braces.
        std::string members;  // after "format" and "version"
        JsonProblem problem;
    };
    // The index in a path is the position in the given list: channel 4 is channels[3] when three
    // entries precede it and channels[0] when it stands alone. Values must also fit their step:
    // 145.0130 lies 13 kHz above 145 MHz, a multiple of neither 10 nor 12.5 kHz, and a delay of 25
    // ms is not a multiple of 10.
    const std::vector<Case> cases = {
        {R"("channels": [{"number": 1}, {"number": 2}, {"number": 3},
                         {"number": 4, "tx": "600.0125"}])",
         {"channels[3].tx", "fréquence hors bande (canal 4 : de 10 à moins de 512 MHz)"}},
        {R"("channels": [{"number": 4, "rx": "145.0130"}])",
         {"channels[0].rx", "fréquence hors de la trame de 10 kHz ou de 12,5 kHz (canal 4)"}},
        {R"("channels": [{"number": 4, "tx": 145.0125}])",
         {"channels[0].tx",
          "fréquence attendue en MHz entre guillemets, par exemple \"145.0125\" (canal 4)"}},
        {R"("channels": [{"number": 4, "tx": "145,0125"}])",
         {"channels[0].tx", "fréquence illisible, il faut des MHz comme \"145.0125\" (canal 4)"}},
        {R"("channels": [{"number": 4, "rxCtcss": 38}])",
         {"channels[0].rxCtcss", "numéro de CTCSS hors limites (de 0 à 37, ou null pour aucun)"}},
        {R"("channels": [{"number": 100}])",
         {"channels[0].number", "numéro de canal attendu (de 1 à 99)"}},
        {R"("channels": [{"number": 5}, {"number": 5}])",
         {"channels[1].number", "le canal 5 est déjà donné"}},
        {R"("channels": [{"number": 5, "power": 1}])", {"channels[0].power", "membre inconnu"}},
        {R"("channels": [{"number": 5, "tx": "145.0125", "rx": "145.0125"}], "channelCount": 9)",
         {"channelCount", "le plus haut canal présent est le 5 : channelCount vaut 5"}},
        {R"("preferredChannel": 100)", {"preferredChannel", "valeur hors limites (de 1 à 99)"}},
        {R"("functions": {"volume": 8})", {"functions.volume", "valeur hors limites (de 1 à 7)"}},
        {R"("functions": {"synthTxDelayMs": 25})",
         {"functions.synthTxDelayMs", "valeur hors limites (de 0 à 150, par pas de 10)"}},
        {R"("functions": {"horn": "oui"})", {"functions.horn", "true ou false attendu"}},
        {R"("functions": {"klaxon": true})", {"functions.klaxon", "membre inconnu"}},
        {R"("scan": {"stopTone": "3", "toneWait": 160})",
         {"scan.toneWait", "valeur hors limites (de 0 à 150, par pas de 10)"}},
        // With a stop tone given anew the wait is in ms, whatever it was in seconds.
        {R"("scan": {"stopTone": "3", "toneWait": 2550})",
         {"scan.toneWait", "valeur hors limites (de 0 à 150, par pas de 10)"}},
        {R"("groupCall": {"tone": "a"})",
         {"groupCall.tone", "ton refusé : un ton de « 0 » à « E », ou null pour aucun"}},
        {R"("sequences": [{"number": 2, "tones": "12F3FF"}])",
         {"sequences[0].tones", "tons refusés : de « 0 » à « E », puis « F » jusqu'au bout"}},
        {R"("selCallPresent": true, "sequences": [{"number": 1, "monoTone": true, "tones": "5FFFFF"}])",
         {"sequences[0].tones", "un relais mono ton a un seul ton, de « 1 » à « 4 »"}},
        {R"("sequences": [{"number": 4, "gapTimeMs": 10}])",
         {"sequences[0].gapTimeMs", "membre inconnu pour la séquence 4"}},
        {R"("sequences": [{"number": 3, "otherToneTimeMs": 160}])",
         {"sequences[0].otherToneTimeMs", "valeur hors limites (de 10 à 150, par pas de 10)"}},
        {R"("sequences": [{"number": 1, "toneSystem": "ZVEI4"}])",
         {"sequences[0].toneSystem", "standard attendu : CCIR, ZVEI1, ZVEI2 ou ZVEI3"}},
        {R"("callTrain": [1, 4, 0])", {"callTrain[1]", "valeur hors limites (de 0 à 3)"}},
        {R"("display": "CX  ")",
         {"display", "quatre caractères attendus parmi « » , « C », « A » et « R »"}},
        {R"("model": "TRX9")",
         {"model", "modèle attendu : \"TR_8\" (mobile) ou \"TRX8\" (portatif)"}},
        {R"("words": {"1280": 0})", {"words.1280", "numéro de mot attendu (de 0 à 1279)"}},
        {R"("words": {"12": 65536})", {"words.12", "valeur de mot attendue (de 0 à 65535)"}},
        {R"("colour": 1)", {"colour", "membre inconnu"}},
        // The last of two would win without a word.
        {R"("functions": {"volume": 3, "volume": 5})",
         {"functions.volume", "membre donné deux fois"}},
        {R"("channels": [{"number": 1}, {"number": 2, "tx": "145.0125", "tx": null}])",
         {"channels[1].tx", "membre donné deux fois"}},
        {R"("model": "TR_8", "model": "TRX8")", {"model", "membre donné deux fois"}},
        // A key is shown without the control characters it may hold.
        {R"("ptt": {"\u001b[2Jx\u202e": true})", {"ptt.?[2Jx?", "membre inconnu"}},
    };
    for (const Case& c : cases) {
        const std::string text =
            "{\"format\": \"tr8-configuration\", \"version\": 2, " + c.members + "}";
        const auto result = ReadConfigJson(text, DefaultConfigurationImage());
        ASSERT_FALSE(result) << c.members;
        EXPECT_EQ(result.error(), c.problem) << c.members;
    }
}

// The path is empty when the text as a whole is at fault, and names the member when only "format"
// or "version" is wrong.
TEST(ConfigJson, ATextThatIsNotAConfigurationIsRefusedAsAWhole) {
    struct Case {
        std::string text;
        JsonProblem problem;
    };
    const std::vector<Case> cases = {
        {"{\"format\": \"tr8-configuration\",\n \"version\": 2,, }",
         {"", "JSON illisible (ligne 2, colonne 15)"}},
        {"[1, 2]", {"", "un objet JSON est attendu"}},
        {"{\"format\": \"tr8-configuration\", \"version\": 1e999}",
         {"", "JSON illisible (nombre trop grand)"}},
        {"{\"version\": 2}",
         {"format",
          "ce n'est pas une configuration tr8 (\"format\": \"tr8-configuration\" "
          "attendu)"}},
        {"{\"format\": \"tr8-configuration\", \"version\": 1}",
         {"version", "version 2 attendue (celle de tr8 dump)"}},
        // The dump writes the integer 2.
        {"{\"format\": \"tr8-configuration\", \"version\": 2.0}",
         {"version", "version 2 attendue (celle de tr8 dump)"}},
        {"{\"format\": \"tr8-configuration\", \"version\": \"2\"}",
         {"version", "version 2 attendue (celle de tr8 dump)"}},
        {"{\"format\": \"tr8-configuration\", \"version\": 2, \"version\": 2}",
         {"version", "membre donné deux fois"}},
        {std::string(100, '[') + std::string(100, ']'), {"", "JSON imbriqué trop profondément"}},
        // Only white space may follow the value: a NUL byte included.
        {"{\"format\": \"tr8-configuration\", \"version\": 2}\n" + std::string(1, '\0') +
             "{garbage",
         {"", "JSON illisible (ligne 2, colonne 1)"}},
        {"{\"format\": \"tr8-configuration\", \"version\": 2} {}",
         {"", "JSON illisible (ligne 1, colonne 47)"}},
    };
    for (const Case& c : cases) {
        const auto result = ReadConfigJson(c.text, DefaultConfigurationImage());
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error(), c.problem) << c.text;
    }
}

}  // namespace
}  // namespace tr8::config

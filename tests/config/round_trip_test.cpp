// One configuration, every representation: the dump read back, a comparison fed back, a channel
// plan exported and imported, each on raw images as a radio's memory may hold them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>

#include "config/channel_plan.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/config_json.h"
#include "config/working_tables.h"
#include "support/random_images.h"

namespace tr8::config {
namespace {

using Json = nlohmann::ordered_json;
using tr8::testing::RandomImage;

// The dump of `a` with each difference's second value put at its path, as a script does with
// `diff --json`; nothing when a difference names no path.
std::optional<std::string> Patched(const Image& a, const std::vector<Difference>& differences) {
    Json json = Json::parse(ConfigJson(a));
    for (const Difference& d : differences) {
        if (d.path.empty()) return std::nullopt;
        Json* at = &json;
        std::string_view path = d.path;
        if (path.starts_with("words.")) {
            json["words"][std::string(path.substr(6))] = Json::parse(d.afterJson);
            continue;
        }
        while (!path.empty()) {
            const std::size_t end = path.find_first_of(".[");
            const std::string key(path.substr(0, end));
            if (!key.empty()) at = &(*at)[key];
            if (end == std::string_view::npos) break;
            if (path[end] == '[') {
                const std::size_t close = path.find(']', end);
                at = &(*at)[std::stoul(std::string(path.substr(end + 1, close - end - 1)))];
                path.remove_prefix(close + 1);
                if (!path.empty() && path[0] == '.') path.remove_prefix(1);
            } else {
                path.remove_prefix(end + 1);
            }
        }
        *at = Json::parse(d.afterJson);
    }
    return json.dump(2);
}

std::vector<Image> Images(unsigned seed, int count) {
    std::vector<Image> images;
    images.push_back(DefaultConfigurationImage());
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) images.push_back(RandomImage(random));
    return images;
}

// A file some use of the editors could make: a few settings given to load-json over the
// shipped default, each within what its editor takes.
Image EditorMade(std::mt19937& random) {
    const auto pick = [&random](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    std::string channels;
    for (int n = 1, last = pick(0, 12); n <= last; ++n) {
        const std::string mhz = std::to_string(pick(10, 511)) + "." +
                                std::to_string(pick(0, 7) * 125 + 10000).substr(1);
        if (!channels.empty()) channels += ", ";
        channels += "{\"number\": " + std::to_string(n) + ", \"tx\": \"" + mhz + "\", \"rx\": \"" +
                    mhz + "\", \"txCtcss\": " + std::to_string(pick(0, 37)) + "}";
    }
    const bool selCall = random() % 2 == 0;
    std::string text = "{\"format\": \"tr8-configuration\", \"version\": 2, \"channels\": [" +
                       channels + "], \"selCallPresent\": " + (selCall ? "true" : "false") +
                       ", \"functions\": {\"volume\": " + std::to_string(pick(1, 7)) +
                       ", \"antiBabbleS\": " + std::to_string(pick(0, 99)) + "}";
    if (selCall) {
        text += ", \"sequences\": [{\"number\": 2, \"tones\": \"" +
                std::string("1234FF").substr(0, 6) +
                "\", \"firstToneTimeMs\": " + std::to_string(pick(1, 255) * 10) +
                "}], \"callTrain\": [2, " + (random() % 2 == 0 ? "1" : "0") + ", 0]";
    }
    const auto image = ReadConfigJson(text + "}", DefaultConfigurationImage());
    EXPECT_TRUE(image) << DescribeJsonProblem(image.error()) << "\n" << text;
    return image ? *image : DefaultConfigurationImage();
}

// Refused, the text names where and why.
bool Named(const JsonProblem& problem) {
    return !problem.path.empty() && !problem.message.empty();
}

TEST(RoundTrip, EveryDumpReadOverItsOwnFileIsTheNormalisedFile) {
    for (const Image& image : Images(30, 300)) {
        const std::string text = ConfigJson(image);
        const auto back = ReadConfigJson(text, image);
        ASSERT_TRUE(back) << DescribeJsonProblem(back.error());
        ASSERT_EQ(*back, NormalizedImage(image));
        ASSERT_EQ(ConfigJson(*back), text);
    }
}

// Over another file, a dump loads when the settings in effect keep the editors' rules, and
// names the rule when they do not.
TEST(RoundTrip, EveryDumpReadOverTheDefaultLoadsOrNamesTheRule) {
    std::mt19937 random(31);
    for (int i = 0; i < 150; ++i) {
        const Image made = EditorMade(random);
        const auto back = ReadConfigJson(ConfigJson(made), DefaultConfigurationImage());
        ASSERT_TRUE(back) << DescribeJsonProblem(back.error());
        ASSERT_EQ(*back, NormalizedImage(made));
    }
    for (const Image& image : Images(32, 150)) {
        const auto back = ReadConfigJson(ConfigJson(image), DefaultConfigurationImage());
        if (back) {
            ASSERT_EQ(*back, NormalizedImage(image));
        } else {
            ASSERT_TRUE(Named(back.error())) << DescribeJsonProblem(back.error());
        }
    }
}

// B as a radio's memory may differ from A: a few words changed, a bit or a whole word.
Image Changed(const Image& a, std::mt19937& random) {
    Image b = a;
    for (int k = 0, changes = 1 + static_cast<int>(random() % 4); k < changes; ++k) {
        const std::size_t w = random() % 2 == 0
                                  ? random() % 495
                                  : 1024 + random() % 23 + (random() % 8 == 0 ? 200 : 0);
        b[w] = random() % 2 == 0 ? static_cast<std::uint16_t>(b[w] ^ (1u << (random() % 16)))
                                 : static_cast<std::uint16_t>(random());
    }
    return b;
}

TEST(RoundTrip, EveryComparisonFedBackGivesTheSecondFile) {
    std::mt19937 random(33);
    std::vector<std::pair<Image, Image>> pairs;
    const std::vector<Image> images = Images(34, 200);
    for (std::size_t i = 0; i < images.size(); ++i) {
        pairs.emplace_back(images[i], Changed(images[i], random));
        if (i + 1 < images.size() && i % 3 == 0) pairs.emplace_back(images[i], images[i + 1]);
    }
    for (int i = 0; i < 100; ++i) {
        const Image a = EditorMade(random);
        pairs.emplace_back(a, i % 2 == 0 ? Changed(a, random) : EditorMade(random));
    }
    std::size_t taken = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [a, b] = pairs[i];
        {
            const std::size_t words = i % 2 == 0 ? kSentWords : kImageWords;
            const auto differences = CompareConfigurations(a, b, words);
            const auto text = Patched(a, differences);
            ASSERT_TRUE(text) << "a difference without a path";
            const auto back = ReadConfigJson(*text, a);
            if (!back) {
                ASSERT_TRUE(Named(back.error())) << DescribeJsonProblem(back.error());
                continue;
            }
            ++taken;
            Image expected = NormalizedImage(b);
            // Words beyond those compared stay as A has them.
            const Image kept = NormalizedImage(a);
            for (std::size_t w = words; w < kImageWords; ++w) expected[w] = kept[w];
            if (*back != expected) {
                ADD_FAILURE() << DifferencesJson(differences);
                for (const std::string& line : DiffConfigurations(*back, expected, kImageWords))
                    ADD_FAILURE() << line;
                FAIL();
            }
        }
    }
    // Many pairs are taken: the property is not met by refusing.
    EXPECT_GT(taken * 5, pairs.size());
}

TEST(RoundTrip, EveryChannelPlanExportedAndImportedChangesNoWord) {
    for (const Image& image : Images(35, 300)) {
        for (const char separator : {',', ';'}) {
            WorkingTables tables = DecodedTables(image);
            const WorkingTables before = tables;
            const auto imported = ImportChannelPlan(ExportChannelPlan(tables, separator), tables);
            ASSERT_TRUE(imported) << imported.error().shown.front().message;
            Image written = image;
            EncodeChangedWords(before, tables, written);
            ASSERT_EQ(written, image);
        }
    }
}

}  // namespace
}  // namespace tr8::config

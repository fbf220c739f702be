#include "config/config_json.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "config/config_file.h"
#include "config/working_tables.h"

namespace tr8::config {
namespace {

// A strict reader of the JSON grammar, enough to tell a well-formed text from a broken one.
class JsonChecker {
  public:
    explicit JsonChecker(std::string_view text) : text_(text) {}

    bool Valid() {
        SkipSpace();
        if (!Value()) return false;
        SkipSpace();
        return pos_ == text_.size();
    }

  private:
    void SkipSpace() {
        while (pos_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[pos_]) != std::string_view::npos)
            ++pos_;
    }
    bool Eat(char c) {
        SkipSpace();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool Word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    bool String() {
        if (!Eat('"')) return false;
        while (pos_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (pos_ >= text_.size()) return false;
                const char e = text_[pos_++];
                if (e == 'u') {
                    if (pos_ + 4 > text_.size()) return false;
                    pos_ += 4;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }
    bool Number() {
        const std::size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }
    bool Value() {
        SkipSpace();
        if (pos_ >= text_.size()) return false;
        const char c = text_[pos_];
        if (c == '{') return Members('}', true);
        if (c == '[') return Members(']', false);
        if (c == '"') return String();
        if (c == 't') return Word("true");
        if (c == 'f') return Word("false");
        return Number();
    }
    bool Members(char close, bool named) {
        ++pos_;
        if (Eat(close)) return true;
        do {
            if (named && (!String() || !Eat(':'))) return false;
            if (!Value()) return false;
        } while (Eat(','));
        return Eat(close);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

WorkingTables Decoded(const Image& image) {
    WorkingTables tables = StartupTables();
    DecodeImage(image, tables);
    return tables;
}

TEST(ConfigJson, IsWellFormedAndTheSameForTheSameConfiguration) {
    Image image = DefaultConfigurationImage();
    image[5] = 1450;  // channel 2: 145.0125 / 145.6125, CTCSS 5 / none
    image[6] = 1250;
    image[7] = 1456;
    image[8] = 1250;
    image[9] = 0x05FF;
    const std::string json = ConfigJson(Decoded(image));
    EXPECT_TRUE(JsonChecker(json).Valid()) << json;
    EXPECT_EQ(ConfigJson(Decoded(image)), json);

    // One line a channel, in order, under the working tables' own names.
    EXPECT_TRUE(
        json.starts_with("{\n  \"channels\": [\n    {\"present\": false, \"txFreq\": "
                         "65535, \"txFine\": 6553,"));
    EXPECT_NE(json.find("\n    {\"present\": true, \"txFreq\": 1450, \"txFine\": 125, "
                        "\"rxFreq\": 1456, \"rxFine\": 125, \"txCtcss\": 5, \"rxCtcss\": 255},\n"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\n  \"channelCount\": 2,\n"), std::string::npos);
    EXPECT_NE(json.find("\"name\": \"identité\""), std::string::npos) << "names are UTF-8";
    EXPECT_NE(json.find("\"digits\": [\"F\", \"F\", \"F\", \"F\", \"F\", \"F\"]"),
              std::string::npos);
    for (const std::string_view name :
         {"\"preferredChannel\"", "\"sequences\"", "\"selCallPresent\"", "\"callTrain\"",
          "\"GroupCall\"", "\"StatusCodes\"", "\"PttSettings\"", "\"ComConditions\"",
          "\"FunctionSettings\"", "\"ScanSettings\"", "\"displaySymbols\"", "\"displayPositions\"",
          "\"callButtons\"", "\"model\"", "\"modelCopy\"", "\"endBusyWait\"",
          "\"resumeOnBusyLoss\"", "\"beepInterval\"", "\"rasterB\""}) {
        EXPECT_NE(json.find(name), std::string::npos) << name;
    }
    EXPECT_TRUE(json.ends_with("\n}\n"));
}

TEST(ConfigJson, QuotesAndControlCharactersAreEscaped) {
    WorkingTables tables = StartupTables();
    tables.sequences[1].name = "a\"b\\c\x01";
    tables.scan.stopTone = '"';
    const std::string json = ConfigJson(tables);
    EXPECT_TRUE(JsonChecker(json).Valid()) << json;
    EXPECT_NE(json.find("\"name\": \"a\\\"b\\\\c\\u0001\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"stopTone\": \"\\\"\""), std::string::npos);
}

}  // namespace
}  // namespace tr8::config

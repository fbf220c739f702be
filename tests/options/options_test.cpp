/*
 * Checks how the lines of the options file map to the colour settings in ui and to the serial port
 * number, in both directions. Loading writes into those global settings and into a port variable
 * owned by the caller; saving gathers them again into 23 numbers. Because the colours are global,
 * the fixture resets them around each test, and a restart is imitated by a reset followed by a
 * load through a fresh OptionsFile. The monochrome test separates the colours on show from those
 * that get saved.
 */
#include "options/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace tr8;
using namespace tr8::options;
namespace fs = std::filesystem;

namespace {

// The built-in options as the file holds them, line by line.
constexpr OptionValues kDefaultLines = {1, 14, 5, 14, 1,  11, 2, 14, 5,  14, 2, 11,
                                        1, 14, 1, 11, 15, 0,  5, 14, 12, 15, 0};
// The last number is the port, not a colour. It is 1 because the test that compares against this
// table loads port 1.
constexpr OptionValues kMonochromeLines = {0, 7, 7, 0,  0, 15, 0,  7, 7,  0, 0, 15,
                                           0, 7, 0, 15, 0, 7,  15, 0, 15, 0, 1};

class OptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::ResetColourSettings();
        dir_ = fs::temp_directory_path() /
               ("tr8-opt-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = {{dir_, dir_ / "config"}, std::nullopt};
    }
    void TearDown() override {
        // The settings outlive the fixture, so without this reset a test's colours would leak into
        // whatever runs next in the process.
        ui::ResetColourSettings();
        fs::remove_all(dir_);
    }
    void WriteOptionsFile(const std::string& text) {
        std::ofstream(dir_ / "OPTION.8TR", std::ios::binary) << text;
    }
    // Reads from wherever a save would go at this moment: the file found by a load or written by a
    // save, if there is one.
    std::string SavedText() {
        std::ifstream in(SaveTarget(file_), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    OptionsFile file_;
};

}  // namespace

TEST_F(OptionsTest, BuiltInSettingsMakeTheDefaultFileLines) {
    EXPECT_EQ(ToValues(CurrentOptions(0)), kDefaultLines);
    EXPECT_EQ(ToValues(Options{}), kDefaultLines);
    EXPECT_EQ(FromValues(kDefaultLines), Options{});
}

TEST_F(OptionsTest, EachFileLineReachesItsSetting) {
    OptionValues lines{};
    // Each line gets its own number, 100 to 122, so two swapped lines cannot go unnoticed. The
    // values also lie far outside the colour range, which shows that loading does not clamp them.
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<std::uint8_t>(100 + i);
    WriteOptionsFile(FormatOptionValues(lines));
    std::uint8_t port = 0;
    EXPECT_EQ(LoadOptions(file_, port), kOptionValueCount);

    EXPECT_EQ(ui::MainMenuColours, (ui::MenuColours{{100, 101}, {102, 103}, {104, 105}}));
    EXPECT_EQ(ui::YesNoColours, (ui::MenuColours{{106, 107}, {108, 109}, {110, 111}}));
    EXPECT_EQ(ui::MessageColours, (ui::HighlightColours{{112, 113}, {114, 115}}));
    EXPECT_EQ(ui::ListColours, (ui::HighlightColours{{116, 117}, {118, 119}}));
    EXPECT_EQ(ui::AlertColours, (ui::ColourPair{120, 121}));
    EXPECT_EQ(port, 122);  // any value other than 0 means COM2; it is kept as read
}

TEST_F(OptionsTest, ShortFileChangesOnlyTheSettingsItHolds) {
    WriteOptionsFile("3\r\n4\r\n6\r\n");  // line 4 missing: active pair half read
    std::uint8_t port = 1;
    EXPECT_EQ(LoadOptions(file_, port), 3u);
    EXPECT_EQ(ui::MainMenuColours.inactive, (ui::ColourPair{3, 4}));
    EXPECT_EQ(ui::MainMenuColours.active, (ui::ColourPair{6, 14}));
    EXPECT_EQ(ui::MainMenuColours.firstLetter, ui::DefaultMainMenuColours.firstLetter);
    EXPECT_EQ(ui::AlertColours, ui::DefaultAlertColours);
    EXPECT_EQ(port, 1);
}

TEST_F(OptionsTest, MissingFileKeepsEverySetting) {
    std::uint8_t port = 1;
    EXPECT_EQ(LoadOptions(file_, port), 0u);
    EXPECT_EQ(ToValues(CurrentOptions(port)), [] {
        OptionValues v = kDefaultLines;
        // Index 22 is the port line. The caller's 1 survives the load, although the built-in value
        // is 0.
        v[22] = 1;
        return v;
    }());
}

TEST_F(OptionsTest, MonochromeOverrideIsShownButTheFileColoursAreWhatGetsSaved) {
    OptionValues lines = kDefaultLines;
    lines[0] = 4;
    lines[20] = 3;  // the alert background, out of the picker's range
    lines[22] = 1;
    WriteOptionsFile(FormatOptionValues(lines));
    std::uint8_t port = 0;
    LoadOptions(file_, port);
    UseMonochromeOverride();
    EXPECT_EQ(port, 1);
    EXPECT_EQ(ToValues(CurrentOptions(port)), kMonochromeLines);  // what the screen shows
    // UserOptions still gives the file's colours while CurrentOptions gives the override; the save
    // below writes the former.
    EXPECT_EQ(ToValues(UserOptions(port)), lines);

    // A save keeps the file's colours, and the next start on a colour screen gets them.
    EXPECT_EQ(SaveOptions(file_, port), std::nullopt);
    EXPECT_EQ(SavedText(), FormatOptionValues(lines));
    ui::ResetColourSettings();
    // Only the places are carried over. With readFrom empty, the load has to find the file again
    // by searching.
    OptionsFile restarted{file_.places, std::nullopt};
    std::uint8_t restartedPort = 0;
    LoadOptions(restarted, restartedPort);
    EXPECT_EQ(ToValues(CurrentOptions(restartedPort)), lines);
}

TEST_F(OptionsTest, SavedSettingsComeBackAtTheNextStart) {
    ui::MainMenuColours = {{3, 4}, {6, 1}, {3, 15}};
    ui::YesNoColours = {{3, 4}, {6, 1}, {3, 15}};
    ui::MessageColours = {{3, 4}, {3, 15}};
    ui::ListColours = {{15, 0}, {6, 1}};
    ui::AlertColours = {4, 15};
    const Options chosen = CurrentOptions(1);
    // Nothing was loaded before, so this save picks its own target and creates the file.
    ASSERT_EQ(SaveOptions(file_, 1), std::nullopt);

    // A new run: built-in settings, then the file.
    ui::ResetColourSettings();
    OptionsFile restarted{file_.places, std::nullopt};
    std::uint8_t port = 0;
    EXPECT_EQ(LoadOptions(restarted, port), kOptionValueCount);
    EXPECT_EQ(CurrentOptions(port), chosen);
    // The search at the new start must arrive at the very file the first run wrote.
    EXPECT_EQ(SaveTarget(restarted), SaveTarget(file_));
}

TEST_F(OptionsTest, DamagedLineKeepsTheValuesBeforeItAndDefaultsAfterIt) {
    // The fifth line ends the reading, so the valid 9 after it is not used either. Four values
    // fill the inactive and active pairs, and the first-letter pair keeps its built-in {1, 11}.
    WriteOptionsFile("3\r\n4\r\n6\r\n1\r\nrouge\r\n9\r\n");
    std::uint8_t port = 0;
    EXPECT_EQ(LoadOptions(file_, port), 4u);
    EXPECT_EQ(ui::MainMenuColours, (ui::MenuColours{{3, 4}, {6, 1}, {1, 11}}));
    EXPECT_EQ(ui::YesNoColours, ui::DefaultYesNoColours);
    EXPECT_EQ(ui::AlertColours, ui::DefaultAlertColours);
    EXPECT_EQ(port, 0);
}

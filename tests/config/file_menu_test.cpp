/*
 * Drives the loading of a configuration file, the error box and the prompt for a save name.
 * Loading is tested on scratch files, with image and tables compared before and after. The screen
 * tests queue keys and checks first, then call the function, which consumes them while its box is
 * open; the checks therefore see the box, and the cells compared afterwards show that it was
 * removed.
 */
#include "config/file_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "support/headless_terminal.h"
#include "support/scratch_dir.h"

using namespace tr8;
using namespace tr8::config;
using tr8::test::HeadlessTest;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

namespace {

// An image whose tables differ from the start-up ones in channels, model and options.
Image SampleImage() {
    WorkingTables tables = StartupTables();
    tables.channelCount = 2;
    tables.preferredChannel = 1;
    // The two sides differ here, 4513 against 4503, so a mix-up between them would show; channel 2
    // has equal sides.
    tables.channels[1] = {true, 4513, 125, 4503, 125, 12, 255};
    tables.channels[2] = {true, 1465, 0, 1465, 0, 255, 255};
    tables.model = true;
    tables.modelCopy = true;
    tables.functions.volume = 5;
    Image image{};
    // Bits the encoding leaves alone stay set, while the image loaded into below starts at zero,
    // so a word not replaced would show.
    image.fill(0xFFFF);
    EncodeImage(tables, image);
    return image;
}

}  // namespace

TEST(FileMenuLoad, GoodFileReplacesImageAndTables) {
    ScratchDir dir;
    const Image sample = SampleImage();
    dir.Write("ESSAI.TR8", FormatImageText(sample));

    Image image{};
    WorkingTables tables = StartupTables();
    ASSERT_TRUE(LoadConfigurationFile(dir / "ESSAI.TR8", image, tables));
    EXPECT_EQ(image, sample);
    // DecodeImage fills existing tables, so the expected ones start from the same start-up state
    // as those given to the load.
    WorkingTables expected = StartupTables();
    DecodeImage(sample, expected);
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(tables.channelCount, 2);
    EXPECT_TRUE(tables.model);
}

TEST(FileMenuLoad, DamagedOrUnreadableFileChangesNothing) {
    ScratchDir dir;
    std::string text = FormatImageText(SampleImage());
    text.replace(text.find("\r\n", 0) + 2, 0, "12a\r\n");  // line 2
    dir.Write("ABIME.TR8", text);

    Image image{};
    // The 7s here and the count of 9 below differ from the file's contents, so a partial load
    // would be noticed.
    image.fill(7);
    WorkingTables tables = StartupTables();
    tables.channelCount = 9;
    const Image imageBefore = image;
    const WorkingTables tablesBefore = tables;

    const auto damaged = LoadConfigurationFile(dir / "ABIME.TR8", image, tables);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().kind, FileErrorKind::NotANumber);
    EXPECT_EQ(damaged.error().line, 2);
    const auto missing = LoadConfigurationFile(dir / "ABSENT.TR8", image, tables);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, FileErrorKind::CannotOpen);
    EXPECT_EQ(image, imageBefore);
    EXPECT_EQ(tables, tablesBefore);
}

TEST(FileMenuText, FitForDisplayKeepsTheEnd) {
    EXPECT_EQ(FitForDisplay("/home/tech", 24), "/home/tech");
    // 24 characters in all: three dots and the last 21 of the path.
    EXPECT_EQ(FitForDisplay("/home/technicien/radios/clients/2026", 24), "...n/radios/clients/2026");
    // A width of 3 leaves no room for dots and text, so the end is kept alone.
    EXPECT_EQ(FitForDisplay("abcdef", 3), "def");
}

TEST_F(HeadlessTest, LoadErrorBoxNamesFileLineAndFault) {
    term.FillWithPattern();
    const auto before = term.Cells();
    FileError error;
    error.kind = FileErrorKind::NotANumber;
    error.line = 12;
    error.token = "12a";
    term.Then([&] {
        EXPECT_EQ(term.Text(37, 10, 8), " erreur ");
        EXPECT_EQ(term.Text(5, 11, 30), "║ CONFIG.TR8, ligne 12 :      ");
        // The token is "12a"; the 28 columns read here end before its last letter.
        EXPECT_EQ(term.Text(6, 12, 28), " ce n'est pas un nombre : 12");
        EXPECT_EQ(term.AttributeAt(7, 11), term.Attribute(12, 15));
        EXPECT_NE(term.Row(25).find("Appuyez sur une touche"), std::string::npos);
    });
    term.TypeKeys("x");
    ShowLoadError("CONFIG.TR8", error);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, SaveNameIsAskedUnderTheDirectoryAndTurnedToUpperCase) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(4, 11, 28), "╔════ sauvegarde dans ═════╗");
        EXPECT_EQ(term.Text(4, 13, 28), "╚═══════ /home/tech ═══════╝");
        EXPECT_NE(term.Row(25).find("Entrez le nom du fichier"), std::string::npos);
        EXPECT_EQ(term.AttributeAt(5, 12), term.Attribute(7, 0));
        EXPECT_TRUE(term.CursorVisible());
    });
    // "-" cannot be typed; the name ends by itself at eight characters.
    term.TypeKeys("con-fig_2");
    // Nine keys less the refused "-" make eight characters, so no Enter is needed.
    EXPECT_EQ(AskSaveName("/home/tech"), "CONFIG_2");
    EXPECT_EQ(term.Cells(), before);

    term.TypeKeys("abc{Esc}");
    // Escape drops what was typed. Enter on an empty field gives the same empty name, so callers
    // cannot tell the two apart.
    EXPECT_EQ(AskSaveName("/home/tech"), "");
    term.TypeKeys("{Enter}");
    EXPECT_EQ(AskSaveName("/home/tech"), "");
    EXPECT_EQ(term.Cells(), before);
    EXPECT_FALSE(term.CursorVisible());
}

TEST_F(HeadlessTest, LongSaveDirectoryIsCutToTheFrame) {
    // The frame is 28 wide; two corners and two spaces leave 24 for the path, which has 31
    // characters.
    term.Then([&] { EXPECT_EQ(term.Text(4, 13, 28), "╚ ...nicien/radios/clients ╝"); });
    term.TypeKeys("{Esc}");
    AskSaveName("/home/technicien/radios/clients");
}

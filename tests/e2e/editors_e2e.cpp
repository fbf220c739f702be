// A technician edits a configuration through the menus and saves it: three channels and a band,
// selective calling with a call sequence of variable tones, the functions and the display. Each
// scenario checks the screens it passes and the file it leaves, through the report command.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch_dir.h"
#include "tmux_session.h"

namespace tr8::e2e {
namespace {

const std::string kBinary = TR8_BINARY;

class EditorsE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        tr8 = std::make_unique<TmuxSession>(scratch.path(), Quote(kBinary));
        ASSERT_TRUE(tr8->WaitFor("AIDE")) << tr8->ScreenText();
        tr8->Press({"Enter"});
        ASSERT_TRUE(tr8->WaitFor("Personnalisa.")) << tr8->ScreenText();
    }

    void Type(const std::string& text) {
        tr8->SendText(text);
        tr8->Press({});
    }

    // From the bar: "Fichier", "Sauvegarde" in the start directory under `name`, then "Sortie".
    void SaveAndLeave(const std::string& name) {
        tr8->Press({"F", "S", "Escape"});
        ASSERT_TRUE(tr8->WaitFor("sauvegarde dans")) << tr8->ScreenText();
        Type(name);
        tr8->Press({"Enter", "Escape", "S"});
        ASSERT_EQ(tr8->WaitForExit(), 0) << tr8->ScreenText();
    }

    std::string Report(const std::string& file) {
        int status = -1;
        const std::string text = RunCommand(
            "cd " + Quote(scratch.path().string()) + " && " + Quote(kBinary) + " report " + file,
            &status);
        EXPECT_EQ(status, 0);
        return text;
    }

    testing::ScratchDir scratch;
    std::unique_ptr<TmuxSession> tr8;
};

TEST_F(EditorsE2e, ThreeChannelsAndABand) {
    tr8->Press({"Enter", "C"});
    ASSERT_TRUE(tr8->WaitFor("Canal préférentiel :")) << tr8->ScreenText();
    // A channel counts once it has both frequencies.
    const char* const transmit[] = {"145.0125", "145.0250", "145.0375"};
    const char* const receive[] = {"145.6125", "145.6250", "145.6375"};
    for (int n = 1; n <= 3; ++n) {
        tr8->Press({"P"});
        ASSERT_TRUE(tr8->WaitFor("Numéro de canal")) << tr8->ScreenText();
        Type(std::to_string(n));
        tr8->Press({"Enter"});
        ASSERT_TRUE(tr8->WaitFor("canal n°" + std::to_string(n))) << tr8->ScreenText();
        // "Fréquence émission"; a frequency of eight characters ends its entry by itself.
        tr8->Press({"Enter"});
        ASSERT_TRUE(tr8->WaitFor("Nouvelle fréquence")) << tr8->ScreenText();
        Type(transmit[n - 1]);
        ASSERT_TRUE(tr8->WaitFor(std::string(transmit[n - 1]).replace(3, 1, ",")))
            << tr8->ScreenText();
        tr8->Press({"F"});
        ASSERT_TRUE(tr8->WaitFor("Nouvelle fréquence")) << tr8->ScreenText();
        // A frequency off the raster is refused and asked again.
        if (n == 1) Type("145.0001");
        Type(receive[n - 1]);
        ASSERT_TRUE(tr8->WaitFor(std::string(receive[n - 1]).replace(3, 1, ",")))
            << tr8->ScreenText();
        tr8->Press({"Escape"});
        ASSERT_TRUE(tr8->WaitForGone("canal n°")) << tr8->ScreenText();
    }
    // A band of three channels from 10, 12500 Hz apart.
    tr8->Press({"B"});
    ASSERT_TRUE(tr8->WaitFor("Canal de départ")) << tr8->ScreenText();
    Type("10");
    ASSERT_TRUE(tr8->WaitFor("Nombre de canaux")) << tr8->ScreenText();
    Type("3");
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor("Espacement canaux en Hz")) << tr8->ScreenText();
    Type("12500");
    ASSERT_TRUE(tr8->WaitFor("canal n°10")) << tr8->ScreenText();
    tr8->Press({"Enter"});
    Type("146.0125");
    ASSERT_TRUE(tr8->WaitFor("146,0125")) << tr8->ScreenText();
    tr8->Press({"F"});
    Type("146.6125");
    ASSERT_TRUE(tr8->WaitFor("146,6125")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape", "Escape"});
    ASSERT_TRUE(tr8->WaitForGone("Divers")) << tr8->ScreenText();
    SaveAndLeave("canaux");

    const std::string report = Report("CANAUX.TR8");
    EXPECT_NE(report.find("Nombre de canaux  : 12"), std::string::npos) << report;
    for (const char* text : {"145,0125", "145,6125", "145,0250", "145,0375", "146,0125", "146,0250",
                             "146,0375", "146,6375"}) {
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    }
}

TEST_F(EditorsE2e, SelectiveCallingFunctionsAndDisplay) {
    // "Appel Sélectif": OUI, then the call sequence 12345 with its last two tones variable.
    tr8->Press({"Enter", "A"});
    ASSERT_TRUE(tr8->WaitFor("Présence d'appels sélectifs : non")) << tr8->ScreenText();
    tr8->Press({"O"});
    ASSERT_TRUE(tr8->WaitFor("Présence d'appels sélectifs : oui")) << tr8->ScreenText();
    tr8->Press({"P", "S", "A", "T"});
    ASSERT_TRUE(tr8->WaitFor("Nouvelle séquence")) << tr8->ScreenText();
    Type("12345");
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor("appel  CCIR    1    2    3    4    5")) << tr8->ScreenText();
    tr8->Press({"V"});
    ASSERT_TRUE(tr8->WaitFor("Ton 1 variable O/N")) << tr8->ScreenText();
    tr8->Press({"N", "N", "N", "O", "O"});
    ASSERT_TRUE(tr8->WaitForGone("variable O/N")) << tr8->ScreenText();
    // The call train: the call sequence, then the relay.
    tr8->Press({"Escape", "Escape", "T"});
    ASSERT_TRUE(tr8->WaitFor("Entrez au max 3")) << tr8->ScreenText();
    Type("21");
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor("appel +   relais")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape", "Escape"});
    ASSERT_TRUE(tr8->WaitForGone("Présence d'appels")) << tr8->ScreenText();

    // "Fonctionnalités", "Mise sous tension": volume 6 and the horn on.
    tr8->Press({"F", "M", "V"});
    ASSERT_TRUE(tr8->WaitFor("Nouvelle valeur du volume BF")) << tr8->ScreenText();
    // 0 is refused; the volume is asked again.
    Type("0");
    Type("6");
    ASSERT_TRUE(tr8->WaitFor("Volume BF                            :6")) << tr8->ScreenText();
    tr8->Press({"K", "O"});
    ASSERT_TRUE(tr8->WaitFor("Klaxon                               :oui")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape"});
    ASSERT_TRUE(tr8->WaitForGone("MISE SOUS TENSION")) << tr8->ScreenText();

    // "Affichage": the call code's two variable tones first, then two blanks.
    tr8->Press({"A"});
    ASSERT_TRUE(tr8->WaitFor("Bouton appel")) << tr8->ScreenText();
    tr8->Press({"Enter"});
    ASSERT_TRUE(tr8->WaitFor("Nouveau symbole")) << tr8->ScreenText();
    tr8->Press({"C"});
    ASSERT_TRUE(tr8->WaitFor("║  AA    ║")) << tr8->ScreenText();
    tr8->Press({"E", "E"});
    ASSERT_TRUE(tr8->WaitForGone("Nouveau symbole")) << tr8->ScreenText();
    tr8->Press({"Escape", "Escape"});
    ASSERT_TRUE(tr8->WaitForGone("Divers")) << tr8->ScreenText();
    SaveAndLeave("fleet");

    const std::string report = Report("FLEET.TR8");
    for (const char* text :
         {"Présence d'appels sélectifs : oui", "Volume BF                            :6",
          "Klaxon                               :oui", "AA"}) {
        EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    }
}

}  // namespace
}  // namespace tr8::e2e

/*
 * Plays scripted keystrokes through the channel menus on a headless terminal and checks the
 * screens drawn, the alarms sounded and the working tables left behind. A test first queues keys
 * with TypeKeys and checks with Then, in the order they are to happen; Run then enters the menus,
 * which consume that script. Checks placed after Run see the final tables. Several tests also pass
 * the tables through DecodeImage and EncodeImage, to tie what was typed to the stored words. A
 * script has to close each menu it opens, or the branch would go on waiting for keys.
 */
#include "editors/channels/channels_branch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config/image.h"
#include "help/show_help.h"
#include "support/headless_terminal.h"
#include "support/scratch_dir.h"

namespace tr8::editors::channels {
namespace {

using test::Trimmed;

// The personalisation menu's "Canaux" entry stands at (7, 4): the channel menu opens at (7, 6)
// with "Programmation", "Liste des canaux", "Bande de canaux", "Canal préférentiel" on rows 6..9.
// "Programmation" asks its number on row 8 and opens the channel menu at (10, 8); "Bande de
// canaux" asks on row 10 and opens it at (10, 10). The channel window is columns 39..79 of rows
// 3..7, the list window columns 42..79 of rows 3..22.
class ChannelsBranchTest : public test::HeadlessTest {
  protected:
    // The branch returns once the script has left its menu. The check that the script is finished
    // catches keys or checks left over because a menu closed too early.
    void Run() {
        RunChannelsBranch(tables, 7, 4);
        EXPECT_TRUE(term.ScriptFinished());
    }

    // Complete alarms sounded so far.
    int Alarms() const {
        // One alarm counts as five tones of 782 Hz. The integer division drops an unfinished one:
        // 12 such tones give 2 alarms.
        const auto& tones = term.Tones();
        return static_cast<int>(std::count_if(tones.begin(), tones.end(),
                                              [](const auto& t) { return t.hz == 782; })) /
               5;
    }

    // Rows count from 1 inside the frame, so row 1 is screen row 3. The 41 columns from 39 reach
    // column 79, the window's last.
    std::string ChannelWindowRow(int row) const { return Trimmed(term.Text(39, 2 + row, 41)); }
    std::string ListRow(int row) const { return Trimmed(term.Text(42, 2 + row, 38)); }

    // Frequencies are held in two parts, units of 100 kHz and a rest in units of 100 Hz: 1450 and
    // 125 mean 145.0125 MHz. The CTCSS numbers and tables.channelCount are not touched, so the
    // count is out of date until the branch or the test sets it.
    void SetChannel(int n, std::uint16_t txFreq, std::uint16_t txFine, std::uint16_t rxFreq,
                    std::uint16_t rxFine) {
        auto& channel = tables.channels[static_cast<std::size_t>(n)];
        channel.txFreq = txFreq;
        channel.txFine = txFine;
        channel.rxFreq = rxFreq;
        channel.rxFine = rxFine;
        channel.present = true;
    }

    // The framework builds a new fixture for each test, so edits made by one never reach the next.
    config::WorkingTables tables = config::StartupTables();
};

// Follows one channel from its number to both stored frequencies, then compares the whole screen
// with the pattern drawn beforehand, so a menu or window that fails to restore what it covered
// shows up.
TEST_F(ChannelsBranchTest, ProgrammingOneChannelStoresWhatIsTypedAndPutsTheScreenBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    term.Then([&] {
        EXPECT_EQ(term.Text(1, 19, 29), "┌───────────────────────────┐");
        EXPECT_EQ(term.Text(2, 20, 27), "Canal préférentiel :   0   ");
        EXPECT_EQ(term.Text(7, 6, 13), "Programmation");
    });
    term.TypeKeys("P12");  // two digits fill the number field
    term.Then([&] {
        EXPECT_EQ(ChannelWindowRow(1), "               canal n°12");
        EXPECT_EQ(ChannelWindowRow(2), "Fréquence d'émission en Mhz   :");
        EXPECT_EQ(ChannelWindowRow(4), "Absence du CTCSS en émission.");
        EXPECT_EQ(ChannelWindowRow(5), "Absence du CTCSS en réception.");
        EXPECT_EQ(term.Text(10, 8, 18), "Fréquence émission");
    });
    term.TypeKeys("{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(13, 10, 28), "Nouvelle fréquence en Mhz : ");
        // The offset is that of a line centred on 80 columns: 51 characters leave (80 - 51) / 2 =
        // 14 blanks in front. The other checks of row 25 follow the same sum, 28 for 23 characters
        // and 29 for 22.
        EXPECT_EQ(term.Row(25).find("Esc: menu précédent Entrez un nombre entre 10 & 512"), 14u);
        EXPECT_TRUE(term.CursorVisible());
    });
    term.TypeKeys("145.0125");  // eight characters fill the field
    term.Then([&] {
        EXPECT_EQ(ChannelWindowRow(2), "Fréquence d'émission en Mhz   : 145,0125");
        EXPECT_FALSE(term.CursorVisible());
    });
    // 145.5 does not fill the eight-character field, so it needs its own Enter, unlike 145.0125
    // before it. The window writes the rest as a bare number after the 100 kHz digit, so a rest of
    // 0 gives 145,50.
    term.TypeKeys("{Down}{Enter}145.5{Enter}");
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(3), "Fréquence de réception en Mhz : 145,50"); });
    term.TypeKeys("{Esc}{Esc}");
    Run();
    EXPECT_EQ(term.Cells(), before);
    const auto& channel = tables.channels[12];
    EXPECT_EQ(channel.txFreq, 1450);
    EXPECT_EQ(channel.txFine, 125);
    EXPECT_EQ(channel.rxFreq, 1455);
    EXPECT_EQ(channel.rxFine, 0);
    EXPECT_TRUE(channel.present);
    // The count is the highest present channel number, not how many channels there are: one
    // channel, number 12, gives 12. The symbol's width is the number of digits in it, here 2.
    EXPECT_EQ(tables.channelCount, 12);
    EXPECT_EQ(tables.displaySymbols[config::kChannelSymbol].width, 2);
    EXPECT_EQ(Alarms(), 0);
}

// A stored word below 100 kHz with a 10 Hz digit (145.01255 MHz, from a radio on a 6.25 kHz
// raster) survives a load and a save only on sides no edit has touched: a frequency typed on a
// side, for one channel or a band, is written as typed even when its 100 Hz value is the same.
TEST_F(ChannelsBranchTest, AStoredTenHertzDigitIsKeptOnlyWhereNoFrequencyWasEntered) {
    // One script and the words expected after saving. The keys stop at the channel menu; the loop
    // adds the Esc that leaves it. Expected words are in units of 10 Hz, so 1255 is 12.55 kHz and
    // a typed rest of 125 becomes 1250.
    struct Case {
        const char* name;
        const char* keys;
        // The words below 100 kHz of channels 1..3, transmit then receive.
        std::array<std::uint16_t, 3> tx;
        std::array<std::uint16_t, 3> rx;
    };
    // The re-typed case enters the same 145.0125 that the screen can show, and must still turn
    // 1255 into 1250 on that side alone. The deletion case goes four items down to "Suppression
    // canal" and answers OUI; it clears the frequency but leaves the words below 100 kHz.
    const std::vector<Case> cases = {
        {"unedited", "", {1255, 1255, 1255}, {1255, 1255, 1255}},
        {"re-typed equal", "P1{Enter}{Enter}145.0125{Esc}", {1250, 1255, 1255}, {1255, 1255, 1255}},
        {"typed different",
         "P1{Enter}{Down}{Enter}145.025{Enter}{Esc}",
         {1255, 1255, 1255},
         {2500, 1255, 1255}},
        {"band",
         "B1{Enter}3{Enter}{Enter}{Enter}145.0125{Esc}",
         {1250, 1250, 1250},
         {1255, 1255, 1255}},
        {"deleted",
         "P2{Enter}{Down}{Down}{Down}{Down}{Enter}O{Esc}",
         {1255, 1255, 1255},
         {1255, 1255, 1255}},
    };
    // A channel takes five words, so channel n starts at word 5 * (n - 1): transmit frequency and
    // rest, receive frequency and rest, then one word for both CTCSS numbers, where FFFFh means
    // none on either side.
    config::Image stored{};
    for (std::size_t n = 0; n < 3; ++n) {
        stored[5 * n] = 1450;
        stored[5 * n + 1] = 1255;
        stored[5 * n + 2] = 1450;
        stored[5 * n + 3] = 1255;
        stored[5 * n + 4] = 0xFFFF;
    }
    for (const Case& c : cases) {
        // The tables are shared by the cases, so each one loads the image again to undo the edits
        // of the case before.
        config::DecodeImage(stored, tables);
        term.TypeKeys(std::string(c.keys) + "{Esc}");
        Run();
        // The result goes into a copy, because the next case has to decode the unedited image.
        config::Image saved = stored;
        config::EncodeImage(tables, saved);
        for (std::size_t n = 0; n < 3; ++n) {
            EXPECT_EQ(saved[5 * n + 1], c.tx[n]) << c.name << ", channel " << n + 1;
            EXPECT_EQ(saved[5 * n + 3], c.rx[n]) << c.name << ", channel " << n + 1;
        }
    }
    EXPECT_EQ(tables.channels[2].txFreq, config::kNoFrequency);  // the last case deleted it
}

TEST_F(ChannelsBranchTest, RefusedFrequenciesSoundTheAlarmAndAreAskedAgain) {
    term.TypeKeys("P1{Enter}{Enter}");
    // Each entry breaks a different rule. 9.9875 is below 10 and 512 shows that the upper limit is
    // excluded; 65546 would wrap to 10 in 16 bits and look valid. 1.2.3 has two points and a lone
    // point has no digits. 45.01251 has a digit below 100 Hz, while 45.01250 is taken further
    // down. The two entries of eight characters fill the field and so need no Enter.
    for (const char* refused : {"145.0130", "9.9875{Enter}", "512{Enter}", "65546{Enter}",
                                "1.2.3{Enter}", ".{Enter}", "45.01251"}) {
        term.TypeKeys(refused);
    }
    term.Then([&] {
        EXPECT_EQ(Alarms(), 7);
        // Text of 37 columns covers the prompt and the whole field, so finding the prompt alone
        // shows that the refused entry was wiped.
        EXPECT_EQ(Trimmed(term.Text(13, 10, 37)), "Nouvelle fréquence en Mhz :");
    });
    term.TypeKeys("45.01250");
    // An empty entry, and Esc, leave the channel as it is.
    term.TypeKeys("{Down}{Enter}{Enter}{Enter}{Esc}{Esc}{Esc}");
    Run();
    EXPECT_EQ(tables.channels[1].txFreq, 450);
    EXPECT_EQ(tables.channels[1].txFine, 125);
    // The receive field was opened twice, left once with an empty Enter and once with Esc, and
    // neither stored a value or sounded an alarm.
    EXPECT_EQ(tables.channels[1].rxFreq, config::kNoFrequency);
    EXPECT_EQ(Alarms(), 7);
}

// Checks that a band adds its spacing to the rest and carries into the 100 kHz part on both sides,
// and that the channel after the band is left alone.
TEST_F(ChannelsBranchTest, ABandCarriesTheSpacingAcrossHundredKilohertz) {
    term.TypeKeys("B10");
    term.Then([&] { EXPECT_EQ(term.Text(10, 10, 19), "Nombre de canaux : "); });
    term.TypeKeys("5{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(10, 10, 25), "Espacement canaux en Hz :");
        EXPECT_EQ(term.Row(25).find("Espacement canaux en Hz"), 28u);
    });
    // Five digits fill the spacing field, so no Enter follows; a shorter spacing needs one.
    term.TypeKeys("12500");
    term.Then([&] {
        EXPECT_EQ(ChannelWindowRow(1), "               canal n°10");
        EXPECT_EQ(term.Text(10, 14, 17), "Suppression canal");
        EXPECT_NE(term.Text(10, 15, 13), "Canal suivant");  // five items for a band
    });
    term.TypeKeys("{Enter}145.9875{Down}{Enter}145.9875{Esc}{Esc}");
    Run();
    // A spacing of 12500 Hz is 125 units. Channel 10 has a rest of 875; adding 125 makes 1000,
    // which becomes 0 with one more in the 100 kHz part, so channel 11 is 1460 and 0. The rests
    // then grow by 125 without another carry.
    const std::uint16_t freqs[] = {1459, 1460, 1460, 1460, 1460};
    const std::uint16_t fines[] = {875, 0, 125, 250, 375};
    for (int i = 0; i < 5; ++i) {
        const auto& channel = tables.channels[static_cast<std::size_t>(10 + i)];
        EXPECT_EQ(channel.txFreq, freqs[i]) << i;
        EXPECT_EQ(channel.txFine, fines[i]) << i;
        EXPECT_EQ(channel.rxFreq, freqs[i]) << i;
        EXPECT_EQ(channel.rxFine, fines[i]) << i;
    }
    EXPECT_EQ(tables.channels[15].txFreq, config::kNoFrequency);
    EXPECT_EQ(tables.channelCount, 14);
}

// The last channel of a band is its first plus its count less one: 98 with 3 gives 100, past the
// end, while 98 with 2 gives 99 and fits.
TEST_F(ChannelsBranchTest, ABandFromNinetyEightTakesTwoChannelsAndDropsThree) {
    // Three channels would pass 99: the band is dropped before the spacing is asked.
    term.TypeKeys("B983{Enter}");
    // Seeing the third menu item again on its row shows that no spacing prompt or channel menu was
    // opened, so the next keys start from the channel menu's first level.
    term.Then([&] { EXPECT_EQ(term.Text(7, 8, 15), "Bande de canaux"); });
    term.TypeKeys("B982{Enter}");
    term.TypeKeys("{Enter}");  // no spacing: every channel of the band the same
    term.TypeKeys("{Enter}145{Enter}{Down}{Enter}150{Enter}{Esc}{Esc}");
    Run();
    for (int n : {98, 99}) {
        EXPECT_EQ(tables.channels[static_cast<std::size_t>(n)].txFreq, 1450) << n;
        EXPECT_EQ(tables.channels[static_cast<std::size_t>(n)].rxFreq, 1500) << n;
    }
    EXPECT_EQ(tables.channels[97].txFreq, config::kNoFrequency);
    EXPECT_EQ(tables.channelCount, 99);
}

TEST_F(ChannelsBranchTest, ASpacingIsTakenOnlyInWholeHundredsOfHertz) {
    // 6250 Hz is 62.5 hundreds, 12,5 is not a whole number and 150 Hz is 1.5 hundreds. Each is
    // refused with one alarm and the field is asked again; the rests have no digit to hold such
    // steps.
    term.TypeKeys("B202{Enter}");
    term.TypeKeys("6250{Enter}");
    term.TypeKeys("12,5{Enter}");
    term.TypeKeys("150{Enter}");
    term.Then([&] {
        EXPECT_EQ(Alarms(), 3);
        EXPECT_EQ(Trimmed(term.Text(10, 10, 31)), "Espacement canaux en Hz :");
    });
    term.TypeKeys("25000");
    term.TypeKeys("{Enter}145{Enter}{Esc}{Esc}");
    Run();
    // 25000 Hz is 250 units, so channel 20 keeps the typed 145 MHz and channel 21 gets a rest of
    // 250, which is 145.025 MHz.
    EXPECT_EQ(tables.channels[20].txFreq, 1450);
    EXPECT_EQ(tables.channels[20].txFine, 0);
    EXPECT_EQ(tables.channels[21].txFreq, 1450);
    EXPECT_EQ(tables.channels[21].txFine, 250);
}

// The range is checked for the whole band before anything is written. Channels 90 and 91 would be
// valid by themselves, and must still stay without a frequency.
TEST_F(ChannelsBranchTest, ABandThatWouldLeaveTheRangeStoresNothingAndNamesTheChannel) {
    term.TypeKeys("B904{Enter}");
    term.TypeKeys("25000");
    term.TypeKeys("{Enter}511.9500");
    term.Then([&] {
        // 511.9500, 511.9750, then 512.0000 at channel 92.
        EXPECT_EQ(term.Text(12, 11, 22), "╔══════ erreur ══════╗");
        EXPECT_EQ(term.Text(13, 12, 17), "fréquence refusée");
        EXPECT_EQ(term.Text(13, 13, 19), "pour le canal n° 92");
        EXPECT_EQ(term.AttributeAt(13, 12), test::HeadlessTerminal::Attribute(4, 15));
        EXPECT_EQ(term.Row(25).find("Appuyez sur une touche"), 29u);
        EXPECT_EQ(Alarms(), 1);
    });
    term.TypeKeys("x");
    // The key that closes the error box is used up by it, and the channel window still shows no
    // transmit frequency.
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(2), "Fréquence d'émission en Mhz   :"); });
    term.TypeKeys("{Esc}{Esc}");
    Run();
    for (int n = 90; n <= 93; ++n) {
        EXPECT_EQ(tables.channels[static_cast<std::size_t>(n)].txFreq, config::kNoFrequency) << n;
    }
}

// Channels 1 to 6 are filled and the band covers 2 to 5, so 1 and 6 act as guards on both sides of
// it for the CTCSS edits and for the deletion.
TEST_F(ChannelsBranchTest, CtcssChoiceAndDeletionCoverTheBand) {
    for (int n = 1; n <= 6; ++n) SetChannel(n, 1450, 0, 1450, 0);
    term.TypeKeys("B2{Enter}4{Enter}{Enter}");  // channels 2..5, no spacing
    term.TypeKeys("C");                         // "CTCSS émission"
    term.Then([&] {
        EXPECT_EQ(term.Text(31, 12, 3), "OUI");
        EXPECT_EQ(term.Text(31, 13, 3), "NON");
        EXPECT_EQ(term.AttributeAt(31, 12), 0x5E);  // the menu colours, OUI current
    });
    term.TypeKeys("O");
    term.Then([&] { EXPECT_EQ(term.Text(13, 14, 17), "Nouveau numéro : "); });
    // Two digits fill the field, so 38 is judged as soon as its 8 is typed, and 37 is then read as
    // a new entry.
    term.TypeKeys("3837");  // 38 is refused
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(4), "CTCSS en émission             : 37"); });
    // Zero is a CTCSS number in its own right and is shown as one. Having none is a separate
    // state, stored as kNoCtcss and reached by answering NON.
    term.TypeKeys("{Down}{Enter}O0{Enter}");
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(5), "CTCSS en réception            : 0"); });
    term.TypeKeys("{Enter}N");
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(5), "Absence du CTCSS en réception."); });
    term.TypeKeys("{Up}{Enter}O{Esc}");  // a number abandoned changes nothing
    term.TypeKeys("S");                  // "Suppression canal"
    term.Then([&] {
        EXPECT_EQ(term.Text(31, 14, 3), "OUI");
        EXPECT_EQ(term.AttributeAt(32, 15), 0x2E);  // the yes/no colours
    });
    // NON deletes nothing and leaves the menu on the same item, so Enter asks the question again.
    // The check between the two answers proves that the channel survived the first.
    term.TypeKeys("N{Enter}");
    term.Then([&] { EXPECT_TRUE(tables.channels[2].present); });
    term.TypeKeys("O{Esc}{Esc}");
    Run();
    for (int n = 2; n <= 5; ++n) {
        const auto& channel = tables.channels[static_cast<std::size_t>(n)];
        // Deleting clears both frequencies and the present flag but keeps the CTCSS number, so the
        // 37 entered earlier is still there.
        EXPECT_EQ(channel.txCtcss, 37) << n;
        EXPECT_EQ(channel.rxCtcss, config::kNoCtcss) << n;
        EXPECT_EQ(channel.txFreq, config::kNoFrequency) << n;
        EXPECT_EQ(channel.rxFreq, config::kNoFrequency) << n;
        EXPECT_EQ(channel.txFine, 0) << n;  // the rests stay
        EXPECT_FALSE(channel.present) << n;
    }
    EXPECT_EQ(tables.channels[1].txCtcss, config::kNoCtcss);
    EXPECT_TRUE(tables.channels[6].present);
    // Channels 1 and 6 are the ones left, and the count follows the higher number, giving 6 and
    // not 2.
    EXPECT_EQ(tables.channelCount, 6);
}

TEST_F(ChannelsBranchTest, DeletingEveryChannelLeavesNoneCounted) {
    for (int n = 1; n <= 99; ++n) SetChannel(n, 1450, 125, 1455, 0);
    // SetChannel does not maintain the count, so it is set by hand and the symbol is brought in
    // line. The zeros checked at the end are then changes made by the branch.
    tables.channelCount = 99;
    config::UpdateChannelSymbol(tables);
    term.TypeKeys("B1{Enter}");
    term.TypeKeys("99");
    term.TypeKeys("{Enter}SO{Esc}");
    // The single-channel menu deletes too; the count follows when the channel menu closes.
    term.TypeKeys("P5{Enter}SO{Esc}{Esc}");
    Run();
    // With no channel present the count is 0, the symbol has no width and it stops being
    // mandatory.
    EXPECT_EQ(tables.channelCount, 0);
    EXPECT_EQ(tables.displaySymbols[config::kChannelSymbol].width, 0);
    EXPECT_FALSE(tables.displaySymbols[config::kChannelSymbol].mandatory);
    for (int n = 1; n <= 99; ++n)
        EXPECT_FALSE(tables.channels[static_cast<std::size_t>(n)].present);
}

// A channel needs both frequencies to be present. Channel 7 gets a transmit frequency only: the
// tables keep it, but the list shows just its number.
TEST_F(ChannelsBranchTest, ATransmitOnlyChannelIsListedByNumberAndNotCounted) {
    SetChannel(3, 1450, 125, 1455, 0);
    SetChannel(10, 1000, 0, 4300, 625);
    term.TypeKeys("P7{Enter}{Enter}146{Enter}{Esc}");
    term.TypeKeys("L");
    term.Then([&] {
        EXPECT_EQ(ListRow(1), "n°  1:");
        EXPECT_EQ(ListRow(3), "n°  3:Tx 145,0125     Rx 145,5");
        EXPECT_EQ(ListRow(7), "n°  7:");
        // The rest follows the 100 kHz digit directly: 4300 and 625 print as 430,0 and 625, that
        // is 430,0625. A rest of 0 is left out here, so 1000 prints as 100,0, unlike in the
        // channel window.
        EXPECT_EQ(ListRow(10), "n° 10:Tx 100,0        Rx 430,0625");
        EXPECT_EQ(ListRow(20), "n° 20:");
        EXPECT_EQ(term.Text(41, 2, 1), "╔");
    });
    term.TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(tables.channels[7].txFreq, 1460);
    EXPECT_FALSE(tables.channels[7].present);
    // Channel 10 is the highest one present, so the count is 10 although only channels 3 and 10
    // are complete.
    EXPECT_EQ(tables.channelCount, 10);
}

// The window holds 20 rows, so its first channel ranges from 1 to 80, with 99 on the last row at
// the end. Up and PgUp move towards higher numbers, Down and PgDn towards lower ones.
TEST_F(ChannelsBranchTest, TheListMovesInBothDirectionsAndStopsAtEighty) {
    SetChannel(99, 4000, 0, 4000, 0);
    term.TypeKeys("L");
    // The list flushes the keyboard after each key it takes: one key a burst.
    term.TypeKeys("{Down}");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n°  1:"); });
    term.TypeKeys("{Up}");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n°  2:"); });
    term.TypeKeys("{PgUp}");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n° 22:"); });
    // On a PC keyboard PgUp has scan code 49h, the letter I; P and Q match Down and PgDn in the
    // same way. From 22 this key goes to 42, the next PgUp to 62, and the last would reach 82 but
    // stops at 80.
    term.TypeKeys("I");  // the scan code's letter acts as the key
    term.TypeKeys("{PgUp}");
    term.TypeKeys("{PgUp}");
    term.Then([&] {
        EXPECT_EQ(ListRow(1), "n° 80:");
        EXPECT_EQ(ListRow(20), "n° 99:Tx 400,0        Rx 400,0");
    });
    // At the end of the list Up has nowhere to go, and x and Home are ignored, so the first row
    // stays at 80.
    term.TypeKeys("{Up}");
    term.TypeKeys("x");  // not a key of the list
    term.TypeKeys("{Home}");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n° 80:"); });
    term.TypeKeys("{PgDn}");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n° 60:"); });
    term.TypeKeys("P");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n° 59:"); });
    // From 59, Q goes to 39 and PgDn to 19; the second PgDn would give -1 and stops at 1.
    term.TypeKeys("Q");
    term.TypeKeys("{PgDn}");
    term.TypeKeys("{PgDn}");
    term.Then([&] { EXPECT_EQ(ListRow(1), "n°  1:"); });
    term.TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    Run();
}

// A file can hold rests of 1000 and more (a word of FFFFh read from the radio is 6553): the
// row is longer than usual but stays on its own line, and the rows around it are as drawn.
TEST_F(ChannelsBranchTest, ListRowsOfAFileWithOversizedRestsStayInTheirWindow) {
    SetChannel(5, 1450, 6553, 1455, 6553);
    SetChannel(20, 1450, 6553, 1455, 6553);
    SetChannel(21, 1460, 0, 1460, 0);
    term.TypeKeys("L");
    term.Then([&] {
        EXPECT_EQ(ListRow(4), "n°  4:");
        // The rest is printed in full after the 100 kHz digit: 145,0 followed by 6553 gives
        // 145,06553, one character more than a usual rest.
        EXPECT_EQ(ListRow(5), "n°  5:Tx 145,06553     Rx 145,56553");
        EXPECT_EQ(ListRow(6), "n°  6:");
        EXPECT_EQ(ListRow(19), "n° 19:");
        EXPECT_EQ(ListRow(20), "n° 20:Tx 145,06553     Rx 145,56553");
    });
    term.TypeKeys("{Up}");
    term.Then([&] {
        EXPECT_EQ(ListRow(1), "n°  2:");
        // After scrolling by one, row 20 passes from the long text of channel 20 to the shorter
        // one of channel 21, so any characters left over from the long row would show here.
        EXPECT_EQ(ListRow(20), "n° 21:Tx 146,0        Rx 146,0");
    });
    term.TypeKeys("{Esc}");
    term.TypeKeys("{Esc}");
    Run();
}

TEST_F(ChannelsBranchTest, ChannelWindowShowsTheCtcssNumbersOfALoadedFile) {
    config::Image image{};
    std::fill(image.begin(), image.end(), 0xFFFF);
    // Channel 4: 145.0125 MHz out, 145.5 MHz in, CTCSS 37 out and none in; channel 5: CTCSS 0
    // out, 12 in.
    const std::uint16_t words[] = {1450, 1250, 1455, 0, (37 << 8) | 255,
                                   1460, 0,    1460, 0, (0 << 8) | 12};
    // Word 15 is 5 * (4 - 1), the start of channel 4. The fifth word of a channel holds the
    // transmit CTCSS in its high byte and the receive one in its low byte, with 255 for none. The
    // words below 100 kHz are in units of 10 Hz, so 1250 loads as 125.
    std::copy(std::begin(words), std::end(words), image.begin() + 15);
    config::DecodeImage(image, tables);
    term.TypeKeys("P4{Enter}");
    term.Then([&] {
        EXPECT_EQ(ChannelWindowRow(1), "               canal n°4");
        EXPECT_EQ(ChannelWindowRow(2), "Fréquence d'émission en Mhz   : 145,0125");
        EXPECT_EQ(ChannelWindowRow(3), "Fréquence de réception en Mhz : 145,50");
        EXPECT_EQ(ChannelWindowRow(4), "CTCSS en émission             : 37");
        EXPECT_EQ(ChannelWindowRow(5), "Absence du CTCSS en réception.");
    });
    // Up from the first item wraps round to the last one, which saves going down through the whole
    // menu.
    term.TypeKeys("{Up}{Enter}");  // "Canal suivant"
    term.Then([&] {
        EXPECT_EQ(ChannelWindowRow(1), "               canal n°5");
        EXPECT_EQ(ChannelWindowRow(4), "CTCSS en émission             : 0");
        EXPECT_EQ(ChannelWindowRow(5), "CTCSS en réception            : 12");
    });
    term.TypeKeys("{Esc}{Esc}");
    Run();
    // The rest of the image is FFFFh, which loads as absent channels, so channel 5 is the highest
    // present.
    EXPECT_EQ(tables.channelCount, 5);
}

TEST_F(ChannelsBranchTest, NextChannelAfterNinetyNineIsOne) {
    term.TypeKeys("P99");
    term.TypeKeys("{Up}{Enter}");
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(1), "               canal n°1"); });
    // The menu stays on "Canal suivant" after it has acted, so Enter alone moves on again, from 1
    // to 2.
    term.TypeKeys("{Enter}");
    term.Then([&] { EXPECT_EQ(ChannelWindowRow(1), "               canal n°2"); });
    term.TypeKeys("{Esc}{Esc}");
    Run();
}

TEST_F(ChannelsBranchTest, PreferentialChannelIsAskedAndShown) {
    tables.preferredChannel = 1;
    term.Then([&] { EXPECT_EQ(term.Text(2, 20, 24), "Canal préférentiel :   1"); });
    term.TypeKeys("C");
    term.Then([&] { EXPECT_EQ(term.Text(10, 11, 18), "Numéro de canal : "); });
    // 42 fills the two-digit field and is taken without Enter. The refused 0 accounts for the
    // single alarm counted at the end.
    term.TypeKeys("0{Enter}42");  // 0 is refused
    term.Then([&] { EXPECT_EQ(term.Text(2, 20, 24), "Canal préférentiel :  42"); });
    // Abandoned: the channel stays.
    term.TypeKeys("C{Esc}{Esc}");
    Run();
    EXPECT_EQ(tables.preferredChannel, 42);
    EXPECT_EQ(Alarms(), 1);
}

TEST_F(ChannelsBranchTest, AbandonedChannelNumbersOpenNothing) {
    term.TypeKeys("P{Esc}B{Esc}B5{Esc}{Esc}");
    Run();
    // The whole tables are compared, so a stray change anywhere fails the test. The expected copy
    // has its channel symbol updated too, because leaving the branch does that even when nothing
    // was edited.
    EXPECT_EQ(tables, [] {
        auto t = config::StartupTables();
        UpdateChannelSymbol(t);
        return t;
    }());
}

TEST_F(ChannelsBranchTest, TheImageSavedAfterEditingHoldsWhatWasEntered) {
    config::Image image{};
    std::fill(image.begin(), image.end(), 0xFFFF);
    config::DecodeImage(image, tables);
    // The comma is accepted as a decimal separator as well as the point.
    term.TypeKeys("P7{Enter}{Enter}145,0125{Down}{Enter}145.5{Enter}");
    term.TypeKeys("{Down}{Enter}O12");     // CTCSS 12 on transmit
    term.TypeKeys("{Down}{Enter}N{Esc}");  // none on receive
    term.TypeKeys("C33{Esc}");             // preferential channel 33
    Run();
    config::EncodeImage(tables, image);
    const std::uint16_t expected[] = {1450, 1250, 1455, 0, (12 << 8) | 255};
    // Channel 7 starts at word 5 * (7 - 1) = 30. Its rest of 125 is saved as 1250, and the last
    // word joins CTCSS 12 on transmit with 255 for none on receive.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(image[30 + i], expected[i]) << i;
    for (int w = 0; w < 30; ++w) EXPECT_EQ(image[w], 0xFFFF) << w;
    // The 99 channels end at word 5 * 99 = 495. Outside channel 7 these words must still be FFFFh,
    // so saving may not turn an absent channel into zeros.
    for (int w = 35; w < 495; ++w) EXPECT_EQ(image[w], 0xFFFF) << w;
    config::WorkingTables again = config::StartupTables();
    config::DecodeImage(image, again);
    EXPECT_EQ(again.channels[7], tables.channels[7]);
    EXPECT_EQ(again.channelCount, 7);
    EXPECT_EQ(again.preferredChannel, 33);
}

// Leaving the menu without an edit still replaces the stale 50 by 3, the highest channel present,
// and the symbol's width becomes 1 digit.
TEST_F(ChannelsBranchTest, TheCountIsRecomputedEvenWhenNothingChanged) {
    SetChannel(3, 1450, 0, 1450, 0);
    tables.channelCount = 50;  // stale
    config::UpdateChannelSymbol(tables);
    term.TypeKeys("{Esc}");
    Run();
    EXPECT_EQ(tables.channelCount, 3);
    EXPECT_EQ(tables.displaySymbols[config::kChannelSymbol].width, 1);
}

TEST_F(ChannelsBranchTest, F1ShowsTheTopicOfTheHighlightedItem) {
    testing::ScratchDir dir;
    dir.Write("tr8aide.hlp",
              "*BANDE_CANAUX\r\nbande\r\n\r\n*CTCSS\r\nton\r\n\r\n*FREQUENCE\r\nfreq\r\n");
    // The help location outlives this test, so it is put back at the end; otherwise later tests
    // would look in this test's directory.
    help::SetHelpLocation({dir.path(), {}});
    term.TypeKeys("{Down}{Down}{F1}");
    term.Then([&] { EXPECT_EQ(term.Text(20, 8, 5), "bande"); });
    term.TypeKeys("x");
    // Two steps down from the first item reach the transmit CTCSS entry, whose topic is looked up
    // under CTCSS. The x before and after only closes the help box.
    term.TypeKeys("P1{Enter}{Down}{Down}{F1}");
    term.Then([&] { EXPECT_EQ(term.Text(20, 8, 3), "ton"); });
    term.TypeKeys("x");
    // "Canal suivant" has no topic: F1 there opens nothing and the menu reads the next key.
    terminal::ScreenBuffer onNext;
    // Three more steps pass the receive CTCSS and the deletion entries. The screen is copied while
    // the script runs, once the highlight has arrived, so the comparison after F1 isn't upset by
    // the highlight moving.
    term.TypeKeys("{Down}{Down}{Down}");
    term.Then([&] { onNext = term.Cells(); });
    term.TypeKeys("{F1}");
    term.Then([&] { EXPECT_EQ(term.Cells(), onNext); });
    term.TypeKeys("{Esc}{Esc}");
    Run();
    help::SetHelpLocation({});
}

}  // namespace
}  // namespace tr8::editors::channels

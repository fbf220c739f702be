// Channel plans exchanged with CHIRP itself: its own CSV code (Debian's package chirp) writes the
// plans these tests import and reads back the plans they export, through chirp_peer.py. Without
// CHIRP the tests are skipped.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/frequency.h"
#include "config/working_tables.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::InvokeCommand;
using tr8::testing::ScratchDir;

// CHIRP is a Python program of the distribution: its own interpreter, not one a user put first.
const std::string kPeer =
    std::string("/usr/bin/python3 '") + TR8_SOURCE_DIR + "/tests/cli/chirp_peer.py'";

// Tries the import in an interpreter of its own: a missing module makes Python exit with an error
// and a missing interpreter makes the shell do so, and either way std::system gives something
// other than 0.
bool ChirpPresent() {
    return std::system(("/usr/bin/python3 -c 'import chirp.drivers.generic_csv' >/dev/null "
                        "2>&1")) == 0;
}

// A macro and not a function because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper while the test went on without CHIRP.
#define SKIP_WITHOUT_CHIRP()                                             \
    if (!ChirpPresent()) {                                               \
        GTEST_SKIP() << "CHIRP is not installed (Debian package chirp)"; \
    }

// Writes a plan as CHIRP saves one, from its memories in CHIRP's names (JSON).
void ChirpWrites(const std::string& memories, const std::filesystem::path& plan) {
    FILE* peer = ::popen((kPeer + " write '" + plan.string() + "'").c_str(), "w");
    ASSERT_NE(peer, nullptr);
    std::fputs(memories.c_str(), peer);
    // pclose sends what is still buffered, closes the script's input and waits for it to end, so
    // the plan is there for the import once this gives 0.
    ASSERT_EQ(::pclose(peer), 0) << memories;
}

// The memories CHIRP's reader takes from a plan, and its complaints.
nlohmann::json ChirpReads(const std::filesystem::path& plan) {
    FILE* peer = ::popen((kPeer + " read '" + plan.string() + "'").c_str(), "r");
    // EXPECT, since an ASSERT cannot be used in a function that returns a value; the plain test
    // below it then keeps a null stream from being read.
    EXPECT_NE(peer, nullptr);
    if (peer == nullptr) return {};
    std::string text;
    char buffer[4096];
    // Reads to the end of the output before pclose, as a script still writing to a closed pipe
    // would be ended by it and its exit status spoilt.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, peer)) > 0;)
        text.append(buffer, n);
    EXPECT_EQ(::pclose(peer), 0) << text;
    return nlohmann::json::parse(text);
}

const std::string kShipped = std::string(TR8_SOURCE_DIR) + "/data/PROGDEF.TR8";

// A channel as the channel editor programs it: both frequencies typed, both tone numbers given.
struct EditorChannel {
    int number;
    // A pair: tenths of a megahertz, then the remainder in hundreds of hertz, so {4394, 125} is
    // 439.4125 MHz.
    config::Frequency tx;
    config::Frequency rx;
    // A position in the tone list counted from 0, not a frequency: 7 is 88.5 Hz in eia38. kNoCtcss
    // marks a channel without a tone on that side.
    std::uint8_t txCtcss;
    std::uint8_t rxCtcss;
};

TEST(ChirpPeer, APlanCHIRPWroteGivesTheWordsTheEditorWrites) {
    SKIP_WITHOUT_CHIRP();
    ScratchDir dir;
    const auto plan = dir / "relais.csv";
    // CHIRP's freq is the receive side and duplex gives the transmit side from it: channel 2 sends
    // on 430.0125 + 9.4 = 439.4125 MHz, channel 3 on 145.6 - 0.6 = 145.0 MHz. With split the
    // offset is the transmit frequency itself, 435.5 MHz for channel 4.
    ChirpWrites(R"([
        {"number": 1, "name": "Accueil", "freq": 145500000},
        {"number": 2, "freq": 430012500, "duplex": "+", "offset": 9400000,
         "tmode": "Tone", "rtone": 88.5},
        {"number": 3, "name": "Relais R3", "freq": 145600000, "duplex": "-", "offset": 600000,
         "tmode": "TSQL", "ctone": 100.0},
        {"number": 4, "freq": 145500000, "duplex": "split", "offset": 435500000,
         "tmode": "Cross", "cross_mode": "Tone->Tone", "rtone": 67.0, "ctone": 250.3},
        {"number": 12, "freq": 446012500, "mode": "NFM", "tmode": "TSQL", "ctone": 123.0}
    ])",
                plan);
    const std::string out = (dir / "FLOTTE.TR8").string();
    const auto imported = InvokeCommand(
        {"channels", "import", kShipped, plan.string(), out, "--ctcss-list", "eia38"});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_TRUE(imported.out.ends_with(
        "tons selon la liste eia38 (38 tons, 67,0 Hz = n° 0 ... 250,3 Hz = n° 37) : 67,0 Hz = n° "
        "0, 88,5 Hz = n° 7, 100,0 Hz = n° 11, 123,0 Hz = n° 17, 250,3 Hz = n° 37\n"
        "5 canaux modifiés sur 5 lignes lues (plan de CHIRP, 2 noms non repris, tons de la liste "
        "eia38) ; " +
        out + " écrit\n"))
        << imported.out;

    // The same channels through the editor's own store, saved as a save writes them.
    const auto base = config::ReadImageFile(kShipped);
    ASSERT_TRUE(base);
    config::WorkingTables tables = config::DecodedTables(*base);
    // A TSQL tone goes to both sides, Tone to the transmit side alone, and Cross takes rtone for
    // transmit and ctone for receive, hence 0 and 37 for channel 4.
    const std::vector<EditorChannel> channels = {
        {1, {1455, 0}, {1455, 0}, config::kNoCtcss, config::kNoCtcss},
        {2, {4394, 125}, {4300, 125}, 7, config::kNoCtcss},
        {3, {1450, 0}, {1456, 0}, 11, 11},
        {4, {4355, 0}, {1455, 0}, 0, 37},
        {12, {4460, 125}, {4460, 125}, 17, 17},
    };
    for (const EditorChannel& c : channels) {
        ASSERT_FALSE(config::StoreFrequency(tables, config::Side::Transmit, c.number, 0, 0, c.tx));
        ASSERT_FALSE(config::StoreFrequency(tables, config::Side::Receive, c.number, 0, 0, c.rx));
        tables.channels[static_cast<std::size_t>(c.number)].txCtcss = c.txCtcss;
        tables.channels[static_cast<std::size_t>(c.number)].rxCtcss = c.rxCtcss;
    }
    config::RecountChannels(tables);
    // Starts from the shipped image, so that words the encoding leaves alone hold the same values
    // as in the imported file.
    config::Image saved = *base;
    config::EncodeImage(tables, saved);
    const auto written = config::ReadImageFile(out);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, saved);
}

TEST(ChirpPeer, CHIRPReadsTheExportWithItsFrequenciesOffsetsAndTones) {
    SKIP_WITHOUT_CHIRP();
    ScratchDir dir;
    // Tones are list numbers here, so this import needs no list. Number 5 is left out so that a
    // position in the export cannot pass for a channel number.
    const std::string plan = dir.Write("plan.csv",
                                       "canal;tx_mhz;rx_mhz;ctcss_tx;ctcss_rx\n"
                                       "1;446,0125;446,0125;11;11\n"
                                       "2;145;145,6;7;\n"
                                       "3;439,4125;430,0125;;\n"
                                       "4;435,5;145,5;0;37\n"
                                       "6;145,5;145,5;1;3\n")
                                 .string();
    const std::string file = (dir / "FLOTTE.TR8").string();
    ASSERT_EQ(InvokeCommand({"channels", "import", kShipped, plan, file}).code, 0);
    const auto exported =
        InvokeCommand({"channels", "export", file, "--format", "chirp", "--ctcss-list", "eia38"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const auto read = ChirpReads(dir.Write("chirp.csv", exported.out));
    EXPECT_TRUE(read["errors"].empty()) << read.dump();

    struct Expected {
        int number;
        long freq;
        std::string duplex;
        // Without a sign, which duplex carries; for split it is the transmit frequency.
        long offset;
        std::string tmode;
        double rtone;  // 0: not used by the mode
        double ctone;
    };
    // The same tone on both sides gives TSQL, a transmit tone alone gives Tone, and two different
    // ones give Cross, as 1 and 3 do for channel 6. Channel 3 sends 439.4125 - 430.0125 = 9.4 MHz
    // above its receive frequency, a plus offset; channel 4, 290 MHz apart, becomes split.
    const std::vector<Expected> expected = {
        {1, 446012500, "", 0, "TSQL", 0, 100.0},
        {2, 145600000, "-", 600000, "Tone", 88.5, 0},
        {3, 430012500, "+", 9400000, "", 0, 0},
        {4, 145500000, "split", 435500000, "Cross", 67.0, 250.3},
        {6, 145500000, "", 0, "Cross", 71.9, 77.0},
    };
    // A channel with a receive tone only is written as Cross "->Tone" in the CrossMode column,
    // which CHIRP reads since 2023; the CHIRP of this distribution ignores that column, so such
    // a channel is left to the unit tests.
    const auto& memories = read["memories"];
    ASSERT_EQ(memories.size(), expected.size()) << read.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& m = memories[i];
        const Expected& e = expected[i];
        EXPECT_EQ(m["number"], e.number);
        EXPECT_EQ(m["freq"], e.freq) << e.number;
        EXPECT_EQ(m["duplex"], e.duplex) << e.number;
        EXPECT_EQ(m["offset"], e.offset) << e.number;
        EXPECT_EQ(m["tmode"], e.tmode) << e.number;
        // For a mode that does not use the tone, the value CHIRP's memory holds there says nothing
        // about the export.
        if (e.rtone != 0) {
            EXPECT_EQ(m["rtone"], e.rtone) << e.number;
        }
        if (e.ctone != 0) {
            EXPECT_EQ(m["ctone"], e.ctone) << e.number;
        }
        EXPECT_EQ(m["mode"], "FM") << e.number;
    }
}

TEST(ChirpPeer, ARowTheRadioCannotHoldRefusesThePlanAndRenumberPacksLocations) {
    SKIP_WITHOUT_CHIRP();
    struct Case {
        const char* row;
        std::vector<std::string> options;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"number": 2, "freq": 145600000, "tmode": "TSQL", "ctone": 100.0})",
         {},
         ":3: le plan donne ses tons en Hz : nommez la liste des tons de la radio avec "
         "--ctcss-list"},
        {R"({"number": 2, "freq": 145600000, "tmode": "DTCS", "dtcs": 23})",
         {"--ctcss-list", "eia38"},
         ":3: Tone « DTCS » refusé : la radio n'a pas de DCS\n"},
        {R"({"number": 2, "freq": 145600000, "mode": "AM"})",
         {"--ctcss-list", "eia38"},
         ":3: Mode « AM » refusé : la radio ne fait que la FM (FM ou NFM)\n"},
        {R"({"number": 2, "freq": 145600000, "tmode": "Tone", "rtone": 69.3})",
         {"--ctcss-list", "eia38"},
         ":3: ton 69,3 Hz (rToneFreq) absent de la liste eia38\n"},
        {R"({"number": 0, "freq": 145600000})",
         {"--ctcss-list", "eia38"},
         ":2: numéro de canal refusé : « 0 » (de 1 à 99)\n"},
        {R"({"number": 120, "freq": 145600000})",
         {"--ctcss-list", "eia38"},
         ":3: numéro de canal refusé : « 120 » (de 1 à 99)\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const auto plan = dir / "plan.csv";
        ChirpWrites(std::string(R"([{"number": 1, "freq": 145500000}, )") + c.row + "]", plan);
        const std::string out = (dir / "OUT.TR8").string();
        std::vector<std::string> args = {"channels", "import", kShipped, plan.string(), out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto refused = InvokeCommand(args);
        EXPECT_EQ(refused.code, 1) << c.row;
        EXPECT_NE(refused.err.find(plan.string() + c.message), std::string::npos) << refused.err;
        // One bad row refuses the good one too: the last message says so and no file appears.
        EXPECT_TRUE(refused.err.ends_with(out + " n'est pas écrit\n")) << refused.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.row;
    }

    ScratchDir dir;
    const auto plan = dir / "plan.csv";
    ChirpWrites(R"([{"number": 0, "freq": 145500000}, {"number": 120, "freq": 146500000}])", plan);
    const std::string out = (dir / "OUT.TR8").string();
    // Both locations are outside 1 to 99 and would be refused as in the cases above; --renumber
    // gives them 1 and 2 in the plan's order.
    const auto packed =
        InvokeCommand({"channels", "import", kShipped, plan.string(), out, "--renumber"});
    ASSERT_EQ(packed.code, 0) << packed.err;
    const auto image = config::ReadImageFile(out);
    ASSERT_TRUE(image);
    const config::WorkingTables tables = config::DecodedTables(*image);
    EXPECT_EQ(tables.channels[1].rxFreq, 1455);
    EXPECT_EQ(tables.channels[2].rxFreq, 1465);
    EXPECT_EQ(tables.channelCount, 2);
}

}  // namespace
}  // namespace tr8::cli

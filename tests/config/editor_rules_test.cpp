/*
 * Checks that a setting change gets the same verdict from the editors, from a JSON text and, where
 * a case has one, from a channel plan. Each case starts from one base image and goes through the
 * editors' steps, then the JSON reader, then the plan import, each on its own copy. Either the
 * results format to the same image text, or the change is refused, the JSON reader naming the path
 * at fault. The editors' result is the reference for the other two. A second test covers rules
 * already broken in the base, which must not block a file that leaves them alone.
 */
#include "config/editor_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/channel_plan.h"
#include "config/config_file.h"
#include "config/config_json.h"
#include "config/frequency.h"
#include "config/working_tables.h"
#include "editors/functions/display.h"
#include "editors/selcall/tone_rules.h"

namespace tr8::config {
namespace {

namespace selcall = editors::selcall;
using editors::functions::DisplayComposition;

// The index of a letter plus 1 is its symbol number: the space is 1, C is 2, A is 3 and R is 4.
// Compose adds 1 to go from letter to number and takes 1 off the stored positions to come back, so
// the order here must follow the symbol menu.
constexpr std::string_view kLetters = " CAR";

// The editor's composition of a display given as four letters, symbol after symbol as the
// symbol menu takes them; false when the menu or the final check refuses it, or it comes out
// other than asked.
bool Compose(WorkingTables& tables, std::string_view letters) {
    // The composition works from these tables, so the sequences that give a symbol its width must
    // be set before Compose is called.
    DisplayComposition composition(tables);
    // Filled() counts places, not symbols, so a wide symbol moves the reading of `letters` on by
    // its width. For "CAA " with a call code two wide, C fills place 1, one A fills places 2 and
    // 3, and the next letter read is the final space.
    while (composition.Filled() < kDisplayPositions && !composition.Finished()) {
        const char letter = letters[static_cast<std::size_t>(composition.Filled())];
        const int before = composition.Filled();
        if (!composition.Add(static_cast<int>(kLetters.find(letter)) + 1)) return false;
        // Without this check a symbol that fills nothing would leave Filled() where it was, and
        // the loop would add the same letter forever.
        if (composition.Filled() == before) return false;  // a symbol of no width
    }
    composition.Finish();
    if (!composition.Store()) return false;
    // Accepted symbols can still land otherwise than asked. With a call code two wide, "CA  "
    // would come out as "CAA ", which differs at place 3. Positions count from 1 and letters from
    // 0, hence p - 1.
    for (std::size_t p = 1; p <= kDisplayPositions; ++p)
        if (kLetters[tables.displayPositions[p] - 1u] != letters[p - 1]) return false;
    return true;
}

// Stands for typing a frequency in the channel editor. The text is parsed against the limits held
// in the tables, so a value out of band already fails there. StoreFrequency gives back something
// that tests true when it refuses, hence the negation. The channel count is left to
// RecountChannels.
bool Type(WorkingTables& tables, Side side, int channel, std::string_view text) {
    const auto frequency = ParseFrequency(text, tables.freqLimits);
    return frequency && !StoreFrequency(tables, side, channel, 0, 0, *frequency);
}

// A sequence with no tones, as selective calling switched on over a file without it leaves it.
void Empty(WorkingTables& tables, int k) {
    ToneSequence& sequence = tables.sequences[static_cast<std::size_t>(k)];
    // Digits and flags count from 1. The two durations are left as they are, because the JSON
    // texts compared with this give tones and flags but no times.
    for (std::size_t i = 1; i <= kToneTotal; ++i) sequence.digits[i] = kNoTone;
    sequence.variable = {};
    sequence.digitCount = 0;
}

// Empties both sides and marks the channel absent, but leaves its CTCSS numbers, as a JSON entry
// with "tx" and "rx" null says nothing of them. The count is then out of date until
// RecountChannels runs, which ThroughEditor does after the steps.
void Delete(WorkingTables& tables, int channel) {
    ChannelRecord& record = tables.channels[static_cast<std::size_t>(channel)];
    record.txFreq = kNoFrequency;
    record.rxFreq = kNoFrequency;
    record.present = false;
}

// A configuration made with the editors: selective calling with a relay "12", a call "345"
// whose last two tones are variable (a call code two wide), an identity "67", fleet code 1
// "1234"; channels 1..3, channel 3 at 146.01255 MHz as a radio on a 6.25 kHz raster stores it
// (a 10 Hz digit no editor gives); the display "CAA ".
Image Base() {
    WorkingTables tables = DecodedTables(DefaultConfigurationImage());
    selcall::SetSelCallPresent(tables, true);
    selcall::SetTones(tables, kRelaySequence, "12");
    selcall::SetTones(tables, kCallSequence, "345");
    // One flag per tone of "345": the 3 is fixed, the 4 and the 5 are variable. Two variable tones
    // make the call code two wide, which the display composed below relies on.
    const std::array<bool, 3> variable = {false, true, true};
    selcall::SetVariableTones(tables, kCallSequence, variable);
    selcall::SetTones(tables, kIdentitySequence, "67");
    selcall::SetTones(tables, kFleet1Sequence, "1234");
    // Sequences 1 to 3 are the relay, the call and the identity. The fleet codes start at 4 and
    // get no durations here.
    for (int k = 1; k <= kIdentitySequence; ++k) {
        tables.sequences[static_cast<std::size_t>(k)].firstToneTime = 10;
        tables.sequences[static_cast<std::size_t>(k)].otherToneTime = 7;
    }
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(Type(tables, Side::Transmit, n, "146.0125"));
        EXPECT_TRUE(Type(tables, Side::Receive, n, "146.0125"));
    }
    RecountChannels(tables);
    // The display comes last because "CAA " depends on what precedes it: without selective calling
    // the call code is refused, and with another number of variable tones it would not fill
    // exactly two places.
    EXPECT_TRUE(Compose(tables, "CAA "));
    Image image = DefaultConfigurationImage();
    EncodeImage(tables, image);
    // Each channel takes five words, channel n starting at word 5(n - 1), so channel 3 starts at
    // 10 and words 11 and 13 hold the fine part of its two frequencies. 1255 steps of 10 Hz are
    // 12.55 kHz, added to 146.0 MHz. They are written after EncodeImage, which would otherwise
    // overwrite them.
    image[11] = 1255;  // channel 3, both sides: 146.01255 MHz
    image[13] = 1255;
    return NormalizedImage(image);
}

// One change told in up to three ways. An empty `refusedAt` means that each way given must take
// the change and store the same words; otherwise each must refuse it.
struct Case {
    std::string what;
    std::string json;  // the members of a JSON text after "format" and "version"
    // Left empty when the change has no channel plan form; the plan is then skipped for that case.
    std::string csv;   // the same as a channel plan, for a channel's setting
    // Runs on tables decoded from the base and may leave them half changed when it returns false,
    // since ThroughEditor then drops them. A step that just returns false runs no editor code: it
    // states that the editors give no way to make the change.
    std::function<bool(WorkingTables&)> editor;  // the editors' steps; false when one refuses
    // Compared whole with the path the reader reports. An index in it is the place in the JSON
    // array, not the channel number: channel 5 given alone is refused at "channels[0].tx".
    std::string refusedAt;                       // the JSON path refused, empty when taken
    std::optional<Image> over = std::nullopt;    // the file it is given over, when not Base()
};

// The words of `image` with `change` made to word `w`, as a text's "words" member gives them.
std::string Word(const Image& image, std::size_t w, std::uint16_t (*change)(std::uint16_t)) {
    // Word 0 changed to 9999 gives "words": {"0": 9999}. `change` is a plain function pointer, so
    // the lambdas passed here cannot capture anything; they work from the word's present value
    // alone.
    return R"("words": {")" + std::to_string(w) + R"(": )" + std::to_string(change(image[w])) + "}";
}

// Gives the reference result, or nothing when a step refuses.
std::optional<Image> ThroughEditor(const Image& base, const Case& c) {
    WorkingTables tables = DecodedTables(base);
    if (!c.editor(tables)) return std::nullopt;
    RecountChannels(tables);  // as the channel menu leaves them when it closes
    Image image = base;
    // Encoded over a copy of the base, so whatever the encoding does not write keeps the base's
    // value, as it must for a comparison with the other two ways.
    EncodeImage(tables, image);
    return image;
}

// Reads the change as a partial text over `base`: settings the text leaves out come from there.
// `problem` is written only on a refusal, so the caller must pass it in empty for a taken change
// to compare equal to an empty `refusedAt`.
std::optional<Image> ThroughJson(const Image& base, const Case& c, std::string& problem) {
    const auto image =
        ReadConfigJson(R"({"format": "tr8-configuration", "version": 2, )" + c.json + "}", base);
    if (!image) {
        problem = image.error().path;
        return std::nullopt;
    }
    return *image;
}

// Imports the plan into decoded tables, then writes back just the words whose settings differ from
// the copy taken before the import. That copy must be made first, or there would be no difference
// left to write.
std::optional<Image> ThroughPlan(const Image& base, const Case& c) {
    WorkingTables tables = DecodedTables(base);
    const WorkingTables before = tables;
    if (!ImportChannelPlan(c.csv, tables)) return std::nullopt;
    Image image = base;
    EncodeChangedWords(before, tables, image);
    return image;
}

// Each rule of the editors, given to the editors, to load-json and (for a channel) to channels
// import: refused by all, or written the same by all.
TEST(EditorRules, EveryWayInRefusesOrStoresAsTheEditors) {
    const Image shared = Base();
    const Image shipped = DefaultConfigurationImage();
    // Without selective calling, the bit that opens the audio on a call still set in its word.
    Image audioLeft = shipped;
    // Sets bit 6 and leaves the rest of the shipped word. The two assertions after it prove the
    // premise of the cases built on this image: the audio reads as open although selective calling
    // reads as absent.
    audioLeft[kPttWord] |= 0x0040;
    ASSERT_TRUE(DecodedTables(audioLeft).audioOnSelCall);
    ASSERT_FALSE(DecodedTables(audioLeft).selCallPresent);
    // Each row gives the name, the JSON members, the plan, the editors' steps, the path refused
    // and, for a few, a base of its own.
    const std::vector<Case> cases = {
        // Selective calling said present while every one of its words holds what says absent:
        // the file written would read back without it.
        {"selective calling present with nothing of it given",
         R"("selCallPresent": true, "callTrain": [2, 1, 0])", "",
         [](WorkingTables&) { return false; }, "selCallPresent", shipped},
        {"the audio closed without selective calling, its bit left set",
         R"("audioOnSelCall": false)", "", [](WorkingTables&) { return false; }, "audioOnSelCall",
         audioLeft},
        {"the audio left as it is without selective calling", R"("audioOnSelCall": true)", "",
         [](WorkingTables&) { return true; }, "", audioLeft},
        // A dump edited as a user edits it: the members it derives follow.
        {"the model changed, its copy left as the dump gives it",
         R"("model": "TRX8", "modelCopy": "TR_8")", "",
         [](WorkingTables& t) {
             // False stands for "TRX8" and true for "TR_8". Both flags change here although the
             // JSON text still carries the old copy: a copy equal to the base's follows the model
             // instead of contradicting it.
             t.model = false;
             t.modelCopy = false;
             return true;
         },
         ""},
        {"a channel added, the count left as the dump gives it",
         R"("channels": [{"number": 5, "tx": "146.5", "rx": "146.5"}], "channelCount": 3)",
         "canal,tx_mhz,rx_mhz\r\n5,146.5,146.5\r\n",
         [](WorkingTables& t) {
             // The steps do not touch the count. ThroughEditor recounts afterwards, and the JSON
             // text must reach the same result although it still says 3.
             return Type(t, Side::Transmit, 5, "146.5") && Type(t, Side::Receive, 5, "146.5");
         },
         ""},
        {"the display recomposed and the call buttons given in one step",
         R"("display": " CAA", "callButtons": [true, true, false, false])", "",
         [](WorkingTables& t) {
             // The display goes first, since the buttons allowed depend on the call code it shows.
             // Two places of A allow buttons 1 and 2; a third is refused in the next case. Buttons
             // count from 1 here and from 0 in the JSON array.
             if (!Compose(t, " CAA")) return false;
             t.callButtons[1] = true;
             t.callButtons[2] = true;
             return true;
         },
         ""},
        {"a third call button for a call code two wide",
         R"("callButtons": [true, true, true, false])", "", [](WorkingTables&) { return false; },
         "callButtons[2]"},
        // The shipped default's values no entry gives are values the editors keep.
        {"the preferred channel 0", R"("preferredChannel": 0)", "",
         [](WorkingTables& t) {
             t.preferredChannel = 0;
             return true;
         },
         ""},
        {"durations of 0",
         R"("sequences": [{"number": 3, "firstToneTimeMs": 0, "otherToneTimeMs": 0}])", "",
         [](WorkingTables& t) {
             t.sequences[kIdentitySequence].firstToneTime = 0;
             t.sequences[kIdentitySequence].otherToneTime = 0;
             return true;
         },
         ""},
        // Words that hold settings are judged as the settings are.
        {"a frequency out of band through the words",
         Word(shared, 0, [](std::uint16_t) { return std::uint16_t{9999}; }), "",
         [](WorkingTables&) { return false; }, "channels[0].tx"},
        {"a volume of 0 through the words",
         Word(shared, kPowerOnWord,
              [](std::uint16_t w) { return static_cast<std::uint16_t>(w & ~0x0700u); }),
         "", [](WorkingTables&) { return false; }, "functions.volume"},
        {"a channel count through the words",
         Word(shared, kChannelCountWord,
              [](std::uint16_t w) { return static_cast<std::uint16_t>((w & 0xFF00u) | 200u); }),
         "", [](WorkingTables&) { return false; }, "channelCount"},
        {"the model's copies apart through the words",
         Word(shared, kModelWord,
              [](std::uint16_t w) { return static_cast<std::uint16_t>(w ^ 0x0003u); }),
         "", [](WorkingTables&) { return false; }, "modelCopy"},
        {"a CTCSS number through the words",
         Word(shared, 4, [](std::uint16_t w) { return static_cast<std::uint16_t>(w & 0x00FFu); }),
         "",
         [](WorkingTables& t) {
             // Masking word 4 with 0x00FF clears its high byte, which is the transmit CTCSS number
             // of channel 1, and leaves the low byte alone.
             t.channels[1].txCtcss = 0;
             return true;
         },
         ""},
        {"a call train with a sequence twice", R"("callTrain": [1, 1, 0])", "",
         [](WorkingTables& t) { return selcall::SetCallTrain(t, "11"); }, "callTrain"},
        {"a call train starting with no sequence", R"("callTrain": [0, 2, 0])", "",
         [](WorkingTables& t) { return selcall::SetCallTrain(t, "02"); }, "callTrain"},
        {"a call train", R"("callTrain": [3, 1, 2])", "",
         [](WorkingTables& t) { return selcall::SetCallTrain(t, "312"); }, ""},
        {"a symbol placed twice", R"("display": "CACA")", "",
         [](WorkingTables& t) { return Compose(t, "CACA"); }, "display"},
        {"a one-wide symbol given two places", R"("display": "CC  ")", "",
         [](WorkingTables& t) { return Compose(t, "CC  "); }, "display"},
        {"a mandatory symbol missing", R"("display": "C   ")", "",
         [](WorkingTables& t) { return Compose(t, "C   "); }, "display"},
        {"a symbol of no width", R"("display": "CAAR")", "",
         [](WorkingTables& t) { return Compose(t, "CAAR"); }, "display"},
        {"a display recomposed", R"("display": " AAC")", "",
         [](WorkingTables& t) { return Compose(t, " AAC"); }, ""},
        {"no selective calling", R"("selCallPresent": false)", "",
         [](WorkingTables& t) {
             selcall::SetSelCallPresent(t, false);
             return true;
         },
         ""},
        {"no selective calling, the sequences as a file without it gives them",
         R"("selCallPresent": false, "sequences": [{"number": 2, "tones": "FFFFFF",
            "variable": "FFFFFF", "firstToneTimeMs": 0, "otherToneTimeMs": 0}])",
         "",
         [](WorkingTables& t) {
             selcall::SetSelCallPresent(t, false);
             return true;
         },
         ""},
        // The selective-call options are offered only under "OUI".
        {"an option without selective calling", R"("selCallPresent": false, "generalCall": true)",
         "", [](WorkingTables&) { return false; }, "generalCall"},
        {"the audio opened without selective calling",
         R"("selCallPresent": false, "audioOnSelCall": true)", "",
         [](WorkingTables&) { return false; }, "audioOnSelCall"},
        {"a group call without selective calling",
         R"("selCallPresent": false, "groupCall": {"tone": "3", "send": true})", "",
         [](WorkingTables&) { return false; }, "groupCall.tone"},
        {"a return call without selective calling",
         R"("selCallPresent": false, "returnCallSequence": 2)", "",
         [](WorkingTables&) { return false; }, "returnCallSequence"},
        {"the call code on the display without selective calling",
         R"("selCallPresent": false, "display": "CA  ")", "",
         [](WorkingTables& t) {
             // Selective calling must go off before the display is composed, because the refusal
             // expected here comes from its absence.
             selcall::SetSelCallPresent(t, false);
             return Compose(t, "CA  ");
         },
         "display"},
        {"a call train without selective calling",
         R"("selCallPresent": false, "callTrain": [1, 0, 0])", "",
         [](WorkingTables&) { return false; }, "callTrain"},
        {"a call button the display has not", R"("callButtons": [false, false, true, false])", "",
         [](WorkingTables&) { return false; }, "callButtons[2]"},
        {"a call button", R"("callButtons": [true, false, false, false])", "",
         [](WorkingTables& t) {
             t.callButtons[1] = true;
             return true;
         },
         ""},
        {"variable flags after the last tone",
         R"("sequences": [{"number": 2, "variable": "FVFFVV"}])", "",
         [](WorkingTables& t) {
             // These are the flags of "FVFFVV", F for fixed and V for variable. The call "345" has
             // three tones, so flags 5 and 6 fall after the last one.
             const std::array<bool, 6> flags = {false, true, false, false, true, true};
             selcall::SetVariableTones(t, kCallSequence, flags);
             // The setter does not report a refusal, so the step looks at what was kept: flag 6
             // not stored as variable counts as refused.
             return t.sequences[kCallSequence].variable[6];
         },
         "sequences[0].variable"},
        {"a single-tone relay in ZVEI1",
         R"("sequences": [{"number": 1, "monoTone": true, "tones": "2FFFFF", "toneSystem": "ZVEI1"}])",
         "", [](WorkingTables&) { return false; }, "sequences[0].toneSystem"},
        {"a single-tone relay with a second tone variable",
         R"("sequences": [{"number": 1, "monoTone": true, "tones": "2FFFFF", "variable": "FVFFFF"}])",
         "", [](WorkingTables&) { return false; }, "sequences[0].variable"},
        {"a single-tone relay whose tone is variable",
         R"("sequences": [{"number": 1, "monoTone": true, "tones": "2FFFFF", "variable": "VFFFFF"}])",
         "",
         [](WorkingTables& t) {
             // The relay is switched to a single tone before its tone is given, so that "2" is set
             // under the single-tone rule.
             selcall::UseSingleTone(t);
             selcall::SetTones(t, kRelaySequence, "2");
             const std::array<bool, 1> flags = {true};
             selcall::SetVariableTones(t, kRelaySequence, flags);
             return true;
         },
         ""},
        {"a single-tone relay with no tone", R"("sequences": [{"number": 1, "monoTone": true,
                                                               "tones": "FFFFFF"}])",
         "",
         [](WorkingTables& t) {
             selcall::UseSingleTone(t);
             return true;
         },
         ""},
        // Selective calling switched on over a file without it leaves them empty.
        {"the call sequence emptied",
         R"("sequences": [{"number": 2, "tones": "FFFFFF", "variable": "FFFFFF"}])", "",
         [](WorkingTables& t) {
             Empty(t, kCallSequence);
             return true;
         },
         ""},
        {"the identity emptied", R"("sequences": [{"number": 3, "tones": "FFFFFF"}])", "",
         [](WorkingTables& t) {
             Empty(t, kIdentitySequence);
             return true;
         },
         ""},
        {"a fleet code deleted", R"("sequences": [{"number": 4, "tones": "FFFFFF"}])", "",
         [](WorkingTables& t) {
             // Setting an empty text is how a fleet code is deleted; the JSON text says the same
             // with six F.
             selcall::SetTones(t, kFleet1Sequence, "");
             return true;
         },
         ""},
        {"automatic override without override", R"("ptt": {"overrideAutomatic": true})", "",
         [](WorkingTables&) { return false; }, "ptt.overrideAutomatic"},
        {"automatic override", R"("ptt": {"carrierOverride": true, "overrideAutomatic": true})", "",
         [](WorkingTables& t) {
             // Both settings are needed: the case before this one gives the automatic override
             // alone and is refused.
             t.ptt.carrierOverride = true;
             t.ptt.overrideAutomatic = true;
             return true;
         },
         ""},
        {"the model's copies apart", R"("modelCopy": "TRX8")", "",
         [](WorkingTables&) { return false; }, "modelCopy"},
        {"the other model", R"("model": "TRX8")", "",
         [](WorkingTables& t) {
             t.model = false;
             t.modelCopy = false;
             return true;
         },
         ""},
        {"a stop tone while the wait is 0", R"("scan": {"stopTone": "0", "toneWait": 0})", "",
         [](WorkingTables& t) {
             // The stop tone is the character '0', not the number 0. The return value checks that
             // the base really has a wait of 0; with another wait the step would count as refused
             // and the case would fail instead of testing something else.
             t.scan.stopTone = '0';
             return t.scan.toneWait == 0;
         },
         ""},
        // The other side keeps its words, 10 Hz digit and all, as the radio holds them.
        {"one side of a channel emptied", R"("channels": [{"number": 3, "tx": null}])",
         "canal,tx_mhz\r\n3,\r\n",
         [](WorkingTables& t) {
             // A channel with one side empty is not present, so the flag goes with the frequency.
             // The receive side is not touched and must keep its 1255.
             t.channels[3].txFreq = kNoFrequency;
             t.channels[3].present = false;
             return true;
         },
         ""},
        {"a new frequency on a side with a 10 Hz digit",
         R"("channels": [{"number": 3, "tx": "145.0125"}])", "canal,tx_mhz\r\n3,145.0125\r\n",
         [](WorkingTables& t) { return Type(t, Side::Transmit, 3, "145.0125"); }, ""},
        // A count left at the base's follows the channels.
        {"every channel deleted, the count left as it was",
         R"("channels": [{"number": 1, "tx": null, "rx": null}, {"number": 2, "tx": null, "rx": null},
                         {"number": 3, "tx": null, "rx": null}], "channelCount": 3)",
         "",
         [](WorkingTables& t) {
             // Leaves the recount to ThroughEditor. The JSON text still says 3, the base's own
             // count, and is taken; the next case says 2, which is neither the base's count nor
             // the true one, and is refused.
             for (int n = 1; n <= 3; ++n) Delete(t, n);
             return true;
         },
         ""},
        {"every channel deleted, a count given",
         R"("channels": [{"number": 1, "tx": null, "rx": null}, {"number": 2, "tx": null, "rx": null},
                         {"number": 3, "tx": null, "rx": null}], "channelCount": 2)",
         "", [](WorkingTables&) { return false; }, "channelCount"},
        {"every channel deleted",
         R"("channels": [{"number": 1, "tx": null, "rx": null}, {"number": 2, "tx": null, "rx": null},
                         {"number": 3, "tx": null, "rx": null}])",
         "canal,tx_mhz,rx_mhz\r\n1,,\r\n2,,\r\n3,,\r\n",
         [](WorkingTables& t) {
             for (int n = 1; n <= 3; ++n) Delete(t, n);
             return true;
         },
         ""},
        {"a frequency out of band", R"("channels": [{"number": 5, "tx": "600"}])",
         "canal,tx_mhz\r\n5,600\r\n",
         [](WorkingTables& t) { return Type(t, Side::Transmit, 5, "600"); }, "channels[0].tx"},
        {"a CTCSS number beyond 37", R"("channels": [{"number": 2, "rxCtcss": 38}])",
         "canal,ctcss_rx\r\n2,38\r\n", [](WorkingTables&) { return false; }, "channels[0].rxCtcss"},
        {"a CTCSS number", R"("channels": [{"number": 2, "rxCtcss": 37}])",
         "canal,ctcss_rx\r\n2,37\r\n",
         [](WorkingTables& t) {
             // 37 is the highest number taken; the case above gives 38 and is refused.
             t.channels[2].rxCtcss = 37;
             return true;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reference, so `shared` and the images in `cases` must outlive the pass; the three ways
        // copy it before changing anything.
        const Image& base = c.over ? *c.over : shared;
        const auto editor = ThroughEditor(base, c);
        std::string problem;
        const auto json = ThroughJson(base, c, problem);
        // Checked for both outcomes: a taken change must leave `problem` empty, and a refused one
        // must be refused at this exact path, not merely somewhere.
        EXPECT_EQ(problem, c.refusedAt);
        if (c.refusedAt.empty()) {
            // These stop the whole test, not just this case, because the lines after them read the
            // values.
            ASSERT_TRUE(editor);
            ASSERT_TRUE(json);
            EXPECT_EQ(FormatImageText(*json), FormatImageText(*editor));
        } else {
            EXPECT_FALSE(editor);
            EXPECT_FALSE(json);
        }
        if (c.csv.empty()) continue;
        const auto plan = ThroughPlan(base, c);
        // The plan must agree with the editors on taking or refusing; the words are compared only
        // when both took it, since a refusal leaves no image.
        EXPECT_EQ(plan.has_value(), editor.has_value());
        if (plan && editor) {
            EXPECT_EQ(FormatImageText(*plan), FormatImageText(*editor));
        }
    }
}

// A configuration that already breaks a rule is carried while it is given back as it was.
TEST(EditorRules, ABrokenRuleUnderneathPassesUnchanged) {
    Image image = Base();
    // Replaces the high byte of the word and keeps the low one. The assertions below confirm that
    // it decodes to sequence 1 in both second and third place, a repeat the editors refuse.
    image[kCallTrainWord] = static_cast<std::uint16_t>((image[kCallTrainWord] & 0x00FF) | 0x0500);
    image[kPttWord] |= 0x8000;                    // automatic override, override off
    image[kModelWord] &= ~std::uint16_t{0x0001};  // the second copy says portable
    image[kModelWord] |= 0x0002;
    const WorkingTables tables = DecodedTables(image);
    ASSERT_EQ(tables.callTrain[2], 1);
    ASSERT_EQ(tables.callTrain[3], 1);
    // The text dumped from the image is read back over that same image, so no setting differs from
    // the base and none of the three broken rules may stop it.
    const auto back = ReadConfigJson(ConfigJson(image), image);
    ASSERT_TRUE(back) << DescribeJsonProblem(back.error());
    EXPECT_EQ(FormatImageText(*back), FormatImageText(NormalizedImage(image)));
    // BrokenRules compares two states: a breach present in both, unchanged, is not reported.
    EXPECT_TRUE(BrokenRules(tables, tables).empty());

    // The editors too leave a rule broken when the order of the steps allows it: the display
    // composed, then a third tone of the call made variable (the call code three wide).
    WorkingTables stale = DecodedTables(Base());
    // The call code becomes three wide while the display still gives it the two places of "CAA ".
    // The display is not composed again, so the mismatch stays in the tables.
    const std::array<bool, 3> variable = {true, true, true};
    selcall::SetVariableTones(stale, kCallSequence, variable);
    Image staleImage = Base();
    EncodeImage(stale, staleImage);
    const auto staleBack = ReadConfigJson(ConfigJson(staleImage), staleImage);
    ASSERT_TRUE(staleBack) << DescribeJsonProblem(staleBack.error());
    EXPECT_EQ(FormatImageText(*staleBack), FormatImageText(NormalizedImage(staleImage)));

    WorkingTables changed = tables;
    changed.ptt.carrierOverride = false;
    // Slot 0 is unused, so the train is 2, 1, 1 and still repeats sequence 1. That breach alone is
    // reported: the automatic override and the differing model copies are the same in both states
    // and stay silent.
    changed.callTrain = {0, 2, 1, 1};
    const std::vector<RuleBreach> breaches = BrokenRules(tables, changed);
    // Must hold before breaches[0] is read.
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].path, "callTrain");
    EXPECT_EQ(breaches[0].message, "le train d'appel ne répète pas un numéro de séquence");
}

}  // namespace
}  // namespace tr8::config

/*
 * Feeds bytes with made-up times to a KeyDecoder and compares the keys that come out. No test
 * sleeps: time moves only through the millisecond values given to Feed and Tick, so the limits of
 * the 40 ms escape delay can be hit exactly. The table tests run each case through a new decoder,
 * while the timing tests drive one decoder step by step.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tr8::terminal;

namespace {

// Gives all the bytes the same time and never ticks, so an unfinished sequence stays in the
// decoder for a later call.
std::vector<Key> Decode(KeyDecoder& decoder, std::string_view bytes, std::int64_t at = 0) {
    for (const char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), at);
    std::vector<Key> keys;
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    return keys;
}

// The bytes arrive at time 0 and the tick at 1000 is far beyond the 40 ms delay, so a trailing Esc
// or a cut sequence is settled before the last keys are taken.
std::vector<Key> DecodeAll(std::string_view bytes, bool utf8 = true) {
    KeyDecoder decoder(utf8, 40);
    auto keys = Decode(decoder, bytes);
    decoder.Tick(1000);
    while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
    return keys;
}

// The keys must match in number and order, so a dropped sequence shows as a key that is absent
// from the list.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
};

}  // namespace

TEST(KeyDecoder, TerminalSequencesBecomeDosKeys) {
    const Key up = ExtendedKey(scan::Up), down = ExtendedKey(scan::Down);
    const Key left = ExtendedKey(scan::Left), right = ExtendedKey(scan::Right);
    // Function keys count up from 59 for F1, so F5 is 63 and F10 is 68. The CSI numbers have a
    // gap: 15 is F5 and 17 is F6. A modifier is lost, so 1;5A gives the same key as a bare up
    // arrow.
    const std::vector<Case> cases = {
        {"CSI arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {up, down, left, right}},
        {"SS3 arrows (application mode)", "\x1bOA\x1bOB\x1bOD\x1bOC", {up, down, left, right}},
        {"arrows with a modifier", "\x1b[1;5A\x1b[1;2D", {up, left}},
        {"Home and End, every form",
         "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
         {ExtendedKey(scan::Home), ExtendedKey(scan::End), ExtendedKey(scan::Home),
          ExtendedKey(scan::End), ExtendedKey(scan::Home), ExtendedKey(scan::End),
          ExtendedKey(scan::Home), ExtendedKey(scan::End)}},
        {"editing and paging keys",
         "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {ExtendedKey(scan::Ins), ExtendedKey(scan::Del), ExtendedKey(scan::PgUp),
          ExtendedKey(scan::PgDn)}},
        {"F1..F4 by SS3",
         "\x1bOP\x1bOQ\x1bOR\x1bOS",
         {ExtendedKey(59), ExtendedKey(60), ExtendedKey(61), ExtendedKey(62)}},
        {"F1, F5..F10 by CSI number",
         "\x1b[11~\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {ExtendedKey(59), ExtendedKey(63), ExtendedKey(64), ExtendedKey(65), ExtendedKey(66),
          ExtendedKey(67), ExtendedKey(68)}},
        {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {ExtendedKey(59), ExtendedKey(63)}},
        {"Enter, Backspace both ways, Tab",
         "\r\x7f\b\t",
         {PlainKey(13), PlainKey(8), PlainKey(8), PlainKey(9)}},
        {"Ctrl-C and Ctrl-Z are keys", "\x03\x1a", {PlainKey(3), PlainKey(26)}},
        {"keypad in application mode",
         "\x1bOM\x1bOq\x1bOk",
         {PlainKey(13), PlainKey('1'), PlainKey('+')}},
        {"UTF-8 letters become CP437", "é°Ç", {PlainKey(0x82), PlainKey(0xF8), PlainKey(0x80)}},
        {"a character CP437 lacks is dropped", "a€b", {PlainKey('a'), PlainKey('b')}},
        {"a cut UTF-8 character is dropped, the next key kept", "\xC3x", {PlainKey('x')}},
        {"reports and unknown sequences are dropped",
         "\x1b[?1;2c\x1b[200~x\x1b[99~",
         {PlainKey('x')}},
        {"Esc before a letter is two keys",
         "\x1bx"
         "a",
         {PlainKey(27), PlainKey('x'), PlainKey('a')}},
        {"Esc before a control key", "\x1b\r", {PlainKey(27), PlainKey(13)}},
        {"two Esc", "\x1b\x1b", {PlainKey(27), PlainKey(27)}},
        {"Esc inside a sequence starts anew", "\x1b[1\x1b[B", {down}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, SingleByteLocaleReadsLatin1) {
    // In Latin-1 E9h is é and E0h is à, which CP437 has at 82h and 85h. Each byte is a character
    // by itself here, where UTF-8 would take E9h as the start of a longer one.
    EXPECT_EQ(DecodeAll("\xE9\xE0z", false),
              (std::vector<Key>{PlainKey(0x82), PlainKey(0x85), PlainKey('z')}));
}

TEST(KeyDecoder, LoneEscWaitsForTheEscapeDelay) {
    KeyDecoder decoder(true, 40);
    EXPECT_TRUE(Decode(decoder, "\x1b", 1000).empty());
    ASSERT_TRUE(decoder.Deadline().has_value());
    // The Esc came at 1000 and the delay is 40, so the deadline is 1040. The ticks on both sides
    // show that the limit is inclusive: nothing at 1039, the key at 1040.
    EXPECT_EQ(*decoder.Deadline(), 1040);
    decoder.Tick(1039);
    EXPECT_FALSE(decoder.HasKey());
    decoder.Tick(1040);
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(decoder.TakeKey(), PlainKey(27));
    EXPECT_FALSE(decoder.Deadline().has_value());
}

TEST(KeyDecoder, SequenceArrivingInPiecesWithinTheDelayIsOneKey) {
    KeyDecoder decoder(true, 40);
    decoder.Feed(0x1b, 0);
    decoder.Feed('[', 30);
    // At 45 the Esc is older than 40 ms, but the bracket from 30 is only 15 ms old. It moved the
    // deadline to 70, so the B at 60 still completes the arrow.
    decoder.Tick(45);  // the delay counts from the last byte
    decoder.Feed('B', 60);
    ASSERT_TRUE(decoder.HasKey());
    EXPECT_EQ(decoder.TakeKey(), ExtendedKey(scan::Down));
    EXPECT_FALSE(decoder.HasKey());
}

TEST(KeyDecoder, CutSequenceAfterTheDelayIsDroppedNotTyped) {
    KeyDecoder decoder(true, 40);
    decoder.Feed(0x1b, 0);
    decoder.Feed('[', 0);
    decoder.Tick(40);
    EXPECT_FALSE(decoder.HasKey());
    // Had the cut sequence survived the tick, this A would complete it as an up arrow; a plain A
    // shows that the decoder started afresh.
    EXPECT_EQ(Decode(decoder, "A", 50), (std::vector<Key>{PlainKey('A')}));
}

TEST(KeyDecoder, EscThenALetterTypedQuicklyIsTwoKeys) {
    // A quick "Esc s" in a menu: the letter comes well within the escape delay.
    const struct {
        const char* what;
        std::string second;  // typed 10 ms after the Esc
        std::vector<Key> keys;
    } cases[] = {
        {"a lower-case letter", "s", {PlainKey(27), PlainKey('s')}},
        {"an upper-case letter", "N", {PlainKey(27), PlainKey('N')}},
        {"the letter O, which also starts a sequence", "O", {PlainKey(27), PlainKey('O')}},
        {"a digit", "2", {PlainKey(27), PlainKey('2')}},
        {"an accented letter", "\xC3\xA9", {PlainKey(27), PlainKey(0x82)}},
        {"Esc again", "\x1b", {PlainKey(27), PlainKey(27)}},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder(true, 40);
        std::vector<Key> keys = Decode(decoder, "\x1b", 1000);
        // Keys already complete at 1010 are collected before the tick and later ones after it, so
        // the order of typing is kept. The letter O may yet begin a sequence, and the tick at 1100
        // lies beyond its 40 ms, which end at 1050.
        for (const Key key : Decode(decoder, c.second, 1010)) keys.push_back(key);
        decoder.Tick(1100);
        while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

// A terminal that answers the start-up cursor question too late: its answer is no key, once;
// keys around it come through, and F3 with a modifier, which looks the same, is F3 after it.
TEST(KeyDecoder, ACursorReportThatCameLateIsNoKey) {
    const Key f3 = ExtendedKey(scan::F3);
    KeyDecoder awaiting(true, 40);
    awaiting.AwaitLateCursorReport();
    // The report stands between two letters, so the test also sees that neither neighbour is
    // swallowed with it.
    EXPECT_EQ(Decode(awaiting, "a\x1b[24;3Rb"), (std::vector<Key>{PlainKey('a'), PlainKey('b')}));
    // The same decoder has used up its one allowance, so a sequence of the same shape is now a
    // key.
    EXPECT_EQ(Decode(awaiting, "\x1b[1;2R"), std::vector<Key>{f3});
    // Without the call to AwaitLateCursorReport even the first such sequence is F3.
    KeyDecoder plain(true, 40);
    EXPECT_EQ(Decode(plain, "\x1b[1;2R"), std::vector<Key>{f3});
}

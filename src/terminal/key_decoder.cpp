/*
 * Decodes terminal input one byte at a time, with pending_ as the state: empty between keys,
 * otherwise the start of one escape sequence or UTF-8 character. Feed extends it, or passes the
 * byte to Start when nothing is pending or the byte cannot continue it. Completed input is
 * translated by the two Finish methods or the short-sequence branch of Feed, and keys queue in
 * keys_ until TakeKey. Time matters too: the caller must call Tick once Deadline is reached, or a
 * lone Esc stays pending until another byte comes.
 */
#include "terminal/key_decoder.h"

#include "platform/cp437.h"

namespace tr8::terminal {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
// Longer parameter strings than this are not keys; they are dropped.
constexpr std::size_t kLongestSequence = 32;

std::optional<Key> TildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return ExtendedKey(scan::Home);
        case 2:
            return ExtendedKey(scan::Ins);
        case 3:
            return ExtendedKey(scan::Del);
        case 4:
        case 8:
            return ExtendedKey(scan::End);
        case 5:
            return ExtendedKey(scan::PgUp);
        case 6:
            return ExtendedKey(scan::PgDn);
        case 23:
            return ExtendedKey(scan::F11);
        case 24:
            return ExtendedKey(scan::F12);
        default:
            break;
    }
    // The F1 to F10 scan codes are consecutive, so an offset is enough: 15 gives 59 + 4 = 63, F5.
    // The numbering skips 16, hence two ranges, and F11 and F12 have scan codes apart from the
    // rest.
    if (number >= 11 && number <= 15)
        return ExtendedKey(static_cast<std::uint8_t>(scan::F1 + number - 11));
    if (number >= 17 && number <= 21)
        return ExtendedKey(static_cast<std::uint8_t>(scan::F6 + number - 17));
    return std::nullopt;
}

// Final letters shared by CSI and SS3 sequences.
std::optional<Key> LetterKey(char final) {
    switch (final) {
        case 'A':
            return ExtendedKey(scan::Up);
        case 'B':
            return ExtendedKey(scan::Down);
        case 'C':
            return ExtendedKey(scan::Right);
        case 'D':
            return ExtendedKey(scan::Left);
        case 'H':
            return ExtendedKey(scan::Home);
        case 'F':
            return ExtendedKey(scan::End);
        case 'P':
            return ExtendedKey(scan::F1);
        case 'Q':
            return ExtendedKey(scan::F2);
        case 'R':
            return ExtendedKey(scan::F3);
        case 'S':
            return ExtendedKey(scan::F4);
        default:
            return std::nullopt;
    }
}

std::optional<Key> KeypadKey(char final) {
    if (final == 'M') return PlainKey(keys::Enter);
    if (final == 'X') return PlainKey('=');
    if (final >= 'p' && final <= 'y') return PlainKey(static_cast<std::uint8_t>('0' + final - 'p'));
    // Indexed by the distance from 'j', so the order matters: 'm' is index 3, '-'.
    constexpr std::string_view kOperators = "*+,-./";
    if (final >= 'j' && final <= 'o')
        return PlainKey(
            static_cast<std::uint8_t>(kOperators[static_cast<std::size_t>(final - 'j')]));
    return std::nullopt;
}

// Gives 0 for bytes that cannot begin a character: continuation bytes, C0h and C1h (overlong
// forms) and anything above F4h.
std::size_t Utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, int escapeDelayMs) : utf8_(utf8), escapeDelayMs_(escapeDelayMs) {}

// Call only when HasKey is true: front on an empty deque is undefined.
Key KeyDecoder::TakeKey() {
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

// A character with no CP437 equivalent gives no key.
void KeyDecoder::EmitCharacter(char32_t code) {
    if (const auto byte = platform::UnicodeToCp437(code)) Emit(PlainKey(*byte));
}

void KeyDecoder::Start(std::uint8_t byte, std::int64_t nowMs) {
    pending_.clear();
    if (byte == kEsc) {
        pending_.push_back(static_cast<char>(byte));
        pendingSince_ = nowMs;
        return;
    }
    if (byte == 0x7F) {
        Emit(PlainKey(keys::Backspace));
    } else if (byte == 0) {
        Emit(ExtendedKey(3));  // Ctrl-@ as the DOS keyboard gives it
    } else if (byte < 0x80) {
        Emit(PlainKey(byte));
    } else if (!utf8_) {
        // A Latin-1 byte is its own Unicode code point: E9h is U+00E9.
        EmitCharacter(byte);
    } else if ((utf8Length_ = Utf8Length(byte)) != 0) {
        pending_.push_back(static_cast<char>(byte));
        pendingSince_ = nowMs;
    }
}

void KeyDecoder::Feed(std::uint8_t byte, std::int64_t nowMs) {
    if (pending_.empty()) return Start(byte, nowMs);

    if (static_cast<std::uint8_t>(pending_[0]) != kEsc) {
        if ((byte & 0xC0) != 0x80) return Start(byte, nowMs);  // cut character dropped
        pending_.push_back(static_cast<char>(byte));
        // Each accepted byte restarts the delay, which therefore measures silence, not the whole
        // length of the input.
        pendingSince_ = nowMs;
        if (pending_.size() == utf8Length_) FinishUtf8();
        return;
    }

    if (pending_.size() == 1) {
        if (byte == '[' || byte == 'O') {
            pending_.push_back(static_cast<char>(byte));
            pendingSince_ = nowMs;
        } else {
            // There are no Alt chords: Esc typed quickly before a letter is two keys.
            Emit(PlainKey(keys::Esc));
            // The byte may itself be an Esc: Esc Esc emits one key and leaves the second pending.
            Start(byte, nowMs);
        }
        return;
    }

    const bool ss3 = pending_[1] == 'O';
    const bool linuxFunction = pending_ == "\x1b[[";
    // The byte that breaks a sequence is not lost: an Esc here begins a new sequence.
    if (byte < 0x20 || byte >= 0x7F) return Start(byte, nowMs);  // broken sequence dropped
    if (ss3 || linuxFunction) {
        std::optional<Key> key;
        if (ss3) {
            key = LetterKey(static_cast<char>(byte));
            if (!key) key = KeypadKey(static_cast<char>(byte));
        } else if (byte >= 'A' && byte <= 'E') {
            key = ExtendedKey(static_cast<std::uint8_t>(scan::F1 + byte - 'A'));
        }
        if (key) Emit(*key);
        // One byte ends these short forms, whether or not it named a key.
        pending_.clear();
        return;
    }
    // Must precede the test for a final byte: '[' is 5Bh and would otherwise end the sequence.
    if (pending_ == "\x1b[" && byte == '[') {
        pending_.push_back('[');
        pendingSince_ = nowMs;
        return;
    }
    if (byte >= 0x40) {
        pending_.push_back(static_cast<char>(byte));
        FinishSequence();
        return;
    }
    pending_.push_back(static_cast<char>(byte));
    pendingSince_ = nowMs;
    if (pending_.size() > kLongestSequence) pending_.clear();
}

// Expects ESC [, any parameters and a final byte. "ESC [ 1 5 ~" has parameters "15" and final '~',
// which gives F5.
void KeyDecoder::FinishSequence() {
    const std::string_view params(pending_.data() + 2, pending_.size() - 3);
    const char final = pending_.back();
    pending_.clear();
    // Private sequences (a parameter string starting with <, =, > or ?) are reports, not keys.
    if (!params.empty() && params[0] >= '<') return;
    // Drops one report only, then F3 with parameters counts as a key again. An R without ';' is F3
    // even while the report is awaited.
    if (lateReport_ && final == 'R' && params.find(';') != std::string_view::npos) {
        lateReport_ = false;
        return;
    }
    int first = 0;
    for (const char c : params) {
        // Only the first parameter counts, so modifiers are ignored: "3;5~" is plain Del.
        if (c < '0' || c > '9') break;
        first = first * 10 + (c - '0');
        // Stops long before the int could overflow.
        if (first > 1000) return;
    }
    std::optional<Key> key;
    if (final == '~') {
        key = TildeKey(first);
    } else if (final == 'Z') {
        key = ExtendedKey(scan::ShiftTab);
    } else {
        key = LetterKey(final);
    }
    if (key) Emit(*key);
}

void KeyDecoder::FinishUtf8() {
    std::size_t pos = 0;
    const char32_t code = platform::DecodeUtf8(pending_, pos);
    pending_.clear();
    // U+FFFD, the usual replacement for malformed input, gives no key.
    if (code != 0xFFFD) EmitCharacter(code);
}

void KeyDecoder::Tick(std::int64_t nowMs) {
    // A delay exactly reached counts as run out, in step with Deadline: an Esc from 100 with a
    // delay of 40 settles at 140, so a caller waking then does not loop.
    if (pending_.empty() || nowMs - pendingSince_ < escapeDelayMs_) return;
    if (pending_.size() == 1 && static_cast<std::uint8_t>(pending_[0]) == kEsc) {
        Emit(PlainKey(keys::Esc));
    } else if (pending_ == "\x1bO") {
        // A terminal sends a whole sequence at once, so "Esc O" with nothing after it is the two
        // keys typed quickly ("Esc", then O for OUI or Options), not a cut sequence.
        Emit(PlainKey(keys::Esc));
        Emit(PlainKey('O'));
    }
    pending_.clear();
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
    if (pending_.empty()) return std::nullopt;
    return pendingSince_ + escapeDelayMs_;
}

}  // namespace tr8::terminal

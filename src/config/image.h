#pragma once

// The configuration image: one radio's whole configuration as 1280 unsigned 16-bit words, laid out
// exactly as the radio's memory. Words 0..494 hold the 99 channels, words 1024..1046 selective
// calling, functions, display and model; every other word is radio memory this program carries
// unchanged. The packing operations below take the image's fields apart and put them together;
// they are pure and have fixed, total behaviour on every input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tr8::config {

inline constexpr std::size_t kImageWords = 1280;
using Image = std::array<std::uint16_t, kImageWords>;

// Word numbers of the regions and option words of the image.
inline constexpr std::size_t kChannelWords = 5;       // words per channel
inline constexpr std::size_t kSequenceBase = 1024;    // sequence k starts at 1024 + 4(k - 1)
inline constexpr std::size_t kFleetCode1Word = 1035;  // fleet codes: words 1035..1037
inline constexpr std::size_t kCallTrainWord = 1038;   // call train, return call, display codes
inline constexpr std::size_t kSelCallOptionsWord = 1039;
inline constexpr std::size_t kPttWord = 1040;
inline constexpr std::size_t kComEndWord = 1041;
inline constexpr std::size_t kRingingWord = 1042;
inline constexpr std::size_t kPowerOnWord = 1043;
inline constexpr std::size_t kScanWord = 1044;
inline constexpr std::size_t kChannelCountWord = 1045;
inline constexpr std::size_t kModelWord = 1046;

// The first of the five words of channel n (1..99).
constexpr std::size_t ChannelWord(int n) {
    return kChannelWords * static_cast<std::size_t>(n - 1);
}
// The first word of tone sequence k: 1024 + 4(k - 1) for sequences 1..3; the fleet codes 4 and
// 5 begin in words 1035 and 1036.
constexpr std::size_t SequenceWord(int k) {
    return k <= 3 ? kSequenceBase + 4 * static_cast<std::size_t>(k - 1)
                  : kFleetCode1Word + static_cast<std::size_t>(k - 4);
}
// The word of sequence 1 or 2 that holds its variable flags and the display positions of its
// code symbol ("R" for 1, "A" for 2).
constexpr std::size_t SequenceFlagsWord(int k) {
    return SequenceWord(k) + 3;
}

// Bit BitNo (0..7) of the low byte, or of the high byte when `high` is set; 0 or 1.
constexpr int GetBit(std::uint16_t word, bool high, int bitNo) {
    const int shift = (bitNo & 7) + (high ? 8 : 0);
    return (word >> shift) & 1;
}

// Sets or clears bit BitNo (0..7) of the low or high byte; the other bits are unchanged.
constexpr void SetBit(int bitNo, bool high, bool value, std::uint16_t& word) {
    const int shift = (bitNo & 7) + (high ? 8 : 0);
    const auto mask = static_cast<std::uint16_t>(1u << shift);
    word = static_cast<std::uint16_t>(value ? (word | mask) : (word & ~mask));
}

// Nibble NibbleNo (0..3): nibble 0 is bits 3..0, nibble 3 bits 15..12.
constexpr std::uint8_t GetNibble(int nibbleNo, std::uint16_t word) {
    return static_cast<std::uint8_t>((word >> ((nibbleNo & 3) * 4)) & 0xF);
}

// Stores a nibble; a value above 15 is stored as 15, so a field can never spill into its
// neighbours. The other nibbles are unchanged.
constexpr void SetNibble(int nibbleNo, std::uint8_t value, std::uint16_t& word) {
    const int shift = (nibbleNo & 3) * 4;
    const unsigned nibble = value > 15 ? 15u : value;
    word = static_cast<std::uint16_t>((word & ~(0xFu << shift)) | (nibble << shift));
}

constexpr std::uint8_t LowByte(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xFF);
}
constexpr std::uint8_t HighByte(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}

// Replaces the high or the low byte; the other byte is unchanged.
constexpr void SetByte(bool high, std::uint8_t value, std::uint16_t& word) {
    word = high ? static_cast<std::uint16_t>((word & 0x00FFu) | (unsigned{value} << 8))
                : static_cast<std::uint16_t>((word & 0xFF00u) | value);
}

// The tone character of a nibble: below 10 "0" + value, otherwise value + 55 ("A" for 10).
constexpr char HexDigitChar(std::uint8_t value) {
    return static_cast<char>(value < 10 ? '0' + value : value + 55);
}

// The value of a tone character: a character below ":" gives its code minus 48, any other its code
// minus 55, taken as a byte. Only "0".."9" and upper-case "A".."F" give 0..15; "a" gives 42, and
// any value above 15 becomes "F" when stored through SetNibble.
constexpr std::uint8_t HexDigitValue(char c) {
    const auto code = static_cast<unsigned char>(c);
    return static_cast<std::uint8_t>(code < ':' ? code - 48u : code - 55u);
}

// The characters taken as hex digits (HexDigitValue), the last with weight 1, the one before with
// weight 16 and so on, modulo 256: two characters give the byte they spell.
constexpr std::uint8_t HexTextValue(std::string_view text) {
    unsigned sum = 0;
    for (const char c : text) sum = (sum * 16u + HexDigitValue(c)) & 0xFFu;
    return static_cast<std::uint8_t>(sum);
}

// The first `count` characters taken as decimal digits (code minus 48, unchecked), the count-th
// with weight 1, modulo 65536. A count of 0 or less gives 0; a count beyond the text's length
// takes the whole text.
constexpr std::uint16_t DecimalTextValue(std::string_view text, int count) {
    unsigned sum = 0;
    for (std::size_t i = 0; count > 0 && i < text.size() && i < static_cast<std::size_t>(count);
         ++i) {
        sum = (sum * 10u + static_cast<unsigned>(static_cast<unsigned char>(text[i]) - 48u)) &
              0xFFFFu;
    }
    return static_cast<std::uint16_t>(sum);
}

}  // namespace tr8::config

#pragma once

// The lines that pass between the tool and the radio: command lines, the S1 data records and the
// S9 end line, in upper-case hexadecimal.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/radio_image.h"

namespace tr8::link {

inline constexpr std::size_t kCommandTextMax = 11;
inline constexpr std::size_t kRecordDataMax = 16;

// "S", the kind digit, the text cut to 11 characters, carriage return.
std::string CommandLine(char kind, std::string_view text);

// Upper-case hexadecimal, most significant digit first.
std::string HexByte(std::uint8_t value);
std::string HexWord(std::uint16_t value);

// Radio address of image word `word`.
constexpr std::uint16_t RadioAddress(std::size_t word) {
    return static_cast<std::uint16_t>(kRadioBaseAddress + 2 * word);
}

// Ones' complement of the low 8 bits of the sum of `bytes`.
std::uint8_t RecordChecksum(const std::uint8_t* bytes, std::size_t count);

// The S1 record that carries image words w .. w + count/2 - 1 (count data bytes, even, at most
// 16), ending in a carriage return: 2 * count + 11 characters.
std::string DataRecord(const RadioImage& image, std::size_t w, std::size_t count = 16);

// The value of a received hexadecimal digit as the radio link reads it: below ":" its code minus
// 30h, anything else its code minus 37h, so only upper-case letters give the right value.
constexpr std::uint8_t HexDigitFromRadio(std::uint8_t c) {
    return static_cast<std::uint8_t>(c < ':' ? c - 0x30 : c - 0x37);
}

// Two characters of `line` at `pos` as one byte; nothing when the line has no two characters
// left.
std::optional<std::uint8_t> ReadHexByte(std::string_view line, std::size_t& pos);

enum class RecordKind {
    Data,          // a good S1 record
    End,           // a line beginning "S9"
    NotARecord,    // neither "S1" nor "S9"
    Truncated,     // the line ends before its checksum
    BadChecksum,   // the checksum does not match
    BadLength,     // fewer than 3 or more than 19 in the byte count
    OutsideImage,  // a word it carries falls outside the image
};

struct ReceivedRecord {
    RecordKind kind = RecordKind::NotARecord;
    std::uint16_t address = 0;
    std::size_t firstWord = 0;  // (address - AE00h) / 2 in unsigned 16-bit arithmetic
    std::size_t dataCount = 0;
    std::array<std::uint8_t, kRecordDataMax> data{};
    std::size_t WordCount() const { return dataCount / 2; }
    std::uint16_t Word(std::size_t k) const {
        return static_cast<std::uint16_t>(data[2 * k] << 8 | data[2 * k + 1]);
    }
};

// Judges one received line (00h and FFh already dropped; the line end may be there or not). An
// odd address stores from the word below; an odd number of data bytes leaves the last one out.
ReceivedRecord ParseReceivedRecord(std::string_view line);

// Stores the words of a good data record into `image`.
void StoreRecord(const ReceivedRecord& record, RadioImage& image);

}  // namespace tr8::link

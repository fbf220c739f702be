/*
 * Turns commands and image words into the text lines of the link, and received lines back into
 * checked records. Outgoing data goes through `DataRecord`, which adds length, address and
 * checksum. Incoming lines go through `ParseReceivedRecord`, which gives each failure its own
 * kind, and only a record of kind `Data` is fit for `StoreRecord`. Nothing here keeps state
 * between calls.
 */
#include "link/records.h"

namespace tr8::link {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

std::string CommandLine(char kind, std::string_view text) {
    std::string line = "S";
    line += kind;
    // Longer text is cut to the limit without notice.
    line += text.substr(0, kCommandTextMax);
    line += '\r';
    return line;
}

std::string HexByte(std::uint8_t value) {
    return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

std::string HexWord(std::uint16_t value) {
    return HexByte(static_cast<std::uint8_t>(value >> 8)) +
           HexByte(static_cast<std::uint8_t>(value & 0xFF));
}

// Ones' complement of the low byte of the sum. For bytes 13h, AEh, 00h and sixteen zeros the sum
// is C1h and the result 3Eh.
std::uint8_t RecordChecksum(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(~sum & 0xFF);
}

std::string DataRecord(const RadioImage& image, std::size_t w, std::size_t count) {
    const std::uint16_t address = RadioAddress(w);
    std::array<std::uint8_t, 3 + kRecordDataMax> bytes{};
    // The length covers two address bytes, the data and the checksum: 16 data bytes give 19, sent
    // as "13".
    bytes[0] = static_cast<std::uint8_t>(count + 3);
    bytes[1] = static_cast<std::uint8_t>(address >> 8);
    bytes[2] = static_cast<std::uint8_t>(address & 0xFF);
    for (std::size_t k = 0; k < count / 2; ++k) {
        bytes[3 + 2 * k] = static_cast<std::uint8_t>(image.at(w + k) >> 8);
        bytes[4 + 2 * k] = static_cast<std::uint8_t>(image.at(w + k) & 0xFF);
    }
    // The checksum covers the length byte, the address and the data, but not the "S1".
    const std::size_t used = 3 + count / 2 * 2;
    std::string record = "S1";
    for (std::size_t i = 0; i < used; ++i) record += HexByte(bytes[i]);
    record += HexByte(RecordChecksum(bytes.data(), used));
    record += '\r';
    return record;
}

// `pos` moves past the two digits on success and stays put when fewer than two characters are
// left.
std::optional<std::uint8_t> ReadHexByte(std::string_view line, std::size_t& pos) {
    if (pos + 2 > line.size()) return std::nullopt;
    const auto high = HexDigitFromRadio(static_cast<std::uint8_t>(line[pos]));
    const auto low = HexDigitFromRadio(static_cast<std::uint8_t>(line[pos + 1]));
    pos += 2;
    return static_cast<std::uint8_t>(high * 16 + low);
}

ReceivedRecord ParseReceivedRecord(std::string_view line) {
    ReceivedRecord record;
    if (line.substr(0, 2) == "S9") {
        record.kind = RecordKind::End;
        return record;
    }
    if (line.substr(0, 2) != "S1") return record;
    std::size_t pos = 2;
    const auto count = ReadHexByte(line, pos);
    if (!count) {
        record.kind = RecordKind::Truncated;
        return record;
    }
    // Checked before any data is read, because this length bounds the writes into `record.data`. A
    // length of 3 is a record without data.
    if (*count < 3 || *count > 3 + kRecordDataMax) {
        record.kind = RecordKind::BadLength;
        return record;
    }
    unsigned sum = *count;
    const auto high = ReadHexByte(line, pos);
    const auto low = ReadHexByte(line, pos);
    if (!high || !low) {
        record.kind = RecordKind::Truncated;
        return record;
    }
    sum += *high + *low;
    record.address = static_cast<std::uint16_t>(*high << 8 | *low);
    record.dataCount = *count - 3u;
    for (std::size_t i = 0; i < record.dataCount; ++i) {
        const auto byte = ReadHexByte(line, pos);
        if (!byte) {
            record.kind = RecordKind::Truncated;
            return record;
        }
        record.data[i] = *byte;
        sum += *byte;
    }
    const auto checksum = ReadHexByte(line, pos);
    if (!checksum) {
        record.kind = RecordKind::Truncated;
        return record;
    }
    if (*checksum != static_cast<std::uint8_t>(~sum & 0xFF)) {
        record.kind = RecordKind::BadChecksum;
        return record;
    }
    // AE10h gives word 8. An address below the base wraps round in 16 bits: ADFEh becomes FFFEh,
    // word 32767, which the range test then refuses.
    record.firstWord = static_cast<std::uint16_t>(record.address - kRadioBaseAddress) / 2u;
    if (record.firstWord + record.WordCount() > kImageWords) {
        record.kind = RecordKind::OutsideImage;
        return record;
    }
    record.kind = RecordKind::Data;
    return record;
}

// Writes without a bounds check, so the record must have passed the parser's range test.
void StoreRecord(const ReceivedRecord& record, RadioImage& image) {
    for (std::size_t k = 0; k < record.WordCount(); ++k)
        image[record.firstWord + k] = record.Word(k);
}

}  // namespace tr8::link

#include "config/csv_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::config {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A blank around a cell; a tab is one only when it does not separate cells.
bool IsBlank(char c, char separator) {
    return c == ' ' || (c == '\t' && separator != '\t');
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

std::string_view Trim(std::string_view text, char separator) {
    while (!text.empty() && IsBlank(text.front(), separator)) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back(), separator)) text.remove_suffix(1);
    return text;
}

// Steps over the line end at text[pos] (CR LF, LF or CR).
void SkipLineEnd(std::string_view text, std::size_t& pos) {
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
}

// The separator of the first line that is not blank: of ';', tab and ',', the one it holds most
// often outside quotes (';' before tab before ',' when as many), ',' when it holds none.
char DetectSeparator(std::string_view text) {
    constexpr std::array<char, 3> kSeparators = {';', '\t', ','};
    std::array<int, 3> counts{};
    bool quoted = false;
    bool content = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            content = true;
        } else if (quoted) {
            continue;
        } else if (IsLineEnd(c)) {
            if (content) break;
        } else if (c != ' ') {
            content = true;
            for (std::size_t i = 0; i < kSeparators.size(); ++i)
                if (c == kSeparators[i]) ++counts[i];
        }
    }
    std::size_t best = kSeparators.size() - 1;
    for (std::size_t i = kSeparators.size(); i-- > 0;)
        if (counts[i] > 0 && counts[i] >= counts[best]) best = i;
    return kSeparators[best];
}

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 into UTF-8; its five unassigned bytes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view text) {
    static constexpr std::array<char16_t, 32> kHigh = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        platform::AppendUtf8(byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char32_t{byte},
                             out);
    }
    return out;
}

// UTF-16 after its byte-order mark into UTF-8; a lone surrogate or an odd last byte is U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                platform::AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        platform::AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u, out);
    }
    if (i < bytes.size()) platform::AppendUtf8(kReplacement, out);
    return out;
}

// Whether the bytes are a workbook rather than text: a zip archive (.xlsx, .ods) or a compound
// file (.xls).
bool IsWorkbook(std::string_view bytes) {
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
           bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

// The byte order of UTF-16 written without a byte-order mark, as some programs save it: at its
// start (the first 256 bytes) every other byte is 0 and no other byte is, the zeros second
// (little-endian) or first (big-endian). A text in any 8-bit encoding holds no such zeros.
std::optional<bool> Utf16WithoutMark(std::string_view bytes) {
    const std::size_t sample = std::min<std::size_t>(bytes.size(), 256) & ~std::size_t{1};
    if (sample == 0) return std::nullopt;
    std::array<std::size_t, 2> zeros{};
    for (std::size_t i = 0; i < sample; ++i)
        if (bytes[i] == '\0') ++zeros[i % 2];
    const std::size_t half = sample / 2;
    if (zeros[1] == half && zeros[0] == 0) return false;
    if (zeros[0] == half && zeros[1] == 0) return true;
    return std::nullopt;
}

// The separator a first line "sep=X" (as a spreadsheet writes it, quoted or not) names, or
// nothing when the first line is not one.
std::optional<char> SeparatorLine(std::string_view text, std::size_t& lineLength) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    std::string_view line = text.substr(0, end);
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        line = line.substr(1, line.size() - 2);
    if (line.size() != 5) return std::nullopt;
    std::string key(line.substr(0, 4));
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (key != "sep=") return std::nullopt;
    const char separator = line[4];
    if (separator == '"' || separator == ' ' || IsLineEnd(separator)) return std::nullopt;
    lineLength = end;
    return separator;
}

}  // namespace

// Cells are UTF-8 (the reader makes them so).
std::string QuotedCell(std::string_view cell) {
    constexpr std::size_t kShown = 40;
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < cell.size() && count < kShown; ++count)
        platform::DecodeUtf8(cell, pos);
    std::string shown = platform::WithoutControlCharacters(cell.substr(0, pos));
    if (pos < cell.size()) shown += "...";
    return "« " + shown + " »";
}

std::string_view PlanText(std::string_view bytes, std::string& decoded) {
    if (bytes.starts_with("\xFF\xFE")) {
        decoded = Utf16ToUtf8(bytes.substr(2), false);
    } else if (bytes.starts_with("\xFE\xFF")) {
        decoded = Utf16ToUtf8(bytes.substr(2), true);
    } else if (const auto bigEndian = Utf16WithoutMark(bytes)) {
        decoded = Utf16ToUtf8(bytes, *bigEndian);
    } else {
        if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
        // Text that is UTF-8 already is read where it lies.
        if (platform::IsUtf8(bytes)) return bytes;
        decoded = Cp1252ToUtf8(bytes);
    }
    return decoded;
}

CsvReader::CsvReader(std::string_view bytes) {
    if (IsWorkbook(bytes)) {
        fault_ = PlanProblem{1, "classeur tableur : enregistrez-le en CSV"};
        return;
    }
    text_ = PlanText(bytes, decoded_);
    std::size_t declared = 0;
    if (const auto named = SeparatorLine(text_, declared)) {
        separator_ = *named;
        pos_ = declared;
        if (pos_ < text_.size()) {
            SkipLineEnd(text_, pos_);
            ++line_;
        }
    } else {
        separator_ = DetectSeparator(text_);
    }
}

std::optional<CsvRow> CsvReader::Next() {
    const std::string_view text = text_;
    const char separator = separator_;
    std::size_t pos = pos_;
    if (fault_ || pos >= text.size()) return std::nullopt;
    CsvRow row{line_, {}};
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos], separator)) ++pos;
        std::string cell;
        if (pos < text.size() && text[pos] == '"') {
            const int opened = line_;
            ++pos;
            bool closed = false;
            while (pos < text.size()) {
                const char c = text[pos];
                if (c == '"') {
                    if (pos + 1 < text.size() && text[pos + 1] == '"') {
                        cell += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                if (IsLineEnd(c)) {
                    const std::size_t start = pos;
                    SkipLineEnd(text, pos);
                    cell.append(text.substr(start, pos - start));
                    ++line_;
                    continue;
                }
                cell += c;
                ++pos;
            }
            if (!closed) {
                fault_ = PlanProblem{opened, "guillemet jamais refermé"};
                return std::nullopt;
            }
            while (pos < text.size() && IsBlank(text[pos], separator)) ++pos;
            if (pos < text.size() && text[pos] != separator && !IsLineEnd(text[pos])) {
                std::size_t end = pos;
                while (end < text.size() && text[end] != separator && !IsLineEnd(text[end])) ++end;
                fault_ = PlanProblem{line_, "caractère inattendu après un guillemet fermant : " +
                                                QuotedCell(text.substr(pos, end - pos))};
                return std::nullopt;
            }
        } else {
            const std::size_t start = pos;
            while (pos < text.size() && text[pos] != separator && !IsLineEnd(text[pos])) ++pos;
            cell = Trim(text.substr(start, pos - start), separator);
        }
        row.cells.push_back(std::move(cell));
        if (pos < text.size() && text[pos] == separator) {
            ++pos;
            // A separator at the very end still closes a last, empty cell.
            if (pos == text.size()) row.cells.emplace_back();
            continue;
        }
        if (pos < text.size()) {
            SkipLineEnd(text, pos);
            ++line_;
        }
        break;
    }
    pos_ = pos;
    return row;
}

Expected<CsvTable, PlanProblem> ReadCsv(std::string_view bytes) {
    CsvReader reader(bytes);
    CsvTable table;
    table.separator = reader.Separator();
    while (auto row = reader.Next()) table.rows.push_back(std::move(*row));
    if (reader.Fault()) return Unexpected{*reader.Fault()};
    return table;
}

}  // namespace tr8::config

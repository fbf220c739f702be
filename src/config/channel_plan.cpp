#include "config/channel_plan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "config/chirp_plan.h"
#include "config/editor_rules.h"
#include "config/frequency.h"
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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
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

namespace {

// A heading as headings are compared: lower case, accents and blanks dropped, so that
// "Fréquence émission", "FREQUENCE EMISSION" and "frequenceemission" are one name.
std::string HeadingKey(std::string_view heading) {
    // U+00C0..U+00FF without their accents; 0 keeps the letter as it is. The view is given its
    // length: made from the bare literal it would end at the first 0.
    using namespace std::string_view_literals;
    static constexpr std::string_view kFolded =
        "aaaaaaaceeeeiiii\0nooooo\0ouuuuy\0\0aaaaaaaceeeeiiii\0nooooo\0ouuuuy\0y"sv;
    static_assert(kFolded.size() == 0x100 - 0xC0);
    std::string key;
    std::size_t pos = 0;
    while (pos < heading.size()) {
        const std::size_t start = pos;
        const char32_t code = platform::DecodeUtf8(heading, pos);
        if (code == ' ' || code == '\t' || code == 0xA0 || code == 0x202F || code == 0x2007)
            continue;
        if (code >= 'A' && code <= 'Z') {
            key += static_cast<char>(code - 'A' + 'a');
        } else if (code >= 0xC0 && code <= 0xFF && kFolded[code - 0xC0] != '\0') {
            key += kFolded[code - 0xC0];
        } else {
            key.append(heading.substr(start, pos - start));
        }
    }
    return key;
}

// A decimal number in a canonical spelling, so that two spellings of one value compare equal:
// "," taken as ".", leading zeros of the whole part and trailing zeros of the decimals dropped.
// Nothing when the text is not digits with at most one decimal mark.
std::optional<std::string> CanonicalNumber(std::string_view text) {
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    const std::size_t point = number.find('.');
    std::string whole = number.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : number.substr(point + 1);
    const auto digits = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), IsDigit);
    };
    if (number.empty() || !digits(whole) || !digits(decimals) ||
        whole.size() + decimals.size() == 0)
        return std::nullopt;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    decimals.erase(std::min(decimals.find_last_not_of('0') + 1, decimals.size()));
    return decimals.empty() ? whole : whole + "." + decimals;
}

// Whether a cell gives the value the export writes for the field now.
bool SameAsExported(std::string_view cell, const std::string& exported) {
    if (cell.empty() || exported.empty()) return cell.empty() && exported.empty();
    const auto a = CanonicalNumber(cell);
    const auto b = CanonicalNumber(exported);
    return a && b && *a == *b;
}

enum class Column { Channel, Tx, Rx, TxCtcss, RxCtcss, None };

constexpr std::array<std::pair<std::string_view, Column>, 5> kColumns = {{
    {kPlanChannelColumn, Column::Channel},
    {kPlanTxColumn, Column::Tx},
    {kPlanRxColumn, Column::Rx},
    {kPlanTxCtcssColumn, Column::TxCtcss},
    {kPlanRxCtcssColumn, Column::RxCtcss},
}};

// The French headings a plan may carry instead, as a technician writes them; each is compared
// by its HeadingKey.
constexpr std::array<std::pair<std::string_view, Column>, 11> kFrenchColumns = {{
    {"Canal", Column::Channel},
    {"Fréquence émission", Column::Tx},
    {"Fréq. émission", Column::Tx},
    {"Fréq émission", Column::Tx},
    {"Tx", Column::Tx},
    {"Fréquence réception", Column::Rx},
    {"Fréq. réception", Column::Rx},
    {"Fréq réception", Column::Rx},
    {"Rx", Column::Rx},
    {"CTCSS émission", Column::TxCtcss},
    {"CTCSS réception", Column::RxCtcss},
}};

Column ColumnNamed(std::string_view heading) {
    const std::string key = HeadingKey(heading);
    for (const auto& [name, column] : kColumns)
        if (key == name) return column;
    for (const auto& [name, column] : kFrenchColumns)
        if (key == HeadingKey(name)) return column;
    return Column::None;
}

std::string ColumnList() {
    std::string list;
    for (const auto& [name, column] : kColumns) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

// The headings the import knows, English and French, for a message.
std::string KnownColumns() {
    std::string list = ColumnList() + ", ou en français ";
    bool first = true;
    for (const auto& [name, column] : kFrenchColumns) {
        if (name == "Fréq émission" || name == "Fréq réception") continue;
        if (!first) list += ", ";
        list += name;
        first = false;
    }
    return list;
}

// The headings of a row, for a message.
std::string SeenColumns(const CsvRow& row) {
    std::string list;
    for (const std::string& cell : row.cells) {
        if (cell.empty()) continue;
        if (!list.empty()) list += ", ";
        list += QuotedCell(cell);
    }
    return list.empty() ? std::string("aucune") : list;
}

bool BlankRow(const CsvRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const std::string& cell) { return cell.empty(); });
}

// The value of a cell of digits only, held at a ceiling so that a long run cannot wrap.
std::optional<int> WholeNumber(std::string_view cell) {
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), IsDigit)) return std::nullopt;
    int value = 0;
    for (const char c : cell) value = std::min(value * 10 + (c - '0'), 100000);
    return value;
}

struct Header {
    std::array<std::optional<std::size_t>, 5> index{};  // cell of each Column, when given
    std::vector<Column> columns;                        // the Column of each header cell
    std::vector<std::string> names;
};

std::optional<std::size_t>& IndexOf(Header& header, Column column) {
    return header.index[static_cast<std::size_t>(column)];
}

void ReadHeader(const CsvRow& row, Header& header, PlanFaults& faults) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const Column column = ColumnNamed(row.cells[i]);
        if (column != Column::None) {
            std::optional<std::size_t>& index = IndexOf(header, column);
            if (index) {
                faults.Add({row.line, "colonne " + QuotedCell(row.cells[i]) + " donnée deux fois"});
            }
            index = i;
        }
        header.columns.push_back(column);
        header.names.push_back(row.cells[i]);
    }
    const std::string columns =
        "colonnes lues : " + SeenColumns(row) + " ; colonnes connues : " + KnownColumns();
    if (!IndexOf(header, Column::Channel)) {
        faults.Add({row.line, "colonne « canal » absente de l'en-tête (" + columns + ")"});
        return;
    }
    const bool anyData = std::any_of(header.columns.begin(), header.columns.end(), [](Column c) {
        return c != Column::None && c != Column::Channel;
    });
    if (!anyData) {
        faults.Add({row.line, "aucune colonne de données reconnue (" + columns + ")"});
    }
}

std::string FrequencyRule(const FrequencyLimits& limits) {
    return "il faut un nombre de MHz d'au moins " + limits.freqMinText + " et de moins de " +
           limits.freqMaxText + ", sur la trame de 10 kHz ou de 12,5 kHz";
}

// A frequency as a French spreadsheet shows it: a decimal comma and at least two decimals,
// without the zeros after them ("145,0125", "145,01", "146,50").
std::string ShortFrequencyText(std::uint16_t freq, std::uint16_t fine) {
    std::string text = PlanFrequencyText(freq, fine, ',');
    const std::size_t comma = text.find(',');
    while (comma != std::string::npos && text.size() > comma + 3 && text.back() == '0')
        text.pop_back();
    return text;
}

// Below one step of the 12.5 kHz raster, in units of 100 Hz: a change this small is what a
// column shown with two decimals and saved as shown makes of a frequency.
constexpr long kRoundingSuspect = 125;

// One frequency cell into a side of a channel; a refusal is returned as its message. A new
// frequency less than one raster step from the one it replaces adds a warning.
std::optional<std::string> TakeFrequency(std::string_view cell, std::string_view column,
                                         ChannelRecord& channel, Side side,
                                         const FrequencyLimits& limits,
                                         std::optional<std::string>& warning) {
    const bool tx = side == Side::Transmit;
    std::uint16_t& freq = tx ? channel.txFreq : channel.rxFreq;
    const std::uint16_t fine = tx ? channel.txFine : channel.rxFine;
    if (SameAsExported(cell, PlanFrequencyText(freq, fine))) return std::nullopt;
    if (cell.empty()) {
        // As the channel editor deletes: the frequency is no longer set, its rest stays.
        freq = kNoFrequency;
        return std::nullopt;
    }
    const auto typed = ParseFrequency(cell, limits);
    if (!typed) {
        return std::string(column) + " refusée : " + QuotedCell(cell) + " (" +
               FrequencyRule(limits) + ")";
    }
    if (freq != kNoFrequency) {
        const long was = freq * 1000L + fine;
        const long now = typed->freq * 1000L + typed->fine;
        if (was != now && std::abs(was - now) < kRoundingSuspect) {
            warning = ShortFrequencyText(freq, fine) + " -> " +
                      ShortFrequencyText(typed->freq, typed->fine) + ", arrondi du tableur ?";
        }
    }
    StoreSide(channel, side, *typed);
    return std::nullopt;
}

std::optional<std::string> TakeCtcss(std::string_view cell, std::string_view column,
                                     std::uint8_t& ctcss) {
    if (SameAsExported(cell, PlanCtcssText(ctcss))) return std::nullopt;
    if (cell.empty()) {
        ctcss = kNoCtcss;
        return std::nullopt;
    }
    const auto number = WholeNumber(cell);
    if (!number || *number > kMaxCtcssNumber) {
        return std::string(column) + " refusé : " + QuotedCell(cell) + " (un numéro de 0 à " +
               std::to_string(kMaxCtcssNumber) + ", ou vide pour aucun CTCSS)";
    }
    ctcss = static_cast<std::uint8_t>(*number);
    return std::nullopt;
}

}  // namespace

std::string PlanFrequencyText(std::uint16_t freq, std::uint16_t fine, char decimalMark) {
    if (freq == kNoFrequency) return {};
    // In units of 100 Hz; a rest beyond 100 kHz (a value the editor cannot give) is added as
    // it stands, so the text is the frequency the two words make.
    const long units = freq * 1000L + fine;
    std::string decimals = std::to_string(units % 10000);
    decimals.insert(0, 4 - decimals.size(), '0');
    return std::to_string(units / 10000) + decimalMark + decimals;
}

std::string PlanCtcssText(std::uint8_t ctcss) {
    return ctcss == kNoCtcss ? std::string() : std::to_string(ctcss);
}

std::string ExportChannelPlan(const WorkingTables& tables, char separator) {
    const char mark = separator == ';' ? ',' : '.';
    std::string text;
    for (const auto& [name, column] : kColumns) {
        if (!text.empty()) text += separator;
        text += name;
    }
    text += "\r\n";
    for (int n = 1; n <= kChannelTotal; ++n) {
        const ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
        text += std::to_string(n);
        text += separator;
        text += PlanFrequencyText(channel.txFreq, channel.txFine, mark);
        text += separator;
        text += PlanFrequencyText(channel.rxFreq, channel.rxFine, mark);
        text += separator;
        text += PlanCtcssText(channel.txCtcss);
        text += separator;
        text += PlanCtcssText(channel.rxCtcss);
        text += "\r\n";
    }
    return text;
}

void PlanFaults::Add(PlanProblem problem) {
    if (shown.size() < kShownPlanProblems) {
        shown.push_back(std::move(problem));
    } else {
        ++more;
    }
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

std::vector<PlanProblem> TakePlanRow(const PlanRow& row, WorkingTables& tables,
                                     std::vector<PlanProblem>& warnings,
                                     const PlanFieldNames& names) {
    const std::string channelName = "canal " + std::to_string(row.channel) + " : ";
    if (row.channel < 1 || row.channel > kChannelTotal) {
        return {{row.line, "numéro de canal refusé : " + QuotedCell(std::to_string(row.channel)) +
                               " (de 1 à " + std::to_string(kChannelTotal) + ")"}};
    }
    ChannelRecord channel = tables.channels[static_cast<std::size_t>(row.channel)];
    std::vector<std::optional<std::string>> refusals;
    std::optional<std::string> txWarning;
    std::optional<std::string> rxWarning;
    if (row.tx)
        refusals.push_back(TakeFrequency(*row.tx, names.tx, channel, Side::Transmit,
                                         tables.freqLimits, txWarning));
    if (row.rx)
        refusals.push_back(
            TakeFrequency(*row.rx, names.rx, channel, Side::Receive, tables.freqLimits, rxWarning));
    // The same rounding on both sides is told once.
    if (rxWarning == txWarning) rxWarning.reset();
    for (const auto& warning : {txWarning, rxWarning})
        if (warning) warnings.push_back({row.line, channelName + *warning});
    if (row.txCtcss) refusals.push_back(TakeCtcss(*row.txCtcss, names.txCtcss, channel.txCtcss));
    if (row.rxCtcss) refusals.push_back(TakeCtcss(*row.rxCtcss, names.rxCtcss, channel.rxCtcss));
    std::vector<PlanProblem> problems;
    for (const auto& refusal : refusals)
        if (refusal) problems.push_back({row.line, channelName + *refusal});
    if (!problems.empty()) return problems;
    FollowChannelEditor(channel);
    tables.channels[static_cast<std::size_t>(row.channel)] = channel;
    return problems;
}

namespace {

constexpr PlanFieldNames kChirpFieldNames = {"émission (Frequency, Duplex, Offset)",
                                             "réception (Frequency)", "CTCSS émission (Hz)",
                                             "CTCSS réception (Hz)"};

// The channels a plan's rows go to, and what their rows made of them so far.
struct ChannelRows {
    WorkingTables updated;
    std::array<int, kChannelTotal + 1> givenOnLine{};
    int rank = 0;  // data rows seen, for --renumber
};

// One row of a plan, of either kind, into its channel: the one way a row becomes a channel.
void TakeRow(const PlanCells& cells, int line, bool renumber, const PlanFieldNames& names,
             ChannelRows& rows, PlanImportResult& result, PlanFaults& faults) {
    ++rows.rank;
    int n = rows.rank;
    if (renumber) {
        if (n > kChannelTotal) {
            faults.Add({line, "plus de " + std::to_string(kChannelTotal) +
                                  " lignes : --renumber numérote les canaux 1 à " +
                                  std::to_string(kChannelTotal)});
            return;
        }
    } else {
        const auto number = WholeNumber(cells.channel);
        if (!number || *number < 1 || *number > kChannelTotal) {
            faults.Add({line, "numéro de canal refusé : " + QuotedCell(cells.channel) +
                                  " (de 1 à " + std::to_string(kChannelTotal) + ")"});
            return;
        }
        n = *number;
    }
    if (rows.givenOnLine[static_cast<std::size_t>(n)] != 0) {
        faults.Add({line, "le canal " + std::to_string(n) + " est déjà donné ligne " +
                              std::to_string(rows.givenOnLine[static_cast<std::size_t>(n)])});
        return;
    }
    rows.givenOnLine[static_cast<std::size_t>(n)] = line;
    ++result.rowsRead;
    PlanRow row = cells.fields;
    row.line = line;
    row.channel = n;
    for (PlanProblem& problem : TakePlanRow(row, rows.updated, result.warnings, names))
        faults.Add(std::move(problem));
}

// The cells of a row of the tool's own plan, found by its header.
PlanCells OwnPlanCells(const CsvRow& row, Header& header) {
    const auto cell = [&](Column column) -> std::optional<std::string> {
        const auto& index = IndexOf(header, column);
        if (!index) return std::nullopt;
        return row.cells[*index];
    };
    return {row.cells[*IndexOf(header, Column::Channel)],
            {row.line, 0, cell(Column::Tx), cell(Column::Rx), cell(Column::TxCtcss),
             cell(Column::RxCtcss)}};
}

}  // namespace

Expected<PlanImportResult, PlanFaults> ImportChannelPlan(std::string_view csv,
                                                         WorkingTables& tables,
                                                         const PlanImportOptions& options) {
    CsvReader reader(csv);
    PlanFaults faults;
    const auto unreadable = [&] {
        faults.Add(*reader.Fault());
        return Unexpected{std::move(faults)};
    };
    std::optional<CsvRow> heading;
    while ((heading = reader.Next()) && BlankRow(*heading)) {
    }
    if (!heading) {
        if (reader.Fault()) return unreadable();
        faults.Add({1, "le tableau est vide : il faut une ligne d'en-tête (" + ColumnList() + ")"});
        return Unexpected{std::move(faults)};
    }

    PlanImportResult result;
    result.chirp = IsChirpHeading(*heading);
    Header header;
    std::optional<ChirpRows> chirp;
    if (result.chirp) {
        chirp = ChirpRows::FromHeading(*heading, options.ctcssList, faults);
    } else {
        ReadHeader(*heading, header, faults);
    }
    if (!faults.Empty()) return Unexpected{std::move(faults)};

    const std::size_t width = heading->cells.size();
    std::vector<bool> unnamedUsed(width, false);
    ChannelRows rows{tables};
    while (const auto row = reader.Next()) {
        if (BlankRow(*row)) continue;
        const bool extraFilled =
            row->cells.size() > width &&
            std::any_of(row->cells.begin() + static_cast<std::ptrdiff_t>(width), row->cells.end(),
                        [](const std::string& cell) { return !cell.empty(); });
        if (row->cells.size() < width || extraFilled) {
            ++rows.rank;
            faults.Add({row->line, "la ligne a " + std::to_string(row->cells.size()) +
                                       " cellules, l'en-tête en a " + std::to_string(width)});
            continue;
        }
        if (chirp) {
            const auto cells = chirp->Cells(*row, faults);
            if (!cells) {
                ++rows.rank;
                continue;
            }
            TakeRow(*cells, row->line, options.renumber, kChirpFieldNames, rows, result, faults);
            continue;
        }
        for (std::size_t i = 0; i < width; ++i)
            if (header.columns[i] == Column::None && !row->cells[i].empty()) unnamedUsed[i] = true;
        TakeRow(OwnPlanCells(*row, header), row->line, options.renumber, kPlanFieldNames, rows,
                result, faults);
    }
    if (reader.Fault()) {
        faults = PlanFaults{};
        return unreadable();
    }
    if (!faults.Empty()) return Unexpected{std::move(faults)};

    for (std::size_t i = 0; i < header.columns.size(); ++i) {
        if (header.columns[i] != Column::None) continue;
        if (!header.names[i].empty()) {
            result.ignoredColumns.push_back(
                {heading->line, "colonne inconnue ignorée : " + QuotedCell(header.names[i])});
        } else if (unnamedUsed[i]) {
            result.ignoredColumns.push_back(
                {heading->line, "colonne " + std::to_string(i + 1) + " sans nom ignorée"});
        }
    }
    if (chirp) {
        result.namesDropped = chirp->NamesDropped();
        result.tonesUsed = chirp->TonesUsed();
    }
    for (int n = 1; n <= kChannelTotal; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (!(rows.updated.channels[i] == tables.channels[i])) ++result.channelsChanged;
    }
    if (result.channelsChanged > 0) {
        RecountChannels(rows.updated);
        tables = std::move(rows.updated);
    }
    return result;
}

void EncodeChangedWords(const WorkingTables& before, const WorkingTables& after, Image& image) {
    Image was = image;
    EncodeImage(before, was);
    Image now = image;
    EncodeImage(after, now);
    for (std::size_t w = 0; w < kImageWords; ++w)
        if (now[w] != was[w]) image[w] = now[w];
}

}  // namespace tr8::config

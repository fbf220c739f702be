#include "config/channel_plan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "config/frequency.h"

namespace tr8::config {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Steps over the line end at text[pos] (CR LF, LF or CR).
void SkipLineEnd(std::string_view text, std::size_t& pos) {
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
}

// ';' when the first line that is not blank holds one outside quotes, else ','.
char DetectSeparator(std::string_view text) {
    bool quoted = false;
    bool content = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            content = true;
        } else if (quoted) {
            continue;
        } else if (c == ';') {
            return ';';
        } else if (IsLineEnd(c)) {
            if (content) break;
        } else if (!IsBlank(c)) {
            content = true;
        }
    }
    return ',';
}

// A cell as a message shows it: at most 40 bytes, control characters as "?".
std::string Quoted(std::string_view cell) {
    constexpr std::size_t kShown = 40;
    std::string shown;
    for (std::size_t i = 0; i < cell.size() && i < kShown; ++i) {
        const auto byte = static_cast<unsigned char>(cell[i]);
        shown += byte < 0x20 || byte == 0x7F ? '?' : cell[i];
    }
    if (cell.size() > kShown) {
        // Never end inside a multi-byte character.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
        shown += "...";
    }
    return "« " + shown + " »";
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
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

std::string ColumnList() {
    std::string list;
    for (const auto& [name, column] : kColumns) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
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

void ReadHeader(const CsvRow& row, Header& header, std::vector<PlanProblem>& problems) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const std::string name = Lower(row.cells[i]);
        Column column = Column::None;
        for (const auto& [known, which] : kColumns)
            if (name == known) column = which;
        if (column != Column::None) {
            std::optional<std::size_t>& index = IndexOf(header, column);
            if (index) {
                problems.push_back(
                    {row.line, "colonne " + Quoted(row.cells[i]) + " donnée deux fois"});
            }
            index = i;
        }
        header.columns.push_back(column);
        header.names.push_back(row.cells[i]);
    }
    if (!IndexOf(header, Column::Channel)) {
        problems.push_back(
            {row.line, "colonne « canal » absente de l'en-tête (colonnes : " + ColumnList() + ")"});
    }
}

std::string FrequencyRule(const FrequencyLimits& limits) {
    return "il faut un nombre de MHz d'au moins " + limits.freqMinText + " et de moins de " +
           limits.freqMaxText + ", sur la trame de 10 kHz ou de 12,5 kHz";
}

// One frequency cell into a side of a channel; a refusal is returned as its message.
std::optional<std::string> TakeFrequency(std::string_view cell, std::string_view column,
                                         std::uint16_t& freq, std::uint16_t& fine,
                                         const FrequencyLimits& limits) {
    if (SameAsExported(cell, PlanFrequencyText(freq, fine))) return std::nullopt;
    if (cell.empty()) {
        // As the channel editor deletes: the frequency is no longer set, its rest stays.
        freq = kNoFrequency;
        return std::nullopt;
    }
    const auto typed = ParseFrequency(cell, limits);
    if (!typed) {
        return std::string(column) + " refusée : " + Quoted(cell) + " (" + FrequencyRule(limits) +
               ")";
    }
    freq = typed->freq;
    fine = typed->fine;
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
        return std::string(column) + " refusé : " + Quoted(cell) + " (un numéro de 0 à " +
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

Expected<CsvTable, PlanProblem> ReadCsv(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    CsvTable table;
    table.separator = DetectSeparator(text);
    const char separator = table.separator;

    std::size_t pos = 0;
    int line = 1;
    CsvRow row{line, {}};
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        std::string cell;
        if (pos < text.size() && text[pos] == '"') {
            const int opened = line;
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
                    ++line;
                    continue;
                }
                cell += c;
                ++pos;
            }
            if (!closed) return Unexpected{PlanProblem{opened, "guillemet jamais refermé"}};
            while (pos < text.size() && IsBlank(text[pos])) ++pos;
            if (pos < text.size() && text[pos] != separator && !IsLineEnd(text[pos])) {
                std::size_t end = pos;
                while (end < text.size() && text[end] != separator && !IsLineEnd(text[end])) ++end;
                return Unexpected{
                    PlanProblem{line, "caractère inattendu après un guillemet fermant : " +
                                          Quoted(text.substr(pos, end - pos))}};
            }
        } else {
            const std::size_t start = pos;
            while (pos < text.size() && text[pos] != separator && !IsLineEnd(text[pos])) ++pos;
            cell = Trim(text.substr(start, pos - start));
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
            ++line;
        }
        table.rows.push_back(std::move(row));
        row = CsvRow{line, {}};
    }
    if (!row.cells.empty()) table.rows.push_back(std::move(row));
    return table;
}

Expected<PlanImportResult, std::vector<PlanProblem>> ImportChannelPlan(std::string_view csv,
                                                                       WorkingTables& tables) {
    const auto read = ReadCsv(csv);
    if (!read) return Unexpected{std::vector<PlanProblem>{read.error()}};
    const std::vector<CsvRow>& rows = read->rows;

    std::size_t first = 0;
    while (first < rows.size() && BlankRow(rows[first])) ++first;
    if (first == rows.size()) {
        return Unexpected{std::vector<PlanProblem>{
            {1, "le tableau est vide : il faut une ligne d'en-tête (" + ColumnList() + ")"}}};
    }

    std::vector<PlanProblem> problems;
    Header header;
    ReadHeader(rows[first], header, problems);
    if (!problems.empty()) return Unexpected{std::move(problems)};

    PlanImportResult result;
    std::vector<bool> unnamedUsed(header.columns.size(), false);
    std::array<int, kChannelTotal + 1> givenOnLine{};
    WorkingTables updated = tables;
    for (std::size_t r = first + 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        if (BlankRow(row)) continue;
        const std::size_t width = header.columns.size();
        const bool extraFilled =
            row.cells.size() > width &&
            std::any_of(row.cells.begin() + static_cast<std::ptrdiff_t>(width), row.cells.end(),
                        [](const std::string& cell) { return !cell.empty(); });
        if (row.cells.size() < width || extraFilled) {
            problems.push_back({row.line, "la ligne a " + std::to_string(row.cells.size()) +
                                              " cellules, l'en-tête en a " +
                                              std::to_string(width)});
            continue;
        }
        for (std::size_t i = 0; i < width; ++i)
            if (header.columns[i] == Column::None && !row.cells[i].empty()) unnamedUsed[i] = true;

        const std::string& channelCell = row.cells[*IndexOf(header, Column::Channel)];
        const auto number = WholeNumber(channelCell);
        if (!number || *number < 1 || *number > kChannelTotal) {
            problems.push_back({row.line, "numéro de canal refusé : " + Quoted(channelCell) +
                                              " (de 1 à " + std::to_string(kChannelTotal) + ")"});
            continue;
        }
        const int n = *number;
        if (givenOnLine[static_cast<std::size_t>(n)] != 0) {
            problems.push_back(
                {row.line, "le canal " + std::to_string(n) + " est déjà donné ligne " +
                               std::to_string(givenOnLine[static_cast<std::size_t>(n)])});
            continue;
        }
        givenOnLine[static_cast<std::size_t>(n)] = row.line;
        ++result.rowsRead;

        ChannelRecord& channel = updated.channels[static_cast<std::size_t>(n)];
        const auto cell = [&](Column column) -> const std::string* {
            const auto& index = IndexOf(header, column);
            return index ? &row.cells[*index] : nullptr;
        };
        std::vector<std::optional<std::string>> refusals;
        if (const auto* tx = cell(Column::Tx))
            refusals.push_back(TakeFrequency(*tx, kPlanTxColumn, channel.txFreq, channel.txFine,
                                             updated.freqLimits));
        if (const auto* rx = cell(Column::Rx))
            refusals.push_back(TakeFrequency(*rx, kPlanRxColumn, channel.rxFreq, channel.rxFine,
                                             updated.freqLimits));
        if (const auto* txCtcss = cell(Column::TxCtcss))
            refusals.push_back(TakeCtcss(*txCtcss, kPlanTxCtcssColumn, channel.txCtcss));
        if (const auto* rxCtcss = cell(Column::RxCtcss))
            refusals.push_back(TakeCtcss(*rxCtcss, kPlanRxCtcssColumn, channel.rxCtcss));
        for (const auto& refusal : refusals) {
            if (refusal) {
                problems.push_back({row.line, "canal " + std::to_string(n) + " : " + *refusal});
            }
        }
    }
    if (!problems.empty()) return Unexpected{std::move(problems)};

    for (std::size_t i = 0; i < header.columns.size(); ++i) {
        if (header.columns[i] != Column::None) continue;
        if (!header.names[i].empty()) {
            result.ignoredColumns.push_back(
                {rows[first].line, "colonne inconnue ignorée : " + Quoted(header.names[i])});
        } else if (unnamedUsed[i]) {
            result.ignoredColumns.push_back(
                {rows[first].line, "colonne " + std::to_string(i + 1) + " sans nom ignorée"});
        }
    }
    for (int n = 1; n <= kChannelTotal; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (!(updated.channels[i] == tables.channels[i])) ++result.channelsChanged;
    }
    if (result.channelsChanged > 0) {
        RecountChannels(updated);
        tables = std::move(updated);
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

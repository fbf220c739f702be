/*
 * Writes the channels as a CSV table and decides, from the first row that is not blank, how such a
 * table is read back. ImportChannelPlan picks one of two row readers, ChirpRows or OwnPlanRows,
 * and gives it with the CSV reader to TakePlanRows, the call that receives the tables. OwnPlanRows
 * resolves the headings once, in its constructor, and then turns each row into cells by column
 * position. Faults gather in one PlanFaults; those of the heading end the import before a row is
 * taken.
 */
#include "config/channel_plan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "config/chirp_plan.h"
#include "platform/cp437.h"

namespace tr8::config {

namespace {

// A heading as headings are compared: lower case, accents and blanks dropped, so that
// "Fréquence émission", "FREQUENCE EMISSION" and "frequenceemission" are one name.
std::string HeadingKey(std::string_view heading) {
    // U+00C0..U+00FF without their accents; 0 keeps the letter as it is. The view is given its
    // length: made from the bare literal it would end at the first 0.
    using namespace std::string_view_literals;
    // Capitals and small letters fold alike: É (0xC9) and é (0xE9) both give "e". Signs such as ×
    // and ß have a 0 and are copied as they stand.
    static constexpr std::string_view kFolded =
        "aaaaaaaceeeeiiii\0nooooo\0ouuuuy\0\0aaaaaaaceeeeiiii\0nooooo\0ouuuuy\0y"sv;
    static_assert(kFolded.size() == 0x100 - 0xC0);
    std::string key;
    std::size_t pos = 0;
    while (pos < heading.size()) {
        const std::size_t start = pos;
        const char32_t code = platform::DecodeUtf8(heading, pos);
        // Besides the blank and the tab, the no-break spaces U+00A0, U+202F and U+2007 are
        // dropped, which look like a blank in a heading.
        if (code == ' ' || code == '\t' || code == 0xA0 || code == 0x202F || code == 0x2007)
            continue;
        if (code >= 'A' && code <= 'Z') {
            key += static_cast<char>(code - 'A' + 'a');
        } else if (code >= 0xC0 && code <= 0xFF && kFolded[code - 0xC0] != '\0') {
            key += kFolded[code - 0xC0];
        } else {
            // Anything else keeps its bytes, the full stop included, which is why "Fréq. émission"
            // and "Fréq émission" need an entry each below.
            key.append(heading.substr(start, pos - start));
        }
    }
    return key;
}

// The first five values index Header::index, so None must stay last, and a new column needs a
// larger array.
enum class Column { Channel, Tx, Rx, TxCtcss, RxCtcss, None };

// The export writes its header from this array but its rows field by field in ExportChannelPlan,
// so the two orders must agree.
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

// The names of kColumns are already in the form HeadingKey gives and are compared as they are:
// "TX_MHz" becomes "tx_mhz". The French ones are folded at each comparison.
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
        // These spellings are read but left out of the message, being the listed ones without the
        // full stop. The test is on the exact text of kFrenchColumns.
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

// `columns` and `names` run parallel to the heading's cells, while `index` goes the other way,
// from a Column to its cell.
struct Header {
    std::array<std::optional<std::size_t>, 5> index{};  // cell of each Column, when given
    std::vector<Column> columns;                        // the Column of each header cell
    std::vector<std::string> names;
};

// None has no place in the array and must not be passed.
std::optional<std::size_t>& IndexOf(Header& header, Column column) {
    return header.index[static_cast<std::size_t>(column)];
}

void ReadHeader(const CsvRow& row, Header& header, PlanFaults& faults) {
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const Column column = ColumnNamed(row.cells[i]);
        if (column != Column::None) {
            std::optional<std::size_t>& index = IndexOf(header, column);
            // Two different headings can name one column: "Tx" and "Fréquence émission" together
            // are a fault.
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

// The tool's own plan: its columns found by their headings, English or French.
class OwnPlanRows final : public PlanDialect {
  public:
    // The reader of the rows under `heading`; the faults of the heading are added.
    OwnPlanRows(const CsvRow& heading, PlanFaults& faults)
        : line_(heading.line), unnamedUsed_(heading.cells.size(), false) {
        ReadHeader(heading, header_, faults);
    }

    const PlanFieldNames& FieldNames() const override { return kPlanFieldNames; }

    // Expects a row with at least as many cells as the heading. An absent column gives nullopt, an
    // empty cell an empty string: the first leaves the channel's field alone, the second clears
    // it.
    std::optional<PlanCells> Cells(const CsvRow& row, PlanFaults&) override {
        for (std::size_t i = 0; i < header_.columns.size(); ++i)
            if (header_.columns[i] == Column::None && !row.cells[i].empty()) unnamedUsed_[i] = true;
        const auto cell = [&](Column column) -> std::optional<std::string> {
            const auto& index = IndexOf(header_, column);
            if (!index) return std::nullopt;
            return row.cells[*index];
        };
        // ReadHeader adds a fault when there is no canal column, and ImportChannelPlan stops on
        // it, so this index is set by the time rows are read.
        return PlanCells{row.cells[*IndexOf(header_, Column::Channel)],
                         {row.line, 0, cell(Column::Tx), cell(Column::Rx), cell(Column::TxCtcss),
                          cell(Column::RxCtcss)}};
    }

    // The header cells that name no column are listed, the unnamed ones only when a row fills
    // them.
    void Tell(PlanImportResult& result) const override {
        for (std::size_t i = 0; i < header_.columns.size(); ++i) {
            if (header_.columns[i] != Column::None) continue;
            if (!header_.names[i].empty()) {
                result.ignoredColumns.push_back(
                    {line_, "colonne inconnue ignorée : " + QuotedCell(header_.names[i])});
            } else if (unnamedUsed_[i]) {
                result.ignoredColumns.push_back(
                    {line_, "colonne " + std::to_string(i + 1) + " sans nom ignorée"});
            }
        }
    }

  private:
    int line_ = 0;
    Header header_;
    std::vector<bool> unnamedUsed_;
};

}  // namespace

std::string ExportChannelPlan(const WorkingTables& tables, char separator) {
    // With a comma as separator, a decimal comma would split a frequency into two cells.
    const char mark = separator == ';' ? ',' : '.';
    std::string text;
    for (const auto& [name, column] : kColumns) {
        if (!text.empty()) text += separator;
        text += name;
    }
    text += "\r\n";
    // Channel n stands at index n, so the loop begins at 1 and index 0 is not exported.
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

Expected<PlanImportResult, PlanFaults> ImportChannelPlan(std::string_view csv,
                                                         WorkingTables& tables,
                                                         const PlanImportOptions& options) {
    CsvReader reader(csv);
    PlanFaults faults;
    std::optional<CsvRow> heading;
    while ((heading = reader.Next()) && BlankRow(*heading)) {
    }
    if (!heading) {
        // The reader gives no row both on a fault and at the end of the text; only the second
        // means an empty table.
        if (reader.Fault()) {
            faults.Add(*reader.Fault());
        } else {
            faults.Add(
                {1, "le tableau est vide : il faut une ligne d'en-tête (" + ColumnList() + ")"});
        }
        return Unexpected{std::move(faults)};
    }
    // Tested first, since OwnPlanRows would refuse a CHIRP heading for want of a canal column.
    if (IsChirpHeading(*heading)) {
        auto chirp = ChirpRows::FromHeading(*heading, options.ctcssList, faults);
        if (!chirp) return Unexpected{std::move(faults)};
        return TakePlanRows(reader, *heading, *chirp, tables, options.renumber);
    }
    OwnPlanRows own(*heading, faults);
    if (!faults.Empty()) return Unexpected{std::move(faults)};
    return TakePlanRows(reader, *heading, own, tables, options.renumber);
}

}  // namespace tr8::config

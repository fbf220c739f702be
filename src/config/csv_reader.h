#pragma once

// CSV texts as spreadsheets and editors save them, read one row at a time into cells of UTF-8.
// Nothing here knows what a row means: the channel plans (channel_plan.h) give the rows their
// sense.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/expected.h"

namespace tr8::config {

// A fault of the table, on the line (1-based, the first line of its row) where it lies.
struct PlanProblem {
    int line = 0;
    std::string message;

    friend bool operator==(const PlanProblem&, const PlanProblem&) = default;
};

// One row of a CSV text: its cells, unquoted, and the line it starts on.
struct CsvRow {
    int line = 0;
    std::vector<std::string> cells;
};

struct CsvTable {
    char separator = ',';      // ',', ';', tab, or what a "sep=" line names
    std::vector<CsvRow> rows;  // every row, the header included, blank rows too
};

// The text of bytes a spreadsheet or an editor saved, as UTF-8: UTF-8 (with or without a
// byte-order mark), UTF-16 in either byte order after its byte-order mark, or without one when
// every other byte of its start is 0, or else Windows-1252. The view is into `bytes` when they
// are UTF-8 already, into `decoded` otherwise.
std::string_view PlanText(std::string_view bytes, std::string& decoded);

// Reads a CSV text as spreadsheets write it, one row at a time, so that a row costs memory only
// while it is looked at. The bytes are UTF-8 (with or without a byte-order mark), UTF-16 in
// either byte order after its byte-order mark, or without one when every other byte of its start
// is 0, or else Windows-1252; the cells come out as UTF-8. A workbook (the zip of .xlsx and .ods,
// the compound file of .xls) is refused before any row. The separator is the one a first line
// "sep=X" names (that line is not a row), or else the one of ';', tab and ',' that the first
// line that is not blank holds most often outside quotes (',' when it holds none). Quoted cells
// have "" for a quote and may hold separators and line ends; CR LF, LF or CR end lines. Blanks
// around a cell are dropped, inside quotes kept. A quote left open, or a character between a
// closing quote and the next separator, refuses the text. The reader may read the bytes where
// they lie: they must outlive it.
class CsvReader {
  public:
    explicit CsvReader(std::string_view bytes);
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    char Separator() const { return separator_; }
    // The next row, blank rows included; nothing at the end of the text or at a fault.
    std::optional<CsvRow> Next();
    // The fault that ended the rows, if one did.
    const std::optional<PlanProblem>& Fault() const { return fault_; }

  private:
    std::string decoded_;  // the text as UTF-8 when it was not already
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
    char separator_ = ',';
    std::optional<PlanProblem> fault_;
};

// Every row of a CSV text, as CsvReader gives them.
Expected<CsvTable, PlanProblem> ReadCsv(std::string_view bytes);

// A cell as a message shows it: between « », at most 40 characters, none a terminal would obey.
std::string QuotedCell(std::string_view cell);

}  // namespace tr8::config

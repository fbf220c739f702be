#pragma once

// Channel plans: the 99 channels of the working tables as a CSV table that a spreadsheet opens,
// and such a table taken back into the working tables.
//
// The table has a header row and one row per channel, columns canal, tx_mhz, rx_mhz, ctcss_tx,
// ctcss_rx. A frequency is written in MHz with four decimals (145.0125), a CTCSS number in
// decimal; an empty cell is a frequency not set or no CTCSS. Rows end with CR LF (RFC 4180).
//
// Taking a table in is all or nothing: every row is checked, and the working tables change only
// when no row is refused. A cell that reads exactly as the export writes the channel's present
// value leaves that value as it is (so values the channel editor could not enter survive an
// export and import); any other frequency is judged by the channel editor's own frequency parsing
// (range and raster) and any other CTCSS number by the editor's bounds.
//
// Messages are French and UTF-8 (they quote the table's own cells).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/expected.h"
#include "config/working_tables.h"

namespace tr8::config {

// The column names, in the order the export writes them.
inline constexpr std::string_view kPlanChannelColumn = "canal";
inline constexpr std::string_view kPlanTxColumn = "tx_mhz";
inline constexpr std::string_view kPlanRxColumn = "rx_mhz";
inline constexpr std::string_view kPlanTxCtcssColumn = "ctcss_tx";
inline constexpr std::string_view kPlanRxCtcssColumn = "ctcss_rx";

// A frequency cell as the export writes it: empty when `freq` is not set, otherwise the MHz
// value of freq x 100 kHz + fine x 100 Hz with four decimals after `decimalMark`.
std::string PlanFrequencyText(std::uint16_t freq, std::uint16_t fine, char decimalMark = '.');
// A CTCSS cell as the export writes it: empty for none (255), otherwise the number.
std::string PlanCtcssText(std::uint8_t ctcss);

// The 99 channels as CSV. `separator` is ',' (decimal mark '.') or ';' (decimal mark ',', for
// spreadsheets in a French locale).
std::string ExportChannelPlan(const WorkingTables& tables, char separator = ',');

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

// How the messages of a kind of plan name the four fields of a channel.
struct PlanFieldNames {
    std::string_view tx;
    std::string_view rx;
    std::string_view txCtcss;
    std::string_view rxCtcss;
};
inline constexpr PlanFieldNames kPlanFieldNames = {kPlanTxColumn, kPlanRxColumn, kPlanTxCtcssColumn,
                                                   kPlanRxCtcssColumn};

// One channel row of a plan, whatever its form: the channel 1..99 and, for each column the plan
// has, its cell (UTF-8, as read; empty for a frequency not set or no CTCSS).
struct PlanRow {
    int line = 0;
    int channel = 0;
    std::optional<std::string> tx;
    std::optional<std::string> rx;
    std::optional<std::string> txCtcss;
    std::optional<std::string> rxCtcss;
};

// Takes one row into its channel of `tables` by the channel editor's rules: a cell that reads as
// the export writes the channel's value leaves it as it is; any other frequency is parsed as a
// typed one (range and raster) and stored as the editor stores it (StoreSide); any other CTCSS
// number is bounded as the editor bounds it; a frequency emptied on one side only leaves the
// other side's words as they are (FollowChannelEditor). The faults of the
// row, in French and naming its line; with any, the channel is left as it was. A new frequency less
// than one 12.5 kHz step from the one it replaces adds a warning. channelCount is not recounted
// here: RecountChannels once every row is taken.
// `names` name the fields in the messages.
std::vector<PlanProblem> TakePlanRow(const PlanRow& row, WorkingTables& tables,
                                     std::vector<PlanProblem>& warnings,
                                     const PlanFieldNames& names = kPlanFieldNames);

// A row of a plan before its channel is known: the channel cell as the plan gives it, and the
// cells of the four fields (`fields.line` and `fields.channel` are set once the channel is).
struct PlanCells {
    std::string channel;
    PlanRow fields;
};

// A cell as a message shows it: between « », at most 40 characters, none a terminal would obey.
std::string QuotedCell(std::string_view cell);

// The most faults a refused plan lists; the rest are only counted.
inline constexpr std::size_t kShownPlanProblems = 20;

// The faults of a refused plan: the first kShownPlanProblems of them, in the order of the
// lines, and how many more there were.
struct PlanFaults {
    std::vector<PlanProblem> shown;
    int more = 0;

    void Add(PlanProblem problem);
    bool Empty() const { return shown.empty(); }
};

struct CtcssList;

// How a plan's rows become channels.
struct PlanImportOptions {
    bool renumber = false;  // rows take channels 1, 2, ... in file order, whatever they say
    // The radio's tone list, which turns the tones in Hz of a CHIRP plan into tone numbers;
    // a CHIRP plan with tones is refused without one.
    const CtcssList* ctcssList = nullptr;
};

struct PlanImportResult {
    int rowsRead = 0;                         // channel rows taken
    int channelsChanged = 0;                  // channels whose record changed
    std::vector<PlanProblem> ignoredColumns;  // header cells that name no column, as notices
    // Frequencies taken that lie less than one 12.5 kHz step from the ones they replace, as a
    // column shown with two decimals and saved as shown gives them: taken, but worth a look.
    std::vector<PlanProblem> warnings;
    bool chirp = false;          // the plan was a CHIRP file
    int namesDropped = 0;        // of a CHIRP plan, the rows whose Name the radio cannot keep
    std::vector<int> tonesUsed;  // of a CHIRP plan, the tone numbers its tones gave, ascending
};

// Takes the rows of a CSV channel plan into the tables. Columns are found by their header names,
// English or French ("Canal", "Fréquence émission", "Fréq. émission" or "Tx", "Fréquence
// réception", "Fréq. réception" or "Rx", "CTCSS émission", "CTCSS réception"), without regard to
// case, accents or blanks, in any order; canal and at least one data column are required (a
// header without them is refused, naming the headings read and known), an absent
// column leaves its field of every channel as it is, a header cell that names no column is
// ignored (and listed). A header with CHIRP's Location and Frequency makes the table a CHIRP
// file, whose rows give all four fields of their channel (chirp_plan.h). Rows may be given for
// only some channels; blank rows are skipped. Every row, of either kind, becomes a channel by
// the same rules. When any channel changed, channelCount and the channel-number display symbol
// follow as when the channel menu closes. On any refused row nothing changes and the faults are
// listed.
Expected<PlanImportResult, PlanFaults> ImportChannelPlan(std::string_view csv,
                                                         WorkingTables& tables,
                                                         const PlanImportOptions& options = {});

// Writes into `image` what changed from `before` to `after`: the words whose encoding differs
// between the two tables take the encoding of `after`, every other word stays as it is, so a
// configuration that an import leaves alone keeps every bit, normalised or not.
void EncodeChangedWords(const WorkingTables& before, const WorkingTables& after, Image& image);

}  // namespace tr8::config

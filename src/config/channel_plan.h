#pragma once

// Channel plans: the 99 channels of the working tables as a CSV table that a spreadsheet opens,
// and such a table taken back into the working tables. The text is read by csv_reader.h, its
// rows become channels by the rules of plan_rules.h; this is the tool's own kind of plan, and the
// import that tells it from CHIRP's (chirp_plan.h).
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

#include <string>
#include <string_view>

#include "config/csv_reader.h"
#include "config/expected.h"
#include "config/plan_rules.h"
#include "config/working_tables.h"

namespace tr8::config {

// The column names, in the order the export writes them.
inline constexpr std::string_view kPlanChannelColumn = "canal";
inline constexpr std::string_view kPlanTxColumn = "tx_mhz";
inline constexpr std::string_view kPlanRxColumn = "rx_mhz";
inline constexpr std::string_view kPlanTxCtcssColumn = "ctcss_tx";
inline constexpr std::string_view kPlanRxCtcssColumn = "ctcss_rx";

// The 99 channels as CSV. `separator` is ',' (decimal mark '.') or ';' (decimal mark ',', for
// spreadsheets in a French locale).
std::string ExportChannelPlan(const WorkingTables& tables, char separator = ',');

// How the messages of the tool's own plan name the four fields: by their columns.
inline constexpr PlanFieldNames kPlanFieldNames = {kPlanTxColumn, kPlanRxColumn, kPlanTxCtcssColumn,
                                                   kPlanRxCtcssColumn};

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

}  // namespace tr8::config

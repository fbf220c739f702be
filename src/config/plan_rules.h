#pragma once

// The rules by which the rows of a channel plan, whatever its kind, become channels: each row is
// judged by the channel editor's own rules, and the working tables change only when no row is
// refused. A kind of plan (the tool's own columns, CHIRP's) is a PlanDialect that turns its rows
// into the cells of one channel; everything after that is the same for every kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/csv_reader.h"
#include "config/expected.h"
#include "config/working_tables.h"

namespace tr8::config {

// A frequency cell as the export writes it: empty when `freq` is not set, otherwise the MHz
// value of freq x 100 kHz + fine x 100 Hz with four decimals after `decimalMark`.
std::string PlanFrequencyText(std::uint16_t freq, std::uint16_t fine, char decimalMark = '.');
// A CTCSS cell as the export writes it: empty for none (255), otherwise the number.
std::string PlanCtcssText(std::uint8_t ctcss);

// How the messages of a kind of plan name the four fields of a channel.
struct PlanFieldNames {
    std::string_view tx;
    std::string_view rx;
    std::string_view txCtcss;
    std::string_view rxCtcss;
};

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
                                     const PlanFieldNames& names);

// A row of a plan before its channel is known: the channel cell as the plan gives it, and the
// cells of the four fields (`fields.line` and `fields.channel` are set once the channel is).
struct PlanCells {
    std::string channel;
    PlanRow fields;
};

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

// A kind of plan, read from its heading: how its rows give the cells of a channel.
class PlanDialect {
  public:
    virtual ~PlanDialect() = default;

    // How its messages name the four fields.
    virtual const PlanFieldNames& FieldNames() const = 0;
    // One row (as wide as the heading) as the cells of a channel, or nothing when it is refused
    // (its faults are added).
    virtual std::optional<PlanCells> Cells(const CsvRow& row, PlanFaults& faults) = 0;
    // What the kind tells of a plan whose every row was taken.
    virtual void Tell(PlanImportResult& result) const = 0;

  protected:
    PlanDialect() = default;
    PlanDialect(const PlanDialect&) = default;
    PlanDialect& operator=(const PlanDialect&) = default;
};

// Whether every cell of the row is empty.
bool BlankRow(const CsvRow& row);

// Takes the rows `reader` gives after `heading` into the tables as `dialect` reads them. Blank
// rows are skipped; a row wider or narrower than the heading is refused. A row's channel is its
// channel cell, or with `renumber` its rank among the rows; a channel given twice is refused.
// When any channel changed, channelCount and the channel-number display symbol follow as when
// the channel menu closes. On any refused row (or a fault of the text) nothing changes and the
// faults are listed.
Expected<PlanImportResult, PlanFaults> TakePlanRows(CsvReader& reader, const CsvRow& heading,
                                                    PlanDialect& dialect, WorkingTables& tables,
                                                    bool renumber);

// Writes into `image` what changed from `before` to `after`: the words whose encoding differs
// between the two tables take the encoding of `after`, every other word stays as it is, so a
// configuration that an import leaves alone keeps every bit, normalised or not.
void EncodeChangedWords(const WorkingTables& before, const WorkingTables& after, Image& image);

}  // namespace tr8::config

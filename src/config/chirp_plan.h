#pragma once

// Channel plans in the CSV of CHIRP, the free memory editor radio people exchange plans with.
//
// A CHIRP row gives a receive frequency and how to transmit from it (Duplex and Offset), a tone
// mode and tones in hertz, a mode and things the radio has no place for (Name, Comment, TStep,
// Skip, Power, the D-STAR columns). The radio holds a tone as its number in its own tone list,
// and this tool holds no tone frequencies of its own: a plan's tones become numbers only through
// a list the technician names, since a list guessed wrong programs wrong tones.
//
// Reading a CHIRP row gives the cells of a row of the tool's own plan (channel, the two
// frequencies in MHz, the two tone numbers), which the import then takes as it takes its own
// rows; nothing here judges a frequency or a channel number.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/csv_reader.h"
#include "config/expected.h"
#include "config/plan_rules.h"
#include "config/working_tables.h"

namespace tr8::config {

// A radio's tone list: the tone of each tone number, from 0, in tenths of a hertz.
struct CtcssList {
    std::string name;  // as the technician named it: "eia38" or the list file
    std::vector<int> tenths;
};

// The name of the 38 tones of the EIA standard in ascending order, 67.0 Hz = 0 .. 250.3 Hz = 37.
inline constexpr std::string_view kEia38ListName = "eia38";
CtcssList Eia38CtcssList();

// A list file: one tone in hertz a line (a decimal point or comma, at most one decimal that
// counts), in the radio's order, the first line tone number 0, its bytes read as a plan's
// (PlanText: a byte-order mark or UTF-16 as a spreadsheet or an editor saves it). Blank lines may
// end the file; a blank line between tones, a tone given twice, more tones than the radio has
// numbers (kMaxCtcssNumber + 1), or none, refuse the list naming the line.
Expected<CtcssList, PlanProblem> ReadCtcssList(std::string_view bytes, std::string name);

// A tone as CHIRP writes it: "88.5", or with `decimalMark` ',' as a French text shows it.
std::string ToneText(int tenths, char decimalMark = '.');

// The headings of a CHIRP file (CHIRP's own spelling): the table has "Location" and "Frequency".
bool IsChirpHeading(const CsvRow& heading);

// The rows of a CHIRP file after its heading. Duplex "" transmits on Frequency, "+" and "-" on
// Frequency plus or minus Offset, "split" on Offset; "off" is refused. Tone "" gives no tones,
// "Tone" rToneFreq on transmit only, "TSQL" cToneFreq both ways, "Cross" as CrossMode says
// ("Tone->Tone", the meaning when the column is absent: rToneFreq on transmit and cToneFreq on
// receive; "Tone->" transmit only; "->Tone" receive only); DTCS modes are refused, the radio
// has no DCS. Mode must be FM or NFM.
class ChirpRows final : public PlanDialect {
  public:
    // The reader of the rows under `heading`, or nothing when the heading lacks a column the
    // rows need (the fault is added).
    static std::optional<ChirpRows> FromHeading(const CsvRow& heading, const CtcssList* list,
                                                PlanFaults& faults);

    // One row (as wide as the heading) as the cells of the tool's own plan row, or nothing when
    // it is refused (its faults are added). A plan with tones and no list is told once.
    std::optional<PlanCells> Cells(const CsvRow& row, PlanFaults& faults) override;

    const PlanFieldNames& FieldNames() const override;
    // The plan is CHIRP's; the rows whose Name was dropped, the tone numbers the tones gave.
    void Tell(PlanImportResult& result) const override;

  private:
    enum class Column {
        Location,
        Name,
        Frequency,
        Duplex,
        Offset,
        Tone,
        RTone,
        CTone,
        Cross,
        Mode
    };
    static constexpr std::size_t kColumnCount = 10;

    // Where the column stands in the rows, when the heading has it.
    std::optional<std::size_t> IndexOf(Column column) const {
        return index_[static_cast<std::size_t>(column)];
    }

    std::optional<std::string> ToneNumber(const CsvRow& row, Column column, PlanFaults& faults);

    std::array<std::optional<std::size_t>, kColumnCount> index_{};
    const CtcssList* list_ = nullptr;
    bool noListTold_ = false;
    int namesDropped_ = 0;
    std::array<bool, kMaxCtcssNumber + 1> used_{};
};

// The present channels as a CHIRP file, in the columns of CHIRP since 2023 but Power (which every
// CHIRP reads), one row per present channel at its channel number, Name empty. The two frequencies
// give Duplex and Offset ("split" when they lie more than 70 MHz apart), the tone numbers their
// tones through `list`. A channel with a tone and no list, or a tone number the list does not
// reach, refuses the export with a message naming the channel.
Expected<std::string, std::string> ExportChirpPlan(const WorkingTables& tables,
                                                   const CtcssList* list);

}  // namespace tr8::config

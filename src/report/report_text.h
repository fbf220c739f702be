#pragma once

// The printed configuration report: the paper record a technician files with the radio. The text
// is made from the working tables alone and does not change them; it is CP437, every line ended
// by carriage return and line feed, the whole ended by a form feed and a line end, exactly the
// bytes the printer gets.

#include <cstdint>
#include <string>
#include <string_view>

#include "config/frequency.h"
#include "config/setting_lines.h"
#include "config/working_tables.h"

namespace tr8::report {

// Highest channel the report lists, whatever count a file gives.
inline constexpr int kReportChannels = 99;
// Number of call buttons a radio has.
inline constexpr int kCallButtons = 4;

// Collects report lines as the printer gets them.
class ReportWriter {
  public:
    // Adds to the current line.
    ReportWriter& operator<<(std::string_view text) {
        text_.append(text);
        return *this;
    }
    // Ends the current line.
    void EndLine() { text_.append("\r\n"); }
    // Adds a whole line.
    void Line(std::string_view text = {}) {
        text_.append(text);
        EndLine();
    }
    const std::string& Text() const { return text_; }
    std::string Take() { return std::move(text_); }

  private:
    std::string text_;
};

// A number in decimal, right-aligned in `width` columns, as every line of a setting shows it.
using config::NumberText;

// The frequency of a channel as the report prints it.
using config::FrequencyText;

// The header: file name (CP437), boxed radio type and, when `serial` is not empty, the serial
// number, then an empty line.
void PrintHeader(ReportWriter& out, std::string_view fileName, bool mobile,
                 std::string_view serial);

// The printed block of tone sequence `n` (1..5), without its final line end.
void PrintSequence(ReportWriter& out, const config::WorkingTables& tables, int n);

// Every setting of the working tables, section by section: channels, selective calling,
// functions, display.
void PrintBody(ReportWriter& out, const config::WorkingTables& tables);

// The whole report: header, body, form feed. `fileName` is the configuration's name as the
// header shows it (CP437); `serial` is empty or the radio's six-digit serial number.
std::string ReportText(const config::WorkingTables& tables, std::string_view fileName,
                       std::string_view serial);

}  // namespace tr8::report

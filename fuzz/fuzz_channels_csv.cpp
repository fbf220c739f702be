// The CSV reader and the channel-plan import on any bytes: a refusal names a line of the text;
// an import either changes nothing or leaves channels that export and import back unchanged,
// and never leaves a channel with a CTCSS number or frequency the plan could not have given.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/channel_plan.h"
#include "config/working_tables.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

int LineCount(std::string_view text) {
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = LineCount(text);

    const auto table = ReadCsv(text);
    if (table) {
        Check(table->separator != '"' && table->separator != '\n' && table->separator != '\r');
        int previous = 0;
        for (const CsvRow& row : table->rows) {
            Check(row.line >= 1 && row.line <= lines && row.line > previous);
            Check(!row.cells.empty());
            previous = row.line;
        }
    } else {
        Check(table.error().line >= 1 && table.error().line <= lines);
    }

    WorkingTables tables = StartupTables();
    const WorkingTables before = tables;
    const auto imported = ImportChannelPlan(text, tables);
    if (!imported) {
        Check(tables == before);
        Check(!imported.error().Empty());
        Check(imported.error().shown.size() <= kShownPlanProblems);
        Check(imported.error().more == 0 || imported.error().shown.size() == kShownPlanProblems);
        for (const PlanProblem& problem : imported.error().shown) {
            Check(problem.line >= 1 && problem.line <= lines);
            Check(!problem.message.empty());
        }
        return 0;
    }
    Check(imported->channelsChanged <= imported->rowsRead);
    for (int n = 1; n <= kChannelTotal; ++n) {
        const ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
        Check(channel.txCtcss <= kMaxCtcssNumber || channel.txCtcss == kNoCtcss);
        Check(channel.rxCtcss <= kMaxCtcssNumber || channel.rxCtcss == kNoCtcss);
        Check(channel.present ==
              (channel.txFreq != kNoFrequency && channel.rxFreq != kNoFrequency));
    }
    // What the import made exports and imports back without a change, with either separator.
    for (const char separator : {',', ';'}) {
        WorkingTables again = tables;
        const auto back = ImportChannelPlan(ExportChannelPlan(tables, separator), again);
        Check(back && back->channelsChanged == 0 && again == tables);
    }
    return 0;
}

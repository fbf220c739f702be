/*
 * Reads a configuration image, decodes it into working tables and lays these out as one report
 * text, which is converted only when it is written.
 */
#include "cli/report_command.h"

#include <algorithm>
#include <filesystem>

#include "config/working_tables.h"
#include "platform/cp437.h"
#include "platform/system_text.h"
#include "report/report_text.h"

namespace tr8::cli {

// An empty result means accepted; otherwise the string is the message to show. Leading zeros count
// as digits: "012345" passes, "12345" does not. RunReport passes the serial on without checking it
// again.
std::optional<std::string> CheckSerialNumber(std::string_view value) {
    if (value.size() == 6 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return "le numéro de série doit avoir exactement 6 chiffres : « " + std::string(value) + " »";
}

int RunReport(const Options&, const Arguments& arguments, Output& io) {
    const std::string& file = arguments[0];
    const auto image = ReadImageArgument(file, io);
    if (!image) return kExitFailure;
    const config::WorkingTables tables = config::DecodedTables(*image);

    // The header names standard input by an empty name, as a configuration never loaded.
    const std::string name = file == "-" ? "" : std::filesystem::path(file).filename().string();
    const std::string text = report::ReportText(tables, platform::ShownName(name),
                                                arguments.Text("--serial").value_or(""));
    // The report is built in CP437, so UTF-8 needs the conversion and --cp437 skips it.
    io.out << (arguments.Flag("--cp437") ? text : platform::Cp437ToUtf8(text));
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

}  // namespace tr8::cli

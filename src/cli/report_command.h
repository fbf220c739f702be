#pragma once

// `tr8 report FILE [--serial DIGITS] [--cp437]`: the printed report of a configuration file on
// standard output, as the printer would get it. The header names the file by its last path
// component; --serial adds the serial-number line (exactly six digits). The text is UTF-8 unless
// --cp437 asks for the printer's bytes unchanged.

#include <span>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/options.h"

namespace tr8::cli {

inline constexpr std::string_view kReportUsage = "FICHIER [--serial CHIFFRES] [--cp437]";
inline constexpr std::string_view kReportSummary =
    "écrit le rapport d'impression d'une configuration sur la sortie standard";

int RunReport(const Options& options, std::span<const std::string> args, Output& io);
// The same on the process's standard output and error.
int RunReport(std::span<const std::string> args);

}  // namespace tr8::cli

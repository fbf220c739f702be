#pragma once

// `tr8 report FILE [--serial DIGITS] [--cp437]`: the printed report of a configuration file on
// standard output, as the printer would get it. The header names the file by its last path
// component; --serial adds the serial-number line (exactly six digits). The text is UTF-8 unless
// --cp437 asks for the printer's bytes unchanged.

#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace tr8::cli {

// Refuses a serial number that is not exactly six digits.
std::optional<std::string> CheckSerialNumber(std::string_view value);

int RunReport(const Options& options, const Arguments& arguments, Output& io);

}  // namespace tr8::cli

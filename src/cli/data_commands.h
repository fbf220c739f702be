#pragma once

// The commands that treat configurations as data: `channels export` and `channels import` (the
// channel plan as CSV, for spreadsheets), `dump` (the working tables as JSON) and `diff` (the
// settings that differ between two configurations). None of them talks to a radio.

#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"

namespace tr8::cli {

// Refuses a CSV separator other than "," and ";".
std::optional<std::string> CheckSeparator(std::string_view value);

int RunChannelsExport(const Options& options, const Arguments& arguments, Output& io);
int RunChannelsImport(const Options& options, const Arguments& arguments, Output& io);
int RunDump(const Options& options, const Arguments& arguments, Output& io);
int RunDiff(const Options& options, const Arguments& arguments, Output& io);

}  // namespace tr8::cli

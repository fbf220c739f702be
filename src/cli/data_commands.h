#pragma once

// The commands that treat configurations as data: `channels export` and `channels import` (the
// channel plan as CSV, for spreadsheets), `dump` (the working tables as JSON) and `diff` (the
// settings that differ between two configurations). None of them talks to a radio.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "config/config_diff.h"

namespace tr8::cli {

// The words a comparison looks at: those a programming sends, or all with --all-words.
std::size_t ComparedWords(const Arguments& arguments);
// The differences on `out`: as lines (UTF-8), or as JSON (--json).
void WriteDifferences(const std::vector<config::Difference>& differences, bool json,
                      std::ostream& out);

// Refuses a CSV separator other than "," and ";".
std::optional<std::string> CheckSeparator(std::string_view value);
// Refuses a tone list named as standard input ("-", which the plan may be) or not named.
std::optional<std::string> CheckCtcssListName(std::string_view value);
// Refuses a channel plan format other than "tr8" and "chirp".
std::optional<std::string> CheckPlanFormat(std::string_view value);

int RunChannelsExport(const Options& options, const Arguments& arguments, Output& io);
int RunChannelsImport(const Options& options, const Arguments& arguments, Output& io);
int RunDump(const Options& options, const Arguments& arguments, Output& io);
int RunDiff(const Options& options, const Arguments& arguments, Output& io);
int RunLoadJson(const Options& options, const Arguments& arguments, Output& io);

}  // namespace tr8::cli

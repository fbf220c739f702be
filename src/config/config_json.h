#pragma once

// The working tables as JSON, for scripts and version control: one member per working-table
// field under the field's own name, in the order the tables list them. Records of the radio
// (channels, sequences, display symbols) are arrays from the radio's number 1 on; flags are
// true / false, tone and symbol characters one-character strings, names UTF-8. The text depends
// on the tables alone: the same configuration always gives the same bytes, each channel on a
// line of its own so that a change shows as one changed line.

#include <string>
#include <string_view>

#include "config/working_tables.h"

namespace tr8::config {

std::string ConfigJson(const WorkingTables& tables);

// A JSON string of a UTF-8 text: quotes, backslashes and control bytes escaped.
std::string JsonString(std::string_view utf8);

}  // namespace tr8::config

#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace tr8::cli {

// The program's entry: without a batch command the interactive tool, otherwise an option or a
// batch command. Returns the process exit code.
int Main(int argc, char** argv);

// Main on the arguments after the program name, writing to the given streams; the interactive
// tool is started through RunInteractive.
int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err);
// The same, reading a file given as "-" from `in`.
int Run(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace tr8::cli

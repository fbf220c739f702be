#pragma once

// The batch commands. Each group of commands lives in its own file; adding a command means
// writing its run function and adding its table to commands.cpp.

#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/options.h"
#include "config/config_file.h"
#include "config/image.h"

namespace tr8::cli {

// Where a command reads and writes: `in` for a file given as "-" (nothing: std::cin), `out` for
// its result, `err` for its messages ("tr8: ..."). Texts are UTF-8 (convert CP437 system texts
// with platform::Cp437ToUtf8).
struct Output {
    std::ostream& out;
    std::ostream& err;
    std::istream* in = nullptr;
    // `in`, or std::cin when it names none; also where a command reads what a person types.
    std::istream& Input() const;
};

// Exit codes of the batch commands (diff and verify: 0 equal, 1 different, 2 trouble).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Command {
    std::string_view name;  // may be two words ("channels export")
    std::span<const PositionalSpec> positionals;
    std::span<const OptionSpec> options;
    std::string_view summary;  // one line of French for --help (UTF-8)
    // Runs the command on its parsed arguments; returns the exit code.
    int (*run)(const Options& options, const Arguments& arguments, Output& io);
    std::string_view example = {};  // a whole command line for --help (UTF-8), or none
    // More for "tr8 COMMAND --help", after the example: paragraphs and examples, each line ended
    // by a line feed (UTF-8); may be empty.
    std::string_view details = {};
};

std::span<const Command> Commands();
// A command by its name; a name may be two words ("channels export").
const Command* FindCommand(std::string_view name);

// The second words of the two-word commands whose first word is `first`, joined by ", "; empty
// when `first` is no such word.
std::string SubcommandList(std::string_view first);

// Writes "tr8: MESSAGE" and then the command's usage line to io.err; returns kExitUsage.
int UsageError(const Command& command, std::string_view message, Output& io);
// The arguments of a command as its usage line shows them: "FICHIER", "[--port APPAREIL]".
std::vector<std::string> UsageWords(const Command& command);
// The usage line of a command: "usage : tr8 [OPTIONS] NAME ARGUMENTS", in 80 columns (its
// arguments go on over indented lines); without the last line feed.
std::string UsageLine(const Command& command);
// "  --port APPAREIL    help", the option's lines in a --help text (80 columns).
std::string OptionHelpLine(const OptionSpec& option);
// "tr8 COMMAND --help": usage line, summary, options, example and details.
std::string CommandHelp(const Command& command);

// "tr8: FILE: message" or "tr8: FILE:LINE: message" on io.err, the name with its control bytes
// shown as "?" (a line feed in a name cannot start a false message).
void ReportFileError(std::string_view file, const config::FileError& error, Output& io);
// The configuration in `file`, read from io.in when it is "-"; nothing after telling why not.
std::optional<config::Image> ReadImageArgument(const std::string& file, Output& io);
// The bytes of `file`, read from io.in when it is "-"; nothing after telling why not.
std::optional<std::string> ReadTextArgument(const std::string& file, Output& io);
// Writes the configuration to `file` (atomically), or to io.out when it is "-"; false after
// telling why not.
bool WriteImageArgument(const std::string& file, const config::Image& image, Output& io);
// Flushes io.out; false after telling that standard output could not be written.
bool FinishOutput(Output& io);

// The configuration commands (config_commands.cpp).
int RunCheck(const Options& options, const Arguments& arguments, Output& io);
int RunNormalize(const Options& options, const Arguments& arguments, Output& io);

// The radio commands (link_commands.cpp).
int RunProgram(const Options& options, const Arguments& arguments, Output& io);
int RunRead(const Options& options, const Arguments& arguments, Output& io);
int RunVerify(const Options& options, const Arguments& arguments, Output& io);

}  // namespace tr8::cli

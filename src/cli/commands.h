#pragma once

// The batch commands. Each group of commands lives in its own file; adding a command means
// writing its run function and adding one line to the table in commands.cpp.

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "config/config_file.h"

namespace tr8::cli {

// Where a command writes: `out` for its result, `err` for its messages ("tr8: ..."). Texts are
// UTF-8 (convert CP437 system texts with platform::Cp437ToUtf8).
struct Output {
    std::ostream& out;
    std::ostream& err;
};

// Exit codes of the batch commands (diff and verify: 0 equal, 1 different, 2 trouble).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Command {
    std::string_view name;
    std::string_view usage;    // the arguments, e.g. "FICHIER" (UTF-8)
    std::string_view summary;  // one line of French for --help (UTF-8)
    // The command's arguments without its name; returns the exit code.
    int (*run)(const Options& options, std::span<const std::string> args, Output& io);
    std::string_view example = {};  // a whole command line for --help (UTF-8), or none
    // More for "tr8 COMMAND --help", after the summary: paragraphs and examples, each line ended
    // by a line feed (UTF-8); may be empty.
    std::string_view details = {};
};

std::span<const Command> Commands();
// A command by its name; a name may be two words ("channels export").
const Command* FindCommand(std::string_view name);

// Writes "tr8: MESSAGE" and then the command's usage line to io.err; returns kExitUsage.
int UsageError(const Command& command, std::string_view message, Output& io);
// "tr8: FILE: message" or "tr8: FILE:LINE: message" on io.err, the name with its control bytes
// shown as "?" (a line feed in a name cannot start a false message).
void ReportFileError(std::string_view file, const config::FileError& error, Output& io);

// The usage line of a command: "usage : tr8 [OPTIONS] NAME USAGE".
std::string UsageLine(const Command& command);

// The configuration commands (config_commands.cpp).
int RunCheck(const Options& options, std::span<const std::string> args, Output& io);
int RunNormalize(const Options& options, std::span<const std::string> args, Output& io);

// The radio commands (link_commands.cpp).
int RunProgram(const Options& options, std::span<const std::string> args, Output& io);
int RunRead(const Options& options, std::span<const std::string> args, Output& io);
int RunVerify(const Options& options, std::span<const std::string> args, Output& io);

}  // namespace tr8::cli

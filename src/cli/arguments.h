#pragma once

// The command line's grammar: each batch command describes its arguments and options in a table
// (commands.cpp) and one parser reads every command line against those tables, so the same mistake
// gets the same message everywhere. Adding an option is one OptionSpec in the command's table and
// one look-up of its value in the command (Flag, Text or Number).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "config/expected.h"

namespace tr8::cli {

struct Command;

// What "-" stands for where it is given as a positional argument.
enum class Dash {
    Name,            // a file named "-"
    StandardInput,   // the file is read from standard input
    StandardOutput,  // the file is written to standard output, messages staying on standard error
};

struct PositionalSpec {
    std::string_view name;  // "FICHIER", as the usage line shows it
    Dash dash = Dash::Name;
    std::string_view what = "un fichier";  // for "il manque un fichier : FICHIER"
};

struct OptionSpec {
    std::string_view name;            // "--port"
    std::string_view valueName = {};  // "APPAREIL"; empty: a flag, which takes no value
    std::string_view help = {};       // one line of French for --help (UTF-8)
    std::string_view wants = {};      // "un périphérique", for "--port demande un périphérique"
    // When max > 0 the value is a whole number from min to max.
    int min = 0;
    int max = 0;
    // A further rule for the value: the message that refuses it, or nothing.
    std::optional<std::string> (*check)(std::string_view value) = nullptr;
    // May be given more than once, each value kept in order (`Arguments::Texts`); any other
    // option given twice is refused.
    bool repeated = false;
};

// The parsed arguments of one command, handed to its run function.
struct Arguments {
    std::vector<std::string> positionals;
    // The options given, by their table name; a flag has an empty value. An option appears at
    // most once unless its table says it may be repeated.
    std::vector<std::pair<std::string_view, std::string>> options;

    std::size_t Count() const { return positionals.size(); }
    const std::string& operator[](std::size_t i) const { return positionals.at(i); }
    bool Flag(std::string_view option) const;
    // The value of an option (the first, for a repeated one).
    std::optional<std::string> Text(std::string_view option) const;
    // Every value of an option, in the order given.
    std::vector<std::string> Texts(std::string_view option) const;
    // The value of an option with a numeric range; the parser has checked it.
    std::optional<int> Number(std::string_view option) const;
};

// A whole command line, after the program name.
struct CommandLine {
    Options options;
    const Command* command = nullptr;  // nothing: the interactive tool, or only a group's name
    std::string group;                 // "channels" when a two-word command lacks its second word
    Arguments arguments;
};

// A usage error: the French message (UTF-8, without "tr8: ") and the command it concerns, if the
// line got as far as naming one.
struct UsageProblem {
    std::string message;
    const Command* command = nullptr;
};

// The global options (--com1, --timeout, --help ...), valid before and after the command name.
std::span<const OptionSpec> GlobalOptions();

// Reads the arguments after the program name. Global options may come before or after the
// command; the command's own options only after its name. "--opt VALUE" and "--opt=VALUE" are
// the same, "-h" is "--help", "--" ends the options. With --help the number of positional
// arguments is not checked.
config::Expected<CommandLine, UsageProblem> ParseCommandLine(std::span<const std::string> args);

// Reads a command's own arguments (no global options), as ParseCommandLine reads those after the
// command name.
config::Expected<Arguments, std::string> ParseArguments(const Command& command,
                                                        std::span<const std::string> args);

}  // namespace tr8::cli

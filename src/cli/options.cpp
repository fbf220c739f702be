/*
 * Sorts the words of a command line into the global options, the command and the command's own
 * arguments. ParseCommandLine walks the words once from left to right, looks up words that start
 * with a dash in the kOptions table through FindOption, and hands each match with its value to
 * Apply, which stores it in Options. The first usage error ends the walk and comes back as a
 * French message in place of the result.
 */
#include "cli/options.h"

#include <charconv>
#include <string_view>

namespace tr8::cli {

namespace {

using config::Unexpected;

// A new kind needs a row in kOptions, or no argument can name it, and a case in Apply, or giving
// it has no effect.
enum class OptionKind { Com1, Com2, Printer, DriveA, DriveB, Timeout, Help, Version };

struct OptionInfo {
    std::string_view name;
    OptionKind kind;
    bool takesValue;
    std::string_view valueName;  // for the message when the value is missing
};

constexpr OptionInfo kOptions[] = {
    {"--com1", OptionKind::Com1, true, "un périphérique"},
    {"--com2", OptionKind::Com2, true, "un périphérique"},
    {"--printer", OptionKind::Printer, true, "une destination"},
    {"--drive-a", OptionKind::DriveA, true, "un répertoire"},
    {"--drive-b", OptionKind::DriveB, true, "un répertoire"},
    {"--timeout", OptionKind::Timeout, true, "un nombre de secondes"},
    {"--help", OptionKind::Help, false, ""},
    {"--version", OptionKind::Version, false, ""},
};

constexpr int kMaxTimeoutSeconds = 3600;

// The option an argument names ("--com1" or "--com1=DEV"), or nothing.
const OptionInfo* FindOption(std::string_view arg) {
    // Without an '=' find gives npos and the whole argument is the name. The match is exact, so
    // "--com" does not find "--com1".
    const std::string_view name = arg.substr(0, arg.find('='));
    for (const OptionInfo& info : kOptions)
        if (info.name == name) return &info;
    return nullptr;
}

// Stores a value in a field that is still empty and refuses a second one, so "--com1 A --com1 B"
// is an error rather than B silently winning. T is a string or a path, built from the given text.
template <typename T>
std::optional<std::string> SetOnce(std::optional<T>& field, const OptionInfo& info,
                                   std::string value) {
    if (field) return std::string(info.name) + " est donné deux fois";
    field = T(std::move(value));
    return std::nullopt;
}

// Applies one option; a usage error is returned as its message.
std::optional<std::string> Apply(const OptionInfo& info, std::string value, Options& options) {
    switch (info.kind) {
        case OptionKind::Com1:
            return SetOnce(options.com1, info, std::move(value));
        case OptionKind::Com2:
            return SetOnce(options.com2, info, std::move(value));
        case OptionKind::Printer:
            return SetOnce(options.printer, info, std::move(value));
        case OptionKind::DriveA:
            return SetOnce(options.driveA, info, std::move(value));
        case OptionKind::DriveB:
            return SetOnce(options.driveB, info, std::move(value));
        // Does not go through SetOnce, because timeoutSeconds is a plain int with a default: when
        // the option is repeated, the last value holds.
        case OptionKind::Timeout: {
            int seconds = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The check on end refuses trailing text: "10s" parses as 10 but stops at the "s".
            // Numbers too large for an int set error, and 0 and 3601 fall outside the range.
            if (error != std::errc() || end != value.data() + value.size() || seconds < 1 ||
                seconds > kMaxTimeoutSeconds) {
                return "--timeout demande un nombre de secondes entre 1 et " +
                       std::to_string(kMaxTimeoutSeconds) + " : « " + value + " »";
            }
            options.timeoutSeconds = seconds;
            return std::nullopt;
        }
        case OptionKind::Help:
            options.help = true;
            return std::nullopt;
        case OptionKind::Version:
            options.version = true;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

config::Expected<CommandLine, std::string> ParseCommandLine(std::span<const std::string> args) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Tells by emptiness whether the command has been seen, so an empty argument in its place
        // does not count and the next plain word becomes the command.
        const bool haveCommand = !line.command.empty();
        // Past the end mark even a word with a leading dash is the command or one of its
        // arguments.
        if (optionsEnded) {
            (haveCommand ? line.args.push_back(arg) : void(line.command = arg));
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            // The command may have options of its own; it sees the end mark too.
            if (haveCommand) line.args.push_back(arg);
            continue;
        }
        // A lone "-" counts as a plain word, not as an option.
        if (!arg.starts_with("-") || arg == "-") {
            (haveCommand ? line.args.push_back(arg) : void(line.command = arg));
            continue;
        }
        // Global options are taken on either side of the command: in "ports --json --com1 X",
        // --json goes on to the command while --com1 is consumed here. A command option sharing a
        // global name would reach the command only behind "--".
        const OptionInfo* info = FindOption(arg);
        if (info == nullptr) {
            if (haveCommand) {
                line.args.push_back(arg);
                continue;
            }
            return Unexpected{"option inconnue : " + arg};
        }
        std::string value;
        // Only the first '=' separates, so "--printer=a=b" gives the value "a=b".
        const std::size_t equals = arg.find('=');
        if (!info->takesValue) {
            if (equals != std::string::npos) {
                return Unexpected{std::string(info->name) + " ne prend pas de valeur"};
            }
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next word whatever it looks like, a leading dash included, and steps i
            // past it so that it is not read again as an argument.
            value = args[++i];
        } else {
            return Unexpected{std::string(info->name) + " demande " + std::string(info->valueName)};
        }
        if (info->takesValue && value.empty()) {
            return Unexpected{std::string(info->name) + " demande " + std::string(info->valueName)};
        }
        if (auto error = Apply(*info, std::move(value), line.options)) return Unexpected{*error};
    }
    // Checked after the loop, so the two drive options may come in either order.
    if (line.options.driveB && !line.options.driveA) {
        return Unexpected{
            std::string("--drive-b demande aussi --drive-a (pas de lecteur B: sans A:)")};
    }
    return line;
}

}  // namespace tr8::cli

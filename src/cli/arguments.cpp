/*
 * Turns the words after the program name into a CommandLine, or into a French message that refuses
 * them along with the command reached so far. ParseCommandLine and ParseArguments both run one
 * LineReader: the first starts with global options on and no command, the second with the command
 * fixed and global options off. Global options are gathered apart from the command's own and
 * copied into Options only after the last word, then the positional arguments are counted. Values
 * are checked while they are read, which is why the later look-ups through Arguments convert
 * without checking.
 */
#include "cli/arguments.h"

#include <algorithm>
#include <charconv>

#include "cli/commands.h"

namespace tr8::cli {

namespace {

using config::Unexpected;

// An entry that leaves out its last fields keeps max at 0, so its value gets no range check; here
// only --timeout has one, 1 to 3600. ApplyGlobals looks these names up by the same literals, so a
// renamed or added option must be changed there too.
constexpr OptionSpec kGlobalOptions[] = {
    {"--com1", "APPAREIL", "périphérique série du port COM 1", "un périphérique"},
    {"--com2", "APPAREIL", "périphérique série du port COM 2", "un périphérique"},
    {"--printer", "DEST", "imprimante : périphérique, fichier ou « |commande » (|lp, |lp -d QUEUE)",
     "une destination"},
    {"--printer-cp437",
     {},
     "envoie à un fichier ou à une commande les octets CP437 de l'imprimante "
     "plutôt que de l'UTF-8 (|nc -N imprimante 9100)"},
    {"--drive-a", "REP", "répertoire qui tient lieu du lecteur A:", "un répertoire"},
    {"--drive-b", "REP", "répertoire qui tient lieu du lecteur B: (avec --drive-a)",
     "un répertoire"},
    {"--timeout", "SECONDES", "attente maximale de chaque réponse de la radio (10 par défaut)",
     "un nombre de secondes", 1, 3600},
    {"--help", {}, "cette aide ; « tr8 COMMANDE --help » : l'aide d'une commande"},
    {"--version", {}, "la version du programme"},
};

const OptionSpec* FindOption(std::span<const OptionSpec> options, std::string_view name) {
    for (const OptionSpec& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// Gives the first match, or null when the option was not given. A flag is stored with an empty
// value, so a non-null pointer, not the text, means it is present. The pointer goes into the
// options vector and lasts only until that vector changes.
const std::string* Find(const Arguments& arguments, std::string_view option) {
    for (const auto& [name, value] : arguments.options)
        if (name == option) return &value;
    return nullptr;
}

// The value of a whole-number option, or nothing when it is not one in its range.
std::optional<int> WholeNumber(const OptionSpec& option, std::string_view value) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character it cannot use, so the end is compared too: "10s"
    // parses as 10 but is refused. An empty value or one too big for an int fails through the
    // error code.
    if (error != std::errc() || end != value.data() + value.size() || number < option.min ||
        number > option.max)
        return std::nullopt;
    return number;
}

// One pass over the words: the command named by the first positional word (when `globals`),
// the options of the global table (when `globals`) and of the command's table, the positional
// arguments.
class LineReader {
  public:
    LineReader(std::span<const std::string> args, bool globals, const Command* command)
        : args_(args), globals_(globals) {
        line_.command = command;
    }

    config::Expected<CommandLine, UsageProblem> Read() {
        bool optionsEnded = false;
        for (i_ = 0; i_ < args_.size(); ++i_) {
            const std::string& arg = args_[i_];
            std::optional<std::string> problem;
            // A lone "-" counts as positional, and so does every word after "--", including a
            // second "--".
            if (optionsEnded || arg == "-" || !arg.starts_with("-"))
                problem = Positional(arg);
            else if (arg == "--")
                optionsEnded = true;
            else
                problem = Option(arg);
            if (problem) return Unexpected{UsageProblem{*problem, line_.command}};
        }
        // Checked only after the whole line is read, because --drive-b may come before the
        // --drive-a it needs. It must also run before the count below, which reads options.help.
        if (globals_) {
            if (auto problem = ApplyGlobals())
                return Unexpected{UsageProblem{*problem, line_.command}};
        }
        if (line_.command && !line_.options.help) {
            const auto& wanted = line_.command->positionals;
            const auto& given = line_.arguments.positionals;
            std::optional<std::string> problem;
            if (given.size() < wanted.size()) {
                // The number given is also the index of the first one missing: with two wanted and
                // one given, wanted[1] is named.
                const PositionalSpec& missing = wanted[given.size()];
                problem =
                    "il manque " + std::string(missing.what) + " : " + std::string(missing.name);
            } else if (given.size() > wanted.size()) {
                problem = "argument en trop : " + given[wanted.size()];
            }
            if (problem) return Unexpected{UsageProblem{*problem, line_.command}};
        }
        return line_;
    }

  private:
    // Before a command is known, a word either names it, opens a group, or completes the group
    // opened by the word before. Afterwards each word is an argument. A group still open at the
    // end of the line is not refused here; it is returned in line_.group with no command.
    std::optional<std::string> Positional(const std::string& arg) {
        if (line_.command || !globals_) {
            line_.arguments.positionals.push_back(arg);
            return std::nullopt;
        }
        if (!line_.group.empty()) {
            line_.command = FindCommand(line_.group + ' ' + arg);
            if (line_.command) {
                line_.group.clear();
                return std::nullopt;
            }
            return "sous-commande inconnue : " + line_.group + ' ' + arg +
                   " (sous-commandes : " + SubcommandList(line_.group) + ")";
        }
        line_.command = FindCommand(arg);
        if (line_.command) return std::nullopt;
        if (!SubcommandList(arg).empty()) {
            line_.group = arg;
            return std::nullopt;
        }
        return "commande inconnue : " + arg;
    }

    std::optional<std::string> Option(const std::string& arg) {
        std::string name = arg == "-h" ? std::string("--help") : arg;
        std::optional<std::string> value;
        // Cuts at the first "=", so "--printer=a=b" has the value "a=b". The value is copied out
        // before the name is shortened.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // The global table is searched first, so it wins over a command option of the same name. A
        // command's option placed before its command finds no table and is unknown.
        const OptionSpec* option = globals_ ? FindOption(kGlobalOptions, name) : nullptr;
        Arguments* into = &globalArguments_;
        if (!option && line_.command) {
            option = FindOption(line_.command->options, name);
            into = &line_.arguments;
        }
        if (!option) return "option inconnue : " + arg;
        if (option->valueName.empty()) {
            if (value) return std::string(option->name) + " ne prend pas de valeur";
            // A flag given twice is accepted and stored once.
            if (!Find(*into, option->name)) into->options.emplace_back(option->name, "");
            return std::nullopt;
        }
        // The next word is taken as the value even if it starts with "-": "--com1 --com2" sets
        // com1 to "--com2".
        if (!value && i_ + 1 < args_.size()) value = args_[++i_];
        const std::string wants =
            std::string(option->name) + " demande " + std::string(option->wants);
        if (!value || value->empty()) return wants;
        if (!option->repeated && Find(*into, option->name))
            return std::string(option->name) + " est donné deux fois";
        if (option->max > 0 && !WholeNumber(*option, *value)) {
            return wants + " entre " + std::to_string(option->min) + " et " +
                   std::to_string(option->max) + " : « " + *value + " »";
        }
        if (option->check) {
            if (auto refused = option->check(*value)) return refused;
        }
        // The key is the table's own text, not the local name, since options holds only a
        // string_view.
        into->options.emplace_back(option->name, std::move(*value));
        return std::nullopt;
    }

    std::optional<std::string> ApplyGlobals() {
        const Arguments& given = globalArguments_;
        Options& options = line_.options;
        options.com1 = given.Text("--com1");
        options.com2 = given.Text("--com2");
        options.printer = given.Text("--printer");
        options.printerCp437 = given.Flag("--printer-cp437");
        if (auto dir = given.Text("--drive-a")) options.driveA = *dir;
        if (auto dir = given.Text("--drive-b")) options.driveB = *dir;
        // Without --timeout the default already in Options stays.
        options.timeoutSeconds = given.Number("--timeout").value_or(options.timeoutSeconds);
        options.help = given.Flag("--help");
        options.version = given.Flag("--version");
        if (options.driveB && !options.driveA)
            return std::string("--drive-b demande aussi --drive-a (pas de lecteur B: sans A:)");
        return std::nullopt;
    }

    std::span<const std::string> args_;
    bool globals_;
    // A member because Option moves it past a value it consumes, so Read does not see that word
    // again.
    std::size_t i_ = 0;
    CommandLine line_;
    Arguments globalArguments_;
};

}  // namespace

bool Arguments::Flag(std::string_view option) const {
    return Find(*this, option) != nullptr;
}

std::optional<std::string> Arguments::Text(std::string_view option) const {
    if (const std::string* value = Find(*this, option)) return *value;
    return std::nullopt;
}

std::vector<std::string> Arguments::Texts(std::string_view option) const {
    std::vector<std::string> values;
    for (const auto& [name, value] : options)
        if (name == option) values.push_back(value);
    return values;
}

std::optional<int> Arguments::Number(std::string_view option) const {
    const std::string* value = Find(*this, option);
    if (!value) return std::nullopt;
    int number = 0;
    // The result is not tested: this relies on WholeNumber having accepted the value, which
    // happens only for options with max above 0.
    std::from_chars(value->data(), value->data() + value->size(), number);
    return number;
}

std::span<const OptionSpec> GlobalOptions() {
    return kGlobalOptions;
}

config::Expected<CommandLine, UsageProblem> ParseCommandLine(std::span<const std::string> args) {
    return LineReader(args, true, nullptr).Read();
}

config::Expected<Arguments, std::string> ParseArguments(const Command& command,
                                                        std::span<const std::string> args) {
    auto line = LineReader(args, false, &command).Read();
    // Only the message is passed on, as the caller already holds the command.
    if (!line) return Unexpected{line.error().message};
    return line->arguments;
}

}  // namespace tr8::cli

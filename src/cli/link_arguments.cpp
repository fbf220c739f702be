#include "cli/link_arguments.h"

#include "cli/data_commands.h"

namespace tr8::cli {

// The parsed arguments as the session uses them.
LinkArguments FromArguments(const Arguments& arguments) {
    LinkArguments parsed;
    parsed.file = arguments[0];
    parsed.port = arguments.Text("--port");
    parsed.ports = arguments.Texts("--port");
    parsed.allPorts = arguments.Flag("--all-ports");
    parsed.waitSeconds = arguments.Number("--wait");
    parsed.repeat = arguments.Flag("--repeat");
    parsed.keepRadioWords = arguments.Flag("--keep-radio-words");
    parsed.readFirst = arguments.Flag("--read-first") || parsed.keepRadioWords;
    parsed.force = arguments.Flag("--force");
    parsed.askSerial = arguments.Flag("--ask-serial");
    parsed.confirm = arguments.Flag("--confirm");
    parsed.log = arguments.Text("--log");
    parsed.separator = arguments.Text("--sep").value_or(",")[0];
    parsed.reports = arguments.Text("--reports");
    parsed.json = arguments.Flag("--json");
    parsed.words = ComparedWords(arguments);
    parsed.backupDir = arguments.Text("--backup-dir");
    return parsed;
}

// The options that only a run of one radio after another takes.
std::optional<std::string> RepeatOnly(const Arguments& arguments) {
    if (arguments.Flag("--repeat")) return std::nullopt;
    for (const char* name : {"--ask-serial", "--confirm", "--log", "--sep", "--reports"}) {
        if (arguments.Flag(name) || arguments.Text(name))
            return std::string(name) + " ne va qu'avec --repeat";
    }
    return std::nullopt;
}

// The command's own arguments read by the command line's parser; a usage error is its message.
config::Expected<LinkArguments, std::string> ParseLinkArguments(std::string_view name,
                                                                std::span<const std::string> args) {
    const auto arguments = ParseArguments(*FindCommand(name), args);
    if (!arguments) return config::Unexpected{arguments.error()};
    if (auto refused = RepeatOnly(*arguments)) return config::Unexpected{*refused};
    return FromArguments(*arguments);
}

int Usage(std::string_view name, const std::string& message, Output& io) {
    return UsageError(*FindCommand(name), message, io);
}

}  // namespace tr8::cli

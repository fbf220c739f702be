/*
 * Turns the parsed options of a link command into one LinkArguments. Each option name is tied in
 * kBindings to a member pointer, and std::visit with Store writes the value according to that
 * member's type. ParseLinkArguments runs the steps in order: parsing, refusal of options that need
 * --repeat, then conversion. A new option needs its row in kBindings, or FromArguments throws.
 */
#include "cli/link_arguments.h"

#include <stdexcept>
#include <variant>

#include "cli/data_commands.h"

namespace tr8::cli {

namespace {

// Where the value of each option of program, read and verify goes, of the kind its table gives
// it: a flag, a text, a whole number (checked by the parser), every value of a repeated option.
using Field = std::variant<bool LinkArguments::*, std::optional<std::string> LinkArguments::*,
                           std::optional<int> LinkArguments::*,
                           std::vector<std::string> LinkArguments::*, char LinkArguments::*>;

struct Binding {
    std::string_view option;
    Field field;
    bool repeatOnly = false;  // only a run of one radio after another takes it
};

// In the order the refusal of an option without --repeat looks at them.
const Binding kBindings[] = {
    {"--port", &LinkArguments::ports},
    {"--all-ports", &LinkArguments::allPorts},
    {"--wait", &LinkArguments::waitSeconds},
    {"--repeat", &LinkArguments::repeat},
    {"--read-first", &LinkArguments::readFirst},
    {"--keep-radio-words", &LinkArguments::keepRadioWords},
    {"--force", &LinkArguments::force},
    {"--backup-dir", &LinkArguments::backupDir},
    {"--ask-serial", &LinkArguments::askSerial, true},
    {"--confirm", &LinkArguments::confirm, true},
    {"--log", &LinkArguments::log, true},
    {"--sep", &LinkArguments::separator, true},
    {"--reports", &LinkArguments::reports, true},
    {"--json", &LinkArguments::json},
};

const Binding* BindingOf(std::string_view option) {
    for (const Binding& binding : kBindings)
        if (binding.option == option) return &binding;
    return nullptr;
}

// One overload per alternative of Field; a new kind of field needs its own overload here, or
// std::visit does not compile.
struct Store {
    LinkArguments& into;
    const std::string& value;
    void operator()(bool LinkArguments::*field) const { into.*field = true; }
    void operator()(std::optional<std::string> LinkArguments::*field) const { into.*field = value; }
    void operator()(std::optional<int> LinkArguments::*field) const {
        // std::stoi throws on text that is not a number, so this relies on the parser's check.
        into.*field = std::stoi(value);
    }
    void operator()(std::vector<std::string> LinkArguments::*field) const {
        (into.*field).push_back(value);
    }
    // Keeps the first character only; at(0) throws on an empty value.
    void operator()(char LinkArguments::*field) const { into.*field = value.at(0); }
};

}  // namespace

LinkArguments FromArguments(const Arguments& arguments) {
    LinkArguments parsed;
    parsed.file = arguments[0];
    for (const auto& [option, value] : arguments.options) {
        // --all-words has no field of its own: ComparedWords reads it from the arguments below.
        if (const Binding* binding = BindingOf(option))
            std::visit(Store{parsed, value}, binding->field);
        else if (option != "--all-words")
            throw std::logic_error("option sans champ : " + std::string(option));
    }
    // With "--port A --port B", ports holds A then B and port is A.
    if (!parsed.ports.empty()) parsed.port = parsed.ports.front();
    // Keeping the radio's words requires reading them first, so --keep-radio-words alone also
    // turns on readFirst.
    parsed.readFirst = parsed.readFirst || parsed.keepRadioWords;
    parsed.words = ComparedWords(arguments);
    return parsed;
}

std::optional<std::string> RepeatOnly(const Arguments& arguments) {
    if (arguments.Flag("--repeat")) return std::nullopt;
    // The first match in table order is the one named: --log and --confirm without --repeat give a
    // message about --confirm, whatever their order on the command line.
    for (const Binding& binding : kBindings) {
        if (binding.repeatOnly && arguments.Flag(binding.option))
            return std::string(binding.option) + " ne va qu'avec --repeat";
    }
    return std::nullopt;
}

config::Expected<LinkArguments, std::string> ParseLinkArguments(std::string_view name,
                                                                std::span<const std::string> args) {
    // `name` must be a command that FindCommand knows, since the result is dereferenced at once.
    const auto arguments = ParseArguments(*FindCommand(name), args);
    if (!arguments) return config::Unexpected{arguments.error()};
    if (auto refused = RepeatOnly(*arguments)) return config::Unexpected{*refused};
    return FromArguments(*arguments);
}

int Usage(std::string_view name, const std::string& message, Output& io) {
    return UsageError(*FindCommand(name), message, io);
}

}  // namespace tr8::cli

#include "cli/cli.h"

#include <iostream>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/interactive.h"
#include "cli/text_layout.h"
#include "platform/exit.h"
#include "platform/serial_device.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

void WriteHelp(std::ostream& out) {
    out << "usage : tr8 [OPTIONS] [COMMANDE [ARGUMENTS]]\n"
           "\n"
        << Reflowed(
               "Sans commande, tr8 est l'outil interactif de programmation des radios TR_8 "
               "(mobile) et TRX8 (portatif).\n")
        << "\n"
           "Options :\n";
    for (const OptionSpec& option : GlobalOptions()) out << OptionHelpLine(option);
    out << "\n"
           "Commandes :\n";
    for (const Command& command : Commands()) {
        out << Wrapped(UsageWords(command), "  " + std::string(command.name) + " ", "      ");
        out << WrappedText(command.summary, "      ", "      ");
        if (!command.example.empty())
            out << WrappedText(command.example, "      exemple : ", "          ");
    }
    out << "\n"
        << Reflowed(
               "« - » à la place d'un fichier lu ou écrit : l'entrée ou la sortie standard "
               "(voir l'aide de chaque commande).\n"
               "\n"
               "Chaque image lue dans une radio et chaque image envoyée à une radio est aussi "
               "gardée dans $XDG_DATA_HOME/tr8/backups/ (par défaut "
               "~/.local/share/tr8/backups/), sous un nom tel que "
               "20261222-154501-lecture.TR8 ; celles de plus d'un an sont effacées.\n");
}

int TopUsageError(const std::string& message, std::ostream& err) {
    err << "tr8: " << platform::WithoutControlBytes(message) << "\nEssayez « tr8 --help ».\n";
    return kExitUsage;
}

}  // namespace

int Run(std::span<const std::string> args, std::istream& in, std::ostream& out,
        std::ostream& terminalErr) {
    // Every message names files and arguments from outside: none may carry a control byte to
    // the terminal.
    platform::MessageStream err(terminalErr);
    Output io{out, err, &in};
    const auto line = ParseCommandLine(args);
    if (!line) {
        if (line.error().command)
            return UsageError(*line.error().command, line.error().message, io);
        return TopUsageError(line.error().message, err);
    }
    if (line->options.version) {
        out << "tr8 " << TR8_VERSION << '\n';
        return kExitOk;
    }
    if (!line->group.empty()) {
        if (line->options.help) {
            for (const Command& each : Commands()) {
                if (each.name.starts_with(line->group + ' ')) {
                    out << UsageLine(each) << '\n' << WrappedText(each.summary, "", "");
                    if (!each.example.empty())
                        out << WrappedText(each.example, "exemple : ", "    ");
                }
            }
            return kExitOk;
        }
        return TopUsageError(
            "« " + line->group + " » demande une sous-commande : " + SubcommandList(line->group),
            err);
    }
    if (line->command == nullptr) {
        if (line->options.help) {
            WriteHelp(out);
            return kExitOk;
        }
        return RunInteractive(line->options);
    }
    if (line->options.help) {
        out << CommandHelp(*line->command);
        return kExitOk;
    }
    const int code = line->command->run(line->options, line->arguments, io);
    out.flush();
    return code;
}

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    return Run(args, std::cin, out, err);
}

int Main(int argc, char** argv) {
    // A batch command ends on a terminating signal with a line that says so and exit code 1,
    // every serial device open put back; the interactive tool puts its own handlers in the place
    // of these when its terminal starts.
    platform::EndAtOnceOnTerminatingSignals();
    platform::AddEmergencyRestore(platform::SerialEmergencyRestore);
    // Out of memory anywhere, the command's objects put the port back as they go, then the
    // program ends with a French message and exit code 1, never an abort: also where the
    // exception cannot be caught (a thread's, one thrown through a noexcept function).
    platform::InstallTerminateHandler();
    return platform::RunGuardingMemory([&] {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        return Run(args, std::cin, std::cout, std::cerr);
    });
}

}  // namespace tr8::cli

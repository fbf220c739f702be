#include "cli/cli.h"

#include <iostream>
#include <vector>

#include "cli/commands.h"
#include "cli/interactive.h"
#include "cli/options.h"
#include "platform/exit.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

void WriteHelp(std::ostream& out) {
    out << "usage : tr8 [OPTIONS] [COMMANDE [ARGUMENTS]]\n"
           "\n"
           "Sans commande, tr8 est l'outil interactif de programmation des radios TR_8 (mobile)\n"
           "et TRX8 (portatif).\n"
           "\n"
           "Options :\n"
           "  --com1 APPAREIL     périphérique série du port COM 1\n"
           "  --com2 APPAREIL     périphérique série du port COM 2\n"
           "  --printer DEST      imprimante : périphérique, fichier ou « |commande »\n"
           "  --drive-a REP       répertoire qui tient lieu du lecteur A:\n"
           "  --drive-b REP       répertoire qui tient lieu du lecteur B: (avec --drive-a)\n"
           "  --timeout SECONDES  attente maximale de chaque réponse de la radio (10 par défaut)\n"
           "  --help              cette aide ; « tr8 COMMANDE --help » : l'aide d'une commande\n"
           "  --version           la version du programme\n"
           "\n"
           "Commandes :\n";
    for (const Command& command : Commands()) {
        out << "  " << command.name;
        if (!command.usage.empty()) out << ' ' << command.usage;
        out << "\n      " << command.summary << '\n';
        if (!command.example.empty()) out << "      exemple : " << command.example << '\n';
    }
    out << "\n"
           "Chaque image lue dans une radio et chaque image envoyée à une radio est aussi gardée\n"
           "dans $XDG_DATA_HOME/tr8/backups/ (par défaut ~/.local/share/tr8/backups/), sous un "
           "nom\n"
           "tel que 20261222-154501-lecture.TR8 ; celles de plus d'un an sont effacées.\n";
}

// The second words of the two-word commands that start with `first`, joined by ", ".
std::string SubcommandList(const std::string& first) {
    std::string words;
    for (const Command& command : Commands()) {
        if (command.name.size() > first.size() && command.name.starts_with(first) &&
            command.name[first.size()] == ' ') {
            if (!words.empty()) words += ", ";
            words += command.name.substr(first.size() + 1);
        }
    }
    return words;
}

int TopUsageError(const std::string& message, std::ostream& err) {
    err << "tr8: " << platform::WithoutControlBytes(message) << "\nEssayez « tr8 --help ».\n";
    return kExitUsage;
}

}  // namespace

int Run(std::span<const std::string> args, std::ostream& out, std::ostream& terminalErr) {
    // Every message names files and arguments from outside: none may carry a control byte to
    // the terminal.
    platform::MessageStream err(terminalErr);
    const auto line = ParseCommandLine(args);
    if (!line) return TopUsageError(line.error(), err);
    if (line->options.version) {
        out << "tr8 " << TR8_VERSION << '\n';
        return kExitOk;
    }
    if (line->command.empty()) {
        if (line->options.help) {
            WriteHelp(out);
            return kExitOk;
        }
        return RunInteractive(line->options);
    }
    const Command* command = FindCommand(line->command);
    std::span<const std::string> commandArgs = line->args;
    if (command == nullptr && !commandArgs.empty()) {
        // A command of two words: the first argument completes its name.
        command = FindCommand(line->command + ' ' + commandArgs.front());
        if (command != nullptr) commandArgs = commandArgs.subspan(1);
    }
    if (command == nullptr) {
        const std::string words = SubcommandList(line->command);
        if (!words.empty() && line->options.help && commandArgs.empty()) {
            for (const Command& each : Commands()) {
                if (each.name.starts_with(line->command + ' ')) {
                    out << UsageLine(each) << '\n' << each.summary << '\n';
                    if (!each.example.empty()) out << "exemple : " << each.example << '\n';
                }
            }
            return kExitOk;
        }
        if (!words.empty()) {
            return TopUsageError("« " + line->command + " » demande une sous-commande : " + words,
                                 err);
        }
        return TopUsageError("commande inconnue : " + line->command, err);
    }
    if (line->options.help) {
        out << UsageLine(*command) << '\n' << command->summary << '\n';
        if (!command->example.empty()) out << "exemple : " << command->example << '\n';
        out << command->details;
        return kExitOk;
    }
    Output io{out, err};
    const int code = command->run(line->options, commandArgs, io);
    out.flush();
    return code;
}

int Main(int argc, char** argv) {
    // Out of memory anywhere, the command's objects put the port back as they go, then the
    // program ends with a French message and exit code 1, never an abort.
    return platform::RunGuardingMemory([&] {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
        return Run(args, std::cout, std::cerr);
    });
}

}  // namespace tr8::cli

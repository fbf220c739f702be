#include "cli/commands.h"

#include <array>

#include "cli/data_commands.h"
#include "cli/report_command.h"

namespace tr8::cli {

namespace {

// Every batch command, in the order --help lists them.
constexpr std::array kCommands = {
    Command{"check", "FICHIER",
            "vérifie qu'un fichier de configuration se lit (sortie 0) ou nomme la ligne fautive "
            "(sortie 1)",
            &RunCheck},
    Command{"normalize", "ENTREE SORTIE",
            "charge ENTREE et l'enregistre sans modification dans SORTIE, comme le menu Fichier",
            &RunNormalize},
    Command{"program", "FICHIER [--port APPAREIL] [--wait SECONDES]",
            "programme la radio avec FICHIER ; sortie 0 seulement quand la radio a confirmé la "
            "fin",
            &RunProgram},
    Command{"read", "SORTIE [--port APPAREIL] [--wait SECONDES]",
            "lit la radio et écrit SORTIE tel que la radio l'a envoyé, seulement si la lecture "
            "est complète",
            &RunRead},
    Command{"verify", "FICHIER [--port APPAREIL] [--wait SECONDES]",
            "compare la radio aux mots 0 à 1263 de FICHIER (sortie 0 égal, 1 différent en "
            "nommant le premier mot, 2 comparaison impossible)",
            &RunVerify},
    Command{"report", kReportUsage, kReportSummary, &RunReport},
    Command{kExportName, kExportUsage, kExportSummary, &RunChannelsExport, kExportExample},
    Command{kImportName, kImportUsage, kImportSummary, &RunChannelsImport, kImportExample},
    Command{kDumpName, kDumpUsage, kDumpSummary, &RunDump, kDumpExample},
    Command{kDiffName, kDiffUsage, kDiffSummary, &RunDiff, kDiffExample},
};

}  // namespace

std::span<const Command> Commands() {
    return kCommands;
}

const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

std::string UsageLine(const Command& command) {
    std::string line = "usage : tr8 [OPTIONS] ";
    line += command.name;
    if (!command.usage.empty()) {
        line += ' ';
        line += command.usage;
    }
    return line;
}

int UsageError(const Command& command, std::string_view message, Output& io) {
    io.err << "tr8: " << message << '\n' << UsageLine(command) << '\n';
    return kExitUsage;
}

}  // namespace tr8::cli

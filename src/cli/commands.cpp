#include "cli/commands.h"

#include <array>

#include "cli/data_commands.h"
#include "cli/report_command.h"
#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

constexpr std::string_view kProgramDetails =
    "\n"
    "Avec --repeat, programme une radio après l'autre avec la même configuration. Après\n"
    "chaque radio, une ligne donne son numéro dans la série et le résultat ; débranchez-la :\n"
    "quand le message d'accueil est resté 2 secondes sans réponse, branchez la suivante.\n"
    "Une radio restée branchée n'est donc jamais programmée deux fois ; une radio en échec\n"
    "se reprogramme en la débranchant puis en la rebranchant. Ctrl-C termine la série par\n"
    "le bilan (radios programmées, échecs) ; sortie 0 quand toutes les radios de la série\n"
    "ont été programmées (au moins une), 1 sinon. Sans --wait, la radio suivante est\n"
    "attendue sans limite ; avec --wait, la série s'arrête quand aucune radio ne répond\n"
    "pendant SECONDES. Chaque radio a sa sauvegarde, comme une programmation seule.\n"
    "\n"
    "Exemples :\n"
    "  tr8 program CLIENT.TR8 --port /dev/ttyUSB0\n"
    "  tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --repeat\n"
    "      radio 1 : programmée\n"
    "      radio 2 : échec : pas de réponse de la radio à l'enregistrement 12/158 ...\n"
    "      radio 3 : programmée\n"
    "      bilan : 2 radios programmées, 1 échec\n";

// Every batch command, in the order --help lists them.
constexpr std::array kCommands = {
    Command{"check", "FICHIER",
            "vérifie qu'un fichier de configuration se lit (sortie 0) ou nomme la ligne fautive "
            "(sortie 1)",
            &RunCheck, "tr8 check CLIENT.TR8"},
    Command{"normalize", "ENTREE SORTIE",
            "charge ENTREE et l'enregistre sans modification dans SORTIE, comme le menu Fichier",
            &RunNormalize, "tr8 normalize ANCIEN.TR8 PROPRE.TR8"},
    Command{"program", "FICHIER [--port APPAREIL] [--wait SECONDES] [--repeat]",
            "programme la radio avec FICHIER ; sortie 0 seulement quand la radio a confirmé la "
            "fin ; avec --repeat, une radio après l'autre",
            &RunProgram, "tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --repeat", kProgramDetails},
    Command{"read", "SORTIE [--port APPAREIL] [--wait SECONDES]",
            "lit la radio et écrit SORTIE tel que la radio l'a envoyé, seulement si la lecture "
            "est complète",
            &RunRead, "tr8 read POSTE12.TR8 --port /dev/ttyUSB0"},
    Command{"verify", "FICHIER [--port APPAREIL] [--wait SECONDES]",
            "compare la radio aux mots 0 à 1263 de FICHIER (sortie 0 égal, 1 différent en "
            "nommant le premier mot, 2 comparaison impossible)",
            &RunVerify, "tr8 verify CLIENT.TR8 --port /dev/ttyUSB0"},
    Command{"report", kReportUsage, kReportSummary, &RunReport,
            "tr8 report CLIENT.TR8 --serial 123456 | lp"},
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
    io.err << "tr8: " << platform::WithoutControlBytes(message) << '\n'
           << UsageLine(command) << '\n';
    return kExitUsage;
}

void ReportFileError(std::string_view file, const config::FileError& error, Output& io) {
    io.err << "tr8: " << platform::WithoutControlBytes(file) << ':';
    if (error.line > 0) io.err << error.line << ':';
    io.err << ' ' << platform::Cp437ToUtf8(config::DescribeFileError(error)) << '\n';
}

}  // namespace tr8::cli

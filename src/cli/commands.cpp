/*
 * Holds the constant table of batch commands and the helpers their run functions share. A table
 * entry ties a name to its argument and option specs, French help texts and run function; lookup,
 * usage lines and help pages are derived from it, so one edit changes them together. The rest
 * moves files in and out: "-" stands for the streams of the Output passed in, another name for a
 * file on disk. A failure is told on io.err before an empty result or false comes back, so the
 * caller only has to choose its exit code.
 */
#include "cli/commands.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <iterator>

#include "cli/data_commands.h"
#include "cli/ports_command.h"
#include "cli/report_command.h"
#include "cli/text_layout.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

// CommandHelp adds the details without a separator of its own, so the text starts with an empty
// line and ends each line itself.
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
    "Avec --confirm, chaque radio est attendue après Entrée (avec --ask-serial, le numéro de\n"
    "série tapé ou lu par une douchette et Entrée) ; --log ajoute une ligne par radio à un\n"
    "fichier CSV, --reports écrit le rapport de chaque radio programmée.\n"
    "\n"
    "Avec plusieurs --port (ou --all-ports : chaque port série USB que liste « tr8 ports »),\n"
    "programme la radio de chaque port à la fois, chacune avec ses propres attentes ; rien\n"
    "n'est envoyé si un port ne s'ouvre pas. Une ligne par port donne le résultat ; sortie 0\n"
    "seulement quand toutes les radios ont réussi. Avec --repeat, chaque port sert ses\n"
    "radios l'une après l'autre.\n"
    "\n"
    "Une configuration jamais lue d'une radio (tous ses mots non interprétés à FFFFh, comme\n"
    "PROGDEF.TR8) est refusée : elle effacerait la mémoire de la radio que l'outil ne règle\n"
    "pas. Partez d'une lecture de la radio, ou donnez --keep-radio-words (la radio garde ces\n"
    "mots et bits), ou --force.\n"
    "\n"
    "Exemples :\n"
    "  tr8 program FLOTTE.TR8 --port /dev/ttyUSB0\n"
    "  tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --keep-radio-words\n"
    "  tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --port /dev/ttyUSB1\n"
    "  tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --repeat\n"
    "      radio 1 : programmée\n"
    "      radio 2 : échec : pas de réponse de la radio à l'enregistrement 12/158 ...\n"
    "      radio 3 : programmée\n"
    "      bilan : 2 radios programmées, 1 échec\n";

// Only --help shows this text. UsageError prints the message and the usage line alone, so a
// refusal has to explain itself without it.
constexpr std::string_view kChirpImportDetails =
    "\n"
    "Un plan de CHIRP est reconnu à son en-tête (Location, Frequency, ...) : Location\n"
    "donne le canal (1 à 99, ou --renumber), Frequency la réception, Duplex et\n"
    "Offset l'émission. Les tons Tone, TSQL et Cross (Tone->Tone, Tone->, ->Tone)\n"
    "deviennent des numéros de CTCSS par la liste que --ctcss-list nomme, jamais\n"
    "devinée : une liste fausse programme de faux tons. DTCS, Duplex off et les\n"
    "modes autres que FM et NFM sont refusés ; Name, Comment, TStep, Skip et Power\n"
    "sont ignorés. Vérifiez la liste sur un canal programmé à la main (man tr8,\n"
    "« Un plan de CHIRP »).\n"
    "\n"
    "Exemple :\n"
    "  tr8 channels import FLOTTE.TR8 relais.csv FLOTTE2.TR8 --ctcss-list eia38\n";
// Sends the reader to the import help for the tone list, which keeps that explanation in one
// place.
constexpr std::string_view kChirpExportDetails =
    "\n"
    "Avec --format chirp, un canal présent par ligne dans les colonnes de CHIRP, les\n"
    "tons en Hz par la liste de --ctcss-list (voir tr8 channels import --help).\n"
    "\n"
    "Exemple :\n"
    "  tr8 channels export FLOTTE.TR8 --format chirp --ctcss-list eia38 > chirp.csv\n";

// The arguments of the commands, by what they are.
constexpr PositionalSpec kFile[] = {{"FICHIER"}};
// The Dash value decides what CommandHelp says of "-" for the argument: standard input here,
// standard output for SORTIE.
constexpr PositionalSpec kFileOrInput[] = {{"FICHIER", Dash::StandardInput}};
constexpr PositionalSpec kOutputFile[] = {{"SORTIE", Dash::StandardOutput}};
constexpr PositionalSpec kNormalizeFiles[] = {{"ENTREE", Dash::StandardInput},
                                              {"SORTIE", Dash::StandardOutput}};
// The order is the one RunChannelsImport indexes: 0 the configuration, 1 the plan, 2 the output.
// Two of them accept standard input, but not in the same call; the run function refuses that,
// since a spec describes one argument at a time.
constexpr PositionalSpec kImportFiles[] = {{"FICHIER", Dash::StandardInput},
                                           {"CSV", Dash::StandardInput},
                                           {"SORTIE", Dash::StandardOutput}};
// As for an import, either argument may be "-" but not both; RunDiff checks it.
constexpr PositionalSpec kDiffFiles[] = {{"A", Dash::StandardInput}, {"B", Dash::StandardInput}};
// RunLoadJson takes the JSON as argument 0 and the output as argument 1.
constexpr PositionalSpec kLoadJsonFiles[] = {{"JSON", Dash::StandardInput},
                                             {"SORTIE", Dash::StandardOutput}};

// CommandHelp recognises a radio command by this option's name and then adds kLinkNote, which is
// the « voir plus bas » of the help text. The repeated form below has to keep the same name for
// its commands to get the note too.
constexpr OptionSpec kPortOption = {
    "--port", "APPAREIL", "périphérique série de la radio (sinon le port COM 1, voir plus bas)",
    "un périphérique"};
// program and verify drive a radio on every port named, all at once.
constexpr OptionSpec kPortsOption = {
    "--port",
    "APPAREIL",
    "périphérique série de la radio (sinon le port COM 1, voir plus bas) ; répété : une radio "
    "par port, toutes à la fois",
    "un périphérique",
    0,
    0,
    nullptr,
    true};
// An empty value name makes this a plain flag in the help: UsageWords shows "[--all-ports]" with
// nothing after the name.
constexpr OptionSpec kAllPortsOption = {
    "--all-ports", {}, "une radio sur chaque port série USB que liste « tr8 ports », à la fois"};

// What every command that talks to a radio says of its port and its waits.
constexpr std::string_view kLinkNote =
    "\n"
    "Sans --port, la radio est cherchée sur le port COM 1 : le périphérique de --com1, sinon le\n"
    "premier port série USB que liste « tr8 ports » (noms stables de /dev/serial/by-id d'abord),\n"
    "sinon /dev/ttyS0. Chaque réponse de la radio est attendue au plus --timeout secondes (10\n"
    "par défaut) ; Ctrl-C arrête en remettant le port en état. Un câble sur une autre machine,\n"
    "servi par ser2net (RFC 2217), se donne rfc2217://HÔTE:PORT partout où va un périphérique.\n";
// The last two numbers are the accepted range, and the help text repeats them by hand, so a new
// limit has to be changed in both places.
constexpr OptionSpec kWaitOption = {
    "--wait",
    "SECONDES",
    "attente maximale de la radio à la connexion, 1 à 3600 (30 par défaut)",
    "un nombre de secondes",
    1,
    3600};

// Shared by program and read; verify does not list it.
constexpr OptionSpec kBackupDirOption = {
    "--backup-dir", "DOSSIER",
    "dossier des sauvegardes (sinon $XDG_DATA_HOME/tr8/backups ou ~/.local/share/tr8/backups)",
    "un dossier"};

// Conditions between options, such as « avec --repeat » or « implique --read-first », are only
// words for the reader here: an entry describes its own option and its own value. The zeros before
// &CheckSeparator fill the places of a number range, so that the check function lands in its own
// field.
constexpr OptionSpec kProgramOptions[] = {
    kPortsOption,
    kAllPortsOption,
    kWaitOption,
    {"--repeat", {}, "programme une radio après l'autre avec la même configuration"},
    {"--read-first",
     {},
     "lit d'abord toute la radio et garde son image (sauvegarde avant-programmation), puis "
     "programme et vérifie ; rien n'est écrit si la lecture est incomplète"},
    {"--keep-radio-words",
     {},
     "envoie les réglages de FICHIER et laisse à la radio ses mots et bits que l'outil "
     "n'interprète pas (implique --read-first)"},
    {"--force",
     {},
     "programme même une configuration jamais lue d'une radio (mots non interprétés à FFFFh)"},
    kBackupDirOption,
    {"--ask-serial", {}, "avec --repeat : demande le numéro de série de chaque radio (6 chiffres)"},
    {"--confirm",
     {},
     "avec --repeat : attend Entrée avant chaque radio au lieu de guetter son départ"},
    {"--log", "FICHIER.csv",
     "avec --repeat : une ligne par radio (date, numéro, série, résultat, sauvegardes)",
     "un fichier"},
    {"--sep", "CAR", "séparateur du journal : « , » (par défaut) ou « ; »", "un caractère", 0, 0,
     &CheckSeparator},
    {"--reports", "REP",
     "avec --repeat : le rapport de chaque radio programmée dans REP, nommé par son numéro de "
     "série",
     "un répertoire"},
};
// A read writes a single SORTIE, so it takes the form of --port that is not repeated and has no
// --all-ports.
constexpr OptionSpec kReadOptions[] = {kPortOption, kWaitOption, kBackupDirOption};
// The serial number is checked by a function rather than by a range, so the range fields stay 0;
// kWaitOption is the opposite case, with a range and no function.
constexpr OptionSpec kReportOptions[] = {
    {"--serial", "CHIFFRES", "ajoute la ligne du numéro de série de la radio (6 chiffres)",
     "un numéro de série", 0, 0, &CheckSerialNumber},
    {"--cp437", {}, "écrit les octets de l'imprimante (CP437) plutôt que de l'UTF-8"},
};
// Shared by verify and diff. The key names are spelled out by hand, so a change to the objects
// that config::DifferencesJson writes has to be repeated here.
constexpr OptionSpec kJsonOption = {
    "--json",
    {},
    "une différence par objet JSON (area, channel, label, fileValue, otherValue, "
    "word) sur la sortie standard"};
// Goes with ComparedWords, which picks the number of words to compare. The bounds are written out
// in the text: 1264 to 1279 are the 16 words that follow the 0 to 1263 compared by default.
constexpr OptionSpec kAllWordsOption = {
    "--all-words", {}, "compare aussi les mots 1264 à 1279, qu'une programmation n'envoie pas"};
// With a --port among them, these options also bring the port note into the help of verify.
constexpr OptionSpec kVerifyOptions[] = {kPortsOption, kAllPortsOption, kWaitOption, kJsonOption,
                                         kAllWordsOption};
// The same two comparison options as verify, but no --port, so the help of diff says nothing of
// ports and waits.
constexpr OptionSpec kDiffOptions[] = {kJsonOption, kAllWordsOption};
// Tones are numbered from 0, so the 38 tones of eia38 run from 0 to 37. In a list file the
// position of a line gives the number, which is why the order matters. Import and export share
// this option so that both read the same numbering.
constexpr OptionSpec kCtcssListOption = {
    "--ctcss-list",
    "LISTE",
    "pour un plan de CHIRP : la liste des tons de la radio, eia38 (les 38 tons EIA, 67,0 Hz = "
    "0 ... 250,3 Hz = 37) ou un fichier d'un ton par ligne dans l'ordre de la radio",
    "une liste de tons",
    0,
    0,
    &CheckCtcssListName};
// With --dry-run the changes are still worked out and listed; only the write is skipped.
constexpr OptionSpec kImportOptions[] = {
    {"--dry-run", {}, "montre ce qui changerait, sans rien écrire"},
    {"--renumber", {}, "donne aux lignes les canaux 1, 2, ... dans l'ordre du fichier"},
    kCtcssListOption,
};
// Without this option RunLoadJson starts from config::DefaultConfigurationImage.
constexpr OptionSpec kLoadJsonOptions[] = {
    {"--base", "FICHIER",
     "configuration qui donne ce que le JSON ne donne pas (par défaut : la configuration livrée, "
     "PROGDEF.TR8)",
     "un fichier"},
};
// Each check sees one value only. That --sep ';' does not go with --format chirp concerns two
// options at once, so RunChannelsExport refuses it.
constexpr OptionSpec kExportOptions[] = {
    {"--sep", "CAR", "séparateur des colonnes : « , » (par défaut) ou « ; » (virgule décimale)",
     "un caractère", 0, 0, &CheckSeparator},
    {"--format", "FORMAT",
     "tr8 (par défaut : canal, tx_mhz, rx_mhz, ctcss_tx, ctcss_rx) ou chirp (le CSV de CHIRP, "
     "un canal présent par ligne)",
     "un format", 0, 0, &CheckPlanFormat},
    kCtcssListOption,
};

// Not kJsonOption, whose help describes the objects of a comparison; here the JSON holds the list
// of ports.
constexpr OptionSpec kPortsOptions[] = {
    {"--json", {}, "la même liste en JSON, pour les scripts"},
};

// Every batch command, in the order --help lists them.
constexpr std::array kCommands = {
    Command{"check",
            kFileOrInput,
            {},
            "vérifie qu'un fichier de configuration se lit (sortie 0) ou nomme la ligne fautive "
            "(sortie 1)",
            &RunCheck,
            "tr8 check CLIENT.TR8"},
    Command{"normalize",
            kNormalizeFiles,
            {},
            "charge ENTREE et l'enregistre sans modification dans SORTIE, comme le menu Fichier",
            &RunNormalize,
            "tr8 normalize ANCIEN.TR8 PROPRE.TR8"},
    Command{"ports",
            {},
            kPortsOptions,
            "liste les ports série USB : noms stables (/dev/serial/by-id, by-path), adaptateur, "
            "puce, prise USB, pilote, droits du compte, programme qui les tient ; marque ceux de "
            "COM 1 et COM 2",
            &RunPorts,
            "tr8 ports"},
    Command{"program", kFile, kProgramOptions,
            "programme la radio avec FICHIER ; sortie 0 seulement quand la radio a confirmé la "
            "fin ; avec --repeat, une radio après l'autre",
            &RunProgram, "tr8 program FLOTTE.TR8 --port /dev/ttyUSB0 --repeat", kProgramDetails},
    Command{"read", kOutputFile, kReadOptions,
            "lit la radio et écrit SORTIE tel que la radio l'a envoyé, seulement si la lecture "
            "est complète",
            &RunRead, "tr8 read POSTE12.TR8 --port /dev/ttyUSB0"},
    Command{"verify", kFile, kVerifyOptions,
            "compare la radio aux mots 0 à 1263 de FICHIER et liste chaque réglage qui diffère, "
            "comme diff, après une ligne qui nomme le premier mot (sortie 0 égal, 1 différent, 2 "
            "comparaison impossible)",
            &RunVerify, "tr8 verify CLIENT.TR8 --port /dev/ttyUSB0"},
    Command{"report", kFileOrInput, kReportOptions,
            "écrit le rapport d'impression d'une configuration sur la sortie standard", &RunReport,
            "tr8 report CLIENT.TR8 --serial 123456 | lp"},
    Command{"channels export", kFileOrInput, kExportOptions,
            "écrit les 99 canaux de FICHIER en CSV sur la sortie standard (canal, tx_mhz, rx_mhz, "
            "ctcss_tx, ctcss_rx) ; --sep ';' pour un tableur français (virgule décimale) ; "
            "--format chirp pour CHIRP",
            &RunChannelsExport, "tr8 channels export FLOTTE.TR8 --sep ';' > plan.csv",
            kChirpExportDetails},
    Command{"channels import", kImportFiles, kImportOptions,
            "reprend dans la configuration de FICHIER les canaux listés dans CSV et écrit SORTIE, "
            "en listant chaque changement comme diff ; une seule ligne refusée et rien n'est "
            "écrit ; CSV peut être un plan de CHIRP",
            &RunChannelsImport, "tr8 channels import FLOTTE.TR8 plan.csv FLOTTE2.TR8",
            kChirpImportDetails},
    Command{"dump",
            kFileOrInput,
            {},
            "écrit la configuration de FICHIER en JSON (version 2), un canal par ligne, que "
            "load-json reprend",
            &RunDump,
            "tr8 dump FLOTTE.TR8 > flotte.json"},
    Command{"load-json", kLoadJsonFiles, kLoadJsonOptions,
            "écrit SORTIE depuis un JSON de tr8 dump ; chaque valeur est vérifiée comme dans les "
            "éditeurs, une seule refusée et rien n'est écrit",
            &RunLoadJson, "tr8 load-json flotte.json FLOTTE.TR8"},
    Command{"diff", kDiffFiles, kDiffOptions,
            "liste les réglages qui diffèrent entre A et B, puis les mots non interprétés qui "
            "diffèrent (sortie 0 égal, 1 différent, 2 comparaison impossible)",
            &RunDiff, "tr8 diff FLOTTE.TR8 FLOTTE2.TR8"},
};

}  // namespace

// The choice is made at each call, so an Output built without an input stream still works.
std::istream& Output::Input() const {
    return in ? *in : std::cin;
}

// The table is a constant with static lifetime, so the span and pointers into it stay valid until
// the program ends.
std::span<const Command> Commands() {
    return kCommands;
}

// The whole name must match: "channels import" is found with its single space, "channels" alone is
// not. The result points into the constant table, or is null for an unknown name.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

// For "channels" the table gives "export, import", in table order. Run puts the list in its
// message when a group is named without its second word.
std::string SubcommandList(std::string_view first) {
    std::string words;
    for (const Command& command : Commands()) {
        // The length test comes first because the last test reads the character just after the
        // prefix. That character must be a space, so "load" does not take "load-json" for a
        // subcommand.
        if (command.name.size() > first.size() && command.name.starts_with(first) &&
            command.name[first.size()] == ' ') {
            // The separator goes before each word but the first, so none trails at the end.
            if (!words.empty()) words += ", ";
            // Skips the first word and its space: for "channels export", 8 + 1 = 9 leaves
            // "export".
            words += command.name.substr(first.size() + 1);
        }
    }
    // Empty when nothing matched, also for an empty `first`, since no name begins with a space.
    return words;
}

// Keeps an option and its value in one string, so that Wrapped receives "[--port APPAREIL]" as a
// unit. Arguments come first, then options, both in table order.
std::vector<std::string> UsageWords(const Command& command) {
    std::vector<std::string> words;
    for (const PositionalSpec& positional : command.positionals)
        words.emplace_back(positional.name);
    // Options are bracketed since they may be left out; the arguments above stand bare.
    for (const OptionSpec& option : command.options) {
        // The bracket stays open until the value name is added. It closes as "]..." for an option
        // that may be repeated, so kPortsOption gives "[--port APPAREIL]...".
        std::string word = "[" + std::string(option.name);
        if (!option.valueName.empty()) word += " " + std::string(option.valueName);
        words.push_back(word + (option.repeated ? "]..." : "]"));
    }
    return words;
}

// Continuation lines are indented to the column of the first argument. For check, the start "usage
// : tr8 [OPTIONS] check" has 27 characters, so they get 28 spaces.
std::string UsageLine(const Command& command) {
    std::vector<std::string> words = UsageWords(command);
    const std::string start = "usage : tr8 [OPTIONS] " + std::string(command.name);
    std::string text = Wrapped(words, start + " ", std::string(start.size() + 1, ' '));
    // A command with neither arguments nor options shows its bare name, without the space that
    // waits for a first word. The line feed is needed here too, because the next line removes the
    // last character in both cases.
    if (words.empty()) text = start + '\n';
    text.pop_back();  // the caller ends the line
    return text;
}

// Help texts start at column 22, or two spaces after a longer name. "  --port APPAREIL" has 17
// characters and is padded to 22; "  --backup-dir DOSSIER" already has 22 and grows to 24, while
// its continuation lines keep the indent of 22.
std::string OptionHelpLine(const OptionSpec& option) {
    std::string line = "  " + std::string(option.name);
    if (!option.valueName.empty()) line += ' ' + std::string(option.valueName);
    // The names are ASCII: bytes are columns.
    line.resize(std::max<std::size_t>(line.size() + 2, 22), ' ');
    // The padded name serves as the prefix of the first line; the lines after it get 22 spaces.
    return WrappedText(option.help, line, std::string(22, ' '));
}

// Puts the page together in a fixed order: usage, summary, example, notes on "-", options, port
// note, details. Sections without content are left out with their headings.
std::string CommandHelp(const Command& command) {
    std::string help = UsageLine(command) + '\n';
    help += WrappedText(command.summary, "", "");
    if (!command.example.empty()) help += WrappedText(command.example, "exemple : ", "    ");
    // Makes the empty line before the notes appear once, and not at all when no argument gives "-"
    // a special meaning.
    bool dashNoted = false;
    for (const PositionalSpec& positional : command.positionals) {
        // For such an argument "-" is an ordinary file name, so there is nothing to tell.
        if (positional.dash == Dash::Name) continue;
        if (!dashNoted) help += '\n';
        dashNoted = true;
        help += "« - » pour ";
        help += positional.name;
        // Dash::Name was skipped above, so what is not standard input is taken for standard
        // output. A new Dash value would need its own text here.
        help += positional.dash == Dash::StandardInput ? " : l'entrée standard\n"
                                                       : " : la sortie standard\n";
    }
    if (!command.options.empty()) {
        help += "\nOptions :\n";
        for (const OptionSpec& option : command.options) help += OptionHelpLine(option);
    }
    // Compares names, not addresses: the specs are copied into the option tables, and kPortOption
    // and kPortsOption are separate objects with the same name. This gives the note to program,
    // read and verify.
    if (std::any_of(command.options.begin(), command.options.end(),
                    [](const OptionSpec& option) { return option.name == kPortOption.name; }))
        help += Reflowed(kLinkNote);
    // For a command without details this adds no paragraph.
    help += Reflowed(command.details);
    return help;
}

// The message may quote what was typed, so it loses its control bytes before it is printed; the
// line feeds are written outside the filtered text. The fixed return value lets a caller end with
// "return UsageError(...)".
int UsageError(const Command& command, std::string_view message, Output& io) {
    io.err << "tr8: " << platform::WithoutControlBytes(message) << '\n'
           << UsageLine(command) << '\n';
    return kExitUsage;
}

// The description comes as CP437 text and is converted for the UTF-8 output.
void ReportFileError(std::string_view file, const config::FileError& error, Output& io) {
    io.err << "tr8: " << platform::WithoutControlBytes(file) << ':';
    // A line number of 0 means that the error belongs to the file as a whole, as with one that
    // cannot be opened, and the number is left out.
    if (error.line > 0) io.err << error.line << ':';
    io.err << ' ' << platform::Cp437ToUtf8(config::DescribeFileError(error)) << '\n';
}

// Applies one size limit to files and to standard input, so that an endless input cannot fill the
// memory. An empty text is a valid result and differs from no result.
std::optional<std::string> ReadTextArgument(const std::string& file, Output& io) {
    constexpr std::size_t kLimit = platform::kTextInputLimit;
    // Reports and returns the empty result in one step, so that both sources refuse a long text
    // with the same message.
    const auto tooLarge = [&] {
        config::FileError error;
        error.kind = config::FileErrorKind::TooLarge;
        ReportFileError(file, error, io);
        return std::nullopt;
    };
    if (file != "-") {
        const platform::ReadResult text = platform::ReadFileAtMost(file, kLimit);
        // The order sorts the outcomes: bytes mean success, then the size limit, and what remains
        // is a system error whose number goes into the message.
        if (text.bytes) return text.bytes;
        if (text.tooLarge) return tooLarge();
        config::FileError error;
        error.kind = config::FileErrorKind::CannotOpen;
        error.systemError = text.error.value();
        ReportFileError(file, error, io);
        return std::nullopt;
    }
    std::istream& in = io.Input();
    // One byte beyond the limit tells a text of exactly the limit from a longer one.
    std::string bytes(kLimit + 1, '\0');
    // Asks for kLimit + 1 bytes, so a text within the limit ends before the buffer is full.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read sets eofbit and failbit, which is the normal end of a text here. Only badbit
    // stands for a real input error; testing the stream as a whole would refuse ordinary input.
    if (in.bad()) {
        io.err << "tr8: lecture impossible sur l'entrée standard\n";
        return std::nullopt;
    }
    // Cuts the buffer to what was read. Without this the text would keep its zero padding and the
    // size test below would always refuse it.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kLimit) return tooLarge();
    return bytes;
}

// Standard input goes through ReadTextArgument and is then parsed, a named file goes straight to
// config::ReadImageFile. Either way the errors come out in the same form, with "-" as the name of
// standard input.
std::optional<config::Image> ReadImageArgument(const std::string& file, Output& io) {
    if (file == "-") {
        const auto text = ReadTextArgument(file, io);
        // ReadTextArgument has already told the reason; a second message here would repeat it.
        if (!text) return std::nullopt;
        const auto image = config::ParseImageText(*text);
        if (image) return *image;
        ReportFileError(file, image.error(), io);
        return std::nullopt;
    }
    const auto image = config::ReadImageFile(file);
    if (image) return *image;
    ReportFileError(file, image.error(), io);
    return std::nullopt;
}

// On standard output the result counts as written only after FinishOutput has flushed it, so
// callers may take true as the end of the write in both cases.
bool WriteImageArgument(const std::string& file, const config::Image& image, Output& io) {
    if (file == "-") {
        io.out << config::FormatImageText(image);
        return FinishOutput(io);
    }
    const auto written = config::WriteImageFile(file, image);
    if (written) return true;
    ReportFileError(file, written.error(), io);
    return false;
}

// The flush has to come before the test: buffered bytes can still fail, for instance on a full
// disk behind a redirection. The stream keeps its error state, so a failure in an earlier write is
// noticed here as well.
bool FinishOutput(Output& io) {
    io.out.flush();
    if (io.out) return true;
    io.err << "tr8: écriture impossible sur la sortie standard\n";
    return false;
}

}  // namespace tr8::cli

/*
 * Carries out the commands that work on configuration files without a radio: channel plans out and
 * in, JSON dump and load, and diff. The run functions share one path: they read their inputs
 * through the common helpers, hand the data to the config functions, write the result and turn the
 * outcome into an exit code. Results are written only after the inputs have been read and
 * accepted, so a refused input leaves the output file alone. A helper that fails has already told
 * why, which is why many error branches return without a message.
 */
#include "cli/data_commands.h"

#include <optional>
#include <vector>

#include "config/channel_plan.h"
#include "config/chirp_plan.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/config_json.h"
#include "config/working_tables.h"
#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

// The working tables of a configuration file, decoded as a load does; the image comes too.
std::optional<config::WorkingTables> LoadTables(const std::string& file, config::Image& image,
                                                Output& io) {
    // An argument of "-" is handled by the helper, so standard input works for the callers too.
    const auto read = ReadImageArgument(file, io);
    if (!read) return std::nullopt;
    // Set only on success. An import needs both forms: the tables to edit, and the image to
    // receive the changed words.
    image = *read;
    return config::DecodedTables(image);
}

// Standard input holds one file: two arguments given as "-" are a usage error.
bool BothFromStandardInput(std::string_view command, const std::string& first,
                           const std::string& second, Output& io) {
    // One "-" is fine in either place; only the pair is refused, because the first read would
    // leave nothing for the second.
    if (first != "-" || second != "-") return false;
    // The name must be one of the table, with at least two arguments, since the message takes both
    // argument names from the entry. The callers pass "channels import" and "diff".
    const Command& entry = *FindCommand(command);
    UsageError(entry,
               "« - » (l'entrée standard) tient lieu de " + std::string(entry.positionals[0].name) +
                   " ou de " + std::string(entry.positionals[1].name) + ", pas des deux",
               io);
    // The usage error is printed by now; the caller only returns kExitUsage.
    return true;
}

// The tone list --ctcss-list names: eia38, or else a list file. Nothing when the option is not
// given; a list file that cannot be read or is refused is told, and `failed` set.
std::optional<config::CtcssList> CtcssListArgument(const Arguments& arguments, Output& io,
                                                   bool& failed) {
    // An empty result has two meanings, so callers test `failed` and not the list. They set it to
    // false beforehand; it is only ever raised here.
    const auto name = arguments.Text("--ctcss-list");
    if (!name) return std::nullopt;
    // The built-in name wins over a file called eia38 in the current directory; "./eia38" still
    // reaches that file.
    if (*name == config::kEia38ListName) return config::Eia38CtcssList();
    const auto text = ReadTextArgument(*name, io);
    if (!text) {
        failed = true;
        return std::nullopt;
    }
    auto list = config::ReadCtcssList(*text, platform::WithoutControlBytes(*name));
    if (list) return std::move(*list);
    io.err << "tr8: " << platform::WithoutControlBytes(*name) << ':' << list.error().line << ": "
           << list.error().message << '\n';
    failed = true;
    return std::nullopt;
}

// The list as a summary repeats it: its name, its extent, and the tones a plan used.
std::string CtcssListSummary(const config::CtcssList& list, const std::vector<int>& used) {
    // A tone number is an index into the list, counted from 0, so each number given has to lie
    // within the list.
    const auto tone = [&](int number) {
        return config::ToneText(list.tenths[static_cast<std::size_t>(number)], ',') + " Hz = n° " +
               std::to_string(number);
    };
    // Shows the first and last tone so that a person can recognise a wrong list; with eia38 they
    // are the numbers 0 and 37. The list must hold at least one tone.
    std::string text = "tons selon la liste " + list.name + " (" +
                       std::to_string(list.tenths.size()) + " tons, " + tone(0) + " ... " +
                       tone(static_cast<int>(list.tenths.size()) - 1) + ") : ";
    if (used.empty()) return text + "aucun ton utilisé";
    for (std::size_t i = 0; i < used.size(); ++i) text += (i == 0 ? "" : ", ") + tone(used[i]);
    return text;
}

}  // namespace

// As with the other checks here, nothing means accepted and a text is the refusal to show.
// RunChannelsExport relies on a value of one character and takes its first.
std::optional<std::string> CheckSeparator(std::string_view value) {
    if (value == "," || value == ";") return std::nullopt;
    return "--sep demande « , » ou « ; » : « " + std::string(value) + " »";
}

// Refusing "-" keeps standard input for the configuration or the plan. Whether the file exists is
// found out later, when CtcssListArgument reads it.
std::optional<std::string> CheckCtcssListName(std::string_view value) {
    if (!value.empty() && value != "-") return std::nullopt;
    return "--ctcss-list demande eia38 ou un fichier : « " + std::string(value) + " »";
}

// Only these two spellings pass, so RunChannelsExport can treat whatever is not "chirp" as the tr8
// format.
std::optional<std::string> CheckPlanFormat(std::string_view value) {
    if (value == "tr8" || value == "chirp") return std::nullopt;
    return "--format demande tr8 ou chirp : « " + platform::WithoutControlBytes(value) + " »";
}

int RunChannelsExport(const Options&, const Arguments& arguments, Output& io) {
    // An absent option compares unequal to "chirp", which makes tr8 the default.
    const bool chirp = arguments.Text("--format") == "chirp";
    // An explicit --sep ',' agrees with the default and passes. The refusal comes before any file
    // is read.
    if (chirp && arguments.Text("--sep").value_or(",") != ",") {
        UsageError(*FindCommand("channels export"),
                   "--format chirp s'écrit avec « , » : CHIRP ne lit pas d'autre séparateur", io);
        return kExitUsage;
    }
    config::Image image{};
    const auto tables = LoadTables(arguments[0], image, io);
    if (!tables) return kExitFailure;
    // The tr8 format gives CTCSS numbers instead of tones in Hz, so it is finished before
    // --ctcss-list is looked at.
    if (!chirp) {
        io.out << config::ExportChannelPlan(*tables, arguments.Text("--sep").value_or(",")[0]);
        return FinishOutput(io) ? kExitOk : kExitFailure;
    }
    bool failed = false;
    const auto list = CtcssListArgument(arguments, io, failed);
    if (failed) return kExitFailure;
    // A null pointer stands for no list. The pointer refers to the local `list`, which outlives
    // the call.
    const auto plan = config::ExportChirpPlan(*tables, list ? &*list : nullptr);
    if (!plan) {
        io.err << "tr8: " << plan.error() << '\n';
        return kExitFailure;
    }
    io.out << *plan;
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

// Works in memory up to the single write near the end: load, import into the tables, encode the
// changed words, list the differences, write, sum up. A refusal on the way leaves the output file
// as it was.
int RunChannelsImport(const Options&, const Arguments& arguments, Output& io) {
    const std::string& file = arguments[0];
    const std::string& csv = arguments[1];
    const std::string& out = arguments[2];
    const bool dryRun = arguments.Flag("--dry-run");
    if (BothFromStandardInput("channels import", file, csv, io)) return kExitUsage;

    config::Image image{};
    auto tables = LoadTables(file, image, io);
    if (!tables) return kExitFailure;
    const auto text = ReadTextArgument(csv, io);
    if (!text) return kExitFailure;
    bool failed = false;
    const auto list = CtcssListArgument(arguments, io, failed);
    if (failed) return kExitFailure;
    // The import edits the tables in place. This copy is what EncodeChangedWords compares them
    // with to find the changed words.
    const config::WorkingTables before = *tables;
    config::PlanImportOptions options;
    options.renumber = arguments.Flag("--renumber");
    options.ctcssList = list ? &*list : nullptr;
    const auto imported = config::ImportChannelPlan(*text, *tables, options);
    if (!imported) {
        // The error holds a limited list and a count of the rest, so a plan with a great many
        // faults does not flood the terminal.
        const config::PlanFaults& faults = imported.error();
        for (const config::PlanProblem& problem : faults.shown)
            io.err << "tr8: " << platform::WithoutControlBytes(csv) << ':' << problem.line << ": "
                   << problem.message << '\n';
        if (faults.more > 0) io.err << "tr8: ... et " << faults.more << " autres erreurs\n";
        io.err << "tr8: " << platform::WithoutControlBytes(out) << " n'est pas écrit\n";
        return kExitFailure;
    }
    // Only a remark: the import is valid without the list and goes on.
    if (list && !imported->chirp)
        io.err << "tr8: --ctcss-list sans effet : le plan donne des numéros de CTCSS\n";
    // Neither kind of notice stops the import; both have the same type and print alike, each with
    // its line in the plan.
    for (const auto* notices : {&imported->ignoredColumns, &imported->warnings}) {
        for (const config::PlanProblem& notice : *notices)
            io.err << "tr8: " << platform::WithoutControlBytes(csv) << ':' << notice.line << ": "
                   << notice.message << '\n';
    }

    // Only the words the plan changed are written anew; the rest of FILE goes to OUT as it is.
    const config::Image original = image;
    // Changes `image` only; `original` keeps the state before the import for the comparison below.
    config::EncodeChangedWords(before, *tables, image);

    // The account of the changes, as diff tells them; beside the configuration when that goes
    // to standard output.
    std::ostream& account = out == "-" && !dryRun ? io.err : io.out;
    // In a dry run to "-" no configuration is written, so these lines go to standard output after
    // all.
    for (const std::string& line : config::DiffConfigurations(original, image))
        account << platform::Cp437ToUtf8(line) << '\n';
    // The summary says what was written only once it has been.
    const bool written = !dryRun && WriteImageArgument(out, image, io);
    const int changed = imported->channelsChanged;
    std::string chirp;
    // A CHIRP plan can come without a tone list, so the list is tested again inside.
    if (imported->chirp) {
        if (list) account << CtcssListSummary(*list, imported->tonesUsed) << '\n';
        const int names = imported->namesDropped;
        chirp = " (plan de CHIRP" +
                (names == 0   ? std::string()
                 : names == 1 ? std::string(", 1 nom non repris")
                              : ", " + std::to_string(names) + " noms non repris") +
                (list ? ", tons de la liste " + list->name : std::string()) + ")";
    }
    // With 2 channels changed by a plan of 5 rows this reads "2 canaux modifiés sur 5 lignes lues
    // ; FLOTTE2.TR8 écrit". The two counts differ when rows repeat what the configuration already
    // holds.
    account << (changed == 0   ? std::string("aucun canal modifié")
                : changed == 1 ? std::string("1 canal modifié")
                               : std::to_string(changed) + " canaux modifiés")
            << " sur " << imported->rowsRead
            << (imported->rowsRead > 1 ? " lignes lues" : " ligne lue") << chirp << " ; "
            << (dryRun       ? std::string("rien n'est écrit (--dry-run)")
                : !written   ? std::string("rien n'est écrit")
                : out == "-" ? std::string("configuration écrite sur la sortie standard")
                             : platform::WithoutControlBytes(out) + " écrit")
            << '\n';
    // A failed write ends with 1 although the summary was printed. The last flush covers the
    // account itself, which usually goes to standard output.
    if (!dryRun && !written) return kExitFailure;
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

// The JSON is made from the image; the tables only tell whether the load succeeded.
int RunDump(const Options&, const Arguments& arguments, Output& io) {
    config::Image image{};
    const auto tables = LoadTables(arguments[0], image, io);
    if (!tables) return kExitFailure;
    io.out << config::ConfigJson(image);
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

// By default words that a programming does not send are left out, so two files that differ only
// there count as equal.
std::size_t ComparedWords(const Arguments& arguments) {
    return arguments.Flag("--all-words") ? config::kImageWords : config::kSentWords;
}

// The text lines are converted from CP437, the JSON is written as it comes. The caller has to call
// FinishOutput afterwards.
void WriteDifferences(const std::vector<config::Difference>& differences, bool json,
                      std::ostream& out) {
    if (json) {
        out << config::DifferencesJson(differences);
        return;
    }
    for (const std::string& line : config::DifferenceLines(differences))
        out << platform::Cp437ToUtf8(line) << '\n';
}

// Here kExitFailure means "different", so trouble of any kind, an unreadable file included,
// returns kExitUsage, the 2 of the exit codes.
int RunDiff(const Options&, const Arguments& arguments, Output& io) {
    if (BothFromStandardInput("diff", arguments[0], arguments[1], io)) return kExitUsage;
    std::vector<config::Image> images;
    // Keeps the order of the arguments: A becomes images[0] and B images[1].
    for (const std::string& file : arguments.positionals) {
        const auto read = ReadImageArgument(file, io);
        if (!read) return kExitUsage;
        images.push_back(*read);
    }
    const auto differences =
        config::CompareConfigurations(images[0], images[1], ComparedWords(arguments));
    WriteDifferences(differences, arguments.Flag("--json"), io.out);
    // Comes before the verdict: a list that was cut short must not end with 0 or 1.
    if (!FinishOutput(io)) return kExitUsage;
    return differences.empty() ? kExitOk : kExitFailure;
}

int RunLoadJson(const Options&, const Arguments& arguments, Output& io) {
    const std::string& json = arguments[0];
    const std::string& out = arguments[1];
    // Gives the values the JSON leaves out, unless --base names another file.
    config::Image base = config::DefaultConfigurationImage();
    const auto baseFile = arguments.Text("--base");
    // The option itself is kept in `baseFile`, because the hint after a refused JSON is only given
    // when no base was named.
    if (const auto file = baseFile) {
        const auto read = ReadImageArgument(*file, io);
        if (!read) return kExitFailure;
        base = *read;
    }
    const auto text = ReadTextArgument(json, io);
    if (!text) return kExitFailure;
    // The result is a new image, so nothing reaches the output until the whole JSON has been
    // accepted.
    const auto image = config::ReadConfigJson(*text, base);
    if (!image) {
        io.err << "tr8: " << json << ": " << config::DescribeJsonProblem(image.error()) << '\n';
        // Over another file every value is a change; over the file a dump comes from, what
        // it already holds passes as it stands.
        if (!baseFile && !image.error().path.empty())
            io.err << "tr8: le dump d'un fichier se lit tel quel sur ce fichier : "
                      "tr8 load-json JSON --base FICHIER SORTIE\n";
        io.err << "tr8: " << out << " n'est pas écrit\n";
        return kExitFailure;
    }
    // No FinishOutput is needed: WriteImageArgument flushes standard output itself, and nothing
    // else is written there.
    return WriteImageArgument(out, *image, io) ? kExitOk : kExitFailure;
}

}  // namespace tr8::cli

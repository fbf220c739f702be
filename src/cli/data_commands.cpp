/*
 * Turns configuration files into CSV, JSON or lists of differences, and CSV or JSON back into
 * configurations. Inputs come through ReadImageArgument and ReadTextArgument, which say themselves
 * why they fail, so the callers just pick the exit code. The import keeps an image and its decoded
 * tables side by side: the plan edits the tables, and the changes are then encoded back into the
 * image. ComparedWords and WriteDifferences also serve the radio command verify, so a change to
 * either shows in both.
 */
#include "cli/data_commands.h"

#include <optional>
#include <vector>

#include "config/channel_plan.h"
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
    const auto read = ReadImageArgument(file, io);
    if (!read) return std::nullopt;
    // Set only after a successful read: on failure the caller's image keeps what it held.
    image = *read;
    return config::DecodedTables(image);
}

// Standard input holds one file: two arguments given as "-" are a usage error.
bool BothFromStandardInput(std::string_view command, const std::string& first,
                           const std::string& second, Output& io) {
    if (first != "-" || second != "-") return false;
    // The name must be one FindCommand knows, with at least two positionals, since both are used
    // here without a check.
    const Command& entry = *FindCommand(command);
    UsageError(entry,
               "« - » (l'entrée standard) tient lieu de " + std::string(entry.positionals[0].name) +
                   " ou de " + std::string(entry.positionals[1].name) + ", pas des deux",
               io);
    return true;
}

}  // namespace

// Nothing means accepted; otherwise the result is the message. Both accepted values are one
// character long, which is why the commands take character [0] as the whole separator.
std::optional<std::string> CheckSeparator(std::string_view value) {
    if (value == "," || value == ";") return std::nullopt;
    return "--sep demande « , » ou « ; » : « " + std::string(value) + " »";
}

int RunChannelsExport(const Options&, const Arguments& arguments, Output& io) {
    config::Image image{};
    const auto tables = LoadTables(arguments[0], image, io);
    if (!tables) return kExitFailure;
    io.out << config::ExportChannelPlan(*tables, arguments.Text("--sep").value_or(",")[0]);
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

int RunChannelsImport(const Options&, const Arguments& arguments, Output& io) {
    const std::string& file = arguments[0];
    const std::string& csv = arguments[1];
    const std::string& out = arguments[2];
    const bool dryRun = arguments.Flag("--dry-run");
    // Comes before any read, because the first "-" would use up the input the second one needs. An
    // OUT of "-" does not count: that is standard output.
    if (BothFromStandardInput("channels import", file, csv, io)) return kExitUsage;

    config::Image image{};
    auto tables = LoadTables(file, image, io);
    if (!tables) return kExitFailure;
    const auto text = ReadTextArgument(csv, io);
    if (!text) return kExitFailure;
    // Copied before the import, which edits the tables in place; comparing the two later shows
    // which words to encode.
    const config::WorkingTables before = *tables;
    const auto imported = config::ImportChannelPlan(*text, *tables);
    if (!imported) {
        for (const config::PlanProblem& problem : imported.error())
            io.err << "tr8: " << platform::WithoutControlBytes(csv) << ':' << problem.line << ": "
                   << problem.message << '\n';
        io.err << "tr8: " << platform::WithoutControlBytes(out) << " n'est pas écrit\n";
        return kExitFailure;
    }
    // Neither kind of notice stops the import; ignored columns are told before warnings.
    for (const auto* notices : {&imported->ignoredColumns, &imported->warnings}) {
        for (const config::PlanProblem& notice : *notices)
            io.err << "tr8: " << platform::WithoutControlBytes(csv) << ':' << notice.line << ": "
                   << notice.message << '\n';
    }

    // Only the words the plan changed are written anew; the rest of FILE goes to OUT as it is.
    const config::Image original = image;
    config::EncodeChangedWords(before, *tables, image);

    // The account of the changes, as diff tells them; beside the configuration when that goes
    // to standard output.
    std::ostream& account = out == "-" && !dryRun ? io.err : io.out;
    for (const std::string& line : config::DiffConfigurations(original, image))
        account << platform::Cp437ToUtf8(line) << '\n';
    // The summary says what was written only once it has been.
    const bool written = !dryRun && WriteImageArgument(out, image, io);
    const int changed = imported->channelsChanged;
    // For example, 3 channels changed by 12 rows in a dry run gives "3 canaux modifiés sur 12
    // lignes lues ; rien n'est écrit (--dry-run)"; zero or one row takes the singular.
    account << (changed == 0   ? std::string("aucun canal modifié")
                : changed == 1 ? std::string("1 canal modifié")
                               : std::to_string(changed) + " canaux modifiés")
            << " sur " << imported->rowsRead
            << (imported->rowsRead > 1 ? " lignes lues ; " : " ligne lue ; ")
            << (dryRun       ? std::string("rien n'est écrit (--dry-run)")
                : !written   ? std::string("rien n'est écrit")
                : out == "-" ? std::string("configuration écrite sur la sortie standard")
                             : platform::WithoutControlBytes(out) + " écrit")
            << '\n';
    // `written` is false in a dry run too, so the flag is tested as well: writing nothing is a
    // failure only when writing was asked for.
    if (!dryRun && !written) return kExitFailure;
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

int RunDump(const Options&, const Arguments& arguments, Output& io) {
    config::Image image{};
    const auto tables = LoadTables(arguments[0], image, io);
    if (!tables) return kExitFailure;
    io.out << config::ConfigJson(image);
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

std::size_t ComparedWords(const Arguments& arguments) {
    // A count from word 0, so the last word compared is the result minus one.
    return arguments.Flag("--all-words") ? config::kImageWords : config::kSentWords;
}

void WriteDifferences(const std::vector<config::Difference>& differences, bool json,
                      std::ostream& out) {
    if (json) {
        out << config::DifferencesJson(differences);
        return;
    }
    // The lines come in CP437 and are converted here; the JSON above goes out as it is.
    for (const std::string& line : config::DifferenceLines(differences))
        out << platform::Cp437ToUtf8(line) << '\n';
}

int RunDiff(const Options&, const Arguments& arguments, Output& io) {
    if (BothFromStandardInput("diff", arguments[0], arguments[1], io)) return kExitUsage;
    std::vector<config::Image> images;
    for (const std::string& file : arguments.positionals) {
        const auto read = ReadImageArgument(file, io);
        // Trouble is 2 here, not 1, because 1 already means that the configurations differ.
        if (!read) return kExitUsage;
        images.push_back(*read);
    }
    const auto differences =
        config::CompareConfigurations(images[0], images[1], ComparedWords(arguments));
    WriteDifferences(differences, arguments.Flag("--json"), io.out);
    // Checked before the comparison's result: a list that could not be written must not pass for
    // an answer of 0 or 1.
    if (!FinishOutput(io)) return kExitUsage;
    return differences.empty() ? kExitOk : kExitFailure;
}

int RunLoadJson(const Options&, const Arguments& arguments, Output& io) {
    const std::string& json = arguments[0];
    const std::string& out = arguments[1];
    // Used unless --base names a file; a base that cannot be read ends the command instead of
    // falling back to these defaults.
    config::Image base = config::DefaultConfigurationImage();
    if (const auto file = arguments.Text("--base")) {
        const auto read = ReadImageArgument(*file, io);
        if (!read) return kExitFailure;
        base = *read;
    }
    const auto text = ReadTextArgument(json, io);
    if (!text) return kExitFailure;
    const auto image = config::ReadConfigJson(*text, base);
    if (!image) {
        io.err << "tr8: " << json << ": " << config::DescribeJsonProblem(image.error()) << '\n'
               << "tr8: " << out << " n'est pas écrit\n";
        return kExitFailure;
    }
    return WriteImageArgument(out, *image, io) ? kExitOk : kExitFailure;
}

}  // namespace tr8::cli

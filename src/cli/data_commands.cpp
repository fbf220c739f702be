#include "cli/data_commands.h"

#include <optional>
#include <vector>

#include "config/channel_plan.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/config_json.h"
#include "config/working_tables.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

struct Arguments {
    std::vector<std::string> files;
    std::optional<std::string> separator;  // --sep, for the export only
};

// The command's arguments: exactly `count` files, and --sep when `withSeparator`; "--" ends the
// options. A usage error is returned as its message.
std::optional<std::string> ParseArguments(std::span<const std::string> args, std::size_t count,
                                          bool withSeparator, Arguments& parsed) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && withSeparator &&
                   (arg == "--sep" || arg.starts_with("--sep="))) {
            if (parsed.separator) return std::string("--sep est donné deux fois");
            if (arg == "--sep") {
                if (i + 1 == args.size()) return std::string("--sep demande un caractère");
                parsed.separator = args[++i];
            } else {
                parsed.separator = arg.substr(std::string_view("--sep=").size());
            }
            if (*parsed.separator != "," && *parsed.separator != ";") {
                return "--sep demande « , » ou « ; » : « " + *parsed.separator + " »";
            }
        } else if (!optionsEnded && arg.size() > 1 && arg.starts_with("-")) {
            return "option inconnue : " + arg;
        } else {
            parsed.files.push_back(arg);
        }
    }
    if (parsed.files.size() < count) return std::string("il manque un fichier");
    if (parsed.files.size() > count) return "argument en trop : " + parsed.files[count];
    return std::nullopt;
}

int Usage(std::string_view name, const std::string& message, Output& io) {
    return UsageError(*FindCommand(name), message, io);
}

// The working tables of a configuration file, decoded as a load does; the image comes too.
std::optional<config::WorkingTables> LoadTables(const std::string& file, config::Image& image,
                                                Output& io) {
    auto read = config::ReadImageFile(file);
    if (!read) {
        ReportFileError(file, read.error(), io);
        return std::nullopt;
    }
    image = *read;
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(image, tables);
    return tables;
}

int Finish(Output& io) {
    io.out.flush();
    if (!io.out) {
        io.err << "tr8: écriture impossible sur la sortie standard\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int RunChannelsExport(const Options&, std::span<const std::string> args, Output& io) {
    Arguments parsed;
    if (const auto usage = ParseArguments(args, 1, true, parsed))
        return Usage(kExportName, *usage, io);
    config::Image image{};
    const auto tables = LoadTables(parsed.files[0], image, io);
    if (!tables) return kExitFailure;
    io.out << config::ExportChannelPlan(*tables, parsed.separator.value_or(",")[0]);
    return Finish(io);
}

int RunChannelsImport(const Options&, std::span<const std::string> args, Output& io) {
    Arguments parsed;
    if (const auto usage = ParseArguments(args, 3, false, parsed))
        return Usage(kImportName, *usage, io);
    const std::string& file = parsed.files[0];
    const std::string& csv = parsed.files[1];
    const std::string& out = parsed.files[2];

    config::Image image{};
    auto tables = LoadTables(file, image, io);
    if (!tables) return kExitFailure;
    const platform::ReadResult text = platform::ReadWholeFile(csv);
    if (!text.bytes) {
        config::FileError error;
        error.kind = config::FileErrorKind::CannotOpen;
        error.systemError = text.error.value();
        ReportFileError(csv, error, io);
        return kExitFailure;
    }
    const config::WorkingTables before = *tables;
    const auto imported = config::ImportChannelPlan(*text.bytes, *tables);
    if (!imported) {
        for (const config::PlanProblem& problem : imported.error())
            io.err << "tr8: " << platform::WithoutControlBytes(csv) << ':' << problem.line << ": "
                   << problem.message << '\n';
        io.err << "tr8: " << platform::WithoutControlBytes(out) << " n'est pas écrit\n";
        return kExitFailure;
    }
    for (const config::PlanProblem& notice : imported->ignoredColumns)
        io.err << "tr8: " << platform::WithoutControlBytes(csv) << ':' << notice.line << ": "
               << notice.message << '\n';

    // Only the words the plan changed are written anew; the rest of FILE goes to OUT as it is.
    config::EncodeChangedWords(before, *tables, image);
    const auto written = config::WriteImageFile(out, image);
    if (!written) {
        ReportFileError(out, written.error(), io);
        return kExitFailure;
    }
    return kExitOk;
}

int RunDump(const Options&, std::span<const std::string> args, Output& io) {
    Arguments parsed;
    if (const auto usage = ParseArguments(args, 1, false, parsed))
        return Usage(kDumpName, *usage, io);
    config::Image image{};
    const auto tables = LoadTables(parsed.files[0], image, io);
    if (!tables) return kExitFailure;
    io.out << config::ConfigJson(*tables);
    return Finish(io);
}

int RunDiff(const Options&, std::span<const std::string> args, Output& io) {
    Arguments parsed;
    if (const auto usage = ParseArguments(args, 2, false, parsed))
        return Usage(kDiffName, *usage, io);
    std::vector<config::Image> images;
    for (const std::string& file : parsed.files) {
        const auto read = config::ReadImageFile(file);
        if (!read) {
            ReportFileError(file, read.error(), io);
            return kExitUsage;
        }
        images.push_back(*read);
    }
    const std::vector<std::string> lines = config::DiffConfigurations(images[0], images[1]);
    for (const std::string& line : lines) io.out << platform::Cp437ToUtf8(line) << '\n';
    if (Finish(io) != kExitOk) return kExitUsage;
    return lines.empty() ? kExitOk : kExitFailure;
}

}  // namespace tr8::cli

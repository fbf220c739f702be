#include "cli/data_commands.h"

#include <optional>
#include <vector>

#include "config/channel_plan.h"
#include "config/config_diff.h"
#include "config/config_file.h"
#include "config/config_json.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::cli {

namespace {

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

}  // namespace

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

    config::Image image{};
    auto tables = LoadTables(file, image, io);
    if (!tables) return kExitFailure;
    const auto text = ReadTextArgument(csv, io);
    if (!text) return kExitFailure;
    const config::WorkingTables before = *tables;
    const auto imported = config::ImportChannelPlan(*text, *tables);
    if (!imported) {
        for (const config::PlanProblem& problem : imported.error())
            io.err << "tr8: " << csv << ':' << problem.line << ": " << problem.message << '\n';
        io.err << "tr8: " << out << " n'est pas écrit\n";
        return kExitFailure;
    }
    for (const config::PlanProblem& notice : imported->ignoredColumns)
        io.err << "tr8: " << csv << ':' << notice.line << ": " << notice.message << '\n';

    // Only the words the plan changed are written anew; the rest of FILE goes to OUT as it is.
    config::EncodeChangedWords(before, *tables, image);
    return WriteImageArgument(out, image, io) ? kExitOk : kExitFailure;
}

int RunDump(const Options&, const Arguments& arguments, Output& io) {
    config::Image image{};
    const auto tables = LoadTables(arguments[0], image, io);
    if (!tables) return kExitFailure;
    io.out << config::ConfigJson(*tables);
    return FinishOutput(io) ? kExitOk : kExitFailure;
}

int RunDiff(const Options&, const Arguments& arguments, Output& io) {
    std::vector<config::Image> images;
    for (const std::string& file : arguments.positionals) {
        const auto read = config::ReadImageFile(file);
        if (!read) {
            ReportFileError(file, read.error(), io);
            return kExitUsage;
        }
        images.push_back(*read);
    }
    const std::vector<std::string> lines = config::DiffConfigurations(images[0], images[1]);
    for (const std::string& line : lines) io.out << platform::Cp437ToUtf8(line) << '\n';
    if (!FinishOutput(io)) return kExitUsage;
    return lines.empty() ? kExitOk : kExitFailure;
}

}  // namespace tr8::cli

#include "cli/report_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>

#include "config/config_file.h"
#include "config/working_tables.h"
#include "platform/cp437.h"
#include "platform/system_text.h"
#include "report/report_text.h"

namespace tr8::cli {

namespace {

bool IsSerialNumber(std::string_view text) {
    return text.size() == 6 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct ReportArgs {
    std::string file;
    std::string serial;
    bool cp437 = false;
};

// The arguments, or the usage error to show.
std::optional<std::string> ParseReportArgs(std::span<const std::string> args, ReportArgs& parsed) {
    bool haveFile = false;
    bool optionsEnded = false;
    std::optional<std::string> serial;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--cp437") {
            parsed.cp437 = true;
        } else if (!optionsEnded && (arg == "--serial" || arg.starts_with("--serial="))) {
            if (serial) return "--serial est donné deux fois";
            if (arg == "--serial") {
                if (i + 1 == args.size()) return "--serial demande un numéro de série";
                serial = args[++i];
            } else {
                serial = arg.substr(std::string_view("--serial=").size());
            }
            if (!IsSerialNumber(*serial)) {
                return "le numéro de série doit avoir exactement 6 chiffres : « " + *serial + " »";
            }
        } else if (!optionsEnded && arg.size() > 1 && arg.starts_with("-")) {
            return "option inconnue : " + arg;
        } else if (haveFile) {
            return "un seul fichier à la fois";
        } else {
            parsed.file = arg;
            haveFile = true;
        }
    }
    if (!haveFile) return "il manque le fichier de configuration";
    parsed.serial = serial.value_or("");
    return std::nullopt;
}

}  // namespace

int RunReport(const Options&, std::span<const std::string> args, Output& io) {
    ReportArgs parsed;
    if (const auto usage = ParseReportArgs(args, parsed))
        return UsageError(*FindCommand("report"), *usage, io);

    const auto image = config::ReadImageFile(parsed.file);
    if (!image) {
        ReportFileError(parsed.file, image.error(), io);
        return kExitFailure;
    }
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(*image, tables);

    const std::string name = std::filesystem::path(parsed.file).filename().string();
    const std::string text = report::ReportText(tables, platform::ShownName(name), parsed.serial);
    io.out << (parsed.cp437 ? text : platform::Cp437ToUtf8(text));
    io.out.flush();
    if (!io.out) {
        io.err << "tr8: écriture impossible sur la sortie standard\n";
        return kExitFailure;
    }
    return kExitOk;
}

int RunReport(std::span<const std::string> args) {
    Output io{std::cout, std::cerr};
    return RunReport(Options{}, args, io);
}

}  // namespace tr8::cli

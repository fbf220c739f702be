#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "config/config_file.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::cli {

namespace {

// The command's file arguments: exactly `count` of them, a "--" allowing names that start with
// "-". A usage error is returned as its message.
std::optional<std::string> FileArguments(std::span<const std::string> args, std::size_t count,
                                         std::vector<std::string>& files) {
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.starts_with("-")) {
            return "option inconnue : " + arg;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() < count) return std::string("il manque un fichier");
    if (files.size() > count) return "argument en trop : " + files[count];
    return std::nullopt;
}

}  // namespace

int RunCheck(const Options&, std::span<const std::string> args, Output& io) {
    std::vector<std::string> files;
    if (const auto usage = FileArguments(args, 1, files)) {
        return UsageError(*FindCommand("check"), *usage, io);
    }
    const auto image = config::ReadImageFile(files[0]);
    if (!image) {
        ReportFileError(files[0], image.error(), io);
        return kExitFailure;
    }
    return kExitOk;
}

int RunNormalize(const Options&, std::span<const std::string> args, Output& io) {
    std::vector<std::string> files;
    if (const auto usage = FileArguments(args, 2, files)) {
        return UsageError(*FindCommand("normalize"), *usage, io);
    }
    // As a load and a save through the file menu: the image read, decoded into the working
    // tables, encoded back over the same image (keeping what the tables do not hold), written.
    auto image = config::ReadImageFile(files[0]);
    if (!image) {
        ReportFileError(files[0], image.error(), io);
        return kExitFailure;
    }
    config::WorkingTables tables = config::StartupTables();
    config::DecodeImage(*image, tables);
    config::EncodeImage(tables, *image);
    const auto written = config::WriteImageFile(files[1], *image);
    if (!written) {
        ReportFileError(files[1], written.error(), io);
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace tr8::cli

/*
 * Keeps radio images as time-stamped configuration files and removes those more than a year old.
 * WriteBackup makes the folder, builds a name from the time, the operation and the port, tries
 * numbered names until one is free, and then prunes. PruneBackups judges age by the name alone,
 * which BackupTime reads back, so the layout of the name is shared between the writing and the
 * reading side.
 */
#include "link/backups.h"

#include <cctype>
#include <ctime>
#include <system_error>

#include "config/config_file.h"
#include "link/network_line.h"
#include "link/port_name.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/system_text.h"

namespace tr8::link {

using namespace tr8::platform::literals;

namespace {

// The last counter tried: the plain name comes first, then "-2" up to "-1000".
constexpr int kMaxSuffix = 1000;

// Gives 8 digits, a dash and 6 digits; BackupTime reads the fields at these fixed positions.
std::string Stamp(std::chrono::system_clock::time_point now) {
    return platform::LocalTimeText(now, "%Y%m%d-%H%M%S");
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Checks nothing itself: the callers pass at most four characters that AllDigits has accepted, so
// the value cannot overflow.
int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// These words are part of the file names and BackupTime compares against them. If one changes,
// backups already written under the old word are no longer recognised or pruned.
std::string_view BackupOperationName(BackupOperation operation) {
    switch (operation) {
        case BackupOperation::Read:
            return "lecture";
        case BackupOperation::Program:
            break;
        case BackupOperation::BeforeProgram:
            return "avant-programmation";
    }
    return "programmation";
}

std::optional<std::filesystem::path> BackupDirectory() {
    const auto data = platform::XdgDataHome();
    if (!data) return std::nullopt;
    return *data / "tr8" / "backups";
}

std::optional<std::chrono::system_clock::time_point> BackupTime(std::string_view name) {
    // YYYYMMDD-HHMMSS-<operation>[-N].TR8
    if (name.size() < 16 || name[8] != '-' || name[15] != '-') return std::nullopt;
    // The length test above comes first, so these pieces lie within the name.
    if (!AllDigits(name.substr(0, 8)) || !AllDigits(name.substr(9, 6))) return std::nullopt;
    std::string_view rest = name.substr(16);
    if (rest.size() < 4 || rest.substr(rest.size() - 4) != ".TR8") return std::nullopt;
    rest.remove_suffix(4);
    // No word here begins with another, so at most one of them can match the start of the rest.
    const std::string_view operations[] = {BackupOperationName(BackupOperation::Read),
                                           BackupOperationName(BackupOperation::Program),
                                           BackupOperationName(BackupOperation::BeforeProgram)};
    bool known = false;
    for (const auto operation : operations) {
        if (rest.substr(0, operation.size()) != operation) continue;
        std::string_view suffix = rest.substr(operation.size());
        // A port's name follows an underscore, a counter a dash.
        if (suffix.size() > 1 && suffix[0] == '_') {
            std::size_t end = 1;
            while (end < suffix.size() && std::isalnum(static_cast<unsigned char>(suffix[end])))
                ++end;
            if (end == 1) continue;
            suffix.remove_prefix(end);
        }
        // After the operation and port, either nothing or a counter may remain: "-2" passes, a
        // lone "-" or "-2b" does not.
        if (suffix.empty() ||
            (suffix.size() > 1 && suffix[0] == '-' && AllDigits(suffix.substr(1))))
            known = true;
    }
    if (!known) return std::nullopt;

    // std::tm counts years from 1900 and months from 0, so month "07" becomes 6.
    std::tm local{};
    local.tm_year = Number(name.substr(0, 4)) - 1900;
    local.tm_mon = Number(name.substr(4, 2)) - 1;
    local.tm_mday = Number(name.substr(6, 2));
    local.tm_hour = Number(name.substr(9, 2));
    local.tm_min = Number(name.substr(11, 2));
    local.tm_sec = Number(name.substr(13, 2));
    // Leaves it to mktime to find out whether summer time applied at that moment; a fixed value
    // could shift the result by an hour.
    local.tm_isdst = -1;
    if (local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 ||
        local.tm_min > 59 || local.tm_sec > 60)
        return std::nullopt;
    const std::time_t seconds = std::mktime(&local);
    // mktime reports failure as -1.
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

void PruneBackups(const std::filesystem::path& dir, std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Goes back one calendar year rather than 365 days. When the day does not exist in that year,
    // mktime moves 29 February on to 1 March.
    local.tm_year -= 1;
    local.tm_isdst = -1;
    const auto yearAgo = std::chrono::system_clock::from_time_t(std::mktime(&local));

    const auto names = platform::EntryNames(dir.string());
    // A folder that cannot be listed is left as it is, without a report.
    if (!names) return;
    for (const std::string& name : *names) {
        const auto when = BackupTime(name);
        // Files with other names stay, and so does a backup exactly one year old.
        if (!when || *when >= yearAgo) continue;
        const std::filesystem::path path = dir / name;
        std::error_code kind;
        // A folder that bears a backup's name is passed over, as is an entry whose status cannot
        // be read.
        if (!std::filesystem::is_regular_file(std::filesystem::status(path, kind))) continue;
        // The error code form does not throw; a file that cannot be removed is left for a later
        // pruning.
        std::filesystem::remove(path, kind);
    }
}

namespace {

std::string FolderRefusal(const std::filesystem::path& dir, const std::error_code& error) {
    return std::string("sauvegarde impossible : dossier "_cp) + platform::ShownName(dir.string()) +
           " : " + platform::WriteErrorText(dir, error);
}

}  // namespace

std::string BackupFolderProblem(const std::filesystem::path& dir) {
    // The trial name has no time stamp, so PruneBackups would not take such a file for a backup.
    const std::error_code error = platform::TryFolderForWriting(dir, "sauvegarde.TR8");
    return error ? FolderRefusal(dir, error) : std::string();
}

BackupResult WriteBackup(const RadioImage& image, BackupOperation operation,
                         const std::filesystem::path& dir,
                         std::chrono::system_clock::time_point now, std::string_view port) {
    BackupResult result;
    std::error_code error = platform::CreateFolders(dir);
    if (error) {
        result.error = FolderRefusal(dir, error);
        return result;
    }
    // The time is fixed before the loop, so all the names tried differ only in their counter.
    std::string base = Stamp(now) + "-" + std::string(BackupOperationName(operation));
    if (!port.empty()) base += "_" + std::string(port);
    const std::string text = config::FormatImageText(image);
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const std::filesystem::path path =
            dir / (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".TR8");
        // A backup never replaces a file, not even one made in the same second, and appears
        // only whole.
        error = platform::WriteFileAtomically(path, text, platform::WriteMode::NewOnly);
        // Only a taken name leads to the next counter; another error would not be cured by a new
        // name and ends the attempt.
        if (error == std::errc::file_exists) continue;
        if (error) {
            result.error = "sauvegarde impossible : "_cp;
            result.error +=
                platform::ShownName(path.string()) + " : " + platform::WriteErrorText(path, error);
            return result;
        }
        result.path = path;
        // Runs only after a successful write, so a failed backup never costs an older one. What
        // pruning meets does not change the result.
        PruneBackups(dir, now);
        return result;
    }
    // Reached only when every name up to the last counter was taken.
    result.error = "sauvegarde impossible : trop de sauvegardes nommées "_cp;
    result.error += base;
    return result;
}

std::string BackupPortName(const std::string& device) {
    return PortFileName(NamePort(device));
}

BackupResult WriteBackup(const RadioImage& image, BackupOperation operation) {
    const auto dir = BackupDirectory();
    if (!dir) {
        BackupResult result;
        result.error = "sauvegarde impossible : ni XDG_DATA_HOME ni HOME ne donnent de dossier"_cp;
        return result;
    }
    return WriteBackup(image, operation, *dir, std::chrono::system_clock::now());
}

}  // namespace tr8::link

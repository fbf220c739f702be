#pragma once

// Backups of radio images: every image read from a radio and every image about to be programmed
// is also kept as a configuration file, so that what a radio held can always be put back.
// Backups are named YYYYMMDD-HHMMSS-<operation>[_<port>][-N].TR8 (local time; the port's short
// name when several ports work at once; N from 2 when the name is taken) and those of that form
// older than a year are removed; nothing else in the folder is touched but what the atomic writer
// cleans up after killed saves. A backup is written by that writer without ever replacing a name,
// so it exists whole or not at all. A backup that cannot be written is reported but never stops the
// operation.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "link/radio_image.h"

namespace tr8::link {

// Program: the image sent; BeforeProgram: what the radio held before it was programmed.
enum class BackupOperation { Read, Program, BeforeProgram };

// "lecture", "programmation" or "avant-programmation".
std::string_view BackupOperationName(BackupOperation operation);

// $XDG_DATA_HOME/tr8/backups when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/tr8/backups; nothing when neither is known.
std::optional<std::filesystem::path> BackupDirectory();

struct BackupResult {
    std::optional<std::filesystem::path> path;  // the file written
    std::string error;                          // why none was written, in French (CP437)
};

// Writes the image in the configuration file format into `dir` (made when missing), then prunes
// old backups there. `port`: a short name from `BackupPortName`, or empty.
BackupResult WriteBackup(const RadioImage& image, BackupOperation operation,
                         const std::filesystem::path& dir,
                         std::chrono::system_clock::time_point now, std::string_view port = {});

// The short name of a port for a backup's name (link::PortFileName).
std::string BackupPortName(const std::string& device);
// The same into BackupDirectory() at the present time.
BackupResult WriteBackup(const RadioImage& image, BackupOperation operation);

// Whether backups can be written into `dir` (made when missing), tried before they are needed:
// empty when they can, else why not, as WriteBackup would say it.
std::string BackupFolderProblem(const std::filesystem::path& dir);

// The moment a backup name stands for (local time); nothing for a name not of the backup form.
std::optional<std::chrono::system_clock::time_point> BackupTime(std::string_view name);

// Removes the backups in `dir` whose name stands for a moment more than a year before `now`.
void PruneBackups(const std::filesystem::path& dir, std::chrono::system_clock::time_point now);

}  // namespace tr8::link

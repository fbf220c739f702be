#pragma once

// The lock files the serial programs of Linux share (minicom, picocom, cu, ...): a file
// "LCK..NAME" in the machine's lock folder (/run/lock) holds, as ten characters and a newline,
// the pid of the program using the device NAME. A program that finds such a file of a live pid
// leaves the device alone; a file whose program has ended is stale and goes.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial_discovery.h"

namespace tr8::platform {

// The names of the lock files that stand for `device`: "LCK.." and its base name (the name of
// the FHS, which picocom writes), and, below /dev, "LCK.." and its path there with "/" as "_"
// (LCK..pts_5 for /dev/pts/5, which minicom writes); for the name given and for the device it
// leads to (`context.root` below), each name once.
std::vector<std::string> PortLockNames(const std::string& device, const DiscoveryContext& context);

// A lock file of a device that another program holds.
struct PortLock {
    std::filesystem::path file;
    pid_t pid = 0;     // 0: the file names no process (being written, or not a lock)
    std::string name;  // the program, when it can be named
};

// The first lock file of `device` in `context.lockFolder` that another live program holds, or
// that names no process. Lock files of programs that have ended are removed on the way (left
// where the folder does not allow it: they hold nothing all the same).
std::optional<PortLock> FindPortLock(const std::string& device, const DiscoveryContext& context);

// This program's own lock files for a device it holds: created exclusively (so that of two
// programs looking at once only one gets the device), removed by `Release`.
class PortLockFiles {
  public:
    enum class Outcome {
        Taken,          // every lock file is this program's
        Held,           // another program took one first: nothing is kept
        FolderRefused,  // the folder may not be written in: the device goes without some
    };

    PortLockFiles() = default;
    ~PortLockFiles() { Release(); }
    PortLockFiles(const PortLockFiles&) = delete;
    PortLockFiles& operator=(const PortLockFiles&) = delete;

    // Writes the lock files of `device` with this program's pid (`context.selfPid`); on Held,
    // `holder` tells who took it.
    Outcome Take(const std::string& device, const DiscoveryContext& context, PortLock& holder);
    // Removes the files this program wrote. Safe to repeat.
    void Release();
    // The files written, for the emergency restore.
    const std::vector<std::filesystem::path>& Files() const { return files_; }

  private:
    std::vector<std::filesystem::path> files_;
};

}  // namespace tr8::platform

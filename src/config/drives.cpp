#include "config/drives.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace tr8::config {

int DriveNumber(std::string_view drive) {
    if (drive == "A:") return 1;
    if (drive == "B:") return 2;
    return 3;
}

std::vector<std::string> DriveMenuEntries(const Drives& drives) {
    const bool a = drives.HasDriveA();
    const bool b = drives.HasDriveB();
    const bool c = drives.HasDriveC();
    if (a && b && c) return {"A:", "B:", "C:"};
    if (a && c) return {"A:", "C:"};
    if (a && b) return {"A:", "B:"};
    // With the start directory alone there is nothing to ask, and no other drive to fall on.
    if (c && !a && !b) return {"C:"};
    return {"A:"};
}

std::optional<std::filesystem::path> DriveDirectory(const Drives& drives, std::string_view drive) {
    switch (DriveNumber(drive)) {
        case 1:
            return drives.a;
        case 2:
            return drives.b;
        default:
            return drives.c;
    }
}

bool DriveReady(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) return false;
    std::random_device seed;
    std::mt19937_64 random(seed());
    // "wx" creates the file only when no file of that name exists, so a user's file is never
    // touched; a clash with another file simply draws another name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path scratch =
            directory / (".tr8-drive-test-" + std::to_string(random() % 1000000000u));
        errno = 0;
        std::FILE* file = std::fopen(scratch.c_str(), "wx");
        if (file == nullptr) {
            if (errno == EEXIST) continue;
            return false;
        }
        const bool closed = std::fclose(file) == 0;
        std::filesystem::remove(scratch, error);
        return closed;
    }
    return false;
}

bool DriveReadable(const std::filesystem::path& directory) {
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) return false;
    const std::filesystem::directory_iterator listing(directory, error);
    return !error;
}

}  // namespace tr8::config

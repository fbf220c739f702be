/*
 * Makes a randomly named directory for one test, offers file access by names relative to it, and
 * deletes the tree on destruction. Construction either yields a new directory or throws, so the
 * other methods can rely on path_. Cleanup ignores errors, since a destructor must not throw.
 */
#include "support/scratch_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tr8::test {

ScratchFolder::ScratchFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("tr8-test-" + std::to_string(random() % 1000000000000u));
        std::error_code error;
        // False both when the name is already taken and when creation fails; either way another
        // number is tried, up to 100 times.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch directory could be created");
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // Give back write permission that a test may have taken away, so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // A directory is visited before the iterator enters it, so the permission is back in time
        // for the descent.
        if (it->is_directory(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    // The iteration does not yield the top directory itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path_, error);
}

std::filesystem::path ScratchFolder::Write(std::string_view name, std::string_view bytes) const {
    const auto path = path_ / name;
    // Lets name contain subdirectories, such as "a/b.txt"; existing ones are left alone.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::string ScratchFolder::Read(std::string_view name) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ScratchFolder::Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
        std::string name = std::filesystem::relative(entry.path(), path_).generic_string();
        if (entry.is_directory()) name += "/";
        names.push_back(name);
    }
    // Iteration order is unspecified, so sorting makes listings comparable: "a/" comes just before
    // "a/b.txt".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tr8::test

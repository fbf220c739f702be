#pragma once

// A fresh, empty directory for one test, removed with everything in it at the end.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tr8::test {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes a file (creating its directories); returns its path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;
    // The whole contents of a file below the folder.
    std::string Read(std::string_view name) const;
    // Every name below the folder, relative and sorted, directories with a final "/".
    std::vector<std::string> Listing() const;

  private:
    std::filesystem::path path_;
};

}  // namespace tr8::test

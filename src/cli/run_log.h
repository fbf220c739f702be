#pragma once

// The files a run of one radio after another keeps: its CSV log and a report per radio.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "config/config_file.h"
#include "platform/files.h"

namespace tr8::cli {

// The CSV log of a run: a header row when the file is new, then one row per radio, each
// written out as the radio ends so that a run cut short keeps every row before.
class RunLog {
  public:
    // False after telling why the file cannot be written.
    bool Open(const std::string& path, char separator, Output& io);
    bool IsOpen() const { return file_.IsOpen(); }
    // Writes the row whole, in one write; false after telling that it could not be written.
    bool Row(const std::vector<std::string>& fields, Output& io);

  private:
    std::string Field(const std::string& text) const;

    platform::AppendFile file_;
    std::string path_;
    char separator_ = ',';
};

// "2026-12-25 06:31:07", local time.
std::string LogTime(std::chrono::system_clock::time_point when);

// Writes the printed report of the radio programmed with `image` into `dir`, named by its serial
// number (or by its number in the run); a name already taken gets a counter. The path, or
// nothing after telling why not.
std::optional<std::filesystem::path> WriteRadioReport(const std::string& dir,
                                                      const config::Image& image,
                                                      const std::string& file,
                                                      const std::string& serial, int number,
                                                      Output& io);

// Whether files such as `trial` can be written into `dir`, tried before any radio; false after
// telling why `what` ("rapports") cannot be written.
bool FolderWritable(const std::string& dir, std::string_view trial, std::string_view what,
                    Output& io);

}  // namespace tr8::cli

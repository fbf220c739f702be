/*
 * Keeps the written traces of a run over several radios: rows added to a CSV log and a text report
 * per radio. Open sets the log up and Row then appends to it; without an opened log, Row does
 * nothing and reports success. The reports are separate files and need no log. A failure is told
 * on io.err and returned as false or an empty optional, which leaves it to the caller to end the
 * run.
 */
#include "cli/run_log.h"

#include "cli/link_session.h"
#include "config/working_tables.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/system_text.h"
#include "report/report_text.h"

namespace tr8::cli {

bool RunLog::Open(const std::string& path, char separator, Output& io) {
    // Both are set before the header is written, as Row needs the separator and names the path in
    // its error.
    separator_ = separator;
    path_ = path;
    // Rows are added in place: a device or a pipe of that name is refused as a save would
    // refuse it, and a link is followed only where a save would follow it.
    if (const std::error_code error = file_.Open(path)) {
        io.err << "tr8: " << path_ << " : journal impossible à ouvrir ("
               << Utf8(platform::WriteErrorText(path, error)) << ")\n";
        return false;
    }
    // An existing log that has content gets no second header. If the header cannot be written,
    // Open fails too.
    return !file_.WasEmpty() ||
           Row({"date", "radio", "numero_serie", "resultat", "sauvegardes", "port"}, io);
}

bool RunLog::Row(const std::vector<std::string>& fields, Output& io) {
    // Lets a run without a log call Row all the same.
    if (!IsOpen()) return true;
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) row += separator_;
        row += Field(fields[i]);
    }
    row += "\r\n";
    if (const std::error_code error = file_.Append(row)) {
        io.err << "tr8: " << path_ << " : écriture impossible dans le journal ("
               << Utf8(platform::SystemErrorText(error)) << ") : fin de la série\n";
        return false;
    }
    return true;
}

std::string RunLog::Field(const std::string& text) const {
    // Quotes are added only where the text would break the row. Inside them each quote is doubled:
    // with ';' as separator, a;b "c" becomes "a;b ""c""".
    if (text.find_first_of(std::string{separator_, '"', '\r', '\n'}) == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string LogTime(std::chrono::system_clock::time_point when) {
    return platform::LocalTimeText(when, "%Y-%m-%d %H:%M:%S");
}

std::optional<std::filesystem::path> WriteRadioReport(const std::string& dir,
                                                      const config::Image& image,
                                                      const std::string& file,
                                                      const std::string& serial, int number,
                                                      Output& io) {
    if (const std::error_code error = platform::CreateFolders(dir)) {
        io.err << "tr8: " << dir << " : rapport non écrit ("
               << Utf8(platform::WriteErrorText(dir, error)) << ") : fin de la série\n";
        return std::nullopt;
    }
    const std::string name = std::filesystem::path(file).filename().string();
    const std::string text = platform::Cp437ToUtf8(
        report::ReportText(config::DecodedTables(image), platform::ShownName(name), serial));
    const std::string base = serial.empty() ? "radio-" + std::to_string(number) : serial;
    // The first try has no counter: serial 123456 gives 123456.txt, then 123456-2.txt, up to
    // 123456-999.txt before giving up.
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path path =
            std::filesystem::path(dir) /
            (base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt");
        // Never over another report, not even one written meanwhile.
        const auto written =
            platform::WriteFileAtomically(path, text, platform::WriteMode::NewOnly);
        // Only a name already taken leads to the next counter; another error ends the attempt at
        // once.
        if (written == std::errc::file_exists) continue;
        if (written) {
            io.err << "tr8: " << path.string() << " : rapport non écrit ("
                   << Utf8(platform::WriteErrorText(path, written)) << ") : fin de la série\n";
            return std::nullopt;
        }
        return path;
    }
    io.err << "tr8: " << dir << " : trop de rapports nommés " << base << " : fin de la série\n";
    return std::nullopt;
}

bool FolderWritable(const std::string& dir, std::string_view trial, std::string_view what,
                    Output& io) {
    // The outcome of a real trial in the folder decides, and the error it gives supplies the
    // reason shown.
    const std::error_code error = platform::TryFolderForWriting(dir, trial);
    if (!error) return true;
    io.err << "tr8: " << dir << " : " << what << " impossibles à écrire ("
           << Utf8(platform::WriteErrorText(dir, error)) << ")\n";
    return false;
}

}  // namespace tr8::cli

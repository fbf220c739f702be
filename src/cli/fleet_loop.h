#pragma once

// Programming one radio after another (--repeat): on one port, or on each of several ports at
// once with the radios numbered across the run.

#include <atomic>
#include <mutex>

#include "cli/commands.h"
#include "cli/link_arguments.h"
#include "cli/link_commands.h"
#include "cli/link_session.h"
#include "cli/run_log.h"
#include "config/config_file.h"

namespace tr8::cli {

// What the ports of one run share: the numbering of the radios, the log and the questions.
struct RunShared {
    bool severalPorts = false;
    RunLog log;
    std::mutex logMutex;
    std::mutex questionMutex;  // one question at a time, while the other ports go on
    std::atomic<int> lastNumber{0};
    std::atomic<int> programmed{0};
    std::atomic<int> failed{0};
    std::atomic<bool> lost{false};        // a run ended on trouble with a port itself
    std::atomic<bool> logLost{false};     // a row of the log could not be written: the run ends
    std::atomic<bool> reportLost{false};  // a report could not be written: the run ends too
    bool FilesLost() const { return logLost || reportLost; }
};

struct SeriesResult {
    int programmed = 0;
    int failed = 0;
};

// One radio after another on the session's port with the same image, until Ctrl-C (or --wait
// without a radio, or the end of the input with --confirm or --ask-serial). Each radio has its
// line on standard output and its row in the log. With several ports the radios are numbered
// across the run as they answer, and the questions are asked one at a time.
SeriesResult ProgramSeries(Session& session, const LinkArguments& arguments,
                           const config::Image& image, Output& io, RunShared& run);

// The log opened and the reports' folder tried before any radio; false after telling why not.
bool RunFilesReady(const LinkArguments& arguments, RunShared& run, Output& io);

// The run of one radio after another on one port; the summary ends it.
int ProgramOneAfterAnother(const Options& options, const LinkArguments& arguments,
                           const config::Image& image, Output& io, LinkEnvironment& environment);

}  // namespace tr8::cli

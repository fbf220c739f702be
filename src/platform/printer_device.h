#pragma once

// The printer the report goes to. A destination is chosen once (`--printer DEST`) and opened anew
// for each report:
//   - a device path (/dev/lp0, /dev/usb/lp0, ...): opened, its status asked, written, closed;
//   - a file path: each report is appended, as paper piles up, whole or not at all;
//   - a named pipe: opened without waiting, so that one nobody reads is a printer not ready;
//   - "|command": the command is started through /bin/sh -c for each report, with the report on
//     its standard input; a command that fails is a failed print.
// A path that does not exist is a file to create, except below /dev/, where it is a printer that
// is not plugged in. A device (a parallel or USB line printer) gets the report's bytes unchanged
// (CP437), as the PC's printer did; a file, a pipe or a command gets them in UTF-8, which every
// spooler (CUPS's text filter) and editor of today reads, unless CP437 is asked for (a command
// that feeds a raw printer, such as nc to its port 9100).
//
// A print never blocks the program: a pipe or a command is fed without waiting on it, and the
// user may abandon it meanwhile (the command and all it started are then ended); one that takes
// nothing more for kPrintStallLimitMs, or a command still running that long after the end of its
// input, is a printer that is not ready, and the command is ended.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tr8::platform {

inline constexpr std::string_view kDefaultPrinter = "/dev/lp0";

inline constexpr int kPrintStallLimitMs = 30000;

enum class PrinterKind { Device, File, Pipe, Command };

// The text a destination gets: as its kind wants it, or CP437 whatever it is.
enum class PrinterText { ForKind, Cp437 };

struct PrinterDestination {
    PrinterKind kind = PrinterKind::Device;
    // The path, or the shell command without its leading '|'.
    std::string target;
};

// How a `--printer` text names its destination; decided on the text and on what the path is now.
PrinterDestination ParsePrinterDestination(std::string_view text);

// A print that did not reach its destination, in French (CP437) for an alert box: `message` says
// what failed and on which destination, `detail` the reason (empty when there is none to add).
struct PrinterError {
    std::string message;
    std::string detail;
    // The destination took the report but said it could not print it (a print command that
    // ended with an error status): shown as a printer that is not ready.
    bool notReady = false;
    // The user abandoned the print while it went on.
    bool abandoned = false;
};

// How a print waits on another program (a print command, the reader of a pipe): until `fd` is
// readable or `timeoutMs` has passed; true when the user abandons the print. An empty one waits
// without abandon.
using PrintWait = std::function<bool(int fd, int timeoutMs)>;

// The status byte of a printer port (the parallel port's status lines as the printer interface
// gives them) read as "ready to print": selected, no paper-out, no error and, on a parallel port,
// not busy. A USB printer reports no busy line.
bool PrinterStatusReady(int status, bool usbPrinter);

// Where reports are printed. An interface so that the report's printer wait can be driven by a
// stand-in in tests.
class Printer {
  public:
    virtual ~Printer() = default;
    // Whether a report could be printed now. Files and commands are always ready; a device is
    // ready when it opens and its status says so (a device without a status line, such as a
    // serial printer, is ready once it opens).
    virtual bool Ready() = 0;
    // Sends one whole report, given in CP437; nothing on success. Where the print waits on
    // another program, it waits through `wait`.
    virtual std::optional<PrinterError> Print(std::string_view cp437, const PrintWait& wait) = 0;
    std::optional<PrinterError> Print(std::string_view cp437) { return Print(cp437, {}); }
    // The destination as given, for messages; empty when it has none to show.
    virtual std::string_view Name() const { return {}; }
};

class PrinterDevice final : public Printer {
  public:
    explicit PrinterDevice(std::string_view destination = kDefaultPrinter,
                           PrinterText text = PrinterText::ForKind);
    ~PrinterDevice() override;
    PrinterDevice(const PrinterDevice&) = delete;
    PrinterDevice& operator=(const PrinterDevice&) = delete;

    bool Ready() override;
    using Printer::Print;
    std::optional<PrinterError> Print(std::string_view cp437, const PrintWait& wait) override;

    std::string_view Name() const override { return name_; }

    // For tests: how long a print may go without progress.
    void SetStallLimit(int ms) { stallLimitMs_ = ms; }

  private:
    std::string name_;
    PrinterText text_;
    int stallLimitMs_ = kPrintStallLimitMs;
    // A pipe opened by Ready, kept for the print: closing it would end what its reader reads.
    int readyPipe_ = -1;
};

}  // namespace tr8::platform

#pragma once

// The printer the report goes to. A destination is chosen once (`--printer DEST`) and opened anew
// for each report:
//   - a device path (/dev/lp0, /dev/usb/lp0, ...): opened, its status asked, written, closed;
//   - a file path: each report is appended, as paper piles up;
//   - "|command": the command is started through /bin/sh -c for each report, with the report on
//     its standard input; a command that fails is a failed print.
// A path that does not exist is a file to create, except below /dev/, where it is a printer that
// is not plugged in. A device (a parallel or USB line printer) gets the report's bytes unchanged
// (CP437), as the PC's printer did; a file or a command gets them in UTF-8, which every spooler
// (CUPS's text filter) and editor of today reads, unless CP437 is asked for (a command that feeds
// a raw printer, such as nc to its port 9100).

#include <optional>
#include <string>
#include <string_view>

namespace tr8::platform {

inline constexpr std::string_view kDefaultPrinter = "/dev/lp0";

enum class PrinterKind { Device, File, Command };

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
};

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
    // Sends one whole report, given in CP437; nothing on success.
    virtual std::optional<PrinterError> Print(std::string_view cp437) = 0;
    // The destination as given, for messages; empty when it has none to show.
    virtual std::string_view Name() const { return {}; }
};

class PrinterDevice final : public Printer {
  public:
    explicit PrinterDevice(std::string_view destination = kDefaultPrinter,
                           PrinterText text = PrinterText::ForKind);

    bool Ready() override;
    std::optional<PrinterError> Print(std::string_view cp437) override;

    std::string_view Name() const override { return name_; }

  private:
    std::string name_;
    PrinterText text_;
};

}  // namespace tr8::platform

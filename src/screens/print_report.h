#pragma once

// Printing the configuration report from the file menu: the serial-number question, the wait for
// a ready printer (which the user may abandon with Esc), the report itself, and an alert box when
// the report does not reach the printer.

#include <string>
#include <string_view>

#include "config/working_tables.h"
#include "platform/printer_device.h"

namespace tr8::screens {

// How often a printer that is not ready is asked again while the user may press Esc.
inline constexpr int kPrinterPollMs = 250;

// The serial-number question: six digits, or the empty text when the user presses Esc. The box
// and its hint line are closed again before it returns.
std::string AskSerialNumber();

// Waits until the printer is ready. While it is not, the "imprimante non prête" box stays up
// (opened once, after the alarm) and keys are read: Esc abandons, others are ignored. True when
// the printer became ready, false when the user abandoned. The box is closed either way.
bool WaitForPrinter(platform::Printer& printer);

// A print that failed or was abandoned, in an alert box that waits for a key; its texts are
// laid out in as many lines as they take.
void ShowPrintError(const platform::PrinterError& error);

enum class PrintOutcome { Printed, Abandoned, Failed };

// The whole print: serial number, printer wait, the report of `tables` headed with
// `currentFileName` (CP437), then the failure box when the printer refused it. While the print
// waits on another program (a print command, the reader of a pipe), Esc abandons it, and a box
// says so. The working tables are only read.
PrintOutcome PrintReport(platform::Printer& printer, const config::WorkingTables& tables,
                         std::string_view currentFileName);

}  // namespace tr8::screens

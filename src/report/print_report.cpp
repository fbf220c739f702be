#include "report/print_report.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "report/report_text.h"
#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::report {

using namespace platform::literals;

namespace {

// "Esc: pas de numéro de série Entrez un nombre à 6 chiffres", "Esc" and the "E" of "Entrez"
// highlighted.
constexpr std::string_view kSerialHint =
    "\x00"
    "Esc\x01: pas de numéro de série \x00"
    "E\x01ntrez un nombre à 6 chiffres"_cp;
// "Esc: abandon de la programmation", "Esc" highlighted.
constexpr std::string_view kAbandonHint =
    "\x00"
    "Esc\x01: abandon de la programmation"_cp;

// The print-failure box: interior columns on the screen, one row for each text.
constexpr std::int16_t kErrorLeft = 6;
constexpr std::int16_t kErrorRight = 75;
constexpr std::int16_t kErrorTop = 11;

// Reads one key; an extended key is read whole (its 0 and its scan code). True for Esc.
bool ReadKeyIsEsc() {
    const std::uint8_t code = platform::ReadKey();
    if (code == 0) {
        platform::ReadKey();
        return false;
    }
    return code == platform::keys::Esc;
}

// The text with a blank before it, cut to fit a row of `width` characters without reaching its
// last column (a character written there would move the cursor on and scroll the row away).
std::string FitRow(std::string_view text, int width) {
    std::string row = " " + std::string(text);
    const auto room = static_cast<std::size_t>(std::max(width - 1, 0));
    if (row.size() > room) row.resize(room);
    return row;
}

}  // namespace

std::string AskSerialNumber() {
    ui::Window box(17, 7, 51, 7, true, true, false, false, 15, 0);
    ui::MessageLine hint(kSerialHint);
    box.Activate();
    ui::ShowCursor();
    platform::Write("Numéro de série : "_cp);
    std::string serial = ui::ReadLine(ui::CharSet("0123456789"), 6, true, false);
    ui::HideCursor();
    hint.Done();
    box.Done();
    return serial;
}

bool WaitForPrinter(platform::Printer& printer) {
    ui::Window box;
    ui::MessageLine hint;
    bool abandon = false;
    while (!printer.Ready()) {
        if (!box.isOpen) {
            ui::AlarmBeep();
            box.Init(15, 7, 55, 7, true, true, false, false, ui::AlertColours.background,
                     ui::AlertColours.foreground);
            hint.Init(kAbandonHint);
            box.Activate();
            platform::Write("           imprimante non prête"_cp);
        }
        // The wait for a key is also the pause between two questions to the printer.
        if (platform::WaitForKey(kPrinterPollMs) && ReadKeyIsEsc()) {
            abandon = true;
            break;
        }
    }
    hint.Done();
    box.Done();
    return !abandon;
}

void ShowPrintError(const platform::PrinterError& error) {
    const int rows = error.detail.empty() ? 1 : 2;
    const int width = kErrorRight - kErrorLeft + 1;
    ui::Window box(kErrorLeft, kErrorTop, kErrorRight,
                   static_cast<std::int16_t>(kErrorTop + rows - 1), true, true, true, false,
                   ui::AlertColours.background, ui::AlertColours.foreground);
    box.SetTitle("erreur");
    platform::Write(FitRow(error.message, width));
    if (!error.detail.empty()) {
        platform::GotoXY(1, 2);
        platform::Write(FitRow(error.detail, width));
    }
    ui::MessageLine hint(ui::kDriveNotReadyHint);
    platform::WaitForKey(-1);
    ui::FlushKeyboard();
    hint.Done();
    box.Done();
}

PrintOutcome PrintReport(platform::Printer& printer, const config::WorkingTables& tables,
                         std::string_view currentFileName) {
    const std::string serial = AskSerialNumber();
    if (!WaitForPrinter(printer)) return PrintOutcome::Abandoned;
    const std::string text = ReportText(tables, currentFileName, serial);
    if (const auto failure = printer.Print(text)) {
        ShowPrintError(*failure);
        return PrintOutcome::Failed;
    }
    return PrintOutcome::Printed;
}

}  // namespace tr8::report

#include "screens/print_report.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/system_text.h"
#include "report/report_text.h"
#include "terminal/console.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::screens {

using namespace platform::literals;

namespace {

// "Esc: pas de numéro de série Entrez un nombre à 6 chiffres", "Esc" and the "E" of "Entrez"
// highlighted.
constexpr std::string_view kSerialHint =
    "\x00"
    "Esc\x01: pas de numéro de série \x00"
    "E\x01ntrez un nombre à 6 chiffres"_cp;

// The way to another printer, such as the system's print queue.
constexpr std::string_view kOtherPrinter = "  autre imprimante : tr8 --printer '|lp'";

// The print-failure box: interior columns on the screen, one row for each text.
constexpr std::int16_t kErrorLeft = 6;
constexpr std::int16_t kErrorRight = 75;
constexpr std::int16_t kErrorTop = 11;

constexpr int kNotReadyLeft = 15;
constexpr std::string_view kNotReadyIndent = "  ";

// The "imprimante non prête" box: that line, then `more` (each laid out in as many lines as it
// takes, so that what a print queue said is read whole), then the way to another printer.
ui::AlertBox NotReadyBox(std::vector<std::string> more) {
    ui::AlertBox box;
    box.lines = {platform::Text("           imprimante non prête"_cp)};
    const auto width = static_cast<std::size_t>(std::max(
        1, ui::ScreenColumns() - kNotReadyLeft - static_cast<int>(kNotReadyIndent.size())));
    for (const auto& line : more)
        for (auto& part : ui::Wrap(line, width))
            box.lines.push_back(std::string(kNotReadyIndent) + std::move(part));
    box.lines.emplace_back(kOtherPrinter);
    box.title = {};
    box.left = kNotReadyLeft;
    box.top = 7;
    box.minWidth = 41;
    box.doubleLine = false;
    return box;
}

// Reads one key; an extended key is read whole (its 0 and its scan code). True for Esc.
bool ReadKeyIsEsc() {
    const std::uint8_t code = terminal::ReadKey();
    if (code == 0) {
        terminal::ReadKey();
        return false;
    }
    return code == terminal::keys::Esc;
}

// While a print waits on its destination: Esc abandons it, other keys are read and ignored.
bool WaitOrAbandon(int fd, int timeoutMs) {
    return terminal::WaitForKeyOr(fd, timeoutMs) == terminal::WaitResult::Key && ReadKeyIsEsc();
}

}  // namespace

std::string AskSerialNumber() {
    ui::Window box(17, 7, 51, 7, {.frame = ui::Frame::Single, .colours = {15, 0}});
    ui::MessageLine hint(kSerialHint);
    ui::ShowCursor();
    box.Prompt("Numéro de série : "_cp);
    std::string serial = ui::ReadLine(ui::CharSet("0123456789"), 6, true, false);
    ui::HideCursor();
    hint.Done();
    box.Done();
    return serial;
}

bool WaitForPrinter(platform::Printer& printer) {
    ui::OpenAlertBox box;
    bool abandon = false;
    while (!printer.Ready()) {
        if (!box.IsOpen()) {
            ui::AlarmBeep();
            // Most PCs have no parallel port any more: say what is waited for and how to
            // print elsewhere.
            std::vector<std::string> waited;
            if (!printer.Name().empty())
                waited.push_back("en attente de " + platform::WithoutControlBytes(printer.Name()));
            ui::AlertBox notReady = NotReadyBox(std::move(waited));
            notReady.hint = ui::kAbandonHint;
            box.Open(notReady);
        }
        // The wait for a key is also the pause between two questions to the printer.
        if (terminal::WaitForKey(kPrinterPollMs) && ReadKeyIsEsc()) {
            abandon = true;
            break;
        }
    }
    box.Close();
    return !abandon;
}

void ShowPrintError(const platform::PrinterError& error) {
    if (error.notReady) {
        ui::ShowAlertBox(NotReadyBox({error.detail}));
        return;
    }
    ui::AlertBox box;
    box.left = kErrorLeft;
    box.top = kErrorTop;
    box.indent = 1;
    box.endBlanks = 1;
    box.minWidth = std::min(kErrorRight - kErrorLeft + 1, ui::ScreenColumns() - kErrorLeft);
    box.maxWidth = box.minWidth;
    // A long path goes on, inside the box, on the next lines.
    const auto width =
        static_cast<std::size_t>(std::max(1, box.minWidth - box.indent - box.endBlanks));
    for (const std::string_view line :
         {std::string_view(error.message), std::string_view(error.detail)})
        for (auto& part : ui::Wrap(line, width)) box.lines.push_back(std::move(part));
    // An abandon is the user's own choice, not an error.
    if (error.abandoned) box.title = {};
    ui::ShowAlertBox(box);
}

PrintOutcome PrintReport(platform::Printer& printer, const config::WorkingTables& tables,
                         std::string_view currentFileName) {
    const std::string serial = AskSerialNumber();
    if (!WaitForPrinter(printer)) return PrintOutcome::Abandoned;
    const std::string text = report::ReportText(tables, currentFileName, serial);
    if (const auto failure = ui::WhileBusy([&] { return printer.Print(text, WaitOrAbandon); })) {
        ShowPrintError(*failure);
        return failure->abandoned ? PrintOutcome::Abandoned : PrintOutcome::Failed;
    }
    return PrintOutcome::Printed;
}

}  // namespace tr8::screens

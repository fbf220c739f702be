#include "shell/status_line.h"

#include "config/working_tables.h"
#include "platform/cp437.h"
#include "shell/program_state.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::shell {
namespace {

using namespace platform::literals;

ui::Window& FileNameWindow() {
    static ui::Window window;
    return window;
}

ui::Window& ModelWindow() {
    static ui::Window window;
    return window;
}

// The text from the window's second column; the rest of the row is emptied.
void WriteStatus(ui::Window& window, std::string_view text) {
    if (!window.isOpen) return;
    window.Activate();
    window.PutRow(1, " " + std::string(text));
}

}  // namespace

void OpenStatusLine() {
    FileNameWindow().Init(1, 24, 14, 24, {.colours = {15, 0}});
    ModelWindow().Init(16, 24, 22, 24, {.colours = {15, 0}});
    ShowFileName();
    ShowModel();
}

void CloseStatusLine() {
    ModelWindow().Done();
    FileNameWindow().Done();
}

void ShowFileName() {
    // The window holds 13 characters after its first column; a longer name from the disk is cut
    // on screen only, marked as the file picker marks it.
    WriteStatus(FileNameWindow(), ui::FitName(TheProgram().currentFileName, 13));
}

void ShowModel() {
    WriteStatus(ModelWindow(), config::ModelCode(TheProgram().tables.model));
}

void ShowStatus() {
    ShowFileName();
    ShowModel();
}

}  // namespace tr8::shell

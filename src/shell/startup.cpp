#include "shell/startup.h"

#include <cerrno>
#include <iostream>
#include <memory>
#include <string>

#include "config/config_file.h"
#include "help/help_file.h"
#include "help/show_help.h"
#include "help/topics.h"
#include "link/network_line.h"
#include "link/serial_port.h"
#include "options/options.h"
#include "options/options_store.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/files.h"
#include "platform/serial_device.h"
#include "platform/system_text.h"
#include "shell/program_state.h"
#include "shell/top_menu.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace tr8::shell {
namespace {

// Why start-up stopped, in French (UTF-8), for standard error once the terminal is back.
struct StartupFault {
    std::string message;
};

}  // namespace

int RunProgram(const StartupSettings& options) {
    platform::StartDirectory();
    platform::InstallExitHandlers();
    if (auto problem = terminal::StartTerminal()) {
        platform::MessageStream(std::cerr) << "tr8: " << *problem << '\n';
        return 1;
    }
    ProgramState& program = TheProgram();
    std::optional<StartupFault> fault;

    // 1, 2: the cursor shape and the screen mode found, put back by the exit procedure.
    ui::SaveCursor();
    const std::uint16_t startupMode = terminal::StartupTextMode();
    ui::SetScreenMode(startupMode);

    // 3, 6, 8: channels absent, the five sequences named, the call train cleared, the display
    // symbols initialised.
    program.tables = config::StartupTables();
    program.startupFailed = false;

    // 4.
    ui::ListColours = ui::DefaultListColours;

    // 5: the printer is opened for each report, on the destination of the command line.
    platform::PrinterDevice printer(
        options.printer.value_or(std::string(platform::kDefaultPrinter)),
        options.printerCp437 ? platform::PrinterText::Cp437 : platform::PrinterText::ForKind);

    // 7.
    program.drives = DetectDrives(options.driveA, options.driveB, platform::StartDirectory());

    // 9.
    if (auto loaded = config::LoadDefaultConfiguration()) {
        program.image = loaded->image;
        program.currentFileName = std::string(config::kDefaultConfigurationName);
        config::DecodeImage(program.image, program.tables);
    } else {
        program.startupFailed = true;
        const config::FileError& error = loaded.error();
        // A file found nowhere (the look-up, or the file gone before it was read): where it was
        // looked for, as for a missing help file.
        if (error.kind == config::FileErrorKind::CannotOpen && error.systemError == ENOENT) {
            fault = StartupFault{platform::MissingFileMessage(
                "fichier " + std::string(config::kDefaultConfigurationName),
                platform::DataSearchPath())};
        } else {
            fault = StartupFault{std::string(config::kDefaultConfigurationName) +
                                 (error.line > 0 ? ":" + std::to_string(error.line) : "") + ": " +
                                 platform::Cp437ToUtf8(config::DescribeFileError(error))};
        }
    }

    // 10, 11: the serial port record and the options file; the device itself is opened by the
    // first connection to the radio.
    link::SerialPort port(
        link::LineFor(link::PortDevices{options.com1.value_or(""), options.com2.value_or("")},
                      platform::ThisAccount()));
    port.SerialDefaults();
    options::OptionsFile optionsFile;
    optionsFile.places = options::PlacesFromEnvironment(platform::StartDirectory());
    // The user's choice of port (0 = COM1, any other value = COM2), as the options file keeps
    // it; the port record follows it.
    std::uint8_t serialPortSetting = 0;
    options::LoadOptions(optionsFile, serialPortSetting);
    port.portNumber = serialPortSetting == 0 ? 0 : 1;
    platform::AddExitAction([&port] { port.ClosePort(); });
    platform::AddEmergencyRestore(platform::SerialEmergencyRestore);

    // 12: the screen mode is put back before the serial port and the terminal (set up earlier).
    platform::AddExitAction([startupMode] { ui::SetScreenMode(startupMode); });

    // 13.
    if (terminal::MonochromeScreen()) options::UseMonochromeOverride();

    // 14.
    ui::HideCursor();

    // 15.
    if (!help::CheckHelpAtStartup()) {
        program.startupFailed = true;
        if (!fault) fault = StartupFault{help::MissingHelpFileMessage(help::CurrentHelpLocation())};
    }

    // 16.
    if (!program.startupFailed) {
        TopMenuContext context{program, optionsFile, serialPortSetting, printer, port};
        RunTopMenu(context);
    }

    // 17.
    platform::RunExitActions();
    if (fault) {
        // It may name files and the terminal's type: none of their control bytes goes out.
        platform::MessageStream(std::cerr) << "tr8: " << fault->message << '\n';
        return 1;
    }
    return 0;
}

}  // namespace tr8::shell

// tr8-radiosim: a simulated radio on a pseudo-terminal. Prints the device to open, then answers
// until interrupted (SIGINT, SIGTERM).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/serial_device.h"
#include "radiosim/pty_radio.h"
#include "radiosim/radio_sim.h"

namespace {

// Printed to stdout for --help, and to stderr after an unknown option or a missing value. The
// option chain in main is matched by hand against literal strings, so a new option has to be added
// in both places.
constexpr std::string_view kUsage =
    "usage: tr8-radiosim [options]\n"
    "  --load FILE              start with the memory held by a .TR8 file\n"
    "                           (else all FFFFh)\n"
    "  --save FILE              write the memory as a .TR8 file after each\n"
    "                           programming and at exit\n"
    "  --link PATH              also make PATH a symbolic link to the device\n"
    "  --silent                 answer nothing\n"
    "  --ignore-greetings N     leave the first N greetings unanswered\n"
    "  --refuse WHAT            answer NOOK to WHAT: greeting, prog, read or fin\n"
    "  --silent-fin             no answer to FIN\n"
    "  --refuse-record N        programming: NOOK to record N (from 0, known by\n"
    "                           its address) and to it only\n"
    "  --silent-from-record N   programming: no answer from record N on;\n"
    "                           reading: send nothing from record N on\n"
    "  --bad-checksum-record N  reading: send record N with a wrong checksum\n"
    "  --noise                  slip 00h and FFh bytes into every line sent\n"
    "  --lower-case             reading: records in lower-case hexadecimal\n"
    "  --replace-record N LINE  reading: send LINE in the place of record N\n"
    "  --paced                  pass bytes at the pace of 9600 bit/s\n"
    "  --reply-delay MS         what the radio sends arrives MS milliseconds late\n"
    "                           (as through a USB adapter's latency timer)\n"
    "  --line-delay MS          the radio takes MS milliseconds over every line it\n"
    "                           sends, one line after another: its answers\n"
    "                           (those to greetings too) queue behind each other\n";

// Writes the whole image to a temporary file beside the target, then renames it over the target. A
// failed write returns false before the rename, so an earlier file at path stays as it was.
bool SaveMemory(const std::string& path, const tr8::link::RadioImage& memory) {
    const std::string temporary = path + ".tmp";
    {
        // The inner block destroys the stream, and so closes the file, before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << tr8::radiosim::FormatImageLines(memory);
        // Flushing brings a late write error to light here. A file that could not be opened also
        // ends here, because the stream is already in a failed state.
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Returns the exit status 2, so that main can report and leave in one statement.
int Fail(const std::string& message) {
    std::cerr << "tr8-radiosim: " << message << "\n";
    return 2;
}

}  // namespace

// Options are gathered into faults first, because the radio is constructed with them. Memory and
// the save callback are then set before Start makes the radio reachable. After that main only
// waits for an interrupt, then stops the terminal, removes the link and saves once more. Exit
// status is 0 for --help or a normal end, 2 for errors.
int main(int argc, char** argv) {
    using tr8::radiosim::RadioSim;
    tr8::radiosim::SimFaults faults;
    std::string load, save, link;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument by advancing the loop's own i, so the operand is not parsed as
        // an option. With "--save a.TR8" at 1 and 2, i becomes 2 here and the loop goes on at 3.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "tr8-radiosim: " << arg << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        // Accepts a decimal number only if strtol consumed the whole text: "12x" stops at x and is
        // refused, as is "-1". Empty text needs its own test, since end then already points at the
        // terminator.
        const auto number = [&]() {
            const std::string text = value();
            char* end = nullptr;
            const long n = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || n < 0) {
                std::cerr << "tr8-radiosim: " << arg << ": not a number: " << text << "\n";
                std::exit(2);
            }
            return static_cast<int>(n);
        };
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--load") {
            load = value();
        } else if (arg == "--save") {
            save = value();
        } else if (arg == "--link") {
            link = value();
        } else if (arg == "--silent") {
            faults.silent = true;
        } else if (arg == "--ignore-greetings") {
            faults.ignoreGreetings = number();
        } else if (arg == "--refuse") {
            // Each word sets its own flag, so --refuse can be given several times to combine
            // refusals.
            const std::string what = value();
            if (what == "greeting")
                faults.refuseGreeting = true;
            else if (what == "prog")
                faults.refuseProg = true;
            else if (what == "read")
                faults.refuseRead = true;
            else if (what == "fin")
                faults.refuseFin = true;
            else
                return Fail("--refuse: one of greeting, prog, read, fin");
        } else if (arg == "--silent-fin") {
            faults.silentFin = true;
        } else if (arg == "--refuse-record") {
            faults.refuseRecord = number();
        } else if (arg == "--silent-from-record") {
            faults.silentFromRecord = number();
        } else if (arg == "--bad-checksum-record") {
            faults.badChecksumRecord = number();
        } else if (arg == "--noise") {
            faults.noise = true;
        } else if (arg == "--lower-case") {
            faults.lowerCase = true;
        } else if (arg == "--replace-record") {
            // N must be taken before LINE, as both calls advance i. In a single assignment C++17
            // would evaluate the right side first and swap them.
            const int n = number();
            faults.replaceRecord[n] = value();
        } else if (arg == "--paced") {
            faults.paced = true;
        } else if (arg == "--reply-delay") {
            faults.replyDelayMs = number();
        } else if (arg == "--line-delay") {
            faults.lineDelayMs = number();
        } else {
            std::cerr << "tr8-radiosim: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }

    RadioSim radio(faults);
    if (!load.empty()) {
        std::ifstream in(load, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto image = tr8::radiosim::ParseImageLines(text.str());
        // Testing the stream catches a file that could not be opened, whatever the parser makes of
        // the resulting empty text.
        if (!in || !image) return Fail("cannot load " + load + ": not a configuration file");
        radio.Memory() = *image;
    }
    if (!save.empty()) {
        // A failed save here is only reported and the simulation goes on. The lambda holds
        // references to save and radio, which both live until main returns.
        radio.onProgrammed = [&] {
            if (!SaveMemory(save, radio.Memory()))
                std::cerr << "tr8-radiosim: cannot save " << save << "\n";
        };
    }

    tr8::radiosim::PtyRadio pty(radio);
    // An empty string from Start means success; otherwise it holds the message to print.
    if (const std::string error = pty.Start(); !error.empty()) return Fail(error);
    // symlink fails if the path already exists, so a link left by an earlier run is removed first.
    // The result of unlink can be ignored: a missing path is normal, and one that could not be
    // removed makes symlink fail.
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(pty.SlavePath().c_str(), link.c_str()) != 0)
            return Fail("cannot link " + link);
    }
    // endl flushes, so a script reading through a pipe gets the device path at once. The link, if
    // asked for, already exists by then.
    std::cout << pty.SlavePath() << std::endl;

    // Declared outside the block so that it outlives the watch that refers to it.
    tr8::platform::WakeSignal interrupted;
    {
        tr8::platform::InterruptWatch watch(interrupted);
        // The condition is tested again after every wait, so a wake-up without an interrupt just
        // leads to another wait.
        while (!watch.Interrupted()) {
            const int fds[1] = {interrupted.Fd()};
            tr8::platform::WaitReadable(fds, -1);
        }
    }
    // Stopping comes before the last save, so the file is written once the terminal side has been
    // shut down.
    pty.Stop();
    if (!link.empty()) ::unlink(link.c_str());
    // Unlike in the callback, a failed save here decides the exit status.
    if (!save.empty() && !SaveMemory(save, radio.Memory())) return Fail("cannot save " + save);
    return 0;
}

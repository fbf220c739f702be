#include "platform/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/fd.h"
#include "platform/files.h"
#include "platform/system_text.h"

extern char** environ;

namespace tr8::platform {

using namespace literals;

namespace {

// Character-device major numbers of the parallel printer driver (lp) and the USB printer class
// driver (usblp); only these are asked for a printer status.
constexpr unsigned kParallelPrinterMajor = 6;
constexpr unsigned kUsbPrinterMajor = 180;

enum class DeviceFamily { Parallel, Usb, Other };

// The French reason for a system error, as the user can act on it: what it means for a printer,
// else the common text.
std::string Reason(int error, PrinterKind kind) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return std::string(kind == PrinterKind::Device ? "imprimante absente"_cp
                                                           : "dossier introuvable"_cp);
        case EACCES:
        case EPERM:
            return std::string(kind == PrinterKind::Device
                                   ? "accès refusé : le compte doit être du groupe lp"_cp
                                   : "accès refusé"_cp);
        case EBUSY:
            return platform::Text("occupée par un autre programme"_cp);
        case ENOSPC:
            return std::string(kind == PrinterKind::Device ? "plus de papier"_cp
                                                           : "disque plein"_cp);
        case EIO:
            return std::string(kind == PrinterKind::Device ? "imprimante hors ligne ou en défaut"_cp
                                                           : "erreur d'écriture sur le support"_cp);
        default:
            return SystemErrorText(error);
    }
}

PrinterError SystemError(std::string_view name, PrinterKind kind, int error) {
    return {platform::Text("impression impossible sur "_cp) + Utf8ToCp437(name),
            Reason(error, kind)};
}

// Writes everything, going on after interrupted and partial writes; the errno of the failure
// otherwise.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Keeps SIGPIPE from ending the program while writing into a command that may have stopped
// reading: the signal is held for this thread, and one raised meanwhile is taken away before the
// previous mask comes back. The write then fails with EPIPE instead.
class SigPipeHold {
  public:
    SigPipeHold() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    SigPipeHold(const SigPipeHold&) = delete;
    SigPipeHold& operator=(const SigPipeHold&) = delete;
    ~SigPipeHold() {
        if (!alreadyPending_) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

  private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool alreadyPending_ = false;
};

// The first line of what a command wrote on its error output.
std::string FirstLine(int fd) {
    std::string text;
    if (::lseek(fd, 0, SEEK_SET) < 0) return text;
    char buffer[512];
    while (text.size() < 4096) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos) break;
    }
    if (const auto end = text.find_first_of("\r\n"); end != std::string::npos) text.resize(end);
    return text;
}

std::optional<PrinterError> PrintThroughCommand(const std::string& command,
                                                std::string_view bytes) {
    const PrinterError notStarted{
        platform::Text("la commande d'impression n'a pas pu être lancée"_cp), {}};
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return notStarted;
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);
    // What the command says on its error output explains a failure; kept aside in a scratch
    // file so that a talkative command can never block on a full pipe.
    std::FILE* errors = std::tmpfile();
    if (errors == nullptr) return notStarted;
    const int errorFd = ::fileno(errors);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd.Get(), STDIN_FILENO);
    // Whatever the command prints (such as a print queue's job number) must not reach the
    // terminal the screen is drawn on.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string script = command;
    char* argv[] = {shell.data(), dashC.data(), script.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, shell.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    readEnd.Reset();
    if (spawned != 0) {
        std::fclose(errors);
        return notStarted;
    }

    int writeError = 0;
    {
        SigPipeHold hold;
        writeError = WriteAll(writeEnd.Get(), bytes);
    }
    writeEnd.Reset();

    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string said = Utf8ToCp437(FirstLine(errorFd));
    std::fclose(errors);

    PrinterError failed{platform::Text("la commande d'impression a échoué"_cp), {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // A command that stops reading early and still ends well has done what it was asked.
        if (writeError == 0 || writeError == EPIPE) return std::nullopt;
        failed.detail = Reason(writeError, PrinterKind::Command);
    } else if (WIFEXITED(status)) {
        // The print queue's own refusal (no such queue, the queue stopped): its printer is not
        // ready for this report.
        failed = {platform::Text("imprimante non prête"_cp),
                  "|" + Utf8ToCp437(WithoutControlBytes(command)) +
                      platform::Text(" : code de sortie "_cp) + std::to_string(WEXITSTATUS(status)),
                  true};
    } else if (WIFSIGNALED(status)) {
        failed.detail =
            platform::Text("arrêtée par le signal "_cp) + std::to_string(WTERMSIG(status));
    }
    if (!said.empty()) failed.detail += (failed.detail.empty() ? "" : " : ") + said;
    return failed;
}

// Opens a printer device for writing without waiting for it; -1 with errno set on failure.
int OpenDevice(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

DeviceFamily FamilyOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return DeviceFamily::Other;
    if (major(info.st_rdev) == kParallelPrinterMajor) return DeviceFamily::Parallel;
    if (major(info.st_rdev) == kUsbPrinterMajor) return DeviceFamily::Usb;
    return DeviceFamily::Other;
}

}  // namespace

PrinterDestination ParsePrinterDestination(std::string_view text) {
    if (text.starts_with("|")) return {PrinterKind::Command, std::string(text.substr(1))};
    PrinterDestination destination{PrinterKind::File, std::string(text)};
    struct stat info {};
    if (::stat(destination.target.c_str(), &info) == 0) {
        if (S_ISCHR(info.st_mode)) destination.kind = PrinterKind::Device;
    } else if (text.starts_with("/dev/")) {
        destination.kind = PrinterKind::Device;
    }
    return destination;
}

bool PrinterStatusReady(int status, bool usbPrinter) {
    const bool selected = (status & LP_PSELECD) != 0;
    const bool paperOut = (status & LP_POUTPA) != 0;
    const bool error = (status & LP_PERRORP) == 0;  // the error line is active low
    const bool busy = (status & LP_PBUSY) == 0;     // and so is the busy line
    return selected && !paperOut && !error && (usbPrinter || !busy);
}

PrinterDevice::PrinterDevice(std::string_view destination, PrinterText text)
    : name_(destination), text_(text) {}

bool PrinterDevice::Ready() {
    const PrinterDestination destination = ParsePrinterDestination(name_);
    if (destination.kind != PrinterKind::Device) return true;
    Fd device(OpenDevice(destination.target));
    if (!device.Valid()) return false;
    const DeviceFamily family = FamilyOf(device.Get());
    // Any other device (a serial printer, /dev/null) has no printer status and is ready once it
    // opens.
    if (family == DeviceFamily::Other) return true;
    int status = 0;
    if (::ioctl(device.Get(), LPGETSTATUS, &status) != 0) return false;
    return PrinterStatusReady(status, family == DeviceFamily::Usb);
}

std::optional<PrinterError> PrinterDevice::Print(std::string_view cp437) {
    const PrinterDestination destination = ParsePrinterDestination(name_);
    const bool keepCp437 = destination.kind == PrinterKind::Device || text_ == PrinterText::Cp437;
    const std::string converted = keepCp437 ? std::string() : Cp437ToUtf8(cp437);
    const std::string_view bytes = keepCp437 ? cp437 : std::string_view(converted);
    switch (destination.kind) {
        case PrinterKind::Command:
            return PrintThroughCommand(destination.target, bytes);
        case PrinterKind::File: {
            // Reports are added in place: a link on the way is followed only where a save would
            // follow it.
            if (const WriteTarget target = ResolveWriteTarget(destination.target);
                target.error == make_error_code(WriteRefusal::UnprotectedLink))
                return PrinterError{Text("impression impossible sur "_cp) + Utf8ToCp437(name_),
                                    WriteErrorText(destination.target, target.error)};
            Fd file(::open(destination.target.c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0644));
            if (!file.Valid()) return SystemError(name_, destination.kind, errno);
            if (const int error = WriteAll(file.Get(), bytes); error != 0)
                return SystemError(name_, destination.kind, error);
            if (::fsync(file.Get()) != 0 && errno != EINVAL && errno != EROFS)
                return SystemError(name_, destination.kind, errno);
            if (file.Close() != 0) return SystemError(name_, destination.kind, errno);
            return std::nullopt;
        }
        case PrinterKind::Device: {
            Fd device(OpenDevice(destination.target));
            if (!device.Valid()) return SystemError(name_, destination.kind, errno);
            // Written blocking, as fast as the printer takes it; a parallel printer that fails
            // meanwhile (paper out, off line) ends the write with an error instead of the driver
            // waiting for it without end.
            const int flags = ::fcntl(device.Get(), F_GETFL);
            if (flags >= 0) ::fcntl(device.Get(), F_SETFL, flags & ~O_NONBLOCK);
            if (FamilyOf(device.Get()) == DeviceFamily::Parallel) ::ioctl(device.Get(), LPABORT, 1);
            if (const int error = WriteAll(device.Get(), bytes); error != 0)
                return SystemError(name_, destination.kind, error);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace tr8::platform

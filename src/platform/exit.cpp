#include "platform/exit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tr8::platform {

namespace {

struct ExitRegistry {
    std::vector<std::pair<ExitActionId, std::function<void()>>> actions;
    ExitActionId nextId = 1;
    bool atExitInstalled = false;
};

ExitRegistry& Registry() {
    static ExitRegistry registry;
    return registry;
}

std::atomic<int> pendingSignal{0};
int interruptPipe[2] = {-1, -1};
std::optional<int> interruptExitCode;
std::array<void (*)(), 8> emergencyRestores{};
std::atomic<int> emergencyCount{0};

void OnTerminatingSignal(int sig) {
    // An earlier signal is still waiting for ordinary code to act on it, so this one ends the
    // program from inside the handler. The exit code for SIGTERM (15) would be 143.
    if (pendingSignal.load() != 0) {
        const int count = emergencyCount.load();
        for (int i = count - 1; i >= 0; --i) emergencyRestores[static_cast<std::size_t>(i)]();
        _exit(128 + sig);
    }
    pendingSignal.store(sig);
    // The byte is not read back here, so InterruptFd() stays readable for each later wait.
    if (interruptPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(interruptPipe[1], &byte, 1);
    }
}

// Set aside at start, given back when memory runs out so that the exit procedure can still put
// the terminal back. Small enough to stay in the heap rather than be mapped on its own.
char* memoryReserve = nullptr;
constexpr std::size_t kMemoryReserve = 64 * 1024;

// "tr8: interrompu par SIG..." without its line end; async-signal-safe.
const char* InterruptedWords(int sig) {
    return sig == SIGTERM   ? "tr8: interrompu par SIGTERM"
           : sig == SIGHUP  ? "tr8: interrompu par SIGHUP"
           : sig == SIGINT  ? "tr8: interrompu par SIGINT"
           : sig == SIGQUIT ? "tr8: interrompu par SIGQUIT"
                            : "tr8: interrompu";
}

void EndAtOnce(int sig) {
    const int count = emergencyCount.load();
    for (int i = count - 1; i >= 0; --i) emergencyRestores[static_cast<std::size_t>(i)]();
    const char* line = InterruptedWords(sig);
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, line, std::strlen(line));
    written = ::write(STDERR_FILENO, "\n", 1);
    _exit(1);
}

int orderlyEnds = 0;

// A new handler that returned would make operator new try again without end; this one does not
// return.
void OnHeapExhausted() {
    OutOfMemory();
}

// The thread that is ending the program (0: none yet). The exit procedure runs once: a thread
// that comes to an end of the program meanwhile waits for it, and the ending thread coming back
// (an exit action that fails) goes straight to the end.
std::atomic<pid_t> endingThread{0};

// Runs every exit action even when one of them throws (each is taken out before it runs).
void RunEveryExitAction() {
    for (;;) {
        try {
            RunExitActions();
            return;
        } catch (...) {
        }
    }
}

// True for the first thread to end the program; false for it coming again, and for another
// after two seconds, in case the exit procedure waits for that very thread (a join).
bool FirstWayOut() {
    const pid_t self = ::gettid();
    pid_t none = 0;
    if (endingThread.compare_exchange_strong(none, self)) return true;
    if (none == self) return false;
    for (int i = 0; i < 200; ++i) ::usleep(10000);
    return false;
}

void OnTerminate() {
    if (const auto error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::bad_alloc&) {
            OutOfMemory();
        } catch (const std::system_error& e) {
            if (OutOfResources(e)) OutOfMemory();
        } catch (...) {
        }
    }
    if (FirstWayOut()) RunEveryExitAction();
    if (const auto error = std::current_exception()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tr8: uncaught exception: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "tr8: uncaught exception\n");
        }
    }
    std::abort();
}

}  // namespace

// A thread that cannot be started is the system out of memory (or out of the resources a
// thread takes, which come from the same place): told the same way.
bool OutOfResources(const std::system_error& error) {
    return error.code() == std::errc::resource_unavailable_try_again ||
           error.code() == std::errc::not_enough_memory;
}

void InstallTerminateHandler() {
    if (memoryReserve == nullptr) memoryReserve = new char[kMemoryReserve];
    std::set_terminate(OnTerminate);
}

ExitActionId AddExitAction(std::function<void()> action) {
    ExitRegistry& registry = Registry();
    if (!registry.atExitInstalled) {
        registry.atExitInstalled = true;
        // Registry() was constructed above, before this registration, so at exit its destructor
        // runs after RunExitActions. In the other order the actions would be read from a destroyed
        // vector.
        std::atexit(RunExitActions);
    }
    const ExitActionId id = registry.nextId++;
    registry.actions.emplace_back(id, std::move(action));
    return id;
}

void RemoveExitAction(ExitActionId id) {
    auto& actions = Registry().actions;
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if (it->first == id) {
            actions.erase(it);
            return;
        }
    }
}

void RunExitActions() {
    auto& actions = Registry().actions;
    while (!actions.empty()) {
        // Moved out and removed before it is called: an action that ends the program or calls
        // RunExitActions again then finds only those still to run.
        auto action = std::move(actions.back().second);
        actions.pop_back();
        if (action) action();
    }
}

void RunTimeError(int code) {
    RunExitActions();
    // _exit flushes no stdio buffers, so it is done by hand here.
    std::fflush(stdout);
    std::fprintf(stderr, "Runtime error %d\n", code);
    std::fflush(stderr);
    _exit(code);
}

void QuitNow() {
    RunExitActions();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

void OutOfMemory() {
    if (FirstWayOut()) {
        delete[] memoryReserve;
        memoryReserve = nullptr;
        // No handler now: an allocation that fails during the exit procedure throws instead of
        // coming back here.
        std::set_new_handler(nullptr);
        RunEveryExitAction();
    }
    std::fflush(stdout);
    static constexpr char kMessage[] = "tr8: m\xC3\xA9moire insuffisante\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    _exit(1);
}

int RunGuardingMemory(const std::function<int()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    } catch (const std::system_error& error) {
        if (!OutOfResources(error)) throw;
        OutOfMemory();
    }
}

void InstallExitHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    if (::pipe(interruptPipe) == 0) {
        // Non-blocking, so a full pipe cannot hold up the signal handler; close-on-exec, so
        // programs started from here do not inherit it.
        for (const int fd : interruptPipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    struct sigaction action {};
    // The flags stay zero, without SA_RESTART, so a blocking call such as read returns with EINTR
    // instead of resuming.
    action.sa_handler = OnTerminatingSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : kTerminatingSignals) ::sigaction(sig, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    if (memoryReserve == nullptr) memoryReserve = new char[kMemoryReserve];
    std::set_new_handler(OnHeapExhausted);
    std::set_terminate(OnTerminate);
}

void EndAtOnceOnTerminatingSignals() {
    struct sigaction action {};
    action.sa_handler = EndAtOnce;
    sigemptyset(&action.sa_mask);
    // Blocks the whole group while EndAtOnce runs, so a second signal of it cannot start the
    // restores again halfway through.
    for (const int sig : kTerminatingSignals) sigaddset(&action.sa_mask, sig);
    for (const int sig : kTerminatingSignals) ::sigaction(sig, &action, nullptr);
}

bool InterruptPending() {
    return pendingSignal.load() != 0;
}

int InterruptFd() {
    return interruptPipe[0];
}

namespace {

// Ends the program for the pending signal `sig`, after the exit procedure and `lastWords`.
[[noreturn]] void EndForSignal(int sig, std::string_view lastWords) {
    RunExitActions();
    std::fflush(nullptr);
    if (!lastWords.empty()) {
        std::string line = InterruptedWords(sig);
        line += " : ";
        line += lastWords;
        line += '\n';
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    }
    if (interruptExitCode) _exit(*interruptExitCode);
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    _exit(128 + sig);
}

}  // namespace

void ExitIfInterrupted() {
    const int sig = pendingSignal.load();
    if (sig == 0 || orderlyEnds > 0) return;
    EndForSignal(sig, {});
}

OrderlyEnd::OrderlyEnd() {
    ++orderlyEnds;
}

OrderlyEnd::~OrderlyEnd() {
    if (!finished_) --orderlyEnds;
}

void OrderlyEnd::Finish(std::string_view failure) {
    if (finished_) return;
    finished_ = true;
    --orderlyEnds;
    const int sig = pendingSignal.load();
    if (sig != 0 && orderlyEnds == 0) EndForSignal(sig, failure);
}

bool OrderlyEndUnderway() {
    return orderlyEnds > 0;
}

void SetInterruptExitCode(std::optional<int> code) {
    interruptExitCode = code;
}

void AddEmergencyRestore(void (*restore)()) {
    const int count = emergencyCount.load();
    if (count >= static_cast<int>(emergencyRestores.size())) return;
    // The slot is filled before the count goes up, so a signal arriving between the two steps does
    // not call an empty slot.
    emergencyRestores[static_cast<std::size_t>(count)] = restore;
    emergencyCount.store(count + 1);
}

}  // namespace tr8::platform

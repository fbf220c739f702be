#include "platform/exit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

using namespace tr8::platform;

TEST(ExitProcedureDeathTest, RunTimeErrorRunsTheExitActionsNewestFirstThenReports) {
    EXPECT_EXIT(
        {
            AddExitAction([] { std::fputs("first set up\n", stderr); });
            const ExitActionId removed = AddExitAction([] { std::fputs("removed\n", stderr); });
            AddExitAction([] { std::fputs("last set up\n", stderr); });
            RemoveExitAction(removed);
            RunTimeError(211);
        },
        ::testing::ExitedWithCode(211), "^last set up\nfirst set up\nRuntime error 211\n$");
}

TEST(ExitProcedureDeathTest, ActionsRunOnceEvenWhenOneEndsTheProgram) {
    EXPECT_EXIT(
        {
            AddExitAction([] { std::fputs("port put back\n", stderr); });
            AddExitAction([] { RunTimeError(220); });
            RunExitActions();
        },
        ::testing::ExitedWithCode(220), "^port put back\nRuntime error 220\n$");
}

TEST(ExitProcedureDeathTest, NormalEndRunsTheActions) {
    EXPECT_EXIT(
        {
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^terminal put back\n$");
}

TEST(ExitProcedureDeathTest, TerminatingSignalRunsTheActionsAtTheNextWait) {
    EXPECT_EXIT(
        {
            InstallExitHandlers();
            SetInterruptExitCode(1);
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            std::raise(SIGTERM);
            std::fputs("still running\n", stderr);
            ExitIfInterrupted();
            std::fputs("not reached\n", stderr);
        },
        ::testing::ExitedWithCode(1), "^still running\nterminal put back\n$");
    EXPECT_EXIT(
        {
            InstallExitHandlers();
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            std::raise(SIGHUP);
            ExitIfInterrupted();
        },
        ::testing::KilledBySignal(SIGHUP), "terminal put back");
}

// Work that must end by its own steps (an exchange and its end line) is not cut short by a
// signal: the waits leave the program running until the work has finished, and the program then
// ends as the signal asks, the failure told after the exit procedure.
TEST(ExitProcedureDeathTest, ASignalDuringAnOrderlyEndWaitsForItsFinish) {
    EXPECT_EXIT(
        {
            InstallExitHandlers();
            AddExitAction([] { std::fputs("port put back\n", stderr); });
            {
                OrderlyEnd ending;
                std::raise(SIGTERM);
                ExitIfInterrupted();
                std::fputs("end line sent\n", stderr);
                ending.Finish("Echec dans la liaison");
            }
            std::fputs("not reached\n", stderr);
        },
        ::testing::KilledBySignal(SIGTERM),
        "^end line sent\nport put back\ntr8: interrompu par SIGTERM : Echec dans la liaison\n$");
    // Without a signal, Finish returns and the waits end the program again as before.
    EXPECT_EXIT(
        {
            InstallExitHandlers();
            {
                OrderlyEnd ending;
                ending.Finish("rien");
            }
            EXPECT_FALSE(OrderlyEndUnderway());
            std::raise(SIGHUP);
            ExitIfInterrupted();
            std::fputs("not reached\n", stderr);
        },
        ::testing::KilledBySignal(SIGHUP), "^$");
}

// Memory running out ends the program the same way wherever it happens: what was set up is put
// back (objects on the way out, then the exit procedure), a French line, exit code 1.
TEST(ExitProcedureDeathTest, MemoryExhaustionEndsWithAFrenchMessageAndCodeOne) {
    constexpr const char* kMessage = "tr8: m\xC3\xA9moire insuffisante\n$";
    struct PortPutBack {
        ~PortPutBack() { std::fputs("port put back\n", stderr); }
    };
    // The new-handler of the interactive tool (AddressSanitizer's allocator stops the program
    // itself on such a request).
#ifndef __SANITIZE_ADDRESS__
    EXPECT_EXIT(
        {
            InstallExitHandlers();
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            void* huge = ::operator new (std::size_t{1} << 62);
            std::fprintf(stderr, "not reached %p\n", huge);
        },
        ::testing::ExitedWithCode(1), std::string("^terminal put back\n") + kMessage);
#endif
    // A bad_alloc out of a batch command, which puts its port back as it unwinds.
    EXPECT_EXIT(
        {
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            RunGuardingMemory([]() -> int {
                PortPutBack port;
                throw std::bad_alloc();
            });
        },
        ::testing::ExitedWithCode(1),
        std::string("^port put back\nterminal put back\n") + kMessage);
    // A thread that could not be started is told the same way.
    EXPECT_EXIT(
        {
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            RunGuardingMemory([]() -> int {
                PortPutBack port;
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            });
        },
        ::testing::ExitedWithCode(1),
        std::string("^port put back\nterminal put back\n") + kMessage);
    // One that meets a function that may not throw.
    EXPECT_EXIT(
        {
            InstallExitHandlers();
            AddExitAction([] { std::fputs("terminal put back\n", stderr); });
            static void (*volatile allocate)() = [] { throw std::bad_alloc(); };
            []() noexcept { allocate(); }();
        },
        ::testing::ExitedWithCode(1), std::string("^terminal put back\n") + kMessage);
}

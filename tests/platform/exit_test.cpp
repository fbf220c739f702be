#include "platform/exit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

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

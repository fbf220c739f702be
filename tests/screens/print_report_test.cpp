#include "screens/print_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/report_text.h"
#include "support/headless_terminal.h"

using namespace tr8;
using tr8::test::HeadlessTest;

namespace {

// A printer that is not ready for the first `notReadyPolls` questions, and keeps what it gets.
class FakePrinter final : public platform::Printer {
  public:
    explicit FakePrinter(int notReadyPolls = 0) : notReadyPolls_(notReadyPolls) {}

    bool Ready() override { return ++polls > notReadyPolls_; }
    std::optional<platform::PrinterError> Print(std::string_view bytes) override {
        if (failure) return failure;
        printed.emplace_back(bytes);
        return std::nullopt;
    }

    int polls = 0;
    std::vector<std::string> printed;
    std::optional<platform::PrinterError> failure;

  private:
    int notReadyPolls_;
};

config::WorkingTables Tables() {
    config::WorkingTables tables;
    tables.model = true;
    tables.channelCount = 1;
    tables.channels[1] = {true, 4513, 125, 4503, 125, 12, 255};
    return tables;
}

}  // namespace

TEST_F(HeadlessTest, SerialNumberBoxTakesSixDigitsAndPutsTheScreenBack) {
    term.FillWithPattern();
    const auto before = term.Cells();
    // Enter before the sixth digit and a letter only beep; the sixth digit ends the question.
    term.TypeKeys("12a345{Enter}");
    term.Then([&] {
        EXPECT_EQ(term.Text(16, 6, 37), "┌───────────────────────────────────┐");
        EXPECT_EQ(term.Text(16, 7, 37), "│Numéro de série : 12345            │");
        EXPECT_EQ(term.Text(16, 8, 37), "└───────────────────────────────────┘");
        EXPECT_EQ(term.AttributeAt(17, 7), term.Attribute(7, 0));
        EXPECT_EQ(term.Row(25).find("Esc: pas de numéro de série Entrez un nombre à 6 chiffres"),
                  11u);
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_EQ(term.Bells(), 2);
    });
    term.TypeKeys("6");
    EXPECT_EQ(screens::AskSerialNumber(), "123456");
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_FALSE(term.CursorVisible());
    EXPECT_EQ(term.Cells(), before);

    term.TypeKeys("12{Esc}");
    EXPECT_EQ(screens::AskSerialNumber(), "");
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, ReadyPrinterIsUsedAtOnce) {
    const auto before = term.Cells();
    FakePrinter printer;
    EXPECT_TRUE(screens::WaitForPrinter(printer));
    EXPECT_EQ(printer.polls, 1);
    EXPECT_TRUE(term.Tones().empty());
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, NotReadyBoxStaysUpUntilThePrinterIsReady) {
    term.FillWithPattern();
    const auto before = term.Cells();
    FakePrinter printer(4);
    std::size_t tonesAtFirstWait = 0;
    term.Then([&] {
        EXPECT_EQ(term.Text(14, 6, 43), "┌─────────────────────────────────────────┐");
        EXPECT_EQ(term.Text(14, 7, 43), "│           imprimante non prête          │");
        EXPECT_EQ(term.AttributeAt(30, 7), term.Attribute(12, 15));
        EXPECT_NE(term.Row(25).find("Esc: abandon de la programmation"), std::string::npos);
        tonesAtFirstWait = term.Tones().size();
    });
    // A key other than Esc is read and ignored, an extended key whole.
    term.TypeKeys("x{F1}");
    EXPECT_TRUE(screens::WaitForPrinter(printer));
    EXPECT_EQ(printer.polls, 5);
    // The alarm sounds once, before the box opens, however long the wait.
    EXPECT_GT(tonesAtFirstWait, 0u);
    EXPECT_EQ(term.Tones().size(), tonesAtFirstWait);
    EXPECT_GE(term.NowMs(), 2 * screens::kPrinterPollMs);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

// On a PC without a parallel port the wait would never end: the box says what it waits for and
// how to print elsewhere.
TEST_F(HeadlessTest, NotReadyBoxNamesTheDestinationAndTheOptionForAnother) {
    term.FillWithPattern();
    const auto before = term.Cells();
    platform::PrinterDevice printer("/dev/tr8-no-such-printer");
    term.Then([&] {
        EXPECT_EQ(term.Text(14, 7, 43), "│           imprimante non prête          │");
        EXPECT_EQ(term.Text(14, 8, 43), "│  en attente de /dev/tr8-no-such-printer │");
        EXPECT_EQ(term.Text(14, 9, 43), "│  autre imprimante : tr8 --printer '|lp' │");
        EXPECT_EQ(term.Text(14, 10, 43), "└─────────────────────────────────────────┘");
    });
    term.TypeKeys("{Esc}");
    EXPECT_FALSE(screens::WaitForPrinter(printer));
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, EscWhileThePrinterIsNotReadyAbandons) {
    term.FillWithPattern();
    const auto before = term.Cells();
    FakePrinter printer(1000);
    term.TypeKeys("123456").TypeKeys("n").TypeKeys("{Esc}");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"),
              screens::PrintOutcome::Abandoned);
    EXPECT_TRUE(printer.printed.empty());
    EXPECT_EQ(printer.polls, 2);
    EXPECT_EQ(term.Cells(), before);
}

TEST_F(HeadlessTest, PrintReportSendsTheReportWithTheSerialNumberWhenGiven) {
    const config::WorkingTables tables = Tables();
    FakePrinter printer;
    term.TypeKeys("654321");
    EXPECT_EQ(screens::PrintReport(printer, tables, "ESSAI.TR8"), screens::PrintOutcome::Printed);
    term.TypeKeys("{Esc}");
    EXPECT_EQ(screens::PrintReport(printer, tables, "ESSAI.TR8"), screens::PrintOutcome::Printed);
    ASSERT_EQ(printer.printed.size(), 2u);
    EXPECT_EQ(printer.printed[0], report::ReportText(tables, "ESSAI.TR8", "654321"));
    EXPECT_EQ(printer.printed[1], report::ReportText(tables, "ESSAI.TR8", ""));
}

// A print queue that refuses the report (lp -d on a queue that does not exist ends with status
// 1): the printer is not ready, and the box says which command said so.
TEST_F(HeadlessTest, AFailedPrintCommandIsShownAsAPrinterNotReady) {
    term.FillWithPattern();
    const auto before = term.Cells();
    platform::PrinterDevice printer("|cat > /dev/null; exit 1");
    term.TypeKeys("{Esc}");
    term.Then([&] {
        EXPECT_NE(term.Row(7).find("│           imprimante non prête"), std::string::npos);
        EXPECT_NE(term.Row(8).find("│  |cat > /dev/null; exit 1 : code de sortie 1│"),
                  std::string::npos)
            << term.Row(8);
        EXPECT_NE(term.Row(9).find("│  autre imprimante : tr8 --printer '|lp'"), std::string::npos);
        EXPECT_NE(term.Row(25).find("Appuyez sur une touche"), std::string::npos);
    });
    term.TypeKeys("x");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"), screens::PrintOutcome::Failed);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

// What the print queue said is shown whole even when it and the command do not fit one line of
// the box: the text goes on, at word boundaries, on the next lines.
TEST_F(HeadlessTest, ALongRefusalOfThePrintCommandIsShownWhole) {
    platform::PrinterDevice printer(
        "|cat > /dev/null; echo lp: The printer or class does not exist. >&2; exit 1");
    term.TypeKeys("{Esc}");
    term.Then([&] {
        std::string shown;
        for (int row = 8; row <= 10; ++row) {
            const std::string line = term.Row(row);
            ASSERT_NE(line.find("│  "), std::string::npos) << line;
            std::string inside = line.substr(line.find("│  ") + std::string("│  ").size());
            inside = inside.substr(0, inside.rfind("│"));
            inside.erase(inside.find_last_not_of(' ') + 1);
            shown += (shown.empty() ? "" : " ") + inside.substr(inside.find_first_not_of(' '));
        }
        EXPECT_NE(shown.find(": code de sortie 1 : lp: The printer or class does not exist."),
                  std::string::npos)
            << shown;
        EXPECT_NE(term.Row(11).find("│  autre imprimante : tr8 --printer '|lp'"), std::string::npos)
            << term.Row(11);
    });
    term.TypeKeys("x");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"), screens::PrintOutcome::Failed);
    EXPECT_TRUE(term.ScriptFinished());
}

TEST_F(HeadlessTest, FailedPrintIsShownUntilAKey) {
    term.FillWithPattern();
    const auto before = term.Cells();
    FakePrinter printer;
    printer.failure =
        platform::PrinterError{"impression impossible sur /dev/lp0", "plus de papier"};
    term.TypeKeys("{Esc}");
    term.Then([&] {
        EXPECT_EQ(term.Text(5, 10, 40), "╔═══════════════════════════════ erreur ");
        EXPECT_EQ(term.Text(6, 11, 36), " impression impossible sur /dev/lp0 ");
        EXPECT_EQ(term.Text(6, 12, 16), " plus de papier ");
        EXPECT_EQ(term.AttributeAt(7, 11), term.Attribute(12, 15));
        EXPECT_NE(term.Row(25).find("Appuyez sur une touche"), std::string::npos);
    });
    term.TypeKeys("x");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"), screens::PrintOutcome::Failed);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
}

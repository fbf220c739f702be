#include "screens/print_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "report/report_text.h"
#include "support/headless_terminal.h"
#include "support/process_group.h"
#include "support/scratch_dir.h"

using namespace tr8;
using tr8::test::HeadlessTest;

namespace {

// A printer that is not ready for the first `notReadyPolls` questions, and keeps what it gets.
class FakePrinter final : public platform::Printer {
  public:
    explicit FakePrinter(int notReadyPolls = 0) : notReadyPolls_(notReadyPolls) {}

    bool Ready() override { return ++polls > notReadyPolls_; }
    std::optional<platform::PrinterError> Print(std::string_view bytes,
                                                const platform::PrintWait&) override {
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

// A real printer whose print does not wait through the screen: a command that ends by itself
// then reaches no step of the test's script before its box is up.
class WithoutKeys final : public platform::Printer {
  public:
    explicit WithoutKeys(platform::Printer& printer) : printer_(printer) {}
    bool Ready() override { return printer_.Ready(); }
    std::optional<platform::PrinterError> Print(std::string_view bytes,
                                                const platform::PrintWait&) override {
        return printer_.Print(bytes);
    }
    std::string_view Name() const override { return printer_.Name(); }

  private:
    platform::Printer& printer_;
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
    platform::PrinterDevice command("|cat > /dev/null; exit 1");
    WithoutKeys printer(command);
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
    platform::PrinterDevice command(
        "|cat > /dev/null; echo lp: The printer or class does not exist. >&2; exit 1");
    WithoutKeys printer(command);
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

namespace {

std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

}  // namespace

// Esc while a print command runs (one that never ends) ends it with all it started, and a box
// says the print was abandoned.
TEST_F(HeadlessTest, EscWhileACommandPrintsAbandonsItAndSaysSo) {
    tr8::testing::ScratchDir scratch;
    const auto pidFile = scratch.path() / "pid";
    term.FillWithPattern();
    const auto before = term.Cells();
    const std::string command = "echo $$ > '" + pidFile.string() + "'; sleep 600";
    platform::PrinterDevice printer("|" + command);
    std::vector<std::string> box;
    pid_t group = 0;
    term.TypeKeys("{Esc}");
    // While the print waits on the command: Esc once it runs.
    term.Then([&] {
        tr8::testing::Eventually(
            [&] { return (group = tr8::testing::GroupWrittenIn(pidFile)) != 0; });
    });
    term.TypeKeys("{Esc}");
    term.Then([&] {
        for (int row = 10; row <= 14; ++row) box.push_back(term.Text(5, row, 72));
        EXPECT_NE(term.Row(25).find("Appuyez sur une touche"), std::string::npos);
    });
    term.TypeKeys("x");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"),
              screens::PrintOutcome::Abandoned);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
    ASSERT_EQ(box.size(), 5u);
    // No "erreur" in the frame: the user chose to stop.
    EXPECT_EQ(box[0], "╔" + Repeated("═", 70) + "╗");
    EXPECT_TRUE(box[1].starts_with("║ impression abandonnée ")) << box[1];
    EXPECT_TRUE(box[2].starts_with("║ |" + command + " : commande arrêtée ")) << box[2];
    EXPECT_TRUE(box[2].ends_with(" ║")) << box[2];
    EXPECT_EQ(box[3], "╚" + Repeated("═", 70) + "╝");
    ASSERT_GT(group, 0);
    EXPECT_TRUE(tr8::testing::GroupEnds(group));
}

// A command still running after it was given the whole report (nc without -N) is a printer that
// is not ready, and the box names it.
TEST_F(HeadlessTest, ACommandThatDoesNotEndGetsTheNotReadyBoxNamingIt) {
    term.FillWithPattern();
    const auto before = term.Cells();
    platform::PrinterDevice command("|cat > /dev/null; sleep 600");
    command.SetStallLimit(300);
    WithoutKeys printer(command);
    std::vector<std::string> box;
    term.TypeKeys("{Esc}");
    term.Then([&] {
        for (int row = 7; row <= 11; ++row) box.push_back(term.Row(row));
    });
    term.TypeKeys("x");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"), screens::PrintOutcome::Failed);
    EXPECT_TRUE(term.ScriptFinished());
    EXPECT_EQ(term.Cells(), before);
    ASSERT_EQ(box.size(), 5u);
    EXPECT_NE(box[0].find("│           imprimante non prête"), std::string::npos) << box[0];
    EXPECT_NE(box[1].find("│  |cat > /dev/null; sleep 600 : toujours en cours 300 ms après la"),
              std::string::npos)
        << box[1];
    EXPECT_NE(box[2].find("│  fin du rapport : commande arrêtée"), std::string::npos) << box[2];
    EXPECT_NE(box[3].find("│  autre imprimante : tr8 --printer '|lp'"), std::string::npos)
        << box[3];
}

// A path longer than the box goes on, inside the frame, on the next lines.
TEST_F(HeadlessTest, APrintErrorBoxWrapsALongPathInsideIt) {
    term.FillWithPattern();
    const auto before = term.Cells();
    const std::string path = "/home/technicien/atelier/rapports-des-radios-programmees/" +
                             Repeated("sous-dossier/", 4) + "papier.txt";
    FakePrinter printer;
    printer.failure = platform::PrinterError{"impression impossible sur " + path, "disque plein"};
    std::vector<std::string> rows;
    term.TypeKeys("{Esc}");
    term.Then([&] {
        for (int row = 10; row <= 15; ++row) rows.push_back(term.Text(5, row, 72));
    });
    term.TypeKeys("x");
    EXPECT_EQ(screens::PrintReport(printer, Tables(), "ESSAI.TR8"), screens::PrintOutcome::Failed);
    EXPECT_EQ(term.Cells(), before);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[0].starts_with("╔") && rows[0].ends_with("╗")) << rows[0];
    EXPECT_NE(rows[0].find(" erreur "), std::string::npos) << rows[0];
    std::string shown;
    for (int i = 1; i <= 3; ++i) {
        const std::string& row = rows[static_cast<std::size_t>(i)];
        ASSERT_TRUE(row.starts_with("║ ") && row.ends_with(" ║")) << row;
        std::string inside =
            row.substr(std::string("║ ").size(), row.size() - 2 * std::string("║ ").size());
        inside.erase(inside.find_last_not_of(' ') + 1);
        shown += inside + "\n";
    }
    EXPECT_EQ(shown,
              "impression impossible sur\n" + path.substr(0, 68) + "\n" + path.substr(68) + "\n");
    EXPECT_TRUE(rows[4].starts_with("║ disque plein ")) << rows[4];
    EXPECT_TRUE(rows[5].starts_with("╚") && rows[5].ends_with("╝")) << rows[5];
}

// A named pipe nobody reads cannot take the report: the printer is not ready, as a printer that
// is switched off, until a reader comes or the user gives up.
TEST_F(HeadlessTest, APipeNobodyReadsGivesTheNotReadyBox) {
    tr8::testing::ScratchDir scratch;
    const std::string fifo = (scratch.path() / "tube").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    term.FillWithPattern();
    const auto before = term.Cells();
    platform::PrinterDevice printer(fifo);
    std::string waiting;
    term.Then([&] {
        EXPECT_NE(term.Row(7).find("│           imprimante non prête"), std::string::npos)
            << term.Row(7);
        for (int row = 8; row <= 10; ++row) waiting += term.Row(row);
    });
    term.TypeKeys("{Esc}");
    EXPECT_FALSE(screens::WaitForPrinter(printer));
    EXPECT_EQ(term.Cells(), before);
    EXPECT_NE(waiting.find("en attente de"), std::string::npos) << waiting;
    EXPECT_NE(waiting.find("tube"), std::string::npos) << waiting;
}

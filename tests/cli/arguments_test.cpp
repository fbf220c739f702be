/*
 * Checks how the words of a command line become a command, its arguments and the global options,
 * and what the user reads when they do not. Some tests call the parser directly and look at the
 * result or the error; others run a whole command through InvokeCommand and look at its exit code
 * and text. Several walk the table returned by Commands(), so a command added there is tested at
 * once. The French messages are compared letter for letter, so rewording one means changing it
 * here too.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/text_layout.h"
#include "support/command_run.h"
#include "support/scratch_dir.h"

namespace tr8::cli {
namespace {

using tr8::testing::InvokeCommand;

config::Expected<CommandLine, UsageProblem> Parse(std::vector<std::string> args) {
    return ParseCommandLine(args);
}

// The words that name a command on the command line.
std::vector<std::string> Words(const Command& command) {
    // The name is split at its blanks: for "channels export" the first pass stores "channels" and
    // erases nine characters, then no blank is found and "export" is stored after the loop.
    std::vector<std::string> words;
    std::string name(command.name);
    for (std::size_t space; (space = name.find(' ')) != std::string::npos;) {
        words.push_back(name.substr(0, space));
        name.erase(0, space + 1);
    }
    words.push_back(name);
    return words;
}

TEST(CommandLine, GlobalOptionsBeforeAndAfterTheCommand) {
    const auto line = Parse({"--com1", "/dev/ttyUSB0", "--printer=|lp", "check", "--com2=/dev/x",
                             "F.TR8", "--timeout", "30", "--drive-a", "/mnt/a", "--drive-b=b"});
    ASSERT_TRUE(line) << line.error().message;
    ASSERT_NE(line->command, nullptr);
    EXPECT_EQ(line->command->name, "check");
    EXPECT_EQ(line->arguments.positionals, std::vector<std::string>{"F.TR8"});
    EXPECT_EQ(line->options.com1, "/dev/ttyUSB0");
    EXPECT_EQ(line->options.com2, "/dev/x");
    EXPECT_EQ(line->options.printer, "|lp");
    EXPECT_EQ(line->options.driveA, std::filesystem::path("/mnt/a"));
    EXPECT_EQ(line->options.driveB, std::filesystem::path("b"));
    EXPECT_EQ(line->options.timeoutSeconds, 30);

    // An empty command line is no error: the command is null, the timeout has its default of 10
    // and an option not given stays empty.
    const auto none = Parse({});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->command, nullptr);
    EXPECT_EQ(none->options.timeoutSeconds, 10);
    EXPECT_FALSE(none->options.com1);

    const auto flags = Parse({"--help", "--version"});
    ASSERT_TRUE(flags);
    EXPECT_TRUE(flags->options.help);
    EXPECT_TRUE(flags->options.version);
}

TEST(CommandLine, TheCommandGetsTypedValuesOfItsOwnOptions) {
    // The file name stands between the options: --wait must take the 7 and leave F.TR8 as a
    // positional.
    const auto program =
        Parse({"program", "--wait", "7", "F.TR8", "--repeat", "--port=/dev/ttyUSB1"});
    ASSERT_TRUE(program) << program.error().message;
    EXPECT_EQ(program->arguments.positionals, std::vector<std::string>{"F.TR8"});
    EXPECT_EQ(program->arguments.Number("--wait"), 7);
    EXPECT_TRUE(program->arguments.Flag("--repeat"));
    EXPECT_EQ(program->arguments.Text("--port"), "/dev/ttyUSB1");

    const auto read = Parse({"read", "OUT.TR8"});
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->arguments.Number("--wait"));
    EXPECT_FALSE(read->arguments.Text("--port"));

    // After "--" every word is an argument, "-" always is one.
    const auto ended = Parse({"report", "--serial=123456", "--cp437", "--", "-x.TR8"});
    ASSERT_TRUE(ended) << ended.error().message;
    EXPECT_EQ(ended->arguments.positionals, std::vector<std::string>{"-x.TR8"});
    EXPECT_EQ(ended->arguments.Text("--serial"), "123456");
    EXPECT_TRUE(ended->arguments.Flag("--cp437"));
    const auto dash = Parse({"check", "-"});
    ASSERT_TRUE(dash);
    EXPECT_EQ(dash->arguments.positionals, std::vector<std::string>{"-"});

    // A command's option before the command's name is not yet known.
    EXPECT_EQ(Parse({"--port", "/dev/x", "read", "F"}).error().message, "option inconnue : --port");
    // "--" before the command ends the options; the next word must still name a command.
    EXPECT_EQ(Parse({"--", "--odd"}).error().message, "commande inconnue : --odd");
}

// One mistake, one message, whichever command it is made in.
TEST(CommandLine, TheSameMistakeGetsTheSameMessageInEveryCommand) {
    for (const Command& command : Commands()) {
        std::vector<std::string> complete = Words(command);
        for (std::size_t i = 0; i < command.positionals.size(); ++i)
            complete.push_back("F" + std::to_string(i));
        // The complete line must parse first, so that each failure below is due to the words added
        // to it.
        ASSERT_TRUE(Parse(complete)) << command.name;

        struct Case {
            std::vector<std::string> extra;
            std::string message;
        };
        // Each set of words goes after a complete command, so EXTRA is one argument too many and a
        // final --com1 has no word left to take. An equals sign with nothing after it counts as
        // the same mistake.
        const std::vector<Case> cases = {
            {{"--bogus"}, "option inconnue : --bogus"},
            {{"-x"}, "option inconnue : -x"},
            {{"--bogus=1"}, "option inconnue : --bogus=1"},
            {{"EXTRA"}, "argument en trop : EXTRA"},
            {{"--com1"}, "--com1 demande un périphérique"},
            {{"--com1="}, "--com1 demande un périphérique"},
            {{"--com1", "a", "--com1=b"}, "--com1 est donné deux fois"},
            {{"--timeout", "0"}, "--timeout demande un nombre de secondes entre 1 et 3600 : « 0 »"},
            {{"--version=yes"}, "--version ne prend pas de valeur"},
        };
        for (const Case& c : cases) {
            std::vector<std::string> args = complete;
            args.insert(args.end(), c.extra.begin(), c.extra.end());
            const auto line = Parse(args);
            ASSERT_FALSE(line) << command.name << ' ' << c.extra.front();
            EXPECT_EQ(line.error().message, c.message) << command.name;
            // This compares addresses: the error must point at the table's own entry, not at a
            // copy.
            EXPECT_EQ(line.error().command, &command);
        }
        if (!command.positionals.empty()) {
            std::vector<std::string> shortOne = complete;
            // With the last file name gone, the message must name the last positional, even when
            // an earlier one was given.
            shortOne.pop_back();
            EXPECT_EQ(Parse(shortOne).error().message,
                      "il manque un fichier : " + std::string(command.positionals.back().name));
        }
    }
}

TEST(CommandLine, OptionsOfTheCommandsFollowTheSameRules) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The numbers 0 and 3601 lie on either side of the range 1 to 3600, and 5s shows that digits
    // followed by a letter are refused. Repeats are caught in mixed spellings and with other
    // options between them. An option of another command is as unknown as an invented one: program
    // takes --repeat, read does not.
    const std::vector<Case> cases = {
        {{"program", "F", "--port"}, "--port demande un périphérique"},
        {{"read", "F", "--port="}, "--port demande un périphérique"},
        {{"read", "F", "--port", "a", "--port", "b"}, "--port est donné deux fois"},
        {{"program", "F", "--wait", "3", "--port", "a", "--wait", "4"},
         "--wait est donné deux fois"},
        {{"--all-ports"}, "option inconnue : --all-ports"},
        {{"read", "F", "--all-ports"}, "option inconnue : --all-ports"},
        {{"verify", "F", "--wait=3", "--wait=4"}, "--wait est donné deux fois"},
        {{"report", "F", "--serial", "123456", "--serial=654321"}, "--serial est donné deux fois"},
        {{"channels", "export", "F", "--sep", ";", "--sep", ","}, "--sep est donné deux fois"},
        {{"read", "F", "--wait", "0"},
         "--wait demande un nombre de secondes entre 1 et 3600 : « 0 »"},
        {{"read", "F", "--wait", "3601"},
         "--wait demande un nombre de secondes entre 1 et 3600 : « 3601 »"},
        {{"program", "F", "--wait=5s"},
         "--wait demande un nombre de secondes entre 1 et 3600 : « 5s »"},
        {{"report", "F", "--serial"}, "--serial demande un numéro de série"},
        {{"report", "F", "--serial", "12345"},
         "le numéro de série doit avoir exactement 6 chiffres : « 12345 »"},
        {{"channels", "export", "F", "--sep", "\t"}, "--sep demande « , » ou « ; » : « \t »"},
        {{"program", "F", "--repeat=yes"}, "--repeat ne prend pas de valeur"},
        {{"read", "F", "--repeat"}, "option inconnue : --repeat"},
        {{"--drive-b", "/mnt/b"}, "--drive-b demande aussi --drive-a (pas de lecteur B: sans A:)"},
        {{"--timeout", "ten"}, "--timeout demande un nombre de secondes entre 1 et 3600 : « ten »"},
        {{"frobnicate"}, "commande inconnue : frobnicate"},
        {{"channels", "frobnicate"},
         "sous-commande inconnue : channels frobnicate (sous-commandes : export, import)"},
    };
    for (const Case& c : cases) {
        const auto line = Parse(c.args);
        ASSERT_FALSE(line) << c.message;
        EXPECT_EQ(line.error().message, c.message);
    }
    // A flag given twice is the same flag.
    EXPECT_TRUE(Parse({"program", "F", "--repeat", "--repeat"}));
}

TEST(CommandLine, ProgramAndVerifyTakeAPortOverAndOverInTheOrderGiven) {
    for (const std::string command : {"program", "verify"}) {
        // The ports, in both spellings and with a flag between them, must come back in the order
        // typed. The repeated /dev/ttyUSB1 stays twice in the list, whereas read refuses a second
        // --port.
        const auto line = Parse({command, "F", "--port", "/dev/ttyUSB1", "--port=/dev/ttyUSB0",
                                 "--all-ports", "--port", "/dev/ttyUSB1"});
        ASSERT_TRUE(line) << line.error().message;
        EXPECT_EQ(line->arguments.Texts("--port"),
                  (std::vector<std::string>{"/dev/ttyUSB1", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
        EXPECT_EQ(line->arguments.Text("--port"), "/dev/ttyUSB1");
        EXPECT_TRUE(line->arguments.Flag("--all-ports"));
    }
}

TEST(CommandLine, UsageErrorsNameTheCommandOrPointToTheHelp) {
    const auto inCommand = InvokeCommand({"dump", "F.TR8", "--bogus"});
    EXPECT_EQ(inCommand.code, 2);
    EXPECT_EQ(inCommand.err,
              "tr8: option inconnue : --bogus\nusage : tr8 [OPTIONS] dump FICHIER\n");
    // The option is a global one, yet the mistake comes after the command's name, so the usage
    // shown is that of program.
    const auto global = InvokeCommand({"program", "F.TR8", "--timeout", "0"});
    EXPECT_EQ(global.code, 2);
    // The whole usage of program is spelled out, so a new option or a change of order alters this
    // text.
    EXPECT_EQ(global.err,
              "tr8: --timeout demande un nombre de secondes entre 1 et 3600 : « 0 »\n"
              "usage : tr8 [OPTIONS] program FICHIER [--port APPAREIL]... [--all-ports]\n"
              "                              [--wait SECONDES] [--repeat] [--read-first]\n"
              "                              [--keep-radio-words] [--force]\n"
              "                              [--backup-dir DOSSIER] [--ask-serial] [--confirm]\n"
              "                              [--log FICHIER.csv] [--sep CAR] [--reports REP]\n");
    // The unknown command wins over --help: the result is an error that points to the general
    // help.
    const auto unknown = InvokeCommand({"frobnicate", "--help"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err, "tr8: commande inconnue : frobnicate\nEssayez « tr8 --help ».\n");
    EXPECT_EQ(unknown.out, "");
}

// Every help, the program's, a group's and each command's, is read on a terminal of 80 columns
// (a character is a column), and says all it has to say: the words laid out in lines are the
// words of the table.
TEST(CommandLine, EveryHelpFitsEightyColumns) {
    std::vector<std::vector<std::string>> helps = {{"--help"}, {"channels", "--help"}};
    for (const Command& command : Commands()) {
        helps.push_back(Words(command));
        helps.back().push_back("--help");
    }
    for (const auto& args : helps) {
        const auto help = InvokeCommand(args);
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(help.code, 0);
        std::size_t start = 0;
        // For two lines of two letters the line feeds are at 2 and 5, so start goes 0, 3, 6 and
        // the loop ends at the size. A last line without its feed makes find return npos and stops
        // the test.
        while (start < help.out.size()) {
            const std::size_t end = help.out.find('\n', start);
            ASSERT_NE(end, std::string::npos) << "the help ends without a line feed";
            const std::string line = help.out.substr(start, end - start);
            // Columns are compared rather than bytes, because an accented letter takes more than
            // one byte in UTF-8 but one column on the screen.
            EXPECT_LE(Columns(line), kTerminalColumns) << line;
            start = end + 1;
        }
    }
    // Laid out anew, a long summary keeps every word.
    const Command& verify = *FindCommand("verify");
    // Each laid-out line ends in a line feed. Turned into blanks, these join the lines again and
    // leave one blank at the end, which the comparison adds to the summary.
    std::string joined = WrappedText(verify.summary, "", "");
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined, std::string(verify.summary) + " ");
}

// Laid out in lines, French punctuation stays with its word: no line starts with a closing
// guillemet, a colon or a semicolon, none ends with an opening guillemet.
TEST(CommandLine, LinesNeverPartPunctuationFromItsWord) {
    // Each indent puts the line's limit at a delicate place. The first text is 57 characters long
    // up to "ports" and 60 with the closing guillemet and comma; indents of 21 and 22 leave 59 and
    // 58 of the 80 columns, so breaking at the last blank that fits would start a line with the
    // guillemet. In the third and fourth, 62 columns hold "suite" (61) but not the mark after it
    // (63). In the last, 64 hold the opening guillemet (61) but not the word behind it (65).
    const struct {
        std::string_view text;
        std::size_t indent;
    } cases[] = {
        {"une radio sur chaque port série USB que liste « tr8 ports », à la fois", 21},
        {"une radio sur chaque port série USB que liste « tr8 ports », à la fois", 22},
        {"le premier port série USB que la commande liste tout de suite : le COM 1", 18},
        {"le premier port série USB que la commande liste tout de suite ; le COM 1", 18},
        {"le premier port série USB que la commande liste tout à fait « tr8 ports »", 16},
    };
    for (const auto& c : cases) {
        const std::string indent(c.indent, ' ');
        const std::string text = WrappedText(c.text, indent, indent);
        SCOPED_TRACE(text);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // The indent is cut off so that the tests below see the line's first word; WrappedText
            // was given the same indent for the first line and the following ones.
            const std::string_view shown = std::string_view(line).substr(c.indent);
            for (const std::string_view mark : {"»", ":", ";"})
                EXPECT_FALSE(shown.starts_with(mark));
            EXPECT_FALSE(shown.ends_with("«"));
            EXPECT_LE(Columns(line), kTerminalColumns);
        }
        // Every word is kept, in its order.
        const auto words = [](std::string_view t) {
            std::istringstream in{std::string(t)};
            std::vector<std::string> all;
            for (std::string w; in >> w;) all.push_back(w);
            return all;
        };
        EXPECT_EQ(words(text), words(c.text));
    }
}

// The print commands the help gives as examples are those the manual, the README and the F1
// help explain.
TEST(CommandLine, ThePrinterExamplesOfTheHelpAreThoseOfTheManuals) {
    const std::string help = InvokeCommand({"--help"}).out;
    // The text of one option is cut out, from its own name up to the next option's. If its name
    // were not in the help, substr would throw.
    const std::string option = help.substr(help.find("--printer DEST"));
    const std::string said = option.substr(0, option.find("--printer-cp437"));
    std::string flat;
    std::istringstream words(said);
    // Joining the words with single blanks makes an example whole again when the help breaks it
    // over two lines.
    for (std::string w; words >> w;) flat += (flat.empty() ? "" : " ") + w;
    const std::size_t open = flat.find("(|lp");
    ASSERT_NE(open, std::string::npos) << flat;
    // Takes what stands between the brackets: "(|lp, |lp -d x)" would give "|lp, |lp -d x". The
    // loop below splits that at the commas and strips the blank in front.
    const std::string examples = flat.substr(open + 1, flat.find(')', open) - open - 1);
    const std::string manual = testing::ReadBytes(std::string(TR8_SOURCE_DIR) + "/docs/tr8.1");
    const std::string readme = testing::ReadBytes(std::string(TR8_SOURCE_DIR) + "/README.md");
    const std::string f1 =
        testing::ReadBytes(std::string(TR8_SOURCE_DIR) + "/src/help/tr8aide.txt");
    std::istringstream each(examples);
    for (std::string example; std::getline(each, example, ',');) {
        example.erase(0, example.find_first_not_of(' '));
        SCOPED_TRACE(example);
        std::string inManual;  // the manual writes each hyphen as \-
        // The first character, the bar of "|lp", is left out for the manual: "|lp -d x" would be
        // searched for as "lp \-d x".
        for (const char c : example.substr(1))
            inManual += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(inManual), std::string::npos);
        // In the README a backslash stands before the bar; in the F1 text the example is in single
        // quotes.
        EXPECT_NE(readme.find("\\" + example), std::string::npos);
        EXPECT_NE(f1.find("'" + example + "'"), std::string::npos);
    }
}

TEST(CommandLine, DashHIsHelpAndEveryCommandHelpComesFromItsTable) {
    EXPECT_EQ(InvokeCommand({"-h"}).out, InvokeCommand({"--help"}).out);
    EXPECT_EQ(InvokeCommand({"channels", "-h"}).out, InvokeCommand({"channels", "--help"}).out);
    for (const Command& command : Commands()) {
        std::vector<std::string> args = Words(command);
        args.push_back("-h");
        const auto shortHelp = InvokeCommand(args);
        args.back() = "--help";
        const auto help = InvokeCommand(args);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(shortHelp.out, help.out);
        EXPECT_TRUE(
            help.out.starts_with(UsageLine(command) + "\n" + WrappedText(command.summary, "", "")))
            << help.out;
        // The line feed and two blanks tie the match to the start of a line, so a mention in the
        // middle of a description does not count.
        for (const OptionSpec& option : command.options)
            EXPECT_NE(help.out.find("\n  " + std::string(option.name)), std::string::npos)
                << command.name << ' ' << option.name;
        for (const PositionalSpec& positional : command.positionals) {
            const std::string dash = "« - » pour " + std::string(positional.name);
            // Two truth values are compared, so the test fails when the help leaves out the dash
            // for a positional that needs it, and also when it mentions one for a positional
            // marked Dash::Name.
            EXPECT_EQ(help.out.find(dash) != std::string::npos, positional.dash != Dash::Name)
                << command.name << ' ' << positional.name;
        }
        EXPECT_NE(help.out.find(WrappedText(command.example, "exemple : ", "    ")),
                  std::string::npos);
    }
    const auto program = InvokeCommand({"program", "--help"}).out;
    // Here the layout itself is spelled out: --port is the first option listed, and descriptions
    // begin after 22 characters, 2 + 15 + 5 for "--port APPAREIL" and 2 + 8 + 12 for "--repeat".
    EXPECT_NE(program.find("\nOptions :\n"
                           "  --port APPAREIL     périphérique série de la radio"),
              std::string::npos)
        << program;
    EXPECT_NE(program.find("\n  --repeat            programme une radio après l'autre"),
              std::string::npos)
        << program;
}

}  // namespace
}  // namespace tr8::cli

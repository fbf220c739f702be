/*
 * Pins the exact text of a progress board for several serial ports: first the pure layout by
 * RenderBoard, then PortBoard in the two modes chosen by whether it is given a terminal stream.
 * With a terminal, changes wait for a Draw call that carries the time in milliseconds, and a
 * message erases the board before it is written. With a null terminal, each new state goes
 * straight to the event stream.
 */
#include "cli/port_board.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/tty.h"

namespace tr8::cli {
namespace {

TEST(PortBoard, ALinePerPortWithItsBarShareAndState) {
    const std::vector<PortLine> ports = {
        {"/dev/ttyUSB0", 79, 158, "programmation"},
        {"/dev/pts/3", 0, 0, "attente de la radio"},
        {"/dev/ttyUSB10", 158, 158, "programmée"},
        {"/dev/é", 300, 158, ""},  // more than the total: a full bar
    };
    // With ten cells, 79 of 158 fills five. A total of 0 gives an empty bar and blanks for the
    // share, so the states stay aligned. Names are padded by columns, not bytes: "é" takes two
    // bytes but one column.
    EXPECT_EQ(RenderBoard(ports, 10), (std::vector<std::string>{
                                          "/dev/ttyUSB0  [#####.....]  50 %  programmation",
                                          "/dev/pts/3    [..........]        attente de la radio",
                                          "/dev/ttyUSB10 [##########] 100 %  programmée",
                                          "/dev/é        [##########] 100 %",
                                      }));
}

TEST(PortBoard, OnATerminalItIsRedrawnInPlaceAtMostTenTimesASecond) {
    std::ostringstream terminal;
    std::ostringstream out;
    std::ostringstream events;
    PortBoard board({"A", "B"}, &terminal, out, events);
    board.State(0, "programmation");
    board.Draw(1000);
    // No newline ends the board, so the cursor stays on its second line and erasing it later goes
    // up just one line.
    EXPECT_EQ(terminal.str(),
              "A [....................]        programmation\nB [....................]");
    terminal.str("");
    board.Progress(0, 79, 158);
    board.Draw(1050);  // too soon
    EXPECT_EQ(terminal.str(), "");
    // Exactly 100 ms after the first drawing is enough; the refused call at 1050 did not restart
    // the wait.
    board.Draw(1100);
    EXPECT_EQ(terminal.str(), platform::ClearLinesAbove(1) +
                                  "A [##########..........]  50 %  programmation\n"
                                  "B [....................]");
    terminal.str("");
    board.Draw(1300);  // nothing changed
    EXPECT_EQ(terminal.str(), "");

    // A message takes the board's place; the board comes back under it at the next drawing.
    board.Message(false, "tr8: B : pas de réponse");
    EXPECT_EQ(terminal.str(), platform::ClearLinesAbove(1));
    EXPECT_EQ(events.str(), "tr8: B : pas de réponse\n");
    board.Message(true, "B : échec");
    // Still a single erasure: the first message already removed the board, and a second one would
    // eat the lines above it.
    EXPECT_EQ(terminal.str(), platform::ClearLinesAbove(1));
    EXPECT_EQ(out.str(), "B : échec\n");
    // Passing true closes the board, with a final newline so that later output starts on its own
    // line.
    board.Draw(1310, true);
    EXPECT_EQ(terminal.str(), platform::ClearLinesAbove(1) +
                                  "A [##########..........]  50 %  programmation\n"
                                  "B [....................]\n");
    // Once closed, nothing more is drawn.
    terminal.str("");
    board.State(1, "échec");
    board.Draw(5000, true);
    EXPECT_EQ(terminal.str(), "");
    // Nothing went to the event lines but the message.
    EXPECT_EQ(events.str(), "tr8: B : pas de réponse\n");
}

TEST(PortBoard, ElsewhereEachChangeOfStateIsOnePlainLine) {
    std::ostringstream out;
    std::ostringstream events;
    PortBoard board({"/dev/ttyUSB0", "/dev/ttyUSB1"}, nullptr, out, events);
    board.State(0, "attente de la radio");
    board.State(1, "attente de la radio");
    board.State(0, "programmation");
    // Progress alone writes no event line, otherwise this loop would add 158 of them.
    for (std::size_t done = 1; done <= 158; ++done) board.Progress(0, done, 158);
    board.State(0, "programmation");  // no change
    board.State(0, "programmée", false);
    board.Draw(0, true);
    EXPECT_EQ(events.str(),
              "/dev/ttyUSB0 : attente de la radio\n"
              "/dev/ttyUSB1 : attente de la radio\n"
              "/dev/ttyUSB0 : programmation\n"
              "/dev/ttyUSB0 : programmée\n");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace tr8::cli

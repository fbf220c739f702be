#include "ui/list.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/headless_terminal.h"

namespace tr8::ui {
namespace {

// Items are owned by the test, as a menu owns its item texts.
class ListTest : public ::testing::Test {
  protected:
    std::array<std::string, 4> texts{"un", "deux", "trois", "quatre"};
    List list;

    // Fills the list with the first n texts in order, the way a menu does: from the last text to
    // the first, each inserted before the one put in just before it.
    void Fill(std::size_t n) {
        for (std::size_t i = n; i > 0; --i) list.Insert(&texts[i - 1]);
    }

    std::vector<std::string> Items() {
        std::vector<std::string> items;
        for (std::size_t i = 1; i <= list.Count(); ++i) items.emplace_back(list.TextAt(i));
        return items;
    }
};

TEST_F(ListTest, EmptyListIsTheEndNodeAlone) {
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.CurrentText(), "");
    EXPECT_EQ(list.CurrentData(), nullptr);
    list.Next();
    list.Prev();
    list.Delete();
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.Count(), 0u);
}

TEST_F(ListTest, InsertGoesBeforeTheCurrentNodeAndBecomesCurrent) {
    Fill(3);
    EXPECT_EQ(Items(), (std::vector<std::string>{"un", "deux", "trois"}));
    EXPECT_EQ(list.CurrentText(), "un");

    // Before a middle item, and then at the end node: the list grows in the right places.
    list.Next();
    list.Insert(&texts[3]);
    EXPECT_EQ(list.CurrentText(), "quatre");
    EXPECT_EQ(Items(), (std::vector<std::string>{"un", "quatre", "deux", "trois"}));
    list.Prev();
    EXPECT_EQ(list.CurrentText(), "un");
    while (!list.AtEnd()) list.Next();
    list.Insert(&texts[0]);
    EXPECT_EQ(Items(), (std::vector<std::string>{"un", "quatre", "deux", "trois", "un"}));
    list.First();
    EXPECT_EQ(list.CurrentText(), "un");
}

TEST_F(ListTest, NextStopsOnTheEndNodeAndPrevOnTheHead) {
    Fill(2);
    list.Prev();
    EXPECT_EQ(list.CurrentText(), "un");
    list.Next();
    list.Next();
    list.Next();
    EXPECT_TRUE(list.AtEnd());
    EXPECT_EQ(list.CurrentText(), "");
    list.Prev();
    EXPECT_EQ(list.CurrentText(), "deux");
}

TEST_F(ListTest, ItemTextsAreSeenLiveNotCopied) {
    Fill(2);
    texts[1] = "changé";
    EXPECT_EQ(list.TextAt(2), "changé");
}

TEST_F(ListTest, GoToAnswersAndPositions) {
    struct Case {
        std::size_t items;
        std::size_t n;
        bool ok;
        const char* current;  // after the call; the start position is item 2 when there is one
    };
    const Case cases[] = {
        {0, 0, true, ""},      {0, 5, true, ""},      {3, 0, true, "un"},
        {3, 2, true, "trois"}, {3, 3, false, "deux"}, {3, 10, false, "deux"},
    };
    for (const Case& c : cases) {
        List fresh;
        for (std::size_t i = c.items; i > 0; --i) fresh.Insert(&texts[i - 1]);
        fresh.Next();
        EXPECT_EQ(fresh.GoTo(c.n), c.ok) << c.items << " items, GoTo " << c.n;
        EXPECT_EQ(fresh.CurrentText(), c.current) << c.items << " items, GoTo " << c.n;
    }
}

TEST_F(ListTest, DeleteRemovesTheCurrentNodeAndMovesToTheNext) {
    Fill(4);
    list.Delete();  // the head
    EXPECT_EQ(list.CurrentText(), "deux");
    list.Prev();  // "deux" is now the head: nothing before it
    EXPECT_EQ(list.CurrentText(), "deux");
    list.Next();
    list.Delete();  // a middle item
    EXPECT_EQ(list.CurrentText(), "quatre");
    list.Prev();
    EXPECT_EQ(list.CurrentText(), "deux");
    EXPECT_EQ(Items(), (std::vector<std::string>{"deux", "quatre"}));

    list.GoTo(1);
    list.Delete();  // the last item; the position lands on the end node, which stays
    EXPECT_TRUE(list.AtEnd());
    list.Delete();
    EXPECT_EQ(Items(), (std::vector<std::string>{"deux"}));
    list.First();
    list.Delete();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.AtEnd());
}

TEST_F(ListTest, CountAndTextAtKeepThePosition) {
    Fill(3);
    list.Next();
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.TextAt(3), "trois");
    EXPECT_EQ(list.TextAt(1), "un");
    EXPECT_EQ(list.CurrentText(), "deux");
}

TEST_F(ListTest, TextAtOnAnEmptyListIsTheEmptyText) {
    EXPECT_EQ(list.TextAt(1), "");
}

TEST_F(ListTest, DoneReleasesEverythingAndTheListCanStartAgain) {
    Fill(3);
    list.Done();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.CurrentText(), "");
    EXPECT_TRUE(list.GoTo(0));
    list.Done();  // a second Done has nothing left to release
    list.Insert(&texts[2]);
    EXPECT_EQ(Items(), (std::vector<std::string>{"trois"}));
    list.Init();
    EXPECT_EQ(list.Count(), 0u);
    list.Insert(&texts[0]);
    EXPECT_EQ(Items(), (std::vector<std::string>{"un"}));
}

TEST_F(ListTest, PrintWritesOneItemALineAndKeepsThePosition) {
    test::HeadlessTerminal term;
    Fill(3);
    list.Next();
    list.Print();
    EXPECT_EQ(term.Text(1, 1, 6), "un    ");
    EXPECT_EQ(term.Text(1, 2, 6), "deux  ");
    EXPECT_EQ(term.Text(1, 3, 6), "trois ");
    EXPECT_EQ(term.CursorRow(), 4);
    EXPECT_EQ(term.CursorColumn(), 1);
    EXPECT_EQ(list.CurrentText(), "deux");
}

using ListDeathTest = ListTest;

TEST_F(ListDeathTest, TextAtOutsideTheListIsRunTimeError220) {
    Fill(2);
    EXPECT_EXIT(list.TextAt(3), ::testing::ExitedWithCode(220), "Runtime error 220");
    EXPECT_EXIT(list.TextAt(0), ::testing::ExitedWithCode(220), "Runtime error 220");
}

}  // namespace
}  // namespace tr8::ui

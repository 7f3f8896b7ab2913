// The type-ahead entry's rules without a screen: which carets start the pause timer, what the
// expired timer does with an open popup, where the popup goes, and how a name is inserted.
#include <gtest/gtest.h>

#include <string>

#include "ide/notationbrowser/notationcandidates.h"
#include "ide/notationbrowser/typeahead.h"

namespace {

TEST(TypeAhead, CaretsThatStartTheTimer)
{
    struct Case {
        const char* text;
        int caret, selection, mode, delay;
        bool starts;
    };
    const Case cases[] = {
        {"$cl", 3, 0, 1, 1000, true},       // at the end
        {"$cl+1", 3, 0, 1, 1000, true},     // end of a word before a separator
        {"$class", 3, 0, 1, 1000, false},   // inside a word
        {"a+ b", 2, 0, 1, 1000, false},     // after a separator
        {"$cl", 0, 0, 1, 1000, false},      // at the start
        {"$cl", 3, 2, 1, 1000, false},      // with a selection
        {"$cl", 3, 0, 16, 1000, false},     // no type-ahead
        {"$cl", 3, 0, 1, 0, false},         // no delay
        {"[$cl", 4, 0, 0, 1000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NHstartTimer(c.text, c.caret, c.selection, c.mode, c.delay), c.starts)
            << c.text << " caret " << c.caret;
    EXPECT_EQ(NHtypingDelay(1000, false), 1000);
    EXPECT_EQ(NHtypingDelay(1000, true), 100);
}

TEST(TypeAhead, TimerNarrowsTheOpenPopupOrRebuilds)
{
    nhpopuplist list;
    list.NHaddName("$cinst");
    list.NHaddName("$class");
    list.NHaddName("$clib");
    const std::string built = "$c";

    NHtimerResult r = NHtimerExpired("$cl", 1, &built, &list);
    EXPECT_EQ(r.action, NHtimerAction::narrow);
    EXPECT_EQ(list.line(r.line).name, "$class");
    EXPECT_EQ(r.prefix, "$CL");

    EXPECT_EQ(NHtimerExpired("$clib", 1, &built, &list).action, NHtimerAction::closeExact);
    EXPECT_EQ(NHtimerExpired("$cx", 1, &built, &list).action, NHtimerAction::rebuild);  // no line begins so
    EXPECT_EQ(NHtimerExpired("x", 1, &built, &list).action, NHtimerAction::rebuild);    // not a continuation
    EXPECT_EQ(NHtimerExpired("$c.$n", 1, &built, &list).action, NHtimerAction::rebuild);  // another path
    EXPECT_EQ(NHtimerExpired("$c", 1, nullptr, nullptr).action, NHtimerAction::rebuild);

    // Mode 0 looks only inside an unclosed "[".
    EXPECT_EQ(NHtimerExpired("a $c", 0, nullptr, nullptr).action, NHtimerAction::close);
    EXPECT_EQ(NHtimerExpired("a [x] $c", 0, nullptr, nullptr).action, NHtimerAction::close);
    EXPECT_EQ(NHtimerExpired("a [$c", 0, nullptr, nullptr).action, NHtimerAction::rebuild);
}

TEST(TypeAhead, PopupHeightAndPlace)
{
    const int work[4] = {0, 0, 1000, 800};
    const int entry[4] = {100, 100, 400, 120};
    NHpopupGeometry few = NHpopupPlace(4, 15, 2, 150, 200, entry, work);
    EXPECT_EQ(few.visibleLines, 4);
    EXPECT_FALSE(few.scrollBar);
    EXPECT_EQ(few.height, 16 * 4 + 2);  // the line height rounded up to even
    EXPECT_FALSE(few.above);
    EXPECT_EQ(few.top, 122);

    NHpopupGeometry many = NHpopupPlace(25, 16, 2, 150, 200, entry, work);
    EXPECT_EQ(many.visibleLines, 10);
    EXPECT_TRUE(many.scrollBar);
    EXPECT_EQ(many.height, 162);

    const int low[4] = {100, 700, 400, 720};
    NHpopupGeometry above = NHpopupPlace(3, 16, 2, 950, 200, low, work);
    EXPECT_TRUE(above.above);
    EXPECT_EQ(above.top, 700 - 1 - above.height);
    EXPECT_EQ(above.left, 800);  // kept inside the work area
}

TEST(TypeAhead, InsertingANameReplacesTheWord)
{
    struct Case {
        const char* text;
        int caret;
        const char* name;
        int mode;
        const char* result;
        int newCaret;
    };
    const Case cases[] = {
        {"$cl", 3, "$class", 1, "$class", 6},
        {"abs($cl)", 7, "$class", 1, "abs($class)", 10},
        {"$root.$li", 9, "$libs", 1, "$root.$libs", 11},
        {"Total [$cl] here", 10, "$class", 0, "Total [$class] here", 13},
    };
    for (const Case& c : cases) {
        int caret = c.caret;
        EXPECT_EQ(NHinsertWord(c.text, caret, c.name, c.mode), c.result) << c.text;
        EXPECT_EQ(caret, c.newCaret) << c.text;
    }
}

}  // namespace

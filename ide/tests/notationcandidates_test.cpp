// The type-ahead candidates: splitting the text before the caret (both path forms, mode 0's
// brackets), names with descriptions, the sorted popup list, and the root names after "$".
#include <gtest/gtest.h>

#include <string>

#include "ide/notationbrowser/notationcandidates.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

// Checks the steps that turn typed text into completions: cutting the text before the caret into a
// path and an unfinished word, matching names against that word, and collecting them in a popup
// list. Tables of cases feed the free functions, while the list is driven as an object whose lines
// count from 1. The root name test alone sets up the test environment, and it joins the steps by
// letting NHaddRootNames fill a list.
TEST(NotationCandidates, SplitPath)
{
    struct Case {
        const char* text;
        int mode;
        bool keepPath;
        bool splits;
        const char* path;
        const char* word;
    };
    // With keepPath true the path is the bare notation path: "x+$cinst.$cla" gives "$cinst",
    // without the "x+" and the last dot. With keepPath false it is all the text before the word,
    // here "x+$cinst.", so path plus word gives the input back. In mode 0 a split also needs a
    // bracket still open at the end, so "a [x] $cl" gives none.
    const Case cases[] = {
        {"", 1, true, true, "", ""},
        {"$cl", 1, true, true, "", "$cl"},
        {"abs($cl", 1, true, true, "", "$cl"},
        {"abs($cl", 1, false, true, "abs(", "$cl"},
        {"$root.$li", 1, true, true, "$root", "$li"},
        {"$root.$li", 1, false, true, "$root.", "$li"},
        {"x+$cinst.$cla", 1, true, true, "$cinst", "$cla"},
        {"x+$cinst.$cla", 1, false, true, "x+$cinst.", "$cla"},
        {"x+$cinst.$obj().$na", 1, true, true, "$cinst.$obj()", "$na"},
        {"$root.", 1, true, true, "$root", ""},
        {"a+b ", 1, true, true, "", ""},
        {"a+b ", 1, false, true, "a+b ", ""},
        {"a:#S", 1, true, true, "", "#S"},
        {"text", 0, true, false, "", ""},
        {"a [x] $cl", 0, true, false, "", ""},
        {"a [$cl", 0, true, true, "", "$cl"},
        {"a [$cl", 0, false, true, "a [", "$cl"},
        {"[a] and [$root.$l", 0, true, true, "$root", "$l"},
        {"[ $c", 0, true, true, "", "$c"},
    };
    for (const Case& c : cases) {
        // The preset "old" shows up where a split must write an empty path or word but leaves it
        // alone.
        std::string path = "old", word = "old";
        EXPECT_EQ(NHsplitPath(c.text, path, word, c.mode, c.keepPath), c.splits) << c.text;
        if (c.splits) {
            EXPECT_EQ(path, c.path) << c.text << " mode " << c.mode << " keep " << c.keepPath;
            EXPECT_EQ(word, c.word) << c.text << " mode " << c.mode << " keep " << c.keepPath;
        }
    }
    // The bracket still open is the fifth character, zero-based index 4, so 5 is also the index of
    // the text after it.
    EXPECT_EQ(NHopenBracket("[a]b[c"), 5);
    EXPECT_EQ(NHopenBracket("[a]b"), -1);
}

TEST(NotationCandidates, NamesAndDescriptions)
{
    struct Case {
        const char* text;
        const char* name;
        const char* description;
    };
    // A "{" or a colon ends the name, but a colon in first place belongs to it: ":odd:rest" splits
    // at the second one.
    const Case cases[] = {
        {"$name:The name of the item", "$name", "The name of the item"},
        {"$call{x}(a):Calls it", "$call", "Calls it"},
        {":odd:rest", ":odd", "rest"},
        {"plain", "plain", ""},
    };
    for (const Case& c : cases) {
        std::string name, description;
        NHsplitNameDescription(c.text, name, description);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(description, c.description) << c.text;
    }
    // The typed text must be a prefix of the name, ignoring case; an empty one fits any name.
    EXPECT_TRUE(NHmatches("", "$anything"));
    EXPECT_TRUE(NHmatches("$RO", "$root"));
    EXPECT_FALSE(NHmatches("$roots", "$root"));
    EXPECT_FALSE(NHmatches("$ro", "$cro"));
}

TEST(NotationCandidates, PopupListKeepsSortedUniqueLines)
{
    nhpopuplist list;
    // NHaddName returns the line the name landed on, or 0 if nothing was added. "Alpha" goes in at
    // 1 and moves "beta" to 2; "alpha" is then a duplicate, as case is ignored.
    EXPECT_EQ(list.NHaddName("beta"), 1);
    EXPECT_EQ(list.NHaddName("Alpha"), 1);
    EXPECT_EQ(list.NHaddName("gamma"), 3);
    EXPECT_EQ(list.NHaddName("alpha"), 0);
    EXPECT_EQ(list.NHaddName(""), 0);
    list.NHsetDescription(2, "second");
    list.NHsetDescription(9, "nowhere");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.line(1).name, "Alpha");
    EXPECT_EQ(list.line(2).description, "second");
    EXPECT_EQ(list.findPrefix("G"), 3);
    EXPECT_EQ(list.findPrefix("delta"), 0);

    list.dropSoleExactMatch("alpha");
    EXPECT_EQ(list.count(), 3);  // more than one line: all stay
    nhpopuplist one;
    one.NHaddName("$root");
    one.dropSoleExactMatch("$ro");
    EXPECT_EQ(one.count(), 1);  // still a completion
    one.dropSoleExactMatch("$ROOT");
    EXPECT_EQ(one.count(), 0);
}

TEST(NotationCandidates, RootNamesAfterDollar)
{
    DXMtestEnvironment();
    nhpopuplist list;
    NHaddRootNames("$r", list);
    ASSERT_GE(list.count(), 1);
    bool root = false;
    for (const auto& l : list.lines()) {
        EXPECT_TRUE(NHmatches("$r", l.name)) << l.name;
        if (l.name == "$root") {
            root = true;
            EXPECT_EQ(l.description, "The root of every path");
        }
    }
    EXPECT_TRUE(root);
    for (int n = 2; n <= list.count(); ++n)
        EXPECT_LE(list.line(n - 1).name, list.line(n).name);

    nhpopuplist all;
    NHaddRootNames("$", all);
    EXPECT_GT(all.count(), 10);  // the popup then scrolls
}

TEST(NotationCandidates, GroupOfClassKind)
{
    // Pairs of class kind and expected group id; kinds without a group give 0.
    const int cases[][2] = {{2, 109}, {5, 111}, {13, 473}, {22, 21}, {27, 29}, {33, 955}, {1, 0}, {14, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NHgroupOfClassKind(c[0]), c[1]) << c[0];
}

}  // namespace

// The names of search operators: a code's first name (after its prefix when asked), codes out of
// range, and the enumeration in the editors' order, with and without the filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings.h"
#include "sql/sqlops.h"
#include "sql/tests/damfixture.h"

namespace {

TEST(SqlOperators, FirstNamesAndTheirSeparator)
{
    struct {
        int code;
        bool skip;
        const char* name;
        int dollar;
    } cases[] = {{10, false, ">", 2},       {21, false, "like", 0}, {23, false, "text", 5},
                 {23, true, "contains", 0}, {51, false, "", 0},     {-1, false, "", 0},
                 {25, false, "", 0}};
    for (const auto& c : cases) {
        str255 out;
        EXPECT_EQ(SQLOPname(c.code, out, c.skip), c.dollar) << c.code;
        EXPECT_EQ(textOf(out), c.name) << c.code;
    }
    EXPECT_TRUE(SQLOPisTextCompare(20));
    EXPECT_FALSE(SQLOPisTextCompare(14));
    EXPECT_TRUE(SQLOPtakesValue(3));
    EXPECT_FALSE(SQLOPtakesValue(16));
    EXPECT_FALSE(SQLOPtakesValue(22));
}

std::vector<std::string> every(bool filtered)
{
    std::vector<std::string> names;
    SQLOPstate state;
    str255 name;
    while (SQLOPnextName(state, name, filtered) && names.size() < 200)
        names.push_back(std::to_string(state.code) + ":" + textOf(name));
    return names;
}

TEST(SqlOperators, TheEnumerationFollowsTheEditorsOrder)
{
    std::vector<std::string> all = every(false);
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0], "11:>=");
    EXPECT_EQ(all[1], "11:at least");
    EXPECT_EQ(all[2], "13:<=");
    // "$$" is one separator: the prefix is a name of its own.
    EXPECT_NE(std::find(all.begin(), all.end(), "23:text"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "23:contains"), all.end());
    EXPECT_EQ(all.back(), "4:does not have as parent");
    EXPECT_NE(std::find(all.begin(), all.end(), "41:or"), all.end());
    // Filtered: AND and OR are left out, the comparisons and connection tests stay.
    std::vector<std::string> some = every(true);
    EXPECT_EQ(std::find(some.begin(), some.end(), "41:or"), some.end());
    EXPECT_EQ(some.size(), all.size() - 2);
}

}  // namespace

// A clause of the search syntax starts with an operator's name: found by any of its names in upper
// case (a prefix is no name), and shown again by its first name, which reads back as the same code.
TEST(SqlOperators, ClauseKeywordsFoundByNameAndShownAgain)
{
    struct {
        const char* word;
        int code;  // -1: not a keyword
        bool operand;
    } cases[] = {{">", 10, true},     {"<>", 14, true},    {"=", 20, true},  {"LIKE", 21, true},
                 {"CONTAINS", 23, true}, {"AND", 40, false}, {"OR", 41, false}, {"TEXT", -1, false},
                 {"like", -1, false}, {"GREATER", -1, false}, {"", -1, false}};
    for (const auto& c : cases) {
        int code = -1;
        bool operand = !c.operand;
        bool found = SQLkeywords(str255(c.word, STRtagInternal), code, operand);
        EXPECT_EQ(found, c.code >= 0) << c.word;
        if (found) {
            EXPECT_EQ(code, c.code) << c.word;
            EXPECT_EQ(operand, c.operand) << c.word;
        }
    }
    for (int code = 0; code <= 50; ++code) {
        str255 name;
        if (!SQLkeywordText(code, name))
            continue;
        std::string text = textOf(name);
        if (text.find(' ') != std::string::npos)
            continue;  // a name of several words is no leading word
        name.upper();
        int back = -1;
        bool operand = false;
        EXPECT_TRUE(SQLkeywords(name, back, operand)) << text;
        EXPECT_EQ(back, code) << text;
    }
    str255 none;
    EXPECT_FALSE(SQLkeywordText(25, none));
    EXPECT_FALSE(SQLkeywordText(99, none));
}

// The name group tables over texts, an external function list and component libraries of the
// tests' own: grouping, sorting, the listing's names and data, and the client-only filter.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ide/namegroups.h"

namespace {

// Feeds the table builders from a map. A number missing from the map reads as an empty text, so
// ranges may have gaps. Texts must be filled in before a table or list is built from them.
class NameGroups : public ::testing::Test {
protected:
    void SetUp() override
    {
        CATfreeGroupTables();
        CATsourceTable() = CATdefaultSources();
        CATsourceTable().text = [this](int n) {
            auto it = texts.find(n);
            return it == texts.end() ? std::string() : it->second;
        };
    }
    void TearDown() override
    {
        CATfreeGroupTables();
        // The hooks hold this and, in one test, references to locals; putting the defaults back
        // keeps them from being called after those are gone.
        CATsourceTable() = CATdefaultSources();
    }
    std::vector<std::string> groupNames(const qnamegrouptable& t)
    {
        std::vector<std::string> out;
        for (qnamegroup* g = t.head; g; g = g->next)
            out.push_back(g->name);
        return out;
    }
    // Groups count from 1 in list order. Each pair is the listed name and the number stored with
    // it.
    std::vector<std::pair<std::string, int32_t>> listing(const qnamegrouptable& t, int group, bool clientOnly = false)
    {
        CATlines lines;
        CATlistGroupEntries(t, lines, group, clientOnly);
        std::vector<std::pair<std::string, int32_t>> out;
        for (const CATline& l : lines.lines)
            out.emplace_back(l.name, l.data);
        return out;
    }
    std::map<int, std::string> texts;
};

TEST_F(NameGroups, FunctionTextsGroupSortAndListAsCalls)
{
    // An entry's number is its text number less 30000, so abs at 30003 gets 3. The !old part does
    // not reach the group name, names are listed in small letters up to the bracket, and upper
    // keeps 0 from its first text, not 4.
    texts = {{30000, "text!old~Upper(s)The text in capitals"},
             {30001, "Lower(s)The text in small letters"},
             {30002, "~orphan(x)Has no group"},
             {30003, "math~Abs(n)The absolute value"},
             {30004, "text~upper(s)The same name again"},
             {30005, "math~sqrt(n)"}};
    std::unique_ptr<qnamegrouptable> t(CATbuildTable(30000, 30010, CATkindFunctions));
    EXPECT_EQ(groupNames(*t), (std::vector<std::string>{"math", "text"}));
    using rows = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(listing(*t, 1), (rows{{"abs(", 3}, {"sqrt(", 5}}));
    // "Lower" joins the group of the text before it; the second "upper" is listed once.
    EXPECT_EQ(listing(*t, 2), (rows{{"lower(", 1}, {"upper(", 0}}));
    EXPECT_EQ(listing(*t, 3), rows{}) << "no third group";
}

TEST_F(NameGroups, EmptyGroupNameIsDroppedFromFunctionsButKeptForEvents)
{
    texts = {{31900, "~evClick:5::A click"}, {31901, "window~evResize:7::The window was sized"}};
    std::unique_ptr<qnamegrouptable> events(CATbuildTable(31900, 31901, CATkindEvents));
    EXPECT_EQ(groupNames(*events), (std::vector<std::string>{"", "window"}));
    // 900 is 31900 less 31000: the number does not count from the start of the range built, and
    // the 5 in the text plays no part in it.
    EXPECT_EQ(listing(*events, 1), (std::vector<std::pair<std::string, int32_t>>{{"evClick", 900}}));

    texts = {{30000, "~orphan(x)"}, {30001, "Lower(s)"}};
    std::unique_ptr<qnamegrouptable> functions(CATbuildTable(30000, 30001, CATkindFunctions));
    EXPECT_EQ(functions->head, nullptr) << "a text with no group to join is left out, not fatal";
}

TEST_F(NameGroups, ExternalFunctionsJoinTheirGroupsByOffset)
{
    texts = {{21030, "External"}, {30000, "math~abs(n)"}};
    // An entry is a length byte and its text. ~=ping takes 1 + 6 bytes, so net~resolve starts at
    // offset 7; that takes 1 + 11, so =lookup starts at 19.
    auto entry = [](const std::string& s) { return std::string(1, char(s.size())) + s; };
    std::string list = entry("~=ping") + entry("net~resolve") + entry("=lookup");
    CATsourceTable().externalFunctionList = [list] { return list; };
    CATsourceTable().externalClientFunction = [](const std::string& name) { return name == "resolve"; };
    std::unique_ptr<qnamegrouptable> t(CATbuildTable(30000, 30000, CATkindFunctions));
    ASSERT_EQ(groupNames(*t), (std::vector<std::string>{"External", "math", "net"}));
    // The high bit marks an external function and the rest is the entry's offset; as int16_t the
    // ids turn negative, 0x8007 being -32761.
    int32_t resolveId = int16_t(0x8000 | 7), lookupId = int16_t(0x8000 | 19);
    using rows = std::vector<std::pair<std::string, int32_t>>;
    // ping has an empty group name and lands in the group named by text 21030; lookup has no ~ and
    // joins net, the group before it. The = is not part of the listed name.
    EXPECT_EQ(listing(*t, 1), (rows{{"ping(", int16_t(0x8000)}}));
    EXPECT_EQ(listing(*t, 3), (rows{{"lookup(", lookupId}, {"resolve(", resolveId}}));
    std::string name;
    EXPECT_TRUE(CATexternalFunctionText(uint16_t(0x8000 | 7), name, true));
    EXPECT_EQ(name, "net~resolve");
    EXPECT_FALSE(CATexternalFunctionText(uint16_t(0x8000 | 19), name, true));
}

TEST_F(NameGroups, ComponentEventsOfTwoLibrariesWithOneComponentName)
{
    CATcomponentLibrary first, second;
    first.name = "Charts";
    first.itemTexts = {"evPlotted:The plot is drawn"};
    // A positive item picks from itemTexts counting from 1; a negative one borrows a standard
    // event, so -5 means text 31900 + 5, which lies outside the range built below.
    first.components = {{"Graph", {1, -5}}};
    second.name = "Extras";
    second.itemTexts = {"evShown:Shown"};
    second.components = {{"Graph", {1}}};
    texts = {{31905, "evClick:5::A click"}};
    CATsourceTable().componentLibraries = [&] { return std::vector<const CATcomponentLibrary*>{&first, &second}; };
    std::unique_ptr<qnamegrouptable> t(CATbuildTable(31900, 31901, CATkindEvents));
    EXPECT_EQ(groupNames(*t), (std::vector<std::string>{"Graph", "Graph-Extras"}));
    using rows = std::vector<std::pair<std::string, int32_t>>;
    // -5 & 0x3FFF is 0x3FFB; with 0xC000 added it is 0xFFFB, which is -5 again as int16_t.
    EXPECT_EQ(listing(*t, 1), (rows{{"evClick", int16_t(0xC000 | (-5 & 0x3FFF))}, {"evPlotted", int16_t(0xC001)}}));
    EXPECT_EQ(listing(*t, 1, true), rows{}) << "component items are never offered to client methods";
}

TEST_F(NameGroups, ClientOnlyListingKeepsOnlyAllowedFunctions)
{
    texts = {{30000, "math~abs(n)"}, {30001, "math~rnd()"}};
    std::unique_ptr<qnamegrouptable> t(CATbuildTable(30000, 30001, CATkindFunctions));
    using rows = std::vector<std::pair<std::string, int32_t>>;
    EXPECT_EQ(listing(*t, 1, true), rows{}) << "without the client check nothing is offered";
    // The filter runs at listing time, so the table already built serves again. The hook gets the
    // entry's number: 0 for text 30000, 1 for 30001.
    CATsourceTable().clientFunction = [](int id) { return id == 0; };
    EXPECT_EQ(listing(*t, 1, true), (rows{{"abs(", 0}}));
}

TEST_F(NameGroups, HashVariableGroupsAndTheirMembers)
{
    texts = {{21050, "~Fields:3,1-2"}, {21051, "Flags:9"}, {21052, "Bad"}};
    CATsourceTable().hashVarName = [](int h) { return "#V" + std::to_string(h); };
    CATlines groups;
    CATlistHashVarGroups(groups);
    ASSERT_EQ(groups.lines.size(), 3u);
    EXPECT_EQ(groups.lines[0].name, "Bad");
    EXPECT_EQ(groups.lines[1].name, "Fields");

    CATlines members;
    members.sorted = false;
    // The group number follows text order, not the sorted list above: 1 is text 21050 and 3 is
    // 21052. The member list 3,1-2 expands to 3, 1, 2.
    CATlistHashVarNames(members, 1, false);
    ASSERT_EQ(members.lines.size(), 3u) << "a leading ~ keeps the order the caller chose";
    EXPECT_EQ(members.lines[0].name, "#V3");
    EXPECT_EQ(members.lines[2].data, 2);

    CATlines none;
    CATlistHashVarNames(none, 3, false);
    EXPECT_TRUE(none.lines.empty()) << "a text without a colon lists nothing";
}

TEST_F(NameGroups, BuildAllMakesEachTableOnceUntilFreed)
{
    texts = {{30000, "math~abs(n)"}, {31001, "Bits~kBit1:1::First bit"}, {31900, "~evX:1"}};
    CATbuildGroupTables();
    qnamegrouptable* functions = CATfunctionTable();
    ASSERT_NE(functions, nullptr);
    ASSERT_NE(CATconstantTable(), nullptr);
    EXPECT_EQ(groupNames(*CATconstantTable()), (std::vector<std::string>{"Bits"}))
        << "the event texts inside the constant range are not constants";
    CATbuildGroupTables();
    // An equal pointer shows the second build kept the first table. The pointer is dead once the
    // tables are freed below.
    EXPECT_EQ(CATfunctionTable(), functions);
    CATfreeGroupTables();
    EXPECT_EQ(CATfunctionTable(), nullptr);
}

}  // namespace

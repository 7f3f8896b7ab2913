// The method editor's command catalogue: which group a command's name falls into, and the
// catalogue's form (groups named by entries that are no command, every named command once).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exec/commandlist.h"
#include "exec/compiler.h"
#include "exec/linetext.h"
#include "ide/methodeditor/cmdcatalogue.h"
#include "ide/tests/dfmaintfixture.h"

namespace {

// The groups by the order of their texts (3501 on).
int16_t group(int n) { return int16_t(CATgroupBase + n); }

TEST(CommandCatalogue, ANameFallsIntoTheFirstGroupWhoseRuleItMeets)
{
    const struct {
        const char* name;
        int group;
    } cases[] = {
        {"If", 1},
        {"If flag true", 1},
        {"End If", 1},
        {"Do method", 1},
        {"Quit method", 1},
        {"On default", 1},
        {"Calculate", 2},
        {"Local variable", 2},
        {"Begin text block", 2},
        {"Trace on", 3},
        {"Set break calculation", 3},
        {"Set error handler", 3},
        {"Execute SQL statement", 4},  // before "statement" could reach anything else
        {"Send to DDE channel", 5},
        {"Close port", 5},
        {"Fill list from data file", 6},  // a list command, though it names a data file
        {"OK message", 7},
        {"Sound bell", 7},
        {"Install menu", 8},
        {"Prepare for import from file", 9},  // import before the data files' "Prepare"
        {"Print report", 10},
        {"Send to printer", 10},
        {"Find first", 11},
        {"Update files", 11},
        {"Open window", 12},
        {"Queue OK", 12},
        {"Copy to clipboard", 13},
        {"Open library", 14},
        {"Open task instance", 14},
        {"Enable break", 15},
        {"Once", 15},  // "On" is a whole first word, not a beginning
    };
    for (const auto& c : cases)
        EXPECT_EQ(CATgroupOf(c.name), group(c.group)) << c.name;
}

TEST(CommandCatalogue, HoldsEveryNamedCommandOnceInsideNamedGroups)
{
    DXMtestEnvironment();
    std::vector<int16_t> entries;
    CATcommandCatalogue(0, entries);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), 0);
    std::set<int16_t> commands;
    int depth = 0;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const int16_t e = entries[i];
        if (e == -1) {
            ASSERT_GT(i, 0u);
            std::string name;
            SEQcommandName(entries[i - 1], name);
            EXPECT_FALSE(name.empty()) << "group " << entries[i - 1] << " has no name";
            EXPECT_EQ(++depth, 1);
        } else if (e == -2) {
            EXPECT_EQ(--depth, 0);
        } else if (entries[i + 1] != -1) {
            EXPECT_EQ(depth, 1) << "command " << e << " outside a group";
            EXPECT_TRUE(commands.insert(e).second) << "command " << e << " twice";
        }
    }
    EXPECT_EQ(depth, 0);
    for (int c : {1, 20, 40, 140, 184, 262, 373, 388})
        EXPECT_TRUE(commands.count(int16_t(c))) << "command " << c << " missing";
    EXPECT_GT(commands.size(), 200u);
}

}  // namespace

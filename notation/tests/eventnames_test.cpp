// The event constants of the text module: an event code n is named by constant 900 + n, so the
// event lists, the catalog and a method's On lines agree on which event a name stands for.
#include <gtest/gtest.h>

#include <string>

#include "calc/constants.h"
#include "core/strings.h"

namespace {

constexpr int firstEventConstant = 900;
constexpr int lastEventConstant = 1049;

TEST(EventNames, EveryEventConstantHoldsItsOwnCode)
{
    int named = 0;
    for (int id = firstEventConstant; id <= lastEventConstant; ++id) {
        if (!CALCconstExists(id))
            continue;
        ++named;
        str255 name;
        CALCgetConstName(id, name);
        EXPECT_EQ(CALCconstValue(id), id - firstEventConstant)
            << std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    EXPECT_GT(named, 50);
}

TEST(EventNames, NamesFoundByNameAreTheEventsOfTheirCodes)
{
    struct eventName {
        const char* name;
        int code;
    };
    const eventName cases[] = {{"evClick", 5},         {"evMaximize", 32},       {"evMinimize", 33},
                               {"evRequestStarts", 75}, {"evRequestEnds", 74},     {"evConnectRefused", 76},
                               {"evMouseDouble", 12},  {"evRMouseDouble", 16},   {"evEditDone", 85},
                               {"evToFront", 7},       {"evHScroll", 19},        {"evVScroll", 20},
                               {"evClosing", 42},      {"evCut", 100},           {"evCopy", 101},
                               {"evPaste", 102},       {"evClear", 103},         {"evSelectAll", 104},
                               {"evUndo", 105}};
    for (const eventName& c : cases) {
        int16_t id = 0;
        ASSERT_TRUE(CALCfindConstByName(str255(c.name, STRtagInternal), id)) << c.name;
        EXPECT_EQ(id, firstEventConstant + c.code) << c.name;
    }
}

}  // namespace

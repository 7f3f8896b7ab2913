// What the run-time services read of the standard menus: where their lines begin and the command
// a line's text names.
#include <gtest/gtest.h>

#include "core/strings.h"
#include "menus/runtimelines.h"

TEST(StandardMenuLines, LinesFollowTheTitleOfEachStandardMenu)
{
    EXPECT_EQ(MENUstandardLinesBase(102), 101);  // the File menu's title is text 100
    EXPECT_EQ(MENUstandardLinesBase(104), 126);
    for (int outside : {101, 118, 0, 21000})
        EXPECT_EQ(MENUstandardLinesBase(outside), 0) << outside;
}

TEST(StandardMenuLines, ALineNamesTheCommandAtItsEnd)
{
    struct Case {
        const char* text;
        int32_t command;
    } cases[] = {
        {"&Open\\cO 12", 12},
        {"!help~&Print 90", 90},
        {"Plain text", 0},  // no number: no command
        {"-\\cQ 45", 45},   // a hidden line still names its command
    };
    for (const Case& c : cases)
        EXPECT_EQ(MENUlineTextCommand(str255(c.text, STRtagInternal)), c.command) << c.text;
}

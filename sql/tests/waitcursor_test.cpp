// The wait cursor the data manager and the library layer ask for while they wait: nested calls
// keep it until the outermost one ends, an unmatched end changes nothing, and another thread's
// calls leave the display's cursor alone.
#include <gtest/gtest.h>

#include <thread>

#include "core/thread.h"
#include "platform/wndcursor.h"
#include "sql/requests.h"

TEST(SqlWaitCursor, NestsRestoresThePreviousCursorAndIgnoresOtherThreads)
{
    if (!THRisMainThread())
        THRinit();
    const uint32_t before = WNDsetCursorType(WNDcursorText);
    SQLwaitCursor(true);
    SQLwaitCursor(true);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorWait);
    SQLwaitCursor(false);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorWait);
    SQLwaitCursor(false);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText);
    SQLwaitCursor(false);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText);

    std::thread([] { SQLwaitCursor(true); }).join();
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText);
    SQLwaitCursor(true);
    std::thread([] { SQLwaitCursor(false); }).join();
    EXPECT_EQ(WNDgetCursorType(), WNDcursorWait);
    SQLwaitCursor(false);
    EXPECT_EQ(WNDgetCursorType(), WNDcursorText);
    WNDsetCursorType(before);
}

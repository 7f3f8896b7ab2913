// The check log window as a developer meets it: a method checks its data file and opens the log;
// the window lists what the check found, and Repair with nothing left to repair says so.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// Places from the left end and the bottom of the window's caption: the findings' column, the
// list's first row, and the buttons.
constexpr int findingX = 96, firstRowY = 33, rowHeight = 16, buttonsY = 310, repairX = 52, clearX = 148, closeX = 460;

TEST_F(ScreenTest, TheCheckLogOpensFromAMethodAndRepairSaysWhenNothingIsLeft)
{
    ASSERT_TRUE(run({{"fItems.cls", "class fItems\nkind file\ncolumn ItName character 20 indexed\n"},
                     {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file ./shop.df1\n"
                                     "  Set main file {fItems}\n"
                                     "  Prepare for insert\n  Calculate ItName as 'figs'\n  Update files\n"
                                     "  Check slots (Option 2, Option 3, Option 4) {fItems}\n"
                                     "  Open check log\n"}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty();
    })) << "no check log: " << keep("nolog") << program->errors();
    keep("log");
    // The check's heading: the data file's name, in the findings' column.
    const auto row = [&](const Shot& s, int n) {
        const int y = caption.bottom + firstRowY + rowHeight * (n - 1);
        return s.dark(Rect{caption.left + findingX, y - 5, caption.left + findingX + 200, y + 5});
    };
    EXPECT_GT(row(shot, 1), 10) << keep("log");
    EXPECT_EQ(row(shot, 2), 0) << "a clean check finds nothing: " << keep("log");

    // Repair with nothing pending says so in a message, and the log stays as it was.
    const Rect log = caption;
    display->click(log.left + repairX, log.bottom + buttonsY);
    // The message's caption: a band of the active colour, narrower than the log's.
    const auto message = [&](const Shot& s) {
        const Rect run = findRun(s, activeCaption, 100, log.bottom + 20);
        return !run.empty() && run.width() < log.width() - 100 && s.at(run.left, run.top + 12) == activeCaption;
    };
    ASSERT_TRUE(waitUntil(message)) << "no message: " << keep("nomessage");
    keep("message");
    display->key(keyReturn);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return !message(s) && row(s, 1) > 10; })) << keep("after");

    // Clear empties it; Close closes the window.
    display->click(log.left + clearX, log.bottom + buttonsY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 1) == 0; })) << "not cleared: " << keep("cleared");
    display->click(log.left + closeX, log.bottom + buttonsY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).empty(); })) << "not closed: " << keep("closed");
}

}  // namespace
}  // namespace screens

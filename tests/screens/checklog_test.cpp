// The check log window as a developer meets it: a method checks its data file and opens the log;
// the window lists what the check found, Repair with nothing left to repair says so, and the data
// file browser opens the log again once it was closed.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// Places from the left end and the bottom of the window's caption: the findings' column, the
// list's first row, and the buttons.
constexpr int findingX = 96, firstRowY = 33, rowHeight = 16, buttonsY = 310, repairX = 52, clearX = 148, closeX = 460;
// The data file browser's Check log button, from the left end of its caption (the second control
// of the tool bar of the form a method opens) and below it; the widths of the log's and the
// browser's captions.
constexpr int checkLogX = 41, checkLogY = 36, logWidth = 508, browserWidth = 540;

// An active caption of a width (within a few pixels): a band of the caption colour at least 14
// rows high (a chosen list line is lower).
Rect captionOfWidth(const Shot& s, int width)
{
    for (int y = 80;;) {
        const Rect run = findRun(s, activeCaption, 100, y);
        if (run.empty())
            return {};
        int bottom = run.top;
        while (s.at(run.left, bottom) == activeCaption)
            ++bottom;
        if (bottom - run.top >= 14 && run.width() >= width - 6 && run.width() <= width + 6)
            return Rect{run.left, run.top, run.right, bottom};
        y = bottom + 1;
    }
}

TEST_F(ScreenTest, TheCheckLogOpensFromAMethodAndRepairSaysWhenNothingIsLeft)
{
    ASSERT_TRUE(run({{"fItems.cls", "class fItems\nkind file\ncolumn ItName character 20 indexed\n"},
                     {"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\n"
                                     "  Create data file ./shop.df1\n"
                                     "  Set main file {fItems}\n"
                                     "  Prepare for insert\n  Calculate ItName as 'figs'\n  Update files\n"
                                     "  Check slots (Option 2, Option 3, Option 4) {fItems}\n"
                                     "  Open data file browser\n"
                                     "  Open check log\n"}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = captionOfWidth(s, logWidth);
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
    ASSERT_GT(log.width(), 0);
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

    // Close closes the window; the data file browser's Check log button brings it back.
    display->click(log.left + closeX, log.bottom + buttonsY);
    Rect browser;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        browser = captionOfWidth(s, browserWidth);
        return !browser.empty() && captionOfWidth(s, logWidth).empty();
    })) << "not closed: " << keep("closed");
    display->click(browser.left + checkLogX, browser.bottom + checkLogY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = captionOfWidth(s, logWidth);
        return !caption.empty() && row(s, 1) > 10;
    })) << "the browser did not open the log: " << keep("reopened");

    // Clear empties it.
    display->click(caption.left + clearX, caption.bottom + buttonsY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return row(s, 1) == 0; })) << "not cleared: " << keep("cleared");
}

}  // namespace
}  // namespace screens

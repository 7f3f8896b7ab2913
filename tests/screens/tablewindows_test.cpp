// The windows of a library's own tables as a developer meets them, opened for design by a start-up
// task: the input mask window lists its entries and a click moves the chosen line; the font table
// window shows the platforms' tables side by side, and a font clicked in the list of the system's
// fonts lands in the grid's current cell.
#include "tests/screens/fixture.h"

namespace screens {
namespace {

std::string startupOpening(const std::string& cls)
{
    return "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {" + cls + "}\n";
}

// The first row of a band of the highlight colour across most of a column range, or -1.
int highlightTop(const Shot& s, int left, int right, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        if (s.count(Rect{left, y, right, y + 1}, activeCaption) > (right - left) / 2)
            return y;
    return -1;
}

// Whether an area looks the same in two shots.
bool same(const Shot& a, const Shot& b, const Rect& r)
{
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

// Places from the left end and the bottom of the mask window's caption: the list's lines (the
// middle of line 1, their height), the edit field and Cancel.
constexpr int maskLineX = 100, maskLine1Y = 22, lineHeight = 16, maskEditLeft = 88, maskEditRight = 350,
              maskEditTop = 292, maskEditBottom = 306, maskCancelX = 314, maskCancelY = 336;
// And of the font window's: the grid's Windows and Unix cells of font 1, a font of the list, the
// report fonts button and Cancel.
constexpr int cellLeft = 183, cellRight = 305, unixLeft = 308, unixRight = 430, macLeft = 433, macRight = 555, cellTop = 32, cellBottom = 48,
              fontX = 31, fontY = 62, reportX = 168, reportY = 369, fontCancelX = 671, fontCancelY = 365;

TEST_F(ScreenTest, TheMaskWindowListsItsEntriesAndAClickChoosesAnother)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("#MASKS")}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left + 10, caption.bottom + 8, caption.left + 60, caption.bottom + 200}) > 30;
    })) << "no mask window: " << keep("none") << program->errors();
    const Rect list{caption.left + 14, caption.bottom + 12, caption.left + 330, caption.bottom + 280};
    const Rect edit{caption.left + maskEditLeft, caption.bottom + maskEditTop, caption.left + maskEditRight,
                    caption.bottom + maskEditBottom};
    // Thirty numbered lines: the first rows of the list hold their entries' text.
    for (int n = 1; n <= 5; ++n) {
        const int y = caption.bottom + maskLine1Y + lineHeight * (n - 1);
        EXPECT_GT(shot.dark(Rect{list.left, y - 5, list.left + 30, y + 5}), 5) << "no number on line " << n << ": " << keep("numbers");
        EXPECT_GT(shot.dark(Rect{list.left + 40, y - 5, list.right, y + 5}), 10) << "no entry on line " << n << ": " << keep("numbers");
    }
    const int shownFirst = shot.dark(edit);
    EXPECT_GT(shownFirst, 10) << "entry 1 is not in the edit field: " << keep("edit");

    // A click on line 3 chooses it: the line is highlighted and its longer mask is edited.
    const int line3 = caption.bottom + maskLine1Y + 2 * lineHeight;
    display->click(caption.left + maskLineX, line3);
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        const int top = highlightTop(s, list.left + 40, list.left + 120, list.top, list.bottom);
        return top >= line3 - lineHeight / 2 - 2 && top <= line3 && s.dark(edit) > shownFirst;
    })) << "line 3 not chosen: " << keep("line3");
    keep("chosen");

    // Cancel closes the window.
    display->click(caption.left + maskCancelX, caption.bottom + maskCancelY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.at(caption.left + 20, caption.top + 4) != activeCaption; }))
        << "Cancel leaves the window: " << keep("cancel");
}

TEST_F(ScreenTest, TheFontTableWindowShowsThePlatformsAndTakesAChosenFont)
{
    ASSERT_TRUE(run({{"Startup.cls", startupOpening("#WIWFONTS")}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left + 10, caption.bottom + 8, caption.right - 10, caption.bottom + 200}) > 30;
    })) << "no font window: " << keep("none") << program->errors();
    const Rect windowsCell{caption.left + cellLeft, caption.bottom + cellTop, caption.left + cellRight,
                           caption.bottom + cellBottom};
    const Rect unixCell{caption.left + unixLeft, caption.bottom + cellTop, caption.left + unixRight,
                        caption.bottom + cellBottom};
    // The header row names the four platforms; font 1 of each table is shown, the current cell's
    // text chosen.
    const Rect header{caption.left + cellLeft, caption.bottom + 12, caption.left + 690, caption.bottom + 28};
    EXPECT_GT(shot.dark(header), 120) << "no platform names: " << keep("header");
    EXPECT_GT(shot.count(windowsCell, activeCaption), 100) << "font 1 of Windows is not current: " << keep("current");
    EXPECT_GT(shot.dark(unixCell), 20) << "no Unix font: " << keep("unix");
    const Shot before = shot;

    // A font clicked in the list goes into the current cell, and only there.
    display->click(caption.left + fontX, caption.bottom + fontY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !same(s, before, windowsCell); }))
        << "the chosen font did not reach the cell: " << keep("chosen");
    keep("chosen");
    EXPECT_TRUE(same(shot, before, unixCell)) << keep("unix-changed");
    const Shot chosen = shot;

    // Report fonts show the report tables in the same grid (font 1 of classic Mac differs).
    const Rect macCell{caption.left + macLeft, caption.bottom + cellTop, caption.left + macRight,
                       caption.bottom + cellBottom};
    display->click(caption.left + reportX, caption.bottom + reportY);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !same(s, chosen, macCell); }))
        << "the report fonts did not come: " << keep("report");
    keep("report");

    display->click(caption.left + fontCancelX, caption.bottom + fontCancelY);
    EXPECT_TRUE(waitUntil([&](const Shot& s) { return s.at(caption.left + 20, caption.top + 4) != activeCaption; }))
        << "Cancel leaves the window: " << keep("cancel");
}

}  // namespace
}  // namespace screens

// Reports shown on the screen as a person sees them: the preview's window with a page of paper
// and its lines on it, paged with its buttons; the screen's window; the page setup and the
// destination dialogs, which take a choice and answer it to the method that opened them.
#include <algorithm>
#include "os/tests/printserver.h"
#include "tests/screens/fixture.h"

namespace screens {
namespace {

// A report of a page header and a line for each row of a list.
const char* const report = R"(class rLines
kind report
field divider dHeader 1 0 0 0
property 558 kPageHeader
field object tHeader 2 100 12 3000
text Lines, page [$cinst.$reportpage]
field divider dRecord 3 0 0 0
property 558 kRecordSection
field object tLine 4 100 12 3000
text Line [$ctask.tItems.lName]
)";

std::string printingTask(const std::string& destination, int lines = 30)
{
    return "class Startup\nkind task\nstartup\ntaskvar tItems list\nmethod $construct\nlocal lName character 20\n"
           "local lN integer\n  Do tItems.$definewith(lName)\n  For lN from 1 to " + std::to_string(lines) + " step 1\n"
           "    Do tItems.$add(join('', 'number ', lN))\n  End For\n  Set report name rLines\n"
           "  Set report main list tItems\n  " +
           destination + "\n  Print report\n";
}

// The first white area at least minWidth wide and 20 rows high below the frame's menu bar: its
// rectangle, as far down as its edges stay white (a page of paper, the screen's sheet, a list).
Rect whiteArea(const Shot& s, int minWidth)
{
    for (int y = 90; y < s.height;) {
        const Rect run = findRun(s, white, minWidth, y);
        if (run.empty())
            return {};
        int bottom = run.top;
        while (s.at(run.left + 2, bottom) == white && s.at(run.right - 3, bottom) == white)
            ++bottom;
        if (bottom - run.top >= 20)
            return Rect{run.left, run.top, run.right, bottom};
        y = bottom + 1;
    }
    return {};
}

// The dark pixels of each band of a tenth of an area's height, top to bottom.
std::vector<int> darkBands(const Shot& s, const Rect& r)
{
    std::vector<int> out;
    for (int i = 0; i < 10; ++i)
        out.push_back(s.dark(Rect{r.left, r.top + r.height() * i / 10, r.right, r.top + r.height() * (i + 1) / 10}));
    return out;
}

constexpr uint32_t keyNext = 0xFF56, keyEnd = 0xFF57;

// The caption of the inner window that holds an area: a bar of caption colour across the
// window's width, just above the area (empty when the window shows none).
Rect captionOver(const Shot& s, const Rect& area)
{
    const Rect c = innerCaption(s);
    if (c.empty() || c.bottom > area.top || area.top - c.bottom > 60 || c.left > area.left || c.right < area.right)
        return {};
    return c;
}

// The middle of a caption's close box: the last of its buttons, square, two pixels in from its
// right end and top.
int closeBoxX(const Rect& caption) { return caption.right - 2 - (caption.height() - 4) / 2; }
int closeBoxY(const Rect& caption) { return caption.top + 2 + (caption.height() - 4) / 2; }

// The caption is a titled bar: its title in light text on the caption colour, and a raised
// close box of the face colour at its right end.
void expectTitledCaption(const Shot& s, const Rect& caption, const std::string& picture)
{
    ASSERT_FALSE(caption.empty()) << "no caption: " << picture;
    EXPECT_GE(caption.height(), 14) << picture;
    const Rect title{caption.left + 2, caption.top, caption.left + 160, caption.bottom};
    EXPECT_GT(s.count(title, white), 15) << "no title: " << picture;
    EXPECT_EQ(s.at(closeBoxX(caption), caption.top + 3), face) << "no close box: " << picture;
}

TEST_F(ScreenTest, ThePreviewShowsAPageOfPaperWithItsLinesAndPagesOn)
{
    // 150 lines: full pages, then a last page that holds only a few.
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to preview", 150)}, {"rLines.cls", report}}));
    Rect page;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        page = whiteArea(s, 200);
        return !page.empty() && page.height() > 300 && s.dark(page) > 500;
    })) << "no page came: " << keep("none") << program->errors();
    // A sheet of paper, taller than wide, framed by the window's face, in a window with its
    // caption.
    expectTitledCaption(shot, captionOver(shot, page), keep("first"));
    EXPECT_GT(page.height(), page.width()) << keep("first");
    EXPECT_EQ(shot.at(page.left - 4, page.top + 20), face) << keep("first");
    EXPECT_EQ(shot.at(page.right + 4, page.top + 20), face) << keep("first");
    // The first page is full: lines from its top to its bottom.
    const std::vector<int> first = darkBands(shot, page);
    for (int band = 0; band < 9; ++band)
        EXPECT_GT(first[size_t(band)], 20) << "band " << band << " is empty: " << keep("first");
    const Shot firstShot = shot;

    display->key(keyNext);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(s == firstShot); })) << "Page Down showed nothing new: " << keep("second");
    const Rect second = whiteArea(shot, 200);
    EXPECT_EQ(second.left, page.left) << keep("second");
    EXPECT_GT(shot.dark(second), 500) << keep("second");

    // The last page holds the few lines left: its lower half is blank.
    display->key(keyEnd);
    const Shot secondShot = shot;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(s == secondShot); })) << "End showed nothing new: " << keep("last");
    const std::vector<int> last = darkBands(shot, whiteArea(shot, 200));
    EXPECT_GT(last[0], 20) << "no lines on the last page: " << keep("last");
    for (int band = 5; band < 10; ++band)
        EXPECT_EQ(last[size_t(band)], 0) << "band " << band << " of the last page: " << keep("last");
}

// The raised buttons of a row above a place, left to right: the runs of their light top edges,
// as wide as a button, in the first row that has at least count of them.
std::vector<Rect> buttonsAbove(const Shot& s, int fromY, int toY, size_t count)
{
    // A button's light top edge, or the focused button's dotted frame a row below it (that button
    // is drawn without its raised edge): white, or a dark dot between white ones.
    const auto light = [&](int x, int y) {
        const uint32_t c = s.at(x, y);
        const auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; };
        return c == white || (dark(c) && s.at(x - 1, y) == white && s.at(x + 1, y) == white);
    };
    constexpr int band = 3;
    for (int y = fromY; y < toY; ++y) {
        std::vector<Rect> out;
        for (int row = y; row < y + band && row < toY; ++row)
            for (int x = 0; x < s.width; ++x) {
                int to = x;
                while (to < s.width && light(to, row))
                    ++to;
                const bool known = std::any_of(out.begin(), out.end(),
                                               [&](const Rect& r) { return r.left < to && x < r.right; });
                if (to - x >= 50 && to - x <= 120 && !known)
                    out.push_back(Rect{x, row, to, row + 1});
                x = to;
            }
        if (out.size() >= count) {
            std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
            return out;
        }
    }
    return {};
}

// A title large and bold above one large and plain: in the preview the bold one's strokes are
// heavier, and both stand taller than a plain line of the default size.
TEST_F(ScreenTest, ThePreviewShowsTextsInTheirFieldsSizeAndStyle)
{
    const char* const titles = R"(class rLines
kind report
field divider dHeader 1 0 0 0
property 558 kPageHeader
field object tBold 2 100 -1 4000
text Stock in hand
property $fontsize 24
property $textstyle kBold
field object tPlain 3 100 -1 4000
text Stock in hand
property $fontsize 24
field object tSmall 4 100 -1 4000
text Stock in hand
field divider dRecord 5 0 0 0
property 558 kRecordSection
)";
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to preview", 1)}, {"rLines.cls", titles}}));
    Rect page;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        page = whiteArea(s, 200);
        return !page.empty() && page.height() > 300 && s.dark(page) > 100;
    })) << "no page came: " << keep("none") << program->errors();
    // The three texts' rows of dark pixels, top to bottom, as runs of rows.
    std::vector<Rect> rows;
    for (int y = page.top; y < page.bottom; ++y) {
        const bool ink = shot.dark(Rect{page.left, y, page.right, y + 1}) > 0;
        if (ink && (rows.empty() || rows.back().bottom < y))
            rows.push_back(Rect{page.left, y, page.right, y + 1});
        else if (ink)
            rows.back().bottom = y + 1;
    }
    ASSERT_GE(rows.size(), 3u) << keep("texts");
    const int bold = shot.dark(rows[0]), plain = shot.dark(rows[1]), small = shot.dark(rows[2]);
    EXPECT_GT(bold, plain * 5 / 4) << "the bold title is not heavier: " << keep("bold");
    EXPECT_GT(rows[1].height(), rows[2].height() * 3 / 2) << "the 24-point text is not larger: " << keep("sizes");
    EXPECT_GT(plain, small) << keep("sizes");
}

TEST_F(ScreenTest, ThePreviewsCloseBoxClosesIt)
{
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to preview", 5)}, {"rLines.cls", report}}));
    Rect page;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        page = whiteArea(s, 200);
        return !page.empty() && page.height() > 300 && s.dark(page) > 50;
    })) << "no page came: " << keep("none") << program->errors();
    const Rect caption = captionOver(shot, page);
    expectTitledCaption(shot, caption, keep("open"));
    ASSERT_FALSE(caption.empty());
    display->click(closeBoxX(caption), closeBoxY(caption));
    EXPECT_TRUE(waitUntil([&](const Shot& s) {
        const Rect left = whiteArea(s, 200);
        return left.empty() || left.height() < 300;
    })) << "the preview stayed open: " << keep("closed") << program->errors();
    EXPECT_TRUE(innerCaption(shot).empty()) << keep("closed");
}

TEST_F(ScreenTest, ThePreviewsPrintButtonPrintsItsPagesOnThePrinter)
{
    printtest::PrintServer server;
    std::string reason;
    if (!server.start("screens", reason))
        GTEST_SKIP() << "no print server of the tests' own: " << reason;
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to preview", 5)}, {"rLines.cls", report}}));
    Rect page;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        page = whiteArea(s, 200);
        return !page.empty() && page.height() > 300 && s.dark(page) > 50;
    })) << "no page came: " << keep("none") << program->errors();
    // Page back, page on, zoom, print, print the page, save as.
    const std::vector<Rect> buttons = buttonsAbove(shot, 80, page.top, 6);
    ASSERT_EQ(buttons.size(), 6u) << keep("buttons");
    display->click((buttons[3].left + buttons[3].right) / 2, buttons[3].top + 10);
    const std::string pdf = program->folder() + "/printed.pdf";
    ASSERT_TRUE(server.take("app.rLines", pdf, reason)) << reason << " " << keep("printed") << program->errors();
    if (!printtest::havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed: the text is not read back";
    const std::string text = printtest::pdfText(pdf);
    EXPECT_NE(text.find("Lines, page 1"), std::string::npos) << text;
    size_t at = 0;
    for (int n = 1; n <= 5; ++n) {
        at = text.find("Line number " + std::to_string(n), at);
        EXPECT_NE(at, std::string::npos) << n << ": " << text;
    }
    // The printer's own paper: the print server's printer starts on A4.
    EXPECT_NE(printtest::pdfInfo(pdf, "Page size").find("595"), std::string::npos) << printtest::pdfInfo(pdf, "Page size");
}

TEST_F(ScreenTest, TheScreenShowsTheLinesAtTheirSizeOnAWhiteSheet)
{
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to screen")}, {"rLines.cls", report}}));
    Rect sheet;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        sheet = whiteArea(s, 400);
        return !sheet.empty() && sheet.height() > 200 && s.dark(sheet) > 1000;
    })) << "no screen report came: " << keep("none") << program->errors();
    expectTitledCaption(shot, captionOver(shot, sheet), keep("screen"));
    // Lines one under the other at the text's own size: a dark row of text, then a gap, over
    // and over down the sheet (at least ten lines show).
    int lines = 0;
    bool inText = false;
    for (int y = sheet.top; y < sheet.bottom; ++y) {
        const bool dark = shot.dark(Rect{sheet.left, y, sheet.left + 200, y + 1}) > 0;
        lines += dark && !inText;
        inText = dark;
    }
    EXPECT_GE(lines, 10) << keep("screen");
    // Text begins near the sheet's left edge, the rest of the row stays white.
    EXPECT_EQ(shot.dark(Rect{sheet.left + 300, sheet.top, sheet.right - 2, sheet.bottom}), 0) << keep("screen");
    // The status line under the sheet and its horizontal bar shows its text whole, on the window's
    // face: rows of the face below the text, inside the window's border. (Near the bar's right end
    // its channel shows, not the face: its thumb stands at the left.)
    const int x = sheet.right - 30;
    int statusTop = sheet.bottom;
    while (statusTop < sheet.bottom + 40 && shot.at(x, statusTop) != face)
        ++statusTop;
    int statusBottom = statusTop;
    while (statusBottom < shot.height && shot.at(x, statusBottom) == face)
        ++statusBottom;
    EXPECT_GT(shot.dark(Rect{sheet.left, statusTop, x, statusBottom}), 20) << "no status: " << keep("screen");
    EXPECT_EQ(shot.dark(Rect{sheet.left, statusBottom - 1, x, statusBottom}), 0) << "the status is cut: " << keep("screen");
}

// A page wider than the window: a text at its right edge stays out of sight until the window's
// horizontal bar moves the view across, by its thumb dragged on the screen and by a click beside
// the thumb in the preview at actual size; then the lines at the page's left are out of sight.
const char* const wideReport = R"(class rLines
kind report
field divider dHeader 1 0 0 0
property 558 kPageHeader
field object tHeader 2 100 12 3000
text Lines, page [$cinst.$reportpage]
field object tRight 2 7000 12 1000
text Far right
field divider dRecord 3 0 0 0
property 558 kRecordSection
field object tLine 4 100 12 3000
text Line [$ctask.tItems.lName]
)";

// The ink of a sheet's left 100 columns and of its right half.
int leftInk(const Shot& s, const Rect& sheet) { return s.dark(Rect{sheet.left, sheet.top, sheet.left + 100, sheet.bottom}); }
int rightInk(const Shot& s, const Rect& sheet)
{
    return s.dark(Rect{sheet.left + sheet.width() / 2, sheet.top, sheet.right, sheet.bottom});
}

TEST_F(ScreenTest, TheScreensHorizontalBarBringsTheRightSideOfAWidePageIntoSight)
{
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to screen", 10)}, {"rLines.cls", wideReport}}));
    Rect sheet;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        sheet = whiteArea(s, 400);
        return !sheet.empty() && sheet.height() > 200 && s.dark(sheet) > 500;
    })) << "no screen report came: " << keep("none") << program->errors();
    EXPECT_GT(leftInk(shot, sheet), 500) << keep("left");
    ASSERT_EQ(rightInk(shot, sheet), 0) << "the right side shows before the bar moved: " << keep("left");
    // The bar lies under the sheet, its thumb at the left, just after the bar's arrow.
    const int barY = sheet.bottom + 7;
    ASSERT_EQ(shot.at(sheet.left + 30, barY), face) << "no thumb at the bar's left: " << keep("left");
    display->press(sheet.left + 30, barY);
    display->moveTo(sheet.left + 180, barY);
    display->moveTo(sheet.left + 330, barY);
    display->release();
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return rightInk(s, sheet) > 100; }))
        << "the thumb moved nothing across: " << keep("dragged");
    EXPECT_EQ(leftInk(shot, sheet), 0) << "the page's left side is still in sight: " << keep("dragged");
    // The page's right edge stops at the view's: its frame and the sheet's grey stand before the
    // vertical bar, nothing further.
    const int y = sheet.top + sheet.height() / 2;
    int x = sheet.right - 1;
    while (x > sheet.left && shot.at(x, y) != black)
        --x;
    EXPECT_GT(x, sheet.right - 12) << "the view went past the page's right edge: " << keep("dragged");
}

TEST_F(ScreenTest, ThePreviewAtActualSizeScrollsAcrossToTheRightSideOfItsPage)
{
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to preview", 10)}, {"rLines.cls", wideReport}}));
    Rect page;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        page = whiteArea(s, 200);
        return !page.empty() && page.height() > 300 && s.dark(page) > 50;
    })) << "no page came: " << keep("none") << program->errors();
    // Page back, page on, zoom, print, print the page, save as: Zoom shows the page at its size.
    const std::vector<Rect> buttons = buttonsAbove(shot, 80, page.top, 6);
    ASSERT_EQ(buttons.size(), 6u) << keep("buttons");
    display->click((buttons[2].left + buttons[2].right) / 2, buttons[2].top + 10);
    Rect sheet;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        sheet = whiteArea(s, 400);
        return !sheet.empty() && sheet.height() > 300 && leftInk(s, sheet) > 300;
    })) << "the page came not at its size: " << keep("zoomed");
    ASSERT_EQ(rightInk(shot, sheet), 0) << "the right side shows before the bar moved: " << keep("zoomed");
    // A click in the bar's channel right of its thumb moves the view a window's width across.
    display->click(sheet.right - 30, sheet.bottom + 7);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return rightInk(s, sheet) > 100; }))
        << "the click moved nothing across: " << keep("across");
    EXPECT_EQ(leftInk(shot, sheet), 0) << "the page's left side is still in sight: " << keep("across");
}

// Every text of the screen draws in its own font, not the first alone: the same word in the
// page header and on each line is as high and as heavy on every line.
TEST_F(ScreenTest, TheScreenDrawsEveryTextInTheFontOfTheFirst)
{
    const char* const same = R"(class rLines
kind report
field divider dHeader 1 0 0 0
property 558 kPageHeader
field object tHeader 2 100 12 3000
text Stock
field divider dRecord 3 0 0 0
property 558 kRecordSection
field object tLine 4 100 12 3000
text Stock
)";
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Send to screen", 8)}, {"rLines.cls", same}}));
    Rect sheet;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        sheet = whiteArea(s, 400);
        return !sheet.empty() && sheet.height() > 200 && s.dark(sheet) > 300;
    })) << "no screen report came: " << keep("none") << program->errors();
    // The rows of ink, top to bottom, as runs of rows.
    std::vector<Rect> rows;
    for (int y = sheet.top; y < sheet.bottom; ++y) {
        const bool ink = shot.dark(Rect{sheet.left, y, sheet.left + 200, y + 1}) > 0;
        if (ink && (rows.empty() || rows.back().bottom < y))
            rows.push_back(Rect{sheet.left, y, sheet.left + 200, y + 1});
        else if (ink)
            rows.back().bottom = y + 1;
    }
    ASSERT_GE(rows.size(), 9u) << keep("screen");
    const int height = rows[0].height(), ink = shot.dark(rows[0]);
    for (std::size_t i = 1; i < 9; ++i) {
        EXPECT_NEAR(rows[i].height(), height, 1) << "line " << i << ": " << keep("screen");
        EXPECT_NEAR(shot.dark(rows[i]), ink, ink / 5) << "line " << i << " is heavier or lighter: " << keep("screen");
    }
}

// Output sent to an open window shows in the window's screen report field: a white sheet of the
// field's size with the lines on it, and no report window of its own; the keys scroll it.
TEST_F(ScreenTest, OutputSentToAWindowShowsInItsScreenReportField)
{
    const char* window = "class wOut\nkind window\ntitle Output\nproperty 403 300\nproperty 404 440\n"
                         "field screenreport fReport 10 10 260 400\n";
    ASSERT_TRUE(run({{"Startup.cls", printingTask("Open window wOut/40/40\n  Send to window {wOut}")},
                     {"rLines.cls", report},
                     {"wOut.cls", window}}));
    Rect sheet;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        sheet = whiteArea(s, 300);
        return !sheet.empty() && sheet.height() > 200 && s.dark(sheet) > 500;
    })) << "no output in the window: " << keep("none") << program->errors();
    // The sheet is the field: its width and height, not a report window's.
    EXPECT_NEAR(sheet.width(), 400, 10) << keep("field");
    EXPECT_NEAR(sheet.height(), 260, 10) << keep("field");
    int lines = 0;
    bool inText = false;
    for (int y = sheet.top; y < sheet.bottom; ++y) {
        const bool dark = shot.dark(Rect{sheet.left, y, sheet.left + 200, y + 1}) > 0;
        lines += dark && !inText;
        inText = dark;
    }
    EXPECT_GE(lines, 8) << keep("field");
    // Page Down in the field scrolls the sheet on to the lines below.
    const Shot firstShot = shot;
    display->key(keyNext);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(s == firstShot); })) << "Page Down moved nothing: " << keep("scrolled");
    EXPECT_GT(shot.dark(sheet), 500) << keep("scrolled");
}

// A window whose colour tells a dialog's answer: green for what the test chose, red otherwise.
const char* const answerWindow = R"(class wAnswer
kind window
title Answer
property 403 100
property 404 200
method $construct
parameter pRight boolean
  If pRight
    Calculate $cinst.$backcolor as kGreen
  Else
    Calculate $cinst.$backcolor as kRed
  End If
)";

bool greenish(uint32_t c) { return (c >> 8 & 0xFF) > 0x60 && (c >> 16 & 0xFF) < 0x40 && (c & 0xFF) < 0x40; }
bool reddish(uint32_t c) { return (c >> 16 & 0xFF) > 0x60 && (c >> 8 & 0xFF) < 0x40 && (c & 0xFF) < 0x40; }

class AnswerTest : public ScreenTest {
protected:
    // Waits for the answer window: true when it is green.
    bool answered()
    {
        auto inside = [](const Shot& s) {
            const Rect c = innerCaption(s);
            return c.empty() ? 0u : s.at(c.left + 50, c.bottom + 50);
        };
        waitUntil([&](const Shot& s) { return greenish(inside(s)) || reddish(inside(s)); });
        return greenish(inside(shot));
    }
};

TEST_F(AnswerTest, TheDestinationDialogTakesAChoiceAndAnswersIt)
{
    // From the printer, three lines down the list is the print file.
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\nlocal lOk boolean\n"
                                     "  Send to printer\n  Prompt for destination\n  Calculate lOk as #F\n"
                                     "  Open window wAnswer/40/30 (lOk & $prefs.$printdestination = 'Print file' & pos('pages', $prefs.$pagefile) > 0)\n"},
                     {"wAnswer.cls", answerWindow}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty();
    })) << "no dialog came: " << keep("none") << program->errors();
    for (int i = 0; i < 3; ++i)
        display->key(keyDown);
    // A print file needs its file: OK without one keeps the dialog open.
    display->key(keyReturn);
    EXPECT_FALSE(innerCaption(program->waitFor(*display, [](const Shot&) { return true; })).empty()) << keep("nofile");
    display->key(keyTab);
    display->type("pages");
    display->key(keyReturn);
    EXPECT_TRUE(answered()) << keep("answer") << program->errors();
}

TEST_F(AnswerTest, ThePageSetupTakesOrientationAndCopiesAndAnswersThem)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\nlocal lOk boolean\n"
                                     "  Prompt for page setup\n  Calculate lOk as #F\n"
                                     "  Open window wAnswer/40/30 (lOk & $prefs.$orientation = kLandscape & $prefs.$copies = 3)\n"},
                     {"wAnswer.cls", answerWindow}}));
    // The printers' list is the first wide white area; the dialog's other fields lie below it.
    Rect printers;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(printers = whiteArea(s, 300)).empty(); }))
        << "no page setup came: " << keep("none") << program->errors();
    expectTitledCaption(shot, captionOver(shot, printers), keep("setup"));
    // Its label above it stands on the dialog's face, as the face around it.
    const Rect label{printers.left + 2, printers.top - 18, printers.left + 170, printers.top - 4};
    EXPECT_GT(shot.count(label, face), label.width() * label.height() / 2) << keep("setup");
    EXPECT_GT(shot.dark(label), 20) << keep("setup");
    const Rect orientation{printers.right - 114, printers.top + 97, printers.right, printers.top + 119};
    EXPECT_GT(shot.dark(orientation), 20) << "no orientation button: " << keep("setup");
    EXPECT_EQ(shot.at(orientation.left + 5, orientation.top + 5), face) << keep("setup");
    const Shot before = shot;
    display->click(orientation.left + 57, orientation.top + 11);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(s == before); })) << "the button kept its text: " << keep("turned");
    // Tab from the printers through the papers to the copies.
    display->key(keyTab);
    display->key(keyTab);
    display->key(0xFF08);
    display->type("3");
    display->key(keyReturn);
    EXPECT_TRUE(answered()) << keep("answer") << program->errors();
}

// The frame line around a white area of a list, walked up and down its left edge: the list's
// whole inside, also where a highlighted line cuts its white.
Rect framed(const Shot& s, const Rect& inside)
{
    const int x = inside.left - 1;
    auto line = [&](int y) { return s.at(x, y) != white && s.at(x, y) != face; };
    int top = inside.top, bottom = inside.top;
    while (top > 0 && line(top - 1))
        --top;
    while (bottom + 1 < s.height && line(bottom + 1))
        ++bottom;
    return Rect{inside.left, top + 1, inside.right, bottom};
}

TEST_F(AnswerTest, ThePortSettingsOpenFromTheDestinationDialogAndTakeARateAndStopBits)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\nlocal lOk boolean\n"
                                     "  Send to port\n  Prompt for destination\n  Calculate lOk as #F\n"
                                     "  Open window wAnswer/40/30 (lOk & $prefs.$destparameter = 19200 & "
                                     "$prefs.$portstopbits = kStopBits2 & $prefs.$portdatabits = kDataBits8)\n"},
                     {"wAnswer.cls", answerWindow}}));
    Rect list;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(list = whiteArea(s, 250)).empty(); }))
        << "no destination dialog came: " << keep("none") << program->errors();
    list = framed(shot, list);
    const Rect caption = captionOver(shot, Rect{list.left, list.top - 30, list.right, list.bottom});
    ASSERT_FALSE(caption.empty()) << keep("destination");
    // Dialog units: the list is 204 by 100 of them and starts 8 in and 18 down; the dialog's
    // inside starts where that puts unit 0, the same distance under every caption.
    const double fx = list.width() / 204.0, fy = list.height() / 100.0;
    const double dx = list.left - 8 * fx - caption.left, dy = list.top - 18 * fy - caption.bottom;
    auto at = [&](const Rect& c, double ux, double uy) {
        return std::pair<int, int>{int(c.left + dx + ux * fx), int(c.bottom + dy + uy * fy)};
    };
    // The settings button, under the file at the list's left.
    const auto [bx, by] = at(caption, 35, 159);
    ASSERT_GT(shot.dark(Rect{bx - 25, by - 5, bx + 25, by + 5}), 20) << "no settings button: " << keep("destination");
    display->click(bx, by);
    // The port settings come over it, a larger window with its own caption.
    Rect port;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        port = innerCaption(s);
        return !port.empty() && port.width() > caption.width() + 40;
    })) << "no port settings came: " << keep("noport") << program->errors();
    // The first port is chosen (a highlighted line at the top of the ports), 9600 among the rates
    // (the fourth line), one stop bit (the option "One" has its dot, "Two" none).
    const auto [px, py] = at(port, 20, 22);
    const auto [rx, ry] = at(port, 150, 18);
    const int rowHeight = 18;
    const auto [ox, oy] = at(port, 176, 193.5);
    const auto [tx, ty] = at(port, 176, 181.5);
    auto dot = [&](const Shot& s, int x, int y) { return s.dark(Rect{x + 4, y - 2, x + 9, y + 3}); };
    EXPECT_NE(shot.at(px, py), white) << keep("port");
    EXPECT_NE(shot.at(rx, ry + 1 + 3 * rowHeight + 9), white) << keep("port");
    EXPECT_GT(dot(shot, tx, ty), 10) << keep("port");
    EXPECT_EQ(dot(shot, ox, oy), 0) << keep("port");
    // The rates: one down from 9600 is 19200; then the second stop bit, clicked.
    display->key(keyTab);
    display->key(keyDown);
    display->click(ox + 6, oy);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return dot(s, ox, oy) > 10 && dot(s, tx, ty) == 0; }))
        << "the option took no click: " << keep("stopbits");
    EXPECT_NE(shot.at(rx, ry + 1 + 4 * rowHeight + 9), white) << keep("stopbits");
    display->key(keyReturn);
    // Back in the destination dialog, which confirms the port with those settings.
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return innerCaption(s).width() == caption.width(); }))
        << "the port settings stayed: " << keep("stayed") << program->errors();
    display->key(keyReturn);
    EXPECT_TRUE(answered()) << keep("answer") << program->errors();
}

// The text file's settings: from the destination dialog the text output window opens over it,
// takes paging by its option and a page length typed, and gives them back.
TEST_F(AnswerTest, TheTextOutputOpensFromTheDestinationDialogAndTakesPagingAndALength)
{
    ASSERT_TRUE(run({{"Startup.cls", "class Startup\nkind task\nstartup\nmethod $construct\nlocal lOk boolean\n"
                                     "  Do $cdest.$assign(8) Returns lOk\n  Prompt for destination\n  Calculate lOk as #F\n"
                                     "  Open window wAnswer/40/30 (lOk & $prefs.$paged & $prefs.$pagelines = 60)\n"},
                     {"wAnswer.cls", answerWindow}}));
    Rect list;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return !(list = whiteArea(s, 250)).empty(); }))
        << "no destination dialog came: " << keep("none") << program->errors();
    list = framed(shot, list);
    const Rect caption = captionOver(shot, Rect{list.left, list.top - 30, list.right, list.bottom});
    ASSERT_FALSE(caption.empty()) << keep("destination");
    // Dialog units, as the list's size and place give them (204 by 100, 8 in and 18 down).
    const double fx = list.width() / 204.0, fy = list.height() / 100.0;
    const double dx = list.left - 8 * fx - caption.left, dy = list.top - 18 * fy - caption.bottom;
    auto at = [&](const Rect& c, double ux, double uy) {
        return std::pair<int, int>{int(c.left + dx + ux * fx), int(c.bottom + dy + uy * fy)};
    };
    const auto [bx, by] = at(caption, 35, 159);
    display->click(bx, by);
    // It comes over the list, its caption in the same colour below the dialog's own.
    const int titleX = caption.left + 200;
    const uint32_t title = shot.at(titleX, (caption.top + caption.bottom) / 2);
    Rect text;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        int top = caption.bottom + 1;
        while (top < list.bottom && s.at(titleX, top) != title)
            ++top;
        int bottom = top;
        while (bottom < list.bottom && s.at(titleX, bottom) == title)
            ++bottom;
        text = Rect{caption.left, top, caption.right, bottom};
        return top < list.bottom && bottom - top >= caption.height() - 2;
    })) << "no text output came: " << keep("notext") << program->errors();
    // "In pages" has no dot until it is clicked.
    const auto [ox, oy] = at(text, 8, 13.5);
    auto dot = [&](const Shot& s) { return s.dark(Rect{ox + 4, oy - 2, ox + 9, oy + 3}); };
    EXPECT_EQ(dot(shot), 0) << keep("text");
    display->click(ox + 6, oy);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return dot(s) > 10; })) << "the option took no click: " << keep("paged");
    // The page length has the focus: what it holds goes, 60 comes.
    for (int i = 0; i < 4; ++i)
        display->key(0xFF08);
    display->type("60");
    display->key(keyReturn);
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return s.at(titleX, text.top + 1) != title; }))
        << "the text output stayed: " << keep("stayed") << program->errors();
    display->key(keyReturn);
    EXPECT_TRUE(answered()) << keep("answer") << program->errors();
}

}  // namespace
}  // namespace screens

// The report design window as a developer meets it, opened for design by a start-up task: a field
// dragged with the mouse stays where it was put, as the class now has it: the arrow key that
// nudges the selected field afterwards moves it on from there, not from where it was. The
// selected field shows its corners, and its text shows once, on the page's white. No pixel of
// the section, the field or the marker above it is left undrawn (such a pixel showed the grey
// of what was there before, a line under the field that stayed behind when it was dragged).
#include <algorithm>
#include <vector>

#include "os/tests/printserver.h"
#include "tests/screens/fixture.h"

namespace screens {
namespace {

constexpr uint32_t keyRight = 0xFF53;

const std::string startup = "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {rList}\n";
const std::string report = "class rList\nkind report\nfield divider dRecord 1 0 0 0\nproperty 558 kRecordSection\n"
                           "field object tName 2 500 12 1500\ntext Name\nfield divider dEnd 4 0 0 0\n"
                           "property 558 kEndOfReport\n";

TEST_F(ScreenTest, AReportFieldDraggedInTheDesignWindowStaysWhereItWasPut)
{
    ASSERT_TRUE(run({{"Startup.cls", startup}, {"rList.cls", report}}));
    Rect caption;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        return !caption.empty() && s.dark(Rect{caption.left, caption.bottom + 4, caption.right, caption.bottom + 200}) > 30;
    })) << "no design window came: " << keep("none") << program->errors();
    // The record section's line, between its marker and the end marker: only the text is there.
    const Rect line{caption.left + 40, caption.bottom + 44, caption.right - 10, caption.bottom + 60};
    auto textLeft = [&](const Shot& s) {
        for (int x = line.left; x < line.right; ++x)
            if (s.dark(Rect{x, line.top, x + 1, line.bottom}) > 0)
                return x;
        return -1;
    };
    const int before = textLeft(shot);
    ASSERT_GT(before, 0) << "the field's text is not on its line: " << keep("opened");
    const Rect section{caption.left + 10, line.top - 4, caption.right - 10, line.bottom + 8};
    EXPECT_EQ(shot.count(section, shadow), 0) << "grey left in the record section: " << keep("grey-opened");
    // The record marker's label: a framed box whose text stands whole inside it, the feet of its
    // letters clear of the bottom edge (a font taller than the box once lost them).
    std::vector<int> frames;
    for (int y = caption.bottom; y < line.top && frames.size() < 2; ++y)
        if (shot.count(Rect{caption.left + 60, y, caption.left + 140, y + 1}, black) > 70 &&
            shot.at(caption.left + 200, y) != black)
            frames.push_back(y);
    ASSERT_EQ(frames.size(), 2u) << "no label box on the record marker: " << keep("opened");
    int lowest = -1;
    for (int y = frames[0] + 1; y < frames[1]; ++y)
        if (shot.dark(Rect{caption.left + 30, y, caption.left + 140, y + 1}) > 0)
            lowest = y;
    ASSERT_GT(lowest, 0) << "the label shows no text: " << keep("opened");
    EXPECT_GE(frames[1] - lowest, 2) << "the label's text is cut at its foot: " << keep("label");
    const int y = (line.top + line.bottom) / 2;
    display->press(before + 10, y);
    display->moveTo(before + 40, y);
    display->moveTo(before + 120, y);
    display->moveTo(before + 130, y);
    display->release();
    int dragged = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (dragged = textLeft(s)) >= before + 110; }))
        << "the field did not go where it was dragged: " << keep("dragged");
    // Selected, it shows its corners: squares at its right end, past its text.
    EXPECT_GE(shot.count(Rect{dragged + 60, line.top - 4, line.right, line.bottom}, black), 20)
        << "the dragged field shows no selection: " << keep("selected");
    EXPECT_EQ(shot.count(Rect{before, line.top, dragged - 2, line.bottom}, white), (dragged - 2 - before) * line.height())
        << "where it was is the page's white again: " << keep("left-behind");
    EXPECT_EQ(shot.count(section, shadow), 0) << "grey left after the drag: " << keep("grey-dragged");
    // The nudge starts from where the class has the field now.
    display->key(keyRight);
    int nudged = -1;
    ASSERT_TRUE(waitUntil([&](const Shot& s) { return (nudged = textLeft(s)) > dragged; }))
        << "Right did not nudge the field: " << keep("nudged");
    EXPECT_LE(nudged, dragged + 3) << "it jumped: " << keep("jumped");
}

// A field the developer gave a back colour, a border in a colour of its own and a text colour,
// lined up on the right, shows them in the design window: not as the plain outlined name every
// field had.
const std::string colouredReport =
    "class rTotals\nkind report\nfield divider dRecord 1 0 0 0\nproperty 558 kRecordSection\n"
    "field object tSum 2 500 14 2000\ntext Sum\nproperty $backcolor kBlue\nproperty $align kBorderLine\n"
    "property $border 1\nproperty $thirdcolor kGreen\nproperty $textcolor kRed\nproperty $textalign kRightJst\n"
    "field divider dEnd 4 0 0 0\nproperty 558 kEndOfReport\n";

TEST_F(ScreenTest, AReportFieldShowsItsColoursBorderAndAlignmentInTheDesignWindow)
{
    const std::string opens = "class Startup\nkind task\nstartup\nmethod $construct\n  Modify class {rTotals}\n";
    ASSERT_TRUE(run({{"Startup.cls", opens}, {"rTotals.cls", colouredReport}}));
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    auto isBlue = [&](uint32_t c) { return channel(c, 0) > 150 && channel(c, 16) < 60 && channel(c, 8) < 60; };
    auto isRed = [&](uint32_t c) { return channel(c, 16) > 150 && channel(c, 8) < 60 && channel(c, 0) < 60; };
    auto isGreen = [&](uint32_t c) { return channel(c, 8) > 100 && channel(c, 16) < 60 && channel(c, 0) < 60; };
    auto count = [](const Shot& s, const Rect& r, const auto& is) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += is(s.at(x, y));
        return n;
    };
    Rect caption, field;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        if (caption.empty())
            return false;
        const Rect area{caption.left, caption.bottom + 4, caption.right, caption.bottom + 200};
        return count(s, area, isBlue) > 200;
    })) << "no blue field in a design window: " << keep("none") << program->errors();
    // The field's extent: the blue pixels and the border around them.
    field = Rect{1 << 20, 1 << 20, -1, -1};
    for (int y = caption.bottom + 4; y < caption.bottom + 200; ++y)
        for (int x = caption.left; x < caption.right; ++x)
            if (isBlue(shot.at(x, y))) {
                field.left = std::min(field.left, x);
                field.top = std::min(field.top, y);
                field.right = std::max(field.right, x + 1);
                field.bottom = std::max(field.bottom, y + 1);
            }
    ASSERT_GT(field.width(), 60) << keep("field");
    const Rect frame{field.left - 3, field.top - 3, field.right + 3, field.bottom + 3};
    EXPECT_GT(count(shot, frame, isGreen), 2 * field.width()) << "no green border round the field: " << keep("border");
    const int middle = (field.left + field.right) / 2;
    EXPECT_GT(count(shot, Rect{middle, field.top, field.right, field.bottom}, isRed), 10)
        << "the red text is not at the right: " << keep("text");
    EXPECT_EQ(count(shot, Rect{field.left, field.top, middle, field.bottom}, isRed), 0)
        << "text on the left of a field lined up on the right: " << keep("left");
}

// With a printer, the design window's page is the printer's paper: on a printer of A5 paper the
// page is 5.83 inches wide (it was always A4's 8.27), with the window's grey beside it.
TEST_F(ScreenTest, TheReportDesignPageIsThePrintersPaper)
{
    printtest::PrintServer server;
    std::string reason;
    if (!server.start("designpage", reason, "A5"))
        GTEST_SKIP() << "no print server of the tests' own: " << reason;
    ASSERT_TRUE(run({{"Startup.cls", startup}, {"rList.cls", report}}));
    Rect caption, page;
    ASSERT_TRUE(waitUntil([&](const Shot& s) {
        caption = innerCaption(s);
        if (caption.empty())
            return false;
        page = findRun(s, white, 200, caption.bottom + 4, caption.bottom + 60, caption.left);
        return !page.empty();
    })) << "no design window came: " << keep("none") << program->errors();
    // 5.83 inches at the screen's 96 dots to the inch.
    EXPECT_NEAR(page.width(), 560, 12) << keep("page");
}

}  // namespace
}  // namespace screens

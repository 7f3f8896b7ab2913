// Drop-downs and the drop list: where a drop-down opens and how large, the lines a drop list moves
// through with its keys and by typing, the choice from its drop-down and Escape, its properties
// (contents, current line, lines shown, fixed contents) and the styled line cut to fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keys.h"
#include "fields/attributes.h"
#include "fields/dropdown.h"
#include "fields/droplist.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

TEST(DropDowns, OpenUnderTheFieldOrAboveItAndStayInsideTheWorkArea)
{
    const qrect work{0, 0, 799, 599};
    struct Case {
        qrect owner;
        int32_t minWidth, height;
        int32_t x, y, width;
    } cases[] = {
        {{100, 100, 219, 119}, 0, 80, 100, 119, 120},    // room below: under the field
        {{100, 100, 219, 119}, 200, 80, 100, 119, 200},  // as wide as its lines
        {{100, 560, 219, 579}, 0, 80, 100, 479, 120},    // near the bottom: above
        {{100, 10, 219, 29}, 0, 590, 100, 29, 120},      // no room above either: stays under
        {{700, 100, 779, 119}, 200, 80, 599, 119, 200},  // near the right edge: moved left
        {{-20, 100, 59, 119}, 0, 80, 0, 119, 80},        // left of the work area: moved in
    };
    for (const Case& c : cases) {
        DROPplacement p = DROPplace(c.owner, c.minWidth, c.height, work);
        EXPECT_EQ((std::vector<int32_t>{p.x, p.y, p.width}), (std::vector<int32_t>{c.x, c.y, c.width}))
            << c.owner.left << "," << c.owner.top << " " << c.minWidth;
    }
}

TEST(DropDowns, ShowTheirListsLinesUpToTheFieldsMostWithAScrollBarBeyond)
{
    DROPsize three = DROPmeasure(3, 10, 16);
    EXPECT_EQ(three.rows, 3);
    EXPECT_EQ(three.height, 3 * 16 + 2);
    EXPECT_FALSE(three.scrollBar);
    DROPsize many = DROPmeasure(12, 10, 13);  // an odd line height is raised to even
    EXPECT_EQ(many.rows, 10);
    EXPECT_EQ(many.height, 10 * 14 + 2);
    EXPECT_TRUE(many.scrollBar);
}

TEST(DropDowns, ColumnsWiderThan800TogetherAreCut)
{
    struct Case {
        std::vector<int32_t> widths, fitted;
        int32_t total;
    } cases[] = {
        {{300, 300, 400}, {200, 300, 300}, 800},
        {{1000}, {800}, 800},
        {{100, 250}, {100, 250}, 350},
        {{500, 301}, {200, 600}, 800},
    };
    for (Case& c : cases) {
        EXPECT_EQ(DROPfitColumns(c.widths), c.total);
        EXPECT_EQ(c.widths, c.fitted);
    }
}

class DropLists : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
        popup.install();
    }
    void TearDown() override
    {
        popup.remove();
        Fields::TearDown();
    }
    flddlistbound* make(std::initializer_list<const char*> texts, int32_t current, int32_t width = 120)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 10 + width - 1, 31};
        auto* d = new flddlistbound(&rec);
        d->updateFlags |= FLDuClassField;
        d->setDefaults();
        d->createWindow(rec);
        for (const char* t : texts)
            d->addLine(t);
        d->getList()->setCurRow(current);
        return d;
    }
    static void key(flddlist* d, uint8_t vchar, bool alt = false)
    {
        d->keyEvent(FLDgetHwnd(d), FLDmKeyDown, qkey::qkeyVirtual(vchar, false, alt, false), true);
    }
    static void type(flddlist* d, char c)
    {
        d->keyEvent(FLDgetHwnd(d), FLDmKeyDown, qkey::qkeyChar(uint32_t(c), false, false, false), true);
    }
    static int32_t current(flddlist* d) { return d->getList()->curRow(); }
    static bool assign(flddlist* d, int id, fldval& v)
    {
        fldval done;
        EXPECT_TRUE(FLDattribute(d, id, FLDopAssign, &v, done)) << id;
        return done.getBool() == fvbYes;
    }
    static bool assignText(flddlist* d, int id, const std::string& text)
    {
        fldval v;
        v.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        return assign(d, id, v);
    }
    static bool assignNumber(flddlist* d, int id, int32_t n)
    {
        fldval v;
        v.setLong(n);
        return assign(d, id, v);
    }
    static std::string readText(flddlist* d, int id)
    {
        fldval r;
        EXPECT_TRUE(FLDattribute(d, id, FLDopGet, nullptr, r));
        str255 t;
        r.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }

    fldtest::RecWindow* window = nullptr;
    fldtest::DropDownLines popup;
    std::vector<FLDpopupLine>& lines = popup.lines;
    int32_t& choose = popup.choose;
    int& opened = popup.opened;
};

TEST_F(DropLists, UpAndDownMoveOneLineWithinTheListAndReportEachChange)
{
    flddlist* d = make({"red", "green", "blue"}, 1);
    key(d, VCHup);  // on line 1: nothing
    key(d, VCHdown);
    key(d, VCHdown);
    key(d, VCHdown);  // on the last line: nothing
    key(d, VCHup, true);  // Alt+Up does nothing
    EXPECT_EQ(current(d), 3);
    EXPECT_EQ(clickLines(), (std::vector<int32_t>{2, 3}));
    // With no current line, Up does nothing and Down takes line 1.
    d->getList()->setCurRow(0);
    key(d, VCHup);
    EXPECT_EQ(current(d), 0);
    key(d, VCHdown);
    EXPECT_EQ(current(d), 1);
    EXPECT_EQ(clickLines().back(), 1);
    EXPECT_EQ(opened, 0);
    delete d;
}

TEST_F(DropLists, TheDropDownStartsOnTheCurrentLineAndEscapePutsItBack)
{
    flddlist* d = make({"red", "green", "blue"}, 2);
    choose = 3;
    key(d, VCHdown, true);  // Alt+Down opens it
    ASSERT_EQ(opened, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].checked);
    EXPECT_FALSE(lines[2].checked);
    EXPECT_EQ(current(d), 3);
    EXPECT_FALSE(d->dropped);
    EXPECT_EQ(clickLines(), std::vector<int32_t>{3});
    // Left without a choice (Escape, a press outside): the line of the opening, and no report.
    choose = 0;
    qkey none;
    d->mouseEvent(FLDgetHwnd(d), FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(current(d), 3);
    EXPECT_EQ(clickLines().size(), 1u);
    // A disabled drop list opens nothing.
    d->stateFlags |= FLDsDisabled;
    d->mouseEvent(FLDgetHwnd(d), FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 2);
    delete d;
}

TEST_F(DropLists, TypingSelectsTheFirstLineThatBeginsWithTheTypedText)
{
    flddlist* d = make({"Red", " brown", "blue", "black"}, 1);
    FLDsetFocusField(d);  // typing goes to the focus field
    settle();
    type(d, 'b');
    EXPECT_EQ(current(d), 2);  // trimmed, case ignored
    type(d, 'l');
    EXPECT_EQ(current(d), 3);
    type(d, 'x');  // nothing begins with "blx": the x is dropped
    EXPECT_EQ(current(d), 3);
    EXPECT_EQ(d->typed, "BL");
    type(d, 'a');
    EXPECT_EQ(current(d), 4);
    EXPECT_EQ(clickLines(), (std::vector<int32_t>{2, 3, 4}));
    delete d;
}

TEST_F(DropLists, ContentsAndCurrentLineProperties)
{
    flddlist* d = make({"red", "green", "blue"}, 1);
    EXPECT_EQ(readText(d, DLISTpropContents), "red");
    EXPECT_TRUE(assignText(d, DLISTpropContents, "GREEN"));
    EXPECT_EQ(current(d), 2);
    EXPECT_FALSE(assignText(d, DLISTpropContents, "purple"));  // no such line: kept
    EXPECT_EQ(current(d), 2);
    EXPECT_TRUE(assignNumber(d, DLISTpropCurrentLine, 3));
    EXPECT_EQ(current(d), 3);
    d->stateFlags |= FLDsDesign;  // in design mode the line stays
    assignNumber(d, DLISTpropCurrentLine, 1);
    EXPECT_EQ(current(d), 3);
    d->stateFlags &= uint8_t(~FLDsDesign);
    for (auto [given, shown] : {std::pair{0, 5}, std::pair{51, 5}, std::pair{1, 1}, std::pair{50, 50}}) {
        EXPECT_TRUE(assignNumber(d, DLISTpropLines, given));
        EXPECT_EQ(d->linesShown, shown) << given;
    }
    delete d;
}

TEST_F(DropLists, FixedContentsAreLinesBetweenCarriageReturnsWithLine1Current)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\rb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"one\rtwo\rthree", {"one", "two", "three"}},
    };
    for (const Case& c : cases) {
        flddlistbound* d = make({}, 0);
        ASSERT_TRUE(assignText(d, DLISTpropFixed, c.text));
        std::vector<std::string> got;
        for (int32_t n = 1; n <= d->getList()->rowCount(); ++n)
            got.push_back(d->lineText(n));
        EXPECT_EQ(got, c.lines) << c.text;
        EXPECT_EQ(current(d), 1);
        EXPECT_EQ(readText(d, DLISTpropFixed), c.text);
        delete d;
    }
}

TEST_F(DropLists, AStyledLineTooWideForTheBoxEndsInAnEllipsis)
{
    const char* longLine = "a line much longer than the box of the drop list";
    for (bool styledLines : {false, true}) {
        flddlist* d = make({longLine}, 1, 80);
        d->styled = styledLines;
        d->invalidateRect(nullptr);
        pumpMessages();
        const std::string& shown = d->shownText;
        if (styledLines) {
            ASSERT_GE(shown.size(), 3u);
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
            EXPECT_LT(shown.size(), std::string(longLine).size());
        } else {
            EXPECT_EQ(shown, longLine);
        }
        delete d;
    }
}

}  // namespace

// The popup list field over a popup of the test's own: the lines it offers and marks, the choice
// as the list's current line and its click event, the selection that multiple selection toggles,
// and the presses that open nothing (too soon after a popup closed, refused, disabled).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/services.h"
#include "core/ticks.h"
#include "fields/attributes.h"
#include "fields/entry.h"
#include "fields/fldnums.h"
#include "fields/popuplist.h"
#include "fields/popupmenu.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "os/display.h"
#include "platform/wndborder.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// A window field that answers the question whether a popup may open as told.
class AskedWindow : public fldtest::RecWindow {
public:
    using RecWindow::RecWindow;
    intptr_t setupAnswer = 1;
    std::vector<intptr_t> counts;  // the line counts it was asked about
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == FLDmMenuSetup) {
            counts.push_back(lp);
            return setupAnswer;
        }
        return RecWindow::eventProc(win, message, wp, lp, flag);
    }
};

class PopupListField : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        FLDCREATE rec;
        rec.kind = FLDkindWindow;
        windows.push_back(std::make_unique<AskedWindow>(&rec));
        window = static_cast<AskedWindow*>(windows.back().get());
        window->setDefaults();
        qrect r{10, 10, 409, 309};
        xwnd* o = XWNDcreateAt(new xwnd, window, &r, 0x100, 0);
        XWNDshow(o, 1);
        XWNDbringToFront(o, 1, 0);
        popup.install();
    }
    void TearDown() override
    {
        popup.remove();
        Fields::TearDown();
    }
    fldplistbase* make(int32_t rows, int32_t current)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 1;
        rec.rect = qrect{10, 10, 129, 31};
        auto* p = new fldplistbase(&rec);
        p->updateFlags |= FLDuClassField;
        p->setDefaults();
        p->createWindow(rec);
        lsthandle h(p->getList());
        h.addCol(nullptr, fftdesc{fftChar, 0, 20});
        for (int32_t n = 1; n <= rows; ++n) {
            std::string t = "line " + std::to_string(n);
            str255 text(t.c_str(), STRtagOs);
            h.insertRow(0, &text, 0);
        }
        h.setCurRow(current);
        return p;
    }
    void press(fldplistbase* p)
    {
        FLDsetPopupLastClosed(0);
        qkey none;
        p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{5, 5}, true);
    }
    std::vector<int32_t> clickLines() const
    {
        std::vector<int32_t> out;
        for (const fldtest::Seen& s : seen)
            if (s.code == FLDevClick)
                out.push_back(s.ints.count(FLDparLine) ? s.ints.at(FLDparLine) : -1);
        return out;
    }

    AskedWindow* window = nullptr;
    fldtest::PopupLines popup;
    std::vector<FLDpopupLine>& lines = popup.lines;
    int32_t& choose = popup.choose;
    int& opened = popup.opened;
};

TEST_F(PopupListField, OffersAtMostTheFirst255LinesAndMarksTheCurrentOne)
{
    struct Case {
        int32_t rows, current;
        size_t offered;
        int32_t marked;  // 0: no line marked
    } cases[] = {
        {3, 2, 3, 2},
        {300, 300, 255, 0},  // the current line is not among those offered
        {300, 255, 255, 255},
    };
    for (const Case& c : cases) {
        fldplistbase* p = make(c.rows, c.current);
        press(p);
        ASSERT_EQ(lines.size(), c.offered) << c.rows;
        int32_t marked = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].checked)
                marked = marked ? -1 : int32_t(i + 1);
        EXPECT_EQ(marked, c.marked) << c.rows << " " << c.current;
        EXPECT_EQ(lines.front().text, "line 1");
        delete p;
    }
    // The parent heard the count it would show.
    EXPECT_EQ(window->counts.back(), 255);
}

TEST_F(PopupListField, TheChosenLineBecomesCurrentAndIsReportedOnlyWhenItChanged)
{
    fldplistbase* p = make(4, 1);
    choose = 3;
    press(p);
    EXPECT_EQ(p->getList()->curRow(), 3);
    // Choosing the current line again says nothing; leaving the popup chooses nothing.
    press(p);
    choose = 0;
    press(p);
    EXPECT_EQ(p->getList()->curRow(), 3);
    EXPECT_EQ(clickLines(), std::vector<int32_t>{3});
    EXPECT_EQ(opened, 3);
}

TEST_F(PopupListField, MultipleSelectionTogglesTheChosenLineAndMarksTheSelectedOnes)
{
    fldplistbase* p = make(4, 2);
    p->multiple = true;
    qlist* l = p->getList();
    l->setRowFlag(4, true, 0);
    choose = 2;
    press(p);  // the current line chosen again: selected, and reported
    EXPECT_TRUE(l->getRowFlag(2, 0));
    press(p);  // and once more: deselected
    EXPECT_FALSE(l->getRowFlag(2, 0));
    EXPECT_EQ(clickLines(), (std::vector<int32_t>{2, 2}));
    // The popup marks the selected lines (line 2 was when the second popup opened), not the
    // current one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ((std::vector<bool>{lines[0].checked, lines[1].checked, lines[2].checked, lines[3].checked}),
              (std::vector<bool>{false, true, false, true}));
    l->setRowFlag(2, false, 0);
    choose = 0;
    press(p);
    EXPECT_FALSE(lines[1].checked);
}

TEST_F(PopupListField, PressesThatOpenNothing)
{
    fldplistbase* p = make(4, 1);
    choose = 2;
    qkey none;
    // Within the double-click time of a popup closing: the press that closed it.
    FLDsetPopupLastClosed(TIMEticks());
    p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 0);
    // The parent keeps it shut.
    window->setupAnswer = 0;
    press(p);
    EXPECT_EQ(opened, 0);
    window->setupAnswer = 1;
    // A disabled field, and an empty list.
    p->stateFlags |= FLDsDisabled;
    press(p);
    EXPECT_EQ(opened, 0);
    p->stateFlags &= uint8_t(~FLDsDisabled);
    lsthandle(p->getList()).setRowCount(0);
    press(p);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(clickLines().empty());
    EXPECT_EQ(p->getList()->curRow(), 0);
}

TEST_F(PopupListField, ThePopupClosingTimeKeepsTheNextPressShut)
{
    fldplistbase* p = make(4, 1);
    press(p);
    EXPECT_EQ(opened, 1);
    qkey none;
    p->mouseEvent(FLDgetHwnd(p), FLDmLeftDown, none, qpoint{5, 5}, true);
    EXPECT_EQ(opened, 1);
}

TEST_F(PopupListField, PropertiesGiveACopyOfTheListAndTheSelectionMode)
{
    fldplistbase* p = make(3, 2);
    fldval r;
    ASSERT_TRUE(FLDattribute(p, PLISTpropList, FLDopGet, nullptr, r));
    qlist* copy = r.getList(false, true, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, p->getList());
    EXPECT_EQ(copy->rowCount(), 3);
    fldval can;
    ASSERT_TRUE(FLDattribute(p, PLISTpropList, FLDopCanAssign, nullptr, can));
    EXPECT_EQ(can.getBool(), fvbNo);
    fldval on, done;
    on.setBool(fvbYes, 0);
    ASSERT_TRUE(FLDattribute(p, PLISTpropMultiple, FLDopAssign, &on, done));
    EXPECT_TRUE(p->multiple);
    // The border kind as a constant: 1401 names kind 0, 1400 the system look.
    fldval border, taken;
    border.setConst(FLDfirstBorderConstant);
    ASSERT_TRUE(FLDattribute(p, FLDpropBorder, FLDopAssign, &border, taken));
    EXPECT_EQ(taken.getBool(), fvbYes);
    WNDborderStruct b;
    WNDgetBorderSpec(p->fieldWindow, &b);
    EXPECT_EQ(b.kind, FLDsystemBorderKind);
}

TEST_F(PopupListField, TheBoxShowsTheCurrentLine)
{
    fldplistbase* p = make(3, 2);
    p->invalidateRect(nullptr);
    pumpMessages();
    EXPECT_EQ(p->shownLine, 2);
    p->getList()->setCurRow(3);
    p->checkChanged();
    pumpMessages();
    EXPECT_EQ(p->shownLine, 3);
}

}  // namespace

namespace {

// An entry field that counts how often it shows its data again.
class CountingEntry : public flded {
public:
    using flded::flded;
    int refreshed = 0;
    void refreshData(bool redraw) override
    {
        ++refreshed;
        flded::refreshData(redraw);
    }
};

TEST_F(PopupListField, AClickRefreshesTheFieldsAfterItThatShowItsListsLine)
{
    // Data names by number, as the resolver would give them (a column of a list with its group).
    static const char* const names[] = {"", "iColours", "$instvars.iColours.iName", "IColours.iCode", "iOther", "iColours.iNote",
                                        "iColoursX.iName"};
    CALCservices keep = CALCserviceTable(), s = keep;
    s.resolver.getRefName = [](const FVALREF& ref, bool, bool, strxxx& out) {
        out.set(names[ref.number], STRtagInternal);
    };
    CALCsetServices(s);
    FLDCREATE rec;
    rec.initFromParent(window, nullptr);
    rec.number = 1;
    auto* p = new fldplist(&rec);
    p->dataRef.kind = 1;
    p->dataRef.number = 1;
    std::vector<CountingEntry*> after;
    fldbasic* last = p;
    for (int16_t n : {2, 3, 4, 5}) {
        // Each made after the one before: the siblings in tab order.
        rec.insertAfter = last;
        auto* e = new CountingEntry(&rec);
        e->dataRef.kind = 1;
        e->dataRef.number = n;
        after.push_back(e);
        last = e;
    }
    ASSERT_EQ(p->nextSibling, after[0]);
    ASSERT_EQ(after[0]->nextSibling, after[1]);
    // The run ends at the first field that shows something else (iOther): iColours.iNote after
    // it is left alone; a name that only starts with the list's name is another variable.
    EXPECT_EQ(FLDrefreshLineFollowers(p, "iColours"), 2);
    EXPECT_EQ((std::vector<int>{after[0]->refreshed, after[1]->refreshed, after[2]->refreshed, after[3]->refreshed}),
              (std::vector<int>{1, 1, 0, 0}));
    after[2]->dataRef.number = 6;
    EXPECT_FALSE(FLDshowsLineOf(after[2], "iColours"));
    EXPECT_TRUE(FLDshowsLineOf(after[3], "ICOLOURS"));
    EXPECT_FALSE(FLDshowsLineOf(p, "iColours"));  // the list itself shows no line of it
    for (CountingEntry* e : after)
        delete e;
    delete p;
    CALCsetServices(keep);
}

TEST_F(PopupListField, InTheSystemLookThePointerOverTheBoxHoldsTheMouseUntilItLeaves)
{
    fldplistbase* p = make(3, 1);
    os::Win win = FLDgetHwnd(p);
    qkey none;
    auto move = [&](int32_t x, int32_t y) { p->mouseEvent(win, FLDmMouseMove, none, qpoint{x, y}, true); };
    // Another border kind has no hover look.
    move(5, 5);
    EXPECT_FALSE(WNDhasCapture(win, 1));
    WNDborderStruct b;
    WNDgetBorderSpec(win, &b);
    b.kind = FLDsystemBorderKind;
    WNDsetBorderSpec(win, &b, 0);
    move(5, 5);
    EXPECT_TRUE(WNDhasCapture(win, 1));
    EXPECT_TRUE(p->windowFlags & FLDwTracking);
    move(500, 5);
    EXPECT_FALSE(WNDhasCapture(win, 1));
    EXPECT_FALSE(p->windowFlags & FLDwTracking);
    // A press while hovering lets go before the popup opens.
    move(5, 5);
    press(p);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(WNDhasCapture(win, 1));
    EXPECT_FALSE(p->windowFlags & FLDwTracking);
    // A disabled field takes no hover.
    p->stateFlags |= FLDsDisabled;
    move(6, 6);
    EXPECT_FALSE(WNDhasCapture(win, 1));
    delete p;
}

}  // namespace

// The popup editors of property values: the factory a property opens, a popup kept on the work
// area, and the colour popup a colour push button opens — the release of the opening click chooses
// nothing, a chosen colour becomes the button's value and its click, a cancel tells the caller —
// the pattern and line grids, and the text popup.
#include <gtest/gtest.h>

#include "core/queue.h"
#include "fields/attributes.h"
#include "fields/buttons.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/services.h"
#include "fields/tests/fixture.h"
#include "ide/colourpicker.h"
#include "ide/popups/popupeditors.h"
#include "ide/popups/popupgrids.h"
#include "ide/popups/popuptext.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

class PopupEditors : public fldtest::Fields {
protected:
    void SetUp() override
    {
        Fields::SetUp();
        window = openWindow(qrect{10, 10, 409, 309});
        saved = FLDserviceTable();
        FLDservices s = saved;
        s.pickValue = POPopenButtonPicker;
        FLDsetServices(s);
    }
    void TearDown() override
    {
        POPcloseColourPopup();
        POPcloseGridPopup();
        POPkeepPopupWindow(nullptr);
        XWNDfreePending();
        FLDsetServices(saved);
        windows.clear();
        Fields::TearDown();
    }
    fldwinpush* colourButton(int32_t value, int16_t mode = PUSHmodeColourPicker)
    {
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.number = 3;
        rec.rect = qrect{20, 20, 119, 49};
        auto* b = new fldwinpush(&rec, 0, 1);
        b->updateFlags |= FLDuClassField;
        b->setDefaults();
        b->createWindow(rec);
        b->setMode(mode);
        b->pickerValue = value;
        return b;
    }
    static fldcolorpicker* openPicker()
    {
        auto* w = dynamic_cast<fldwindow*>(POPopenColourPopup());
        return w ? dynamic_cast<fldcolorpicker*>(w->firstChild) : nullptr;
    }
    // The open grid popup's grid.
    static fldpalette* openGrid()
    {
        auto* w = dynamic_cast<fldwindow*>(POPopenGridPopup());
        return w ? dynamic_cast<fldpalette*>(w->firstChild) : nullptr;
    }
    // A point inside a grid cell (column and row from 1).
    static qpoint inCell(int column, int row) { return qpoint{31 * (column - 1) + 5, 31 * (row - 1) + 5}; }
    static bool mouse(fldbasic* f, uint32_t message, qpoint at)
    {
        return f->mouseEvent(FLDgetHwnd(f), message, qkey{}, at, false);
    }

    fldtest::RecWindow* window = nullptr;
    FLDservices saved;
};

TEST_F(PopupEditors, APropertyOpensItsFactoryAndOneWithoutNothing)
{
    EXPECT_EQ(POPfactoryOf(416), POPcolourFactory);
    EXPECT_EQ(POPfactoryOf(1040), POPcolourFactory);
    EXPECT_EQ(POPfactoryOf(1), nullptr);
    // The pattern (0 to 15) opens the pattern grid, the line styles (1 to 16) the line grid.
    EXPECT_EQ(POPfactoryOf(417), POPpatternFactory);
    for (int line : {281, 469, 487, 488, 489})
        EXPECT_EQ(POPfactoryOf(line), POPlineFactory) << line;
    qpropedit record;
    record.propertyId = 1;
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(1), true), 0);
    EXPECT_EQ(POPopenColourPopup(), nullptr);
}

TEST_F(PopupEditors, APopupAtTheScreenEdgeIsMovedOntoTheWorkArea)
{
    const qrect area{0, 0, 799, 599};
    struct Case {
        qrect in, out;
    } cases[] = {
        {{100, 100, 199, 199}, {100, 100, 199, 199}},  // inside: kept
        {{750, 100, 849, 199}, {700, 100, 799, 199}},  // past the right edge: moved left
        {{100, 550, 199, 649}, {100, 500, 199, 599}},  // past the bottom: moved up
        {{100, 40, 199, 649}, {100, 40, 199, 649}},    // its top would pass the top: kept
    };
    for (const Case& c : cases) {
        const qrect r = POPkeepOnWorkArea(c.in, area);
        EXPECT_EQ(r.left, c.out.left) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.top, c.out.top) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.right, c.out.right) << c.in.left << "," << c.in.top;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.in.left << "," << c.in.top;
    }
}

TEST_F(PopupEditors, AColourButtonsPopupChoosesOnTheSecondClickAndTellsTheButton)
{
    fldwinpush* b = colourButton(0x0000FF);
    seen.clear();
    b->openPicker(false);
    fldcolorpicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->inPopup);
    EXPECT_EQ(picker->editing, 0x0000FFu);
    fldcolorgrid& grid = *picker->grids[0];
    // The release of the click that opened the popup chooses nothing.
    mouse(&grid, FLDmLeftUp, qpoint{4, 4});
    EXPECT_NE(openPicker(), nullptr);
    EXPECT_EQ(b->pickerValue, 0x0000FF);
    // The next click chooses the cell: white, the first of the standard page.
    mouse(&grid, FLDmLeftDown, qpoint{4, 4});
    mouse(&grid, FLDmLeftUp, qpoint{4, 4});
    EXPECT_EQ(b->pickerValue, 0xFFFFFF);
    EXPECT_EQ(openPicker(), nullptr);
    int clicks = 0;
    for (const fldtest::Seen& s : seen)
        clicks += s.code == FLDevClick;
    EXPECT_EQ(clicks, 1);
}

TEST_F(PopupEditors, AClickOutsideTheColourGridEndsThePopupAndTheButtonKeepsItsValue)
{
    fldwinpush* b = colourButton(0x0000FF);
    seen.clear();
    b->openPicker(false);
    fldcolorpicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    mouse(picker->grids[0], FLDmLeftDown, qpoint{-20, -20});
    EXPECT_EQ(openPicker(), nullptr);
    EXPECT_EQ(b->pickerValue, 0x0000FF);
    for (const fldtest::Seen& s : seen)
        EXPECT_NE(s.code, FLDevClick);
}

TEST_F(PopupEditors, ACancelTellsTheCallerWithNoValueAndAssignsNothing)
{
    fldval value;
    value.setLong(0x00FF00);
    int calls = 0;
    bool gotValue = true;
    qpropedit record;
    record.propertyId = 416;
    record.value = &value;
    record.x = 30;
    record.y = 30;
    record.callback = [&](void*, fldval* v) {
        ++calls;
        gotValue = v != nullptr;
    };
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(416), false), 0);
    fldcolorpicker* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->compact);
    POPcancel();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gotValue);
    EXPECT_EQ(openPicker(), nullptr);
    // Without a callback and without an inspector nothing is assigned, and nothing fails.
    qpropedit plain;
    plain.propertyId = 416;
    plain.value = &value;
    POPopenEditor(plain, POPcompactColourFactory, false);
    ASSERT_NE(openPicker(), nullptr);
    EXPECT_TRUE(openPicker()->compact);
    EXPECT_TRUE(POPdeliverValue(&value));
    EXPECT_EQ(openPicker(), nullptr);
}

TEST_F(PopupEditors, AGridPopupOpensOnTheCellOfTheValue)
{
    // Patterns count from 0 and line styles from 1, both along the rows of a 4 by 4 grid; a value
    // outside the grid opens on the first cell.
    struct Case {
        int property;
        int32_t value;
        uint32_t cell;
    } cases[] = {
        {417, 0, PALcell(1, 1)}, {417, 6, PALcell(3, 2)},  {417, 15, PALcell(4, 4)}, {417, 40, PALcell(1, 1)},
        {469, 1, PALcell(1, 1)}, {469, 16, PALcell(4, 4)}, {469, 5, PALcell(1, 2)},  {469, 0, PALcell(1, 1)},
    };
    for (const Case& c : cases) {
        fldval value;
        value.setLong(c.value);
        qpropedit record;
        record.propertyId = int16_t(c.property);
        record.value = &value;
        record.x = 40;
        record.y = 40;
        ASSERT_NE(POPopenEditor(record, POPfactoryOf(c.property), false), 0) << c.property;
        fldpalette* grid = openGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->currentCell, c.cell) << c.property << " " << c.value;
        EXPECT_EQ(grid->columns, 4);
        EXPECT_EQ(grid->rows, 4);
        EXPECT_TRUE(WNDhasCapture(FLDgetHwnd(grid), 1));
    }
    // Opening one popup ends the one open before.
    EXPECT_EQ(POPopenColourPopup(), nullptr);
}

TEST_F(PopupEditors, LineAndPatternButtonsChooseFromTheirGridOnTheSecondClick)
{
    struct Case {
        int16_t mode;
        int32_t value, chosen;
    } cases[] = {
        {PUSHmodeLinePicker, 5, 10},    // the cell of row 3, column 2 is line style 10
        {PUSHmodePatternPicker, 0, 9},  // and pattern 9
    };
    for (const Case& c : cases) {
        fldwinpush* b = colourButton(c.value, c.mode);
        seen.clear();
        b->openPicker(false);
        fldpalette* grid = openGrid();
        ASSERT_NE(grid, nullptr) << c.mode;
        EXPECT_NE(dynamic_cast<fldlinegrid*>(grid) != nullptr, c.mode == PUSHmodePatternPicker);
        // The release of the click that opened the popup chooses nothing.
        mouse(grid, FLDmLeftUp, inCell(2, 3));
        ASSERT_NE(openGrid(), nullptr);
        EXPECT_EQ(b->pickerValue, c.value);
        mouse(grid, FLDmLeftDown, inCell(2, 3));
        mouse(grid, FLDmLeftUp, inCell(2, 3));
        EXPECT_EQ(b->pickerValue, c.chosen) << c.mode;
        EXPECT_EQ(openGrid(), nullptr);
        int clicks = 0;
        for (const fldtest::Seen& s : seen)
            clicks += s.code == FLDevClick;
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(PopupEditors, AGridReleasedOutsideOrClosedByKeyGivesNoValueAndAKeyChoosesTheCurrentCell)
{
    fldwinpush* b = colourButton(3, PUSHmodeLinePicker);
    seen.clear();
    b->openPicker(true);
    fldpalette* grid = openGrid();
    ASSERT_NE(grid, nullptr);
    mouse(grid, FLDmLeftDown, inCell(4, 4));
    mouse(grid, FLDmLeftUp, qpoint{-30, 200});
    EXPECT_EQ(openGrid(), nullptr);
    EXPECT_EQ(b->pickerValue, 3);

    // Key 32 ends the popup without a value; 28 chooses the cell the arrow keys moved to.
    b->openPicker(true);
    grid = openGrid();
    ASSERT_NE(grid, nullptr);
    grid->keyEvent(FLDgetHwnd(grid), FLDmKeyDown, qkey::qkeyVirtual(32, false, false, false), false);
    EXPECT_EQ(openGrid(), nullptr);
    EXPECT_EQ(b->pickerValue, 3);
    b->openPicker(true);
    grid = openGrid();
    ASSERT_NE(grid, nullptr);
    grid->keyEvent(FLDgetHwnd(grid), FLDmKeyDown, qkey::qkeyVirtual(VCHright, false, false, false), false);
    grid->keyEvent(FLDgetHwnd(grid), FLDmKeyDown, qkey::qkeyVirtual(28, false, false, false), false);
    EXPECT_EQ(b->pickerValue, 4);
    EXPECT_EQ(openGrid(), nullptr);
}

TEST_F(PopupEditors, ATextPopupHoldsTheValueAndOkHandsBackWhatWasTyped)
{
    EXPECT_EQ(POPfactoryOf(743), POPtextFactory);
    EXPECT_EQ(POPfactoryOf(928), POPtextFactory);
    fldval value;
    FLDsetResultText(value, "North\rSouth");
    std::vector<std::string> got;
    qpropedit record;
    record.propertyId = 743;
    record.value = &value;
    record.x = 50;
    record.y = 60;
    record.callback = [&](void*, fldval* v) { got.push_back(v ? FLDvalueText(*v) : "<none>"); };
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(743), false), 0);
    auto* w = dynamic_cast<wndtextpopup*>(POPopenPopupWindow());
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->box, nullptr);
    EXPECT_EQ(w->box->str(), "North\rSouth");
    EXPECT_EQ(w->box->caret, int32_t(w->box->str().size()));
    w->box->insertChars(w->box->caret, "\rEast", 5);
    fldevent ok(FLDevOk, w, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
    qevent* out = nullptr;
    w->handleChildEvent(w, ok, out);
    EXPECT_EQ(got, (std::vector<std::string>{"North\rSouth\rEast"}));
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    // Cancelled: the caller hears of no value; another popup ends the text popup too.
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(743), false), 0);
    w = dynamic_cast<wndtextpopup*>(POPopenPopupWindow());
    ASSERT_NE(w, nullptr);
    fldevent cancel(FLDevCancel, w, nullptr, nullptr, FLDgetHwnd(w), true, 0, nullptr);
    w->handleChildEvent(w, cancel, out);
    EXPECT_EQ(got.back(), "<none>");
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(743), false), 0);
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(416), false), 0);
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
}

}  // namespace

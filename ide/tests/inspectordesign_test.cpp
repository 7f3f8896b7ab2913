// A design window's selection shown in the property inspector through the window layer's
// services: one field alone, several collected, a value committed to the field from the
// inspector, and the inspector letting go when the design window closes.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include "core/keys.h"
#include "core/queue.h"
#include "core/services.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "fields/tests/fixture.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "ide/popups/popupchoice.h"
#include "ide/popups/popupgrids.h"
#include "ide/tests/designwindowfixture.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "library/classref.h"
#include "notation/errnums.h"
#include "os/input.h"
#include "os/tests/wm_fixture.h"
#include "platform/gdi.h"
#include "platform/wndpaint.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "ide/inspector/inspectoreditors.h"
#include "ide/inspector/inspectorinfo.h"
#include "ide/inspector/inspectortext.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/windesign.h"
#include "windows/windesignsel.h"
#include "windows/winfields.h"
#include "core/errnums.h"
#include "windows/messageboxes.h"

namespace {

class InspectorDesign : public idetest::DataMaintDisplayTest {
protected:
    InspectorDesign()
    {
        sources = {{"wOrders.cls", "class wOrders\nkind window\nfield 0 eName 10 10 20 100\nfield 0 eCity 40 10 20 100\n"},
                   {"wNotes.cls", "class wNotes\nkind window\nfield label lNote 10 10 20 100\ntext A note\n"
                                  "field rectangle rFrame 40 10 30 100\n"}};
        answersBoxes = true;
    }
    void closeWindows() override { PRPcloseWindow(); }
    fldwindesign* design() { return idetest::openDesign(*library, "wOrders"); }
    static fldbasic* field(fldbasic* w, int n) { return idetest::classField(w, n); }
};

TEST_F(InspectorDesign, ASelectedFieldIsInspectedAndTakesItsValuesFromTheInspector)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    fldbasic* name = field(w, 1);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(WINserviceTable().inspectDesign) << "the inspector follows design windows";
    FLDMODsend(name, FLDMODinspect, 1);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->entries.size(), 1u);
    EXPECT_EQ(PRPgetInspected(), static_cast<void*>(w));
    EXPECT_EQ(grid->objectClass, PRPclassDesign);
    EXPECT_TRUE(SVCserviceTable().commands.inspecting());

    // The field's top, read and assigned through the field's own properties.
    fldvalbuf top;
    PRPgetValue(top, *grid, 401, 0, nullptr);
    EXPECT_EQ(top.getLong(), 10);
    fldvalbuf moved;
    moved.setLong(50);
    ASSERT_TRUE(PRPassignValue(moved, *grid, 401, 0, false));
    qrect r;
    FLDgetRectInParent(name, r);
    EXPECT_EQ(r.top, 50);

    // Two fields collected as one selection show only what both offer, and values they share.
    const auto& s = WINserviceTable();
    s.inspectMultiple(true);
    s.inspectDesign(name, false);
    s.inspectDesign(field(w, 2), false);
    s.inspectMultiple(false);
    ASSERT_EQ(grid->entries.size(), 2u);
    fldvalbuf left;
    PRPgetValue(left, *grid, 402, 0, nullptr);
    EXPECT_EQ(left.getLong(), 10);
    PRPgetValue(top, *grid, 401, 0, nullptr);
    EXPECT_EQ(top.type(), PRPtypeDiffering);

    // Closing the design window lets the inspector go.
    XWNDcloseAll();
    XWNDfreePending();
    EXPECT_EQ(PRPgetInspected(), nullptr);
    EXPECT_TRUE(grid->entries.empty());
}

// The background objects of a design window: the n-th (1 the first).
fldbasic* backgroundField(fldbasic* window, int n)
{
    for (fldbasic* f = window->firstChild; f; f = f->nextSibling)
        if (f->number >= FLDMODfirstBackgroundNumber && --n == 0)
            return f;
    return nullptr;
}

TEST_F(InspectorDesign, ABackgroundObjectIsShownAndRenamedByItsName)
{
    fldwindesign* w = idetest::openDesign(*library, "wNotes");
    ASSERT_NE(w, nullptr);
    // Each object by its own name, not by its field number.
    const char* const names[] = {"lNote", "rFrame"};
    for (int n = 1; n <= 2; ++n) {
        fldbasic* object = backgroundField(w, n);
        ASSERT_NE(object, nullptr) << n;
        FLDMODsend(object, FLDMODinspect, 1);
        PRPgrid* grid = PRPcurrent();
        ASSERT_NE(grid, nullptr);
        fldvalbuf name;
        PRPgetValue(name, *grid, NOTidName, 0, nullptr);
        str255 text;
        name.getChar(text);
        EXPECT_STREQ(text.cstring(STRtagInternal), names[n - 1]) << n;
        // A background object is of the field object kind (it showed the constant of number 0).
        fldvalbuf kind;
        PRPgetValue(kind, *grid, 441, 0, nullptr);
        EXPECT_EQ(PRPvalueTextOf(441, NOTpropertyInfo(441), kind), "kFieldObject") << n;
    }
    // Renamed in the inspector, the object takes the new name; the other keeps its own.
    FLDMODsend(backgroundField(w, 1), FLDMODinspect, 1);
    fldvalbuf renamed;
    renamed.setChar(str255("lRemark", STRtagInternal), 0);
    ASSERT_TRUE(PRPassignValue(renamed, *PRPcurrent(), NOTidName, 0, false));
    EXPECT_EQ(FLDgetName(w, backgroundField(w, 1)), "lRemark");
    EXPECT_EQ(FLDgetName(w, backgroundField(w, 2)), "rFrame");
}

TEST_F(InspectorDesign, CommandSixtyEightDetachesWhatTheInspectorShows)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    FLDMODsend(field(w, 1), FLDMODinspect, 1);
    ASSERT_NE(PRPgetInspected(), nullptr);
    SVCserviceTable().commands.detachInspector();
    EXPECT_EQ(PRPgetInspected(), nullptr);
    EXPECT_FALSE(SVCserviceTable().commands.inspecting());
}

TEST_F(InspectorDesign, ChangingTheShownFieldPropertyRedrawsTheDesignWindowsOfItsKind)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    os::Win win = FLDgetHwnd(w);
    qrgn* update = GDIcreateRoundRectRgn(0, 0, 0, 0, 0, 0);
    qrect client;
    WNDgetClientRect(win, &client);
    const qrect corner{client.left, client.top, client.left + 2, client.top + 2};
    WNDupdateWindow(win);
    WNDgetUpdateRgn(win, update);
    ASSERT_FALSE(GDIrectInRegion(update, &corner));
    // Window classes' design windows label their fields with property 440 unless told otherwise.
    ASSERT_EQ(PRPgetShownFieldProperty(2), 440);
    PRPredrawShownProperty(3);  // another kind: nothing to redraw
    WNDgetUpdateRgn(win, update);
    EXPECT_FALSE(GDIrectInRegion(update, &corner));
    PRPredrawShownProperty(2);
    WNDgetUpdateRgn(win, update);
    EXPECT_TRUE(GDIrectInRegion(update, &corner));
    GDIdeleteRgn(update);
}

TEST_F(InspectorDesign, ALinesMenuMakesItsPropertyTheOneTheDesignFieldsShow)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    FLDMODsend(field(w, 1), FLDMODinspect, 1);
    PRPwindow* window = PRPinspectorWindow();
    ASSERT_NE(window, nullptr);
    PRPgridField& g = *window->gridField;
    PRPshowProperty(401);
    const int line = g.grid.currentLine;
    ASSERT_EQ(PRPlineRow(g.grid, line)->id, 401);
    ASSERT_EQ(PRPgetShownFieldProperty(2), 440);
    // The field's inherited state cannot change, so the menu's only enabled line is 1213.
    os::inputKeyPress(os::vk::down);
    os::inputKeyPress(os::vk::enter);
    const qpoint at{5, (line - g.topLine) * g.grid.lineHeight + 2};
    EXPECT_EQ(g.contextMenu(at), PRPoptShownField);
    EXPECT_EQ(PRPgetShownFieldProperty(2), 401);
    PRPsetShownFieldProperty(2, 0);
    EXPECT_EQ(PRPgetShownFieldProperty(2), 440);
}

TEST_F(InspectorDesign, ARunningFieldThatGoesAwayHasNoRowsAndTheInspectorIsToldToLetGo)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    fldbasic* f = field(w, 2);
    ASSERT_NE(f, nullptr);
    RECREF context;
    PRPinspect(context, f, 0, new fielditem(f, nullptr, 0), f, true, false, true);
    PRPgrid& grid = *PRPcurrent();
    ASSERT_FALSE(grid.rows.empty());
    delete f;
    EVTmainQueue()->clear();
    PRPrebuildRows(grid, 0);
    EXPECT_TRUE(grid.rows.empty());
    EXPECT_TRUE(EVTmainQueue()->hasCommand(ACMDdetachInspector));
    // The value of a property is not read from it, nor assigned.
    fldvalbuf v;
    v.setLong(5);
    EXPECT_FALSE(PRPassignValue(v, grid, 401, 0, false));
    EVTmainQueue()->clear();
}

TEST_F(InspectorDesign, TheTextStyleChoiceAssignsTheCheckedStylesToTheField)
{
    fldwindesign* w = design();
    ASSERT_NE(w, nullptr);
    fldbasic* name = field(w, 1);
    ASSERT_NE(name, nullptr);
    FLDMODsend(name, FLDMODinspect, 1);
    PRPgrid* grid = PRPcurrent();
    ASSERT_NE(grid, nullptr);
    fldvalbuf style;
    style.setLong(1);
    ASSERT_TRUE(PRPassignValue(style, *grid, 467, 0, false));
    PRPgetValue(style, *grid, 467, 0, nullptr);
    qpropedit record;
    record.propertyId = 467;
    record.value = &style;
    record.inspector = grid;
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(467), false), 0);
    auto* popup = dynamic_cast<fldwindow*>(POPopenGridPopup());
    ASSERT_NE(popup, nullptr);
    auto* list = dynamic_cast<fldchoicelist*>(popup->firstChild);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedLines(), (std::vector<int32_t>{1}));
    // Underline added, then Return: bold and underline together.
    list->toggle(3);
    list->keyEvent(FLDgetHwnd(list), FLDmKeyDown, qkey::qkeyVirtual(28, false, false, false), true);
    EXPECT_EQ(POPopenGridPopup(), nullptr);
    PRPgetValue(style, *grid, 467, 0, nullptr);
    EXPECT_EQ(style.getLong(), 5);
    EXPECT_EQ(name->textSpec.style, 5);
    XWNDcloseAll();
    XWNDfreePending();
}

// The design window itself: its class's description and notes, its colours and its background
// pattern are assignable, read back as assigned, and are still there when the class is designed
// again (the window's own colours and pattern went to its design field alone, and were lost).
TEST_F(InspectorDesign, TheWindowClassKeepsTheTextsColoursAndPatternTheInspectorGivesIt)
{
    struct change {
        int id;
        const char* text;  // null: a number
        int32_t number;
    };
    const change changes[] = {
        {417, nullptr, 1},
        {NOTidDesc, "Orders taken", 0},
        {143, "Kept for the shop", 0},
        {417, nullptr, 3},
        {416, nullptr, 0x00204080},
        {464, nullptr, int32_t(0x80000005u)},
    };
    auto inspectWindow = [&]() -> PRPgrid* {
        fldwindesign* w = design();
        if (!w)
            return nullptr;
        FLDMODsend(w, FLDMODinspect, 1);
        PRPgrid* grid = PRPcurrent();
        return grid && grid->entries.size() == 1 ? grid : nullptr;
    };
    auto reads = [](PRPgrid& grid, const change& c) {
        fldvalbuf v;
        PRPgetValue(v, grid, c.id, 0, nullptr);
        if (!c.text)
            return v.getLong() == c.number;
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagInternal)) == c.text;
    };
    PRPgrid* grid = inspectWindow();
    ASSERT_NE(grid, nullptr);
    for (const change& c : changes) {
        SCOPED_TRACE(c.id);
        PRProwState state;
        fldvalbuf before;
        PRPgetValue(before, *grid, c.id, 0, &state);
        EXPECT_TRUE(state.assignable);
        fldvalbuf v;
        if (c.text)
            v.setChar(str255(c.text, STRtagInternal), 0);
        else
            v.setLong(c.number);
        ASSERT_TRUE(PRPassignValue(v, *grid, c.id, 0, false));
        EXPECT_TRUE(reads(*grid, c));
    }
    XWNDcloseAll();
    XWNDfreePending();
    grid = inspectWindow();
    ASSERT_NE(grid, nullptr);
    for (std::size_t i = 1; i < std::size(changes); ++i)  // the first pattern was stepped on
        EXPECT_TRUE(reads(*grid, changes[i])) << "lost: " << changes[i].id;
    XWNDcloseAll();
    XWNDfreePending();
}

// Every kind of field in a design window shows its properties in the inspector, and a double
// click's step on a line that says it was taken moves the value: a button's face style stepped
// from System to "System coloured", which the button keeps as System, and so stayed there.
class InspectorEveryKind : public InspectorDesign {
protected:
    InspectorEveryKind() { sources.push_back({"wKinds.cls", "class wKinds\nkind window\nproperty $width 600\nproperty $height 900\nfield entry f1 10 10 20 100\nfield checkbox f2 35 10 20 100\nfield radio f3 60 10 20 100\nfield button f4 85 10 20 100\nfield buttonarea f5 110 10 20 100\nfield list f6 135 10 20 100\nfield picture f7 160 10 20 100\nfield popupmenu f8 185 10 20 100\nfield droplist f9 210 10 20 100\nfield popuplist f10 235 10 20 100\nfield combo f11 260 10 20 100\nfield table f12 285 10 20 100\nfield subwindow f13 310 10 20 100\nfield masked f14 335 10 20 100\nfield multiline f15 360 10 20 100\nfield scrollbox f16 385 10 20 100\nfield tabstrip f17 410 10 20 100\nfield fieldobject f18 435 10 20 100\nfield treelist f19 460 10 20 100\nfield stringgrid f20 485 10 20 100\nfield checklist f21 510 10 20 100\nfield tabpane f22 535 10 20 100\nfield groupbox f23 560 10 20 100\nfield iconarray f24 585 10 20 100\nfield datagrid f25 610 10 20 100\nfield pagepane f26 635 10 20 100\nfield headedlist f27 660 10 20 100\nfield colourpicker f28 685 10 20 100\nfield richtext f29 710 10 20 100\nfield ruler f30 735 10 20 100\nfield statictext f31 760 10 20 100\nfield colourpalette f32 785 10 20 100\nfield patternpalette f33 810 10 20 100\nfield linepalette f34 835 10 20 100\n"}); }
};

TEST_F(InspectorEveryKind, EachFieldKindsValuesStepOnAndReadBack)
{
    fldwindesign* w = idetest::openDesign(*library, "wKinds");
    ASSERT_NE(w, nullptr);
    int fields = 0, stepped = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        if (f->number < 1 || f->number >= FLDMODfirstBackgroundNumber)
            continue;
        ++fields;
        SCOPED_TRACE("field " + std::to_string(f->number));
        FLDMODsend(f, FLDMODinspect, 1);
        PRPgrid* grid = PRPcurrent();
        ASSERT_NE(grid, nullptr);
        EXPECT_GT(grid->rows.size(), 10u);
        std::vector<int16_t> ids;
        for (const PRProw& r : grid->rows)
            if (r.id > 0 && r.owner == 0)
                ids.push_back(r.id);
        for (int16_t id : ids) {
            const int kind = NOTpropertyInfo(id).valueKind;
            // The place and size are left alone (the fields would move over each other).
            if (id >= 401 && id <= 404)
                continue;
            if (kind != PRPkindBoolean && kind != PRPkindPattern && kind != PRPkindColour && kind != PRPkindConstant)
                continue;
            PRPselectRow(*grid, id);
            const PRProw* row = PRPlineRow(*grid, grid->currentLine);
            if (!row || row->id != id)
                continue;
            fldvalbuf before, after;
            PRPgetValue(before, *grid, id, 0, nullptr);
            if (!PRPcycleValue(*grid))
                continue;
            ++stepped;
            PRPgetValue(after, *grid, id, 0, nullptr);
            EXPECT_NE(after.getLong(), before.getLong()) << "property " << id << " did not move";
        }
    }
    EXPECT_GE(fields, 30);
    EXPECT_GT(stepped, 5 * fields);
    XWNDcloseAll();
    XWNDfreePending();
}

}  // namespace

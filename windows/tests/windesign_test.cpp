// Design windows on the headless display: window and remote form classes opened for design, their
// fields selected and moved, the design-mode attributes, the hot key between a running window and
// its design window, and the design written back into the class, which must hold the edit and
// nothing else.
#include "windows/tests/windesignfixture.h"
#include "platform/corestartup.h"

#include <memory>

#include "notation/errnums.h"
#include "notation/hooks.h"
#include "notation/item.h"
#include "notation/params.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "windows/dialogfields.h"
#include "windows/wincatalogues.h"
#include "windows/winfields.h"
#include "windows/windowlist.h"

namespace {

TEST_F(DesignWindows, OpeningBuildsTheClassInDesignModeWithoutAnInstance)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, FLDkindDesignWindow);
    EXPECT_EQ(w->helpId, WINdesignHelpWindow);
    EXPECT_TRUE(w->inDesign());
    EXPECT_EQ(w->windowInstance(), nullptr);
    EXPECT_EQ(w->frame()->id, FLDkindDesignWindow);
    EXPECT_TRUE(XWNDisVisible(w->frame()));
    std::vector<std::string> names;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        names.push_back(FLDgetName(w, f));
        EXPECT_TRUE(f->inDesign());
        EXPECT_TRUE(f->designBits & FLDdSelectable);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"eCustomer", "bSave", "eNote"}));
    // The class knows its editor; a running window search does not see the design window.
    CLASSREF cls = classOf("wOrders");
    EXPECT_EQ(cls.library->getEditor(cls.number, 0), w);
    EXPECT_EQ(WINSTfindForClass(cls), nullptr);
    // Its caption names the class with its library, in the words of a design window, so that
    // the Window menu tells it from the class's running windows.
    str255 title;
    XWNDgetTitle(w->frame(), title);
    EXPECT_EQ(plain(title), "Window class w.wOrders");
    std::string listed;
    WINMENUtitle(w->frame(), listed);
    EXPECT_EQ(listed, "Window class w.wOrders");

    // A second open brings the same window to the front.
    EXPECT_EQ(WINSTopenDesign(cls, 0), 0);
    EXPECT_EQ(WINSTfindDesignWindow(cls), w);
    EXPECT_EQ(designWindowCount(), 1);
    // A field to select comes with the open.
    EXPECT_EQ(WINSTopenDesign(cls, 2), 0);
    EXPECT_EQ(FLDMODfirstSelected(w), child(w, 2));
    EXPECT_EQ(FLDMODcountAll(w), 1);
}

TEST_F(DesignWindows, AHiddenClassIsRefusedAndNothingOpens)
{
    CLASSREF cls = classOf("wHidden");
    EXPECT_EQ(WINSTopenDesign(cls, 0), 101);
    EXPECT_EQ(WINSTfindDesignWindow(cls), nullptr);
    EXPECT_EQ(designWindowCount(), 0);
}

TEST_F(DesignWindows, ARemoteFormOpensInItsOwnDesignWindow)
{
    CLASSREF cls = classOf("fForm");
    ASSERT_EQ(WINSTopenFormDesign(cls, 0), 0);
    fldwindesign* w = WINSTfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, FLDkindDesignWindow2);
    EXPECT_EQ(w->helpId, WINdesignHelpForm);
    EXPECT_TRUE(w->isRemoteFormDesign());
    EXPECT_NE(w->firstChild, nullptr);
    str255 title;
    XWNDgetTitle(w->frame(), title);
    EXPECT_EQ(plain(title), "Remote form w.fForm");
}

TEST_F(DesignWindows, WritingBackStoresTheMoveAndNothingElse)
{
    const classImage before = image("wOrders");
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    // Without an edit the class comes back exactly as it was.
    WINSTwriteBackDesign(*w, false);
    classImage same = image("wOrders");
    EXPECT_EQ(same.fields, before.fields);
    EXPECT_EQ(same.main, before.main);

    // Field 2 moves and grows.
    fldbasic* save = child(w, 2);
    WNDmoveWindow(FLDgetHwnd(save), 50, 60, 90, 30, 1);
    WINSTwriteBackDesign(*w, true);
    const classImage after = image("wOrders");
    ASSERT_EQ(after.count, before.count);
    EXPECT_EQ(after.names, before.names);
    EXPECT_EQ(after.main, before.main);
    for (int n = 0; n < after.count; ++n)
        for (int column = 1; column <= 48; ++column) {
            const int32_t was = before.fields[size_t(n)][size_t(column - 1)];
            const int32_t now = after.fields[size_t(n)][size_t(column - 1)];
            if (n == 1 && column >= WRfldLeft && column <= WRfldHeight)
                continue;
            EXPECT_EQ(now, was) << "field " << n + 1 << " column " << column;
        }
    const std::vector<int32_t>& moved = after.fields[1];
    EXPECT_EQ(moved[WRfldLeft - 1], 50);
    EXPECT_EQ(moved[WRfldTop - 1], 60);
    EXPECT_EQ(moved[WRfldWidth - 1], 90);
    EXPECT_EQ(moved[WRfldHeight - 1], 30);

    // Closing writes the design back and lets the class go; the library keeps it.
    CLASSREF cls = classOf("wOrders");
    XWNDclose(w->frame(), 1, 0);
    XWNDfreePending();
    EXPECT_EQ(WINSTfindDesignWindow(cls), nullptr);
    EXPECT_EQ(cls.library->getEditor(cls.number, 0), nullptr);
    APPcloseAllLibraries(true, true);
    openLibrary();
    const classImage stored = image("wOrders");
    EXPECT_EQ(stored.fields, after.fields);
}

TEST_F(DesignWindows, InheritedFieldsAreShownButNotWrittenBack)
{
    const classImage before = image("wDerived");
    fldwindesign* w = design("wDerived");
    ASSERT_NE(w, nullptr);
    fldbasic* inherited = nullptr;
    fldbasic* own = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        (FLDgetName(w, f) == "eInherited" ? inherited : own) = f;
    ASSERT_NE(inherited, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(inherited->updateFlags & FLDuInherited);
    EXPECT_FALSE(FLDMODisEditable(inherited));
    EXPECT_TRUE(FLDMODisEditable(own));
    WNDmoveWindow(FLDgetHwnd(inherited), 200, 200, 100, 20, 1);
    WINSTwriteBackDesign(*w, false);
    EXPECT_EQ(image("wDerived").fields, before.fields);
    EXPECT_EQ(image("wBase").fields[0][WRfldLeft - 1], 10);
}

TEST_F(DesignWindows, TheGridIsADesignAttributeWrittenIntoTheClass)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    // The grid comes from the class.
    CLASSREF cls = classOf("wOrders");
    wrfmt::sizeSettings stored;
    wrfmt(cls.library, cls.number, false).getSizeSettings(stored);
    EXPECT_EQ(read(w, WRpropGridWidth), stored.horizontal);
    // Steps outside 2 to 200 are refused and leave the grid as it was.
    EXPECT_FALSE(assign(w, WRpropGridWidth, 1));
    EXPECT_FALSE(assign(w, WRpropGridHeight, 201));
    EXPECT_EQ(w->gridX, stored.horizontal);
    EXPECT_TRUE(assign(w, WRpropGridWidth, 10));
    EXPECT_TRUE(assign(w, WRpropGridHeight, 12));
    EXPECT_TRUE(assign(w, WRpropGridSnap, 1));
    EXPECT_TRUE(assign(w, WRpropGridShown, 1));
    EXPECT_TRUE(w->designFlags & FLDdesignShowGrid);
    EXPECT_EQ(w->gridBits & (FLDgridSnapSize | FLDgridSnapMove), FLDgridSnapSize | FLDgridSnapMove);
    WINSTwriteBackDesign(*w, false);
    wrfmt format(cls.library, cls.number, false);
    wrfmt::sizeSettings s;
    format.getSizeSettings(s);
    EXPECT_EQ(s.horizontal, 10);
    EXPECT_EQ(s.vertical, 12);
    EXPECT_TRUE(s.flag3);
    EXPECT_TRUE(s.flag5);
}

// The inspector shows a design window through the item of its own field: the class's description
// and note are set and read there, and a field of the window does not answer them for the class.
TEST_F(DesignWindows, TheDescriptionAndNoteOfTheWindowsOwnFieldAreTheClasss)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    const CLASSREF cls = classOf("wOrders");
    fielditem window(w, nullptr, 0);
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    for (int id : {NOTidDesc, NOTidNote}) {
        SCOPED_TRACE(id);
        const std::string text = id == NOTidDesc ? "The orders of a day" : "Kept for the accounts";
        fldval given, result;
        given.setChar(str255(text.c_str(), STRtagInternal), 0);
        fldval* values[1] = {&given};
        notationparams params(nullptr, nullptr, values, -1);
        ASSERT_EQ(window.callMethod(id, 10, 0, none, result), 1);
        EXPECT_EQ(result.getBool(), fvbYes);
        ASSERT_EQ(window.callMethod(id, 9, 0, params, result), 1);
        EXPECT_EQ(result.getBool(), fvbYes);
        fldval read;
        ASSERT_EQ(window.callMethod(id, 0, 0, none, read), 1);
        str255 back;
        read.getChar(back);
        EXPECT_EQ(plain(back), text);
    }
    str255 desc;
    cls.library->getClassDescription(cls.number, desc);
    EXPECT_EQ(plain(desc), "The orders of a day");
    // A field's own item is no way to the class.
    fldbasic* field = w->firstChild;
    ASSERT_NE(field, nullptr);
    fielditem inside(field, nullptr, 0);
    fldval given, result;
    given.setChar(str255("Changed", STRtagInternal), 0);
    fldval* values[1] = {&given};
    notationparams params(nullptr, nullptr, values, -1);
    inside.callMethod(NOTidDesc, 9, 0, params, result);
    cls.library->getClassDescription(cls.number, desc);
    EXPECT_EQ(plain(desc), "The orders of a day");
}

TEST_F(DesignWindows, WindowFlagsAreTurnedOnOnlyWhereTheTypeAllowsThem)
{
    // Type 1 (wTool): the size limit needs type 0 with a close box.
    fldwindesign* w = design("wTool");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(assign(w, WRpropSizeLimited, 1));
    EXPECT_EQ(read(w, WRpropSizeLimited), 0);
    EXPECT_TRUE(assign(w, WRpropSizeLimited, 0));
    EXPECT_TRUE(assign(w, WRpropModal, 1));
    EXPECT_EQ(read(w, WRpropModal), 1);
    // Type 4 forces the hosting and second flags on.
    EXPECT_TRUE(assignType(w, 4));
    EXPECT_TRUE(w->hostingFlag);
    EXPECT_TRUE(w->secondFlag);
    EXPECT_FALSE(w->openedByMethod);
    // A value that is no type constant leaves everything as it was.
    EXPECT_FALSE(assign(w, WRpropStyle, 77));
    bool ok = false;
    fldval type;
    EXPECT_TRUE(w->attribute(WRpropStyle, 0, nullptr, type, nullptr));
    EXPECT_EQ(type.getConstValue(130, 139, ok), 4);
}

TEST(DesignFlags, WhichFlagsTheWindowTypeAllows)
{
    // The type in the low four bits; close box bit 8, grow box 10, modal 11, size limited 14.
    struct flagCase {
        uint16_t word;
        int attribute;
        bool allowed;
    } cases[] = {
        {0x0000, WRpropCloseBox, true},     {0x0001, WRpropCloseBox, false},
        {0x0801, WRpropCloseBox, true},     {0x0004, WRpropCloseBox, true},
        {0x0000, WRpropZoomBox, true},      {0x0004, WRpropGrowBox, false},
        {0x0001, WRpropModal, true},        {0x0000, WRpropModal, false},
        {0x0100, WRpropSizeLimited, true},  {0x0000, WRpropSizeLimited, false},
        {0x0101, WRpropSizeLimited, false}, {0x0100, WRpropKeepOnScreen, true},
        {0x0500, WRpropKeepOnScreen, false}, {0x4100, WRpropKeepOnScreen, false},
        {0x0901, WRpropKeepOnScreen, true},  {0x0000, WRpropTitle, true},
    };
    for (const flagCase& c : cases)
        EXPECT_EQ(WINSTflagAllowed(c.word, c.attribute), c.allowed) << std::hex << c.word << " " << std::dec << c.attribute;
}

TEST_F(DesignWindows, TheHotKeyRunsADesignAndDesignsARunningWindow)
{
    const qkey key = WINSTdesignKey();
    ASSERT_NE(key.code, 0);
    CLASSREF cls = classOf("wOrders");
    fldwininst* running = nullptr;
    ASSERT_EQ(WINSTopen(nullptr, WINSTcommandOpen, cls, str255(), WINSTposition{}, nullptr, INSTnoParameters, running),
              0);
    EVTmainQueue()->clear();
    // Another key does nothing.
    EXPECT_FALSE(WINSTdesignHotKey(qkey::qkeyChar('Q', false, false, true)));
    // In the running window the key opens its class for design.
    EXPECT_TRUE(WINSTdesignHotKey(key));
    EVTmainQueue()->process();
    fldwindesign* w = WINSTfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(designWindowCount(), 1);

    // In the design window it runs the class: the design goes, a running window opens.
    XWNDclose(running->frame(), 1, 0);
    XWNDfreePending();
    XWNDbringToFront(w->frame(), 1, 0);
    // A key no field takes reaches the hot key through the field events.
    FLDservices services = FLDserviceTable();
    services.designHotKey = WINSTdesignHotKey;
    FLDsetServices(services);
    qkey pressed = key;
    EVsendFieldEvent(FLDevKey, w, nullptr, &pressed, FLDgetHwnd(w), false, nullptr, 0, false, 0);
    EVTmainQueue()->process();
    XWNDfreePending();
    EXPECT_EQ(WINSTfindDesignWindow(cls), nullptr);
    running = WINSTfindForClass(cls);
    ASSERT_NE(running, nullptr);
    // Once more: the running window is open, so running the design brings it to the front.
    ASSERT_EQ(WINSTopenDesign(cls, 0), 0);
    w = WINSTfindDesignWindow(cls);
    ASSERT_NE(w, nullptr);
    XWNDbringToFront(w->frame(), 1, 0);
    EXPECT_TRUE(WINSTdesignHotKey(key));
    EVTmainQueue()->process();
    XWNDfreePending();
    EXPECT_EQ(WINSTfindDesignWindow(cls), nullptr);
    EXPECT_EQ(WINSTfindForClass(cls), running);
}

// ---- the grid and rectangle routines

// A field with a minimum tracking size, as the window-size query answers it.
class minField : public fldbasic {
public:
    minField(const FLDCREATE* record, int32_t w, int32_t h) : fldbasic(record), minW(w), minH(h) {}
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (message == os::msg::getMinMaxInfo && lp) {
            auto* info = reinterpret_cast<WNDminMaxInfo*>(lp);
            info->minTrackSize = qpoint{minW, minH};
            return 1;
        }
        return fldbasic::eventProc(win, message, wp, lp, flag);
    }
    int32_t minW, minH;
};

TEST(DesignGrid, CoordinatesGoToTheNearestLineTiesGoingDown)
{
    struct snapCase {
        int32_t v, grid, phase, snapped;
    } cases[] = {
        {14, 10, 0, 10}, {16, 10, 0, 20}, {15, 10, 0, 10}, {0, 10, 0, 0},   {20, 10, 0, 20},
        {-14, 10, 0, -10}, {-15, 10, 0, -20}, {-16, 10, 0, -20}, {13, 5, 0, 15}, {12, 5, 0, 10},
        {14, 10, 3, 17}, {7, 8, 0, 8},
    };
    for (const snapCase& c : cases)
        EXPECT_EQ(DSGsnapCoordinate(c.v, c.grid, c.phase), c.snapped) << c.v << " on " << c.grid << "+" << c.phase;
}

TEST(DesignGrid, RectanglesAreNormalisedAndResizedWithinTheirLimits)
{
    qrect r{30, 40, 10, 20};
    DSGnormaliseRect(r);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}), std::vector<int32_t>({10, 20, 30, 40}));
    EXPECT_EQ(DSGsharedRect().left, 0);

    // A square resize of a 40 by 30 rectangle gives 40 by 40.
    qrect box{0, 0, 40, 30};
    const int32_t none[4] = {0, 0, 0, 0};
    DSGapplyResize(nullptr, 0, box, none, true);
    EXPECT_EQ(box.right - box.left, 40);
    EXPECT_EQ(box.bottom - box.top, 40);
    // A mirrored rectangle takes the deltas on its opposite edges and grows the way it lies.
    qrect mirrored{40, 0, 0, 30};
    const int32_t widen[4] = {0, 0, 5, 0};
    DSGapplyResize(nullptr, 0, mirrored, widen, false);
    EXPECT_EQ(mirrored.left, 45);
    EXPECT_EQ(mirrored.right, 0);
}

TEST_F(DesignWindows, DragsSnapToTheGridAndKeepTheMinimumSize)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    w->gridX = w->gridY = 10;
    FLDCREATE record;
    record.initFromParent(w, nullptr);
    record.rect = qrect{110, 110, 159, 139};  // left 110, width 50, height 30
    record.design = 1;
    auto* f = new minField(&record, 35, 25);
    f->createWindow(record);
    os::Win win = FLDgetHwnd(w);

    // Without the snap bits nothing changes.
    DSGdrag drag;
    drag.window = w;
    drag.deltas[0] = drag.deltas[2] = 4;
    EXPECT_FALSE(DSGsnapDrag(f, win, drag));
    EXPECT_EQ(drag.deltas[0], 4);

    // A move keeps the size: left 114 goes back to 110, the other edges alike.
    w->gridBits = FLDgridSnapMove;
    drag.deltas[1] = drag.deltas[3] = 6;
    ASSERT_TRUE(DSGsnapDrag(f, win, drag));
    EXPECT_EQ(std::vector<int32_t>(drag.deltas, drag.deltas + 4), std::vector<int32_t>({0, 10, 0, 10}));

    // A resize only snaps with its own bit; the right edge dragged to 124 would leave 14 pixels
    // of a 35 minimum: it stops at the grid line past the minimum (150).
    DSGdrag size;
    size.window = w;
    size.flags = DSGresize;
    size.handle = 7;
    size.deltas[2] = -36;
    EXPECT_FALSE(DSGsnapDrag(f, win, size));
    w->gridBits = FLDgridSnapSize;
    ASSERT_TRUE(DSGsnapDrag(f, win, size));
    EXPECT_EQ(size.deltas[2], 150 - 160);
    EXPECT_EQ(size.deltas[0], 0);

    // Applied by hand, a resize below the minimum stops at it.
    qrect r{110, 110, 160, 140};
    const int32_t shrink[4] = {0, 0, -40, -20};
    DSGapplyResize(f, win, r, shrink, false);
    EXPECT_EQ(r.right - r.left, 35);
    EXPECT_EQ(r.bottom - r.top, 25);
}

// ---- the selection

TEST_F(DesignWindows, AGroupIsSelectedAndCountedAsOne)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    fldbasic* one = child(w, 1);
    fldbasic* two = child(w, 2);
    fldbasic* three = child(w, 3);
    one->groupId = three->groupId = 7;
    EXPECT_FALSE(FLDMODisNotOneGroup(w));  // nothing selected
    FLDMODselectField(w, three, 0, true);
    EXPECT_TRUE(FLDMODisSelected(one));
    EXPECT_FALSE(FLDMODisSelected(two));
    EXPECT_EQ(FLDMODcountSelected(w), 1);
    EXPECT_EQ(FLDMODcountAll(w), 2);
    EXPECT_EQ(FLDMODfirstSelected(w), one);
    EXPECT_EQ(FLDMODprimary(w), one);
    EXPECT_FALSE(FLDMODisNotOneGroup(w));
    // A group alone counts as one selection: its members are not one of several.
    EXPECT_FALSE(one->designBits & FLDdOneOfSeveral);
    EXPECT_TRUE(FLDMODhandles().shown);

    // A walk over the selection reaches the group once.
    int redraws = 0;
    FLDservices counting = FLDserviceTable();
    counting.designCommand = [&](fldbasic* f, int code, intptr_t a) {
        redraws += code == FLDMODredraw ? 1 : 0;
        return FLDMODapplyOperation(f, code, a);
    };
    FLDsetServices(counting);
    FLDMODforEachSelected(w, w, FLDMODredraw, 0, true, false);
    EXPECT_EQ(redraws, 1);
    FLDMODselectField(w, two, 0, true);
    EXPECT_TRUE(one->designBits & FLDdOneOfSeveral);
    EXPECT_TRUE(FLDMODisNotOneGroup(w));
    EXPECT_EQ(FLDMODcountSelected(w), 2);
    redraws = 0;
    FLDMODforEachSelected(w, w, FLDMODredraw, 0, true, false);
    EXPECT_EQ(redraws, 2);
    // Every field, selected or not, once.
    redraws = 0;
    FLDMODforEachField(w, w, FLDMODredraw, 0, true);
    EXPECT_EQ(redraws, 2);

    FLDMODstatus status;
    FLDMODstatusText(w, status, "wOrders");
    EXPECT_EQ(status.className, " wOrders");
    EXPECT_EQ(status.selection, " several fields");
}

TEST_F(DesignWindows, DeselectingEverythingHidesTheHandlesAndInspectsTheWindow)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    fldbasic* two = child(w, 2);
    FLDMODselectField(w, two, 0, true);
    ASSERT_TRUE(FLDMODhandles().shown);
    ASSERT_FALSE(inspected.empty());
    EXPECT_EQ(inspected.back(), (std::pair<void*, bool>{two, true}));
    FLDMODstatus status;
    FLDMODstatusText(w, status, "wOrders");
    EXPECT_EQ(status.selection, " bSave");

    inspected.clear();
    FLDMODselectField(w, two, 0, false);
    EXPECT_FALSE(FLDMODhandles().shown);
    for (fldhandle* h : FLDMODhandles().slots)
        if (h && h->win)
            EXPECT_FALSE(WNDisWindowVisible(h->win));
    ASSERT_FALSE(inspected.empty());
    EXPECT_EQ(inspected.back(), (std::pair<void*, bool>{w, true}));
    EXPECT_EQ(FLDMODprimary(w), nullptr);
    FLDMODstatusText(w, status, "wOrders");
    EXPECT_EQ(status.selection, " wOrders");
}

TEST_F(DesignWindows, ANestedWalkLeavesTheOuterWalksFlags)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    fldbasic* one = child(w, 1);
    fldbasic* two = child(w, 2);
    FLDMODselectAll(w, w, true, true);
    FLDMODopenVisitLevel(w);
    FLDMODflagDone(w, one);
    // Counting opens and closes a level of its own.
    EXPECT_EQ(FLDMODcountSelected(w), 3);
    EXPECT_TRUE(FLDMODisDone(one));
    EXPECT_FALSE(FLDMODisDone(two));
    FLDMODcloseVisitLevel(w);
    EXPECT_FALSE(FLDMODisDone(one));
    EXPECT_EQ(one->visitWord, 0);
}

TEST_F(DesignWindows, AReadOnlyDesignOffersNoArrangingDeletingOrPasting)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    FLDMODselectAll(w, w, true, true);
    FLDMODmenuState states;
    FLDMODmenuStates(w, states);
    EXPECT_TRUE(states.arrange);
    EXPECT_TRUE(states.remove);
    EXPECT_TRUE(states.editable);
    FLDMODmenuLines lines;
    FLDMODupdateMenu(w, lines);
    EXPECT_TRUE(lines.groupEnabled);
    EXPECT_TRUE(lines.arrangeEnabled);
    EXPECT_FALSE(lines.groupChecked);

    FLDMODsetReadOnlyTree(w, true);
    EXPECT_TRUE(child(w, 3)->designBits & FLDdReadOnly);
    FLDMODmenuStates(w, states);
    EXPECT_FALSE(states.arrange);
    EXPECT_FALSE(states.remove);
    EXPECT_FALSE(states.paste);
    EXPECT_FALSE(states.editable);
    EXPECT_TRUE(states.hasFields);
    // Not editable fields disable the arrange menu's lines.
    FLDMODupdateMenu(w, lines);
    EXPECT_FALSE(lines.groupEnabled);
    EXPECT_FALSE(lines.deleteEnabled);
    EXPECT_TRUE(lines.inheritEnabled);
    EXPECT_TRUE(lines.inheritChecked);
}

// ---- handles, labels and the grid

TEST(DesignHandles, SquaresSitOnTheFrame)
{
    // A frame of width 0 still gets 8 handles; the centred ones sit at left - 2.
    const qrect thin{10, 10, 10, 40};
    qrect q;
    for (int i = 0; i < FLDMODhandleCount; ++i)
        EXPECT_TRUE(FLDMODhandleSquare(i, thin, false, q)) << i;
    ASSERT_TRUE(FLDMODhandleSquare(1, thin, false, q));
    EXPECT_EQ(q.left, 8);
    EXPECT_EQ(q.right - q.left, FLDMODsquare - 1);
    ASSERT_TRUE(FLDMODhandleSquare(4, thin, false, q));
    EXPECT_EQ(q.left, 8);
    EXPECT_EQ(q.bottom, 40);
    const qrect box{0, 0, 100, 50};
    ASSERT_TRUE(FLDMODhandleSquare(7, box, false, q));
    EXPECT_EQ(std::vector<int32_t>({q.left, q.top, q.right, q.bottom}), std::vector<int32_t>({96, 23, 100, 27}));

    // A line from bottom left to top right uses handles 2 and 3, centred on its end points.
    const qrect rising{0, 20, 30, 0};
    for (int i : {0, 1, 4, 5, 6, 7})
        EXPECT_FALSE(FLDMODhandleSquare(i, rising, true, q)) << i;
    ASSERT_TRUE(FLDMODhandleSquare(2, rising, true, q));
    EXPECT_EQ(std::vector<int32_t>({q.left, q.top}), std::vector<int32_t>({28, -2}));
    ASSERT_TRUE(FLDMODhandleSquare(3, rising, true, q));
    EXPECT_EQ(std::vector<int32_t>({q.left, q.top}), std::vector<int32_t>({-2, 18}));
    const qrect falling{0, 0, 30, 20};
    EXPECT_TRUE(FLDMODhandleSquare(0, falling, true, q));
    EXPECT_TRUE(FLDMODhandleSquare(5, falling, true, q));
    EXPECT_FALSE(FLDMODhandleSquare(2, falling, true, q));

    // Cursors: the arrow while fixed, the line cursor in line mode, else by the edge.
    EXPECT_EQ(FLDMODhandleCursor(3, true, false), FLDMODcursorArrow);
    EXPECT_EQ(FLDMODhandleCursor(3, false, true), FLDMODcursorLine);
    const int byIndex[8] = {8, 6, 9, 9, 6, 8, 7, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(FLDMODhandleCursor(i, false, false), byIndex[i]) << i;
}

TEST_F(DesignWindows, TheGridDrawsAtItsStepsAndRefusesStepsOutOfRange)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    std::vector<qpoint> dots;
    FLDMODsetShowGrid(w, false);
    FLDMODgridDots(w, qrect{0, 0, 30, 0}, dots);
    EXPECT_TRUE(dots.empty());
    FLDMODsetShowGrid(w, true);
    EXPECT_FALSE(FLDMODsetGridX(w, 1));
    EXPECT_FALSE(FLDMODsetGridX(w, 201));
    EXPECT_TRUE(FLDMODsetGridX(w, 3));
    FLDMODgridDots(w, qrect{0, 0, 30, 0}, dots);
    std::vector<int32_t> xs;
    for (const qpoint& p : dots)
        xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 12, 24}));
    EXPECT_TRUE(FLDMODsetGridX(w, 8));
    FLDMODgridDots(w, qrect{5, 0, 30, 0}, dots);
    xs.clear();
    for (const qpoint& p : dots)
        xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 8, 16, 24}));
    EXPECT_EQ(w->gridX, 8);
}

TEST_F(DesignWindows, HandlesSurroundTheSelectionAndAreFixedForInheritedFields)
{
    fldwindesign* w = design("wDerived");
    ASSERT_NE(w, nullptr);
    fldbasic* inherited = nullptr;
    fldbasic* own = nullptr;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        (FLDgetName(w, f) == "eInherited" ? inherited : own) = f;
    ASSERT_NE(own, nullptr);
    FLDMODselectField(w, own, 0, true);
    const FLDMODhandleState& s = FLDMODhandles();
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.window, w);
    EXPECT_FALSE(s.fixed);
    const qrect r = rectOf(own);
    EXPECT_EQ(std::vector<int32_t>({s.frame.left, s.frame.top, s.frame.right, s.frame.bottom}),
              std::vector<int32_t>({r.left - 3, r.top - 3, r.right + 3, r.bottom + 3}));
    for (fldhandle* h : s.slots) {
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(FLDMODisHandleWindow(h->win));
        EXPECT_TRUE(WNDisWindowVisible(h->win));
        EXPECT_EQ(os::winParent(h->win), FLDgetHwnd(w));
    }
    EXPECT_FALSE(FLDMODisHandleWindow(FLDgetHwnd(own)));
    // The selected field draws filled corner squares over its face.
    auto pixelAt = [](fldbasic* f, int32_t x, int32_t y) {
        f->invalidateRect(nullptr);
        os::winUpdate(FLDgetHwnd(f));
        os::Dc* dc = WNDstartDraw(FLDgetHwnd(f));
        uint32_t p = dc ? GDIgetPixel(dc, x, y) & 0xFFFFFF : 0;
        WNDendDraw(FLDgetHwnd(f), dc);
        return p;
    };
    qrect client;
    WNDgetClientRect(FLDgetHwnd(own), &client);
    const uint32_t corner = pixelAt(own, 2, 2);
    EXPECT_EQ(corner, GDIgetRealColor(FLDMODsquareColour) & 0xFFFFFF);
    qrect square;
    WNDgetWindowRect(s.slots[5]->win, &square);
    WNDmapWindowRect(0, FLDgetHwnd(w), &square);
    EXPECT_EQ(square.right, s.frame.right);
    EXPECT_EQ(square.bottom, s.frame.bottom);

    // An inherited field: hollow handles with the arrow, in the inherited look.
    FLDMODselectField(w, own, 0, false);
    FLDMODselectField(w, inherited, 0, true);
    EXPECT_TRUE(s.fixed);
    EXPECT_TRUE(s.inheritedLook);
    EXPECT_EQ(FLDMODhandleCursor(0, s.fixed, s.lineMode), FLDMODcursorArrow);
    EXPECT_EQ(FLDMODlabelText(inherited), "");
    EXPECT_EQ(FLDMODlabelText(own), std::to_string(own->number));
}

TEST_F(DesignWindows, FieldsFollowEachOtherInNumberOrder)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FLDMODnextFieldByNumber(w, 1), child(w, 2));
    EXPECT_EQ(FLDMODnextFieldByNumber(w, 3), nullptr);
    EXPECT_EQ(FLDMODnextFieldByNumber(w, FLDMODfirstBackgroundNumber), child(w, 1));
    EXPECT_EQ(FLDMODnextByNumber(w, 2, FLDgetHwnd(w)), FLDgetHwnd(child(w, 3)));
    EXPECT_EQ(FLDMODnextByNumber(w, 2, frame), os::Win(0));
}

// ---- moving, sizing and arranging

qkey arrow(uint8_t vchar, bool shift, bool ctrl) { return qkey::qkeyVirtual(vchar, shift, false, ctrl); }

TEST_F(DesignWindows, ClicksSelectFieldsAndTheBackgroundDeselects)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    auto clickOn = [&](os::Win win, int32_t x, int32_t y) {
        os::inputClick(os::winClientToScreen(win, os::Point{x, y}));
        pumpMessages();
    };
    fldbasic* one = child(w, 1);
    fldbasic* two = child(w, 2);
    clickOn(FLDgetHwnd(two), 5, 5);
    EXPECT_TRUE(FLDMODisSelected(two));
    EXPECT_EQ(FLDMODcountAll(w), 1);
    // Another click selects only the other field; the window's background deselects everything.
    clickOn(FLDgetHwnd(one), 5, 5);
    EXPECT_TRUE(FLDMODisSelected(one));
    EXPECT_FALSE(FLDMODisSelected(two));
    clickOn(FLDgetHwnd(w), 280, 190);
    EXPECT_EQ(FLDMODcountAll(w), 0);
    EXPECT_FALSE(FLDMODhandles().shown);
    // With Shift a click adds to the selection, and takes a selected field out of it.
    FLDMODdesignClick(one, qkey::qkeyVirtual(0, false, false, false));
    FLDMODdesignClick(two, qkey::qkeyVirtual(0, true, false, false));
    EXPECT_EQ(FLDMODcountAll(w), 2);
    FLDMODdesignClick(one, qkey::qkeyVirtual(0, true, false, false));
    EXPECT_FALSE(FLDMODisSelected(one));
    EXPECT_TRUE(FLDMODisSelected(two));
}

TEST_F(DesignWindows, ArrowKeysMoveAndSizeByAPixelOrAGridStep)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    fldbasic* f = child(w, 2);
    WNDmoveWindow(FLDgetHwnd(f), 20, 3, 80, 24, 1);
    FLDMODselectField(w, f, 0, true);
    w->gridX = w->gridY = 10;
    w->gridBits = FLDgridSnapMove;
    // Shift+Down with a step of 10 snaps: top 3 goes to 10, the bottom by the same amount.
    EXPECT_TRUE(FLDMODdesignKey(w, FLDmKeyDown, arrow(VCHdown, true, false)));
    qrect r = rectOf(f);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.bottom - r.top + 1, 24);
    EXPECT_EQ(r.left, 20);
    // Without snapping one pixel; Ctrl+Right widens by one pixel, keeping the left edge.
    w->gridBits = 0;
    FLDMODdesignKey(w, FLDmKeyUp, arrow(VCHdown, false, false));
    EXPECT_TRUE(FLDMODdesignKey(w, FLDmKeyDown, arrow(VCHright, false, false)));
    EXPECT_EQ(rectOf(f).left, 21);
    EXPECT_TRUE(FLDMODdesignKey(w, FLDmKeyDown, arrow(VCHright, false, true)));
    r = rectOf(f);
    EXPECT_EQ(r.left, 21);
    EXPECT_EQ(r.right - r.left + 1, 81);
    // The presses since the last release are one undo step: undoing it goes back to 20.
    ASSERT_EQ(w->undo.size(), 1u);
    EXPECT_EQ(w->undo[0].left, 20);
    w->undoDesignChange();
    EXPECT_EQ(rectOf(f).left, 20);
    // A report design window moves by two pixels vertically without snapping.
    FLDMODdesignKey(w, FLDmKeyUp, arrow(VCHup, false, false));
    const int32_t top = rectOf(f).top;
    w->kind = WINdesignReportKind;
    FLDMODdesignKey(w, FLDmKeyDown, arrow(VCHup, false, false));
    w->kind = FLDkindDesignWindow;
    EXPECT_EQ(rectOf(f).top, top - 2);
    // Other keys are not the design's.
    EXPECT_FALSE(FLDMODdesignKey(w, FLDmKeyDown, qkey::qkeyChar('a', false, false, false)));
}

TEST_F(DesignWindows, TheArrangeCommandsAlignAndDistributeTheSelection)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    fldbasic* a = child(w, 1);
    fldbasic* b = child(w, 2);
    fldbasic* c = child(w, 3);
    auto place = [&](fldbasic* f, int32_t x, int32_t y) { WNDmoveWindow(FLDgetHwnd(f), x, y, 10, 10, 1); };
    place(a, 0, 100);
    place(b, 50, 120);
    place(c, 20, 140);
    FLDMODselectAll(w, w, true, true);
    auto lefts = [&] { return std::vector<int32_t>{rectOf(a).left, rectOf(b).left, rectOf(c).left}; };
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdDistributeH, false));
    EXPECT_EQ(lefts(), (std::vector<int32_t>{0, 50, 25}));
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdDistributeH, true));
    EXPECT_EQ(lefts(), (std::vector<int32_t>{0, 20, 10}));
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdAlignLeft, false));
    EXPECT_EQ(lefts(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(rectOf(c).top, 140);

    // Same width takes the largest; a new group id joins the selection, a second time parts it.
    WNDmoveWindow(FLDgetHwnd(b), 0, 120, 40, 10, 1);
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdSameWidth, false));
    EXPECT_EQ(rectOf(a).right - rectOf(a).left + 1, 40);
    EXPECT_EQ(rectOf(c).left, 0);
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdGroup, false));
    EXPECT_NE(a->groupId, 0);
    EXPECT_EQ(a->groupId, c->groupId);
    EXPECT_FALSE(FLDMODisNotOneGroup(w));
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdGroup, false));
    EXPECT_EQ(b->groupId, 0);
    EXPECT_FALSE(FLDMODcommand(w, 999, false));

    // The edits reach the class when it is written back.
    WINSTwriteBackDesign(*w, false);
    EXPECT_EQ(image("wOrders").fields[0][WRfldWidth - 1], 40);
}

TEST_F(DesignWindows, RulersAndAClassChangedElsewhere)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    // Key command 21 turns the rulers on; the class remembers them when written back.
    intptr_t values[3] = {WINdesignKeyRulers, 0, 0};
    w->eventProc(FLDgetHwnd(w), FLDmCommand, 0, reinterpret_cast<intptr_t>(values), 0);
    EXPECT_NE(w->rulers[0], nullptr);
    EXPECT_NE(w->rulers[1], nullptr);
    WINSTwriteBackDesign(*w, false);
    CLASSREF cls = classOf("wOrders");
    EXPECT_EQ(wrfmt(cls.library, cls.number, false).mainLong(WINmainRulers), 1);
    w->eventProc(FLDgetHwnd(w), FLDmCommand, 0, reinterpret_cast<intptr_t>(values), 0);
    EXPECT_EQ(w->rulers[0], nullptr);

    // A field added to the class elsewhere appears when the window hears of the change; a change
    // of another class leaves it alone.
    {
        wrfmt format(cls.library, cls.number, false);
        ASSERT_EQ(WRFMTaddField(format, WRkindEntry, true, 100, 20, 24, 100, 0), 0);
    }
    int fields = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        fields += f->isClassField() ? 1 : 0;
    EXPECT_EQ(fields, 3);
    CLASSREF other = classOf("wBase");
    w->broadcast(WINdesignNoteClassChanged, reinterpret_cast<intptr_t>(other.library), other.number);
    fields = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        fields += f->isClassField() ? 1 : 0;
    EXPECT_EQ(fields, 3);
    w->broadcast(WINdesignNoteClassChanged, reinterpret_cast<intptr_t>(cls.library), cls.number);
    fields = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        fields += f->isClassField() ? 1 : 0;
        EXPECT_TRUE(!f->isClassField() || (f->designBits & FLDdSelectable));
    }
    EXPECT_EQ(fields, 4);

    // The field object of one more record is made in design mode and can be selected.
    {
        wrfmt format(cls.library, cls.number, false);
        ASSERT_EQ(WRFMTaddField(format, WRkindEntry, true, 130, 20, 24, 100, 0), 0);
    }
    fldbasic* made = WINSTcreateDesignField(*w, 5);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->inDesign());
    EXPECT_TRUE(made->designBits & FLDdSelectable);
    EXPECT_EQ(rectOf(made).top, 130);
    EXPECT_EQ(WINSTcreateDesignField(*w, 99), nullptr);
}

TEST_F(DesignWindows, DeletingTheSelectionTakesOnlyTheClasssOwnFieldsOut)
{
    const classImage before = image("wOrders");
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    // Nothing selected: nothing goes.
    EXPECT_TRUE(FLDMODdesignKey(w, FLDmKeyDown, qkey::qkeyVirtual(VCHdelete, false, false, false)));
    EXPECT_EQ(image("wOrders").count, 3);
    FLDMODselectField(w, child(w, 2), 0, true);
    EXPECT_TRUE(FLDMODdesignKey(w, FLDmKeyDown, qkey::qkeyVirtual(VCHdelete, false, false, false)));
    const classImage after = image("wOrders");
    ASSERT_EQ(after.count, 2);
    EXPECT_EQ(after.names, (std::vector<std::string>{"eCustomer", "eNote"}));
    EXPECT_EQ(after.fields[0], before.fields[0]);
    EXPECT_EQ(after.fields[1], before.fields[2]);
    std::vector<std::string> shown;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        shown.push_back(FLDgetName(w, f));
    EXPECT_EQ(shown, (std::vector<std::string>{"eCustomer", "eNote"}));
    // The field after the deleted one takes the selection.
    EXPECT_EQ(FLDMODcountAll(w), 1);
    EXPECT_EQ(FLDMODfirstSelected(w), child(w, 2));

    // A field from the superclass stays in its class.
    fldwindesign* derived = design("wDerived");
    ASSERT_NE(derived, nullptr);
    FLDMODselectAll(derived, derived, true, true);
    FLDMODsend(derived, FLDMODdeleteSelection, 0);
    EXPECT_EQ(image("wDerived").count, 0);
    EXPECT_EQ(image("wBase").count, 1);
}

TEST_F(DesignWindows, ARectangleOverTheBackgroundSelectsTheFieldsItMeets)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    // Fields 1 and 2 lie at tops 10 and 40, field 3 at 70: a band over the first two.
    qrect band;
    WNDgetWindowRect(FLDgetHwnd(child(w, 1)), &band);
    band.bottom = band.top + 35;
    FLDMODbackgroundClick(w, w, band, true);
    EXPECT_TRUE(FLDMODisSelected(child(w, 1)));
    EXPECT_TRUE(FLDMODisSelected(child(w, 2)));
    EXPECT_FALSE(FLDMODisSelected(child(w, 3)));
    EXPECT_TRUE(child(w, 1)->designBits & FLDdOneOfSeveral);
    // A click without movement shows the window in the inspector and selects nothing more.
    inspected.clear();
    FLDMODbackgroundClick(w, w, band, false);
    ASSERT_EQ(inspected.size(), 1u);
    EXPECT_EQ(inspected[0].first, w);
    // One field met is selected alone.
    FLDMODselectAll(w, w, false, true);
    WNDgetWindowRect(FLDgetHwnd(child(w, 3)), &band);
    FLDMODbackgroundClick(w, w, band, true);
    EXPECT_EQ(FLDMODcountAll(w), 1);
    EXPECT_FALSE(child(w, 3)->designBits & FLDdOneOfSeveral);
}

TEST_F(DesignWindows, DeselectingByKindKeepsTheOthers)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    FLDMODselectAll(w, w, true, true);
    const int32_t buttonKind = child(w, 2)->kind;
    FLDMODdeselectByKind(w, buttonKind, false);
    EXPECT_TRUE(FLDMODisSelected(child(w, 1)));
    EXPECT_FALSE(FLDMODisSelected(child(w, 2)));
    EXPECT_TRUE(FLDMODisSelected(child(w, 3)));
    EXPECT_EQ(FLDMODprimary(w), child(w, 1));
}

}  // namespace

// A field's notation item as its window answers it: in a design window the class's item for the
// window, the field's line of the class for a field; a running window names none.
TEST_F(DesignWindows, AFieldsItemIsAskedOfItsWindow)
{
    auto pathOf = [](void* item) {
        std::unique_ptr<notationitem> owned(static_cast<notationitem*>(item));
        if (!owned)
            return std::string("(none)");
        fldval value;
        bool separator = false, quote = false;
        owned->getValue(RECREF{}, value, separator, quote, true);
        str255 text;
        value.getChar(text);
        return plain(text);
    };
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    const std::string field = pathOf(FLDfieldItem(child(w, 2)));
    const std::string window = pathOf(FLDfieldItem(w));
    EXPECT_NE(field.find("bSave"), std::string::npos) << field;
    EXPECT_NE(window.find("wOrders"), std::string::npos) << window;
    EXPECT_EQ(window.find("bSave"), std::string::npos) << window;
    EXPECT_EQ(FLDfieldItem(nullptr), nullptr);
    int notAField = 0;
    EXPECT_EQ(FLDfieldItem(&notAField), nullptr);

    fldwininst* running = nullptr;
    CLASSREF cls = classOf("wOrders");
    ASSERT_EQ(WINSTopen(nullptr, WINSTcommandOpen, cls, str255(), WINSTposition{}, nullptr, INSTnoParameters, running),
              0);
    EXPECT_EQ(FLDfieldItem(running->firstChild), nullptr);
}

// While the application runs, the design key is the application's: nothing opens for design.
TEST_F(DesignWindows, TheHotKeyIsLeftToTheApplicationInTheRunMode)
{
    const qkey key = WINSTdesignKey();
    CLASSREF cls = classOf("wOrders");
    fldwininst* running = nullptr;
    ASSERT_EQ(WINSTopen(nullptr, WINSTcommandOpen, cls, str255(), WINSTposition{}, nullptr, INSTnoParameters, running),
              0);
    EVTmainQueue()->clear();
    const int mode = BASErunMode();
    BASEsetRunMode(BASEmodeRun);
    EXPECT_FALSE(WINSTdesignHotKey(key));
    EXPECT_EQ(EVTmainQueue()->count(), 0);
    BASEsetRunMode(BASEmodeDesign);
    EXPECT_TRUE(WINSTdesignHotKey(key)) << "in design mode it opens the class for design";
    EVTmainQueue()->process();
    EXPECT_NE(WINSTfindDesignWindow(cls), nullptr);
    BASEsetRunMode(mode);
}

namespace {

// Which lines of the design context menu stand greyed, by their place from the top: field
// methods, class methods, the shown class's methods, the superclass's methods, cut, copy,
// paste, delete, select all.
struct contextCase {
    const char* what;
    const char* cls;
    const char* selected;  // the field selected first, or none
    std::vector<bool> disabled;
};

// A design window that would open over the inspector opens beside it, narrowed to the room when it
// is wider, and the class keeps its own place and size; moved by hand, the class takes the move.
TEST_F(DesignWindows, ADesignWindowOpensBesideTheInspectorAndTheClassKeepsItsPlace)
{
    const qrect area = WNDworkArea();
    // A stand-in inspector from 150 pixels right of the work area's left to its right edge:
    // wOrders (left 20, 200 wide) would cover it, and the room left of it is narrower.
    FLDCREATE rec;
    rec.kind = FLDkindWindow;
    auto* stand = new fldwindow(&rec);
    stand->setDefaults();
    qrect r{area.left + 150, area.top, area.right - 6, area.top + 399};
    xwnd* inspector = XWNDcreateAt(new xwnd, stand, &r, 0x100, 0);
    inspector->id = WINidInspector;
    XWNDshow(inspector, 1);
    qrect it;
    XWNDgetWindowRect(inspector, it);

    const classImage before = image("wOrders");
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    qrect me;
    XWNDgetWindowRect(w->frame(), me);
    EXPECT_LE(me.right, it.left) << "the design window covers the inspector";
    EXPECT_GE(me.left, area.left);
    EXPECT_EQ(me.right - me.left, it.left - area.left) << "not narrowed to the room left of the inspector";
    // The inspector is shown the class's place and size, not the narrowed frame's.
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    {
        CLASSREF cls = classOf("wOrders");
        wrfmt format(cls.library, cls.number, false);
        format.getWindowRect(left, right, top, bottom);
    }
    const std::pair<int, int32_t> shown[] = {
        {WRpropLeft, left}, {WRpropTop, top}, {WRpropWidth, right - left}, {WRpropHeight, bottom - top}};
    for (const auto& [id, expected] : shown) {
        fldval result;
        ASSERT_TRUE(w->attribute(id, 0, nullptr, result, nullptr)) << id;
        bool ok = false;
        EXPECT_EQ(result.getLongConv(ok), expected) << "property " << id;
    }
    WINSTwriteBackDesign(*w, false);
    EXPECT_EQ(image("wOrders").main, before.main) << "the class took the place it opened at";

    // Moved by hand, the class takes the window's place.
    const qrect moved{me.left, me.top + 40, me.right, me.bottom + 40};
    XWNDsetRect(w->frame(), &moved);
    WINSTwriteBackDesign(*w, false);
    EXPECT_NE(image("wOrders").main, before.main) << "the move by hand was not written back";
}

// An inspector opened after the design window, over it, moves the design window clear: narrowed,
// the window shows both scroll bars (its class has none) to reach the fields past its new edge,
// and the class keeps the place the window had before the move.
TEST_F(DesignWindows, AnInspectorOpenedLaterMovesTheDesignWindowClearAndItScrolls)
{
    const qrect area = WNDworkArea();
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    os::Win win = FLDgetHwnd(w);
    const auto bars = [&] { return uint32_t(os::winGetLong(win, os::wl::style)) & (os::ws::hScroll | os::ws::vScroll); };
    ASSERT_EQ(bars(), 0u) << "the class gives its window no scroll bars";
    // Moved by hand first: the class's place is then this one, not the stored one.
    qrect me;
    XWNDgetWindowRect(w->frame(), me);
    const qrect byHand{me.left + 30, me.top + 20, me.right + 30, me.bottom + 20};
    XWNDsetRect(w->frame(), &byHand);
    WINSTwriteBackDesign(*w, false);
    const classImage before = image("wOrders");

    FLDCREATE rec;
    rec.kind = FLDkindWindow;
    auto* stand = new fldwindow(&rec);
    stand->setDefaults();
    qrect r{area.left + 150, area.top, area.right - 6, area.top + 399};
    xwnd* inspector = XWNDcreateAt(new xwnd, stand, &r, 0x100, 0);
    inspector->id = WINidInspector;
    XWNDshow(inspector, 1);
    qrect it;
    XWNDgetWindowRect(inspector, it);
    WINSTplaceFrontDesignClearOfInspector();

    XWNDgetWindowRect(w->frame(), me);
    EXPECT_LE(me.right, it.left) << "the design window still lies under the inspector";
    EXPECT_EQ(me.right - me.left, it.left - area.left) << "not narrowed to the room left of the inspector";
    EXPECT_EQ(bars(), os::ws::hScroll | os::ws::vScroll) << "narrowed without scroll bars";
    os::ScrollInfo info;
    ASSERT_TRUE(os::scrollGetInfo(win, os::bar::horz, info));
    EXPECT_GT(info.max, 0) << "nothing to scroll to";
    // Scrolled as far as it goes, the right edge of the last field stands at the client's right
    // edge (within a unit or two); the fields fit top to bottom, so up and down nothing scrolls.
    // Narrowed again by hand, the range follows.
    int32_t right = 0;
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling) {
        qrect r;
        FLDgetRectInParent(f, r);
        right = std::max(right, r.right);
    }
    const auto endShowsTheLastField = [&](const char* when) {
        qrect client;
        WNDgetClientRect(win, &client);
        constexpr int32_t unit = 8;
        os::scrollSetPos(win, os::bar::horz, 1 << 20, false);
        const int32_t shownRight = os::scrollGetPos(win, os::bar::horz) * unit + client.right;
        EXPECT_LE(right, shownRight) << when << ": the last field is cut at the end of the range";
        EXPECT_GT(right, shownRight - 2 * unit) << when << ": the end of the range scrolls the last field out of view";
        os::scrollSetPos(win, os::bar::vert, 1 << 20, false);
        EXPECT_EQ(os::scrollGetPos(win, os::bar::vert), 0)
            << when << ": the fields fit, yet they scroll up out of view";
        os::scrollSetPos(win, os::bar::horz, 0, false);
    };
    endShowsTheLastField("moved clear");
    WINSTwriteBackDesign(*w, false);
    EXPECT_EQ(image("wOrders").main, before.main) << "the class took the place the inspector pushed it to";
    XWNDgetWindowRect(w->frame(), me);
    const qrect narrower{me.left, me.top, me.right - 40, me.bottom};
    XWNDsetRect(w->frame(), &narrower);
    endShowsTheLastField("narrowed by hand");
    XWNDclose(inspector, 1, 0);
}

// ---- the run-time list of the selected fields

TEST_F(DesignWindows, TheDesignItemsAreTheSelectedFieldsOfTheTopDesignWindowInTreeOrder)
{
    auto names = [] {
        std::vector<std::string> out;
        for (notationitem* item : WINdesignItems()) {
            str255 text;
            out.push_back(NOTheldItemText(item, RECREF{}, text) ? plain(text) : "?");
            delete item;
        }
        return out;
    };
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(names().empty()) << "nothing selected";
    FLDMODselectField(w, child(w, 3), 0, true);
    FLDMODsetSelection(child(w, 1), true, true, false, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"$root.$libs.w.$windowclasses.wOrders.$fields.eCustomer",
                                               "$root.$libs.w.$windowclasses.wOrders.$fields.eNote"}));
    // A running window on top: its fields are no design items.
    CLASSREF cls = classOf("wOrders");
    fldwininst* running = nullptr;
    ASSERT_EQ(WINSTopen(nullptr, WINSTcommandOpen, cls, str255(), WINSTposition{}, nullptr, INSTnoParameters, running),
              0);
    EXPECT_TRUE(names().empty());
}

}  // namespace

TEST_F(DesignWindows, TheContextMenuGreysTheLinesThatCannotRunAndKeepsItsShape)
{
    std::vector<FLDpopupLine> offered;
    int32_t answer = 0;
    FLDservices saved = FLDserviceTable();
    FLDservices s = saved;
    s.trackPopupLines = [&](const std::vector<FLDpopupLine>& lines, int32_t, int32_t, int32_t, int32_t) {
        offered = lines;
        return answer;
    };
    FLDsetServices(s);
    const contextCase cases[] = {
        {"nothing selected", "wOrders", nullptr, {true, false, true, true, true, true, false, true, false}},
        {"an own field", "wOrders", "bSave", {false, false, true, true, false, false, false, false, false}},
        {"an inherited field", "wDerived", "eInherited", {false, false, true, false, true, true, false, true, false}},
    };
    size_t shape = 0;
    for (const contextCase& c : cases) {
        SCOPED_TRACE(c.what);
        fldwindesign* w = design(c.cls);
        ASSERT_NE(w, nullptr);
        FLDMODselectAll(w, w, false, true);
        for (fldbasic* f = w->firstChild; c.selected && f; f = f->nextSibling)
            if (FLDgetName(w, f) == c.selected)
                FLDMODselectField(w, f, 0, true);
        answer = 0;
        EXPECT_FALSE(DESshowContextMenu(*w, os::Point{20, 20}));
        ASSERT_GE(offered.size(), c.disabled.size());
        for (size_t i = 0; i < c.disabled.size(); ++i)
            EXPECT_EQ(offered[i].disabled, c.disabled[i]) << "line " << i + 1;
        // Every state shows the same lines.
        if (shape == 0)
            shape = offered.size();
        EXPECT_EQ(offered.size(), shape);
        XWNDclose(w->frame(), 1, 0);
        XWNDfreePending();
    }

    // A greyed line chosen runs nothing; the same line, once it can run, does.
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    FLDMODselectAll(w, w, false, true);
    const auto children = [](fldbasic* of) {
        int n = 0;
        for (fldbasic* f = of->firstChild; f; f = f->nextSibling)
            ++n;
        return n;
    };
    const int before = children(w);
    constexpr int32_t deleteLine = 8;
    answer = deleteLine;
    EXPECT_FALSE(DESshowContextMenu(*w, os::Point{20, 20}));
    EXPECT_EQ(children(w), before);
    FLDMODselectField(w, child(w, 2), 0, true);
    EXPECT_TRUE(DESshowContextMenu(*w, os::Point{20, 20}));
    EXPECT_EQ(children(w), before - 1);
    FLDsetServices(saved);
}

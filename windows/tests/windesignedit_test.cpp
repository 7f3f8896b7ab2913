// Editing the fields of a class in its design window: copy, cut, paste and delete through the
// clipboard (with undo), new fields with their kind's defaults, and the renumbering that keeps the
// records' container references right.
#include "windows/tests/windesignfixture.h"

#include "core/clipboard.h"
#include "core/queue.h"
#include "exec/methodcopy.h"
#include "fields/bobj.h"
#include "fields/drag.h"
#include "fields/richtext.h"
#include "fields/texteditor.h"
#include "library/instfmt.h"
#include "library/linktable.h"
#include "rows/recdef.h"
#include "platform/framebar.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "windows/windesigndrop.h"
#include "windows/windesignedit.h"
#include "windows/windesignmove.h"
#include "windows/windesigntrack.h"
#include "os/clock.h"
#include "os/display.h"
#include "os/input.h"
#include "os/message.h"

namespace {

// The fields the class holds now (with second, those of its second list only).
int32_t classFieldCount(tqappfile* library, int32_t number, bool second = false)
{
    wrfmt f(library, number, false);
    return second ? WRFMTsecondListCount(f) : WRFMTfieldCount(f);
}

class DesignEditing : public DesignWindows {
protected:
    void SetUp() override
    {
        DesignWindows::SetUp();
        MSGsetAnswerer([this](const MSGbox& box) {
            boxes.push_back(box.message);
            return 1;
        });
    }
    void TearDown() override
    {
        MSGsetAnswerer(nullptr);
        DesignWindows::TearDown();
    }
    fldbasic* named(fldwindesign* w, const std::string& name)
    {
        for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
            if (at->isClassField() && FLDgetName(at->parent, at) == name)
                return at;
        return nullptr;
    }
    void selectOnly(fldwindesign* w, const std::string& name)
    {
        FLDMODselectAll(w, w, false, false);
        fldbasic* f = named(w, name);
        ASSERT_NE(f, nullptr) << name;
        FLDMODselectField(w, f, 0, true);
    }
public:
    struct record {
        std::string name;
        int32_t ident = 0, kind = 0, container = 0, left = 0, top = 0, width = 0, height = 0;
    };

protected:
    std::vector<record> records(const char* cls)
    {
        CLASSREF ref = classOf(cls);
        wrfmt f(ref.library, ref.number, false);
        std::vector<record> out;
        for (int32_t n = 1; n <= f.firstListCount(); ++n) {
            WRFMTsetCurrentField(f, n);
            str255 name;
            f.getLineName(n, name);
            out.push_back({plain(name), WRFMTcurrentFieldIdent(f), f.fieldKind(), f.fieldLong(WRfldContainer) & 0xFFFF,
                           f.fieldLong(WRfldLeft), f.fieldLong(WRfldTop), f.fieldLong(WRfldWidth),
                           f.fieldLong(WRfldHeight)});
        }
        return out;
    }
    std::vector<std::string> selectedNames(fldwindesign* w)
    {
        std::vector<std::string> out;
        for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
            if (FLDMODisSelected(at))
                out.push_back(FLDgetName(at->parent, at));
        return out;
    }
    std::vector<std::string> boxes;
};

TEST_F(DesignEditing, CopyAndPasteAddAContainerWithItsFieldsUnderNewIdentsAndNames)
{
    fldwindesign* w = design("wBoxes");
    ASSERT_NE(w, nullptr);
    const std::vector<record> before = records("wBoxes");
    ASSERT_EQ(before.size(), 3u);
    selectOnly(w, "gBox");
    ASSERT_EQ(WINSTcopy(*w), 0);
    EXPECT_TRUE(CLIPhasData(WINSTclipWindow));
    // Copying changes nothing in the class.
    EXPECT_EQ(records("wBoxes").size(), 3u);

    // Nothing selected: the paste goes into the window.
    FLDMODselectAll(w, w, false, true);
    ASSERT_EQ(WINSTpaste(*w), 0);
    const std::vector<record> after = records("wBoxes");
    ASSERT_EQ(after.size(), 5u);
    const record& box = after[3];
    const record& inside = after[4];
    int32_t highest = 0;
    for (const record& r : before)
        highest = std::max(highest, r.ident);
    EXPECT_EQ(box.kind, WRkindGroupBox);
    EXPECT_EQ(box.ident, highest + 1);
    EXPECT_EQ(inside.ident, highest + 2);
    // The names the class used already are made unique; the child follows its own container.
    EXPECT_NE(box.name, "gBox");
    EXPECT_NE(inside.name, "eInside");
    EXPECT_EQ(box.container, 0);
    EXPECT_EQ(inside.container, 4);
    // The child keeps its place inside the box; the box is centred in the window's client area.
    EXPECT_EQ(inside.left, before[1].left);
    EXPECT_EQ(inside.top, before[1].top);
    EXPECT_EQ(box.width, before[0].width);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(w), &client);
    EXPECT_EQ(box.left, std::max(0, (client.right - client.left - box.width) / 2));
    // The pasted fields are live and selected; the field's methods came with it.
    EXPECT_EQ(selectedNames(w), (std::vector<std::string>{box.name, inside.name}));
    CLASSREF cls = classOf("wBoxes");
    wrfmt f(cls.library, cls.number, false);
    qlist* methods = f.methodListOf(5, false, true);
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->rowCount(), 1);

    // With the box selected, a paste goes inside it.
    selectOnly(w, "gBox");
    ASSERT_EQ(WINSTpaste(*w), 0);
    const std::vector<record> inner = records("wBoxes");
    ASSERT_EQ(inner.size(), 7u);
    EXPECT_EQ(inner[5].container, 1);
    EXPECT_EQ(inner[6].container, 6);
}

TEST_F(DesignEditing, DeletingTakesTheFieldsInsideAndIsUndoneAndRedone)
{
    fldwindesign* w = design("wBoxes");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "gBox");
    WINSTdeleteSelection(*w);
    std::vector<record> left = records("wBoxes");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "eOuter");
    // The next field that was not deleted is selected.
    EXPECT_EQ(selectedNames(w), (std::vector<std::string>{"eOuter"}));
    EXPECT_EQ(named(w, "eInside"), nullptr);

    w->eventProc(FLDgetHwnd(w), FLDmEditCommand, WINdesignGroupEdit, WINdesignEditUndo, 0);
    EXPECT_EQ(records("wBoxes").size(), 3u);
    EXPECT_NE(named(w, "eInside"), nullptr);
    w->eventProc(FLDgetHwnd(w), FLDmEditCommand, WINdesignGroupEdit, WINdesignEditUndo, 0);
    EXPECT_EQ(records("wBoxes").size(), 1u);

    // Nothing selected: nothing happens.
    FLDMODselectAll(w, w, false, false);
    WINSTdeleteSelection(*w);
    EXPECT_EQ(records("wBoxes").size(), 1u);
}

TEST_F(DesignEditing, TheLastFieldDeletedSelectsTheOneBeforeIt)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "eNote");
    ASSERT_EQ(WINSTcut(*w), 0);
    EXPECT_EQ(records("wOrders").size(), 2u);
    EXPECT_EQ(selectedNames(w), (std::vector<std::string>{"bSave"}));
    // A cut pastes back as it was copied, under its own name again once that is free; with an
    // entry field selected it goes into the window, not into the field.
    ASSERT_EQ(FLDMODcountAll(w), 1);
    ASSERT_EQ(WINSTpaste(*w), 0);
    const std::vector<record> now = records("wOrders");
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[2].name, "eNote");
    EXPECT_EQ(now[2].container, 0);
}

TEST_F(DesignEditing, WindowAndRemoteFormDataDoNotCrossOver)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "bSave");
    ASSERT_EQ(WINSTcopy(*w), 0);
    CLASSREF form = classOf("fForm");
    ASSERT_EQ(WINSTopenFormDesign(form, 0), 0);
    fldwindesign* f = WINSTfindDesignWindow(form);
    ASSERT_NE(f, nullptr);
    const int fieldsBefore = classFieldCount(form.library, form.number);
    EXPECT_EQ(WINSTpaste(*f), WINSTtextNoWindowIntoForm);
    EXPECT_EQ(classFieldCount(form.library, form.number), fieldsBefore);
    EXPECT_EQ(boxes.size(), 1u);

    FLDMODselectAll(f, f, true, true);
    ASSERT_GT(FLDMODcountAll(f), 0);
    ASSERT_EQ(WINSTcopy(*f), 0);
    EXPECT_EQ(WINSTpaste(*w), WINSTtextNoFormIntoWindow);
    EXPECT_EQ(records("wOrders").size(), 3u);
}

TEST_F(DesignEditing, NewFieldsTakeTheDefaultsOfTheirKind)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    struct kindCase {
        int code;
        bool sized;
        int32_t width, height;  // what the record keeps
        int32_t border;         // column 42
        uint32_t flagBits;      // of column 12
        const char* text;
    };
    const kindCase cases[] = {
        {1, true, 60, 20, 0, 0, "Checkbox"},
        {3, true, 60, 20, 2, 0x600, "Push button"},
        {5, false, 150, 150, 2, 0x4000, ""},
        {24, true, 60, 20, 6, 0, "Group Box"},
        {23, false, 200, 150, 2, 0, ""},
        {17, true, 60, 20, 4, 0x6000, ""},
        {18, true, 60, 20, 0, 0, "Tab1,Tab2"},
        {32, false, 150, 350, 2, 0, ""},
    };
    for (const kindCase& c : cases) {
        WINSTdropRecord drop;
        drop.rect = qrect{5, 7, 64, 26};
        drop.sized = c.sized;
        const int32_t n = WINSTaddField(*w, c.code, drop);
        ASSERT_GT(n, 0) << c.code;
        CLASSREF cls = classOf("wOrders");
        wrfmt f(cls.library, cls.number, false);
        WRFMTsetCurrentField(f, n);
        EXPECT_EQ(f.fieldKind(), c.code);
        EXPECT_EQ(f.fieldLong(WRfldLeft), 5) << c.code;
        EXPECT_EQ(f.fieldLong(WRfldTop), 7) << c.code;
        EXPECT_EQ(f.fieldLong(WRfldWidth), c.width) << c.code;
        EXPECT_EQ(f.fieldLong(WRfldHeight), c.height) << c.code;
        EXPECT_EQ(f.fieldLong(WRfldBorderKind), c.border) << c.code;
        EXPECT_EQ(uint32_t(f.fieldLong(WRfldFlags)) & c.flagBits, c.flagBits) << c.code;
        EXPECT_EQ(uint32_t(f.fieldLong(WRfldBackColour)), 0x80000031u) << c.code;
        str255 text;
        f.getFieldText(text);
        EXPECT_EQ(plain(text), c.text) << c.code;
        // The new field is live and the only one selected.
        fldbasic* made = FLDMODfirstSelected(w);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(int32_t(made->classWord & 0xFFFF), n);
        EXPECT_EQ(FLDMODcountAll(w), 1);
    }
}

TEST_F(DesignEditing, MovingAFieldInItsListKeepsTheContainerReferencesRight)
{
    fldwindesign* w = design("wBoxes");
    ASSERT_NE(w, nullptr);
    // gBox (1) moves behind eOuter (3): eInside's container follows it to number 3.
    FLDMODorderMove request{1, 3};
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgMoveOrder, reinterpret_cast<intptr_t>(&request), 0), 1);
    std::vector<record> now = records("wBoxes");
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].name, "eInside");
    EXPECT_EQ(now[1].name, "eOuter");
    EXPECT_EQ(now[2].name, "gBox");
    EXPECT_EQ(now[0].container, 3);
    EXPECT_NE(named(w, "eInside"), nullptr);
    // Between the two lists, or past the end, nothing moves.
    FLDMODorderMove across{1, WRsecondBase + 1};
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgMoveOrder, reinterpret_cast<intptr_t>(&across), 0), 0);
    FLDMODorderMove beyond{1, 9};
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgMoveOrder, reinterpret_cast<intptr_t>(&beyond), 0), 0);
    EXPECT_EQ(records("wBoxes")[2].name, "gBox");
}

TEST_F(DesignEditing, ContainerNumbersShiftTowardTheOldPlace)
{
    CLASSREF cls = classOf("wOrders");
    wrfmt f(cls.library, cls.number, false);
    // Three fields name containers 2, 3 and 5; the field at 2 moves to 4.
    const int32_t containers[] = {2, 3, 5};
    for (int n = 1; n <= 3; ++n) {
        WRFMTsetCurrentField(f, n);
        f.setFieldLong(WRfldContainer, (7 << 16) | containers[n - 1]);
    }
    WINSTmoveFieldNumbers(f, false, 2, 4, true);
    const int32_t expected[] = {4, 2, 5};
    for (int n = 1; n <= 3; ++n) {
        WRFMTsetCurrentField(f, n);
        EXPECT_EQ(f.fieldLong(WRfldContainer) & 0xFFFF, expected[n - 1]) << n;
        EXPECT_EQ(f.fieldLong(WRfldContainer) >> 16, 7) << "the pane stays";
    }
    WINSTrenumberContainers(f, 10, 99, 2, WRsecondBase + 1);
    WRFMTsetCurrentField(f, 1);
    EXPECT_EQ(f.fieldLong(WRfldContainer) & 0xFFFF, 4);
    WRFMTsetCurrentField(f, 2);
    EXPECT_EQ(f.fieldLong(WRfldContainer) & 0xFFFF, 12);
}

TEST_F(DesignEditing, AFieldRecordIsDeletedByNumberAndMadeAgainByNumber)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgDeleteRecord, 2, 0), 1);
    EXPECT_EQ(records("wOrders").size(), 2u);
    EXPECT_EQ(named(w, "bSave"), nullptr);
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgDeleteRecord, 9, 0), 0);
    // A record added behind the window's back gets its field from message 65.
    CLASSREF cls = classOf("wOrders");
    {
        wrfmt f(cls.library, cls.number, false);
        ASSERT_GT(WINSTinsertFieldRecord(f, 0, 0), 0);
    }
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgCreateObjects, 0, 0), 1);
    EXPECT_NE(WINSTfieldOfRecord(*w, 3), nullptr);
    EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmDesign, WINSTmsgCreateObjects, 0, 0), 0);
}


std::vector<std::string> orderOf(std::vector<DesignEditing::record> rs)
{
    std::vector<std::string> out;
    for (auto& r : rs)
        out.push_back(r.name);
    return out;
}

TEST_F(DesignEditing, OrderCommandsMoveTheSelectionAndKeepItsOrder)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    using names = std::vector<std::string>;
    selectOnly(w, "eNote");
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdToFront, false));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"eNote", "eCustomer", "bSave"}));
    // The selection survives the fields being made again.
    EXPECT_EQ(selectedNames(w), (names{"eNote"}));
    FLDMODselectAll(w, w, false, false);
    FLDMODsetSelection(named(w, "eCustomer"), true, true, false, false);
    FLDMODsetSelection(named(w, "bSave"), true, true, false, false);
    FLDMODupdateWindow(w);
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdToFront, false));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"eCustomer", "bSave", "eNote"}));
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdToBack, false));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"eNote", "eCustomer", "bSave"}));
    selectOnly(w, "eNote");
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdOneForward, false));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"eCustomer", "eNote", "bSave"}));
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdOneBack, false));
    EXPECT_TRUE(FLDMODcommand(w, FLDMODcmdOneBack, false));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"eNote", "eCustomer", "bSave"}));
}

TEST_F(DesignEditing, RenumberingFollowsThePlacesOfTheSelectedFields)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    using names = std::vector<std::string>;
    // eCustomer is at top 10, bSave at 40 and eNote at 70: by rows eNote's place comes last.
    FLDMODselectAll(w, w, false, false);
    FLDMODsetSelection(named(w, "eNote"), true, true, false, false);
    FLDMODsetSelection(named(w, "eCustomer"), true, true, false, false);
    FLDMODupdateWindow(w);
    EXPECT_TRUE(FLDMODrenumber(w, 2, true));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"bSave", "eCustomer", "eNote"}));
    // Numbers beyond the last field, or below 1, change nothing.
    EXPECT_FALSE(FLDMODrenumber(w, 3, true));
    EXPECT_FALSE(FLDMODrenumber(w, 0, true));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"bSave", "eCustomer", "eNote"}));
    // A field moved to number 1 pushes the ones before its old place back by one.
    fldbasic* note = named(w, "eNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(FLDMODmoveToNumber(w, note, 1));
    EXPECT_EQ(orderOf(records("wOrders")), (names{"eNote", "bSave", "eCustomer"}));
}

TEST_F(DesignEditing, TheRubberBandSelectsTheFieldsItMeetsOnRelease)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    os::Win win = FLDgetHwnd(w);
    const os::Point origin = os::winClientToScreen(win, os::Point{0, 0});
    auto release = [&](int32_t x, int32_t y) {
        w->eventProc(win, FLDmLeftUp, 0, intptr_t(os::makeLong(int16_t(x), int16_t(y))), 0);
    };
    FLDMODrubberBand(w, w, origin);
    EXPECT_EQ(os::captureGet(), win);
    w->eventProc(win, FLDmMouseMove, 0, intptr_t(os::makeLong(30, 20)), 0);
    // Nothing is selected while the band is drawn.
    EXPECT_EQ(FLDMODcountAll(w), 0);
    release(100, 50);
    EXPECT_EQ(selectedNames(w), (std::vector<std::string>{"eCustomer", "bSave"}));
    EXPECT_EQ(FLDMODtrack().kind, FLDMODtrackNone);
    EXPECT_EQ(os::captureGet(), os::Win(0));
    // A band whose window goes lets go of the mouse.
    fldwindesign* other = design("wBoxes");
    ASSERT_NE(other, nullptr);
    FLDMODrubberBand(other, other, origin);
    XWNDclose(other->frame(), 1, 0);
    XWNDfreePending();
    EXPECT_EQ(FLDMODtrack().kind, FLDMODtrackNone);
    os::Rect clip;
    EXPECT_FALSE(os::cursorClip(clip));
    // A release where the press was selects nothing and shows the window in the inspector.
    FLDMODselectAll(w, w, false, false);
    inspected.clear();
    FLDMODrubberBand(w, w, origin);
    release(0, 0);
    EXPECT_EQ(FLDMODcountAll(w), 0);
    ASSERT_FALSE(inspected.empty());
    EXPECT_EQ(inspected.back().first, static_cast<void*>(w));
}

TEST_F(DesignEditing, DraggingAHandleResizesTheSelectionOnRelease)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "bSave");
    fldbasic* save = named(w, "bSave");
    const qrect before = rectOf(save);
    FLDMODhandleState& h = FLDMODhandles();
    ASSERT_NE(h.slots[5], nullptr);
    os::Win handle = h.slots[5]->win;
    const os::Point at = os::winClientToScreen(handle, os::Point{2, 2});
    // The press and the moves change nothing; the release sizes by the pointer's movement.
    h.slots[5]->eventProc(handle, FLDmLeftDown, 0, intptr_t(os::makeLong(2, 2)), 0);
    ASSERT_EQ(FLDMODtrack().kind, FLDMODtrackHandle);
    const os::Point moved = os::winScreenToClient(handle, os::Point{at.x + 10, at.y + 6});
    h.slots[5]->eventProc(handle, FLDmMouseMove, 0, intptr_t(os::makeLong(int16_t(moved.x), int16_t(moved.y))), 0);
    EXPECT_EQ(rectOf(save).right, before.right);
    FLDMODtrackMouse(FLDmLeftUp, os::Point{at.x + 10, at.y + 6});
    const qrect after = rectOf(save);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right + 10);
    EXPECT_EQ(after.bottom, before.bottom + 6);
    EXPECT_TRUE(w->hasDesignChanges());
    // With Ctrl held as the drag began, a corner handle keeps the field square.
    FLDMODrefreshSelection(w, false);
    ASSERT_TRUE(FLDMODstartHandleDrag(5, at));
    FLDMODtrack().square = true;
    FLDMODtrackMouse(FLDmLeftUp, os::Point{at.x + 3, at.y + 1});
    const qrect square = rectOf(save);
    EXPECT_EQ(square.right - square.left, square.bottom - square.top);
    EXPECT_GE(square.right - square.left, after.right - after.left + 3);

    // An inherited field's handles are fixed: they start no drag.
    fldwindesign* d = design("wDerived");
    ASSERT_NE(d, nullptr);
    selectOnly(d, "eInherited");
    EXPECT_TRUE(FLDMODhandles().fixed);
    EXPECT_FALSE(FLDMODstartHandleDrag(5, at));
}

TEST_F(DesignEditing, AFieldsMethodsOpenAtItsOwnLineOrAtALineNamedLikeAnInheritedField)
{
    std::vector<std::pair<int, int32_t>> opened;
    WINservices s = WINserviceTable();
    s.openDesignMethods = [&](void*, int command, int32_t line) { opened.push_back({command, line}); };
    WINsetServices(s);
    fldwindesign* w = design("wDerived");
    ASSERT_NE(w, nullptr);
    // Its own field opens at its number; a double click on it does the same.
    EXPECT_EQ(WINSTopenFieldMethods(*w, named(w, "eOwn")), 0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<int, int32_t>{WINdesignKeyFieldMethods, 1}));
    FLDMODsend(w, FLDMODdoubleClick, reinterpret_cast<intptr_t>(named(w, "eOwn")));
    EXPECT_EQ(opened.back(), opened[0]);
    // An inherited field gets a line of the class named like it, the same one each time.
    EXPECT_EQ(WINSTopenFieldMethods(*w, named(w, "eInherited")), 0);
    const int32_t line = opened.back().second;
    EXPECT_GT(line, 8192);
    EXPECT_EQ(WINSTopenFieldMethods(*w, named(w, "eInherited")), 0);
    EXPECT_EQ(opened.back().second, line);
    // Without a field the class's methods open.
    FLDMODsend(w, FLDMODdoubleClick, 0);
    EXPECT_EQ(opened.back(), (std::pair<int, int32_t>{WINdesignKeyClassMethods, 0}));
    // An inherited field without a name cannot have a line of its own.
    fldbasic* inherited = named(w, "eInherited");
    FLDsetName(w, inherited, "");
    const size_t count = opened.size();
    EXPECT_EQ(WINSTopenFieldMethods(*w, inherited), 25161);
    EXPECT_EQ(opened.size(), count);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(DesignEditing, ThePropertyEventsOfSeveralOrInheritedFieldsAreRefused)
{
    int popups = 0;
    WINservices s = WINserviceTable();
    s.popupPropertyEvents = [&](void*, void*, int32_t, int32_t) { ++popups; };
    WINsetServices(s);
    fldwindesign* w = design("wDerived");
    ASSERT_NE(w, nullptr);
    auto key29 = [&] { w->eventProc(FLDgetHwnd(w), FLDmCommand, WINdesignKeyPropertyEvents, 0, 0); };
    FLDMODselectAll(w, w, true, true);
    key29();
    selectOnly(w, "eInherited");
    key29();
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(boxes.size(), 2u);
    selectOnly(w, "eOwn");
    key29();
    FLDMODselectAll(w, w, false, true);
    key29();
    EXPECT_EQ(popups, 2);
}

TEST_F(DesignEditing, DroppingTheSelectionMovesItOrCopiesItWithCtrl)
{
    fldwindesign* w = design("wBoxes");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "eOuter");
    fldbasic* outer = named(w, "eOuter");
    const qrect before = rectOf(outer);
    os::Win win = FLDgetHwnd(w);
    const os::Point start = os::winClientToScreen(win, os::Point{before.left + 5, before.top + 5});
    // A release within 3 pixels of the press, at once, is a click: nothing moves.
    EXPECT_FALSE(FLDMODdrop(w, start, os::Point{start.x + 2, start.y - 3}, uint32_t(os::clockMs() * 60 / 1000), false));
    EXPECT_EQ(rectOf(outer).left, before.left);
    // A drop on the background moves the selection by the pointer's movement.
    EXPECT_TRUE(FLDMODdrop(w, start, os::Point{start.x + 30, start.y + 4}, 0, false));
    EXPECT_EQ(rectOf(outer).left, before.left + 30);
    EXPECT_EQ(rectOf(outer).top, before.top + 4);
    EXPECT_EQ(outer->parent, w);
    // Dropped over the box it goes inside it, and the class keeps it there.
    fldbasic* box = named(w, "gBox");
    const qrect boxRect = rectOf(box);
    const os::Point now = os::winClientToScreen(win, os::Point{rectOf(outer).left + 5, rectOf(outer).top + 5});
    const os::Point inBox = os::winClientToScreen(win, os::Point{boxRect.left + 40, boxRect.top + 60});
    EXPECT_EQ(FLDMODdropContainer(w, inBox), box);
    EXPECT_TRUE(FLDMODdrop(w, now, inBox, 0, false));
    EXPECT_EQ(outer->parent, box);
    WINSTwriteBackDesign(*w, false);
    std::vector<record> stored = records("wBoxes");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].container, 1);
    const qrect inside = rectOf(outer);
    EXPECT_EQ(stored[2].left, inside.left);
    EXPECT_EQ(stored[2].top, inside.top);
    // With Ctrl a drop copies the selection to where the pointer took it.
    selectOnly(w, "eInside");
    const qrect source = rectOf(named(w, "eInside"));
    const os::Point from = os::winClientToScreen(win, os::Point{20, 20});
    EXPECT_TRUE(FLDMODdrop(w, from, os::Point{from.x + 10, from.y + 20}, 0, true));
    stored = records("wBoxes");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3].container, 1);
    EXPECT_EQ(stored[3].left, source.left + 10);
    EXPECT_EQ(stored[3].top, source.top + 20);
    EXPECT_EQ(selectedNames(w), (std::vector<std::string>{stored[3].name}));
}

// The names of a class's instance variables, in column order.
std::vector<std::string> instanceVariables(tqappfile* library, const CLASSREF& cls)
{
    int error = 0;
    INSTFMT f(library, cls.number, error);
    std::vector<std::string> out;
    recdef* def = f.getInstanceVars(false);
    for (int n = 1; def && n <= RECDEFcolumnCount(def); ++n) {
        str255 name;
        RECDEFgetColumnName(*def, n, name);
        out.push_back(plain(name));
    }
    return out;
}

TEST_F(DesignEditing, AFieldPastedIntoAnotherClassBringsTheVariablesItNames)
{
    fldwindesign* people = design("wPeople");
    fldwindesign* places = design("wPlaces");
    ASSERT_NE(people, nullptr);
    ASSERT_NE(places, nullptr);
    selectOnly(people, "eName");
    ASSERT_EQ(WINSTcopy(*people), 0);
    FLDMODselectAll(places, places, false, true);
    ASSERT_EQ(WINSTpaste(*places), 0);

    // Only the variable the field and its method name comes along, after the class's own.
    const CLASSREF cls = classOf("wPlaces");
    EXPECT_EQ(instanceVariables(library, cls), (std::vector<std::string>{"iTown", "iName"}));
    wrfmt f(cls.library, cls.number, false);
    ASSERT_EQ(f.firstListCount(), 2);
    str255 shown;
    WRFMTsetCurrentField(f, 1);
    f.getFieldDataName(shown);
    EXPECT_EQ(plain(shown), "iTown");
    WRFMTsetCurrentField(f, 2);
    f.getFieldDataName(shown);
    EXPECT_EQ(plain(shown), "iName") << "the pasted field names the variable it named, not the column of that number";
    int error = 0;
    INSTFMT methods(library, cls.number, error);
    klinktab used(LINKcollectNumbers, REFkindInstanceVar);
    ASSERT_EQ(INSTFMTremapItemLines(methods, used, 2, false), 0);
    EXPECT_TRUE(used.lookup(2)) << "the field's method follows the variable";
    EXPECT_FALSE(used.lookup(1));

    // Pasted again, the variable is the same one and is not added twice; the source is unchanged.
    ASSERT_EQ(WINSTpaste(*places), 0);
    EXPECT_EQ(instanceVariables(library, cls), (std::vector<std::string>{"iTown", "iName"}));
    wrfmt again(cls.library, cls.number, false);
    WRFMTsetCurrentField(again, 3);
    again.getFieldDataName(shown);
    EXPECT_EQ(plain(shown), "iName");
    EXPECT_EQ(instanceVariables(library, classOf("wPeople")), (std::vector<std::string>{"iAge", "iName", "iUnused"}));
}

TEST_F(DesignEditing, ASubwindowPastedIntoAnotherClassBringsTheVariableThatNamesItsClass)
{
    fldwindesign* panels = design("wPanels");
    fldwindesign* places = design("wPlaces");
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(places, nullptr);
    selectOnly(panels, "sPanel");
    ASSERT_EQ(WINSTcopy(*panels), 0);
    FLDMODselectAll(places, places, false, true);
    ASSERT_EQ(WINSTpaste(*places), 0);

    const CLASSREF cls = classOf("wPlaces");
    EXPECT_EQ(instanceVariables(library, cls), (std::vector<std::string>{"iTown", "iPanel"}));
    wrfmt f(cls.library, cls.number, false);
    ASSERT_EQ(f.firstListCount(), 2);
    WRFMTsetCurrentField(f, 2);
    str255 calc;
    WRFMTdetokenizeText(f, f.fieldColumnBytes(WRfldClassName), calc);
    EXPECT_EQ(plain(calc), "[iPanel]") << "the class calculation names the variable it named";
}

TEST_F(DesignEditing, AGroupIsKeptByTheClassAndAPastedCopyIsAGroupOfItsOwn)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "eCustomer");
    FLDMODselectField(w, named(w, "eNote"), 0, true);
    ASSERT_TRUE(FLDMODcommand(w, FLDMODcmdGroup, false));
    const int32_t id = named(w, "eCustomer")->groupId;
    ASSERT_GT(id, 0);

    // Closed, saved and opened again, the class still holds the group.
    XWNDclose(w->frame(), 1, 0);
    XWNDfreePending();
    APPcloseAllLibraries(true, true);
    openLibrary();
    const classImage stored = image("wOrders");
    EXPECT_EQ(stored.fields[0][WRfldGroup - 1], id);
    EXPECT_EQ(stored.fields[1][WRfldGroup - 1], 0);
    EXPECT_EQ(stored.fields[2][WRfldGroup - 1], id);
    EXPECT_EQ(stored.main[WRmainGroupCounter - 1], id);
    w = design("wOrders");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(named(w, "eCustomer")->groupId, id);
    EXPECT_EQ(named(w, "eNote")->groupId, id);
    // A click on one member selects the group, counted as one.
    FLDMODselectAll(w, w, false, false);
    FLDMODselectField(w, named(w, "eNote"), 0, true);
    EXPECT_TRUE(FLDMODisSelected(named(w, "eCustomer")));
    EXPECT_FALSE(FLDMODisSelected(named(w, "bSave")));
    EXPECT_EQ(FLDMODcountSelected(w), 1);

    // A pasted copy of the group stays together under an id of its own.
    ASSERT_EQ(WINSTcopy(*w), 0);
    FLDMODselectAll(w, w, false, true);
    ASSERT_EQ(WINSTpaste(*w), 0);
    const classImage pasted = image("wOrders");
    ASSERT_EQ(pasted.count, 5);
    const int32_t copyId = pasted.fields[3][WRfldGroup - 1];
    EXPECT_EQ(pasted.fields[4][WRfldGroup - 1], copyId);
    EXPECT_GT(copyId, id);
    EXPECT_EQ(pasted.fields[0][WRfldGroup - 1], id);
    EXPECT_EQ(pasted.main[WRmainGroupCounter - 1], copyId);
    // A group made later takes the next id, not one in use.
    selectOnly(w, "bSave");
    FLDMODselectField(w, named(w, "eCustomer"), 0, true);
    ASSERT_TRUE(FLDMODcommand(w, FLDMODcmdGroup, false));
    EXPECT_EQ(named(w, "bSave")->groupId, copyId + 1);
}

TEST_F(DesignEditing, FieldsDroppedOnAnotherDesignWindowAreCopiedThere)
{
    fldwindesign* orders = design("wOrders");
    fldwindesign* boxes = design("wBoxes");
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(boxes, nullptr);
    WNDmoveWindow(orders->frame()->window, 0, 0, 300, 200, 1);
    WNDmoveWindow(boxes->frame()->window, 400, 0, 300, 300, 1);
    selectOnly(orders, "bSave");
    const qrect save = rectOf(named(orders, "bSave"));
    const os::Point start = os::winClientToScreen(FLDgetHwnd(orders), os::Point{save.left, save.top});
    const os::Point at = os::winClientToScreen(FLDgetHwnd(boxes), os::Point{200, 200});
    EXPECT_TRUE(FLDMODdrop(orders, start, at, 0, false));
    // The source keeps its field; the target has a copy at the drop.
    EXPECT_EQ(records("wOrders").size(), 3u);
    const std::vector<record> stored = records("wBoxes");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3].name, "bSave");
    EXPECT_EQ(stored[3].left, 200);
    EXPECT_EQ(stored[3].top, 200);
    EXPECT_EQ(stored[3].container, 0);
    EXPECT_NE(named(boxes, "bSave"), nullptr);
}

TEST_F(DesignEditing, AnotherDesignWindowShowsADropHighlightWhileTheSelectionIsDraggedOverIt)
{
    fldwindesign* orders = design("wOrders");
    fldwindesign* boxes = design("wBoxes");
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(boxes, nullptr);
    WNDmoveWindow(orders->frame()->window, 0, 0, 300, 200, 1);
    WNDmoveWindow(boxes->frame()->window, 400, 0, 300, 300, 1);
    for (os::Msg m; os::msgPeek(m);)
        os::msgDispatch(m);
    os::Win into = FLDgetHwnd(boxes);
    os::Win top = into;
    while (os::winParent(top))
        top = os::winParent(top);
    // A pixel of the target's client area, on its edge (inside the highlight) and well inside it.
    auto pixel = [&](os::Point client) {
        const os::Point p = os::winClientToScreen(into, client);
        os::Rect r;
        os::winRect(top, r);
        return os::displayWindowSurface(top)->get(p.x - r.left, p.y - r.top) & 0xFFFFFF;
    };
    const os::Point edge{0, 100}, inner{150, 250};
    const uint32_t edgeBefore = pixel(edge), innerBefore = pixel(inner);
    selectOnly(orders, "bSave");
    const qrect save = rectOf(named(orders, "bSave"));
    const os::Point start = os::winClientToScreen(FLDgetHwnd(orders), os::Point{save.left + 2, save.top + 2});
    FLDMODstartFieldDrag(orders, start);
    const os::Point over = os::winClientToScreen(into, os::Point{200, 200});
    // Over the target, again over it (drawn once, not twice), back in its own window, over it again.
    struct step {
        os::Point at;
        bool lit;
    };
    const step steps[] = {{over, true}, {os::Point{over.x + 5, over.y}, true}, {start, false}, {over, true}};
    for (const step& s : steps) {
        ASSERT_TRUE(FLDMODtrackMouse(FLDmMouseMove, s.at));
        EXPECT_EQ(pixel(edge) != edgeBefore, s.lit) << s.at.x;
        EXPECT_EQ(pixel(inner), innerBefore) << s.at.x;
    }
    // The release drops the copy and takes the highlight away.
    ASSERT_TRUE(FLDMODtrackMouse(FLDmLeftUp, over));
    EXPECT_NE(named(boxes, "bSave"), nullptr);
    EXPECT_EQ(pixel(edge), edgeBefore);
}

// The field layer's drag asks a design window whether it takes what is dragged: a selection of a
// design window of its own kind (its own too), not a remote form's, nothing in a read-only window
// and nothing that is not a design window's field; coming in lights the window up and going
// clears it; the drop copies the selection where it was let go.
TEST_F(DesignEditing, TheFieldLayersDragIsTakenOnlyFromADesignWindowOfTheSameKind)
{
    fldwindesign* orders = design("wOrders");
    fldwindesign* boxes = design("wBoxes");
    CLASSREF formClass = classOf("fForm");
    ASSERT_EQ(WINSTopenFormDesign(formClass, 0), 0);
    fldwindesign* form = WINSTfindDesignWindow(formClass);
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(form, nullptr);
    WNDmoveWindow(orders->frame()->window, 0, 0, 300, 200, 1);
    WNDmoveWindow(boxes->frame()->window, 400, 0, 300, 300, 1);
    selectOnly(orders, "bSave");
    fldbasic* save = named(orders, "bSave");
    FLDdragRecord r;
    r.source = save;
    r.sourceSerial = FLDserialOf(save);
    const auto ask = [&r](fldwindesign* w, int code) {
        return w->eventProc(FLDgetHwnd(w), FLDmDragDrop, uintptr_t(code), reinterpret_cast<intptr_t>(&r), 0);
    };
    struct takes {
        fldwindesign* target;
        bool readOnly;
        bool answer;
    };
    for (const takes& c : {takes{boxes, false, true}, takes{orders, false, true}, takes{form, false, false},
                           takes{boxes, true, false}}) {
        if (c.readOnly)
            c.target->designBits |= FLDdReadOnly;
        EXPECT_EQ(ask(c.target, FLDdragMayDrop) != 0, c.answer) << c.target->kind << " read-only " << c.readOnly;
        c.target->designBits &= ~FLDdReadOnly;
    }
    // A drag from no field, or something that is no drag record, is not taken.
    r.source = nullptr;
    EXPECT_EQ(ask(boxes, FLDdragMayDrop), 0);
    r.source = save;
    EXPECT_EQ(boxes->eventProc(FLDgetHwnd(boxes), FLDmDragDrop, FLDdragMayDrop, reinterpret_cast<intptr_t>(save), 0), 0);
    ask(boxes, FLDdragEnter);
    EXPECT_TRUE(r.state & FLDdragFeedback);
    ask(boxes, FLDdragLeave);
    EXPECT_FALSE(r.state & FLDdragFeedback);
    // Dropped 200 pixels into the boxes' window, a copy stands there and the orders keep theirs.
    const qrect from = rectOf(save);
    const os::Point start = os::winClientToScreen(FLDgetHwnd(orders), os::Point{from.left, from.top});
    const os::Point at = os::winClientToScreen(FLDgetHwnd(boxes), os::Point{200, 200});
    r.start = qpoint{start.x, start.y};
    r.dropPoint = qpoint{at.x, at.y};
    EXPECT_NE(ask(boxes, FLDdragDropDone), 0);
    EXPECT_EQ(records("wOrders").size(), 3u);
    const std::vector<record> stored = records("wBoxes");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3].name, "bSave");
    EXPECT_EQ(stored[3].left, 200);
    EXPECT_EQ(stored[3].top, 200);
}

TEST(DesignDrops, ANewFieldTakesTheRectangleOfItsType)
{
    struct rectCase {
        int type;
        int32_t right, bottom;
    };
    const rectCase cases[] = {{5, 120, -5}, {6, 120, 120}, {12, 220, 150}, {14, 120, 2}, {70, 120, 1}, {0, 120, -1}};
    for (const rectCase& c : cases) {
        const qrect r = FLDMODdefaultRect(c.type, nullptr);
        EXPECT_EQ(r.left, 1) << c.type;
        EXPECT_EQ(r.top, 1) << c.type;
        EXPECT_EQ(r.right, c.right) << c.type;
        EXPECT_EQ(r.bottom, c.bottom) << c.type;
    }
}

TEST_F(DesignEditing, AFieldImportedIntoAClassGetsAnIdentAboveAThousand)
{
    int error = 0;
    wrfmt target(static_cast<const crb*>(nullptr), library, false, &error);
    ASSERT_EQ(error, 0);
    target.setMainLong(WRmainLastIdent, 5);
    CLASSREF cls = classOf("wOrders");
    wrfmt source(cls.library, cls.number, false);
    WRFMTsetCurrentField(source, 2);
    int32_t number = 0;
    EXPECT_EQ(FLDMODimportField(false, target, *WRFMTcurrentFieldRecord(source), number), 1);
    WRFMTsetCurrentField(target, number);
    EXPECT_EQ(WRFMTcurrentFieldIdent(target), 1006);
    EXPECT_EQ(target.fieldLong(WRfldLeft), source.fieldLong(WRfldLeft));
    // A field record goes to the first list only.
    int32_t other = 0;
    EXPECT_EQ(FLDMODimportField(true, target, *WRFMTcurrentFieldRecord(source), other), 0);

    // A copied record keeps everything; asked to, it loses a window place in column 21.
    WRFMTsetCurrentField(source, 3);
    source.setFieldLong(WRfldFloating, 0x30);
    int32_t copied = 3;
    ASSERT_EQ(FLDMODcopyFieldRecord(false, source, target, true, copied), 0);
    WRFMTsetCurrentField(target, copied);
    EXPECT_EQ(target.fieldLong(WRfldFloating), 0);
    EXPECT_EQ(target.fieldLong(WRfldTop), source.fieldLong(WRfldTop));
    int32_t kept = 3;
    ASSERT_EQ(FLDMODcopyFieldRecord(false, source, target, false, kept), 0);
    WRFMTsetCurrentField(target, kept);
    EXPECT_EQ(target.fieldLong(WRfldFloating), 0x30);
    int32_t none = 9;
    EXPECT_NE(FLDMODcopyFieldRecord(false, source, target, false, none), 0);
}

TEST_F(DesignEditing, TheEditorsMenuFollowsTheSelectionAndTheClass)
{
    fldwindesign* w = design("wDerived");
    ASSERT_NE(w, nullptr);
    auto states = [&] {
        WINSTeditorMenu m;
        EXPECT_EQ(w->eventProc(FLDgetHwnd(w), FLDmContextMenu, 0, reinterpret_cast<intptr_t>(&m), 0), 1);
        return m;
    };
    WINSTeditorMenu m = states();
    EXPECT_FALSE(m.fieldMethods);
    EXPECT_TRUE(m.superMethods);  // nothing selected: the class has a superclass
    EXPECT_FALSE(m.blocked);
    EXPECT_EQ(m.gridSuffix.substr(0, 1), " ");
    EXPECT_GT(m.gridSuffix.size(), 1u);
    selectOnly(w, "eOwn");
    m = states();
    EXPECT_TRUE(m.fieldMethods);
    EXPECT_FALSE(m.superMethods);
    EXPECT_FALSE(m.shownClassMethods);
    EXPECT_TRUE(m.design.deleteEnabled);
    selectOnly(w, "eInherited");
    m = states();
    EXPECT_TRUE(m.superMethods);
    EXPECT_FALSE(m.design.deleteEnabled);
    FLDMODsetShowGrid(w, true);
    EXPECT_TRUE(states().gridTicked);

    fldwindesign* orders = design("wOrders");
    ASSERT_NE(orders, nullptr);
    WINSTeditorMenu o;
    WINSTeditorMenuStates(*orders, o);
    EXPECT_FALSE(o.superMethods);
    EXPECT_TRUE(o.testText.empty());
}

TEST_F(DesignEditing, FrameFlagsAreKeptInTheClassAndFixedForTypeFour)
{
    fldwindesign* w = design("wTool");
    ASSERT_NE(w, nullptr);
    CLASSREF cls = classOf("wTool");
    auto stored = [&](int id) {
        fldval result;
        wrfmt f(cls.library, cls.number, false);
        EXPECT_TRUE(f.classAttribute(id, 0, 0, nullptr, result)) << id;
        bool ok = false;
        return result.getLongConv(ok);
    };
    EXPECT_TRUE(assign(w, WRpropHostingFlag, 1));
    EXPECT_EQ(stored(WRpropHostingFlag), 1);
    EXPECT_TRUE(w->hostingFlag);
    EXPECT_EQ(read(w, WRpropHostingFlag), 1);
    EXPECT_TRUE(assign(w, WRpropMinimizeBox, 1));
    EXPECT_EQ(stored(WRpropMinimizeBox), 1);
    // Type 4: only the menu flag and the entry request may still change.
    EXPECT_TRUE(assignType(w, 4));
    EXPECT_FALSE(assign(w, WRpropMinimizeBox, 0));
    EXPECT_EQ(stored(WRpropMinimizeBox), 1);
    EXPECT_TRUE(assign(w, WRpropMenuFlag, 1));
    EXPECT_EQ(stored(WRpropMenuFlag), 1);
    fldval can;
    EXPECT_TRUE(w->attribute(WRpropSecondFlag, 10, nullptr, can, nullptr));
    EXPECT_NE(can.getBool(), fvbYes);
}

TEST_F(DesignEditing, AComponentPlacedFromTheStoreIsCentredInTheFrontDesignWindow)
{
    EXPECT_EQ(FLDMODinsertComponent(3, nullptr, "", ""), 0);  // no design window
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    const int32_t n = FLDMODinsertComponent(3, nullptr, "", "");
    ASSERT_GT(n, 0);
    const std::vector<record> now = records("wOrders");
    ASSERT_EQ(now.size(), 4u);
    qrect client;
    WNDgetClientRect(FLDgetHwnd(w), &client);
    EXPECT_EQ(now[3].kind, 3);
    EXPECT_EQ(now[3].width, 120);
    EXPECT_EQ(now[3].height, WINSTlineHeight);
    EXPECT_EQ(now[3].left, std::max(0, (client.right - client.left - 120) / 2));
    EXPECT_EQ(selectedNames(w).size(), 1u);
    // A stored field's record comes with its own size.
    CLASSREF cls = classOf("wOrders");
    wrfmt f(cls.library, cls.number, false);
    WRFMTsetCurrentField(f, 1);
    crb* stored = WRFMTcurrentFieldRecord(f);
    EXPECT_GT(FLDMODinsertComponent(0, stored, "", ""), 0);
    const std::vector<record> more = records("wOrders");
    ASSERT_EQ(more.size(), 5u);
    EXPECT_EQ(more[4].width, more[0].width);
    EXPECT_EQ(more[4].height, more[0].height);
}

TEST_F(DesignEditing, APictureOnTheClipboardPastesAsAPictureField)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    CLASSREF cls = classOf("wOrders");
    const int32_t before = classFieldCount(cls.library, cls.number, true);
    // Not a picture anyone could draw: it still makes the field and nothing fails.
    std::vector<uint8_t> bytes(40, 0);
    bytes[1] = 4;
    ASSERT_EQ(CLIPputData(CLIPtypePicture, bytes.data(), int32_t(bytes.size()), true), 0);
    EXPECT_EQ(WINSTpaste(*w), 0);
    wrfmt f(cls.library, cls.number, false);
    ASSERT_EQ(WRFMTsecondListCount(f), before + 1);
    WRFMTsetCurrentField(f, WRsecondBase + before + 1);
    EXPECT_EQ(f.fieldKind(), WINSTpictureKind);
}

TEST_F(DesignEditing, ReportFieldsPasteInPixelsAndWithoutTheirDividers)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    WINScopyRecord copy;
    copy.kind = WRclassReport;
    copy.library = library;
    int error = 0;
    copy.format = std::make_unique<wrfmt>(static_cast<const crb*>(nullptr), library, true, &error);
    ASSERT_EQ(error, 0);
    // A field an inch from the left, two inches wide and an inch (72 points) high, and a divider.
    ASSERT_EQ(WRFMTaddField(*copy.format, 0, true, 30, 1000, 72, 2000, 0), 0);
    ASSERT_EQ(WRFMTaddField(*copy.format, WRkindDivider, true, 0, 0, 10, 10, 0), 0);
    std::vector<int32_t> pasted;
    ASSERT_EQ(WINSTpasteFields(*w, copy, qpoint{0, 0}, 0, true, &pasted), 0);
    ASSERT_EQ(pasted.size(), 1u);
    const std::vector<record> now = records("wOrders");
    ASSERT_EQ(now.size(), 4u);
    const int32_t ppi = WRFMTscreenPpi();
    EXPECT_EQ(now[3].left, ppi);
    EXPECT_EQ(now[3].width, 2 * ppi);
    EXPECT_EQ(now[3].height, ppi);
    EXPECT_EQ(now[3].top, 30);
}

TEST_F(DesignEditing, ANewWindowTypeRemakesTheDesignWindowsFrame)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    selectOnly(w, "bSave");
    EVTmainQueue()->clear();
    EXPECT_TRUE(assignType(w, 1));
    // The frame is made again once the change has returned; the selection comes back.
    EVTmainQueue()->process();
    XWNDfreePending();
    CLASSREF cls = classOf("wOrders");
    fldwindesign* again = WINSTfindDesignWindow(cls);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(designWindowCount(), 1);
    EXPECT_EQ(selectedNames(again), (std::vector<std::string>{"bSave"}));
    fldval type;
    ASSERT_TRUE(again->attribute(WRpropStyle, 0, nullptr, type, nullptr));
    bool ok = false;
    EXPECT_EQ(type.getConstValue(130, 139, ok), 1);
    // Setting the type it has already leaves the window as it is.
    EXPECT_TRUE(assignType(again, 1));
    EVTmainQueue()->process();
    XWNDfreePending();
    EXPECT_EQ(WINSTfindDesignWindow(cls), again);
}

TEST_F(DesignEditing, TheMouseDragsTheSelectionAndDrawsTheRubberBand)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    w->gridBits = uint8_t(w->gridBits & ~(FLDgridSnapSize | FLDgridSnapMove));
    XWNDbringToFront(w->frame(), 1, 0);
    pumpMessages();
    os::Win win = FLDgetHwnd(w);
    fldbasic* save = named(w, "bSave");
    const qrect before = rectOf(save);
    auto drag = [&](os::Point from, os::Point to) {
        os::inputMouseMove(from);
        pumpMessages();
        os::inputMouseButton(os::button::left, true);
        pumpMessages();
        os::inputMouseMove(os::Point{(from.x + to.x) / 2, (from.y + to.y) / 2});
        pumpMessages();
        os::inputMouseMove(to);
        pumpMessages();
        os::inputMouseButton(os::button::left, false);
        pumpMessages();
    };
    // Pressed on a field, moved and released: the field is selected and moved with the pointer.
    const os::Point on = os::winClientToScreen(win, os::Point{before.left + 5, before.top + 5});
    drag(on, os::Point{on.x + 40, on.y + 8});
    EXPECT_EQ(selectedNames(w), (std::vector<std::string>{"bSave"}));
    EXPECT_EQ(rectOf(save).left, before.left + 40);
    EXPECT_EQ(rectOf(save).top, before.top + 8);
    EXPECT_EQ(os::captureGet(), os::Win(0));
    // Pressed on the background and dragged over two fields: the band selects them.
    qrect client;
    WNDgetClientRect(win, &client);
    const os::Point corner = os::winClientToScreen(win, os::Point{client.right - 2, 2});
    const os::Point across = os::winClientToScreen(win, os::Point{15, 75});
    drag(corner, across);
    std::vector<std::string> selected = selectedNames(w);
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"bSave", "eCustomer", "eNote"}));
    // The status line shows where the pointer is, in the window's coordinates.
    EXPECT_EQ(FLDMODpositionText(w, across), "x 15, y 75");
    EXPECT_EQ(WNDstatusText(), "x 15, y 75");
}

TEST(DesignTracking, EachHandleMovesItsOwnEdges)
{
    struct handleCase {
        int handle;
        int32_t expected[4];  // left, top, right, bottom for a movement of (3, 5)
    };
    const handleCase cases[] = {
        {0, {3, 5, 0, 0}}, {1, {0, 5, 0, 0}}, {2, {0, 5, 3, 0}}, {3, {3, 0, 0, 5}},
        {4, {0, 0, 0, 5}}, {5, {0, 0, 3, 5}}, {6, {3, 0, 0, 0}}, {7, {0, 0, 3, 0}},
    };
    for (const handleCase& c : cases) {
        int32_t out[4];
        FLDMODhandleDeltas(c.handle, 3, 5, out);
        EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(c.expected, c.expected + 4)) << c.handle;
    }
}

}  // namespace

namespace {

// A styled text edited in its editor comes back to the design window with its style marks: the
// object the window shows again holds the bold part as the class stores it.
TEST_F(DesignEditing, AStyledTextObjectKeepsItsStyleMarksAfterItsEdit)
{
    APPcloseAllLibraries(true, true);
    fs::remove(root / "w.lbs");
    write("wNote.cls", "class wNote\nkind window\nfield object tHours 40 40 20 200\ntext Opening hours\n");
    openLibrary();
    fldwindesign* w = design("wNote");
    ASSERT_NE(w, nullptr);
    fldbobjfield* b = FLDasBackgroundField(named(w, "tHours"));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->object.kind, BOBJkindStyledText);
    struct Edit {
        int32_t from, to;  // the part made bold
        std::string shown;
    } edits[] = {
        {0, 7, RTmark(RTkindStyle, 1) + "Opening" + RTmark(RTkindStyle, 0) + " hours"},
        {0, 13, RTmark(RTkindStyle, 1) + "Opening hours"},  // all of it
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.to);
        b = FLDasBackgroundField(named(w, "tHours"));
        ASSERT_NE(b, nullptr);
        fldtexteditor* t = TEDopenOver(true, b);
        ASSERT_NE(t, nullptr);
        auto* rich = dynamic_cast<fldedrch*>(t->editing);
        ASSERT_NE(rich, nullptr);
        rich->putText("Opening hours");
        rich->setSelection(e.from, e.to);
        ASSERT_TRUE(t->command(TEDcmdBold));
        ASSERT_TRUE(t->commit());

        b = FLDasBackgroundField(named(w, "tHours"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->object.content, e.shown);
        // The class holds the same text.
        CLASSREF cls = classOf("wNote");
        wrfmt format(cls.library, cls.number, false);
        WRFMTsetCurrentField(format, WRsecondBase + 1);
        str255 stored;
        format.getFieldText(stored);
        EXPECT_EQ(std::string(stored.cstring(STRtagOs), size_t(stored.length())), e.shown);
    }
}

}  // namespace

// windows/windesign: opening window and remote form classes for design, the hot key between a
// running window and its design window, and writing a design back into its class.
#include "windows/windesign.h"

#include <algorithm>
#include <string>

#include "core/command.h"
#include "core/keys.h"
#include "core/rootapp.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/eventproc.h"
#include "fields/fieldevent.h"
#include "fields/smallfields.h"
#include "fields/texteditor.h"
#include "fields/tree.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "os/scrollbar.h"
#include "platform/corestartup.h"
#include "platform/wndcomponents.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/fieldmake.h"
#include "windows/services.h"
#include "windows/testpage.h"
#include "windows/winattrs.h"
#include "windows/windesignhandles.h"
#include "windows/windesignmove.h"
#include "windows/windesignsel.h"
#include "windows/windesigntrack.h"
#include "windows/wrfmt.h"

namespace {

// The zoom box (window flag 1) in the class's type word; design mode keeps it apart.
constexpr uint16_t zoomBoxBit = 1u << 9;
// The component numbers of the two rulers, their starting size and their grid.
constexpr uint32_t rulerComponent1 = 8192, rulerComponent2 = 4096;
constexpr int32_t rulerStart = 19, rulerGrid = 10;

bool frameLive(const fldwindesign& w) { return w.frame() != nullptr; }

std::unique_ptr<wrfmt> formatOf(const CLASSREF& cls, int& error)
{
    error = 0;
    if (!CLASSREF::exists(cls)) {
        error = WINSTerrNoMemory;
        return nullptr;
    }
    std::unique_ptr<wrfmt> format;
    if (cls.library->getClassKind(cls.number) == WRclassRemote)
        format = std::make_unique<WRFMTremote>(cls.library, cls.number, &error);
    else
        format = std::make_unique<wrfmt>(cls.library, cls.number, false, &error);
    return error ? nullptr : std::move(format);
}

// Every class field of the window takes part in selections.
void markSelectable(fldbasic* root)
{
    fldbasic* at = nullptr;
    while (FLDnextInTree(root, at, true, false))
        if (at->isClassField())
            at->designBits |= FLDdSelectable;
}

int openFor(const CLASSREF& cls, int32_t field, bool remote)
{
    if (int error = FMTcheckChange(cls))
        return FMTclassError(error, cls.library, cls.number);
    fldwindesign* w = WINSTfindDesignWindow(cls);
    if (w) {
        XWNDbringToFront(w->frame(), 1, 1);
    } else {
        FLDCREATE record;
        record.kind = remote ? FLDkindDesignWindow2 : FLDkindDesignWindow;
        record.design = 1;
        record.rect = qrect{0, 0, WINdesignStartSize, WINdesignStartSize};
        w = remote ? new fldformdesign(&record, cls) : new fldwindesign(&record, cls);
        if (int error = WINSTbuildFromClass(*w, nullptr)) {
            if (w->frame())
                XWNDclose(w->windowObject, 1, 0);
            else
                delete w;
            return error;
        }
        markSelectable(w);
        w->hidden = false;
        WINSTplaceClearOfInspector(*w);
        if (xwnd* o = w->frame(); o && !XWNDisVisible(o)) {
            XWNDshow(o, 1);
            XWNDbringToFront(o, 1, 0);
        }
    }
    if (field > 0)
        w->selectFromRecord(WINSTselection{field, true, 0});
    return 0;
}

// The record's rectangle columns: left, top, and the width and height (kind 70 keeps its right
// and bottom instead).
constexpr int32_t lineKindCode = 70;

void storeRect(wrfmt& format, int n, const qrect& r)
{
    WRFMTsetCurrentField(format, n);
    const bool line = format.fieldKind() == lineKindCode;
    const int32_t values[4] = {r.left, r.top, line ? r.right : r.right - r.left + 1,
                               line ? r.bottom : r.bottom - r.top + 1};
    const int columns[4] = {WRfldLeft, WRfldTop, WRfldWidth, WRfldHeight};
    for (int i = 0; i < 4; ++i)
        if (format.fieldLong(columns[i]) != values[i])
            format.setFieldLong(columns[i], values[i]);
}

// The field's rectangle as its record keeps it: in its container, the window's scrolling undone.
qrect recordRect(fldwindesign& w, fldbasic* f)
{
    qrect r;
    FLDgetRectInParent(f, r);
    if (f->parent == &w) {
        if (os::Win win = FLDgetHwnd(&w)) {
            const int32_t dx = os::scrollGetPos(win, os::bar::horz) * w.hUnit;
            const int32_t dy = os::scrollGetPos(win, os::bar::vert) * w.vUnit;
            r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
        }
    }
    return r;
}

// The class's own fields keep their records; only what the editor changes is stored: the place and
// size, the design group, and the container a field was moved into (the window itself, or a field
// of the class's own).
void storeFieldPlaces(fldwindesign& w, wrfmt& format)
{
    const int32_t count = WRFMTfieldCount(format);
    for (fldbasic* f = nullptr; FLDnextInTree(&w, f, true, false);) {
        const int32_t n = int32_t(f->classWord & 0xFFFF);
        if (!f->isClassField() || f->classLevel() != 0 || n <= 0 || n > count + WRsecondBase)
            continue;
        fldbasic* parent = f->parent;
        const bool inWindow = parent == &w;
        const bool inOwn = parent && parent->isClassField() && parent->classLevel() == 0 && (parent->classWord & 0xFFFF);
        if (!inWindow && !inOwn)
            continue;
        qrect r;
        if (inWindow)
            r = recordRect(w, f);
        else
            FLDgetRectInParent(f, r);
        storeRect(format, n, r);
        WRFMTsetCurrentField(format, n);
        if (format.fieldLong(WRfldGroup) != f->groupId)
            format.setFieldLong(WRfldGroup, f->groupId);
        const int32_t container = inWindow ? 0 : int32_t(parent->classWord & 0xFFFF);
        WRFMTsetCurrentField(format, n);
        const int32_t value = format.fieldLong(WRfldContainer);
        // On a pane the high half is the tab whose page holds the field (a field dropped there).
        const int tab = inWindow ? 0 : FLDMODtabOfPage(parent, FLDgetHwnd(f) ? os::winParent(FLDgetHwnd(f)) : 0);
        const uint32_t high = tab ? uint32_t(tab) << 16 : uint32_t(value) & 0xFFFF0000u;
        const int32_t wanted = container ? int32_t(high | uint32_t(container)) : 0;
        if (value != wanted && ((value & 0xFFFF) != container || tab))
            format.setFieldLong(WRfldContainer, wanted);
    }
}

}  // namespace

// ---- the design window

fldwindesign::fldwindesign(const FLDCREATE* record, const CLASSREF& ref) : fldwininst(record, ref)
{
    kind = record && record->kind ? record->kind : FLDkindDesignWindow;
    gridX = gridY = WINdesignStartGrid;
    if (!CLASSREF::exists(cls))
        return;
    int error = 0;
    registered = cls.library->attachEditor(cls.number, 0, this, error) != nullptr;
    if (auto format = formatOf(cls, error)) {
        bool flags[6];
        if (WRFMTgetWindowStyle(*format, flags) & zoomBoxBit)
            designFlags |= FLDdesignZoomBox;
        readDesignProperties(*format);
    }
}

fldwindesign::~fldwindesign()
{
    FLDMODcancelTracking(this);
    if (FLDMODhandles().window == this)
        FLDMODdestroyHandles();
    if (registered && CLASSREF::exists(cls))
        cls.library->detachEditor(cls.number, 0, this);
}

void fldwindesign::readDesignProperties(wrfmt& format)
{
    wrfmt::sizeSettings s;
    format.getSizeSettings(s);
    if (s.horizontal >= FLDMODgridStepMin && s.horizontal <= FLDMODgridStepMax)
        gridX = s.horizontal;
    if (s.vertical >= FLDMODgridStepMin && s.vertical <= FLDMODgridStepMax)
        gridY = s.vertical;
    gridBits = uint8_t(s.flag3 ? gridBits | FLDgridSnapSize | FLDgridSnapMove
                               : gridBits & ~(FLDgridSnapSize | FLDgridSnapMove));
    gridBits = uint8_t(s.flag4 ? gridBits | FLDgridLines : gridBits & ~FLDgridLines);
    designFlags = uint8_t(s.flag5 ? designFlags | FLDdesignShowGrid : designFlags & ~FLDdesignShowGrid);
    mainColumn33 = format.mainLong(WINmainDesign33);
    mainColumn34 = format.mainLong(WINmainDesign34);
}

void fldwindesign::createWindow(FLDCREATE& record)
{
    record.design = 1;
    fldwininst::createWindow(record);
    int error = 0;
    if (auto format = formatOf(cls, error); format && format->mainLong(WINmainRulers))
        setRulers(true);
}

bool fldwindesign::paint(os::Win win, WNDpaintStruct& ps)
{
    const bool painted = fldwininst::paint(win, ps);
    if (ps.dc) {
        const qrect area{ps.rect.left, ps.rect.top, ps.rect.right - 1, ps.rect.bottom - 1};
        FLDMODdrawGrid(this, ps.dc, area);
    }
    return painted;
}

void fldwindesign::setRulers(bool on)
{
    if (on == (rulers[0] != nullptr))
        return;
    if (!on) {
        for (fldruler*& r : rulers) {
            delete r;
            r = nullptr;
        }
        return;
    }
    os::Win win = FLDgetHwnd(this);
    if (!win)
        return;
    // The rulers stand along the window's edges as components of its host, the fields' window
    // being the main pane they measure.
    os::Win host = WNDcomponentHost(win);
    const uint32_t components[2] = {rulerComponent1, rulerComponent2};
    for (int i = 0; i < 2; ++i) {
        FLDCREATE record;
        record.initFromParent(this, nullptr);
        if (host)
            record.parentWindow = host;
        record.componentKind = components[i];
        record.rect = qrect{0, 0, rulerStart - 1, rulerStart - 1};
        record.design = 0;
        rulers[i] = new fldruler(&record, i + 1);
        rulers[i]->setScrollUnits(rulerGrid, rulerGrid);
        rulers[i]->createWindow(record);
        if (host)
            WNDchangeComponentId(FLDgetHwnd(rulers[i]), components[i]);
    }
    if (host)
        WNDlayoutComponents(host);
}

void fldwindesign::updateRulers(bool current)
{
    if (!rulers[0] || !rulers[1])
        return;
    for (fldruler* r : rulers)
        r->broadcast(RULERnoteUnits, current ? 1 : 0, 0);
}

void fldwindesign::selectFromRecord(const WINSTselection& record)
{
    FLDMODselectAll(this, this, false, false);
    if (record.select && record.field > 0)
        if (fldbasic* f = FLDfindField(this, record.field, false, 0))
            FLDMODselectField(this, f, 0, true);
    if (!FLDMODfirstSelected(this))
        FLDMODupdateWindow(this);
}

void fldwindesign::activate(bool on)
{
    fldwininst::activate(on);
    if (!frameLive(*this))
        return;
    if (on) {
        RTsetMode(1, false, false);
        if (const auto& follow = WINserviceTable().fieldListActivated)
            follow(this);
    } else
        writeBack(false);
}

bool fldwindesign::canClose(int destroy, int ask)
{
    if (destroying)
        return false;
    // The last edits reach the class before the window goes.
    if (destroy) {
        if (const auto& detach = WINserviceTable().detachDesign)
            detach(this);
        if (const auto& letGo = WINserviceTable().fieldListClosing)
            letGo(this);
        writeBack(true);
    }
    destroying = destroy != 0;
    return true;
}

void fldwindesign::writeBack(bool notify) { WINSTwriteBackDesign(*this, notify); }

bool fldwindesign::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (FLDMODdesignKey(this, message, key))
        return true;
    return fldwininst::keyEvent(win, message, key, flag);
}

bool FLDMODdesignMouse(fldbasic* field, uint32_t, uint32_t message)
{
    if (!FLDisField(field))
        return false;
    // A press in a design window ends a text object's edit under way: the editor is not told when
    // the focus went on to its own toolbar first, and its text would never reach the class.
    if (fldtexteditor* open = TEDcurrent(); open && message != FLDmLeftDouble)
        open->commitLater();
    if (message == FLDmLeftDouble)
        return FLDMODdesignDoubleClick(field);
    if (message == FLDmRightDown) {
        if (!FLDMODdesignRightClick(field, qkey::fromModifiers()))
            return false;
        if (fldwindesign* w = WINSTdesignOf(FLDMODwindowOf(field)))
            DESshowContextMenu(*w, os::cursorPos(), field);
        return true;
    }
    if (message != FLDmLeftDown)
        return false;
    return FLDMODdesignClick(field, qkey::fromModifiers());
}

// ---- the remote form design window

fldformdesign::fldformdesign(const FLDCREATE* record, const CLASSREF& ref) : fldwindesign(record, ref)
{
    kind = FLDkindDesignWindow2;
    helpId = WINdesignHelpForm;
}

intptr_t fldformdesign::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A remote form is tested in the web browser instead of being run.
    if (message == FLDmCommand) {
        const auto* values = reinterpret_cast<const intptr_t*>(lp);
        if ((values ? values[0] : intptr_t(wp)) == WINdesignKeyRun) {
            writeBack(false);
            WINSTtestRemoteForm(cls, std::string(), true, -2);
            EVsendFieldEvent(FLDevEditMenu, nullptr, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
            return 1;
        }
    }
    return fldwindesign::eventProc(win, message, wp, lp, flag);
}

// ---- placing beside the inspector

bool WINSTplaceClearOfInspector(fldwindesign& w)
{
    xwnd* o = w.frame();
    if (!o)
        return false;
    // Placed once and not moved by hand since, the class's place is the one kept then; else it is
    // where the window stands now (the class's own at the first opening).
    const bool kept = w.placedClear && w.keepsClassPlace();
    int32_t place[4] = {};
    if (!kept && !w.placementTried && !w.placedClear) {
        int error = 0;
        auto format = formatOf(w.cls, error);
        if (!format)
            return false;
        format->getWindowRect(place[0], place[1], place[2], place[3]);
    } else if (!kept) {
        WINSTframeClassRect(o, place);
    }
    qrect before;
    XWNDgetWindowRect(o, before);
    if (!WNDplaceClearOfInspector(o))
        return false;
    if (!kept)
        std::copy(std::begin(place), std::end(place), std::begin(w.classPlace));
    XWNDgetWindowRect(o, w.clearPlace);
    w.placedClear = true;
    // Narrowed, its fields beyond the new edge are reached by scrolling, whatever bars the class
    // gives its running windows (the class keeps its own).
    if (w.clearPlace.right - w.clearPlace.left < before.right - before.left)
        if (os::Win win = FLDgetHwnd(&w)) {
            os::scrollShow(win, os::bar::horz, true);
            os::scrollShow(win, os::bar::vert, true);
            w.updateScrollRange();
        }
    return true;
}

void WINSTplaceFrontDesignClearOfInspector()
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwindesign* w = WINSTdesignOf(o->rootField);
        if (w && !w->closed && !w->destroying && w->frame() && XWNDisVisible(o)) {
            w->placementTried = true;
            WINSTplaceClearOfInspector(*w);
            return;
        }
    }
}

bool fldwindesign::keepsClassPlace()
{
    if (!placedClear || !frame())
        return false;
    qrect now;
    XWNDgetWindowRect(frame(), now);
    if (now.left == clearPlace.left && now.top == clearPlace.top && now.right == clearPlace.right &&
        now.bottom == clearPlace.bottom)
        return true;
    placedClear = false;  // moved or sized since: the frame is the class's place from now on
    return false;
}

// ---- finding and opening

fldwindesign* WINSTdesignOf(void* field)
{
    return FLDisField(field) ? dynamic_cast<fldwindesign*>(static_cast<fldbasic*>(field)) : nullptr;
}

int32_t WINSTnewGroupId(fldwindesign& w, int32_t largestInWindow)
{
    int error = 0;
    auto format = formatOf(w.cls, error);
    if (!format)
        return 0;
    const int32_t id = std::max(format->mainLong(WRmainGroupCounter), largestInWindow) + 1;
    format->setMainLong(WRmainGroupCounter, id);
    return id;
}

fldwindesign* WINSTfindDesignWindow(const CLASSREF& cls)
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwindesign* w = WINSTdesignOf(o->rootField);
        if (w && !w->closed && !w->destroying && w->frame() && w->cls.library == cls.library &&
            w->cls.number == cls.number)
            return w;
    }
    return nullptr;
}

int WINSTopenDesign(const CLASSREF& cls, int32_t field) { return openFor(cls, field, false); }

int WINSTopenFormDesign(const CLASSREF& cls, int32_t field) { return openFor(cls, field, true); }

void WINSTdesignTopInstance()
{
    fldwininst* top = WINSTtopInstance(nullptr);
    if (!top || !CLASSREF::exists(top->cls) || FMTcheckChange(top->cls))
        return;
    if (top->classKind == WRclassRemote)
        WINSTopenFormDesign(top->cls, 0);
    else
        WINSTopenDesign(top->cls, 0);
}

qkey WINSTdesignKey()
{
    static bool read = false;
    static qkey key;
    if (!read) {
        read = true;
        str255 line;
        RESloadString(WINtextDesignHotKey, line);
        key = MENUshortcutFromLine(line);
    }
    return key;
}

bool WINSTdesignHotKey(const qkey& pressed)
{
    // While the application runs its windows belong to it: its own menu lines may use the key.
    if (BASErunMode() == BASEmodeRun)
        return false;
    // A window that holds the mouse lets the key through only from a toolbar's subwindow.
    if (os::Win captured = WNDgetCapture(1)) {
        fldbasic* f = FLDfromHwnd(captured);
        if (!f)
            return false;
        if (!FLDisTracking(f) && f->kind != FLDkindIconArray) {
            bool inToolbar = false;
            for (fldbasic* at = f; at && !inToolbar; at = at->parent)
                inToolbar = at->kind == FLDkindToolbarField;
            if (!inToolbar)
                return false;
        }
    }
    const qkey key = WINSTdesignKey();
    const uint32_t modifiers = qkey::shiftBit | qkey::altBit | qkey::ctrlBit;
    if (!key.code || pressed.code != key.code || (pressed.flags & modifiers) != (key.flags & modifiers) ||
        ((pressed.flags ^ key.flags) & qkey::virtualBit))
        return false;
    xwnd* target = nullptr;
    int passed = 0;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (passed < 2 && (o->id == WINidComponentStore || o->id == WINidInspector)) {
            ++passed;
            continue;
        }
        target = o;
        break;
    }
    if (!target || target->id == WINidStartup)
        return false;
    WNDreleaseCapture(1);
    qeventqueue* queue = EVTmainQueue();
    if (!queue)
        return true;
    if (fldwindesign* design = WINSTdesignOf(target->rootField))
        queue->insertAfterPending(new qsendmsgevent(design, WINdesignKeyRun, 0, 0));
    else
        queue->insertAfterPending(new qcmdevent(ACMDdesignTopWindow));
    return true;
}

fldbasic* WINSTcreateDesignField(fldwindesign& w, int32_t n)
{
    int error = 0;
    auto format = formatOf(w.cls, error);
    if (!format || n <= 0)
        return nullptr;
    WRFMTsetCurrentField(*format, n);
    if (format->currentField() != n)
        return nullptr;
    WRFMTbuild build;
    build.container = &w;
    build.classWord = n;
    build.number = n;
    build.design = true;
    fldbasic* made = nullptr;
    if (!WRFMTmakeField(*format, made, build) || !made)
        return nullptr;
    made->designBits |= FLDdSelectable;
    if (const auto& added = WINserviceTable().fieldListAdded)
        added(&w, made);
    return made;
}

// ---- writing back

void WINSTwriteBackDesign(fldwindesign& w, bool notify)
{
    if ((w.designFlags & FLDdesignClosingToRun) || w.writingBack || !CLASSREF::exists(w.cls))
        return;
    w.writingBack = true;
    int error = 0;
    if (auto format = formatOf(w.cls, error)) {
        WINSTstoreStateInClass(w, *format);
        // Opening beside the inspector moved the window, not the developer: the class keeps its
        // place and size until the window is moved or sized by hand.
        if (w.keepsClassPlace())
            format->setWindowRect(w.classPlace[0], w.classPlace[1], w.classPlace[2], w.classPlace[3]);
        const bool rulers = w.rulers[0] != nullptr;
        if ((format->mainLong(WINmainRulers) != 0) != rulers)
            format->setMainLong(WINmainRulers, rulers ? 1 : 0);
        storeFieldPlaces(w, *format);
        wrfmt::sizeSettings s;
        format->getSizeSettings(s);
        wrfmt::sizeSettings now = s;
        now.horizontal = w.gridX;
        now.vertical = w.gridY;
        now.flag3 = (w.gridBits & (FLDgridSnapSize | FLDgridSnapMove)) != 0;
        now.flag4 = (w.gridBits & FLDgridLines) != 0;
        now.flag5 = (w.designFlags & FLDdesignShowGrid) != 0;
        if (now.horizontal != s.horizontal || now.vertical != s.vertical || now.flag3 != s.flag3 ||
            now.flag4 != s.flag4 || now.flag5 != s.flag5)
            format->setSizeSettings(now);
        if (format->mainLong(WINmainDesign33) != w.mainColumn33)
            format->setMainLong(WINmainDesign33, w.mainColumn33);
        if (format->mainLong(WINmainDesign34) != w.mainColumn34)
            format->setMainLong(WINmainDesign34, w.mainColumn34);
        bool flags[6];
        const uint16_t word = WRFMTgetWindowStyle(*format, flags);
        const uint16_t edited =
            uint16_t((w.designFlags & FLDdesignZoomBox) ? word | zoomBoxBit : word & ~zoomBoxBit);
        if (edited != word)
            WRFMTsetWindowStyle(*format, edited, flags);
    }
    if (notify)
        APPFMTbroadcastClassChange(w.cls.library, w.cls.number);
    w.writingBack = false;
}

void WINSTcommitEditor(void* window, tqappfile&, int32_t)
{
    if (fldwindesign* w = WINSTdesignOf(window))
        w->broadcast(WINdesignNoteWriteBack, 0, 0);
}

// ---- the window type's flags

bool WINSTflagAllowed(uint16_t word, int attribute)
{
    const int type = word & 0xF;
    auto flag = [&](int n) { return (word >> (n + 8)) & 1; };
    // The type word keeps window flag 12 (modal) at bit 11 and flags 15 and 16 at bits 14 and 15;
    // flag 11 is the type 4.
    const bool f0 = flag(0), f2 = flag(2), f12 = (word >> 11) & 1, f15 = (word >> 14) & 1;
    const bool f11 = type == 4;
    switch (attribute) {
    case WRpropCloseBox: return f11 || type == 0 || (type == 1 && f12);
    case WRpropZoomBox:
    case WRpropGrowBox: return !f11 && type == 0;
    case WRpropModal: return f11 || type == 1;
    case WRpropSizeLimited: return !f11 && type == 0 && f0;
    case WRpropKeepOnScreen: return f0 && !f11 && (type == 0 || (type == 1 && f12)) && !f2 && !f15;
    default: return true;
    }
}

// ide/compstore/compstorewindow: the component store window; see compstorewindow.h.
#include "ide/compstore/compstorewindow.h"

#include <algorithm>
#include <cstdlib>

#include "core/config.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/registry.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/compstore/storelibrary.h"
#include "ide/dialogbuttons.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrtemplates.h"
#include "ide/classbrowser/fieldlist.h"
#include "ide/components/compbrowser.h"
#include "ide/components/libmanager.h"
#include "ide/idenums.h"
#include "library/basestart.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/iconarray.h"
#include "menus/menucommands.h"
#include "os/input.h"
#include "platform/gdiscreen.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/windesign.h"
#include "windows/windesignedit.h"

namespace {

// The template's fields: the hidden pane, the display's place and the status line.
constexpr int32_t fieldPane = 1, fieldDisplay = 2, fieldStatus = 3;
// These numbers follow the order in which newList adds its columns, counted from 1. Changing one
// without the other would make the arrays look for icons in the name column.
constexpr int16_t columnName = 1, columnIcon = 2;
// Serves both as the width of the name column and as the cut in addRow, so a longer name is
// shortened before it is stored.
constexpr int32_t nameLength = 255;
constexpr int32_t stripHeight = 40, scrollButtonWidth = 16;
// The work area less every bar.
constexpr uint32_t workAreaFlags = 15;
// These tell the two buttons apart and are not distances: tcstorescrollbutton turns them into a
// step of -1 or 1.
constexpr int cmdScrollBack = 1, cmdScrollForward = 2;

// The record is filled once, on the first call, and is static so that the pointer handed to the
// window's base class stays valid after the call.
const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = CSTwindowId;
        return c;
    }();
    return &r;
}

// Makes an empty two-column list. The caller owns it and must keep it alive for as long as an
// array shows it.
std::unique_ptr<qlist> newList()
{
    auto list = std::make_unique<qlist>(LSTstandard);
    list->addColumn(nullptr, fftdesc{int32_t(fftChar), 0, nameLength});
    list->addColumn(nullptr, fftdesc{int32_t(fftInteger), 0, 0});
    return list;
}

// Appends one row. A row the list cannot add is left out without a message, and nothing is written
// to it.
void addRow(qlist& list, const std::string& name, int32_t icon)
{
    int32_t row = 0;
    if (list.addRow(&row) || row < 1)
        return;
    fldvalbuf v;
    v.setChar(str255(name.substr(0, nameLength).c_str(), STRtagInternal), 0);
    // The one value buffer serves both columns, so the name has to be stored before setLong
    // replaces it with the icon.
    list.putColVal(row, columnName, v);
    v.setLong(icon);
    list.putColVal(row, columnIcon, v);
}

class tcstorewindow;

// The group strip and the template array.
class tcstoreiconarray : public fldicons {
public:
    // isStrip goes to the base class as well as to groupStrip, which decides in each handler
    // whether a row means a group or a template.
    tcstoreiconarray(const FLDCREATE* record, tcstorewindow* owner, bool isStrip)
        : fldicons(record, isStrip), store(owner), groupStrip(isStrip)
    {
    }
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;

    tcstorewindow* store;
    bool groupStrip;
    // A press on a template: its row and screen point, while the button is held.
    int32_t dragRow = 0;
    // Counts only while dragRow is not 0. Rows start at 1, so 0 is free to mean that no drag is
    // under way.
    os::Point dragFrom{};
};

// How far the pointer moves before a press on a template becomes a drag.
constexpr int dragDistance = 4;

class tcstorescrollbutton : public fldpush {
public:
    tcstorescrollbutton(const FLDCREATE* record, tcstorewindow* owner, int step)
        : fldpush(record, 0, 0), store(owner), direction(step)
    {
    }
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    tcstorewindow* store;
    // Holds cmdScrollBack or cmdScrollForward, not a number of lines.
    int direction;
};

// Joins the display, which decides what is offered, to the two arrays that show it. Rows are
// 1-based copies of the display's groups and entries, so after a change in the display the lists
// must be rebuilt through showMask or bindEntries. Everything outside reaches the window through
// openWindow.
class tcstorewindow : public fldDialogWindow {
public:
    tcstorewindow() : fldDialogWindow(windowRecord()) {}
    ~tcstorewindow() override
    {
        // The arrays show the window's own lists: they let go of them first.
        if (strip && FLDisField(strip))
            strip->setIconList(nullptr, false, columnIcon, columnName);
        // FLDisField is asked first because the child may already be gone when the window is
        // destroyed.
        if (array && FLDisField(array))
            array->setIconList(nullptr, false, columnIcon, columnName);
    }

    // Makes the child fields and reads the saved view settings. It needs the window to exist
    // already, and it must run before showMask, which uses strip and array without a null test.
    void build()
    {
        qrect place{0, 0, 300, 200};
        std::string caption;
        IDEtakeStandIn(this, fieldDisplay, place, caption);
        if (fldbasic* pane = WNDfieldByNumber(this, fieldPane))
            FLDshowWindow(pane, false);
        status = WNDfieldByNumber(this, fieldStatus);
        // Edges are inclusive, hence the +1 and -1. With the starting place of 0, 0, 300, 200 the
        // strip spans 0 to 268 across and 0 to 39 down, the back button 269 to 284, the forward
        // button 285 to 300, and the template array starts at 42, leaving a small gap.
        qrect stripPlace{place.left, place.top, int16_t(place.right - 2 * scrollButtonWidth), int16_t(place.top + stripHeight - 1)};
        strip = makeArray(stripPlace, true);
        qrect back{int16_t(stripPlace.right + 1), place.top, int16_t(stripPlace.right + scrollButtonWidth), stripPlace.bottom};
        qrect forward{int16_t(back.right + 1), place.top, int16_t(back.right + scrollButtonWidth), stripPlace.bottom};
        backButton = makeButton(back, cmdScrollBack, "<");
        forwardButton = makeButton(forward, cmdScrollForward, ">");
        qrect arrayPlace{place.left, int16_t(place.top + stripHeight + 2), place.right, place.bottom};
        array = makeArray(arrayPlace, false);
        int32_t mode = 1, options = 0, names = 0;
        CFGget(CSTsettingsGroup, CSTcfgViewMode, mode, 1);
        CFGget(CSTsettingsGroup, CSTcfgOptions, options, 0);
        CFGget(CSTsettingsGroup, CSTcfgShowNames, names, 0);
        optionBits = options;
        // Only 1 and 2 are view modes here, so any other stored number falls back to 1, the large
        // icons.
        display.viewMode = mode == 2 ? 2 : 1;
        display.showNames = names != 0;
        // Must follow both the making of the arrays and the reading of the mode, as it copies the
        // one into the other.
        applyViewMode();
        if (status)
            FLDshowWindow(status, true);
    }

    tcstoreiconarray* makeArray(const qrect& r, bool isStrip)
    {
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = 0;
        rec.rect = r;
        // Only the template array gets a scroll bar; the strip is moved by the two buttons beside
        // it.
        rec.style |= FLDstyleVisible | (isStrip ? 0 : FLDstyleVScroll);
        auto* a = new tcstoreiconarray(&rec, this, isStrip);
        a->updateFlags |= FLDuClassField;
        a->setDefaults();
        // The bits are added to whatever setDefaults left, so this has to come after it. The
        // array's own dragging is switched off because mouseEvent runs the drag of a template
        // itself.
        a->iconOptions |= ICONSoNoRename | ICONSoNoDelete | ICONSoNoDrag;
        a->createWindow(rec);
        return a;
    }

    tcstorescrollbutton* makeButton(const qrect& r, int step, const char* text)
    {
        FLDCREATE b;
        b.initFromParent(this, nullptr);
        b.number = 0;
        b.rect = r;
        b.style |= FLDstyleVisible;
        auto* push = new tcstorescrollbutton(&b, this, step);
        push->setDefaults();
        FLDsetText(push, STRtagOs, text, 1, false);
        push->createWindow(b);
        return push;
    }

    // Carries display.viewMode over to the template array; the strip looks the same in both modes.
    // It also runs from build, and the repainting of the whole window is left to setViewMode.
    void applyViewMode()
    {
        if (strip) {
            // One row of small icons with their names beside them: the groups read by name.
            strip->iconMode = ICONSmSmall | ICONSmLabels;
            // The first argument is false while the array has no window handle yet.
            strip->layout(FLDgetHwnd(strip) != 0, true);
        }
        if (array) {
            array->iconMode = uint8_t((display.viewMode == 2 ? ICONSmSmall : 0) | ICONSmLabels);
            array->layout(FLDgetHwnd(array) != 0, true);
        }
    }

    // Shows the groups of a mask; re-binds the arrays when the display changed.
    void showMask(int32_t mask, bool force)
    {
        // Read from target, so callers have to set target before they call showMask.
        const int32_t kind = targetKind();
        // When the display reports no change, the arrays keep their lists, current lines and
        // scroll position, and the stored mask is not written again.
        if (!display.showMask(CSTglobalStore(), mask, force, kind))
            return;
        // CSTopenWindow reads this value back when it has to make the window and was given mask 0.
        CFGsetValue(CSTsettingsGroup, CSTcfgMaskShown, display.maskShown);
        auto groups = newList();
        for (const CSTgroup& g : display.groups)
            addRow(*groups, g.name, g.icon);
        // The strip must get the new list before the move below frees the old one; the other way
        // round it would still point at a deleted list for a moment.
        strip->setIconList(groups.get(), false, columnIcon, columnName);
        groupLines = std::move(groups);
        stripFirst = 1;
        if (!display.groups.empty())
            strip->setCurrentLine(1, true);
        // New groups mean a new current group, so the template array and the status line are
        // rebuilt as well.
        bindEntries();
    }

    // Rebuilds the template array from the display's current group. Without entries it binds an
    // empty list, which clears the templates of the previous group.
    void bindEntries()
    {
        auto lines = newList();
        if (display.entries)
            for (const CSTentry& e : *display.entries)
                addRow(*lines, e.name, e.icon & ~CSTdefaultFlagBits);
        // Same order as for the strip: bind the new list first, then let the move release the old
        // one.
        array->setIconList(lines.get(), false, columnIcon, columnName);
        entryLines = std::move(lines);
        // An empty group has no line to make current, so selectedEntry is applied only when there
        // are entries.
        if (display.entries && !display.entries->empty())
            array->setCurrentLine(display.selectedEntry, true);
        // Shows the group's own text; a later click on an entry replaces it with that entry's
        // description.
        showStatus(display.statusText(CSTglobalStore()));
        FLDinvalidateTree(this, true, true, true);
    }

    // The text is kept in statusText even when the template has no status field.
    void showStatus(const std::string& text)
    {
        statusText = text;
        if (status)
            FLDsetText(status, STRtagInternal, text.data(), int32_t(text.size()), true);
    }

    // selectGroup returns false for the group already shown. That matters because keyEvent calls
    // this after each key the strip handles, and the templates would otherwise be rebuilt each
    // time.
    void groupClicked(int32_t line)
    {
        if (display.selectGroup(line))
            bindEntries();
    }

    void entryClicked(int32_t line)
    {
        if (!display.entries || line < 1 || line > int32_t(display.entries->size()))
            return;
        display.selectedEntry = line;
        showStatus((*display.entries)[size_t(line - 1)].description);
    }

    // Moves the strip by one group without changing the current group. With 5 groups and
    // stripFirst at 5, a step of 1 stays at 5; with none, the upper bound is raised to 1 because
    // std::clamp needs it to be no lower than the lower bound.
    void scroll(int step)
    {
        const int32_t count = int32_t(display.groups.size());
        stripFirst = std::clamp(stripFirst + step, 1, std::max(count, 1));
        if (strip && count)
            strip->scrollLineIntoView(stripFirst, true);
    }

    // The context menu: the view modes, ticked as they are, and the saving of the settings; with
    // a design window to serve, its library's component libraries and the component interface.
    void contextMenu(os::Win from, qpoint at)
    {
        tcstore& st = CSTglobalStore();
        // The order of these lines fixes the numbers in the switch below, which count from 1. A
        // new line belongs at the end, or the cases have to be renumbered.
        std::vector<FLDpopupLine> lines{{st.text(CSTtxtMenuSmall), display.viewMode == 2},
                                        {st.text(CSTtxtMenuLarge), display.viewMode == 1},
                                        {st.text(CSTtxtMenuSave), false}};
        tqappfile* library = targetLibrary();
        if (library) {
            lines.push_back({st.text(CSTtxtMenuLibraries), false});
            lines.push_back({st.text(CSTtxtMenuInterface), false});
        }
        // The click arrives in the array's own coordinates, while the menu is placed in screen
        // coordinates.
        WNDmapWindowPoint(from, 0, &at);
        switch (MNUtrackFieldLines(lines, at.x, at.y, at.x, at.y)) {
        // The numbers cross over: the first line, small icons, is view mode 2, and the second,
        // large icons, is view mode 1.
        case 1: setViewMode(2); break;
        case 2: setViewMode(1); break;
        case 3: saveSettings(); break;
        case 4: EXTCOMPopenLibraryWindow(*library); break;
        case 5: EXTCOMPopenBrowser(library); break;
        default: break;
        }
    }

    // The library of the design window the store serves (null when it serves none).
    tqappfile* targetLibrary() const
    {
        // The target can be null or something other than a window design, and a design can lack a
        // class, so both are tested before the library is read.
        fldwindesign* design = WINSTdesignOf(target.get());
        return design && CLASSREF::exists(design->cls) ? design->cls.library : nullptr;
    }

    // Changes the open window only; the mode reaches the settings through saveSettings.
    void setViewMode(int mode)
    {
        display.viewMode = mode;
        applyViewMode();
        FLDinvalidateTree(this, true, true, true);
    }

    // Runs only from the context menu, so moving the window or changing the view is not stored by
    // itself. The rectangle written here is the one makeWindow uses for the next window. CFGsave
    // comes last so that it covers all the values set before it.
    void saveSettings()
    {
        qrect r;
        XWNDgetWindowRect(windowObject, r);
        CFGsetRect(CSTsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
        CFGsetValue(CSTsettingsGroup, CSTcfgViewMode, display.viewMode);
        CFGsetValue(CSTsettingsGroup, CSTcfgOptions, optionBits);
        CFGsetValue(CSTsettingsGroup, CSTcfgShowNames, display.showNames ? 1 : 0);
        CFGsetValue(CSTsettingsGroup, CSTcfgSort, CSTglobalStore().sortFlag ? 1 : 0);
        CFGsetValue(CSTsettingsGroup, CSTcfgAllKinds, CSTglobalStore().allKinds ? 1 : 0);
        CFGsave();
    }

    int32_t targetKind() const
    {
        fldbasic* t = target.get();
        return t ? t->kind : 0;
    }

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // The close event ends here: the window is closed, the event is answered with the empty
        // event, and the base class does not see it.
        if (event.code == FLDevClose) {
            if (windowObject)
                XWNDclose(windowObject, 1, 0);
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    tcstoredisplay display;
    // The design being served. Its kind affects which groups showMask picks.
    REGref<fldbasic> target;
    tcstoreiconarray* strip = nullptr;
    tcstoreiconarray* array = nullptr;
    tcstorescrollbutton* backButton = nullptr;
    tcstorescrollbutton* forwardButton = nullptr;
    fldbasic* status = nullptr;
    // The window owns these lists and the arrays merely show them, so a list may be replaced only
    // after its array has been given another.
    std::unique_ptr<qlist> groupLines, entryLines;
    std::string statusText;
    // Read in build and written back unchanged by saveSettings, so the stored setting survives a
    // save.
    int32_t optionBits = 0;
    // The 1-based strip line that the scroll buttons last brought into view; showMask sets it back
    // to 1 with new groups.
    int32_t stripFirst = 1;
};

bool tcstoreiconarray::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (store && (event.code == FLDevClick || event.code == FLDevDoubleClick)) {
        // An event without a line number means the current line.
        const int32_t line = event.value ? event.value : getCurrentLine();
        if (groupStrip) {
            store->groupClicked(line);
        } else {
            // A double click selects the entry first, so that selectedEntry and the status line
            // agree with what is then inserted. The pointer entry is turned away inside
            // CSTinsertEntry.
            store->entryClicked(line);
            if (event.code == FLDevDoubleClick)
                CSTinsertEntry(line);
        }
    }
    return fldicons::sendEventToOwner(event, result);
}

bool tcstoreiconarray::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    // Return puts the current template into the design.
    if (!groupStrip && message == FLDmKeyDown && key.isVirtual() && key.getVChar() == VCHenter && getCurrentLine() > 0) {
        // Returns before the base class sees the key.
        CSTinsertEntry(getCurrentLine());
        return true;
    }
    // The base class goes first because it moves the current line; the store then follows to
    // wherever the line has ended up.
    const bool done = fldicons::keyEvent(win, message, key, flag);
    if (store && win == FLDgetHwnd(this)) {
        if (groupStrip)
            store->groupClicked(getCurrentLine());
        else
            store->entryClicked(getCurrentLine());
    }
    return done;
}

bool tcstoreiconarray::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (store && message == FLDmRightDown && win == FLDgetHwnd(this)) {
        store->contextMenu(win, point);
        return true;
    }
    // A template pressed and dragged out of the store is dropped into the design under the
    // pointer where the button comes up.
    if (store && !groupStrip && win == FLDgetHwnd(this)) {
        if (message == FLDmLeftDown) {
            // The base class handles the press first so that the current line is the pressed row
            // when it is read below.
            const bool done = fldicons::mouseEvent(win, message, key, point, flag);
            const int32_t row = getCurrentLine();
            // The button is asked for again because it may have come up while the base class
            // handled the press; a drag begun then would wait for a release that has already
            // happened.
            if (row > 0 && store->display.offersTemplate(row) && WNDmouseLeftButtonDown()) {
                dragRow = row;
                dragFrom = os::cursorPos();
                // With the capture, the moves and the release still come to this array once the
                // pointer has left the store window.
                WNDsetCapture(win, 1);
            }
            return done;
        }
        if (dragRow && message == FLDmMouseMove)
            return true;
        if (dragRow && message == FLDmLeftUp) {
            // The row is copied and dragRow cleared before the drop, so that messages handled
            // during the drop do not find a drag still running.
            const int32_t row = dragRow;
            dragRow = 0;
            WNDreleaseCapture(1);
            // The distance is the sum of both directions: 3 across and 1 down make 4 and drop the
            // template, while 2 across and 1 down make 3 and leave it a plain click.
            const os::Point at = os::cursorPos();
            if (std::abs(at.x - dragFrom.x) + std::abs(at.y - dragFrom.y) >= dragDistance)
                CSTdropEntry(row, at);
            return true;
        }
    }
    return fldicons::mouseEvent(win, message, key, point, flag);
}

bool tcstorescrollbutton::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (store && event.code == FLDevClick) {
        // The click is used up here: it gets the empty event as its answer and does not go on to
        // the base class.
        store->scroll(direction == cmdScrollForward ? 1 : -1);
        result = &EVTemptyEvent;
        return true;
    }
    return fldpush::sendEventToOwner(event, result);
}

// Looks the window up by its id on each call instead of keeping a pointer, so a closed window is
// simply not found. It is also null when the window's root field is of another type.
tcstorewindow* openWindow()
{
    xwnd* o = XWNDfindById(CSTwindowId);
    return o ? dynamic_cast<tcstorewindow*>(o->rootField) : nullptr;
}

// Opens the dialog, fills it and places it, without showing any groups; the caller sets the target
// and calls showMask next.
tcstorewindow* makeWindow()
{
    auto* w = new tcstorewindow();
    xwnd* o = WNDopenDialog(w, uint32_t(CSTwindowId));
    if (!o)
        return nullptr;
    // openWindow finds the window by this id.
    o->id = CSTwindowId;
    w->build();
    CFGrect saved;
    CFGgetRect(CSTsettingsGroup, saved);
    qrect own;
    XWNDgetWindowRect(o, own);
    qrect r{};
    // A rectangle without width or height counts as nothing saved.
    if (saved.right > saved.left && saved.bottom > saved.top) {
        r = qrect{int16_t(saved.left), int16_t(saved.top), int16_t(saved.right), int16_t(saved.bottom)};
    } else {
        // At the work area's bottom-left corner, in the template's size.
        qrect work{};
        GDIgetScreenRect(workAreaFlags, &work);
        // The size comes from the window as the template made it. In a work area from 0 down to
        // 1040, a window 320 wide and 300 high gets left 0, top 740, right 320 and bottom 1040.
        const int32_t width = own.right - own.left, height = own.bottom - own.top;
        r = qrect{work.left, int16_t(work.bottom - height), int16_t(work.left + width), work.bottom};
    }
    XWNDsetRect(o, &r);
    return w;
}

int32_t maskOfKind(int32_t kind)
{
    switch (kind) {
    case CSTdesignWindowKind: return CSTmaskOfWindowDesign;
    case CSTformDesignKind: return CSTmaskOfFormDesign;
    case CSTreportDesignKind: return CSTmaskOfReportDesign;
    case CSTbrowserKind: return CSTmaskOfBrowser;
    case CSTtoolbarDesignKind: return CSTmaskOfToolbarDesign;
    default: return CSTmaskOfOther;
    }
}

// Windows that are passed over in the search for the topmost design. The store's own id is among
// them, or the store would find itself when it is in front.
bool skipped(int32_t id)
{
    return id == CSTcatalogKind || id == CSTinspectorKind || id == CSTskipKindA || id == CSTskipKindB ||
           id == CSTwindowId || id == CSTskipKindC;
}

// What CSTfollowTopWindow remembers between calls: the mask it last opened for, and whether it is
// in the middle of opening.
struct followState {
    int32_t lastMask = 0;
    bool guard = false;
};
// Kept outside the window object so that it outlasts the closing of the store window.
followState& follow()
{
    static followState s;
    return s;
}

}  // namespace

namespace {

// The template library stays open for the program's life, as the store does.
CSTappLibrary& templateLibrary()
{
    static CSTappLibrary templates(CSTopenTemplateLibrary());
    return templates;
}

}  // namespace

// The first call to CSTglobalStore already tries to open the library. Only if that failed is it
// tried once more here, and the existing store is then bound to it and built again; if it fails
// again, the store stays without a template library.
void CSTstartUp()
{
    tcstore& store = CSTglobalStore();
    // Asked for before the design environment's task was there, the store is made again with it.
    if (store.library || templateLibrary().file())
        return;
    templateLibrary().setFile(CSTopenTemplateLibrary());
    if (!templateLibrary().file())
        return;
    store.library = &templateLibrary();
    CSTbuildStore(store, false);
}

tqappfile* CSTtemplateLibrary() { return templateLibrary().file(); }

// The null test is needed because file() is null while no library is open, and two nulls would
// otherwise compare as equal.
bool CSTisTemplateLibrary(const tqappfile* library) { return library && library == templateLibrary().file(); }

bool CSTisDesignEnvironmentLibrary(const libfile* library)
{
    return library && (library == BASEideLibrary() || library == templateLibrary().file());
}

tcstore& CSTglobalStore()
{
    // Built on the first call and never deleted. CSTbuildStore runs inside the initialiser of this
    // static, so nothing it calls may ask for CSTglobalStore again before it has finished.
    static tcstore* store = [] {
        CSTenvironment env;
        env.text = CSTtextFromModule;
        env.libOptionFlag = APPlibOptionFlag;
        env.classKindName = CBRkindNameText;
        env.setting = [](int id, int32_t def) {
            int32_t v = def;
            CFGget(CSTsettingsGroup, id, v, def);
            return v;
        };
        auto* s = new tcstore(std::move(env), templateLibrary().file() ? &templateLibrary() : nullptr);
        CSTbuildStore(*s, true);
        return s;
    }();
    return *store;
}

fldbasic* CSTfindWindow() { return openWindow(); }

// With show, an open window comes to the front and a missing one is opened for the topmost design.
// Without show, an open window is closed and a missing one is left alone.
void CSTOREtoggleWindow(bool show)
{
    tcstorewindow* w = openWindow();
    if (!show || w) {
        if (w && show)
            XWNDbringToFront(w->windowObject, 1, 0);
        else if (w)
            XWNDclose(w->windowObject, 1, 0);
        return;
    }
    fldbasic* top = nullptr;
    const int32_t mask = CSTdesignMaskOfTopWindow(top);
    CSTopenWindow(top, mask);
}

bool CSTgetSelection(qdragitem& out)
{
    tcstorewindow* w = openWindow();
    return w && w->display.entryOfRow(CSTglobalStore(), w->display.selectedEntry, out);
}

// The display is a member of the window, so the pointer must not be kept beyond the window's life.
tcstoredisplay* CSTopenDisplay()
{
    tcstorewindow* w = openWindow();
    return w ? &w->display : nullptr;
}

int32_t CSTgetMask()
{
    tcstorewindow* w = openWindow();
    return w ? w->display.maskShown : 0;
}

int CSTopenWindow(fldbasic* design, int32_t mask)
{
    tcstorewindow* w = openWindow();
    if (!w) {
        // The stored mask stands in for 0 only when the window has to be made. In a window already
        // open, 0 goes on to showMask as it is and asks for all groups.
        if (mask == 0)
            CFGget(CSTsettingsGroup, CSTcfgMaskShown, mask, 0);
        w = makeWindow();
        if (!w)
            return CSTerrNoWindow;
    }
    // Comes before showMask, which reads the kind of the target.
    w->target = REGref<fldbasic>(design, FLDtag);
    w->showMask(mask, false);
    // With this bit set the groups are filled, but the window is neither moved nor shown from
    // here.
    if (mask & eCSTmaskNoDesign)
        return 0;
    fldbasic* top = nullptr;
    (void)CSTdesignMaskOfTopWindow(top);
    // The store goes behind the design's window, so that the design stays in front. The last test
    // keeps the store from being placed behind itself.
    if (xwnd* own = design ? design->getWindowObject() : nullptr; own && own != w->windowObject)
        XWNDplaceBehind(w->windowObject, own);
    XWNDshow(w->windowObject, 1);
    FLDinvalidateTree(w, true, true, true);
    return 0;
}

// Does nothing while the store is closed, and does not show or raise an open one.
void CSTsetTarget(fldbasic* design, int32_t mask)
{
    if (tcstorewindow* w = openWindow()) {
        w->target = REGref<fldbasic>(design, FLDtag);
        w->showMask(mask, false);
    }
}

void CSTdesignActivated(void* window)
{
    // Runs before the tests below so that the field list follows the design even when the store is
    // closed.
    WNDFLdesignActivated(window);
    fldwindesign* design = WINSTdesignOf(window);
    tcstorewindow* w = openWindow();
    if (!design || !w || w->target.get() == design)
        return;
    // A form design gets the form mask; a design of any other kind is treated as a window design.
    CSTsetTarget(design, design->kind == CSTformDesignKind ? CSTmaskOfFormDesign : CSTmaskOfWindowDesign);
}

fldbasic* CSTgetTarget()
{
    tcstorewindow* w = openWindow();
    return w ? w->target.get() : nullptr;
}

bool CSTisPointerSelected(fldbasic* design)
{
    tcstorewindow* w = openWindow();
    // A store that is closed or serves another design offers nothing to this one, which counts as
    // the pointer.
    if (!w || w->target.get() != design)
        return true;
    return !w->display.offersTemplate(w->display.selectedEntry);
}

void CSTresetSelection()
{
    tcstorewindow* w = openWindow();
    if (!w || !w->display.entries || w->display.entries->empty())
        return;
    // The display, the array and the status line each hold the selection, so all three are set
    // together.
    w->display.selectedEntry = 1;
    w->array->setCurrentLine(1, true);
    w->showStatus(w->display.entries->front().description);
}

void CSTrefreshWindow()
{
    tcstorewindow* w = openWindow();
    if (!w)
        return;
    // A target that is no longer a field is dropped before showMask asks for its kind.
    if (!FLDisField(w->target.get()))
        w->target = REGref<fldbasic>();
    // The mask is the one already shown, so the refill has to be forced.
    w->showMask(w->display.maskShown, true);
}

int32_t CSTdesignMaskOfTopWindow(fldbasic*& out)
{
    out = nullptr;
    // The first window that is not skipped decides, whatever its kind; 0 is returned here when the
    // loop finds none.
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        if (skipped(o->id))
            continue;
        out = o->rootField;
        return maskOfKind(o->id);
    }
    return 0;
}

// With activate, the store is opened again when the mask differs from the last one, and in library
// mode it is closed or hidden where there is nothing to design. Without activate, an open store is
// at most raised and a missing one is opened. With no design and no activate, nothing happens.
void CSTfollowTopWindow(bool activate)
{
    followState& f = follow();
    tcstorewindow* w = openWindow();
    fldbasic* top = nullptr;
    const int32_t m = CSTdesignMaskOfTopWindow(top);
    const bool libraryMode = APPlibOptionFlag();
    if (activate && libraryMode && m == 0) {
        if (w)
            XWNDclose(w->windowObject, 1, 0);
        return;
    }
    if (m != 0 && !activate) {
        if (f.guard)
            return;
        if (w) {
            if (!(m & eCSTmaskNoDesign))
                XWNDbringToFront(w->windowObject, 0, 0);
        } else {
            CSTopenWindow(top, m);
            f.lastMask = m;
        }
        return;
    }
    if (m != 0 && activate && !f.guard && m != f.lastMask) {
        // Opening the store can change which window is active and so lead back here; the guard
        // makes such a nested call leave the store as it is.
        f.guard = true;
        CSTopenWindow(top, m);
        f.guard = false;
        f.lastMask = m;
    }
    // The window is looked up again because CSTopenWindow may have made it since the first look.
    if (activate && libraryMode && (m & eCSTmaskNoDesign) && (w = openWindow()))
        XWNDshow(w->windowObject, 0);
}

int32_t CSTdropEntry(int row, os::Point screen)
{
    tcstorewindow* w = openWindow();
    if (!w || !w->display.offersTemplate(row))
        return 0;
    qdragitem item;
    if (!w->display.entryOfRow(CSTglobalStore(), row, item))
        return 0;
    if (item.itemType == eCSTmaskClassTemplates) {
        // A class template goes to the class browser it is let go over.
        fldbasic* under = nullptr;
        // Climbs from the window under the pointer through its parents to the first that belongs
        // to a field; the loop below climbs on through the parent fields to a class browser.
        for (os::Win x = os::winFromPoint(screen); x && !under; x = os::winParent(x))
            under = FLDfromHwnd(x);
        for (fldbasic* f = under; f; f = f->parent)
            if (auto* b = dynamic_cast<tclassbrowser*>(f)) {
                CBRdrop(b, item);
                break;
            }
        // No field is made in a design on this path, so the answer is 0 even when a browser took
        // the template.
        return 0;
    }
    return FLDMODdropComponent(screen, item.kind, nullptr, "", "");
}

int32_t CSTinsertEntry(int row)
{
    tcstorewindow* w = openWindow();
    if (!w || !w->display.offersTemplate(row))
        return 0;
    qdragitem item;
    if (!w->display.entryOfRow(CSTglobalStore(), row, item))
        return 0;
    // The design in front takes the field: the one the user looked at last.
    fldwindesign* design = WINSTfrontDesignWindow();
    if (!design)
        return 0;
    // Only the reference changes: the groups on show stay as they are, so the row the user chose
    // keeps its meaning.
    if (design != w->target.get())
        w->target = REGref<fldbasic>(design, FLDtag);
    return FLDMODinsertComponent(item.kind, nullptr, "", "");
}

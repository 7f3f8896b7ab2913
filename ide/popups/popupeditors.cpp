// The popup editors' launcher, their factory table, placement and the delivery of a chosen value;
// the colour popup; see popupeditors.h.
#include "ide/popups/popupeditors.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/colourpicker.h"
#include "ide/icons/iconpickerwin.h"
#include "ide/popups/popupdataname.h"
#include "ide/popups/popupkey.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/popups/popupactions.h"
#include "ide/popups/popupchoice.h"
#include "ide/popups/popupentry.h"
#include "ide/popups/popupgrids.h"
#include "ide/popups/popuppagetree.h"
#include "ide/popups/popuptreenodes.h"
#include "ide/popups/popuptext.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"

namespace {

constexpr uint16_t popupWindowKind = 0x82;
constexpr int32_t popupBorder = 1;

// The record is made on first use, and later edits are assigned into that same object.
std::unique_ptr<qpropedit>& current()
{
    static std::unique_ptr<qpropedit> edit;
    return edit;
}

// The properties whose value is a colour; their popup has the tab row.
constexpr int colourProperties[] = {282, 287, 288, 289, 331, 332, 333, 334, 335, 336, 416, 464,
                                    714, 720, 721, 818, 832, 833, 834, 835, 870, 871, 872, 873,
                                    874, 902, 904, 1002, 1003, 1039, 1040};

// The pattern property (0 to 15) takes the pattern grid; the line properties (1 to 16) the line grid.
constexpr int patternProperty = 417;
// The properties edited as a text of several lines.
constexpr int textProperties[] = {743, 928, 929};
constexpr int lineProperties[] = {281, 469, 487, 488, 489};

// The properties whose value is a set of constants (or bits), and the choice each opens.
struct choiceproperty {
    int id;
    POPfactory factory;
};
// POPfactoryOf looks here only after the colour, pattern, text and line properties, so an id that
// is also among those would never reach its entry in this table.
constexpr choiceproperty choiceProperties[] = {
    {246, POPbitChoiceFactory},       {467, POPtextStyleChoiceFactory}, {509, POPborderChoiceFactory},
    {577, POPmodifierChoiceFactory},  {875, POPstyleChoiceFactory},     {876, POPstyleChoiceFactory},
    {877, POPstyleChoiceFactory},     {878, POPstyleChoiceFactory},     {879, POPstyleChoiceFactory},
    {956, POPeventChoiceFactory},     {961, POPlibraryChoiceFactory},   {1095, POPdockChoiceFactory},     {1105, POPlabelChoiceFactory},    {1118, POPtabsChoiceFactory},
    // and those edited in a small form of their own
    {440, POPtabOrderFactory},        {724, POPformatFactory},          {725, POPformatFactory},
    {963, POPsettingFactory},         {948, POPpageTreeFactory},        {753, POPtreeNodesFactory},
    // and those that act at once
    {90, POPprintDestinationAction},  {91, POPprintDestinationAction},  {92, POPprintDestinationAction},
    {134, POPpageSetupAction},        {1072, POPpastePictureAction},
    // and the icon picker: every page, pages of 16x16 icons, picture pages
    {122, POPiconFactory},            {250, POPiconFactory},            {549, POPiconFactory},
    {748, POPiconFactory},            {749, POPiconFactory},            {848, POPiconFactory},
    {1054, POPiconFactory},           {248, POPsmallIconFactory},       {805, POPsmallIconFactory},
    {671, POPpictureFactory},         {880, POPpictureFactory},         {881, POPpictureFactory},
    {882, POPpictureFactory},
    // the shortcut keys, and the data names chosen from the object classes
    {900, POPkeyFactory},             {901, POPkeyFactory},             {984, POPkeyFactory},
    {5, POPdataNameFactory},          {600, POPdataNameFactory},        {631, POPdataNameFactory},
    {883, POPdataNameFactory},
};

// The serial is taken together with the pointer, and the window is used only while FLDisSame
// confirms both. A window that was closed by another way therefore counts as no popup.
struct keptwindow {
    fldbasic* window = nullptr;
    uint32_t serial = 0;
};
keptwindow& popupWindow()
{
    static keptwindow w;
    return w;
}

// Whichever popup is open ends.
void closePopups()
{
    POPcloseColourPopup();
    POPcloseGridPopup();
    // The window is fetched before its record is cleared, and the record is cleared before the
    // window closes. A call that comes back here during the closing then finds nothing left to
    // close.
    fldbasic* w = POPopenPopupWindow();
    popupWindow() = keptwindow{};
    if (auto* window = dynamic_cast<fldwindow*>(w); window && window->windowObject &&
                                                    XWNDisObject(window->windowObject))
        FLDcloseWindow(window, false, 3);
}

struct colourpopup {
    fldwindow* window = nullptr;
    uint32_t serial = 0;
    fldcolorpicker* picker = nullptr;
};
colourpopup& popup()
{
    static colourpopup p;
    return p;
}

intptr_t openColourPopup(qpropedit& record, bool compact)
{
    // Earlier popups go first, as there is room for only one record of an open colour popup.
    closePopups();
    const qpropedit& edit = POPcurrentEdit();
    FLDCREATE outer;
    outer.init();
    outer.kind = FLDkindWindow;
    auto* w = new fldwindow(&outer);
    w->setDefaults();
    // The window starts with a token size at the edit's corner. It gets its real size once the
    // picker exists and can say how much room it needs.
    qrect start{record.x, record.y, int16_t(record.x + 1), int16_t(record.y + 1)};
    XWNDcreateAt(new xwnd, w, &start, popupWindowKind, 0);
    FLDCREATE inner;
    inner.initFromParent(w, nullptr);
    inner.rect = qrect{popupBorder, popupBorder, 400, 400};
    auto* picker = new fldcolorpicker(&inner, edit.library);
    picker->compact = compact;
    picker->inPopup = true;
    picker->setDefaults();
    picker->createWindow(inner);
    // The colour being edited comes from the edit's value.
    picker->editing = edit.value ? uint32_t(edit.value->getLong()) : picker->editing;
    CPKselectColour(*picker, true);
    const qrect size = CPKnaturalSize(*picker);
    WNDmoveWindow(FLDgetHwnd(picker), popupBorder, popupBorder, size.right - size.left + 1, size.bottom - size.top + 1,
                  true);
    // Both edges count, so a picker from 0 to 99 is 100 wide. With the corner at x = 10 the window
    // runs from 10 to 10 + 99 + 2 = 111, which is 102: the picker and a border of 1 on each side.
    qrect r{record.x, record.y, int16_t(record.x + size.right - size.left + 2 * popupBorder),
            int16_t(record.y + size.bottom - size.top + 2 * popupBorder)};
    r = POPkeepOnWorkArea(r, WNDworkArea());
    if (w->windowObject) {
        XWNDsetRect(w->windowObject, &r);
        XWNDshow(w->windowObject, 1);
        XWNDbringToFront(w->windowObject, 1, 0);
    }
    popup() = colourpopup{w, FLDserialOf(w), picker};
    // In the grid modes the main grid holds the mouse, so a click outside the popup reaches it.
    if ((picker->mode == 1 || picker->mode == 5) && picker->grids[0])
        WNDsetCapture(FLDgetHwnd(picker->grids[0]), 1);
    return reinterpret_cast<intptr_t>(w);
}

}  // namespace

// The reference is to the one shared record, so opening another editor changes what an earlier
// holder of it sees.
qpropedit& POPcurrentEdit()
{
    if (!current())
        current() = std::make_unique<qpropedit>();
    return *current();
}

bool& POPbuttonUpGuard()
{
    static bool guard = true;
    return guard;
}

intptr_t POPopenEditor(qpropedit& record, POPfactory factory, bool openedByButtonDown)
{
    // The guard is set before the factory runs, so a list that clears it on a later press isn't
    // overruled.
    if (openedByButtonDown)
        POPbuttonUpGuard() = true;
    if (!factory)
        return 0;
    // The copy has to be stored first, because factories and the popups they open read
    // POPcurrentEdit.
    POPcurrentEdit() = record;
    return factory(record);
}

// The answer tells whether the edit is over. A callback takes the value in any case; without one
// the value goes to the inspected property, and only a refusal there answers false.
bool POPdeliverValue(fldval* value)
{
    qpropedit& edit = POPcurrentEdit();
    if (edit.callback) {
        // The push button's setter runs its click: the popup is gone before that.
        if (edit.closesFirst)
            closePopups();
        // The callback is copied because it may open another editor, which would overwrite the
        // shared record, and with it the function being run.
        auto callback = edit.callback;
        callback(edit.target, value);
        if (!edit.closesFirst)
            closePopups();
        return true;
    }
    // With no value or no inspector there is nothing to assign, and the edit simply ends.
    if (!value || !edit.inspector) {
        closePopups();
        return true;
    }
    // On a refusal the popup stays open, so the user can choose something else.
    if (!PRPassignValue(*value, *edit.inspector, edit.propertyId, 0, true))
        return false;
    PRPpropertyChanged(edit.propertyId, false);
    closePopups();
    return true;
}

void POPcancel()
{
    qpropedit& edit = POPcurrentEdit();
    // The popups close before the callback hears of it; its null value means that nothing was
    // chosen.
    closePopups();
    if (edit.callback)
        edit.callback(edit.target, nullptr);
}

POPfactory POPfactoryOf(int propertyId)
{
    if (std::find(std::begin(colourProperties), std::end(colourProperties), propertyId) != std::end(colourProperties))
        return POPcolourFactory;
    if (propertyId == patternProperty)
        return POPpatternFactory;
    if (std::find(std::begin(textProperties), std::end(textProperties), propertyId) != std::end(textProperties))
        return POPtextFactory;
    if (std::find(std::begin(lineProperties), std::end(lineProperties), propertyId) != std::end(lineProperties))
        return POPlineFactory;
    for (const choiceproperty& c : choiceProperties)
        if (c.id == propertyId)
            return c.factory;
    // With no factory found, POPopenEditor answers 0 and nothing opens.
    return nullptr;
}

intptr_t POPcolourFactory(qpropedit& record) { return openColourPopup(record, false); }
intptr_t POPcompactColourFactory(qpropedit& record) { return openColourPopup(record, true); }

qrect POPkeepOnWorkArea(const qrect& r, const qrect& area)
{
    qrect out = r;
    // The width is kept and the whole rectangle moves: 900 to 1100 on an area ending at 1000
    // becomes 800 to 1000.
    if (out.right > area.right) {
        const int32_t excess = out.right - area.right;
        out.left = int16_t(out.left - excess);
        out.right = int16_t(out.right - excess);
    }
    if (out.bottom > area.bottom) {
        const int32_t up = out.bottom - area.bottom;
        // The move up happens only if the top stays below the area's upper edge. On an area from 0
        // to 700, 500 to 900 becomes 300 to 700, but 100 to 900 would start at -100 and is left
        // where it is.
        if (out.top - up > area.top) {
            out.top = int16_t(out.top - up);
            out.bottom = int16_t(out.bottom - up);
        }
    }
    return out;
}

void POPkeepPopupWindow(fldbasic* window)
{
    // The popup opened earlier ends before the new one is recorded. The window passed in must not
    // be the one already kept, as that one is closed here.
    closePopups();
    popupWindow() = keptwindow{window, window ? FLDserialOf(window) : 0};
}

fldbasic* POPopenPopupWindow()
{
    const keptwindow& w = popupWindow();
    return w.window && FLDisSame(w.window, w.serial) ? w.window : nullptr;
}

xwnd* POPopenPopupDialog(fldDialogWindow* window, uint32_t templateNumber)
{
    xwnd* o = WNDopenDialog(window, templateNumber);
    // A dialog that fails to open leaves the earlier popup alone, since that is closed only by
    // POPkeepPopupWindow below.
    if (!o)
        return nullptr;
    o->id = int32_t(templateNumber);
    POPkeepPopupWindow(window);
    return o;
}

void POPshowAtEdit(xwnd* opened, const qpropedit& record)
{
    // Only the size of the opened window is used; its corner comes from the edit.
    qrect r = XWNDwindowRectOf(opened->window, false, true);
    r = qrect{record.x, record.y, int16_t(record.x + r.right - r.left), int16_t(record.y + r.bottom - r.top)};
    r = POPkeepOnWorkArea(r, WNDworkArea());
    XWNDsetRect(opened, &r);
    XWNDshow(opened, 1);
    XWNDbringToFront(opened, 1, 0);
}

fldbasic* POPopenColourPopup()
{
    colourpopup& p = popup();
    return p.window && FLDisSame(p.window, p.serial) ? p.window : nullptr;
}

void POPcloseColourPopup()
{
    colourpopup& p = popup();
    // The window is looked up before the record is emptied, because the lookup reads that record.
    fldbasic* w = POPopenColourPopup();
    p = colourpopup{};
    if (auto* window = dynamic_cast<fldwindow*>(w); window && window->windowObject &&
                                                    XWNDisObject(window->windowObject))
        FLDcloseWindow(window, false, 3);
}

namespace {

// The palette of a value: its popup at a screen point, showing the value, its choice handed to
// the callback.
bool openPalette(POPfactory factory, int32_t x, int32_t y, int32_t value, void* target, tqappfile* library,
                 std::function<void(void*, fldval*)> callback, bool byButtonDown)
{
    if (!factory)
        return false;
    // The popup reads the value through the record's pointer after this function has returned, so
    // the value has to be static. The next palette overwrites it.
    static fldval shown;
    shown.setLong(value);
    qpropedit record;
    record.propertyId = POPownValue;
    record.value = &shown;
    record.x = int16_t(x);
    record.y = int16_t(y);
    record.target = target;
    record.library = library;
    record.callback = std::move(callback);
    // The popup closes before the callback runs, so a callback that opens a popup of its own
    // doesn't have it closed again by POPdeliverValue.
    record.closesFirst = true;
    return POPopenEditor(record, factory, byButtonDown) != 0;
}

}  // namespace

bool POPopenButtonPicker(fldbasic* button, int32_t mode, int32_t x, int32_t y, int32_t value, bool byButtonDown)
{
    // A mode that is none of the three pickers gives no factory, and openPalette then answers
    // false.
    POPfactory factory = mode == PUSHmodeColourPicker     ? POPcolourFactory
                         : mode == PUSHmodeLinePicker     ? POPlineFactory
                         : mode == PUSHmodePatternPicker ? POPpatternFactory
                                                         : nullptr;
    if (!button)
        return false;
    // The button may be deleted while its popup is open. The serial travels with the callback,
    // which uses the pointer only if it still means the same field.
    const uint32_t serial = FLDserialOf(button);
    return openPalette(factory, x, y, value, button, nullptr, [serial](void* target, fldval* chosen) {
        auto* b = static_cast<fldbasic*>(target);
        if (chosen && FLDisSame(b, serial))
            if (auto* push = dynamic_cast<fldwinpush*>(b))
                push->pickerChosen(chosen->getLong());
    }, byButtonDown);
}

bool POPopenToolbarPalette(int kind, qpoint at, int32_t value, tqappfile* library, std::function<void(int32_t)> chosen)
{
    POPfactory factory = kind == POPtoolbarColour   ? POPcolourFactory
                         : kind == POPtoolbarLine    ? POPlineFactory
                         : kind == POPtoolbarPattern ? POPpatternFactory
                                                     : nullptr;
    // The callback keeps its own copy of chosen, as the choice is made after this call has
    // returned. A cancelled palette delivers null and calls nothing.
    return openPalette(factory, at.x, at.y, value, nullptr, library, [chosen](void*, fldval* picked) {
        if (picked && chosen)
            chosen(picked->getLong());
    }, true);
}

// The class interface window: opening or reusing a window for a class, its title, placement and
// settings, the commands of its command menu, and the events and notifications it takes. See
// ifmwindow.h.
#include "ide/classinterface/ifmwindow.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/clipboard.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/ticks.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/tabstrip.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/libfile.h"
#include "menus/menunums.h"
#include "menus/menustates.h"
#include "notation/classicons.h"
#include "notation/item.h"
#include "os/display.h"
#include "os/input.h"
#include "platform/gdi.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

constexpr int32_t defaultIcon = 2001;
// Messages the window takes beside commands.
enum : uint32_t { msgMenuCommand = 1039, msgStatus = 1045 };
enum : uintptr_t { menuFile = 1, menuEdit = 2 };
enum : intptr_t { editCopy = 4, filePrint = 2 };
enum : uintptr_t { statusGiven = 1, statusOwn = 2 };
// Field events of the lists and the description.
enum : int { eventRebuild = 1, eventChanged = 4, eventClick = 5, eventDoubleClick = 6 };
// The virtual key code of Shift.
constexpr int virtualShift = 0x10;
// Copy's place among the enable flags of the edit states (commands 1, 2, 4, ...).
constexpr int copyState = 2;

// One flag for all windows, not a setting of each. It stays false until the first window reads the
// settings or the command switches it on.
bool singleFlag = false;

// Made on the first call and then shared by every window of this kind, so its address stays good
// for as long as the program runs.
const FLDCREATE* windowRecord()
{
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = IFMwindowId;
        return r;
    }();
    return &record;
}

// A window without the field is left alone, so callers need not check first. Only the first 255
// bytes are handed over.
void setFieldText(IFMwindow& w, int number, const std::string& text)
{
    if (fldbasic* f = WNDfieldByNumber(&w, number))
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// Runs for a new window before its fields are built, so that the pane and column sizes are in
// place by then.
void readSettings(IFMwindow& w)
{
    int32_t flags = IFMdefaultFlags;
    CFGget(IFMsettingsGroup, IFMsetFlags, flags, IFMdefaultFlags);
    // The stored flag switches the shared option on; a window never switches it off.
    if (flags & IFMflagSingleWindow)
        singleFlag = true;
    w.lowerPaneShown = (flags & IFMflagLowerPane) != 0;
    w.showBuiltins = (flags & IFMflagBuiltins) != 0;
    w.editDescriptions = (flags & IFMflagEditDescriptions) != 0;
    int32_t height = 0, width = 0;
    CFGget(IFMsettingsGroup, IFMsetPaneHeight, height, 0);
    CFGget(IFMsettingsGroup, IFMsetObjectWidth, width, IFMdefaultObjectWidth);
    // A stored height or width of 0 or less counts as not set and leaves the size the window
    // already has.
    if (height > 0)
        w.lowerPaneHeight = height;
    if (width > 0)
        w.objectListWidth = width;
    CFGgetShortList(IFMsettingsGroup, IFMsetMethodColumns, w.methodColumns, 3);
    CFGgetShortList(IFMsettingsGroup, IFMsetParameterColumns, w.parameterColumns, 5);
}

// A new window goes one cascade step on from another one, else where the settings put it.
void place(IFMwindow& w, xwnd* other)
{
    if (!w.windowObject)
        return;
    if (other) {
        // The cascade step of the window layer: a caption and a sizing frame.
        const int32_t step = std::max(os::sysMetric(os::sm::cyCaption) + os::sysMetric(os::sm::cyFrame), 1);
        qrect r{};
        XWNDgetWindowRect(other, r);
        r = qrect{r.left + step, r.top + step, r.right + step, r.bottom + step};
        const qrect area = WNDworkArea();
        // If the moved window would cross any edge of the work area, it goes to the area's top
        // left corner at the same size. With a step of 30, a window from 100,100 to 700,500 moves
        // to 130,130 and 730,530; in an area from 0,0 to 720,600 the right edge is too far, so it
        // lands at 0,0 to 600,400.
        if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom)
            r = qrect{area.left, area.top, area.left + (r.right - r.left), area.top + (r.bottom - r.top)};
        XWNDsetRect(w.windowObject, &r);
        return;
    }
    CFGrect stored;
    CFGgetRect(IFMsettingsGroup, stored);
    // An empty or reversed rectangle counts as not stored, and the window stays where it was made.
    if (stored.right > stored.left && stored.bottom > stored.top) {
        qrect r{stored.left, stored.top, stored.right, stored.bottom};
        XWNDsetRect(w.windowObject, &r);
    }
}

// The class is gone: the window says so and closes.
void closeGone(IFMwindow& w)
{
    // Callers return straight after this without using the window again, as closing may destroy
    // it. Keep to that when adding a call.
    MSGokText(IFMtextClassGone, true);
    if (w.windowObject)
        XWNDclose(w.windowObject, 0, 0);
}

// Makes the rows current again whose names were current before a rebuild.
void reselectByName(IFMwindow& w, const std::string& object, const std::string& method)
{
    // The object goes first, since the methods searched below are those of the selected object. Of
    // several equal names the first is taken; a name that no longer exists leaves the selection as
    // the rebuild made it.
    for (size_t i = 0; i < w.objects.size() && w.objectListShown; ++i)
        if (w.objects[i].name == object) {
            IFMselectObject(w, int(i) + 1);
            break;
        }
    for (size_t i = 0; i < w.methods.size(); ++i)
        if (w.methods[i].name == method) {
            IFMselectMethod(w, int(i) + 1);
            break;
        }
}

void showStatus(IFMwindow& w, const std::string& text) { setFieldText(w, IFMfieldStatus, text); }

void copyCallText(IFMwindow& w)
{
    // The high bit of the key state is set while Shift is held down, which picks the form of the
    // call that starts at the current instance.
    const std::string text = IFMmethodCallText(w, (os::keyState(virtualShift) & 0x8000) != 0);
    // Without a current method the text is empty, and the clipboard keeps what it had.
    if (!text.empty())
        CLIPputData(CLIPtypeText, text.data(), int32_t(text.size()), true);
}

}  // namespace

// Returns a reference, so a caller can set the shared option as well as read it.
bool& IFMsingleWindow() { return singleFlag; }

// Called when the description field reports a change and again when the window closes. Comparing
// with descriptionShown keeps the second call from saving the same text twice.
void IFMcommitDescription(IFMwindow& w)
{
    fldbasic* field = WNDfieldByNumber(&w, IFMfieldDescription);
    if (!field || w.currentMethod < 1 || w.descriptionReadOnly)
        return;
    str255 text;
    FLDgetText(field, text);
    const std::string typed = MEDplain(text);
    if (typed == w.descriptionShown)
        return;
    // Noted before the save, so that a commit entered again while saving finds no difference and
    // returns.
    w.descriptionShown = typed;
    if (IFMsaveDescription(w, typed) != 0) {
        // The save failed or was refused: the field and the text it is compared with both go back
        // to the stored description.
        w.descriptionShown = w.description;
        setFieldText(w, IFMfieldDescription, w.description);
    }
}

void IFMshowSelection(IFMwindow& w)
{
    IFMfillParameterList(w);
    // The text for comparison changes together with the field; otherwise moving to another method
    // would look like an edit and be saved to it.
    w.descriptionShown = w.description;
    setFieldText(w, IFMfieldDescription, w.description);
    if (fldbasic* f = WNDfieldByNumber(&w, IFMfieldDescription))
        FLDenable(f, !w.descriptionReadOnly);
    showStatus(w, w.statusText);
}

// The class is not taken in here: IFMopen shows it through IFMshowClass once the window and its
// fields exist.
IFMwindow::IFMwindow(const CLASSREF&, const std::string& path) : fldDialogWindow(windowRecord()), pathText(path) {}

// The window owns both the parameter definition and the object item.
IFMwindow::~IFMwindow()
{
    RECDEFdelete(parameterDefinition);
    delete objectItem;
}

// Null for no window, a closed one or one of another kind. A new window is not found until IFMopen
// has set its id.
IFMwindow* IFMwindowOf(xwnd* object)
{
    if (!object || object->closed || object->id != IFMwindowId)
        return nullptr;
    return dynamic_cast<IFMwindow*>(object->rootField);
}

// Gathers the windows before returning, so callers can close some of them without disturbing the
// walk over the open windows.
std::vector<IFMwindow*> IFMwindows()
{
    std::vector<IFMwindow*> found;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (IFMwindow* w = IFMwindowOf(o))
            found.push_back(w);
    return found;
}

std::string IFMtitle(const IFMwindow& w)
{
    if (!CLASSREF::exists(w.shownClass))
        return std::string();
    str255 name;
    CLASSREF::fullName(w.shownClass, name);
    return MEDplain(name);
}

// False means the class no longer exists: the title from IFMtitle is then empty and the old one
// stays. IFMshowClass passes this on to its callers.
bool IFMretitle(IFMwindow& w)
{
    const std::string name = IFMtitle(w);
    if (name.empty())
        return false;
    w.title = MEDfill(MEDtext(IFMtextTitle), name);
    if (w.windowObject)
        XWNDsetTitle(w.windowObject, MEDstr(w.title));
    return true;
}

// Takes over the item and deletes the one before; null just drops the old one. The comparison
// keeps an item that is handed in again from being deleted while still in use.
void IFMsetObjectItem(IFMwindow& w, notationitem* item)
{
    if (item == w.objectItem)
        return;
    delete w.objectItem;
    w.objectItem = item;
}

// Fills the whole window for a class. It gives false when the class does not exist, and by then
// the lists are already empty, so callers close the window instead of going on with it.
bool IFMshowClass(IFMwindow& w, const CLASSREF& cls, bool force)
{
    // Without force nothing is rebuilt for the class already shown, which keeps the user's
    // selection. The last part still lets a rebuild through when the shown reference has a class
    // and the new one has none.
    if (!force && MEDsameClass(cls, w.shownClass) && (MEDhasClass(cls) || !MEDhasClass(w.shownClass)))
        return true;
    w.shownClass = cls;
    w.selectedObject = 0;
    w.objects.clear();
    w.methods.clear();
    // The current rows count from 1, with 0 for none. They must be reset together with the lists,
    // because other methods index the lists with them unchecked.
    w.currentObject = w.currentMethod = 0;
    if (!IFMretitle(w))
        return false;
    const int kind = cls.library->getClassKind(cls.number);
    const bool hasObjects = IFMkindHasObjects(kind);
    // The layout changes only when moving between kinds of class with and without an object list.
    if (w.objectListShown != hasObjects) {
        w.objectListShown = hasObjects;
        IFMlayout(w);
    }
    if (hasObjects) {
        w.objects = IFMbuildObjectList(cls);
        // Selecting the first object brings in its methods; a class without objects keeps an empty
        // method list.
        if (!w.objects.empty()) {
            IFMselectObject(w, 1);
        }
    } else {
        // Without an object list the methods are those of the class itself, so it becomes the
        // selected class.
        w.selectedClass = cls;
        w.selectedObject = 0;
        IFMbuildMethodList(w);
    }
    IFMfillObjectList(w);
    // The class's own icon (class table column 14), else the window's.
    w.iconId = defaultIcon;
    fldvalbuf own;
    bool ok = false;
    if (cls.library->readClassColumn(cls.number, LIBcolAnnounced, own))
        if (const int32_t icon = int32_t(uint32_t(own.getLongConv(ok)) & NOTclassIconMask); ok && icon)
            w.iconId = icon;
    if (w.windowObject)
        XWNDsetIcon(w.windowObject, w.iconId);
    IFMshowSelection(w);
    return true;
}

// Takes over item on every path: it ends up in the window that is shown or is deleted. The caller
// must not use it afterwards, even when null comes back.
IFMwindow* IFMopen(const CLASSREF& cls, const std::string* pathText, notationitem* item)
{
    if (!CLASSREF::exists(cls)) {
        delete item;
        return nullptr;
    }
    IFMwindow* found = nullptr;
    for (IFMwindow* w : IFMwindows())
        if (singleFlag || MEDsameClass(w->shownClass, cls)) {
            found = w;
            break;
        }
    if (found) {
        // Null keeps the path the window has, while an empty string would clear it.
        if (pathText)
            found->pathText = *pathText;
        if (!IFMshowClass(*found, cls, false)) {
            delete item;
            closeGone(*found);
            return nullptr;
        }
        IFMsetObjectItem(*found, item);
        XWNDbringToFront(found->windowObject, 1, 0);
        return found;
    }
    // Listed before the new window is made, so that the window to cascade from is always another
    // one.
    std::vector<IFMwindow*> open = IFMwindows();
    auto* w = new (std::nothrow) IFMwindow(cls, pathText ? *pathText : std::string());
    if (!w) {
        delete item;
        return nullptr;
    }
    xwnd* o = WNDopenDialog(w, IFMtemplate);  // deletes the window when it cannot be made
    if (!o) {
        delete item;
        return nullptr;
    }
    o->id = IFMwindowId;
    readSettings(*w);
    place(*w, open.empty() ? nullptr : open.front()->windowObject);
    IFMbuildFields(*w);
    // From here the window owns the item, so the failure below closes the window and does not
    // delete the item itself.
    IFMsetObjectItem(*w, item);
    // Forced, because a new window has no contents yet that could be kept. It is shown only once
    // it is filled.
    if (!IFMshowClass(*w, cls, true)) {
        XWNDclose(o, 0, 0);
        return nullptr;
    }
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return w;
}

// Passes no object item, so a window that is reused loses the one it had.
bool IFMshowInterface(const CLASSREF& cls, const strxxx* pathText)
{
    if (!pathText)
        return IFMopen(cls, nullptr, nullptr) != nullptr;
    const std::string path = MEDplain(*pathText);
    return IFMopen(cls, &path, nullptr) != nullptr;
}

// Only titles are renewed; the lists keep their rows.
void IFMrefreshForLibrary(tqappfile* library)
{
    for (IFMwindow* w : IFMwindows())
        if (w->shownClass.library == library)
            IFMretitle(*w);
}

void IFMretitleForClass(const CLASSREF& cls)
{
    for (IFMwindow* w : IFMwindows())
        if (MEDsameClass(w->shownClass, cls))
            IFMretitle(*w);
}

// Closes without the message that closeGone gives.
void IFMcloseForClass(const CLASSREF& cls)
{
    for (IFMwindow* w : IFMwindows())
        if (MEDsameClass(w->shownClass, cls))
            XWNDclose(w->windowObject, 0, 0);
}

// ---- commands

void IFMcommandState(const IFMwindow& w, int command, bool& enabled, bool& checked)
{
    enabled = true;
    checked = false;
    switch (command) {
    case IFMcmdOpenMethod: {
        const IFMrow* r = w.currentMethod >= 1 ? &w.methods[size_t(w.currentMethod - 1)] : nullptr;
        // Built-in rows have no method to open in the editor. The other commands are always
        // enabled.
        enabled = r && MEDhasClass(r->cls) && r->id != IFMbuiltinId;
        break;
    }
    case IFMcmdLowerPane: checked = w.lowerPaneShown; break;
    case IFMcmdSingleWindow: checked = singleFlag; break;
    case IFMcmdBuiltins: checked = w.showBuiltins; break;
    case IFMcmdEditDescriptions: checked = w.editDescriptions; break;
    default: break;
    }
}

void IFMupdateMenu(const IFMwindow& w, qmenuref menu)
{
    // Relies on the command numbers being consecutive, from opening a method to editing
    // descriptions; a command numbered outside that range would not be updated.
    for (int command = IFMcmdOpenMethod; command <= IFMcmdEditDescriptions; ++command) {
        bool enabled = true, checked = false;
        IFMcommandState(w, command, enabled, checked);
        MENUenableCommand(menu, command, enabled);
        MENUcheckCommand(menu, command, checked);
    }
}

void IFMsaveSettings(const IFMwindow& w)
{
    if (w.windowObject) {
        qrect r{};
        XWNDgetWindowRect(w.windowObject, r);
        CFGrect stored;
        stored.left = r.left;
        stored.top = r.top;
        stored.right = r.right;
        stored.bottom = r.bottom;
        CFGsetRect(IFMsettingsGroup, stored);
    }
    // Built from 0, so an option that is off is also stored as off, including the shared single
    // window option.
    int32_t flags = 0;
    if (singleFlag)
        flags |= IFMflagSingleWindow;
    if (w.lowerPaneShown)
        flags |= IFMflagLowerPane;
    if (w.showBuiltins)
        flags |= IFMflagBuiltins;
    if (w.editDescriptions)
        flags |= IFMflagEditDescriptions;
    CFGsetValue(IFMsettingsGroup, IFMsetFlags, flags);
    CFGsetValue(IFMsettingsGroup, IFMsetPaneHeight, w.lowerPaneHeight);
    CFGsetValue(IFMsettingsGroup, IFMsetObjectWidth, w.objectListWidth);
    // The column widths as the user left them in the lists.
    int32_t methodColumns[3], parameterColumns[5];
    // The widths the window was opened with go in first, as the starting values for
    // IFMcolumnWidths.
    std::copy(std::begin(w.methodColumns), std::end(w.methodColumns), methodColumns);
    std::copy(std::begin(w.parameterColumns), std::end(w.parameterColumns), parameterColumns);
    IFMcolumnWidths(w.methodList, methodColumns, 3);
    IFMcolumnWidths(w.parameterList, parameterColumns, 5);
    CFGsetShortList(IFMsettingsGroup, IFMsetMethodColumns, methodColumns, 3);
    CFGsetShortList(IFMsettingsGroup, IFMsetParameterColumns, parameterColumns, 5);
    // Comes last, after all values have been set.
    CFGsave();
}

void IFMcommand(IFMwindow& w, int command)
{
    switch (command) {
    case IFMcmdOpenMethod: {
        bool enabled = false, checked = false;
        // Uses the same test as the menu, so a double click on a built-in row only beeps. Passing
        // it also proves that the current method is a valid index below.
        IFMcommandState(w, command, enabled, checked);
        if (!enabled) {
            SYSbeep();
            return;
        }
        const IFMrow& r = w.methods[size_t(w.currentMethod - 1)];
        methodpos p;
        p.library = r.cls.library;
        p.classNumber = r.cls.number;
        p.group = int16_t(r.object);
        p.method = int16_t(r.id);
        MEDopenMethod(p, nullptr, nullptr);
        return;
    }
    case IFMcmdLowerPane:
        w.lowerPaneShown = !w.lowerPaneShown;
        IFMlayout(w);
        return;
    case IFMcmdSingleWindow: singleFlag = !singleFlag; return;
    case IFMcmdSaveSettings: IFMsaveSettings(w); return;
    case IFMcmdBuiltins: {
        w.showBuiltins = !w.showBuiltins;
        // The names are copied before IFMshowClass empties the lists, since row numbers shift when
        // built-in rows come or go.
        const std::string object = w.currentObject >= 1 ? w.objects[size_t(w.currentObject - 1)].name : "";
        const std::string method = w.currentMethod >= 1 ? w.methods[size_t(w.currentMethod - 1)].name : "";
        if (!IFMshowClass(w, w.shownClass, true)) {
            closeGone(w);
            return;
        }
        reselectByName(w, object, method);
        return;
    }
    case IFMcmdEditDescriptions:
        w.editDescriptions = !w.editDescriptions;
        // Editing needs both the option and a method that allows it, so switching the option on
        // does not open the field for other rows.
        w.descriptionReadOnly = !(w.descriptionEditable && w.editDescriptions);
        IFMshowSelection(w);
        return;
    default: return;
    }
}

// ---- events

intptr_t IFMwindow::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmCommand) {
        IFMcommand(*this, int(wp));
        return 1;
    }
    if (message == TABmChanged) {
        IFMtabChanged(*this);
        return 1;
    }
    if (message == IFMmsgUpdateMenu && lp) {
        IFMupdateMenu(*this, *reinterpret_cast<const qmenuref*>(lp));
        return 1;
    }
    // Of the Edit menu only Copy, and only while a method row is current.
    if (message == MENUmsgEditStates && wp == MENUeditStandard && lp) {
        auto* states = reinterpret_cast<MENUeditStates*>(lp);
        // All states are cleared first, so commands the window does not support stay disabled
        // whatever was passed in.
        for (bool& on : states->enable)
            on = false;
        states->enable[copyState] = currentMethod >= 1;
        return 1;
    }
    if (message == msgMenuCommand && wp == menuEdit) {
        if (lp == editCopy)
            copyCallText(*this);
        // Other Edit commands also count as handled and do nothing.
        return 1;
    }
    if (message == msgMenuCommand && wp == menuFile && lp == filePrint) {
        IFMprint(*this);
        return 1;
    }
    if (message == msgStatus) {
        if (wp == statusGiven && lp)
            showStatus(*this, MEDplain(*reinterpret_cast<const strxxx*>(lp)));
        else if (wp == statusOwn)
            showStatus(*this, statusText);
        else
            return 0;  // a help request, say: the window has no topic of its own
        return 1;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

void IFMwindow::activate(bool on)
{
    fldDialogWindow::activate(on);
    // The class may have gone while another window was active. A window already closed is left
    // out, so it is not closed twice.
    if (on && !CLASSREF::exists(shownClass) && windowObject && !windowObject->closed)
        closeGone(*this);
}

intptr_t IFMwindow::broadcast(int notification, intptr_t first, intptr_t second)
{
    // Any component may have gone; the window closes only if its own class is the one missing.
    if (notification == IFMnoteComponent && first == IFMnoteComponentGone && !MEDhasClass(shownClass)) {
        closeGone(*this);
        return 1;
    }
    return fldDialogWindow::broadcast(notification, first, second);
}

void IFMwindow::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // The window sends itself this event for a rebuild. As with the built-in rows command, the
    // names are kept first and selected again afterwards.
    if (child == this && event.code == eventRebuild) {
        const std::string object = currentObject >= 1 ? objects[size_t(currentObject - 1)].name : "";
        const std::string method = currentMethod >= 1 ? methods[size_t(currentMethod - 1)].name : "";
        if (!IFMshowClass(*this, shownClass, true)) {
            closeGone(*this);
            return;
        }
        reselectByName(*this, object, method);
        return;
    }
    // The lists tell the row in the event's value.
    if (child && child->number == IFMfieldMethods && (event.code == eventClick || event.code == eventDoubleClick)) {
        if (event.code == eventDoubleClick) {
            IFMcommand(*this, IFMcmdOpenMethod);
            result = &EVTemptyEvent;
        } else if (event.value != currentMethod) {
            IFMselectMethod(*this, int(event.value));
        }
        return;
    }
    if (child && child->number == IFMfieldObjects && event.code == eventClick) {
        if (event.value != currentObject)
            IFMselectObject(*this, int(event.value));
        return;
    }
    if (child && child->number == IFMfieldDescription && event.code == eventChanged) {
        IFMcommitDescription(*this);
        return;
    }
    // A description typed and not yet left is kept when the window closes.
    if (event.code == FLDevClose)
        IFMcommitDescription(*this);
    fldDialogWindow::handleChildEvent(child, event, result);
}

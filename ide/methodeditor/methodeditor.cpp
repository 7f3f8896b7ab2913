// The method editor window: opening or reusing an editor for a position, moving it to another
// class, group, method or line, the notifications it takes, writing the class back and its title.
// See methodeditor.h.
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"

#include <new>
#include <vector>

#include "core/config.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/ticks.h"
#include "fields/tree.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugpanes.h"
#include "ide/search/findpos.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/medtoolbars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/windesign.h"
#include "windows/windesignsel.h"
#include "windows/winnums.h"

namespace {

constexpr int settingsGroup = 5;
constexpr int settingAutomaticValues = 1114;
// Which of a class cache entry's two editor places the method editor takes.
constexpr int editorPlace = 1;
// Class numbers from here on exist only in the class cache.
constexpr int32_t firstCacheOnlyClass = 0xff00000;
constexpr int kindMenu = 5;
constexpr int kindCode = 7;
constexpr int kindRemoteFirst = 32;
constexpr int kindRemoteLast = 34;

bool isCacheOnly(const CLASSREF& cls) { return cls.number >= firstCacheOnlyClass; }

void attach(methodeditor& e)
{
    if (!MEDhasClass(e.cls))
        return;
    int error = 0;
    e.cls.library->attachEditor(e.cls.number, editorPlace, &e, error);
}

void detach(methodeditor& e)
{
    if (MEDhasClass(e.cls))
        e.cls.library->detachEditor(e.cls.number, editorPlace, &e);
}

void buildContext(methodeditor& e)
{
    e.context.clear();
    if (MEDhasClass(e.cls))
        e.context.initLibClass(e.cls.library, e.cls.number);
}

// The editors of a class, collected first: moving an editor may close another.
std::vector<methodeditor*> editorsOf(const CLASSREF* cls)
{
    std::vector<methodeditor*> found;
    MEDforEachEditor([&](methodeditor& e) {
        if (!cls || MEDsameClass(e.cls, *cls))
            found.push_back(&e);
        return true;
    });
    return found;
}

void showMessage(const std::string& text)
{
    MSGok(MEDstr(text), true);
}

// The row a position asks for: the first own method for a negative method.
int targetRow(methodeditor& e, int16_t method, bool methodIsRow)
{
    if (method < 0)
        return MEDfirstEditableMethod(e);
    if (methodIsRow)
        return method;
    return MEDfindMethodRow(e, e.cls, e.group, method);
}

void selectTarget(methodeditor& e, int row, int32_t line)
{
    if (row != e.currentMethod)
        MEDselectMethod(e, row, line <= 0 ? 1 : int(line), 0);
    else if (e.currentMethod >= 1 && line >= 1)
        MEDsetCurrentLine(e, int(line), false);
}

// Where a found text position points inside the editor: the method list, the lines, a variable
// tab or the method's description.
void applyFound(methodeditor& e, const FINDPOS* found)
{
    if (!found) {
        if (!e.navigating)
            e.methodListFocused = true;
        return;
    }
    int32_t variableGroup = 0;
    if (!(found->phaseFlags & FINDphaseVariables)) {
        variableGroup = found->method;
    } else if (found->line == -1) {
        e.methodListFocused = true;
    } else if (uint32_t(found->line) & FINDvariableLine) {
        if (uint32_t(found->line) & ~FINDvariableLine)
            variableGroup = 127;
        else
            e.editingDescription = true;
    } else {
        e.methodListFocused = false;
    }
    int tab = 0;
    switch (variableGroup) {
    case 121: tab = 2; break;
    case 125: tab = 1; break;
    case 126: tab = 3; break;
    case 127: tab = (found->phaseFlags & FINDphaseVarHasAttr) ? 5 : 4; break;
    default: return;
    }
    // A code class has no instance tab.
    if (e.classKind == kindCode && tab >= 3)
        --tab;
    e.lowerPaneShown = true;
    e.variableTab = tab;
}

// Builds the editor once its window exists (the steps of construction that need the window).
void construct(methodeditor& e, int16_t method, int32_t line, const FINDPOS* found)
{
    e.currentMethod = -1;
    e.currentLine = 0;
    e.readOnly = e.readOnlyAtOpen = FLDisDisabled(&e);
    e.debuggerMargin = true;
    MEDloadClassInfo(e);
    if (!MEDhasClass(e.cls)) {
        // No class: the context is the first open library's.
        e.context.clear();
        e.context.init(APPlibFirst(false));
    }
    MEDmakeListFields(e);
    e.syncDesignSelection();
    MEDloadMethodTable(e, -1);
    MEDbuildPanes(e);
    VARbuildPanes(e);
    DBGbuildPanes(e, &e);
    MEDsettings(e, true);
    MEDlayoutToolbars(e);
    // Opened from a design window, the editor is wanted beside the inspector, not over it.
    WNDplaceClearOfInspector(e.windowObject);
    XWNDshow(e.windowObject, 1);
    e.skipActivation = true;
    XWNDbringToFront(e.windowObject, 1, 0);
    e.skipActivation = false;
    // The requested position: the constructor already shows its class and group.
    selectTarget(e, targetRow(e, method, false), line);
    // Opened at a field with no method yet, no method was chosen to give the strip its tabs.
    if (e.currentMethod < 1)
        MEDupdateTabs(e);
    applyFound(e, found);
    MEDsetViewMode(e, e.contextInstance ? MEDviewDebugger : int16_t(0), false);
    const int single = MEDsingleSelectedRow(e);
    if (single > 0 && MEDmethodOfRow(e, single) != e.currentMethod)
        MEDselectMethod(e, MEDmethodOfRow(e, single), 1, 0);
    e.updateTitle();
    MEDinitPane(e);
    MEDdrawLists(e);
    e.built = true;
    MEDinitialFocus(e, found != nullptr);
}

}  // namespace

methodeditor::methodeditor(tqappfile* library, int32_t classNumber, int16_t grp, int16_t, int32_t, const FINDPOS*)
    : classeditor(MEDfieldKind, 0, CLASSREF{library, classNumber})
{
    buildContext(*this);
    int32_t automatic = 1;
    CFGget(settingsGroup, settingAutomaticValues, automatic, 1);
    automaticValues = automatic == 1;
    group = grp;
    instanceGroup = MEDisInstanceGroup(grp);
    attach(*this);
}

methodeditor::~methodeditor()
{
    MEDreleaseMethodVariables(*this);
    if (DBGisActive())
        DBGsetEditor(false);
    tqappfile::detachWindowEverywhere(this);
}

// ---- finding editors

void MEDforEachEditor(const std::function<bool(methodeditor&)>& fn)
{
    std::vector<methodeditor*> editors;
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (methodeditor* e = MEDeditorOf(o))
            editors.push_back(e);
    for (methodeditor* e : editors)
        if (!fn(*e))
            return;
}

methodeditor* MEDeditorOf(xwnd* object)
{
    if (!object || object->closed || object->id != MEDwindowId)
        return nullptr;
    return dynamic_cast<methodeditor*>(object->rootField);
}

// ---- opening

namespace {

bool openWindow(methodeditor* e, const methodpos& p, const FINDPOS* found)
{
    xwnd* o = WNDopenDialog(e, MEDtemplate);  // deletes the editor when the window cannot be made
    if (!o)
        return false;
    o->id = MEDwindowId;
    construct(*e, p.method, p.line, found);
    return true;
}

}  // namespace

methodeditor* MEDopenMethod(const methodpos& p, const FINDPOS* found, appinst* instance)
{
    if (!p.library && !p.classNumber) {
        SYSbeep();
        return nullptr;
    }
    const CLASSREF ref{p.library, p.classNumber};
    if (CLASSREF::isReadOnly(ref)) {
        str255 name;
        if (MEDhasClass(ref))
            ref.library->getClassName(ref.number, name);
        if (DBGisActive() && DBGglobal().errorHalt) {
            std::string text = MEDfill(MEDtext(MEDtextReadOnlyHalt), MEDplain(name));
            showMessage(MEDfill(text, MEDplain(DBGglobal().errorText)));
        } else {
            showMessage(MEDfill(MEDtext(MEDtextReadOnly), MEDplain(name)));
        }
        return nullptr;
    }
    for (methodeditor* e : editorsOf(&ref))
        if (MEDshowsPosition(*e, p)) {
            XWNDbringToFront(e->windowObject, 1, 0);
            MEDgoTo(*e, p.library, p.classNumber, p.group, p.method, p.line, instance, false, found, false, false);
            return e;
        }
    auto* e = new (std::nothrow) methodeditor(p.library, p.classNumber, p.group, p.method, p.line, found);
    if (!e || !openWindow(e, p, found))
        return nullptr;
    if (instance)
        MEDsetContextInstance(*e, instance);
    return e;
}

methodeditor* MEDopenEditor(methodeditor* e, const methodpos& p) { return e && openWindow(e, p, nullptr) ? e : nullptr; }

int MEDopenFound(const FINDPOS& found, int32_t group, int32_t method, int32_t line)
{
    methodpos p;
    p.library = static_cast<tqappfile*>(found.classLibrary);
    p.classNumber = int32_t(found.classNumber);
    p.group = int16_t(group);
    p.method = int16_t(method);
    p.line = line;
    return MEDopenMethod(p, &found, nullptr) ? 0 : 1;
}

bool MEDlibraryIsOpen(void* library) { return APPlibIsOpen(library); }

int MEDopenClass(tqappfile* library, int32_t classNumber, const FINDPOS* found)
{
    const CLASSREF ref{library, classNumber};
    if (CLASSREF::isReadOnly(ref))
        return FMTclassError(MEDtextReadOnly, library, classNumber);
    methodpos p;
    p.library = library;
    p.classNumber = classNumber;
    p.group = MEDgroupNone;
    p.method = -1;
    p.line = 0;
    return MEDopenMethod(p, found, nullptr) ? 0 : 1;
}

bool MEDshowMethod(tqappfile* library, int32_t classNumber, int16_t group, int16_t method, int32_t line)
{
    methodpos p;
    p.library = library;
    p.classNumber = classNumber;
    p.group = group;
    p.method = method;
    p.line = line;
    methodeditor* e = MEDopenMethod(p, nullptr, nullptr);
    return e && e->currentMethod >= 1 && e->currentMethod == MEDfindMethodRow(*e, e->cls, e->group, method);
}

void MEDopenMethodEditor(tqappfile* library, int32_t classNumber, int32_t item)
{
    if (item < 1) {
        MEDopenClass(library, classNumber, nullptr);
        return;
    }
    methodpos p;
    p.library = library;
    p.classNumber = classNumber;
    p.group = int16_t(item);
    p.line = -1;
    MEDopenMethod(p, nullptr, nullptr);
}

void MEDopenDesignMethods(void* window, int command, int32_t line)
{
    fldwindesign* w = WINSTdesignOf(window);
    if (!w || !CLASSREF::exists(w->cls))
        return;
    CLASSREF cls = w->cls;
    switch (command) {
    case WINdesignKeyFieldMethods:
        // The field's line of the class: its own number, or the line named like an inherited field.
        if (line >= 1) {
            methodpos p;
            p.library = cls.library;
            p.classNumber = cls.number;
            p.group = int16_t(line);
            MEDopenMethod(p, nullptr, nullptr);
        }
        return;
    case WINdesignKeyClassMethods: MEDopenClass(cls.library, cls.number, nullptr); return;
    case WINdesignKeySuperMethods: {
        // The class that defines the first selected field when it is inherited, else the superclass.
        fldbasic* first = FLDMODfirstSelected(w);
        int32_t levels = first && first->classLevel() > 0 ? first->classLevel() : 1;
        for (CLASSREF up; levels > 0; --levels, cls = up)
            if (!MEDsuperclass(cls, up))
                return;
        if (CLASSREF::exists(cls))
            MEDopenClass(cls.library, cls.number, nullptr);
        return;
    }
    default: return;
    }
}

bool MEDshowsPosition(methodeditor& e, const methodpos& p)
{
    if (e.remoteDebugging || e.cls.library != p.library || e.cls.number != p.classNumber)
        return false;
    if (e.group != MEDgroupOwn)
        return true;
    int16_t a = -1, b = -1;
    // An inherited current method gives no values: such an editor matches only by its shown list.
    const bool known = MEDgroupLookup(e, e.currentMethod, a, b);
    if (p.group == MEDgroupOwn)
        return e.methodListShown || (known && p.method == b) || e.currentMethod < 1;
    if (p.group >= 1)
        return p.method == 0 && (e.methodListShown || (known && p.group == a));
    return false;
}

// ---- moving

void MEDgoTo(methodeditor& e, tqappfile* library, int32_t classNumber, int16_t group, int16_t method, int32_t line,
             appinst* instance, bool keepInstance, const FINDPOS* found, bool methodIsRow, bool mapGroup)
{
    appinst* oldInstance = e.contextInstance;
    if (instance || keepInstance)
        e.contextInstance = instance;
    const CLASSREF target{library, classNumber};
    const bool classChanged = !MEDsameClass(target, e.cls);
    if (classChanged)
        mapGroup = false;
    (void)mapGroup;
    if (!classChanged && group == e.group && oldInstance == e.contextInstance) {
        // The field is selected in the design window again (and the marks read again).
        e.syncDesignSelection();
        selectTarget(e, targetRow(e, method, methodIsRow), line);
        applyFound(e, found);
        MEDshowMethodDescription(e);
        return;
    }
    // Another editor of the new class and group goes first (the first one found).
    for (methodeditor* other : editorsOf(&target))
        if (other != &e && !other->remoteDebugging && other->group == group) {
            FLDcloseWindow(other, false, 0);
            break;
        }
    MEDsaveClass(e, false, true);
    detach(e);
    e.cls = target;
    e.group = group;
    e.instanceGroup = MEDisInstanceGroup(group);
    buildContext(e);
    attach(e);
    MEDloadClassInfo(e);
    e.syncDesignSelection();
    if (classChanged)
        e.tree.cachedClass = CLASSREF{};
    e.currentMethod = -1;
    e.listEventsOn = false;
    e.currentLine = 0;
    MEDloadMethodTable(e, -1);
    const int row = targetRow(e, method, methodIsRow);
    MEDselectMethod(e, row, line <= 0 ? 1 : int(line), 0);
    e.listEventsOn = true;
    e.updateTitle();
    applyFound(e, found);
    MEDshowMethodDescription(e);
}

void methodeditor::syncDesignSelection()
{
    if (!MEDhasClass(cls))
        return;
    if (group >= 1 && group < MEDgroupInheritedBase)
        if (fldwindesign* w = WINSTfindDesignWindow(cls))
            for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
                if (at->isClassField() && at->classLevel() == 0 && int32_t(at->classWord & 0xFFFF) == group) {
                    if (!FLDMODisSelected(at) || FLDMODcountSelected(w) != 1) {
                        FLDMODdeselectOthers(w, at);
                        FLDMODsetSelection(at, true, false, false, false);
                        FLDMODupdateWindow(w);
                    }
                    break;
                }
    if (DBGisActive())
        MEDreloadLineMarks(*this);
}

// ---- class changes

void MEDbroadcastClassChange(const CLASSREF& cls, int flag, int method)
{
    for (methodeditor* e : editorsOf(nullptr))
        if (MEDinheritsFrom(e->cls, cls))
            e->broadcast(MEDnoteClassChanged, flag, method);
}

void MEDforgetInstance(appinst* instance)
{
    for (methodeditor* e : editorsOf(nullptr))
        if (instance && e->contextInstance == instance)
            MEDsetContextInstance(*e, nullptr);
}

void MEDsetContextInstance(methodeditor& e, appinst* instance)
{
    if (e.contextInstance == instance)
        return;
    e.contextInstance = instance;
    buildContext(e);
}

namespace {

void classChanged(methodeditor& e, intptr_t flag, intptr_t value)
{
    // The lines being edited go into the class first: the reload below reads them from there.
    MEDsetCurrentLine(e, e.currentLine, true);
    MEDstoreLines(e);
    if (flag) {
        const int row = MEDfindMethodRow(e, e.cls, e.group, int16_t(value));
        // A method of a superclass changed: its rows here are rebuilt with the whole table.
        if (row < 1)
            return classChanged(e, 0, 0);
        const int line = e.currentLine;
        e.currentMethod = -1;
        e.currentLine = -1;
        MEDloadMethodTable(e, int16_t(value));
        MEDselectMethod(e, row, line, 0);
        return;
    }
    if (value != -1)
        e.tree.cachedClass = CLASSREF{};
    const int oldRow = e.currentMethod;
    int16_t group = 0, method = -1;
    CLASSREF at;
    const bool had = MEDrowPosition(e, oldRow, at, group, method);
    const int line = e.currentLine;
    e.currentMethod = -1;
    MEDloadMethodTable(e, had ? method : int16_t(-1));
    if (e.methodTable.empty()) {
        MEDselectMethod(e, -1, 0, 0);
        return;
    }
    int row = had ? MEDfindMethodRow(e, at, group, method) : 0;
    MEDselectMethod(e, row >= 1 ? row : (oldRow >= 1 ? MEDfirstEditableMethod(e) : -1), line, 0);
    MEDrefreshMethodList(e);
}

// The class record was replaced (a revert): what the editor held of the old one is dropped.
void recordReplaced(methodeditor& e)
{
    detach(e);
    attach(e);
    e.lines.changed = false;
    e.lineCopy.clear();
    e.currentMethod = -1;
    e.currentLine = 0;
    MEDloadMethodTable(e, -1);
    MEDselectMethod(e, 1, 1, 0);
    MEDrefreshMethodList(e);
}

}  // namespace

namespace {

// The debugger's state changed: its marks and the current method's lines are shown afresh.
void debuggerChanged(methodeditor& e)
{
    if (e.locked)
        return;
    if (e.currentMethod >= 1 && e.lines.changed)
        MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    MEDreloadLineMarks(e);
    MEDupdateLineTools(e, e.currentLine);
}

void positionWanted(methodeditor& e)
{
    if (e.locked)
        return;
    if (e.currentMethod >= 1 && e.lines.changed)
        MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    else
        MEDsetDebuggerPosition(e, true, nullptr);
}

// The library's naming changed: the named values of the pane may hold qualified names.
void libraryStateChanged(methodeditor& e)
{
    const bool named = MEDhasClass(e.cls) && e.cls.library->internalName.length() > 0;
    for (int n : {int(MEDpName1), int(MEDpName2)})
        if (MEDpaneField* f = e.pane.field(n))
            f->flags = named ? (f->flags | MEDpaneQualifiedNames) : (f->flags & ~MEDpaneQualifiedNames);
}

}  // namespace

intptr_t methodeditor::broadcast(int notification, intptr_t first, intptr_t second)
{
    switch (notification) {
    case MEDnoteSave: MEDsaveClass(*this, false, false); break;
    case MEDnoteUndo: prepareClassChange(); break;
    case MEDnoteDescription:
        if (!DBGstatusShown())
            MEDshowMethodDescription(*this);
        break;
    case MEDnoteDebugger: debuggerChanged(*this); break;
    case MEDnotePosition: positionWanted(*this); break;
    case MEDnoteLibraryState: libraryStateChanged(*this); break;
    case MEDnoteLibraries:
        // Libraries opened or closed: the class lists of the pane offer what is open now.
        for (int n : {int(MEDpClassList), int(MEDpClassesList)})
            if (pane.layout.used(n))
                MEDfillChoiceList(*this, n, pane.layout.entries[n], 0);
        break;
    case MEDnoteClassChanged: classChanged(*this, first, second); break;
    case MEDnoteRecordReplaced: recordReplaced(*this); break;
    case MEDnoteSavePending:
        savePending = true;
        keepSavePending = first != 0;
        break;
    default: break;
    }
    return classeditor::broadcast(notification, first, second);
}

void methodeditor::refresh() { broadcast(MEDnoteClassChanged, 0, 0); }

void methodeditor::activate(bool on)
{
    // Not the class editor's: a class the editor shows may live in the class cache alone.
    fldDialogWindow::activate(on);
    if (on) {
        if (skipActivation) {
            skipActivation = false;
            return;
        }
        const int line = currentLine;
        const int row = currentMethod;
        // Reselecting reloads the lines, so a change made elsewhere meanwhile shows.
        MEDstoreLines(*this);
        currentMethod = -1;
        currentLine = -1;
        MEDselectMethod(*this, row, line, 0);
        prepareClassChange();
        MEDrefreshMethodList(*this);
        if (DBGisActive()) {
            DBGsetEditor(true);
            MEDreloadLineMarks(*this);
        }
        return;
    }
    undoRecord.reset();
    MEDsaveClass(*this, false, true);
}

bool methodeditor::canClose(int, int)
{
    MEDsaveClass(*this, false, true);
    if (!remoteDebugging)
        MEDsettings(*this, false);
    detach(*this);
    return true;
}

// ---- writing back

void MEDsaveClass(methodeditor& e, bool release, bool)
{
    if (!e.savePending)
        return;
    if (!e.keepSavePending)
        e.savePending = false;
    // The lines of the current method go into the class record first; an editor that lost the
    // activation before this would otherwise drop the line it was editing.
    MEDsetCurrentLine(e, e.currentLine, true);
    MEDstoreLines(e);
    if (!MEDhasClass(e.cls) || FLDisDisabled(&e) || isCacheOnly(e.cls))
        return;
    e.changeCounter = 0;
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return;
    if (int16_t a = 0, b = 0; e.currentMethod >= 1 && MEDgroupLookup(e, e.currentMethod, a, b))
        format.setPosition(MEDitemOfGroup(e.group == MEDgroupOwn ? 0 : a), e.group == MEDgroupOwn ? a : b);
    format.saveClass(true);
    if (release)
        format.release();
}

// ---- class information and title

void MEDloadClassInfo(methodeditor& e)
{
    if (!MEDhasClass(e.cls)) {
        e.classKind = 0;
        e.className.clear();
        e.locked = true;
        return;
    }
    e.classKind = e.cls.library->getClassKind(e.cls.number);
    str255 name;
    e.cls.library->getClassName(e.cls.number, name);
    e.className = MEDplain(name);
    e.locked = (e.cls.library->getClassFlags(e.cls.number) & 1) != 0;
}

namespace {

std::string kindName(int kind)
{
    const int base = kind >= kindRemoteFirst && kind <= kindRemoteLast ? MEDtextRemoteKindNames : MEDtextKindNames;
    const std::string t = MEDtext(base + kind);
    const size_t at = t.find('$');
    return at == std::string::npos ? t : t.substr(at + 1);
}

std::string groupName(methodeditor& e)
{
    if (e.group == MEDgroupNone)
        return MEDtext(MEDtextGroupNone);
    if (e.group == MEDgroupOwn)
        return MEDtext(MEDtextGroupOwn);
    if (MEDisInstanceGroup(e.group))
        return MEDtext(MEDtextInstanceGroup);
    // A field's group is named by the field, whether or not it holds methods yet.
    if (MEDhasClass(e.cls)) {
        int error = 0;
        INSTFMT format(e.cls.library, e.cls.number, error);
        if (!error && format.hasRecord() && e.group <= format.lineCount(false)) {
            str255 name;
            format.getLineName(e.group, name);
            if (name.length() > 0)
                return MEDplain(name);
        }
    }
    for (const MEDgroupRow& g : e.groupTable)
        if (g.group == e.group && !g.name.empty())
            return g.name;
    return std::to_string(e.group);
}

// The title's placeholders filled in one pass: a name that holds "$" (a method's) is never
// taken for a placeholder.
std::string fillAll(const std::string& text, const std::vector<std::string>& inserts)
{
    std::string out;
    size_t next = 0;
    for (char c : text) {
        if (c == '$' && next < inserts.size())
            out += inserts[next++];
        else
            out += c;
    }
    return out;
}

}  // namespace

void methodeditor::updateTitle()
{
    methodeditor& e = *this;
    MEDloadClassInfo(e);
    std::string title;
    if (!e.classKind) {
        title = MEDtext(MEDtextNoClass);
    } else if (isCacheOnly(e.cls)) {
        title = MEDtext(MEDtextCacheOnly);
    } else {
        const bool fieldGroup = e.group >= 1 && e.group <= MEDgroupLastField;
        int text = fieldGroup ? (e.classKind == kindMenu ? MEDtextTitleMenu : MEDtextTitleField) : MEDtextTitle;
        const bool namesMethod = !e.methodListShown && e.currentMethod >= 1 && !MEDisInstanceGroup(e.group);
        if (namesMethod)
            ++text;
        std::string prefix = MEDplain(e.cls.library->internalName);
        if (!prefix.empty())
            prefix += char(LOCchars.nameSeparator);
        std::vector<std::string> inserts{kindName(e.classKind), prefix + e.className, groupName(e)};
        if (namesMethod && size_t(e.currentMethod) <= e.methodTable.size()) {
            const MEDmethodRow& r = e.methodTable[size_t(e.currentMethod - 1)];
            inserts.push_back(r.name.empty() ? std::to_string(r.method) : r.name);
        }
        title = fillAll(MEDtext(text), inserts);
        if (e.locked)
            title += MEDtext(MEDtextLocked);
    }
    if (e.readOnly)
        title = MEDtext(MEDtextReadOnlyTitle) + title;
    e.title = title;
    if (e.windowObject)
        XWNDsetTitle(e.windowObject, MEDstr(title));
}

// The menu class editor's window: see menueditor.h.
#include "ide/menueditors/menueditor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/command.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "fields/contextmenu.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/menueditors/tooleditor.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "menus/menu.h"
#include "menus/menuclass.h"
#include "menus/menuinst.h"
#include "menus/menueditfields.h"
#include "menus/popup.h"
#include "notation/answers.h"
#include "notation/classitem.h"
#include "notation/memberitems.h"
#include "platform/xwnd.h"
#include "print/classprint.h"
#include "windows/messageboxes.h"
#include "windows/winfields.h"

namespace {

// The bar's height over the window's client area; the window is at least this big around the list.
constexpr int32_t barHeight = 20, listRoom = 12;
// Line 12 of the context menu inserts a line after the current one (the only way into a menu
// that has none yet).
constexpr int commandInsertLine = 12;

std::string textOf(int number)
{
    // The text is copied by pointer and length, so the result doesn't depend on a terminating
    // zero.
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

menueditor::menueditor(const CLASSREF& edited) : classEditorWindow(edited, MNUEDtemplate, MNUEDcontextMenu) {}

menueditor::~menueditor() = default;

// Null until build has made the bar, which is why the callers test the result before using it.
fldmenueditlist* menueditor::list() const { return bar_ ? bar_->lineList() : nullptr; }

void menueditor::build()
{
    FLDCREATE rec;
    rec.initFromParent(this, nullptr);
    rec.kind = FLDkindMenuEditBar;
    rec.number = 1;
    qrect client;
    XWNDgetWindowRect(windowObject, client);
    // A client area 150 pixels wide still gets a bar of MNUEDminTrack. The bottom is the last row
    // inside the bar: a height of 20 ends at 19.
    rec.rect = qrect{0, 0, int16_t(std::max<int32_t>(client.right - client.left, MNUEDminTrack)), int16_t(barHeight - 1)};
    bar_ = new fldmenueditbar(&rec);
    bar_->setDefaults();
    bar_->createWindow(rec);
    bar_->addTitle(cls, CLASSREF{});
    bar_->selectTitle(1);

    int32_t flag = 0;
    CFGget(MNUEDsettingsGroup, MNUEDoptionSetting, flag, 0);
    option = flag != 0;
    str255 name;
    cls.library->getClassName(cls.number, name);
    if (windowObject) {
        XWNDsetTitle(windowObject, name);
        // Has to happen during build: show reads the placed flag right after build returns to
        // decide whether to centre the window.
        restorePlace(MNUEDsettingsGroup);
    }
}

// Rebuilds from the top down: the title's classes, the lines under it, the computed titles, then
// the drawing. The inspector is refreshed only if it already shows this editor, so a reload
// doesn't take it from another one.
void menueditor::reload()
{
    if (!bar_ || !CLASSREF::exists(cls))
        return;
    bar_->setTitleClasses(1, cls, CLASSREF{});
    // The list is asked for only after the title has its classes, so no pointer from before that
    // call is used.
    if (fldmenueditlist* fresh = list())
        fresh->fill();
    bar_->computeTitles();
    FLDinvalidateTree(this, true, true, true);
    if (PRPgetInspected() == this)
        inspect();
    // Those editors run showInheritedAfresh, not reload, so the refresh doesn't cascade from
    // editor to editor; one call reaches every level that inheritsFrom covers.
    MNUEDrefreshSubclassEditors(cls);
}

void menueditor::showInheritedAfresh()
{
    fldmenueditlist* l = list();
    if (!l || !bar_)
        return;
    // The same line stays current, wherever it now stands; the focus stays where it is.
    CLASSREF was;
    int32_t wasLine = 0;
    bool inherited = false;
    const bool had = bar_->resolveLine(l->getCurrentLine(), was, wasLine, inherited) && wasLine > 0;
    l->fill();
    l->relayout();
    FLDshowWindow(l, l->getLineCount() > 0);
    // With no resolvable line before the refill the loop doesn't run at all; if the remembered
    // line is gone, the loop ends without selecting another.
    for (int32_t n = 1; had && n <= l->getLineCount(); ++n) {
        CLASSREF at;
        int32_t line = 0;
        if (bar_->resolveLine(n, at, line, inherited) && at.library == was.library && at.number == was.number &&
            line == wasLine) {
            l->setCurrentLine(n, true);
            break;
        }
    }
}

bool menueditor::selectLine(int32_t lineRef)
{
    fldmenueditlist* l = list();
    int error = 0;
    menufmt f(cls.library, cls.number, &error);
    // Two steps: lineFromRef turns the id or number into a line of the class, and listLineOf turns
    // that into a place in the list, which differs because inherited lines are listed too. A read
    // error gives 0, which is refused below.
    const int32_t line = error || !bar_ ? 0 : bar_->listLineOf(f.lineFromRef(lineRef));
    if (!l || line < 1 || line > l->getLineCount())
        return false;
    l->setCurrentLine(line, true);
    return true;
}

void menueditor::inspect()
{
    // Read before PRPinspect, which may open the inspector; afterwards the two cases could not be
    // told apart.
    const bool wasOpen = PRPcurrent() != nullptr;
    fldmenueditlist* l = list();
    // Without a current line the bar stands for the whole menu. Before build both are null and
    // nothing is inspected.
    fldbasic* shown = l && l->getCurrentLine() > 0 ? static_cast<fldbasic*>(l) : static_cast<fldbasic*>(bar_);
    if (!shown)
        return;
    RECREF context;
    context.setClass(cls.library, cls.number);
    auto* item = new fielditem(shown, nullptr, 0);
    PRPinspect(context, this, 0, item, shown, true, true, false);
    // An inherited line shows as its own class has it, and is changed there.
    CLASSREF lineClass;
    int32_t line = 0;
    bool inherited = false;
    if (shown == l && bar_)
        bar_->resolveLine(l->getCurrentLine(), lineClass, line, inherited);
    PRPgrid* grid = PRPcurrent();
    // The entry is changed only when the grid holds exactly the item just handed over, so the lock
    // can't land on some other selection. An entry whose lock is already right causes no extra
    // refresh.
    if (grid && grid->entries.size() == 1 && grid->entries.front().item == item &&
        grid->entries.front().locked != inherited) {
        grid->entries.front().locked = inherited;
        grid->refresh = true;
        PRPwindowChanged();
    }
    // An inspector that opens for the selection leaves the editor the active window, so that its
    // keys still reach the editor.
    if (!wasOpen && windowObject && XWNDisObject(windowObject))
        XWNDbringToFront(windowObject, 1, 0);
}

void menueditor::buildContextMenu(qmenuref& ref)
{
    fldmenueditlist* l = list();
    const int32_t current = l ? l->getCurrentLine() : 0;
    CLASSREF lineClass;
    int32_t menuLine = 0;
    // checkLineEditable answers 0 when the line may be changed, so any other value leaves the
    // commands that depend on it disabled.
    const bool lineEditable = current > 0 && bar_ && bar_->checkLineEditable(current, lineClass, menuLine) == 0;
    MENUenableCommand(ref, MNUEDcmdLineMethods, lineEditable);
    // An inherited line opens in the editor of the class it comes from.
    bool inherited = false;
    // Resolved separately from the check above, since only resolveLine tells whether the line is
    // inherited.
    if (current > 0 && bar_)
        bar_->resolveLine(current, lineClass, menuLine, inherited);
    MENUenableCommand(ref, MNUEDcmdOpenOwner, inherited);
    // Depends on the class alone, not on a current line, so that it is enabled in a menu that has
    // no lines.
    MENUenableCommand(ref, commandInsertLine, bar_ && bar_->editable() && !CLASSREF::isReadOnly(cls));
    MENUcheckCommand(ref, MNUEDcmdOption, option);
    if (tested())
        MENUsetText(ref, MNUEDcmdTest, textOf(MNUEDtextRemoveTested));
    // Events are shown only for classes built on the root class of their kind.
    if (CLASSREF::isDerivedFromKindRoot(cls))
        MENUenableCommand(ref, MNUEDcmdEvents, lineEditable);
    else
        MENUdeleteCommand(ref, MNUEDcmdEvents);
}

bool menueditor::showEvents()
{
    fldmenueditlist* l = list();
    const int32_t current = l ? l->getCurrentLine() : 0;
    CLASSREF lineClass = cls;
    int32_t line = 0;
    if (current > 0 && (!bar_ || bar_->checkLineEditable(current, lineClass, line) != 0))
        return SYSbeep(), false;
    // A line from another class has its events shown in that class's editor.
    if (line > 0 && (lineClass.library != cls.library || lineClass.number != cls.number))
        return MSGokText(MNUEDtextInheritedEvents, false), false;
    RECREF context;
    context.setClass(cls.library, cls.number);
    // The pointer owns the item for the length of this call: the notice is sent with a borrowed
    // pointer, and the item is destroyed when the function returns.
    std::unique_ptr<notationitem> item(
        line > 0 ? NOTnewClassMemberItem(context, cls, NOTkindMenuLine, line, 0, nullptr, true, nullptr)
                 : APPFMTnewClassItem(context, cls.library, cls.number, LIBkindMenu, nullptr, 0));
    if (!item)
        return SYSbeep(), false;
    BASEsendIdeEvent(MNUEDeventsNotice, nullptr, nullptr, item.get(), nullptr, nullptr, nullptr, nullptr,
                     MNUEDideReceiver);
    return true;
}

// Existence is tested first, so the menus are not searched for a class that has gone.
bool menueditor::tested() const { return CLASSREF::exists(cls) && MNUfindDefault(cls, false, nullptr) != nullptr; }

bool menueditor::command(int number)
{
    // The class can be deleted while its window is still up, so each command starts by checking
    // for it.
    if (!CLASSREF::exists(cls))
        return SYSbeep(), false;
    fldmenueditlist* l = list();
    switch (number) {
    case MNUEDcmdSave: {
        int error = 0;
        menufmt f(cls.library, cls.number, &error);
        // The save isn't tried when the class could not be opened; any result but 0 from saveClass
        // counts as failure.
        if (error || f.saveClass(true) != 0)
            return SYSbeep(), false;
        return true;
    }
    case MNUEDcmdRevert: {
        if (!MSGyesNoText(MNUEDtextRevert, false))
            return false;
        {
            int error = 0;
            menufmt f(cls.library, cls.number, &error);
            if (error)
                return SYSbeep(), false;
            f.release();  // the class as the library holds it comes back on the next read
        }
        reload();
        return true;
    }
    case MNUEDcmdTest:
        // One command switches both ways: an installed menu is closed, and only when none is found
        // is the class run.
        if (menuinst* installed = MNUfindDefault(cls, false, nullptr)) {
            installed->close(true);
            return true;
        }
        // The menu as it stands in the editor: its class's record holds every change made here.
        if (int error = NOTclassAction(NOTactionRun, cls.library, cls.number, nullptr, 0, false, nullptr)) {
            ERRreportNoLocation(false, error);
            return false;
        }
        return true;
    case MNUEDcmdInspect: inspect(); return true;
    case MNUEDcmdLineMethods:
        if (!l || l->getCurrentLine() < 1)
            return SYSbeep(), false;
        return l->openLineMethods(l->getCurrentLine());
    // MEDopenClass reports 0 for success, which becomes true here.
    case MNUEDcmdClassMethods: return MEDopenClass(cls.library, cls.number, nullptr) == 0;
    case MNUEDcmdKeepSettings:
        // Only the rectangle needs a window; the option is stored either way, and CFGsave comes
        // last so that it covers both.
        if (windowObject) {
            qrect r;
            XWNDgetWindowRect(windowObject, r);
            CFGsetRect(MNUEDsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
        }
        CFGsetValue(MNUEDsettingsGroup, MNUEDoptionSetting, option ? 1 : 0);
        CFGsave();
        return true;
    case MNUEDcmdOption: option = !option; return true;
    case MNUEDcmdEvents: return showEvents();
    case MNUEDcmdInspector: CMDrun(ACMDshowInspector); return true;
    case MNUEDcmdOpenOwner: {
        CLASSREF owner;
        int32_t line = 0;
        bool inherited = false;
        // A class's own line is refused as well, since its editor is already this one.
        if (!l || !bar_ || !bar_->resolveLine(l->getCurrentLine(), owner, line, inherited) || !inherited)
            return SYSbeep(), false;
        int error = 0;
        menufmt f(owner.library, owner.number, &error);
        // The line's id is passed if it has one, else its number; selectLine accepts both through
        // lineFromRef. A read error ends here, before an editor is opened.
        return !error && MNUopenEditor(owner, f.lineIdent(line) ? f.lineIdent(line) : line) == 0;
    }
    case commandInsertLine:
        if (!l || !l->insertLine(l->getCurrentLine() + 1))
            return SYSbeep(), false;
        return true;
    default: return SYSbeep(), false;
    }
}

// Save and revert go through command, so they get the same existence test, beep and confirmation
// as from the window's own menu.
bool menueditor::fileRequest(int code)
{
    switch (code) {
    case MNUEDfileSave: return command(MNUEDcmdSave);
    // Printing follows only a successful save.
    case MNUEDfilePrint:
        // The definition as saved.
        return command(MNUEDcmdSave) && FMTprintClass(cls, nullptr, true);
    case MNUEDfileRevert: return command(MNUEDcmdRevert);
    case MNUEDfileInspector: inspect(); return true;
    default: return false;
    }
}

intptr_t menueditor::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == MNUEDmCurrentLine) {
        // Moving through the lines updates an inspector that already follows this editor but
        // doesn't open one or take it from another editor.
        if (PRPgetInspected() == this)
            inspect();
        return 1;
    }
    // The change is already in this class; only editors of classes built on it have lines left to
    // refresh.
    if (message == MNUEDmLinesChanged) {
        MNUEDrefreshSubclassEditors(cls);
        return 1;
    }
    // The design environment's File commands for the class the window edits.
    if (message == FLDmEditCommand && wp == MNUEDfileGroup && lp >= MNUEDfileSave && lp <= MNUEDfileInspector) {
        // The answer is dropped: the message counts as handled even when the command did nothing.
        fileRequest(int(lp));
        return 1;
    }
    return classEditorWindow::eventProc(win, message, wp, lp, flag);
}

namespace {

// Whether a class has another among its superclasses (the levels a flattened class merges).
bool inheritsFrom(const CLASSREF& cls, const CLASSREF& base)
{
    // The limit also ends the walk if a chain of superclasses leads back to itself.
    constexpr int mostLevels = 10;
    CLASSREF at = cls;
    // The walk compares superclasses only, never the starting class, so a class doesn't count as
    // inheriting from itself. For C built on B built on A, the first step compares B and the
    // second A.
    for (int level = 0; level < mostLevels && CLASSREF::exists(at); ++level) {
        libfile* library = nullptr;
        int32_t number = 0;
        // The library is checked for null and for being registered before the cast below relies on
        // it.
        if (!at.library->getSuperclass(at.number, library, number, nullptr) || !library ||
            !libfile::isRegistered(library))
            return false;
        at = CLASSREF{static_cast<tqappfile*>(library), number};
        if (at.library == base.library && at.number == base.number)
            return true;
    }
    return false;
}

}  // namespace

void MNUEDrefreshSubclassEditors(const CLASSREF& changed)
{
    // The affected editors are gathered before any is refreshed, so the whole selection is made on
    // the state at the time of the change.
    std::vector<menueditor*> below;
    for (classEditorWindow* w : classEditorWindow::openEditors())
        if (auto* e = dynamic_cast<menueditor*>(w); e && inheritsFrom(e->cls, changed))
            below.push_back(e);
    for (menueditor* e : below)
        e->showInheritedAfresh();
}

menueditor* MNUfindEditor(const CLASSREF& cls) { return menueditor::openEditorOf<menueditor>(cls); }
int MNUopenEditor(const CLASSREF& cls, int32_t lineRef)
{
    menueditor* e = nullptr;
    // A refusal or a missing window returns here with e still null, so nothing below may run
    // before this test.
    if (int error = classEditorWindow::openEditor(cls, MNUEDtemplate, MNUEDtextNotEditable, e))
        return error;
    // A line that isn't found doesn't make the call fail: the editor is open, and 0 is returned.
    if (lineRef)
        e->selectLine(lineRef);
    return 0;
}

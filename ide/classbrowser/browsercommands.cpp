// The class browser's commands, menu states and class operations. Class operations run through
// the notation's class actions, which tell every browser what changed; the browser is the acting
// browser and busy meanwhile, so that a class it made becomes its selected row and the rows it
// changed itself are refreshed here. See browser.h.
#include <algorithm>

#include "core/command.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/queue.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/texts.h"
#include "core/keys.h"
#include "core/ticks.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrtemplates.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/compstore/templatechooser.h"
#include "ide/compstore/templates.h"
#include "ide/classbrowser/browserviews.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrkindsdialog.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/classbrowser/classoptions.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/idenotices.h"
#include "ide/idenums.h"
#include "ide/classbrowser/inherittree.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/classbrowser/libpasswordeditor.h"
#include "ide/classbrowser/librarymaint.h"
#include "ide/components/libmanager.h"
#include "library/idetable.h"
#include "listfields/listbase.h"
#include "library/instance.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "notation/designsvc.h"
#include "notation/libraryitem.h"
#include "notation/services.h"
#include "platform/xwnd.h"
#include "print/classprint.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/filechoice.h"
#include "windows/messageboxes.h"

namespace {

// Object numbers of the design environment: 0 is looked up with BASEfindIdeObject before anything
// is sent to it, and 8 is passed as the object number of the "$eb_deploy" event.
constexpr int ideObjectZero = 0;
constexpr int ideObjectDeploy = 8;
// The error of a class that is not there (any more).
constexpr int classGone = 230;

// Holds the class recorded by the last class-view contextMenu call. It starts empty and outlives
// the menu, so the class may be deleted before a test command runs. That is why testOpenClass and
// CBRtestClass check that it still exists before they use its library.
CLASSREF& openTestClass()
{
    static CLASSREF cls;
    return cls;
}

// The part of a menu line's text after its first "~".
std::string afterTilde(int text)
{
    // The text is cut at the byte after the first tilde: "Left~Right" gives "Right". A text
    // without a tilde comes back whole, and an empty text stays empty, which contextMenu uses to
    // keep the test line disabled.
    str255 t;
    RESloadStringConv(text, t, STRtagInternal);
    std::string s(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    const size_t tilde = s.find('~');
    return tilde == std::string::npos ? s : s.substr(tilde + 1);
}

// Makes a new notation item for the library on each call. The callers hand it straight on, to the
// inspector, an event parameter or the list that CBRitemsToSend builds.
notationitem* libraryItem(tqappfile* library)
{
    RECREF ctx;
    ctx.init(library);
    return NOTnewLibraryItem(ctx, library, nullptr, 0);
}

str255 withNumber(int text, int32_t number)
{
    return CBRtextWithName(text, str255(std::to_string(number).c_str(), STRtagInternal));
}

// Splits one number range over two displays: numbers above 99 go to the error reporter (classGone,
// 230, for example), while other nonzero numbers are taken as the number of a text shown in a
// warning box. Zero shows nothing, so callers may pass a result unchecked.
void showError(int error)
{
    if (error > 99 || error == 101)
        ERRreportNoLocation(false, error);
    else if (error)
        MSGokTextIcon(error, MSGiconWarning);
}

bool isStoreLibrary(const tqappfile* library)
{
    // The service is tested before it is called, because the table entry may be unset. Without it,
    // or with no library, the answer is false and the library is treated as an ordinary one.
    const auto& isStore = NOTserviceTable().isComponentStore;
    return library && isStore && isStore(library);
}

// The settings row is not a numbered class of the library, so its kind is supplied here as a
// system table. The rename, duplicate and subclass paths therefore handle it through their
// ordinary kind tests. A reference without a library gives kind 0.
int kindOfClass(const CLASSREF& cls)
{
    if (cls.number == CBRsettingsClass)
        return LIBkindSystemTable;
    return cls.library ? cls.library->getClassKind(cls.number) : 0;
}

// The settings row counts as locked whatever the library says. Code that must tell it from a class
// that really carries the lock flag has to compare the number with CBRsettingsClass first, as
// CBRconfirmSelection and deleteWalk do.
bool isLocked(const CLASSREF& cls)
{
    return cls.number == CBRsettingsClass || (cls.library && (cls.library->getClassFlags(cls.number) & CBRclassFlagLocked));
}

// Apart from the settings row, whose name comes from the text module, the reference must have a
// library: it is used here without a test. Callers get their references from selected rows and
// check them, or the selection, first.
void className(const CLASSREF& cls, str255& out)
{
    if (cls.number == CBRsettingsClass)
        RESloadStringConv(CBRtxtSettingsClass, out, STRtagInternal);
    else
        cls.library->getClassName(cls.number, out);
}

// The acting and busy state around one of the browser's own class operations.
class actingScope {
public:
    // Remembers the browser that was acting before, so that an operation started inside another
    // one hands the role back when it ends.
    explicit actingScope(tclassbrowser* b) : b_(b), before_(CBRactingBrowser())
    {
        CBRsetActingBrowser(b);
        b->busy = 1;
    }
    ~actingScope()
    {
        // The operation may have closed this browser or the earlier one. Both pointers are looked
        // up in the chain of open browsers before use; a browser that has gone is not touched, and
        // the acting browser becomes null instead of a stale address.
        if (CBRisBrowser(b_))
            b_->busy = 0;
        CBRsetActingBrowser(before_ && CBRisBrowser(before_) ? before_ : nullptr);
    }
    actingScope(const actingScope&) = delete;
    actingScope& operator=(const actingScope&) = delete;

private:
    tclassbrowser* b_;
    tclassbrowser* before_;
};

// The command of a new class of a kind, and the kind of such a command (0 for neither).
struct newClassCommand {
    int command;
    int kind;
};
// This table serves both directions, from command to kind and from kind to command, so each
// command and each kind may appear once. The numbers do not run in step: 1174 makes kind 3 while
// 1176 makes kind 1, so neither can be computed from the other.
constexpr newClassCommand newClassCommands[] = {
    {1170, 2},  {1171, 5},  {1172, 7},  {1173, 8},  {1174, 3},  {1175, 6},  {1176, 1},  {1177, 4},
    {1178, 9},  {1179, 10}, {1183, 11}, {1184, 12}, {1185, 32}, {1186, 33}, {1187, 34},
};

int kindOfNewClassCommand(int command)
{
    for (const newClassCommand& c : newClassCommands)
        if (c.command == command)
            return c.kind;
    // Zero tells doCommand that the command does not create a class and must be looked up
    // elsewhere, so no entry of the table may use kind 0.
    return 0;
}

}  // namespace

// The reverse lookup of the same table: kind 7 gives 1172. A kind that has no command of its own
// gives 0.
int32_t CBRnewClassCommand(int kind)
{
    for (const newClassCommand& c : newClassCommands)
        if (c.kind == kind)
            return c.command;
    return 0;
}

// ---- selection

CLASSREF tclassbrowser::selectedClass()
{
    // This getter can change state: when the visible view stands on another valid line, the list's
    // current row is moved to it. Callers such as openSelected and renameSelected rely on that
    // when they read curRow() straight afterwards, so this call has to come first.
    tbrowserlist* list = currentList();
    if (!classView || !list)
        return {};
    int32_t row = list->shown().curRow();
    // The visible view's current line is the one the developer sees: the list follows it.
    if (auto* view = dynamic_cast<fldlist*>(visibleView());
        view && view->current >= 1 && view->current <= list->shown().rowCount() && view->current != row) {
        row = view->current;
        list->shown().setCurRow(row);
    }
    // A current row is not enough, its selection flag must be set too. With row 4 current but
    // deselected the result is empty, and callers recognise that by the null library.
    if (row < 1 || !list->shown().getRowFlag(row, 0))
        return {};
    return list->classOfRow(row, false);
}

std::vector<CLASSREF> tclassbrowser::selectedClasses()
{
    std::vector<CLASSREF> out;
    tbrowserlist* list = currentList();
    if (!classView || !list)
        return out;
    // Walks the shown rows from the top, so classes hidden by the kind filter are left out even if
    // they were selected earlier. The result holds class references, not row numbers, and stays
    // usable while rows come and go.
    for (int32_t row = 1; row <= list->shown().rowCount(); ++row)
        if (list->shown().getRowFlag(row, 0))
            out.push_back(list->classOfRow(row, false));
    return out;
}

void CBRselectRow(tclassbrowser* browser, tbrowserlist* list, int32_t row)
{
    // Row 0 is refused along with rows past the end. That lets selectLastRow pass the row count of
    // an empty list without a test of its own.
    if (!browser || !list || row < 1 || row > list->shown().rowCount())
        return;
    qlist& rows = list->shown();
    // Every row's flag is written, which clears any earlier selection in the same pass. With rows
    // 2 and 5 selected and row 3 asked for, only row 3 is left flagged.
    for (int32_t r = 1; r <= rows.rowCount(); ++r)
        rows.setRowFlag(r, r == row, 0);
    rows.setCurRow(row);
    // A list that is not on display just keeps its new selection. Redrawing or moving the
    // inspector for it would act on the rows of whichever list the views are showing.
    if (browser->classView && browser->currentList() == list) {
        browser->redrawViews();
        browser->followInspector();
    }
}

void tclassbrowser::selectLastRow(tbrowserlist* list)
{
    if (list)
        CBRselectRow(this, list, list->shown().rowCount());
}

void tclassbrowser::openLibraryWindow()
{
    tqappfile* library = currentLibrary();
    if (!library)
        return;
    // Looks for a window already showing the classes of this library and brings the first one
    // found in the chain to the front, so a second window on the same library is opened only when
    // there is none.
    for (tclassbrowser* b = CBRfirstBrowser(); b; b = b->nextBrowser)
        if (b->classView && b->currentLibrary() == library) {
            XWNDbringToFront(b->windowObject, 1, 1);
            return;
        }
    const CBRviewSettings settings{viewMode, paneFlags};
    CBRopenBrowser(library, nullptr, &settings);
}

CLASSREF CBRopenTestClass() { return openTestClass(); }

qlist* CBRitemsToSend(tclassbrowser* b)
{
    static const LSTcolumnDesc columns[] = {{fftItemRef, 0, 0, 0}, {20, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    // Takes over the item. If no row can be added the item is deleted here, since nothing else
    // would hold it; a null item adds no row.
    auto add = [list](notationitem* item) {
        int32_t row = 0;
        if (!item || list->addRow(&row) != 0) {
            delete item;
            return;
        }
        fldvalbuf cell;
        cell.setItemRef(item, true);
        list->putColVal(row, 1, cell, true);
    };
    if (b->classView) {
        for (const CLASSREF& cls : b->selectedClasses()) {
            // Leaves out the settings row and locked classes, so the list may have fewer rows than
            // the selection, or none.
            if (cls.number == CBRsettingsClass || isLocked(cls))
                continue;
            RECREF ctx;
            ctx.init(cls.library);
            add(APPFMTnewClassItem(ctx, cls.library, cls.number, kindOfClass(cls), nullptr, 0));
        }
    } else if (tqappfile* library = b->currentLibrary()) {
        add(libraryItem(library));
    }
    return list;
}

int CBRtestText(const CLASSREF& cls)
{
    if (!cls.library || cls.number == CBRsettingsClass)
        return 0;
    // One instance is enough: the search stops at the first, and without one the result is 0
    // whatever the kind. contextMenu then falls back to the text for opening or running the class.
    appinst* cursor = nullptr;
    if (!INSTnextInstance(cursor, cls, false))
        return 0;
    switch (cls.library->getClassKind(cls.number)) {
    case LIBkindWindow: return CBRtxtTestWindow;
    case LIBkindMenu: return CBRtxtTestMenu;
    case LIBkindTask: return CBRtxtTestTask;
    case LIBkindToolbar: return CBRtxtTestToolbar;
    default: return 0;
    }
}

int CBRtestClass(const CLASSREF& cls)
{
    // The check comes before the library is used, because the class may have been deleted since
    // the context menu recorded it.
    if (!CLASSREF::exists(cls))
        return classGone;
    switch (cls.library->getClassKind(cls.number)) {
    case LIBkindWindow:
    case LIBkindMenu:
    case LIBkindTask:
    case LIBkindToolbar: break;
    default: return 0;
    }
    // Every instance asked to close; one that is private to its task or refuses stays, and says so.
    INSTcloseClass(cls, true, true);
    appinst* cursor = nullptr;
    // After the close request, instances that are already closing or have a close pending are
    // passed over. The first one that is neither brings up the message and ends the loop, so three
    // remaining instances give one message. The result is 0 in that case too.
    while (INSTnextInstance(cursor, cls, false))
        if (!(cursor->flags & INSTclosing) && !cursor->closePending()) {
            MSGokTextIcon(CBRtxtInstanceStayed, MSGiconWarning);
            break;
        }
    return 0;
}

void tclassbrowser::inspect(bool bringForward)
{
    (void)bringForward;
    // The begin and end calls bracket the whole set, so several classes reach the inspector as one
    // selection. They also run when nothing is selected, which passes on an empty selection.
    PRPbeginSelection(true);
    if (classView) {
        for (const CLASSREF& cls : selectedClasses()) {
            if (cls.number == CBRsettingsClass)
                continue;
            RECREF ctx;
            ctx.init(cls.library);
            PRPinspect(ctx, this, 0, APPFMTnewClassItem(ctx, cls.library, cls.number, kindOfClass(cls), nullptr, 0),
                       nullptr, false, false, false);
        }
    } else if (tqappfile* library = currentLibrary()) {
        RECREF ctx;
        ctx.init(library);
        PRPinspect(ctx, this, 0, libraryItem(library), nullptr, false, false, false);
    }
    PRPendSelection();
}

void tclassbrowser::followInspector()
{
    // Without the test for the top window, a browser in the background whose rows change would
    // pull the inspector away from the selection in the window being worked in.
    if (PRPcurrent() && XWNDtopWindow() == windowObject)
        inspect(false);
}

void tclassbrowser::onKey(const qkey& key)
{
    if (classView) {
        doCommand(CBRcmdOpenClass, 0, 0, false);
        return;
    }
    // Ctrl reverses the single-window setting. With the setting on, a plain key shows the classes
    // in this window and Ctrl opens another; with it off, the two swap. The 1 passed as first
    // makes openLibraryRow stay in this window even when the setting is off.
    if (CBRsingleWindow() != key.isCtrl())
        doCommand(CBRcmdOpenLibraryRow, 1, 0, false);
    else
        openLibraryWindow();
}

void tclassbrowser::deleteCommand()
{
    if (classView) {
        doCommand(CBRcmdDeleteClasses, 0, 0, false);
        return;
    }
    tqappfile* library = currentLibrary();
    if (!library)
        return;
    // A component store library cannot be closed from here: the key beeps and no question is
    // asked. closeCurrentLibrary has no such test, and the menu builders keep its line disabled
    // for a store.
    if (isStoreLibrary(library)) {
        SYSbeep();
        return;
    }
    if (MSGyesNoIcon(CBRtextWithName(CBRtxtCloseLibrary, library->internalName), false))
        doCommand(CBRcmdCloseLibrary, 0, 0, false);
}

// ---- class operations

namespace {

void sendDeploy(tclassbrowser* b)
{
    tqappfile* library = b->currentLibrary();
    if (!library)
        return;
    fldvalbuf parameter;
    parameter.setItemRef(libraryItem(library), true);
    BASEsendIdeEvent("$eb_deploy", nullptr, nullptr, nullptr, &parameter, nullptr, nullptr, nullptr, ideObjectDeploy);
}

// The selected class opens in its editor; the library's settings open its settings window.
void openSelected(tclassbrowser* b)
{
    const CLASSREF cls = b->selectedClass();
    if (!cls.library)
        return;
    // Reduces a multiple selection to the row being opened, so the views and the inspector agree
    // with the editor. selectedClass has already moved curRow to the line the developer sees.
    CBRselectRow(b, b->currentList(), b->currentList()->shown().curRow());
    if (cls.number == CBRsettingsClass) {
        LIBPWDedit(cls.library, false);
        return;
    }
    if (int error = EDITREQopenDesign(cls, 0))
        showError(error);
}

// The selected class's methods open in the method editor.
void openSelectedMethods(tclassbrowser* b)
{
    const CLASSREF cls = b->selectedClass();
    if (!cls.library || cls.number == CBRsettingsClass)
        return;
    CBRselectRow(b, b->currentList(), b->currentList()->shown().curRow());
    if (int error = EDITREQopenMethods(cls, 0))
        showError(error);
}

// The class the context menu was built for, run as a developer tries it: a window opens, a report
// prints (a failure of its run shown once it ends), a menu or toolbar is installed, a task starts.
void testOpenClass()
{
    const CLASSREF cls = openTestClass();
    if (!CLASSREF::exists(cls))
        return;
    // For a report the command that shows a failure is queued before the run starts, because the
    // result of NOTclassAction below covers just the start and not what goes wrong later.
    if (cls.library->getClassKind(cls.number) == LIBkindReport)
        if (qeventqueue* q = EVTmainQueue())
            q->insertAfterPending(new qcmdevent(ACMDshowContextError));
    if (int error = NOTclassAction(NOTactionRun, cls.library, cls.number, nullptr, 0, false, nullptr))
        showError(error);
}

// The component libraries the current library uses, in their manager window.
void openComponents(tclassbrowser* b)
{
    tqappfile* library = b->currentLibrary();
    if (!library || isStoreLibrary(library))
        return;
    if (int error = EXTCOMPopenLibraryWindow(*library))
        showError(error);
}

void renameSelected(tclassbrowser* b)
{
    const CLASSREF cls = b->selectedClass();
    if (!cls.library)
        return;
    if (kindOfClass(cls) == LIBkindSystemTable) {
        MSGokTextIcon(CBRtxtRenameSystemTable, MSGiconWarning);
        return;
    }
    // Relies on selectedClass having brought the list's current row into line with the view. The
    // edit itself happens inside the view, in column 1 of the details view or under the icon, and
    // this function returns once it has been started.
    const int32_t row = b->currentList()->shown().curRow();
    if (!CBRcanEdit(b, row, 1))
        return;
    if (b->viewMode == CBRmodeDetails)
        b->detailsView->startCellEdit(row, 1);
    else
        b->iconView->startRename(row);
}

void duplicateSelected(tclassbrowser* b)
{
    const CLASSREF cls = b->selectedClass();
    if (!cls.library)
        return;
    if (kindOfClass(cls) == LIBkindSystemTable) {
        MSGokTextIcon(CBRtxtDuplicateSystemTable, MSGiconWarning);
        return;
    }
    str255 name;
    className(cls, name);
    str255 copy = CBRtextWithName(CBRtxtCopyName, name);
    // The proposed name is made unique in the library first. When no free name is found the helper
    // has already shown its message, so the command just ends.
    if (!CBROWSEuniqueName(copy, cls.library, false))
        return;
    CLASSREF made;
    int error = 0;
    {
        // The inner block ends the acting state before an error is shown. Otherwise the browser
        // would still be marked busy and acting while the message box is open. newSubclass and
        // CBRnewClass use the same pattern.
        actingScope acting(b);
        error = NOTclassAction(NOTactionDuplicate, cls.library, cls.number, &copy, 0, false, &made);
    }
    if (error)
        showError(error);
}

void newSubclass(tclassbrowser* b)
{
    const CLASSREF cls = b->selectedClass();
    if (!cls.library)
        return;
    const int kind = kindOfClass(cls);
    // The kind decides whether a subclass is possible, and the settings row is judged here as a
    // system table. The same test enables the menu line, but the command can arrive by other ways,
    // so it is repeated.
    if (!CBRtakesSubclasses(kind)) {
        MSGokTextIcon(CBRtxtNoSubclass, MSGiconWarning);
        return;
    }
    str255 name;
    className(cls, name);
    str255 sub = CBRtextWithName(CBRtxtNewClassName, name);
    if (!CBROWSEuniqueName(sub, cls.library, false))
        return;
    CLASSREF made;
    made.library = cls.library;
    int error = 0;
    {
        actingScope acting(b);
        error = NOTclassAction(NOTactionMakeSubclass, cls.library, cls.number, &sub, kind, false, &made);
    }
    if (error)
        showError(error);
}

// Asks before a delete: false when nothing is to be deleted.
bool CBRconfirmSelection(tclassbrowser* b, const std::vector<CLASSREF>& chosen)
{
    if (chosen.empty())
        return false;
    // A single class that is locked or held is refused at once with its own message. With several
    // classes just the number is asked about, since deleteWalk deals with locked and held ones as
    // it reaches them.
    if (chosen.size() == 1) {
        const CLASSREF& cls = chosen.front();
        str255 name;
        className(cls, name);
        if (cls.number != CBRsettingsClass && isLocked(cls)) {
            MSGokIcon(CBRtextWithName(CBRtxtLockedClass, name), false);
            return false;
        }
        if (CBRheldByVersionControl(cls.library, cls.number)) {
            MSGokIcon(CBRtextWithName(CBRtxtHeldClass, name), false);
            return false;
        }
        return MSGnoYesIcon(CBRtextWithName(CBRtxtDeleteOne, name), MSGiconQuestion);
    }
    (void)b;
    // The count covers the whole selection, including classes the walk will pass over: five
    // selected classes with two locked still ask about five.
    return MSGnoYesIcon(withNumber(CBRtxtDeleteMany, int32_t(chosen.size())), MSGiconQuestion);
}

void deleteWalk(tclassbrowser* b, const std::vector<CLASSREF>& chosen);

void deleteSelected(tclassbrowser* b)
{
    const std::vector<CLASSREF> chosen = b->selectedClasses();
    if (!CBRconfirmSelection(b, chosen))
        return;
    // The walk is a function of its own so that its acting scope has ended before the inspector is
    // refreshed. A delete can have effects on the browser itself, hence the check that it is still
    // in the chain.
    deleteWalk(b, chosen);
    if (CBRisBrowser(b))
        b->followInspector();
}

void deleteWalk(tclassbrowser* b, const std::vector<CLASSREF>& chosen)
{
    actingScope acting(b);
    // Goes from the last selected class to the first over a copy of the selection, so rows that
    // vanish during the walk do not disturb it.
    for (auto i = chosen.rbegin(); i != chosen.rend(); ++i) {
        const CLASSREF& cls = *i;
        str255 name;
        className(cls, name);
        // Classes that cannot be deleted ask whether to go on: Yes skips to the next class, No
        // ends the walk. Classes deleted before a No stay deleted. The settings row is tested
        // first because isLocked is true for it as well.
        if (cls.number == CBRsettingsClass) {
            if (!MSGnoYesIcon(CBRtextWithName(CBRtxtDeleteSettings, name), MSGiconQuestion))
                return;
            continue;
        }
        if (isLocked(cls)) {
            if (!MSGnoYesIcon(CBRtextWithName(CBRtxtDeleteLocked, name), MSGiconQuestion))
                return;
            continue;
        }
        if (CBRheldByVersionControl(cls.library, cls.number)) {
            if (!MSGnoYesIcon(CBRtextWithName(CBRtxtDeleteHeld, name), MSGiconQuestion))
                return;
            continue;
        }
        if (int error = NOTclassAction(NOTactionDelete, cls.library, cls.number, nullptr, 0, false, nullptr)) {
            // A failed delete does not stop the rest by itself. The question joins the failure
            // text, a space and the reason, and No ends the walk.
            str255 text = CBRtextWithName(CBRtxtDeleteFailed, name), reason;
            ERRgetText(error, nullptr, reason);
            text.concat(str255(" ", STRtagInternal));
            text.concat(reason);
            if (!MSGnoYesIcon(text, MSGiconQuestion))
                return;
        }
    }
}

void lockSelected(tclassbrowser* b)
{
    const std::vector<CLASSREF> chosen = b->selectedClasses();
    if (chosen.empty())
        return;
    str255 name;
    className(chosen.front(), name);
    const str255 first = chosen.size() == 1 ? CBRtextWithName(CBRtxtLockOne, name)
                                            : withNumber(CBRtxtLockMany, int32_t(chosen.size()));
    str255 sure;
    RESloadStringConv(CBRtxtLockSure, sure, STRtagInternal);
    // Both questions must be answered Yes before anything is changed; a No to the first means the
    // second is never shown.
    if (!MSGnoYesIcon(first, MSGiconQuestion) || !MSGnoYesIcon(sure, MSGiconQuestion))
        return;
    actingScope acting(b);
    for (auto i = chosen.rbegin(); i != chosen.rend(); ++i) {
        const CLASSREF& cls = *i;
        className(cls, name);
        if (cls.number == CBRsettingsClass) {
            if (!MSGnoYesIcon(CBRtextWithName(CBRtxtLockSettings, name), MSGiconQuestion))
                return;
            continue;
        }
        // Unlike the delete walk, this one passes over locked and held classes without a question.
        // Just the settings row and a failed action stop to ask.
        if (isLocked(cls) || CBRheldByVersionControl(cls.library, cls.number))
            continue;
        // Locking a class is the notation's hide action.
        if (int error = NOTclassAction(NOTactionHide, cls.library, cls.number, nullptr, 0, false, nullptr)) {
            str255 text = CBRtextWithName(CBRtxtLockFailed, name), reason;
            ERRgetText(error, nullptr, reason);
            text.concat(str255(" ", STRtagInternal));
            text.concat(reason);
            if (!MSGnoYesIcon(text, MSGiconQuestion))
                return;
        }
    }
}

void CBRnewClass(tclassbrowser* b, int kind)
{
    tbrowserlist* list = b->currentList();
    tqappfile* library = b->currentLibrary();
    // A kind that the list's filter hides is not created, since the new class would have no shown
    // row to select. newClassMenuStates disables the menu lines by the same test.
    if (!list || !library || !(list->filter() & CBRkindMask(kind)))
        return;
    // The store's default template of the kind, when it has one, is what a new class starts from.
    qdragitem item;
    // With a default template the class comes from the drop code, and nothing below runs: neither
    // the name made here nor the design task step applies to it.
    if (CSTgetDefaultTemplate(CSTglobalStore(), kind, item)) {
        CBRdropOnLibrary(b, item, nullptr);
        return;
    }
    str255 kindName;
    CBRkindName(kind, kindName);
    str255 name = CBRtextWithName(CBRtxtNewClassName, kindName);
    if (!CBRuniqueNameIn(b, name, *list))
        return;
    CLASSREF made;
    int error = 0;
    {
        actingScope acting(b);
        // The action number is the base plus the kind, so kind 7 runs NOTactionCreate + 7. The
        // kind is also passed as an argument of its own.
        error = NOTclassAction(NOTactionCreate + kind, library, 0, &name, kind, false, &made);
    }
    if (error) {
        showError(error);
        return;
    }
    // Classes that run get the library's design task unless they name one.
    static constexpr int noDesignTask[] = {1, 6, 9, 12, 32, 33};
    // The listed kinds stop here. Kind 3, for example, goes on to have its task column filled,
    // while kind 1 is finished. The test for a library covers an action that reports success
    // without returning a class.
    if (!made.library || std::find(std::begin(noDesignTask), std::end(noDesignTask), kind) != std::end(noDesignTask))
        return;
    fldvalbuf task;
    if (made.library->readClassColumn(made.number, LIBcolTaskClass, task)) {
        str255 text;
        task.getChar(text);
        // A task already present in the new class is kept. The library's preference is written
        // only when the column is empty and the preference itself has text.
        if (text.length() == 0) {
            fldvalbuf preference;
            made.library->readLibraryColumn(CBRprefDesignTask, preference);
            str255 value;
            preference.getChar(value);
            if (value.length()) {
                preference.makeOwnCopy();
                made.library->writeClassColumn(made.number, LIBcolTaskClass, preference);
            }
        }
    }
}

void closeCurrentLibrary(tclassbrowser* b)
{
    tqappfile* library = b->currentLibrary();
    if (!library)
        return;
    if (!APPcloseLibrary(library, true))
        MSGokTextIcon(CBRtxtCloseFailed, MSGiconWarning);
}

void upToLibraries(tclassbrowser* b)
{
    if (!b->classView)
        return;
    // In single-window mode the same window changes back to the library list. Otherwise a window
    // already showing libraries comes to the front, and a new one opens, with this window's view
    // settings, only when there is none.
    if (CBRsingleWindow()) {
        b->classView = 0;
        b->showMode();
        return;
    }
    for (tclassbrowser* other = CBRfirstBrowser(); other; other = other->nextBrowser)
        if (!other->classView) {
            XWNDbringToFront(other->windowObject, 1, 1);
            return;
        }
    const CBRviewSettings settings{b->viewMode, b->paneFlags};
    CBRopenBrowser(nullptr, nullptr, &settings);
}

// Drops entry n of the recent libraries, the later ones moving up.
void removeRecent(int n)
{
    CFGrecentRemove(CFGrecentLibraries, n);
    CBRrebuildLibraryMenus();
}

void openRecent(tclassbrowser* b, int n, const qkey& key)
{
    const CFGrecentList& r = CFGrecentLibraries;
    // The entry number comes from the command number. endCommand lies one past the last entry, so
    // commands 100 up to an end of 104 would allow entries 0 to 3.
    if (n < 0 || n >= r.endCommand - r.firstCommand)
        return;
    str255 path;
    CFGgetText(r.group, r.firstPathKey + n, path, str255("", STRtagOs));
    if (path.isEmpty())
        return;
    // With Shift held the command removes the entry instead of opening it. It returns after the
    // question whatever the answer, so a No does not open the library either.
    if (key.isShift()) {
        str255 question;
        RESloadStringConv(CBRtxtRemoveRecent, question, STRtagInternal);
        if (MSGnoYesIcon(question, MSGiconQuestion))
            removeRecent(n);
        return;
    }
    LIBopenOptions options;
    options.interactive = true;
    options.rememberRecent = true;
    tqappfile* opened = nullptr;
    int error = 0;
    {
        // A library this browser opens is the one its window follows.
        actingScope acting(b);
        error = APPopenLibrary(opened, path, FILEfolder(), options);
    }
    if (!error)
        return;
    // These two results are themselves text numbers and are shown as they are. Other errors are
    // turned into a reason text and put into the general message.
    if (error == CBRtxtAlreadyOpen || error == CBRtxtOpenInTask) {
        MSGokTextIcon(error, MSGiconWarning);
    } else {
        str255 reason;
        ERRgetText(error, nullptr, reason);
        MSGokIcon(CBRtextWithName(CBRtxtOpenFailed, reason), false);
    }
    removeRecent(n);
}

// New and open library (file dialogs), and a copy of the current one under a new name.
void libraryDialog(tclassbrowser* b, int command)
{
    int result = 0;
    {
        actingScope acting(b);
        if (command == CBRcmdNewLibrary)
            result = DLGnewLibrary(true);
        else if (command == CBRcmdOpenLibrary)
            result = DLGopenLibrary(true);
        else if (tqappfile* library = b->currentLibrary())
            result = DLGsaveLibraryAs(*library);
    }
    // Results below 100 are not reported here, so a dialog that ends with such a number closes
    // without a message.
    if (result >= 100)
        showError(result);
}

// The selected classes that can be printed, one after another in one document.
void printSelected(tclassbrowser* b)
{
    std::vector<CLASSREF> printable;
    // Classes that cannot be printed are dropped before printing starts, so the flag for the last
    // class falls on one that really prints. Of four selected classes with three printable, it is
    // true at index 2. A nonzero result ends the loop.
    for (const CLASSREF& cls : b->selectedClasses())
        if (cls.number != CBRsettingsClass && FMTisPrintable(cls))
            printable.push_back(cls);
    FMTsharedPrint* shared = nullptr;
    for (size_t i = 0; i < printable.size(); ++i)
        if (FMTprintClassInto(printable[i], nullptr, true, shared, i + 1 == printable.size()))
            break;
}

// The list goes to design object 0 (see CBRitemsToSend).
void sendToIde(tclassbrowser* b)
{
    void* receiver = BASEfindIdeObject(ideObjectZero);
    if (!receiver)
        return;
    fldvalbuf value;
    value.setList(CBRitemsToSend(b), true, false);
    IDEsendList(receiver, value);
}

// The current library's flag is set after two questions, then the library closes: with the flag
// set it opens only in a task.
void setLibraryFlag(tclassbrowser* b)
{
    tqappfile* library = b->currentLibrary();
    if (!library || isStoreLibrary(library))
        return;
    str255 file;
    library->getFileName(file);
    if (!MSGnoYesIcon(CBRtextWithName(CBRtxtSetFlagQuestion, file), MSGiconQuestion)
        || !MSGnoYesIcon(CBRtextWithName(CBRtxtSetFlagAgain, file), MSGiconQuestion))
        return;
    // The library is closed only after the flag has been set. On an error it stays open and the
    // developer sees the reason. The file name was read beforehand because all three texts use it.
    if (int error = library->setLibraryFlag()) {
        showError(error);
        return;
    }
    MSGokIcon(CBRtextWithName(CBRtxtFlagSet, file), false);
    b->doCommand(CBRcmdCloseLibrary, 0, 0, false);
}

void openLibraryRow(tclassbrowser* b, int32_t first)
{
    if (b->classView || !b->currentLibrary())
        return;
    // A nonzero first comes from the key handler, which has already decided on this window.
    // Without it the single-window setting decides.
    if (CBRsingleWindow() || first) {
        b->classView = 1;
        b->showMode();
        return;
    }
    b->openLibraryWindow();
}

}  // namespace

void CBRsortBy(tclassbrowser* b, int column, bool remember)
{
    // The sign carries the direction and the size the column: -3 means column 3 descending. With
    // remember set, bit 2 (value 4) of sortDirections is switched on, and sorting by +3 switches
    // it off again. Columns outside 1 to CBRcolumnCount change nothing.
    const bool descending = column < 0;
    column = descending ? -column : column;
    if (column < 1 || column > CBRcolumnCount)
        return;
    if (remember) {
        if (descending)
            b->sortDirections |= 1u << (column - 1);
        else
            b->sortDirections &= ~(1u << (column - 1));
    }
    // The direction has been stored by now, so it is kept for later even when there is no filled
    // list to sort yet.
    tbrowserlist* list = b->currentList();
    if (!list || !list->filled() || list->shown().rowCount() == 0)
        return;
    qlist& rows = list->shown();
    const int32_t current = rows.curRow();
    // Rows move during the sort, so the current class is remembered by its number and looked up
    // again afterwards. If it is not found, or is among the hidden classes, the list is left
    // without a current row.
    const int32_t number = current ? CBRcellInt(rows, current, CBRcolNumber) : 0;
    const bool wasSelected = current && rows.getRowFlag(current, 0);
    rows.setCurRow(0);
    CBRsortList(rows, column, descending);
    bool hidden = false;
    if (const int32_t row = number ? list->findClass(number, hidden) : 0; row && !hidden) {
        rows.setCurRow(row);
        rows.setRowFlag(row, wasSelected, 0);
    }
    b->redrawViews();
}

void tclassbrowser::doCommand(int command, int32_t first, int32_t second, bool fromMenu)
{
    (void)second;
    // The serial number is taken before the command runs. A command can close this window and
    // another browser could then be created at the same address; the chain test alone would accept
    // it, while the serial number tells the two apart.
    const uint32_t serial = serialNumber;
    if (const int kind = kindOfNewClassCommand(command)) {
        CBRnewClass(this, kind);
    } else if (command >= CSTcmdKindBase && command <= CSTcmdNamedBase) {
        CSTopenTemplateChooser(this, command);
    } else {
        switch (command) {
        case CBRcmdUp: upToLibraries(this); break;
        case CBRcmdLargeIcons:
        case CBRcmdSmallIcons:
        // The three view commands must be consecutive and in the order of the modes: the second
        // one gives 1 + 1 = 2, small icons. updateViewMenu uses the same arithmetic in reverse for
        // its check marks.
        case CBRcmdDetails: setViewMode(command - CBRcmdLargeIcons + CBRmodeLargeIcons); break;
        case CBRcmdCloseLibrary: closeCurrentLibrary(this); break;
        case CBRcmdWriteChanged:
            if (tqappfile* library = currentLibrary())
                library->saveChangedClasses();
            break;
        case CBRcmdOpenClass: openSelected(this); break;
        case CBRcmdOperation62: openSelectedMethods(this); break;
        case CBRcmdRenameClass: renameSelected(this); break;
        case CBRcmdDuplicateClass: duplicateSelected(this); break;
        case CBRcmdDeleteClasses: deleteSelected(this); break;
        case CBRcmdLockClasses: lockSelected(this); break;
        case CBRcmdNewSubclass: newSubclass(this); break;
        case CBRcmdHierarchy:
            if (const std::vector<CLASSREF> selected = selectedClasses(); selected.size() == 1)
                CTREEshowClass(selected.front());
            break;
        case CBRcmdOpenLibraryRow: openLibraryRow(this, first); break;
        case CBRcmdSaveSettings: saveSettings(); break;
        case CBRcmdNewLibrary:
        case CBRcmdOpenLibrary:
        case CBRcmdSaveCopy: libraryDialog(this, command); break;
        case CBRcmdPrint: printSelected(this); break;
        case CBRcmdProperties: inspect(fromMenu); break;
        case CBRcmdDeploy: sendDeploy(this); break;
        case CBRcmdSendToIde: sendToIde(this); break;
        case CBRcmdSetLibraryFlag: setLibraryFlag(this); break;
        case CBRcmdRebuild: CBRrebuildLibrary(this); break;
        case CBRcmdSingleWindow: CBRsetSingleWindow(!CBRsingleWindow()); break;
        case CBRcmdKinds: CBRopenKindsDialog(currentList(), this); break;
        case CBRcmdToolbar: togglePane(CBRpaneToolbar); break;
        case CBRcmdStatusBar: togglePane(CBRpaneStatusBar); break;
        case CBRcmdMenuBar: togglePane(CBRpaneMenuBar); break;
        case CBRcmdTestOpenClass: testOpenClass(); break;
        case CBRcmdClassOptions:
            if (const CLASSREF cls = selectedClass(); cls.library && isStoreLibrary(cls.library))
                CBRopenClassOptions(cls, this);
            break;
        case CBRcmdComponents: openComponents(this); break;
        case CBRcmdTestClass:
            if (int error = CBRtestClass(CBRopenTestClass()))
                showError(error);
            break;
        default:
            if (command == ACMDide60) {
                // The catalog's line: the program's own command.
                if (qeventqueue* q = EVTmainQueue())
                    q->insertAfterPending(new qcmdevent(ACMDide60));
            } else if (command >= CBRcmdRewriteFirst && command <= CBRcmdRewriteLast) {
                CBRrewriteClasses(this, command);
            } else if (command >= CBRcmdRecentFirst && command <= CBRcmdRecentLast) {
                openRecent(this, command - CBRcmdRecentFirst, qkey::fromModifiers());
            } else if (command >= CBRcmdSortFirst && command <= CBRcmdSortLast) {
                // The order of this array is the order of the sort commands, the first command
                // taking entry 0. A command added to the range needs an entry here. The direction
                // is ascending and is not remembered for the column.
                static constexpr int columns[] = {CBRcolName, CBRcolKindKey, CBRcolCreated,
                                                  CBRcolModified, CBRcolSize, CBRcolDescription};
                CBRsortBy(this, columns[command - CBRcmdSortFirst], false);
            }
            break;
        }
    }
    // The command may have closed this window: only a live browser refreshes its toolbar.
    if (CBRisBrowser(this) && serialNumber == serial)
        updateToolbar();
}

// ---- menu and toolbar states

void tclassbrowser::updateToolbar()
{
    tqappfile* library = currentLibrary();
    const bool libraries = libraries_->rowCount() > 0;
    const bool ideZero = BASEfindIdeObject(ideObjectZero) != nullptr;
    toolbarStates.control1 = classView != 0;
    // View modes 1 to 3 give pictures 7 to 9, so the button follows the mode that setViewMode last
    // stored.
    toolbarStates.control7Picture = 6 + viewMode;
    toolbarStates.control5 = libraries && library && !isStoreLibrary(library);
    toolbarStates.control11 = libraries;
    toolbarStates.control12 = toolbarStates.control5 && ideZero;
    classMenuEnabled = classView != 0;
}

CBRmenuStates tclassbrowser::updateLibraryMenu()
{
    CBRmenuStates s;
    tqappfile* library = currentLibrary();
    const bool any = libraries_->rowCount() > 0;
    const bool notStore = any && library && !isStoreLibrary(library);
    // Naming a line in the map creates it as disabled, unchecked and present, so each line
    // mentioned here gets a definite state, and lines not mentioned have no entry.
    s[CBRcmdSaveCopy].enabled = any;
    s[CBRcmdCloseLibrary].enabled = notStore;
    s[CBRcmdComponents].enabled = notStore;
    s[CBRcmdRebuild].enabled = notStore;
    s[CBRcmdRewriteFirst].enabled = notStore;
    s[CBRcmdSendToIde].enabled = notStore && BASEfindIdeObject(ideObjectZero);
    s[CBRcmdWriteChanged].enabled = library && library->hasChangedClasses();
    if (!APPlibOptionFlag()) {
        s[CBRcmdDeploy].present = false;
    } else {
        str255 mark;
        RESloadStringConv(CBRtxtDeployMark, mark, STRtagInternal);
        s[CBRcmdDeploy].enabled = library && CBRisDeployLibrary(library);
    }
    return s;
}

CBRmenuStates tclassbrowser::updateViewMenu()
{
    CBRmenuStates s;
    const bool any = libraries_->rowCount() > 0;
    for (int mode = CBRmodeLargeIcons; mode <= CBRmodeDetails; ++mode) {
        s[CBRcmdLargeIcons + mode - 1].enabled = true;
        s[CBRcmdLargeIcons + mode - 1].checked = viewMode == mode;
    }
    s[CBRcmdUp].enabled = classView != 0;
    s[CBRcmdOpenLibraryRow].enabled = !classView && any;
    s[CBRmenuSort].enabled = classView != 0;
    s[CBRcmdSingleWindow].enabled = true;
    s[CBRcmdSingleWindow].checked = CBRsingleWindow();
    s[CBRcmdProperties].enabled = classView || any;
    s[CBRcmdKinds].enabled = any;
    s[CBRcmdToolbar] = {true, (paneFlags & CBRpaneToolbar) != 0, true};
    s[CBRcmdStatusBar] = {true, (paneFlags & CBRpaneStatusBar) != 0, true};
    s[CBRcmdMenuBar] = {true, (paneFlags & CBRpaneMenuBar) != 0, true};
    return s;
}

CBRmenuStates tclassbrowser::updateClassMenu()
{
    CBRmenuStates s;
    // In library view the map is returned empty, which differs from a map of disabled lines: no
    // class line has an entry.
    if (!classView)
        return s;
    const CLASSREF cls = selectedClass();
    const bool current = cls.library != nullptr;
    const int kind = current ? kindOfClass(cls) : 0;
    const bool locked = current && isLocked(cls);
    const bool held = current && CBRheldByVersionControl(cls.library, cls.number);
    s[CBRcmdOpenClass].enabled = current && !locked;
    s[CBRcmdOperation62].enabled = current && !locked && !CBRisBasicKind(kind);
    s[CBRcmdOperation67].enabled = current && !CBRisBasicKind(kind) && kind != LIBkindCode;
    s[CBRcmdRenameClass].enabled = current && kind != LIBkindSystemTable && !held;
    s[CBRcmdDuplicateClass].enabled = current && !locked && kind != LIBkindSystemTable;
    s[CBRcmdNewSubclass].enabled = current && !locked && CBRtakesSubclasses(kind);
    s[CBRcmdHierarchy].enabled = s[CBRcmdNewSubclass].enabled;
    bool deletable = false;
    // One class that can be deleted is enough. With three selected and two of them locked the
    // delete and lock lines are enabled, and the walks sort out the rest.
    for (const CLASSREF& c : selectedClasses())
        deletable = deletable || (!isLocked(c) && !CBRheldByVersionControl(c.library, c.number));
    const bool store = isStoreLibrary(currentLibrary());
    s[CBRcmdDeleteClasses].enabled = deletable;
    s[CBRcmdLockClasses].enabled = deletable && !store;
    s[CBRcmdSendToIde].enabled = deletable && !store && BASEfindIdeObject(ideObjectZero);
    s[CBRcmdClassOptions].present = store;
    s[CBRcmdClassOptions].enabled = store && current && !locked && kind != LIBkindSystemTable;
    return s;
}

CBRmenuStates tclassbrowser::newClassMenuStates()
{
    CBRmenuStates s;
    tbrowserlist* list = currentList();
    const uint32_t filter = list ? list->filter() : 0;
    for (const newClassCommand& c : newClassCommands) {
        CBRlineState& line = s[c.command];
        line.enabled = (filter & CBRkindMask(c.kind)) != 0;
    }
    // Set after the loop, so this line is enabled whatever the filter says, even when there is no
    // current list and the filter counts as 0.
    s[CBRcmdNewKind34].enabled = true;
    // Without the component store's setting for every kind, only the common kinds stay; the
    // report line keeps the state of the menu definition.
    // The store's setting decides only under the design option: without it every kind is offered.
    int32_t allKinds = 1;
    if (APPlibOptionFlag())
        CFGget(CBRstoreSettingsGroup, CSTcfgAllKinds, allKinds, 0);
    if (!allKinds) {
        for (int command : {1172, 1175, 1176, 1177, 1178, 1179, 1183, 1184, 1185})
            s[command].present = false;
        // The entry is erased instead of being marked absent, so the caller finds no state for
        // 1174 at all.
        s.erase(1174);
    }
    return s;
}

CBRmenuStates tclassbrowser::contextMenu(int32_t line, std::string& testText)
{
    CBRmenuStates s;
    testText.clear();
    // In library view the library is that of the clicked line, which need not be the current row.
    // In class view the line is a class and the library is the browser's current one.
    tqappfile* library = classView ? currentLibrary() : libraryOfRow(line);
    const bool store = isStoreLibrary(library);
    const bool ideZero = BASEfindIdeObject(ideObjectZero) != nullptr;
    if (!classView) {
        s[CBRcmdWriteChanged].enabled = library && library->hasChangedClasses();
        s[CBRcmdCloseLibrary].enabled = library && !store;
        s[CBRcmdSetLibraryFlag].enabled = library && !store;
        s[CBRcmdSendToIde].enabled = library && !store && ideZero;
        s[CBRcmdComponents].enabled = library && !store;
        return s;
    }
    tbrowserlist* list = currentList();
    const CLASSREF cls = list ? list->classOfRow(line, false) : CLASSREF{};
    openTestClass() = cls;
    const std::vector<CLASSREF> chosen = selectedClasses();
    const bool single = chosen.size() == 1;
    const int kind = cls.library ? kindOfClass(cls) : 0;
    const bool locked = cls.library && isLocked(cls);
    const bool held = cls.library && CBRheldByVersionControl(cls.library, cls.number);
    // The reference stays valid while further lines are added, because a std::map does not move
    // its elements on insertion.
    CBRlineState& test = s[CBRcmdTestOpenClass];
    if (single && cls.library) {
        if (const int text = CBRtestText(cls)) {
            testText = afterTilde(text);
            test.enabled = true;
            s[CBRcmdTestClass].enabled = true;  // line 1250 becomes command 1252
        } else if (kind != LIBkindSchema) {
            // The text number is the base plus the kind, so kind 3 uses CBRtxtTestLineBase + 3;
            // the remote form has a text of its own. A kind whose text is empty leaves the line
            // disabled.
            testText = afterTilde(kind == LIBkindRemoteForm ? CBRtxtTestRemoteForm : CBRtxtTestLineBase + kind);
            test.enabled = !testText.empty();
        }
    }
    s[CBRcmdOpenClass].enabled = single && !locked;
    // With several classes selected the lock of the clicked one does not count, since the commands
    // look at each class in turn. With a single class its own state decides. The delete and send
    // lines below follow the same rule.
    s[CBRcmdProperties].enabled = chosen.size() > 1 || !locked;
    s[CBRcmdOperation62].enabled = single && !locked && !CBRisBasicKind(kind);
    s[CBRcmdOperation67].enabled = single && !CBRisBasicKind(kind) && kind != LIBkindCode;
    s[CBRcmdRenameClass].enabled = single && !locked && kind != LIBkindSystemTable && !held;
    s[CBRcmdDuplicateClass].enabled = single && !locked && kind != LIBkindSystemTable;
    s[CBRcmdDeleteClasses].enabled = chosen.size() > 1 || (!locked && !held);
    s[CBRcmdLockClasses].enabled = s[CBRcmdDeleteClasses].enabled && !store;
    s[CBRcmdSendToIde].enabled = ideZero && !store && (chosen.size() > 1 || !locked);
    s[CBRcmdNewSubclass].enabled = single && !locked && CBRtakesSubclasses(kind);
    s[CBRcmdHierarchy].enabled = single && CBRtakesSubclasses(kind);
    s[CBRcmdClassOptions].present = store;
    s[CBRcmdClassOptions].enabled = store && single && !locked && kind != LIBkindSystemTable;
    return s;
}

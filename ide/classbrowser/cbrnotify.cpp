// The class browser's notifications. See cbrnotify.h.
#include "ide/classbrowser/cbrnotify.h"
#include "ide/classbrowser/cbrkindsdialog.h"
#include "ide/classbrowser/classoptions.h"
#include "ide/classbrowser/inherittree.h"

#include "calc/valueref.h"
#include "core/config.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/classeditors.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/idenums.h"
#include "ide/classinterface/ifmwindow.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/search/findwindow.h"
#include "ide/classbrowser/libpasswordeditor.h"
#include "ide/classbrowser/recentclasses.h"
#include "library/idetable.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "notation/services.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int ideObjectTask = 9;
constexpr int ideObjectDeploy = 8;
constexpr int32_t catalogWindowId = 60;
// The broadcast on which the catalog fills its lists again.
constexpr int catalogRefresh = 35;

// The pointer is tested first and APPlibIsOpen second, so the library's own isOpen() is called
// only on a library that is still among the open ones.
bool isOpen(const CLASSREF& cls) { return cls.library && APPlibIsOpen(cls.library) && cls.library->isOpen(); }

// Gives 0 when the library is not open, which callers and isDeployReport treat as no known kind.
// The settings class is recognised by its number alone, before the library is looked at, so it has
// a kind even when the library is closed.
int kindOf(const CLASSREF& cls)
{
    if (cls.number == CBRsettingsClass)
        return LIBkindSystemTable;
    return isOpen(cls) ? cls.library->getClassKind(cls.number) : 0;
}

// Gate for the class events to the deploy object: both the kind and the library must match, so a
// kind of 0 never passes.
bool isDeployReport(const CLASSREF& cls, int kind)
{
    return kind == LIBkindReport && CBRisDeployLibrary(cls.library);
}

// Sends the event with a single parameter, an item reference to the class. A class whose library
// is not open sends nothing, so an event about a class must go out while its library can still be
// read.
void sendClass(const char* event, const CLASSREF& cls, int kind, int receiver)
{
    if (!isOpen(cls))
        return;
    RECREF ctx;
    ctx.init(cls.library);
    fldvalbuf parameter;
    parameter.setItemRef(APPFMTnewClassItem(ctx, cls.library, cls.number, kind, nullptr, 0), true);
    BASEsendIdeEvent(event, nullptr, nullptr, nullptr, &parameter, nullptr, nullptr, nullptr, receiver);
}

// Needs a non-null library but not an open one, because it reads only the internal name. That lets
// CBRlibraryOpenedClosed use it for a library that is closing.
void sendName(const char* event, libfile* library, int receiver, fldval* second = nullptr)
{
    fldvalbuf name;
    name.setChar(library->internalName, 0);
    BASEsendIdeEvent(event, nullptr, nullptr, nullptr, &name, second, nullptr, nullptr, receiver);
}

// ---- what each browser does

bool showsList(tclassbrowser* b, tbrowserlist* list) { return b->classView && b->currentList() == list; }

void CBRrowAdded(tclassbrowser* b, const CLASSREF& cls)
{
    int32_t libraryRow = 0;
    tbrowserlist* list = b->findLibrary(cls.library, libraryRow);
    // A list that was never filled is left alone; adding one row to it would make it look like a
    // list that holds just that class.
    if (!list || !list->filled())
        return;
    bool hidden = false;
    if (!list->addClass(cls, &hidden) || !showsList(b, list))
        return;
    // Counts are brought up to date for a hidden row too, while the views are redrawn only for a
    // visible one. In a batch both the counts and the selection are held back, and outside a batch
    // only the acting browser moves its selection to the new row.
    if (!b->batch)
        b->showCounts();
    if (!hidden)
        b->redrawViews();
    if (b == CBRactingBrowser() && !b->batch && !hidden)
        b->selectLastRow(list);
}

// The row of a class in a browser's list of its library; list null when there is none.
int32_t rowOf(tclassbrowser* b, const CLASSREF& cls, tbrowserlist*& list, bool& hidden)
{
    // Row 0 means not found, and list is then set to null as well, so callers need test only the
    // list. The row number counts within the hidden or the shown rows, as the hidden flag tells.
    int32_t libraryRow = 0;
    list = b->findLibrary(cls.library, libraryRow);
    const int32_t row = list ? list->findClass(cls.number, hidden) : 0;
    if (!row)
        list = nullptr;
    return row;
}

// The row's columns read again from the class table.
void CBRrowChanged(tclassbrowser* b, const CLASSREF& cls, bool evenIfBusy)
{
    // Callers pass evenIfBusy when the browser's own command will not bring the row up to date, as
    // for a new superclass or a written date column.
    if (!evenIfBusy && (b->busy || b == CBRactingBrowser()))
        return;
    tbrowserlist* list = nullptr;
    bool hidden = false;
    const int32_t row = rowOf(b, cls, list, hidden);
    if (!list)
        return;
    // The row number is valid only in the table that hidden selects; in the other table the same
    // number would be a different class.
    list->refreshRow(hidden ? list->hidden() : list->shown(), row);
    if (!hidden && showsList(b, list))
        b->redrawViews();
}

// Puts a state of 0 to 7 into the class's icon cell: callers here use 0 for none, 1 for locked and
// 2 for checked out. Unlike CBRrowChanged it also reaches the busy and the acting browser.
void CBRrowStateChanged(tclassbrowser* b, const CLASSREF& cls, int state)
{
    tbrowserlist* list = nullptr;
    bool hidden = false;
    const int32_t row = rowOf(b, cls, list, hidden);
    if (!list)
        return;
    qlist& rows = hidden ? list->hidden() : list->shown();
    const int32_t word = CBRcellInt(rows, row, CBRcolIcon);
    // The state sits in bits 16 to 18 and the other bits of the word are kept. With state 2 a word
    // of 0x10005 is first masked to 0x00005, then becomes 0x20005.
    CBRsetCellInt(rows, row, CBRcolIcon, (word & ~0x70000) | ((state & 7) << 16));
    if (!hidden && showsList(b, list))
        b->redrawViews();
}

// Removes the row by class number, so the class itself need no longer exist in the library. The
// current row is read before the deletion, because the later adjustment compares the old numbers.
void CBRrowDeleted(tclassbrowser* b, const CLASSREF& cls)
{
    tbrowserlist* list = nullptr;
    bool hidden = false;
    const int32_t row = rowOf(b, cls, list, hidden);
    if (!list)
        return;
    qlist& rows = hidden ? list->hidden() : list->shown();
    const int32_t current = rows.curRow();
    // When the last row is both current and deleted, the selection moves up first: with 5 rows and
    // row 5 current it goes to 4. A current row further up keeps its number, and so comes to stand
    // on the class that followed.
    if (!hidden && current == row && row == rows.rowCount())
        rows.setCurRow(row - 1);
    rows.deleteRow(row);
    // Rows below the deleted one move up by one, so the selection follows its class: current row 4
    // becomes 3 when row 2 goes.
    if (!hidden && current > row)
        rows.setCurRow(current - 1);
    if (showsList(b, list)) {
        b->showCounts();
        if (!hidden)
            b->redrawViews();
    }
}


// The next browser is read before the step runs, because a step may close the browser it is given,
// as browserLibraryClosed does.
template <class Step>
void eachBrowser(Step step)
{
    for (tclassbrowser* b = CBRfirstBrowser(); b;) {
        tclassbrowser* next = b->nextBrowser;
        step(b);
        b = next;
    }
}

}  // namespace

void CBRrefreshCatalog(int kind)
{
    if (kind != LIBkindFile && kind != LIBkindSchema && kind != LIBkindQuery)
        return;
    // The catalog is optional: without a window, or with one that is closed or has no root field,
    // there is nothing to refresh.
    if (xwnd* catalog = XWNDfindById(catalogWindowId); catalog && !catalog->closed && catalog->rootField)
        catalog->rootField->broadcast(catalogRefresh, 0, 0);
}

void CBRsendClassEvent(const char* event, const CLASSREF& cls, int hookKind, int kind)
{
    // The web-services hook hears of libraries from the library layer; class hook calls are the
    // hook's own when it is there.
    (void)hookKind;
    // A kind of 0 is read from the library now. Callers that already know the kind pass it, which
    // matters for a deleted class, whose kind may no longer be readable.
    sendClass(event, cls, kind ? kind : kindOf(cls), ideObjectTask);
}

// The rows are added before any event goes out, so code that handles "$v4_newclass" finds the
// browsers already showing the class.
void CBRclassCreated(const CLASSREF& cls, int code)
{
    FARclassChanged(cls.library, cls.number, false);
    const int kind = kindOf(cls);
    CBRrefreshCatalog(kind);
    WNDinheritClassChanged(cls);
    eachBrowser([&](tclassbrowser* b) { CBRrowAdded(b, cls); });
    if (code == CBRcreatedByDuplicate && isDeployReport(cls, kind))
        sendClass("$eb_reportduplicate", cls, kind, ideObjectDeploy);
    CBRsendClassEvent("$v4_newclass", cls, 0, kind);
    // Comes last because CBRclassCheckedOut marks an existing row and sends its own event, which
    // should follow "$v4_newclass". The flag is written to the library first, added to the flags
    // the class already has.
    if (isOpen(cls) && CBRheldByVersionControl(cls.library, cls.number)) {
        cls.library->setClassFlags(cls.number, cls.library->getClassFlags(cls.number) | CBRclassFlagCheckedOut);
        CBRclassCheckedOut(cls, true);
    }
}

// The class keeps its number through a rename, so windows and rows are found by number and then
// read the new name; the library must already hold it.
void CBRclassRenamed(const CLASSREF& cls)
{
    FARclassChanged(cls.library, cls.number, false);
    const int kind = kindOf(cls);
    IFMretitleForClass(cls);
    WNDinheritClassRenamed(cls);
    CLASSMENU::update(LIBclassMenuRename, cls.library, cls.number);
    CBRrefreshCatalog(kind);
    eachBrowser([&](tclassbrowser* b) { CBRrowChanged(b, cls, false); });
    if (isDeployReport(cls, kind))
        sendClass("$eb_reportrenamed", cls, kind, ideObjectDeploy);
    CBRsendClassEvent("$v4_renameclass", cls, kind == LIBkindRemoteTask || kind == LIBkindSchema ? 9 : 0, kind);
}

void CBRclassInfoChanged(const CLASSREF& cls)
{
    const int kind = kindOf(cls);
    eachBrowser([&](tclassbrowser* b) { CBRrowChanged(b, cls, false); });
    CBRsendClassEvent("$v4_infochange", cls, kind == LIBkindRemoteTask ? 1 : 0, kind);
}

// Rows are refreshed with evenIfBusy set, so the browser that made the change shows the new
// superclass as well.
void CBRsuperclassChanged(const CLASSREF& cls)
{
    const int kind = kindOf(cls);
    WNDinheritClassChanged(cls);
    eachBrowser([&](tclassbrowser* b) {
        CBRrowChanged(b, cls, true);
        PRPpropertyChanged(CBRpropSuperclass, false);
    });
    CBRsendClassEvent("$v4_infochange", cls, 1, kind);
    if (isDeployReport(cls, kind))
        sendClass("$eb_reportsuperchange", cls, kind, ideObjectDeploy);
}

// Windows on the class are closed before its rows go. A caller that has already removed the class
// from the library passes the kind, as CBRclassAction does, or the catalog refresh and the deploy
// event would depend on a kind that can no longer be read.
void CBRclassDeleted(const CLASSREF& cls, int kind)
{
    FARclassChanged(cls.library, cls.number, true);
    IFMcloseForClass(cls);
    WNDinheritClassDeleted(cls);
    CLASSMENU::update(LIBclassMenuDropClass, cls.library, cls.number);
    if (!kind)
        kind = kindOf(cls);
    CBRrefreshCatalog(kind);
    eachBrowser([&](tclassbrowser* b) { CBRrowDeleted(b, cls); });
    if (isDeployReport(cls, kind))
        sendClass("$eb_reportdeleted", cls, kind, ideObjectDeploy);
    CBRsendClassEvent("$v4_deleteclass", cls, kind == LIBkindRemoteTask ? 2 : 0, kind);
}

void CBRclassColumnChanged(const CLASSREF& cls, int column, bool quiet)
{
    // Writes to other columns end here, with neither a refresh nor an event.
    if (column != LIBcolCreated && column != LIBcolChanged && column != LIBcolRecordSize &&
        column != LIBcolAnnounced)
        return;
    // Every browser that has the row, shown or hidden, takes the column: a busy one as well,
    // since its own command does not rewrite these columns.
    eachBrowser([&](tclassbrowser* b) { CBRrowChanged(b, cls, true); });
    if (!quiet)
        CBRsendClassEvent("$v4_infochange", cls, 0);
}

void CBRclassLocked(const CLASSREF& cls)
{
    CBRrefreshCatalog(kindOf(cls));
    eachBrowser([&](tclassbrowser* b) { CBRrowStateChanged(b, cls, 1); });
    CBRsendClassEvent("$v4_classlocked", cls, 0);
}

// Checking in clears the state to 0 and sends the same event as checking out.
void CBRclassCheckedOut(const CLASSREF& cls, bool on)
{
    eachBrowser([&](tclassbrowser* b) { CBRrowStateChanged(b, cls, on ? 2 : 0); });
    CBRsendClassEvent("$v4_checkedout", cls, 0);
}

// Call it after the library has taken its new name: the event carries the library's present
// internal name first and oldName second.
void CBRlibraryRenamed(tqappfile* library, const strxxx& oldName)
{
    FARlibraryRenamed(library);
    IFMrefreshForLibrary(library);
    eachBrowser([&](tclassbrowser* b) { b->renameLibrary(library); });
    fldvalbuf old;
    old.setChar(oldName, 0);
    RECREF ctx;
    ctx.init(library);
    fldvalbuf item;
    item.setChar(library->internalName, 0);
    BASEsendIdeEvent("$v4_internalLibNameChanged", nullptr, nullptr, nullptr, &item, &old, nullptr, nullptr,
                     ideObjectTask);
}

// For the browsers, a library that gains an owning task counts as closed and one that loses its
// owner counts as opened, although the file itself is not opened or closed here.
void CBRlibraryOwnerChanged(tqappfile* library)
{
    const int code = library->owningTask ? CBRlibraryClosed : CBRlibraryOpened;
    CBRlibraryBroadcast(*library, code);
}

void CBRlibraryOpenedClosed(int code, libfile* library, bool onlyIfOpen, bool openedByIde)
{
    // A closing library is already out of the list of open ones, so its caller passes onlyIfOpen
    // as false; with true its events would be dropped here.
    if (!library || (onlyIfOpen && !APPlibIsOpen(library)))
        return;
    auto* lib = static_cast<tqappfile*>(library);
    const bool deploy = library->isOpen() && CBRisDeployLibrary(lib);
    if (code == CBRlibraryClosed) {
        if (deploy)
            sendName("$eb_closelibrary", library, ideObjectDeploy);
        sendName("$v4_closelibrary", library, ideObjectTask);
    } else if (code == CBRlibraryOpened) {
        if (deploy)
            sendName("$eb_openlibrary", library, ideObjectDeploy);
        // A library owned by a task is not announced to the IDE object; an unowned one is, with 1
        // or 0 as second parameter for whether the IDE opened it.
        if (!library->owningTask) {
            fldvalbuf flag;
            flag.setLong(openedByIde ? 1 : 0);
            sendName("$v4_openlibrary", library, ideObjectTask, &flag);
        }
    }
}

void CBRrebuildLibraryMenus() { eachBrowser([](tclassbrowser* b) { b->updateToolbar(); }); }

void CBRrefreshToolbars() { eachBrowser([](tclassbrowser* b) { b->updateToolbar(); }); }

namespace {

// A library closed, as one browser sees it.
void browserLibraryClosed(tclassbrowser* b, libfile& library)
{
    int32_t row = 0;
    if (!b->findLibrary(&library, row))
        return;
    // Taken before refreshLibraries, which renumbers the rows and would make the comparison
    // meaningless.
    const bool shown = b->classView && b->libraryList().curRow() == row;
    const void* keep = nullptr;
    const int32_t current = b->libraryList().curRow();
    // When the closing library is the current one, its neighbour takes over: the row below, or the
    // row above if there is none. Closing row 3 of 3 selects row 2. The choice is kept as a
    // library pointer, not a row, so it survives the renumbering.
    if (current == row)
        keep = b->libraryOfRow(row + 1) ? static_cast<void*>(b->libraryOfRow(row + 1))
                                        : static_cast<void*>(b->libraryOfRow(row - 1));
    else
        keep = b->libraryOfRow(current);
    b->refreshLibraries(keep);
    if (shown) {
        // With separate windows, a browser showing the closed library's classes is closed too, and
        // b must not be used after that. In single-window mode it goes back to the library view
        // instead.
        if (!CBRsingleWindow()) {
            FLDcloseWindow(b, true, 0);
            return;
        }
        b->classView = 0;
        b->showMode();
    } else if (!b->classView) {
        b->showMode();
    }
    b->updateToolbar();
}

void browserLibraryOpened(tclassbrowser* b, libfile& library)
{
    // With separate windows, an acting browser that shows classes stays on its library, and the
    // new library gets a browser of its own with the same rectangle, view mode and panes.
    if (b == CBRactingBrowser() && b->classView && !CBRsingleWindow()) {
        qrect r;
        XWNDgetWindowRect(b->windowObject, r);
        const CBRviewSettings settings{b->viewMode, b->paneFlags};
        CBRopenBrowser(static_cast<tqappfile*>(&library), &r, &settings);
        b->updateToolbar();
        return;
    }
    // The acting browser moves to the library just opened; the others keep the one they had.
    const void* keep = b == CBRactingBrowser() ? static_cast<const void*>(&library) : b->currentLibrary();
    b->refreshLibraries(keep);
    b->showMode();
    b->updateToolbar();
}

}  // namespace

// On closing, events and dialogs come before the browsers, which may close their windows; on
// opening, the browsers are updated first and the events follow.
void CBRlibraryBroadcast(libfile& library, int code)
{
    WNDinheritLibraryBroadcast(library, code);
    if (code == CBRlibraryClosed) {
        // This is where the library code tells of a closing library, already out of the list of
        // open ones: the events go out here, once.
        CBRlibraryOpenedClosed(code, &library, false, false);
        LIBPWDlibraryClosed(library);
        CBRkindsDialogLibraryClosed(&library);
        CBRclassOptionsLibraryClosed(&library);
        eachBrowser([&](tclassbrowser* b) { browserLibraryClosed(b, library); });
    } else if (code == CBRlibraryOpened) {
        eachBrowser([&](tclassbrowser* b) { browserLibraryOpened(b, library); });
        // Sent once here rather than once more per browser: the IDE hears of each opening once.
        CBRlibraryOpenedClosed(code, &library, true, BASEisIdeTask(library.owningTask));
    }
}

void CBRrefreshLibrary(tqappfile* library)
{
    eachBrowser([&](tclassbrowser* b) {
        int32_t row = 0;
        tbrowserlist* list = b->findLibrary(library, row);
        // Lists not yet filled are skipped, since they have no old rows to replace.
        if (!list || !list->filled())
            return;
        list->fill();
        if (showsList(b, list)) {
            b->showCounts();
            b->redrawViews();
        }
    });
}

void CBRlibraryColumnChanged(tqappfile& library, int32_t number, int column)
{
    // Passes quiet, so a column written by the library layer updates the rows but sends no
    // "$v4_infochange".
    CBRclassColumnChanged(CLASSREF{&library, number}, column, true);
}

// Does the action first and tells the browsers only when it succeeded; an error is returned with
// nothing announced. A run action returns at once and leaves madeLibrary and made untouched.
int CBRclassAction(int action, tqappfile* library, int32_t number, const strxxx* text, int kind, bool flag,
                   tqappfile*& madeLibrary, int32_t& made)
{
    const CLASSREF cls{library, number};
    // The run actions reach here only for a class of a kind they serve.
    if (NOTrunActionOf(action, kindOf(cls)))
        return EDITREQrunClass(cls);
    // The kind must be read before the deletion, as the class is gone by the time CBRclassDeleted
    // needs it.
    const int oldKind = action == NOTactionDelete ? kindOf(cls) : 0;
    const int error = NOTplainClassAction(action, library, number, text, kind, flag, madeLibrary, made);
    if (error)
        return error;
    // A null madeLibrary means the new class is in the library the action was given.
    const CLASSREF madeClass{madeLibrary ? madeLibrary : library, made};
    switch (action) {
    case NOTactionRename: CBRclassRenamed(cls); break;
    case NOTactionDescribe: CBRclassInfoChanged(cls); break;
    case NOTactionHide: CBRclassLocked(cls); break;
    case NOTactionDelete: CBRclassDeleted(cls, oldKind); break;
    case NOTactionDuplicate: CBRclassCreated(madeClass, CBRcreatedByDuplicate); break;
    // The creation is announced first so that the row exists when CBRsuperclassChanged refreshes
    // it.
    case NOTactionMakeSubclass:
        CBRclassCreated(madeClass, action);
        CBRsuperclassChanged(madeClass);
        break;
    default:
        // Other actions count as a creation only when numbered above NOTactionCreate and a class
        // was made; the action number then serves as the creation code. Anything else is announced
        // to nobody.
        if (action > NOTactionCreate && made)
            CBRclassCreated(madeClass, action);
        break;
    }
    return 0;
}

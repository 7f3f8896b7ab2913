// Opening classes in their editors: see classeditors.h.
#include "ide/classbrowser/classeditors.h"
#include "ide/classbrowser/classeditor.h"
#include "ide/classbrowser/searcheditor.h"
#include "ide/classbrowser/sqlclasseditors.h"

#include <vector>

#include "core/errors.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "core/ticks.h"
#include "ide/components/libmanager.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/icons/iconeditor.h"
#include "ide/idenums.h"
#include "ide/tablewindows/fonttablewindow.h"
#include "ide/menueditors/menueditor.h"
#include "ide/menueditors/tooleditor.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/classbrowser/recentclasses.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/systables.h"
#include "exec/tasks.h"
#include "menus/menuinst.h"
#include "menus/toolinst.h"
#include "library/instance.h"
#include "platform/xwnd.h"
#include "print/printapi.h"
#include "print/repdesignwin.h"
#include "print/reportrun.h"
#include "ide/styleeditor/styleeditor.h"
#include "windows/messageboxes.h"
#include "windows/windesign.h"
#include "windows/windesignedit.h"
#include "windows/windesignsel.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

constexpr int errClassGone = 230;
constexpr int firstShownError = 100;

// The editors of the system tables, by table kind.
constexpr int32_t editorWindowFonts = 630, editorReportFonts = 631, editorDateFormats = 660,
                  editorNumberFormats = 661, editorBooleanFormats = 662, editorTextFormats = 663,
                  editorMasks = 664, editorComponents = 6005, editorStyles = 6007;

struct tableEditor {
    int tableKind;
    int32_t editor;
};
constexpr tableEditor tableEditors[] = {
    {1, editorWindowFonts},   {2, editorWindowFonts},   {3, editorWindowFonts},    {23, editorWindowFonts},
    {25, editorWindowFonts},  {4, editorReportFonts},   {5, editorReportFonts},    {6, editorReportFonts},
    {24, editorReportFonts},  {26, editorReportFonts},  {9, editorMasks},          {10, editorTextFormats},
    {11, editorDateFormats},  {12, editorBooleanFormats}, {18, editorNumberFormats}, {17, editorComponents},
    {21, editorStyles},
};
constexpr int tableIcons = 22, tableDebug = 16, tableEditions = 20;

// Message n with the class's name at its "$".
void showWithName(int text, const CLASSREF& cls)
{
    str255 message, name;
    RESloadStringConv(text, message, STRtagInternal);
    cls.library->getClassName(cls.number, name);
    name.convertCharset(STRtagInternal);
    message.insertstr(name);
    MSGokIcon(message, true);
}

// A system table opens its table's editor; a table without one says so.
int openSystemTable(const CLASSREF& cls, int32_t argument)
{
    str255 name;
    cls.library->getClassName(cls.number, name);
    const int tableKind = LIBsystemTableKind(name);
    if (tableKind == tableIcons)
    {
        if (ICEopenLibraryIcons(*cls.library) != 0)
            SYSbeep();
        return 0;
    }
    if (tableKind == tableDebug || tableKind == tableEditions) {
        showWithName(EDITREQtextOwnRecords, cls);
        return 0;
    }
    for (const tableEditor& t : tableEditors)
        if (t.tableKind == tableKind)
            return EDITREQ{t.editor, cls, argument}.run();
    const bool named = name.length() > 0 && name.chars()[0] == '#';
    showWithName(named ? EDITREQtextNoTableEditor : EDITREQtextNoSystemTable, cls);
    return 0;
}

// The format tables' editors are the library layer's to find; without one the request beeps.
int openFormatTable(tqappfile& library, int32_t editor)
{
    if (!LIBserviceTable().openTableEditor) {
        SYSbeep();
        return 0;
    }
    return editor == editorDateFormats ? FMTopenDateFormatEditor(library)
                                       : FMTopenFormatEditor(library, int(editor - editorDateFormats));
}

// A window instance of the class as a method opens it without parameters.
int openTestWindow(const CLASSREF& cls)
{
    CLASSREF ref = cls;
    fldwininst* opened = nullptr;
    const int error = WINSTopen(nullptr, WINSTcommandOpen, ref, str255(), WINSTposition{}, nullptr, INSTnoParameters, opened);
    return error == 1 ? 0 : error;  // 1: a maximise the window could not honour, still open
}

// The report printed; a request's own print job is the thread's for the printing only.
int printReport(const CLASSREF& cls, PRIjob* job)
{
    PRIsettings& settings = PRIthreadSettings();
    PRIjob* own = settings.job;
    const bool swap = job && job != own;
    if (swap)
        settings.job = job;
    REPrunRequest request;
    request.cls = cls;
    const int error = REPprintReport(request);
    if (swap)
        settings.job = own;
    return error;
}

int openTaskInstance(const CLASSREF& cls)
{
    taskinst* opened = nullptr;
    const int error = TASKopen(cls, nullptr, nullptr, INSTnoParameters, nullptr, opened);
    return error == 1 ? 0 : error;  // 1: its construction failed, which it has made known
}

}  // namespace

int32_t EDITREQeditorOfKind(int kind)
{
    // By kind number: 10 and 12 are the query and table kinds of the class table.
    static constexpr struct {
        int kind;
        int32_t editor;
    } editors[] = {
        {LIBkindFile, EDITREQfileClass}, {LIBkindWindow, EDITREQwindow},     {LIBkindRemoteForm, EDITREQremoteForm},
        {LIBkindReport, EDITREQreport},  {LIBkindSearch, EDITREQsearch},     {LIBkindMenu, EDITREQmenu},
        {LIBkindTask, EDITREQtask},      {LIBkindRemoteTask, EDITREQtask},   {LIBkindCode, EDITREQcode},
        {LIBkindToolbar, EDITREQtoolbar}, {LIBkindSchema, EDITREQschema},    {10, EDITREQquery},
        {LIBkindObject, EDITREQobject},  {12, EDITREQtable},
    };
    for (const auto& e : editors)
        if (e.kind == kind)
            return e.editor;
    return 0;
}

namespace {

// A design window opened shows in the inspector at once, beside it: waiting for its activation
// left the inspector unopened when another window (a method editor opened by the same method)
// took the activation first.
void inspectOpenedDesign(const CLASSREF& cls)
{
    fldwindesign* design = WINSTfindDesignWindow(cls);
    if (!design || !design->frame())
        return;
    FLDMODinspectSelection(design);
    WINSTplaceClearOfInspector(*design);
    // The inspector opened over it: the window opened stays the one in front and active.
    XWNDbringToFront(design->frame(), 1, 0);
}

}  // namespace

int EDITREQ::run() const
{
    int error = 0;
    switch (editor) {
    case EDITREQmethods:
    case EDITREQtask:
    case EDITREQcode:
    case EDITREQquery:
    case EDITREQobject:
        // 1: no editor opened, which the editor has made known itself.
        if (error = MEDopenClass(cls.library, cls.number, nullptr); error == 1)
            error = 0;
        break;
    case EDITREQfileClass: error = FCEopen(cls, nullptr); break;
    case EDITREQsearch: error = SRCHEDopen(cls, argument); break;
    case EDITREQmenu: error = MNUopenEditor(cls, argument); break;
    case EDITREQtoolbar: error = TOOLEDopen(cls, argument); break;
    case EDITREQschema: error = SCHEMAEDopen(cls, argument); break;
    case EDITREQtable: error = QUERYEDopen(cls, argument); break;
    case EDITREQwindow:
        // The store opens beside a window's design: its fields come from there.
        if (error = WINSTopenDesign(cls, argument); error == 0) {
            inspectOpenedDesign(cls);
            if (fldwindesign* design = WINSTfrontDesignWindow())
                CSTopenWindow(design, CSTmaskOfWindowDesign);
        }
        break;
    case EDITREQremoteForm:
        if (error = WINSTopenFormDesign(cls, argument); error == 0)
            inspectOpenedDesign(cls);
        break;
    case EDITREQreport: error = REPopenDesignWindow(cls, argument); break;
    case EDITREQtestWindow: error = openTestWindow(cls); break;
    case EDITREQprintReport: error = printReport(cls, job); break;
    case EDITREQtaskInstance: error = openTaskInstance(cls); break;
    case editorDateFormats:
    case editorNumberFormats:
    case editorBooleanFormats:
    case editorTextFormats:
    case editorMasks: error = openFormatTable(*cls.library, editor); break;
    case editorComponents: error = EXTCOMPopenLibraryWindow(*cls.library); break;
    case editorStyles: error = STYLEopenEditor(cls.library); break;
    case editorWindowFonts:
    case editorReportFonts: error = FONTopenTableWindow(cls.library, editor == editorReportFonts); break;
    default: SYSbeep(); break;
    }
    if (error >= firstShownError)
        ERRreportNoLocation(false, error);
    return error;
}

int EDITREQopenDesign(const CLASSREF& cls, int32_t argument)
{
    if (!CLASSREF::exists(cls))
        return errClassGone;
    if (CLASSREF::isReadOnly(cls))
        return FMTclassError(EDITREQtextReadOnly, cls.library, cls.number);
    const int kind = cls.library->getClassKind(cls.number);
    if (kind == LIBkindSystemTable) {
        const int error = openSystemTable(cls, argument);
        if (error == 0)
            CLASSMENU::update(LIBclassMenuDesign, cls.library, cls.number);
        return error;
    }
    // A report or search class is the one the thread's commands then work with.
    if (kind == LIBkindReport)
        THRVsetReportClass(THRVrecord(), THRVclassRef{cls.library, cls.number});
    else if (kind == LIBkindSearch)
        THRVsetSearchClass(THRVrecord(), THRVclassRef{cls.library, cls.number});
    if (EDITREQ{EDITREQeditorOfKind(kind), cls, argument}.run() == 0)
        CLASSMENU::update(LIBclassMenuDesign, cls.library, cls.number);
    return 0;
}

int EDITREQrunClass(const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return errClassGone;
    switch (cls.library->getClassKind(cls.number)) {
    case LIBkindWindow:
        SVCtell(SVCserviceTable().commands.activateTask, static_cast<void*>(cls.library));
        return EDITREQ{EDITREQtestWindow, cls, 0}.run();
    case LIBkindReport:
        THRVsetReportClass(THRVrecord(), THRVclassRef{cls.library, cls.number});
        return EDITREQ{EDITREQprintReport, cls, 0, PRIthreadSettings().job}.run();
    case LIBkindTask: return EDITREQ{EDITREQtaskInstance, cls, 0}.run();
    case LIBkindSearch: THRVsetSearchClass(THRVrecord(), THRVclassRef{cls.library, cls.number}); return 0;
    case LIBkindMenu: {
        // An instance in the bar already keeps its place and is shown again.
        menuinst* installed = nullptr;
        // 1: its construct refused it, which it has made known.
        MENUINSTinstall(cls, nullptr, MNUbarEnd, true, nullptr, INSTnoParameters, installed);
        return 0;
    }
    case LIBkindToolbar: {
        appinst* cursor = nullptr;
        while (INSTnextInstance(cursor, cls, false))
            if (!(cursor->flags & INSTclosing))
                return 0;
        toolinst* opened = nullptr;
        TOOLopenInstance(cls, nullptr, nullptr, nullptr, nullptr, false, nullptr, true, nullptr, INSTnoParameters,
                         opened);
        return 0;
    }
    default: return 0;
    }
}

int EDITREQopenMethods(const CLASSREF& cls, int32_t argument)
{
    if (!CLASSREF::exists(cls))
        return errClassGone;
    if (CLASSREF::isReadOnly(cls))
        return FMTclassError(EDITREQtextReadOnly, cls.library, cls.number);
    // Search, schema and table classes have no methods of their own.
    const int kind = cls.library->getClassKind(cls.number);
    if (kind == LIBkindSearch || kind == LIBkindSchema || kind == 12)
        return FMTclassError(EDITREQtextNoMethods, cls.library, cls.number);
    if (EDITREQ{EDITREQmethods, cls, argument}.run() == 0)
        CLASSMENU::update(LIBclassMenuMethods, cls.library, cls.number);
    return 0;
}

bool EDITREQclassHasEditor(tqappfile* library, int32_t number)
{
    const CLASSREF cls{library, number};
    if (!library)
        return false;
    return WINSTfindDesignWindow(cls) || REPfindDesignWindow(cls) || FCEfind(cls) || MNUfindEditor(cls) || TOOLEDfind(cls) ||
           classeditor::nextEditor(nullptr, library, number, CLASSEDgroupMethods | CLASSEDgroupDesign);
}

void EDITREQrefreshEditors(tqappfile* library, int32_t number)
{
    const CLASSREF cls{library, number};
    if (!library)
        return;
    // The method, schema and query editors on this class alone: a subclass's editor keeps its own
    // view. Taken first: showing the class again may close an editor.
    std::vector<classeditor*> editors;
    for (classeditor* e = classeditor::nextEditor(nullptr, library, number, CLASSEDgroupMethods | CLASSEDgroupDesign); e;
         e = classeditor::nextEditor(e, library, number, CLASSEDgroupMethods | CLASSEDgroupDesign))
        editors.push_back(e);
    for (classeditor* e : editors)
        e->refresh();
    if (fldwindesign* w = WINSTfindDesignWindow(cls))
        w->broadcast(WINdesignNoteClassChanged, reinterpret_cast<intptr_t>(library), intptr_t(number));
    FCErefreshEditors(library, number);
    if (menueditor* m = MNUfindEditor(cls))
        m->reload();
    if (tooleditor* t = TOOLEDfind(cls))
        t->reload();
}

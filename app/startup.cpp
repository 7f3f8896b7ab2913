// The program's start-up: see startup.h.
#include "app/startup.h"

#include "calc/calcbuf.h"
#include "calc/constants.h"
#include "calc/fieldref.h"
#include "calc/paramlists.h"
#include "calc/services.h"
#include "core/appevent.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/holders.h"
#include "datafile/localefile.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "library/instance.h"
#include "library/libbase.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/hooks.h"
#include "notation/names.h"
#include "os/display.h"
#include "os/input.h"
#include "platform/appinit.h"
#include "platform/corestartup.h"
#include "platform/frame.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/shell.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "sql/resolver.h"
#include "values/services.h"

namespace {

// The application commands: the dispatcher makes and runs them; the shell shows their messages,
// takes the quit request and closes down; the window objects close and redraw.
void registerCommands(SVCcommands& c)
{
    c.make = CMDmake;
    c.makeForLibrary = CMDmakeForLibrary;
    c.run = CMDrun;
    c.messageBox = [](const strxxx& text, int kind, int icon) {
        return APPmessageBox(text, str15("", STRtagOs), kind, icon);
    };
    c.setQuitRequest = [] { APPsetQuitRequest(true); };
    c.closeDown = APPcloseDown;
    c.windowOpen = [](int32_t id) { return XWNDfindById(id) != nullptr; };
    c.redrawAll = XWNDredrawAll;
    c.topWindowField = []() -> fldbasic* {
        xwnd* top = XWNDtopWindow();
        return top && !top->closed ? top->rootField : nullptr;
    };
    c.closeWindowsForQuit = [] {
        if (xwnd* browser = XWNDfindById(60))
            XWNDclose(browser, 0, 0);
        for (int32_t id : {1930, 1940})
            while (xwnd* o = XWNDfindById(id))
                if (!XWNDclose(o, 1, 1))
                    break;
        XWNDfreePending();
        XWNDcloseByCommand(48);
    };
    c.platform = [](qcmdevent& command) {
        switch (command.command) {
        case 43:
            if (APPshell().frame)
                os::msgPost(APPshell().frame, 32768, 0, 0);
            return 0;
        case 47:
        case 48: XWNDcloseByCommand(int(command.command)); return 0;
        default: return 0;
        }
    };
}

void registerWindowObjects(SHELLwindows& w)
{
    w.objectProc = WOBwindowProc;
    w.freeDeferred = [] { return XWNDfreePending() != 0; };
    w.topObject = []() -> void* { return XWNDtopWindow(); };
    w.objectOf = [](os::Win win) -> void* { return WOBobjectOfWindow(win, true); };
    w.isMinimised = [](void* o) { return XWNDisObject(o) && static_cast<xwnd*>(o)->minimised; };
    w.windowOf = [](void* o) { return XWNDisObject(o) ? static_cast<xwnd*>(o)->window : os::Win(0); };
    w.sizeMaximised = XWNDframeSized;
    w.restoredOrMaximised = XWNDframeRestored;
    w.frameFocus = XWNDframeFocus;
    w.redrawAll = XWNDredrawAll;
}

}  // namespace

void APPregisterLayers()
{
    // values: the objects a value holds (lists, record definitions and record buffers from rows,
    // references from calc), the tokens of field references and the catalogue of constants
    // (calc).
    FVALservices values;
    values.lists = LSTvalueListOps();
    values.definitions = LSTvalueDefinitionOps();
    values.buffers = LSTvalueBufferOps();
    values.references = REFholderOps();
    values.refs.packFieldRef = FVALpackFieldRef;
    values.constants = CALCconstantServices();
    FVALsetServices(std::move(values));

    // rows: value references are the column sources of lists (calc).
    ROWservices rows;
    rows.sources = REFlistSourceServices();
    // rows: values kept outside a record's row live in the data file's blocks (datafile).
    rows.file = DMrowFileServices();
    // rows: class-bound and calculated columns are the data manager's (datafile).
    rows.columns = DMcolumnServices();
    ROWsetServices(std::move(rows));

    // calc: names resolve through the SQL layer's resolver; command parameter lists are calc's own,
    // reached through its services by the tokenizer and detokenizer.
    CALCservices calc;
    calc.resolver = DMRcalcResolver();
    calc.paramListTokenizer = TOKparamListTokenizerService();
    calc.paramListShower = TOKparamListShowerService();
    // calc: the value holders of variable groups are the data file layer's record buffers.
    calc.variables.freeHolders = GROUPfreeHolders;
    // calc: variables and columns are read and assigned through the data manager (datafile).
    calc.data = DMcalcDataServices();
    CALCsetServices(std::move(calc));

    // core: the configuration list is a list of rows; the shell (platform) runs the core
    // start-up and shut-down, the periodic timer, the modal pump, the key state, the Ctrl
    // shortcuts and the start-up switches, and sees every application event.
    SVCservices core = SVCserviceTable();
    core.lists = LSTkernelLists();
    core.root.baseInit = [] { return BASEstartup(APPshell(), APPstartup()); };
    core.root.freeManagers = BASEshutDown;
    core.root.periodicTimer = FRMperiodicTimer;
    core.appEvents.shellEvent = APPshellEvent;
    core.shell.modalPump = APPmodalPump;
    core.shell.beep = os::displayBeep;
    core.shell.doubleClickTime = [] { return uint32_t(os::doubleClickTime()); };
    core.shell.isKeyDown = [](int key, bool queued) {
        return ((queued ? os::keyState(key) : os::keyAsyncState(key)) & 0x8000) != 0;
    };
    core.keys.ctrlCharacter = APPctrlCharacter;
    core.keys.ctrlShortcuts = APPctrlShortcuts;
    core.system.embedded = [] { return APPswitchState().embedded; };
    core.system.serverMode = APPserverMode;
    core.system.commandLine = [] { return APPstartup().commandLine; };
    // core: the data manager resets with the system and frees what it keeps in thread records.
    core.root.resetDataManager = DMresetAll;
    core.data.releaseRecord = DMreleaseThreadRecord;
    registerCommands(core.commands);
    core.appEvents.isLiveTopWindow = [](void* w) { return WNDisLiveTopWindow(w) != 0; };
    core.appEvents.isTopWindow = [](void* w) { return w && w == XWNDtopWindow(); };
    core.appEvents.windowEvent = [](qappevent& e, qevent*& result) {
        XWNDhandleEvent(static_cast<xwnd*>(e.window), e, result);
    };
    // core: the locale's localisation data file and the index work of a change of sort order are
    // the data file engine's (datafile).
    core.locale.dataFile = DMlocaleDataFile;
    core.locale.indexes = DMlocaleIndexWork();
    SVCsetServices(std::move(core));

    // platform: the window objects answer the shell's questions about them; the core start-up
    // starts the data manager, and the globals' release stops it. None of the layers above that
    // fill the rest is built yet.
    PLATservices platform = PLATserviceTable();
    registerWindowObjects(platform.windows);
    platform.startup.dataManagerInit = DMstart;
    platform.globals.freeDataGlobals = DMstop;
    PLATsetServices(std::move(platform));

    // sql: none of the layers that fill its services is built yet.

    // library: the kernel's list of open libraries is the library chain; the chain's application
    // events (first library opened, last library closing) run at once through the kernel. The
    // layers above that fill the rest of the library's services are not built yet.
    SVCservices withLibraries = SVCserviceTable();
    withLibraries.library.openLibraries = [] {
        std::vector<void*> out;
        libfile* l = nullptr;
        while (APPlibNext(l, false, nullptr))
            out.push_back(l);
        return out;
    };
    SVCsetServices(std::move(withLibraries));
    // library: its No/Yes questions (No the default, the question icon) and its OK boxes are the
    // kernel's message boxes.
    LIBservices library;
    library.appEvent = [](int code) { APPEVrunNow(code); };
    // library: the instances of a library are counted, asked and closed through the instance list.
    library.instanceCount = [](libfile& lib) { return INSTlibraryInstanceCount(&lib); };
    library.canCloseInstances = [](libfile& lib, void* task, bool force) {
        return INSTcanCloseLibrary(&lib, static_cast<appinst*>(task), force);
    };
    library.closeInstances = [](libfile& lib) { INSTcloseLibrary(&lib, true, false); };
    library.askNoYes = [](const strxxx& text) {
        const auto& box = SVCserviceTable().commands.messageBox;
        return box && box(text, 2, 32);
    };
    library.showError = [](int error) {
        const auto& box = SVCserviceTable().commands.messageBox;
        str255 text;
        ERRgetText(error, nullptr, text);
        if (box)
            box(text, 0, 48);
    };
    // library: the method name index finds notation ids through the notation's name table, and
    // names an id by its text (26000 + id up to its ":").
    library.notationId = [](const strxxx& name) { return NOTfindNameId(name.tag(), name.chars(), name.length()); };
    library.notationName = [](int id, strxxx& out) {
        RESloadString(26000 + id, out);
        if (int colon = out.pos(':', STRtagNeutral))
            out.setLength(colon - 1);
    };
    LIBsetServices(std::move(library));

    // notation: values hold notation items (stored as their token groups), and calculations
    // reach items, their tokens and their text through the item base. The path parser, the root
    // item and the items that stand for variables are not built yet; their members stay empty.
    FVALservices valuesWithItems = FVALserviceTable();
    valuesWithItems.items = NOTvalueItemOps();
    FVALsetServices(std::move(valuesWithItems));
    CALCservices calcWithNotation = CALCserviceTable();
    calcWithNotation.notation = NOTcalcNotationServices();
    CALCsetServices(std::move(calcWithNotation));
}

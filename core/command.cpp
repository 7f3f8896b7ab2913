// Application commands and the command dispatcher: see command.h.
#include "core/command.h"

#include <cstdio>
#include <string>

#include "core/config.h"
#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/rootapp.h"
#include "core/runtime.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/ticks.h"
#include "os/quitsignal.h"

namespace {

const SVCcommands& owners() { return SVCserviceTable().commands; }

constexpr int iconExclamation = 48, iconInformation = 64, iconQuestion = 32;

// Uses the first outlet there is: the message box, the window layer's message, then stderr. Only
// the box shows the icon. For stderr the text is copied into a str255 to get a C string in the OS
// set.
void showText(const strxxx& text, int icon)
{
    const SVCcommands& s = owners();
    if (s.messageBox) {
        s.messageBox(text, 0, icon);
        return;
    }
    if (const auto& show = SVCwindowServices().showMessage) {
        show(text);
        return;
    }
    str255 copy(text);
    std::fprintf(stderr, "zarvo: %s\n", copy.cstring(STRtagOs));
}

void showError(int error)
{
    str255 text;
    ERRgetText(error, nullptr, text);
    showText(text, iconExclamation);
}

void showNumberedText(int number, int icon)
{
    str255 text;
    RESloadString(number, text);
    showText(text, icon);
}

// A No/Yes question (No the default): true for Yes.
bool askNoYes(int textNumber)
{
    str255 text;
    RESloadString(textNumber, text);
    return SVCask(owners().messageBox, false, text, 2, iconQuestion);
}

// An owner that was not installed answers 0, which run takes as success: the command does nothing,
// with no beep and no message.
int ask(const std::function<int(qcmdevent&)>& owner, qcmdevent& c) { return owner ? owner(c) : 0; }

bool inRange(int32_t id, int32_t low, int32_t high) { return id >= low && id <= high; }

// Shared by ownWork and CMDstate, so the commands refused while no debugger is active are also the
// ones shown as unavailable.
bool isDebuggerCommand(int32_t id) { return inRange(id, ACMDdebuggerFirst, ACMDdebuggerLast) || id == ACMDdebugger1913; }

// The application mode that a mode command selects.
int modeOf(int32_t id) { return id == ACMDmode1 ? 1 : id == ACMDrunMode ? 2 : 4; }

// The edit command message to the focused field and, when it does not take it, to its window field.
void editCommand(uintptr_t kind, intptr_t command)
{
    const SVCcommands& s = owners();
    fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr);
    if (!focus || !s.askField)
        return;
    // An answer of 0 means the field did not take the command. The window field is asked only
    // then, and not when it is the focused field itself, which would get the same command twice.
    if (s.askField(focus, FLDmEditCommand, kind, command) == 0)
        if (fldbasic* window = SVCask(s.windowFieldOf, (fldbasic*)nullptr, focus); window && window != focus)
            s.askField(window, FLDmEditCommand, kind, command);
}

// ---- commands with work of their own

int closeLibraries(qcmdevent& c)
{
    const SVCcommands& s = owners();
    CMDactivateTask(c);
    // A given library is closed alone; without one, all are. A refusal becomes an error code for
    // run to report.
    bool closed = c.library ? SVCask(s.closeLibrary, true, c.library, false) : SVCask(s.closeAll, true, false, false);
    return closed ? 0 : CMDerrCloseFailed;
}

// 25 libraries, 26 data files, 27 each by its type in column 2; one message per file that fails.
int openFiles(qcmdevent& c)
{
    const SVClists& lists = SVCserviceTable().lists;
    const SVCcommands& s = owners();
    void* list = c.data;
    // The list is taken out of the event before any work, since it is destroyed at the end and the
    // event must not keep a pointer to it.
    c.data = nullptr;
    if (!list || !lists.rowCount || !lists.getText)
        return 0;
    str255 libraryType, dataType;
    RESloadString(CMDtextLibraryType, libraryType);
    RESloadString(CMDtextDataFileType, dataType);
    int32_t rows = lists.rowCount(list);
    for (int32_t row = 1; row <= rows; ++row) {
        str255 name, type;
        lists.getText(list, row, 1, name);
        lists.getText(list, row, 2, type);
        bool byType = c.command == ACMDopenFilesByType;
        // For the by-type command the row's type decides. A type that matches neither text opens
        // nothing and leaves error at 0, so the row is passed over without a message.
        bool asLibrary = c.command == ACMDopenLibraries || (byType && type.compare(libraryType, true) == 0);
        bool asData = c.command == ACMDopenDataFiles || (byType && type.compare(dataType, true) == 0);
        int error = 0;
        void* library = nullptr;
        if (asLibrary) {
            error = SVCask(s.openLibrary, 0, name, true, library);
            // Only the by-type command activates the task of the library it has just opened;
            // opening libraries directly leaves that alone.
            if (!error && byType)
                SVCtell(s.activateTask, library);
        } else if (asData) {
            error = SVCask(s.openDataFile, 0, name);
        }
        // Codes up to 99 and the not-converted code stay quiet here. The loop goes on after a
        // failure, and openFiles returns 0, so run does not report the same error again.
        if (error > 99 && error != FILEerrNotConverted) {
            str255 message, reason;
            RESloadString(CMDtextNotOpened, message);
            message.markersToNul();
            message.insertstrNul(name);
            ERRgetText(error, nullptr, reason);
            message.concat(reason);
            showText(message, iconExclamation);
        }
    }
    SVCtell(lists.destroy, list);
    return 0;
}

int taskNotification(qcmdevent& c)
{
    const SVCcommands& s = owners();
    // The data pointer carries a number here, not an address: it must not be followed or freed.
    auto notification = int32_t(reinterpret_cast<intptr_t>(c.data));
    // On deactivation the focused field ends its tracking before the tasks hear of the change.
    if (notification == TASKnoteDeactivated)
        if (fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr); focus && s.askField)
            s.askField(focus, FLDmEndTracking, 0, 0);
    SVCtell(s.notifyTasks, notification, c.value);
    return 0;
}

int showInspector()
{
    const SVCcommands& s = owners();
    if (SVCask(s.allowsInspector, false)) {
        SVCtell(SVClibraryServices().sendIdeEvent, "$v4_showproperties", str15("", STRtagInternal));
        return 0;
    }
    editCommand(1, 4);
    return 0;
}

// The design browser's command of the configured entry whose text is the data text.
int browserEntry(qcmdevent& c)
{
    auto* text = static_cast<str255*>(c.data);
    // The text belongs to this command and is deleted at the end. Clearing the pointer first keeps
    // the event from referring to a freed string.
    c.data = nullptr;
    if (!text)
        return 0;
    int error = 0;
    // Ten entries stand for ten consecutive browser commands: a match at 1053 runs
    // ACMDdesignBrowserFirst + 3. The first match wins, and empty entries are skipped so that an
    // empty text matches nothing.
    for (int id = 1050; id <= 1059; ++id) {
        str255 entry;
        CFGgetText(4, id, entry, str15("", STRtagInternal));
        if (!entry.isEmpty() && entry.compare(*text, true) == 0) {
            // This event lives on the stack, so it goes directly to the owner and not through run,
            // which ends by disposing of the event.
            qcmdevent browser(ACMDdesignBrowserFirst + (id - 1050));
            browser.library = c.library;
            error = ask(owners().ide, browser);
            break;
        }
    }
    delete text;
    return error;
}

// A marker command at the head of the queue while the event state is reset.
int resetEvents(qcmdevent& c)
{
    qeventqueue* queue = c.owner;
    // An event without an owner queue falls back to the main context's queue. If that is missing
    // too, the state is still reset, just without a marker in any queue.
    if (!queue) {
        const SVCthreads& t = SVCserviceTable().threads;
        qcontext* main = t.mainContext ? t.mainContext() : nullptr;
        queue = main && SVCexecServices().queueOf ? SVCexecServices().queueOf(main) : nullptr;
    }
    auto* marker = new qcmdevent(ACMDresetEvents);
    // The serial is kept aside because the reset may remove and free the marker, after which its
    // own fields cannot be read.
    uint32_t serial = marker->serial;
    if (queue)
        queue->pushHead(marker);
    SVCtell(owners().resetEventState);
    if (!queue)
        delete marker;
    else if (queue->head() == marker && marker->serial == serial)
        delete marker;
    return 0;
}

int showContextError()
{
    int32_t number = 0;
    str255 text;
    RTgetErrCode(number, text);
    if (number == 0)
        return 0;
    // A context error set without a text gets the standard text for its number.
    if (text.isEmpty())
        ERRgetText(number, nullptr, text);
    showText(text, iconInformation);
    // Clearing the error after showing it means that the next such command finds 0 and stays
    // silent.
    RTsetErrCode(0, nullptr);
    return 0;
}

// The focused field's window comes forward, unless an event message of the running context
// for that field still waits for its handler.
int bringFocusForward()
{
    const SVCcommands& s = owners();
    fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr);
    if (!focus)
        return 0;
    if (evtmessage* m = EVTcurrentMessage(); m && m->liveField() == focus && m->waiting)
        return 0;
    // The leave event goes to the field before its window moves forward, while the order on screen
    // is still the old one.
    SVCtell(s.fieldEvent, EVleave, focus);
    SVCtell(s.bringWindowForward, focus);
    return 0;
}

// Declared ahead because ownWork dispatches to quit, whose body comes after the helpers it needs.
int quit(qcmdevent& c);

// Commands that work on a library: without one (none given and none open) they report 22278.
bool needsLibrary(int32_t id)
{
    // Each command refused here is also disabled by CMDstate when no library is open. Add a
    // command to both, or a menu will offer what run then rejects.
    switch (id) {
    case ACMDlibraryPassword:
    case ACMDfileList:
    case ACMDprint64:
    case ACMDprint90:
    case ACMDlibrary107:
    case ACMDlibrary111:
    case ACMDcomponents1912:
    case ACMDfind: return true;
    default: return inRange(id, ACMDdataEntryFirst, ACMDdataEntryLast);
    }
}

// Commands whose work is done here; handled is false for the others.
int ownWork(qcmdevent& c, bool& handled)
{
    const SVCcommands& s = owners();
    // Set up front so that each case can simply return; only the default case takes it back, which
    // sends run on to handOver.
    handled = true;
    int32_t id = c.command;
    // Indexed by the distance from ACMDundo, so the table must keep the order of the command
    // numbers: ACMDundo itself picks EVundo, the next number EVcut.
    static constexpr int32_t fieldCodes[] = {EVundo, EVcut, EVcopy, EVpaste, EVclear, EVselectAll};
    if (inRange(id, ACMDundo, ACMDselectAll)) {
        SVCtell(s.fieldEvent, fieldCodes[id - ACMDundo], nullptr);
        return 0;
    }
    if (isDebuggerCommand(id)) {
        if (SVCask(SVCdebuggerServices().isActive, false))
            return ask(s.debugger, c);
        // With no active debugger the command beeps here but still counts as handled, so run does
        // not beep a second time.
        SYSbeep();
        return 0;
    }
    switch (id) {
    case ACMDnothing: return 0;
    case ACMDquit:
    case ACMDquitWhenIdle: return quit(c);
    case ACMDcloseLibrary: return closeLibraries(c);
    case ACMDopenLibraries:
    case ACMDopenDataFiles:
    case ACMDopenFilesByType: return openFiles(c);
    case ACMDtaskNotification: return taskNotification(c);
    case ACMDcloseTopWindow: SVCtell(s.fieldEvent, EVclose, SVCask(s.topWindowField, (fldbasic*)nullptr)); return 0;
    case ACMDshowInspector: return showInspector();
    case ACMDnotHere: return CMDerrNotHere;
    case ACMDdetachInspector:
        if (SVCask(s.inspecting, false))
            SVCtell(s.detachInspector);
        return 0;
    case ACMDfieldEdit75:
    case ACMDfieldEdit77:
    case ACMDfieldEdit78:
        // Commands 75, 77 and 78 become edit commands 3, 2 and 1. The menu states are refreshed
        // after 75 and 78, not after 77.
        editCommand(1, id == ACMDfieldEdit75 ? 3 : id == ACMDfieldEdit77 ? 2 : 1);
        if (id != ACMDfieldEdit77)
            SVCtell(s.updateMenuStates);
        return 0;
    case ACMDmode1:
    case ACMDrunMode:
    case ACMDdesignMode: {
        int mode = modeOf(id);
        // The application mode changes before the windows are told to follow it.
        RTsetMode(mode, false, false);
        SVCtell(SVCserviceTable().root.switchWindowModes, mode);
        return 0;
    }
    case ACMDnewLibraryDialog2:
    case ACMDopenLibraryAndStart: CMDactivateTask(c); return ask(s.dialogs, c);
    case ACMDbrowserEntry: return browserEntry(c);
    case ACMDresetEvents:
    case ACMDresetEvents2: return resetEvents(c);
    case ACMDdeferredFieldWork: SVCtell(s.deferredFieldWork); return 0;
    case ACMDshowContextError: return showContextError();
    case ACMDrefreshToolbars: return 0;  // toolbars repaint themselves; no flag waits on it
    case ACMDclassNotice:
        if (SVCask(s.classNotice, false))
            showNumberedText(8741, iconInformation);
        // The pending state is cleared whether or not the notice was shown.
        SVCtell(s.clearExternalPending);
        return 0;
    case ACMDfocusWindowForward: return bringFocusForward();
    case ACMDdataFieldNotation: return ask(s.fields, c);
    case ACMDrefreshInstance: return ask(s.windows, c);
    case ACMDcloseInstance:
    case ACMDdataObjectChoice: return ask(s.classes, c);
    case ACMDwebRequest: return ask(s.webRequest, c);
    case ACMDnotAvailable: showNumberedText(ACMDnotAvailableText, iconInformation); return 0;
    default: handled = false; return 0;
    }
}

// The layer that owns a command, or null.
const std::function<int(qcmdevent&)>* ownerOf(int32_t id)
{
    // Returns a pointer into the service table, not a copy. Null means that nobody owns the
    // number, which ends in a beep; an owner that exists but is empty ends silently in ask.
    const SVCcommands& s = owners();
    switch (id) {
    case ACMDabout:
    case ACMDsplash:
    case ACMDlibraryPassword:
    case ACMDdesignTopWindow:
    case ACMDtextFileDestination:
    case ACMDportDestination:
    case ACMDprompt:
    case ACMDactivateTopWindow:
    case ACMDwindows1520:
    case ACMDserverSettings:
    case ACMDdesignDrop:
    case ACMDcloseDeferred: return &s.windows;
    case ACMDfileList:
    case ACMDclasses61:
    case ACMDclasses62:
    case ACMDsystemTables:
    case ACMDsystemTableFirst:
    case ACMDsystemTableFirst + 1:
    case ACMDsystemTableFirst + 2:
    case ACMDsystemTableLast: return &s.classes;
    case ACMDide60:
    case ACMDwindowFonts:
    case ACMDreportFonts:
    case ACMDclassBrowser:
    case ACMDide1503:
    case ACMDide1600:
    case ACMDide29051: return &s.ide;
    case ACMDdataTools63:
    case ACMDdataTools669:
    case ACMDdataTools1200:
    case ACMDdataTools1400:
    case ACMDexport1700:
    case ACMDexport1820: return &s.dataTools;
    case ACMDprint64:
    case ACMDprint79:
    case ACMDprint90: return &s.print;
    case ACMDimportFileDialog: return &s.dialogs;
    case ACMDcomponentsFirst:
    case ACMDcomponentsFirst + 1:
    case ACMDcomponentsFirst + 2:
    case ACMDcomponentsLast:
    case ACMDcomponents1912:
    case ACMDcomponents6005: return &s.external;
    case ACMDremovePastedLinks:
    case ACMDpasteLink: return &s.dde;
    case ACMDprintTopWindow:
    case ACMDcloseOtherWindows:
    case ACMDcloseAllButToolbars:
    case ACMDwindowBarTop:
    case ACMDwindowBarBottom:
    case ACMDwindowBarOff:
    case ACMDcontextHelp: return &s.platform;
    case ACMDtraceLog:
    case ACMDrefreshTraceLog:
    case ACMDfind:
    case ACMDfindNext:
    case ACMDinspectRoot:
    case ACMDdocking4015: return &s.debugger;
    case ACMDfieldStyles: return &s.fields;
    default: break;
    }
    // Ranges are tested after the switch, so a number listed there keeps its owner even if it also
    // lies within a range.
    if (inRange(id, ACMDwindowLineFirst, ACMDwindowLineLast))
        return &s.windows;
    if (inRange(id, ACMDlibraryHelpFirst, ACMDlibraryHelpLast))
        return &s.ide;
    if (inRange(id, ACMDdataEntryFirst, ACMDdataEntryLast))
        return &s.methods;
    if (inRange(id, ACMDrecentClassFirst, ACMDrecentClassLast) || inRange(id, ACMDcloseLibraryFirst, ACMDcloseLibraryLast)
        || inRange(id, ACMDtoolButtonFirst, ACMDtoolButtonLast) || inRange(id, ACMDideToolFirst, ACMDideToolLast))
        return &s.classes;
    return nullptr;
}

int handOver(qcmdevent& c, bool& handled)
{
    const SVCcommands& s = owners();
    handled = true;
    int32_t id = c.command;
    switch (id) {
    case ACMDopenLibraryDialog:
    case ACMDnewLibraryDialog: CMDactivateTask(c); return ask(s.dialogs, c);
    case ACMDredrawAll: SVCtell(s.redrawAll); return ask(s.classes, c);
    case ACMDpasteFromFile:
        // The focused field is offered the paste first. Only when it answers 0, or there is no
        // field to ask, does the file dialog open.
        if (fldbasic* focus = SVCask(s.focusField, (fldbasic*)nullptr); focus && s.askField)
            if (s.askField(focus, FLDmEditCommand, 2, 7) != 0)
                return 0;
        return ask(s.dialogs, c);
    default: break;
    }
    // These numbers do nothing but count as handled, which keeps them from beeping as unknown
    // commands.
    if (inRange(id, ACMDnothingFirst, ACMDnothingLast))
        return 0;
    if (id == ACMDexternalTraceOff) {
        RTswitchComponentOption(false);
        return 0;
    }
    if (const auto* owner = ownerOf(id))
        return ask(*owner, c);
    handled = false;
    return 0;
}

// Whether to quit although methods run or a library refused to close (text 1581). In server mode
// nobody can answer, and a box would answer no: the quit the server was told to make goes on.
bool quitAnyway()
{
    if (SVCask(SVCserviceTable().system.serverMode, false))
        return true;
    return askNoYes(CMDtextQuitAnyway);
}

int quit(qcmdevent& c)
{
    const SVCcommands& s = owners();
    // Each refusal in this method returns 0: the command counts as done, no error appears and the
    // program keeps running.
    if (SVCask(s.debuggerRefusesQuit, false))
        return 0;
    if (SVCask(s.mustAskBeforeQuit, false) && !askNoYes(CMDtextQuitTasks))
        return 0;
    SVCtell(s.closeTasks);
    // Restricted menus stop only a plain ACMDquit without data. One that carries data, or
    // ACMDquitWhenIdle, goes through.
    if (c.command == ACMDquit && !c.data && SVCask(s.menusRestricted, false)) {
        SYSbeep();
        return 0;
    }
    CMDactivateTask(c);
    // While methods run nothing is closed; the quit is only noted. ACMDquitWhenIdle skips the
    // questions here, so a repeated quit does not ask again.
    if (SVCask(s.runningCalls, 0) > 0) {
        // The methods stop first; the main loop sends the quit again when it is idle.
        if (c.command != ACMDquitWhenIdle && !SVCask(s.librariesAgree, true) && !quitAnyway())
            return 0;
        SVCtell(s.setQuitRequest);
        return 0;
    }
    // The quit is under way: a quit signal that asked for it must not stop the methods that
    // closing runs.
    os::quitSignalTaken();
    SVCtell(s.closeWindowsForQuit);
    // Nothing is closed unless the libraries agree first, because the second call runs only when
    // the first gives true.
    bool closed = SVCask(s.librariesAgree, true) && SVCask(s.closeAll, true, true, true);
    if (!closed) {
        // Only ACMDquit asks whether to go on; ACMDquitWhenIdle goes straight to the second
        // attempt. That attempt no longer consults librariesAgree, and if closing fails again the
        // quit is dropped.
        if (c.command == ACMDquit && !quitAnyway())
            return 0;
        if (!SVCask(s.closeAll, true, true, true))
            return 0;
    }
    // The result of the close-down becomes the command's error, so a code above 99 is still shown
    // by run.
    return SVCask(s.closeDown, 0);
}

}  // namespace

// ---- qcmdevent

qcmdevent::qcmdevent(int32_t id) : qevent(EVTkindCommand), command(id) {}

qevent* qcmdevent::clone() const
{
    // The data pointer is copied as it is, so for commands other than the browser entry both
    // events refer to the same object, and whoever runs them must settle which one frees it.
    auto* c = new qcmdevent(command);
    c->key = key;
    c->library = library;
    c->classRef = classRef;
    c->data = data;
    c->value = value;
    // The text of a browser entry is freed when the command runs: each copy gets its own.
    if (command == ACMDbrowserEntry && data)
        c->data = new str255(*static_cast<const str255*>(data));
    return c;
}

void qcmdevent::setCommand(int32_t id, void* d, int32_t v)
{
    command = id;
    // The old data is overwritten, not freed, so an owner must release it beforehand. The key,
    // library and class reference stay as they were.
    data = d;
    value = v;
}

void qcmdevent::setKey(const qkey& k) { key = k; }

// Runs the command in a fixed order: library check, ownWork, handOver, and a beep if nobody took
// it. The event is disposed of at the end, so a caller must not touch it after this returns.
void qcmdevent::run()
{
    // A library given explicitly wins; the one of the class reference only fills the gap, and must
    // do so before the check below.
    if (!library && !classRef.isNull())
        library = classRef.library;
    bool handled = false;
    int error = 0;
    if (needsLibrary(command) && !library && !SVCask(owners().libraryOpen, false)) {
        // Marking the command handled skips both dispatch steps and the beep, so the missing
        // library is reported once, as an error text.
        handled = true;
        error = CMDerrNoLibrary;
    }
    if (!handled)
        error = ownWork(*this, handled);
    if (!handled)
        error = handOver(*this, handled);
    if (!handled)
        SYSbeep();
    // Codes up to 99 pass without a message: an owner can return 99 unseen, while 100 brings up
    // the error text.
    if (error > 99)
        showError(error);
    dispose();
}

void CMDdispatch(qcmdevent* command)
{
    if (command)
        command->run();
}

// Reads the class reference, not the event's library member, so a library set only on the event
// does not choose the task.
void CMDactivateTask(const qcmdevent& command) { SVCtell(owners().activateTask, command.classRef.library); }

qevent* CMDmake(int32_t id) { return new qcmdevent(id); }

qevent* CMDmakeForLibrary(int32_t id)
{
    auto* c = new qcmdevent(id);
    // The running library is read when the event is made, not when it runs, so a task switch in
    // between does not change its target.
    c->library = SVCask(SVCserviceTable().root.runningLibrary, (void*)nullptr);
    return c;
}

// The event must come from new because run disposes of it.
void CMDrun(int32_t id) { (new qcmdevent(id))->run(); }

// ---- command states

int32_t CMDstate(int32_t id, uint8_t& disabled, uint8_t& unavailable, uint8_t& checked)
{
    const SVCcommands& s = owners();
    const RTapplication& app = RTapp();
    // All three flags start at 0, so a command with no case below is reported as enabled and
    // unchecked. The id comes back unchanged on every path.
    disabled = unavailable = checked = 0;
    bool noLibrary = !SVCask(s.libraryOpen, false);
    bool shared = app.sharedFiles;
    // Debugger commands return early: an active debugger sets the flags itself, otherwise the
    // command is unavailable.
    if (isDebuggerCommand(id) || id == ACMDdebugger108) {
        if (SVCask(SVCdebuggerServices().isActive, false))
            SVCtell(s.debuggerState, id, disabled, unavailable, checked);
        else
            unavailable = 1;
        return id;
    }
    if (inRange(id, ACMDdataEntryFirst, ACMDdataEntryLast)) {
        disabled = noLibrary;
        return id;
    }
    switch (id) {
    case ACMDopenLibraryDialog: disabled = shared; break;
    case ACMDnewLibraryDialog:
        unavailable = app.noWrite;
        // Unavailable takes precedence over disabled: with both noWrite and shared files set, the
        // result is unavailable 1 and disabled 0.
        disabled = !app.noWrite && shared;
        break;
    case ACMDclasses61: unavailable = app.noWrite; break;
    case ACMDshowInspector: disabled = !SVCask(s.windowOpen, false, 63); break;
    case ACMDmode1:
    case ACMDrunMode:
    // The mode command is checked when the mode it would select is the current one, using the same
    // mapping as ownWork.
    case ACMDdesignMode: checked = app.mode == modeOf(id); break;
    case ACMDlibrary114: disabled = shared || noLibrary; break;
    case ACMDcomponentField116: disabled = SVCask(s.externalFieldFlag, false); break;
    case ACMDdataTools1400:
        // These two flags are independent, so both can be set at once, unlike those of the new
        // library command.
        unavailable = SVCask(s.designLibraryOpen, false);
        disabled = app.dataToolsRestricted;
        break;
    case ACMDexport1700:
    case ACMDexport1820: disabled = !SVCask(s.canExport, false); break;
    case ACMDfindNext: disabled = !SVCask(s.findCanContinue, false) || shared || noLibrary; break;
    case ACMDfind:
    case ACMDcloseLibrary:
    case ACMDfieldEdit75:
    case ACMDlibrary76:
    case ACMDfieldEdit77:
    // Shared files disable this group even with a library open, while the group below depends only
    // on the library.
    case ACMDlibrary1504: disabled = shared || noLibrary; break;
    case ACMDlibraryPassword:
    case ACMDfileList:
    case ACMDprint64:
    case ACMDprint90:
    case ACMDlibrary107:
    case ACMDlibrary111:
    case ACMDcomponents1912: disabled = noLibrary; break;
    case ACMDalwaysDisabled: disabled = 1; break;
    default: break;
    }
    return id;
}

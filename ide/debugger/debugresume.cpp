// Resuming from a halt and the debugger's commands (the ids its menus, keys and panes send).
//
// A resume leaves the halted mode, chooses the call to go on with (the one at the go point, or a
// new call of the position's method), moves it to the position's line, and sets the stepping
// state: step into halts at the next line anywhere, step over at the next line of the same call
// or of a caller, step out at the next line of the caller; trace runs on and writes each line to
// the trace log.
#include <string>

#include "core/command.h"
#include "core/queue.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "ide/classbrowser/searcheditor.h"
#include "ide/debugger/debugger.h"
#include "ide/debugger/debugshortcuts.h"
#include "ide/debugger/tracewindow.h"
#include "ide/debugger/debugoptions.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "ide/idetoolbars.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/search/findwindow.h"
#include "library/libfile.h"
#include "windows/messageboxes.h"

namespace {

bool sameMethod(const methodcall& call, const DBGposition& p)
{
    return call.classRef.library == p.library && call.classRef.classNumber == p.classNumber &&
           call.storedId == p.item && call.index == p.method;
}

bool realLine(const DBGposition& p) { return !p.isEmpty() && p.method >= 0 && p.line >= 1; }

// The call to go on with at the position (step 5 of the resume), or null for a new one.
methodcall* callFor(qcontext* context, const DBGposition& p)
{
    DBGstate& s = DBGglobal();
    methodcall* goCall = s.goCall.get();
    methodcall* selected = s.selectionCall.get();
    if (selected && sameMethod(*selected, p) && selected == goCall)
        return selected;
    methodcall* first = nullptr;
    for (qevent* e : DBGchainOf(context)) {
        if (e->kind != EVTkindMethodCall || e->cancelled)
            continue;
        auto* call = static_cast<methodcall*>(e);
        if (!sameMethod(*call, p))
            continue;
        if (call == goCall)
            return call;
        if (!first)
            first = call;
    }
    return first;
}

// Drops the entries above the call (newer ones) from its context.
void dropNewer(qcontext* context, methodcall* call)
{
    for (;;) {
        qevent* head = context->head();
        if (!head || head == call)
            return;
        delete head;
    }
}

void setStepping(uint8_t runMode, bool stepOut)
{
    DBGstate& s = DBGglobal();
    s.stepTarget = DBGcallRef{};
    s.stepAnyCall = false;
    std::vector<qevent*> chain = DBGchainOf(CTXmain());
    if (runMode == DBGrunStepInto) {
        s.stepAnyCall = true;
    } else if (runMode == DBGrunStepOver) {
        if (!chain.empty() && chain[0]->kind == EVTkindMethodCall)
            s.stepTarget = DBGhold(static_cast<methodcall*>(chain[0]));
    } else if (stepOut) {
        if (chain.size() > 1 && chain[1]->kind == EVTkindMethodCall)
            s.stepTarget = DBGhold(static_cast<methodcall*>(chain[1]));
    }
    s.runMode = runMode;
    s.tracing = runMode == DBGrunTrace || DBGoptions().traceAlways;
    s.stepping = runMode == DBGrunStepInto || runMode == DBGrunStepOver;
    s.resuming = true;
}

// The selection, with an existing breakpoint there made one-time or a one-time one added.
void oneTimeAtSelection()
{
    DBGstate& s = DBGglobal();
    if (!realLine(s.selection))
        return;
    int at = DBGfindBreakpoint(s.selection);
    if (at >= 0)
        s.breakpoints[size_t(at)].oneTime = 1;
    else
        DBGaddBreakpoint(s.selection, true, false);
    ++s.marksCounter;
}

void toggleBreakpoint(bool oneTime)
{
    DBGstate& s = DBGglobal();
    if (!realLine(s.selection))
        return;
    int at = DBGfindBreakpoint(s.selection);
    if (at >= 0) {
        DBGposition& b = s.breakpoints[size_t(at)];
        // The same kind goes; the other kind changes into this one.
        if (bool(b.oneTime) == oneTime)
            DBGremoveBreakpoint(at);
        else
            b.oneTime = oneTime ? 1 : 0;
    } else {
        DBGaddBreakpoint(s.selection, oneTime, false);
    }
    ++s.marksCounter;
    DBGbroadcast(DBGnoteMarksChanged);
}

bool setGoPointAtSelection()
{
    DBGstate& s = DBGglobal();
    if (!realLine(s.selection))
        return false;
    if (!DBGsamePosition(s.selection, s.goPoint) || s.goCall.get() != s.viewedCall.get()) {
        s.goPoint = s.selection;
        s.goPoint.oneTime = s.goPoint.disabled = 0;
        s.goCall = s.viewedCall;
        ++s.marksCounter;
        DBGbroadcast(DBGnoteMarksChanged);
    }
    return true;
}

// Stop: the calls above the design environment's own go, and the halt ends.
void stopHalt()
{
    DBGstate& s = DBGglobal();
    s.goPoint = DBGposition{};
    s.goCall = DBGcallRef{};
    qevent* stop = nullptr;
    for (qevent* e : DBGchainOf(CTXmain()))
        if (e->kind == EVTkindMethodCall && !DBGcallIsDebuggable(static_cast<methodcall*>(e))) {
            stop = e;
            break;
        }
    if (qcontext* main = CTXmain())
        main->cancelUpTo(stop, nullptr, false);
    s.haltedCalls.clear();
    DBGleaveHaltedMode();
    s.resuming = false;
    s.statusText.set("", STRtagInternal);
    ++s.marksCounter;
    DBGbroadcast(DBGnoteMarksChanged);
}

// The method call one step newer (down) or older (up) than the viewed one in its chain.
void moveOnStack(bool down)
{
    DBGstate& s = DBGglobal();
    std::vector<methodcall*> calls;
    for (qevent* e : DBGchainOf(DBGviewedContext()))
        if (e->kind == EVTkindMethodCall && !e->cancelled && DBGcallIsDebuggable(static_cast<methodcall*>(e)))
            calls.push_back(static_cast<methodcall*>(e));
    methodcall* viewed = s.viewedCall.get();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] != viewed)
            continue;
        methodcall* to = down ? (i > 0 ? calls[i - 1] : nullptr) : (i + 1 < calls.size() ? calls[i + 1] : nullptr);
        if (!to)
            break;
        DBGshowPosition(DBGpositionOf(*to), to, true, false);
        return;
    }
    SYSbeep();
}

}  // namespace

void DBGquitEndsHalt()
{
    if (DBGwantsStop())
        stopHalt();
}

void DBGlibraryClosing(void* library)
{
    DBGstate& s = DBGglobal();
    for (size_t i = s.breakpoints.size(); i-- > 0;)
        if (s.breakpoints[i].library == library)
            DBGremoveBreakpoint(int(i));
    for (int i = DBGwatchCount(); i >= 1; --i)
        if (DBGwatchAt(i)->variable.context.owner == library)
            DBGwatchDelete(i);
    if (s.goPoint.library == library) {
        s.goPoint = DBGposition{};
        s.goCall = DBGcallRef{};
    }
    if (s.selection.library == library)
        DBGclearSelection();
    ++s.marksCounter;
    DBGbroadcast(DBGnoteMarksChanged);
}

void DBGlibraryNotice(const char* event, libfile& library)
{
    if (std::string(event) == "$v4_closelibrary") {
        DBGlibraryClosing(dynamic_cast<tqappfile*>(&library));
        SRCHEDlibraryClosing(dynamic_cast<tqappfile*>(&library));
    }
    // The library toolbar's controls follow whether a user library is open.
    IDElibraryNotice(event, library);
}

namespace {

void clearWatchFlags()
{
    for (int i = 1; i <= DBGwatchCount(); ++i) {
        DBGwatch& w = *DBGwatchAt(i);
        w.onChange = w.once = w.onCalculation = w.range = false;
    }
    DBGwatchPrune(0);
}

// A queued debugger command, as a menu line or key sends it.
class commandEvent : public qevent {
public:
    commandEvent(int id, int32_t argument) : qevent(EVTkindCommand), id_(id), argument_(argument) {}
    void run() override
    {
        DBGcommand(id_, argument_, false, false);
        dispose();
    }

private:
    int id_;
    int32_t argument_;
};

}  // namespace

void DBGmoveCallToLine(methodcall& call, int16_t item, int16_t method, int32_t line, bool reread)
{
    const int32_t next = call.position == 0 ? 0 : call.lineNumber + 1;
    if (!reread && next == line && call.storedId == item && call.index == method)
        return;
    const bool started = call.position > 0;
    // The call reads its lines one by one from now on: the cache has no place for a moved call.
    call.useCache = 0;
    if (reread || call.cacheEntry() || call.storedId != item || call.index != method) {
        call.storedId = item;
        call.index = method;
        call.unprepare();
    }
    if (!call.prepared)
        call.prepare();
    const handle* block = call.lines();
    if (!block)
        return;
    int32_t at = 1, before = 0;
    for (int32_t n = 1; n < line; ++n) {
        seqnrec reader;
        int32_t total = 0;
        if (!reader.parseAt(*block, at, total) || total <= 0)
            return;  // no such line: the call stays where it is
        before = at;
        at += total;
    }
    if (!started && line <= 1)
        return;  // a call not started yet begins at its first line as it is
    if (!started)
        call.makeVariables();
    call.position = at;
    call.lineStart = before;
    call.lineNumber = int16_t(line - 1);
    call.rebuildLoopStack();
}

bool DBGresumePosition(qcontext* context, DBGposition& out, bool& modalWait)
{
    DBGstate& s = DBGglobal();
    modalWait = false;
    out = DBGposition{};
    if (!s.goPoint.isEmpty()) {
        out = s.goPoint;
        return true;
    }
    qevent* head = context ? context->head() : nullptr;
    if (head && head->kind == EVTkindWindowRequest) {
        modalWait = true;
        return false;
    }
    if (realLine(s.selection)) {
        out = s.selection;
        return true;
    }
    return false;
}

void DBGresume(uint8_t runMode, bool stepOut, bool bringBack)
{
    DBGstate& s = DBGglobal();
    DBGleaveHaltedMode();
    qcontext* context = DBGviewedContext();
    methodcall* resumed = nullptr;
    const std::vector<qevent*> chain = DBGchainOf(context);
    {
        qlockGuard guard;
        for (qevent* e : chain)
            for (size_t i = 0; i < s.haltedCalls.size() && !resumed; ++i)
                if (s.haltedCalls[i].get() == e) {
                    resumed = static_cast<methodcall*>(e);
                    s.haltedCalls.erase(s.haltedCalls.begin() + long(i));
                }
    }
    DBGposition position;
    bool modalWait = false;
    const bool found = DBGresumePosition(context, position, modalWait);
    if (!found && !modalWait) {
        SYSbeep();
        return;
    }
    if (found) {
        methodcall* call = callFor(context, position);
        if (bringBack)
            DBGforgetForeground();
        if (!call) {
            call = methodcall::initForClass(position.library, position.classNumber, position.item, position.method);
            DBGmoveCallToLine(*call, position.item, position.method, position.line, false);
            context->cancelUpTo(nullptr, call, context->modalDepth != 0);
        } else {
            DBGmoveCallToLine(*call, position.item, position.method, position.line, false);
            dropNewer(context, call);
        }
        resumed = call;
    }
    setStepping(runMode, stepOut);
    if (bringBack) {
        s.goPoint = DBGposition{};
        s.goCall = DBGcallRef{};
        DBGbroadcast(DBGnoteMarksChanged, reinterpret_cast<intptr_t>(resumed));
    }
}

// The editor whose menus the shortcut keys window keeps clear of: one showing the debugger.
static methodeditor* shortcutEditor()
{
    methodeditor* found = nullptr;
    MEDforEachEditor([&](methodeditor& e) {
        if (e.view == MEDviewDebugger)
            found = &e;
        return found == nullptr;
    });
    return found;
}

void DBGcommand(int id, int32_t argument, bool clearSelection, bool newWindow, const DBGposition* selection,
                methodcall* selectionCall)
{
    DBGstate& s = DBGglobal();
    if (clearSelection)
        DBGclearSelection();
    if (selection)
        DBGsetSelection(*selection, selectionCall);
    switch (id) {
    case DBGgo: DBGresume(DBGrunGo, false, true); return;
    case DBGstepInto: DBGresume(DBGrunStepInto, false, false); return;
    case DBGstepOver: DBGresume(DBGrunStepOver, false, false); return;
    case DBGtrace: DBGresume(DBGrunTrace, false, false); return;
    case DBGshowGoPoint:
        if (s.goPoint.isEmpty())
            SYSbeep();
        else
            DBGshowPosition(s.goPoint, s.goCall.get(), true, newWindow);
        return;
    case DBGtoggleDisplay:
        if (!s.editor)
            DBGclearBreakpoints();
        return;
    case DBGbreakpointHere: toggleBreakpoint(false); return;
    case DBGoneTimeHere: toggleBreakpoint(true); return;
    case DBGgoPointHere: setGoPointAtSelection(); return;
    case DBGgoFromHere:
    case DBGstepIntoFromHere:
    case DBGstepOverFromHere:
    case DBGtraceFromHere:
        if (setGoPointAtSelection())
            DBGresume(uint8_t(DBGrunGo + (id - DBGgoFromHere)), false, false);
        return;
    case DBGgoToHere:
    case DBGtraceToHere:
        oneTimeAtSelection();
        DBGresume(id == DBGgoToHere ? DBGrunGo : DBGrunTrace, false, false);
        return;
    case DBGstepOut: DBGresume(DBGrunGo, true, false); return;
    case DBGtraceOut: DBGresume(DBGrunTrace, true, false); return;
    case DBGclearAllBreakpoints:
        DBGclearBreakpoints();
        ++s.marksCounter;
        DBGbroadcast(DBGnoteMarksChanged);
        return;
    case DBGclearWatchFlags: clearWatchFlags(); return;
    case DBGstop: stopHalt(); return;
    case DBGstackDown: moveOnStack(true); return;
    case DBGstackUp: moveOnStack(false); return;
    case DBGshortcutWindow: DBGopenShortcutWindow(shortcutEditor()); return;
    default: break;
    }
    // 3306 shows the breakpoint its argument numbers; the Breakpoints menu's lines 3306 + n show
    // breakpoint n.
    if (id > DBGshowBreakpoint && id <= DBGshowBreakpoint + DBGmenuLines)
        argument = id - DBGshowBreakpoint;
    if (id >= DBGshowBreakpoint && id <= DBGshowBreakpoint + DBGmenuLines) {
        if (argument >= 1 && size_t(argument) <= s.breakpoints.size())
            DBGshowPosition(s.breakpoints[size_t(argument) - 1], nullptr, true, newWindow);
    }
}

void DBGshowCall(methodcall* call)
{
    if (methodcall::isValid(call))
        DBGshowPosition(DBGpositionOf(*call), call, true, false);
}

int DBGapplicationCommand(qcmdevent& command)
{
    // 4000 and 4015 are the design toolbars' (the root in the inspector, the toolbars dialog).
    if (IDEapplicationCommand(command.command))
        return 0;
    if (command.command == ACMDtraceLog) {
        DBGshowTraceLog(0);
        return 0;
    }
    if (command.command == ACMDfind) {
        if (const int error = FARopenWindow(nullptr, nullptr, nullptr); error != 0)
            MSGokText(error, true);
        return 0;
    }
    if (command.command == ACMDfindNext) {
        FARfindNext();
        return 0;
    }
    if (command.command == ACMDrefreshTraceLog) {
        DBGreloadTraceWindow();
        return 0;
    }
    if (command.command >= DBGoptTraceAlways && command.command <= DBGoptEventBreak)
        return DBGoptionCommand(dynamic_cast<tqappfile*>(static_cast<libfile*>(command.library)), command.command);
    return 0;
}

void DBGapplicationCommandState(int32_t id, uint8_t& disabled, uint8_t& unavailable, uint8_t& checked)
{
    bool c = false, d = false, u = false;
    DBGoptionState(id, c, d, u);
    checked = c;
    disabled = d;
    unavailable = u;
}

void DBGeditorCommand(int id, int32_t argument) { DBGcommand(id, argument, true, false); }

void DBGsetGoPoint() { DBGcommand(DBGgoPointHere, 0, true, false); }

void DBGpostCommand(int id, int32_t argument)
{
    if (qeventqueue* q = EVTmainQueue())
        q->insertAfterPending(new commandEvent(id, argument));
}

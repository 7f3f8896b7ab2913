// The debugger's core: see debugger.h.
#include "ide/debugger/debugger.h"
#include "ide/debugger/tracewindow.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"

#include <algorithm>
#include <set>

#include "core/errors.h"
#include "core/queue.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "fields/tree.h"
#include "ide/debugger/debugoptions.h"
#include "ide/debugger/debugwatch.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "os/input.h"
#include "platform/mainloop.h"
#include "library/openlibs.h"

namespace {

// The one state object of the debugger, built on first use; DBGglobal hands the same object to
// other modules, so a change made there is seen by the next line hook here.
DBGstate& st()
{
    static DBGstate state;
    return state;
}

// Holds libraries by address only. A library that is not in the set counts as debuggable, so one
// nobody has entered needs no setup.
std::set<const void*>& noDebugLibraries()
{
    static std::set<const void*> libraries;
    return libraries;
}

bool frameInFront = false;
// The call the hook is asked about: it stands between two lines although it runs.
const methodcall* hookCall = nullptr;

void setText(strxxx& out, int number)
{
    out.set("", STRtagInternal);
    RESloadStringConv(number, out, STRtagInternal);
}

// Broadcasts only when a status was shown, so calling it before every line costs nothing while
// nothing changes.
void clearStatusShown()
{
    DBGstate& s = st();
    if (s.statusShown) {
        DBGbroadcast(DBGnoteStatusCleared);
        s.statusShown = false;
    }
}

// The method call after the hook's call in the chain newest first: stop is whether the step ends
// at this call (see the step target).
bool stepStops(methodcall* call)
{
    // A null call, as DBGidle passes it, never ends a step.
    DBGstate& s = st();
    if (!call)
        return false;
    if (s.stepAnyCall)
        return true;
    methodcall* target = s.stepTarget.get();
    if (!target) {
        // A target that is gone has returned: the step ends at the next line anywhere.
        return s.stepTarget.serial() != 0;
    }
    qcontext* context = call->owningContext();
    if (!context)
        return false;
    // The chain runs newest first. With C called by B called by A and the target B, a line of C is
    // met before B, so the step runs on through it; a line of B or A finds B first and stops.
    // Stepping over a call and stepping out to the caller both rest on this.
    bool pastCall = false;
    for (qevent* e : DBGchainOf(context)) {
        if (e == target)
            return !pastCall || e == call;
        if (e == call)
            pastCall = true;
    }
    // The target is not in this context's chain, so it cannot hold the step back and the line
    // stops.
    return true;
}

// Moves the call past lines that do nothing (comments, blank lines), up to one that does
// something or holds an enabled breakpoint; the last line stays.
void skipIdleLines(methodcall& call)
{
    // Only a call that reads its own lines can be moved; a cached one or one that has not begun
    // stays as it is.
    const handle* block = call.lines();
    if (!block || call.cacheEntry() || call.position < 1)
        return;
    for (;;) {
        seqnrec line, after;
        int32_t total = 0, next = 0;
        if (!line.parseAt(*block, call.position, total) || total <= 0)
            return;
        // The line after must parse too, which is what keeps the call on the last line instead of
        // running it off the end.
        if (!after.parseAt(*block, call.position + total, next))
            return;
        if (CMDhandlerOf(line.command()) != CMDunknown)
            return;
        // Asked afresh on each turn, since the position moves with the call. A disabled breakpoint
        // does not hold the call on an idle line.
        int at = DBGfindBreakpoint(DBGpositionOf(call));
        if (at >= 0 && !st().breakpoints[size_t(at)].disabled)
            return;
        // The three fields move together: a line at 40 that is 12 long leaves lineStart 40,
        // position 52 and lineNumber one higher. Later rewinding and the line shown both depend on
        // their agreement.
        call.lineStart = call.position;
        call.position += total;
        ++call.lineNumber;
    }
}

// A call bound to the method cache reads its lines one by one from now on, so that it can be
// halted, traced and moved by line.
bool leaveCache(methodcall& call)
{
    // The answer tells whether the call was switched; a call that already reads its lines is left
    // alone.
    if (!call.cacheEntry())
        return false;
    call.useCache = 0;
    call.unprepare();
    return true;
}

// Which halt the line takes (a text number, 0 none), from steps, watches and requests.
int haltReason(methodcall* call, bool stop, bool watchHalted)
{
    // The reasons are tried in order of rank: step, watch, command, event, breakpoint, break key.
    // The first one found gives the status text, and each later one is looked at only while there
    // is none.
    DBGstate& s = st();
    int halt = 0;
    if (stop) {
        halt = s.stepping ? DBGtextStepHalt : DBGtextBreakpointHalt;
        if (call)
            skipIdleLines(*call);
    }
    // When a step halts on the same line, watchHalt is taken back, or traceOrHalt would show the
    // watch's text in place of the step's.
    if (watchHalted && !halt)
        halt = DBGtextWatchChangeHalt;  // the watch's own text replaces it
    else if (watchHalted)
        st().watchHalt = false;
    if (s.commandBreakpoint && !halt)
        halt = DBGtextCommandHalt;
    if (s.eventBreakPending && !halt)
        halt = DBGtextEventHalt;
    // The position is formed here, after skipIdleLines may have moved the call. A one-time
    // breakpoint is used up only when it is itself the reason for the halt.
    if (!s.breakpoints.empty() && !halt && call) {
        DBGposition here = DBGpositionOf(*call);
        for (size_t i = 0; i < s.breakpoints.size(); ++i) {
            if (s.breakpoints[i].disabled || !DBGsamePosition(s.breakpoints[i], here))
                continue;
            // The removal shifts the table under the loop, so the loop has to end right after it,
            // as the break below does.
            if (s.breakpoints[i].oneTime)
                DBGremoveBreakpoint(int(i));
            halt = DBGtextBreakpointHalt;
            break;
        }
    }
    if (!halt && !DBGoptions().breakKeyOff) {
        // The request is taken and cleared in one go, so one press gives one halt.
        bool pressed = s.breakPending;
        s.breakPending = false;
        // The keyboard is looked at once a tick, not before every line.
        if (!pressed && TIMEticks() != s.lastPollTime) {
            s.lastPollTime = TIMEticks();
            pressed = (os::keyAsyncState(os::vk::pause) & 0x8000) != 0;
        }
        if (pressed)
            halt = DBGtextBreakKeyHalt;
    }
    return halt;
}

// The first call of a debuggable library in the viewed context's chain, newest first.
methodcall* firstDebuggableCall()
{
    // Calls of libraries closed to debugging are passed over, so a break may show a caller further
    // down the chain.
    for (qevent* e : DBGchainOf(DBGviewedContext()))
        if (e->kind == EVTkindMethodCall && DBGcallIsDebuggable(static_cast<methodcall*>(e)))
            return static_cast<methodcall*>(e);
    return nullptr;
}

// Steps 15 to 17 of the hook: tracing the line, or entering the halt.
bool traceOrHalt(methodcall* call, int halt, const str255& watchText)
{
    // The variable formed tells whether position holds a real line; without it nothing is shown,
    // though the halt itself still takes place.
    DBGstate& s = st();
    bool formed = call != nullptr;
    DBGposition position;
    if (call) {
        // A cached call is switched to reading its lines; its position is as good, so this line
        // is traced too.
        leaveCache(*call);
        // A line that halts is not traced here. DBGlineHook traces it when the method resumes, so
        // it enters the log once.
        position = DBGpositionOf(*call);
        if (!halt && s.tracing)
            DBGtraceLine(position, nullptr, false);
    }
    if (halt) {
        // No call means that the break came from DBGidle; the newest debuggable call of the viewed
        // context then gives the line to show.
        if (!call) {
            call = firstDebuggableCall();
            if (call) {
                leaveCache(*call);
                position = DBGpositionOf(*call);
                formed = true;
            }
        }
        // This must come before the status is filled in, because entering the halted mode blanks
        // statusText.
        DBGenterHaltedMode();
        if (s.watchHalt) {
            s.statusText = watchText;
            DBGbroadcast(DBGnoteWatchValue, reinterpret_cast<intptr_t>(&DBGwatchHaltVariable()));
        } else {
            setText(s.statusText, halt);
        }
        s.statusShown = true;
        // The breakpoint command's own message follows in braces: a message "x=3" adds "  {x=3}"
        // to the halt's text.
        if (halt == DBGtextCommandHalt && !s.commandMessage.isEmpty()) {
            s.statusText.concat("  {", 3, STRtagInternal);
            s.statusText.concat(s.commandMessage);
            s.statusText.concat("}", 1, STRtagInternal);
        }
        if (s.tracing && halt != DBGtextStepHalt)
            DBGaddTraceLine(nullptr, &s.statusText, false, false);
        // Keys and clicks made while the method ran are not meant for the halted state.
        APPflushInput(true, true);
    }
    if (formed) {
        if (halt)
            DBGshowPosition(position, call, true, false);
        else
            clearStatusShown();
    }
    // Both requests are spent whether the line was halted or only traced; left standing, they
    // would halt a later line.
    s.eventBreakPending = false;
    if (halt) {
        s.haltedAtLine = true;
        if (call)
            s.haltedCalls.push_back(DBGhold(call));
        DBGbringFrameToFront();
    }
    s.commandBreakpoint = false;
    return halt != 0;
}

}  // namespace

DBGstate& DBGglobal() { return st(); }

// The reference does not keep the call alive. Once the call is gone get() answers null, so each
// use has to test it.
DBGcallRef DBGhold(methodcall* call) { return DBGcallRef(call, EXECcallTag); }

// ---- positions

bool DBGsamePosition(const DBGposition& a, const DBGposition& b)
{
    // The flags oneTime and disabled are left out, so a breakpoint is found by its place whatever
    // its state.
    return a.library == b.library && a.classNumber == b.classNumber && a.item == b.item && a.method == b.method &&
           a.line == b.line;
}

int32_t DBGcurrentLine(const methodcall& call)
{
    if (call.position == 0)
        return 0;
    // The hook is asked before the next line is taken although the call may be marked as running,
    // so this test has to precede the one for running.
    if (&call == hookCall)
        return call.lineNumber + 1;
    // A call that runs, or waits under newer entries of its context, stands in the line that
    // called them.
    if (call.running)
        return call.lineNumber;
    const qeventqueue* owner = call.owner;
    return owner && owner->head() != &call ? call.lineNumber : call.lineNumber + 1;
}

int32_t DBGpreviousLine(const methodcall& call) { return call.lineNumber; }

DBGposition DBGpositionAt(const methodcall& call, int32_t line)
{
    // The flags keep their defaults; DBGaddBreakpoint sets them on its own copy.
    DBGposition p;
    p.library = call.classRef.library;
    p.classNumber = call.classRef.classNumber;
    p.item = call.storedId;
    p.method = call.index;
    p.line = line;
    return p;
}

DBGposition DBGpositionOf(const methodcall& call) { return DBGpositionAt(call, DBGcurrentLine(call)); }

// ---- no-debug libraries

void DBGsetNoDebug(void* library, bool noDebug)
{
    if (noDebug)
        noDebugLibraries().insert(library);
    else
        noDebugLibraries().erase(library);
}

bool DBGisDebuggable(const void* library) { return !noDebugLibraries().count(library); }

bool DBGcallIsDebuggable(const methodcall* call)
{
    // The validity test comes before classRef is read, since the pointer may belong to a call that
    // has ended. Null answers false.
    return call && methodcall::isValid(call) && DBGisDebuggable(call->classRef.library);
}

// ---- on and off

void DBGstartup()
{
    DBGstate& s = st();
    // A second start leaves the running session alone, with its breakpoints and halts; the
    // assignment below would wipe them.
    if (s.active)
        return;
    DBGstate fresh;
    fresh.active = true;
    fresh.runMode = DBGrunGo;
    s = fresh;
    DBGwatchDelete(0);
    DBGloadTraceSettings();
    // The options come from the first open library. With none open, or one of another type, the
    // cast gives null and the defaults apply.
    if (tqappfile* first = dynamic_cast<tqappfile*>(APPlibFirst(false)))
        DBGloadOptions(*first);
    else
        DBGresetOptions();
}

void DBGshutdown()
{
    // The flags are dropped directly and not through DBGleaveHaltedMode, so no resume is prepared
    // and nothing is broadcast. Fields not named here keep their values until DBGstartup replaces
    // the whole state.
    DBGwatchDelete(0);
    DBGstate& s = st();
    s.showing = false;
    s.active = false;
    s.halted = false;
    s.breakpoints.clear();
    s.breakpoints.shrink_to_fit();
    s.haltedCalls.clear();
    DBGtraceFlush();
}

// Only the flag goes: breakpoints, watches and the trace log stay.
void DBGclearActive() { st().active = false; }

bool DBGisActive() { return st().active; }

// ---- breakpoints

int DBGfindBreakpoint(const DBGposition& position)
{
    // Gives the index of the first match, disabled ones included, or -1. The index holds only
    // until the table changes.
    const auto& b = st().breakpoints;
    for (size_t i = 0; i < b.size(); ++i)
        if (DBGsamePosition(b[i], position))
            return int(i);
    return -1;
}

bool DBGaddBreakpoint(const DBGposition& position, bool oneTime, bool disabled)
{
    // Equal positions are not looked for: adding one twice makes two entries, of which
    // DBGfindBreakpoint gives the first.
    DBGstate& s = st();
    if (s.breakpoints.size() >= size_t(DBGmaxBreakpoints)) {
        // A full table says so rather than dropping the breakpoint without a word.
        SYSbeep();
        return false;
    }
    DBGposition p = position;
    p.oneTime = oneTime ? 1 : 0;
    p.disabled = disabled ? 1 : 0;
    s.breakpoints.push_back(p);
    return true;
}

void DBGremoveBreakpoint(int index)
{
    // An index out of range is ignored, so the -1 of DBGfindBreakpoint can be passed straight in.
    // Later entries move down by one.
    auto& b = st().breakpoints;
    if (index >= 0 && size_t(index) < b.size())
        b.erase(b.begin() + index);
}

void DBGclearBreakpoints() { st().breakpoints.clear(); }

void DBGgetGoPoint(DBGposition& out) { out = st().goPoint; }

// This is the live table, not a copy: adding or removing a breakpoint while walking it breaks the
// walk.
const std::vector<DBGposition>& DBGgetBreakpoints() { return st().breakpoints; }

// ---- the line hook

bool DBGlineHook(methodcall* call, const handle* lines)
{
    (void)lines;  // the call's own lines are read where lines that do nothing are passed over
    // Answers true when the method is to halt before this line. The call is null when DBGidle asks
    // for a break with no line at hand.
    DBGstate& s = st();
    // A command breakpoint must not outlive this line, or it would halt in some unrelated
    // debuggable method later.
    if (call && !DBGcallIsDebuggable(call)) {
        s.commandBreakpoint = false;
        return false;
    }
    s.watchHalt = false;
    if (!s.active)
        return false;
    const bool stop = stepStops(call);
    str255 watchText;
    bool watchHalted = false;
    if (DBGwatchCount() > 0)
        watchHalted = DBGwatchCheck(s.resuming, watchText);
    // The breakpoint command reads this flag. It moves its call back one line and asks for a halt;
    // after the resume the same line runs again, and the flag lets it pass instead of halting
    // forever.
    s.resumedOnThisLine = s.resuming;
    // The first line after a resume runs without looking for a halt, because the breakpoint that
    // stopped it would stop it again. The line is traced now, since the halt left that out.
    if (s.resuming) {
        if (call && (s.tracing || (s.stepping && stop)))
            DBGtraceLine(DBGpositionOf(*call), nullptr, false);
        s.resuming = false;
        s.goPoint = DBGposition{};
        s.goCall = DBGcallRef{};
        return false;
    }
    if (call && DBGcurrentLine(*call) == 0)
        return false;
    bool stopHere = stop;
    // The request counts for one line only. Setting stepping as well makes haltReason name a step
    // and not a breakpoint.
    if (s.stepNextRequest) {
        s.stepNextRequest = false;
        s.editor = false;
        stopHere = true;
        s.stepping = true;
    }
    s.watchHalt = watchHalted;
    const int halt = haltReason(call, stopHere, watchHalted);
    // The usual way out for a line with nothing to report; the pending requests are cleared here
    // because traceOrHalt, which does it otherwise, is not reached.
    if (!halt && !s.tracing) {
        clearStatusShown();
        s.eventBreakPending = false;
        s.commandBreakpoint = false;
        return false;
    }
    return traceOrHalt(call, halt, watchText);
}

bool DBGexecLineHook(methodcall& call)
{
    // Past its last line a method has nothing to halt at: it ends.
    if (const handle* block = call.lines(); block && !call.cacheEntry() && call.position > 0) {
        seqnrec line;
        int32_t total = 0;
        if (!line.parseAt(*block, call.position, total))
            return false;
    }
    // The former value is put back, not null, so that a hook entered within another leaves the
    // outer one's line count right.
    const methodcall* outer = hookCall;
    hookCall = &call;
    const bool halts = DBGlineHook(&call, call.lines());
    hookCall = outer;
    return halts;
}

bool DBGwantsStop() { return st().active && st().halted; }

// ---- error halts

bool DBGerrorBreak(methodcall* call, int errorNumber, const strxxx* errorData)
{
    DBGstate& s = st();
    // A position may have been in the middle of being shown when the error came; with showing left
    // on, DBGenterHaltedMode would refuse.
    s.showing = false;
    if (!call) {
        // The error is already taken, so the second report only confirms the halt and leaves
        // number, text and call as first recorded.
        if (s.errorHalt) {
            s.commandBreakpoint = false;
            s.eventBreakPending = false;
            DBGenterHaltedMode();
            return true;
        }
        call = DBGnewestCall(CTXmain());
    }
    if (!s.active || DBGoptions().ignoreErrors || !DBGcallIsDebuggable(call)) {
        s.errorHalt = false;
        return false;
    }
    // Only the first report of an error fills in its text and holds its call.
    if (!s.errorHalt) {
        s.errorHalt = true;
        s.errorNumber = errorNumber;
        str255 message, own;
        setText(message, DBGtextErrorHalt);
        ERRgetText(errorNumber, errorData, own);
        own.convertCharset(STRtagInternal);
        std::string text(reinterpret_cast<const char*>(message.chars()), size_t(message.length()));
        std::string ownText(reinterpret_cast<const char*>(own.chars()), size_t(own.length()));
        // The first $ takes the number, the second the error's own text. From "E $: $" with error
        // 1109 and text "abc" comes "E 1109: abc"; the second search starts behind the number, and
        // the inserted text is not searched, so a $ in it stays.
        if (size_t at = text.find('$'); at != std::string::npos) {
            std::string number = std::to_string(errorNumber);
            text.replace(at, 1, number);
            if (size_t next = text.find('$', at + number.size()); next != std::string::npos)
                text.replace(next, 1, ownText);
        }
        // Line breaks and other control characters become blanks, which keeps the status on one
        // line.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        s.errorText.set(text.c_str(), STRtagInternal);
        s.errorCall = DBGhold(call);
        DBGbringFrameToFront();
        s.haltedCalls.push_back(DBGhold(call));
    }
    s.commandBreakpoint = false;
    s.eventBreakPending = false;
    // The failing line is the one shown, and the one that runs again.
    if (call->lineStart > 0 && call->position > call->lineStart) {
        // Both fields go back together, say position 52 to 40 and lineNumber 5 to 4. Afterwards
        // position equals lineStart, so a repeated report does not move the call a second time.
        call->position = call->lineStart;
        --call->lineNumber;
    }
    leaveCache(*call);
    DBGenterHaltedMode();
    // Set after the mode change, which blanks the status on entry.
    s.statusText = s.errorText;
    s.statusShown = true;
    DBGshowPosition(DBGpositionOf(*call), call, true, false);
    return true;
}

bool DBGexecTakesError(methodcall& call, int error, const strxxx& text)
{
    return DBGerrorBreak(&call, error, text.isEmpty() ? nullptr : &text);
}

bool DBGcoreBreakOnError(int number, const strxxx* objectText)
{
    // The executor's report of an error the debugger took arrives here once more.
    if (!st().errorHalt)
        return false;
    return DBGerrorBreak(nullptr, number, objectText);
}

void DBGrequestEventBreak()
{
    // Only notes the wish; haltReason turns it into a halt at the next line of a debuggable method
    // that has no stronger reason.
    if (DBGeventBreak())
        st().eventBreakPending = true;
}

bool DBGisHalting() { return st().haltedAtLine || st().errorHalt; }
bool DBGisErrorHalt() { return st().errorHalt; }
const strxxx& DBGerrorHaltText() { return st().errorText; }

bool DBGidle(bool checkKey, bool breakKeyDown)
{
    // Answers whether a halt was reported. A taken error comes before the break key, and if the
    // newest call may not be debugged, neither is looked at.
    DBGstate& s = st();
    methodcall* newest = DBGnewestCall(CTXmain());
    bool answer = false;
    if (!newest || DBGcallIsDebuggable(newest)) {
        if (s.active && s.errorHalt && s.errorCall.get()) {
            if (!s.goPoint.isEmpty())
                DBGshowPosition(s.goPoint, s.errorCall.get(), true, false);
            s.statusText = s.errorText;
            s.statusShown = true;
            if (s.tracing || s.stepping)
                DBGaddTraceLine(nullptr, &s.statusText, false, false);
            SYSbeep();
            answer = true;
        } else if (checkKey && !DBGoptions().breakKeyOff) {
            s.breakPending = breakKeyDown;
            if (breakKeyDown) {
                // With resuming still on, the hook would take its early way out and the key would
                // be lost.
                s.resuming = false;
                answer = DBGlineHook(nullptr, nullptr);
            }
        }
    }
    // An error or line halt is reported by one pass only; after it DBGisHalting answers false.
    s.errorHalt = false;
    s.haltedAtLine = false;
    clearStatusShown();
    return answer;
}

bool DBGrequestBreak()
{
    // True only for a request newly made; one already waiting, or a key switched off in the
    // options, answers false.
    DBGstate& s = st();
    if (DBGoptions().breakKeyOff || s.breakPending)
        return false;
    s.breakPending = true;
    return true;
}

void DBGpollBreakKey(const os::Msg& m)
{
    if (!st().active || !APPisPause(m))
        return;
    // A method of a library that may not be debugged runs on through the key.
    if (methodcall* newest = DBGnewestCall(CTXmain()); newest && !DBGcallIsDebuggable(newest))
        return;
    DBGrequestBreak();
}

bool DBGfirstLook(const os::Msg& m)
{
    if (!st().active || !APPisPause(m))
        return false;
    return DBGidle(true, true);
}

void DBGnoteFirstHandler(evtmessage&) { DBGrequestEventBreak(); }

bool DBGisStepping() { return st().stepping; }
void DBGstepNext(bool on) { st().stepNextRequest = on; }

bool DBGtraceOrStepOff()
{
    // A breakpoint on a line that does nothing is seen only when lines are read one by one.
    return !st().tracing && !st().stepping && st().breakpoints.empty();
}

bool DBGresumedOnThisLine() { return st().resumedOnThisLine; }

void DBGclassChanged(void* library, int32_t classNumber)
{
    DBGstate& s = st();
    bool dropped = false;
    // Only the main context's calls are searched. The chain is a copy of plain pointers, so the
    // loop must end once cancelUpTo has run, as the entries after it may be gone.
    for (qevent* e : DBGchainOf(CTXmain())) {
        auto* call = e->kind == EVTkindMethodCall ? static_cast<methodcall*>(e) : nullptr;
        if (call && call->classRef.library == library && call->classRef.classNumber == classNumber) {
            CTXmain()->cancelUpTo(nullptr, nullptr, false);
            dropped = true;
            break;
        }
    }
    if (s.goPoint.library == library && s.goPoint.classNumber == classNumber) {
        s.goPoint = DBGposition{};
        s.goCall = DBGcallRef{};
        dropped = true;
    }
    if (dropped) {
        // The counter goes up before the broadcast, so that a listener comparing it sees the
        // change.
        ++s.marksCounter;
        DBGbroadcast(DBGnoteMarksChanged);
    }
}

void DBGforgetMethodCall(const void* call)
{
    DBGstate& s = st();
    // The step target is not emptied here: stepStops takes a dead reference that still has its
    // serial as a call that has returned, and ends the step there.
    auto forget = [call](DBGcallRef& ref) {
        if (ref.get() == call)
            ref = DBGcallRef{};
    };
    forget(s.selectionCall);
    forget(s.viewedCall);
    forget(s.errorCall);
}

void DBGforgetQueuedObject(qevent* object)
{
    if (object && object->kind == EVTkindMethodCall)
        DBGforgetMethodCall(object);
}

// ---- the halted mode

bool DBGmayChangeMode() { return !st().showing; }

bool DBGenterHaltedMode()
{
    // Answers whether the halted mode holds now, so asking again while halted succeeds and
    // broadcasts nothing.
    DBGstate& s = st();
    if (s.halted)
        return true;
    if (!DBGmayChangeMode())
        return false;
    // Set before DBGsetHalted so that whoever hears its broadcasts already finds the debugger
    // halted.
    s.halted = true;
    DBGsetHalted(true);
    return true;
}

bool DBGleaveHaltedMode()
{
    DBGstate& s = st();
    if (!s.halted)
        return true;
    if (!DBGmayChangeMode())
        return false;
    s.halted = false;
    DBGsetHalted(false);
    return true;
}

void DBGsetHalted(bool halted)
{
    DBGstate& s = st();
    if (halted) {
        methodcall* newest = DBGnewestCall(CTXmain());
        qevent* head = CTXmain() ? CTXmain()->head() : nullptr;
        // There is a go point only when the newest method call heads the main queue. With another
        // event on top of it, execution would not go on at that call's line, so the point stays
        // empty.
        if (newest && head == newest) {
            s.goPoint = DBGpositionOf(*newest);
            s.goCall = DBGhold(newest);
        } else {
            s.goPoint = DBGposition{};
            s.goCall = DBGcallRef{};
        }
        ++s.marksCounter;
        DBGbroadcast(DBGnoteMarksChanged);
        DBGbroadcast(DBGnoteHaltEntered);
        VALnotifyDebuggerPane();
        s.modeBeforeHalt = s.runMode;
        s.statusText.set("", STRtagInternal);
        s.statusShown = true;
        return;
    }
    MEDforgetHaltedCalls();
    DBGwatchPrune(0);
    // Tracing falls back to the option, so a trace switched on for one run ends here unless the
    // option keeps it on.
    s.tracing = DBGoptions().traceAlways;
    s.watchHalt = false;
    s.breakPending = false;
    s.commandBreakpoint = false;
    s.eventBreakPending = false;
    // The former step is wiped, so a command that resumes with a step has to set its target after
    // the halted mode is left.
    s.stepping = false;
    s.stepTarget = DBGcallRef{};
    s.stepAnyCall = false;
    s.modeBeforeHalt = 0;
    s.errorHalt = false;
    s.haltedAtLine = false;
    // Makes the next line hook let its line pass, which gets the method off the line it halted at.
    s.resuming = true;
    s.runMode = DBGrunGo;
    s.statusText.set("", STRtagInternal);
    s.statusShown = true;
}

// ---- shown positions

void DBGshowPosition(const DBGposition& position, methodcall* call, bool bringToFront, bool newWindow)
{
    DBGstate& s = st();
    // While this is on, DBGmayChangeMode refuses, so nothing set off by opening the editor can
    // enter or leave the halt halfway through.
    s.showing = true;
    // The call held here also decides which context DBGviewedContext gives.
    if (call)
        s.viewedCall = DBGhold(call);
    if (newWindow)
        s.editor = false;
    if (bringToFront || s.editor) {
        s.shownPosition = position;
        ++s.showCount;
        // The method editor comes to the position: the method with the line current.
        if (bringToFront && position.library && position.method >= 0) {
            methodpos at;
            at.library = static_cast<tqappfile*>(position.library);
            at.classNumber = position.classNumber;
            at.group = position.item;
            at.method = position.method;
            at.line = position.line;
            // The call may have ended since the position was formed; the method is then opened
            // without an instance and without the halted call's values.
            const bool live = call && methodcall::isValid(call);
            if (methodeditor* e = MEDopenMethod(at, nullptr, live ? static_cast<appinst*>(call->getInstance()) : nullptr);
                e && live && s.halted)
                MEDshowHaltedCall(*e, call);
        }
        DBGbroadcast(DBGnoteMarksChanged);
    }
    s.showing = false;
}

void DBGclearSelection()
{
    st().selection = DBGposition{};
    // Zero is a valid method number, so an empty selection needs -1.
    st().selection.method = -1;
    st().selectionCall = DBGcallRef{};
}

void DBGsetSelection(const DBGposition& position, methodcall* call)
{
    st().selection = position;
    st().selectionCall = call ? DBGhold(call) : DBGcallRef{};
}

bool DBGstatusShown() { return st().editor && !st().statusText.isEmpty(); }

void DBGsetEditor(bool set) { st().editor = set; }

void DBGdebugOptionsForEditor(bool& first, bool& second)
{
    first = DBGoptions().editorDefault1;
    second = DBGoptions().editorDefault2;
}

void DBGbringFrameToFront() { frameInFront = true; }
void DBGrestoreForeground() { frameInFront = false; }
void DBGforgetForeground() { frameInFront = false; }

void DBGbroadcast(int code, intptr_t first, intptr_t second) { FLDbroadcast(code, first, second); }

// ---- chains

std::vector<qevent*> DBGchainOf(qcontext* context)
{
    std::vector<qevent*> chain;
    if (!context)
        return chain;
    // The lock covers the copying only. Once the function returns, entries can leave the queue, so
    // a chain is for immediate use and not for keeping.
    qlockGuard guard;
    for (qevent* e = context->head(); e; e = e->next)
        chain.push_back(e);
    return chain;
}

methodcall* DBGnewestCall(qcontext* context)
{
    for (qevent* e : DBGchainOf(context))
        if (e->kind == EVTkindMethodCall)
            return static_cast<methodcall*>(e);
    return nullptr;
}

qcontext* DBGviewedContext()
{
    // Falls back to the main context when no call is viewed, the viewed one is gone, or it belongs
    // to no context.
    if (methodcall* viewed = st().viewedCall.get())
        if (qcontext* c = viewed->owningContext())
            return c;
    return CTXmain();
}

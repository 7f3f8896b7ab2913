// The line marks record: see debugmarks.h.
#include "ide/debugger/debugmarks.h"

#include <set>

#include "exec/context.h"
#include "ide/idenums.h"

namespace {

// Both parts must match: the same class number in another library is a different class.
bool ofClass(const methodcall& call, void* library, int32_t classNumber)
{
    return call.classRef.library == library && call.classRef.classNumber == classNumber;
}

// Keeps the chain's order, newest first, so front() is the newest call of the class. The kind test
// must come before the cast, and cancelled calls are left out. The pointers are not held, so they
// are good only while the calls exist.
std::vector<methodcall*> callsOfClass(qcontext* context, void* library, int32_t classNumber)
{
    std::vector<methodcall*> calls;
    for (qevent* e : DBGchainOf(context))
        if (e->kind == EVTkindMethodCall && !e->cancelled && ofClass(*static_cast<methodcall*>(e), library, classNumber))
            calls.push_back(static_cast<methodcall*>(e));
    return calls;
}

// The position of the stack mark n (1 to 31) in the flags, 0 when none.
int stackNumber(uint16_t flags) { return flags & DBGmarkStackMask; }

}  // namespace

// Gives 0 for a line without a mark.
uint16_t DBGlineMarks::flagsAt(int16_t item, int16_t method, int32_t line) const
{
    for (const DBGmark& m : marks)
        if (m.item == item && m.method == method && m.line == line)
            return m.flags;
    return 0;
}

// Keeps one mark per line by OR-ing the flags. Two different stack numbers must not meet on one
// line, since 1 and 2 would merge into 3; DBGbuildLineMarks numbers each distinct position once.
void DBGlineMarks::add(int16_t item, int16_t method, int32_t line, uint16_t flags)
{
    for (DBGmark& m : marks)
        if (m.item == item && m.method == method && m.line == line) {
            m.flags |= flags;
            return;
        }
    marks.push_back(DBGmark{flags, item, method, line});
}

// Takes a snapshot of one class that DBGapplyLineMarks can later write back. The counter stored
// here ties the record to the present debugger state.
void DBGbuildLineMarks(void* library, int32_t classNumber, DBGlineMarks& out)
{
    DBGstate& s = DBGglobal();
    out.marks.clear();
    out.stack.clear();
    out.counter = s.marksCounter;
    out.shownCall = DBGcallRef{};
    std::vector<methodcall*> calls = callsOfClass(DBGviewedContext(), library, classNumber);
    methodcall* viewed = s.viewedCall.get();
    // The newest call is the default; the viewed call replaces it when it belongs to this class.
    methodcall* shown = calls.empty() ? nullptr : calls.front();
    for (methodcall* c : calls)
        if (c == viewed)
            shown = c;
    if (shown)
        out.shownCall = DBGhold(shown);
    const bool goHere = s.goPoint.library == library && s.goPoint.classNumber == classNumber;
    if (goHere && s.goCall.get() == viewed)
        out.add(s.goPoint.item, s.goPoint.method, s.goPoint.line, DBGmarkGoPoint);
    for (const DBGposition& b : s.breakpoints) {
        if (b.library != library || b.classNumber != classNumber)
            continue;
        // One-time and ordinary breakpoints use different flags, and the disabled flag is added to
        // either, so applying the record can restore the kind and the state.
        uint16_t flags = b.oneTime ? DBGmarkOneTime : DBGmarkBreakpoint;
        if (b.disabled)
            flags |= DBGmarkDisabled;
        out.add(b.item, b.method, b.line, flags);
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        methodcall* c = calls[i];
        DBGposition here = DBGpositionOf(*c);
        // The current mark needs a go point; without one the calls still get their stack numbers.
        if (c == shown && !s.goPoint.isEmpty()) {
            uint16_t flags = DBGmarkCurrent;
            if (i == 0 && DBGsamePosition(here, s.goPoint)) {
                flags |= DBGmarkNewestAtGo;
                if (s.watchHalt)
                    flags |= DBGmarkWatchHalt;
            }
            out.add(here.item, here.method, here.line, flags);
        }
        bool known = false;
        for (const DBGposition& p : out.stack)
            known = known || DBGsamePosition(p, here);
        if (!known && out.stack.size() < size_t(DBGmaxStackNumbers)) {
            out.stack.push_back(here);
            out.add(here.item, here.method, here.line, uint16_t(out.stack.size()));
        }
    }
}

// Replaces the debugger's marks for one class with those of the record. A stack number links a
// call's old position, in marks.stack, to the line that now carries the mark, and the calls on the
// main context are moved accordingly.
void DBGapplyLineMarks(const DBGlineMarks& marks)
{
    DBGstate& s = DBGglobal();
    // A record built under another counter value is ignored whole, before anything is changed.
    if (marks.counter != s.marksCounter || marks.stack.size() > size_t(DBGmaxStackNumbers))
        return;
    // The class is the one the record's positions name: its first stack entry, the go point, or
    // a breakpoint's; a record without any names no class and changes nothing.
    void* library = nullptr;
    int32_t classNumber = 0;
    methodcall* shownCall = marks.shownCall.get();
    if (shownCall) {
        library = shownCall->classRef.library;
        classNumber = shownCall->classRef.classNumber;
    } else if (!marks.stack.empty()) {
        library = marks.stack[0].library;
        classNumber = marks.stack[0].classNumber;
    } else if (!marks.selection.isEmpty()) {
        library = marks.selection.library;
        classNumber = marks.selection.classNumber;
    } else {
        return;
    }
    methodcall* viewed = s.viewedCall.get();
    // Cleared first, so a go point whose mark is no longer in the record does not survive.
    if (s.goPoint.library == library && s.goPoint.classNumber == classNumber && s.goCall.get() == viewed) {
        s.goPoint = DBGposition{};
        s.goCall = DBGcallRef{};
    }
    // Runs from the end because removing an entry shifts those after it; a forward loop would skip
    // the neighbour of a removed one.
    for (size_t i = s.breakpoints.size(); i-- > 0;)
        if (s.breakpoints[i].library == library && s.breakpoints[i].classNumber == classNumber)
            DBGremoveBreakpoint(int(i));
    std::vector<methodcall*> calls = callsOfClass(CTXmain(), library, classNumber);
    std::set<methodcall*> moved;
    std::vector<DBGposition> stack = marks.stack;
    for (const DBGmark& m : marks.marks) {
        DBGposition at;
        at.library = library;
        at.classNumber = classNumber;
        at.item = m.item;
        at.method = m.method;
        at.line = m.line;
        if (m.flags & DBGmarkGoPoint) {
            s.goPoint = at;
            s.goCall = s.viewedCall;
        }
        if (m.flags & (DBGmarkBreakpoint | DBGmarkOneTime))
            DBGaddBreakpoint(at, (m.flags & DBGmarkOneTime) != 0, (m.flags & DBGmarkDisabled) != 0);
        // One mark can be go point, breakpoint and stack entry together, so these tests are
        // independent. A mark without a stack number gives 0 and stops here.
        const int n = stackNumber(m.flags);
        if (n < 1 || size_t(n) > stack.size())
            continue;
        for (methodcall* c : calls) {
            if (moved.count(c) || !DBGsamePosition(DBGpositionOf(*c), stack[size_t(n) - 1]))
                continue;
            DBGmoveCallToLine(*c, m.item, m.method, m.line, true);
            moved.insert(c);
        }
        stack[size_t(n) - 1] = at;
    }
    // A call whose line is gone cannot go on where it stood.
    for (methodcall* c : calls)
        if (!moved.count(c)) {
            CTXmain()->cancelUpTo(nullptr, nullptr, false);
            break;
        }
    s.selection = marks.selection;
    s.selectionCall = marks.selectionCall;
    // The pointer was fetched before the moves and a possible cancel, so it is checked again
    // before it is held.
    if (shownCall && methodcall::isValid(shownCall))
        s.viewedCall = DBGhold(shownCall);
    else
        s.viewedCall = calls.empty() ? DBGcallRef{} : DBGhold(calls.front());
    // Makes records built before this change stale, this one included.
    ++s.marksCounter;
}

// Looks only at the main context's chain, not at the halted flag: one call from a debuggable
// library is enough.
bool DBGhaltedInUserCode()
{
    for (qevent* e : DBGchainOf(CTXmain()))
        if (e->kind == EVTkindMethodCall && DBGcallIsDebuggable(static_cast<methodcall*>(e)))
            return true;
    return false;
}

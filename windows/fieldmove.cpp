// The field-move requests; see fieldmove.h.
#include "windows/fieldmove.h"

#include <string>

#include "exec/context.h"
#include "exec/linereader.h"
#include "fields/entry.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "values/fldval.h"
#include "windows/wincommands.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

// Everything an entry field holds, as the selection of one that is entered again.
constexpr int32_t wholeText = 100000000;

WINSTfieldMove pending;
// The serials of the queued events that carry out the pending request and the one before it
// (0: none).
uint32_t pendingEventSerial = 0;
uint32_t previousEventSerial = 0;

fldbasic* carryOut(const WINSTfieldMove& request);

// Carries out the request it was queued with once the queue reaches it, behind the method that
// made it: the user events queued after it (keys typed into the field) find the focus there.
class qfieldmoveevent : public qevent {
public:
    explicit qfieldmoveevent(const WINSTfieldMove& request) : qevent(EVTkindEmpty), request(request) {}
    void run() override
    {
        if (pendingEventSerial == serial) {
            pending = WINSTfieldMove{};
            pendingEventSerial = 0;
        }
        carryOut(request);
        dispose();
    }
    WINSTfieldMove request;
    bool replacedOne = false;  // it carries out a request that took the place of an earlier one
};

// The queued event of the pending request while it waits on the context, or null.
qfieldmoveevent* pendingEvent(qcontext& context)
{
    if (!pendingEventSerial)
        return nullptr;
    for (qevent* e = context.head(); e; e = e->next)
        if (e->serial == pendingEventSerial)
            return dynamic_cast<qfieldmoveevent*>(e);
    return nullptr;
}

void setRequest(int32_t code, fldbasic* container)
{
    pending.previousCode = pending.code;
    pending.previousContainer = pending.container;
    pending.previousSerial = pending.containerSerial;
    pending.code = code;
    pending.container = container;
    pending.containerSerial = container ? FLDserialOf(container) : 0;
}

// Whether a request takes the focus somewhere (not merely back to the field it is in).
bool movesAway(const WINSTfieldMove& request)
{
    return request.code != 0 && request.code != WINmoveCurrent && request.code != WINmoveToNumber;
}

// The entry field that has the focus in a window that enters data gets all its text selected.
void selectFocusText(RECREF& ctx)
{
    fldwininst* w = WINSTtopInstance(&ctx);
    fldbasic* focus = FLDglobals().focus;
    if (!w || w->entryMode == 0 || w->entryMode == -1 || !focus || focus->kind != FLDkindEntry ||
        FLDgetTopParent(focus) != w)
        return;
    if (auto* entry = dynamic_cast<flded*>(focus))
        entry->setSelection(0, wholeText);
}

// The request for a field: its number in the window, or in the container that holds it.
void requestField(fldbasic* f)
{
    fldbasic* container = f->parent && f->parent != FLDgetTopParent(f) ? f->parent : FLDgetTopParent(f);
    setRequest(WINmoveToNumber + f->number, container);
}

std::string textOf(strxxx& s) { return std::string(s.cstring(STRtagInternal), size_t(s.length())); }

// The focus moves as a tab key moves it: the field left gives back its value and hears that it
// is left (and may keep the focus), then the field entered hears its focus events and, as a
// field tabbed into, gets its whole text selected, so that typing replaces it. A field that has
// the focus already is entered afresh all the same: naming it asks for the same state as naming
// any other field, and keys queued next would otherwise join the text at the old caret.
void focusOn(fldbasic* f)
{
    const uint32_t serial = FLDserialOf(f);
    EVsendFieldEvent(FLDevFocusOnly, f, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
    // The window's activation comes first, then the field's focus event.
    for (int turn = 0; turn < 2 && FLDdoDeferredWork(true, false, true); ++turn) {
    }
    if (FLDisSame(f, serial) && FLDglobals().focus == f)
        EVsendFieldEvent(FLDevFocusEntered, f, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
}

// The first (last) field of a window that takes the focus: from the window itself, forward (back).
fldbasic* endField(fldbasic* window, bool first)
{
    bool stop = false;
    return FLDfindNextFocusable(window, true, first, stop);
}

}  // namespace

WINSTfieldMove& WINSTfieldMoveRequest() { return pending; }

int WINSTrequestFieldMove(int command, fldbasic* named)
{
    switch (command) {
    case WINcmdReenterField:
    case WINcmdReenterFieldSelected: setRequest(WINmoveCurrent, nullptr); return 0;
    case WINcmdNextField: setRequest(WINmoveNext, nullptr); return 0;
    case WINcmdPreviousField: setRequest(WINmovePrevious, nullptr); return 0;
    case WINcmdFirstField: setRequest(WINmoveFirst, nullptr); return 0;
    case WINcmdLastField: setRequest(WINmoveLast, nullptr); return 0;
    case WINcmdCancelFieldMove:
        pending.code = pending.previousCode;
        pending.container = pending.previousContainer;
        pending.containerSerial = pending.previousSerial;
        return 0;
    case WINcmdGoToField:
    case WINcmdGoToNamedField:
        // A name that finds nothing: 347 has nowhere to go; 345 leaves the request as it was.
        if (!named || named->number <= 0)
            return command == WINcmdGoToNamedField ? WINcmdErrNothingToMoveTo : 0;
        requestField(named);
        return 0;
    default: return 0;
    }
}

int WINSTfieldMoveCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const int command = line.command();
    fldbasic* named = nullptr;
    if (command == WINcmdGoToField || command == WINcmdGoToNamedField) {
        str255 name;
        if (int error = line.getParamText(ctx, name))
            return error;
        // 345 names the data the field shows, looked for in every window; 347 names the field.
        named = command == WINcmdGoToField ? WINSTfindFieldGlobal(ctx, textOf(name), true, true)
                                           : WINSTfindField(ctx, textOf(name));
        // A field that shows no data (a tree list, a button) is named by its own name.
        named = named || command != WINcmdGoToField ? named : static_cast<fldbasic*>(FLDfieldOfTopWindow(name, true));
    }
    qfieldmoveevent* waiting = pendingEvent(context);
    // The current field, once the queue gets there, is the one the waiting move goes to: that
    // move is asked for again (entering a field selects its whole text), not a stay in the field
    // the focus is leaving, or the keys queued next would go there. A move in tab order with
    // keys queued behind it is not asked for again: it would move on once more.
    const bool reenter = command == WINcmdReenterField || command == WINcmdReenterFieldSelected;
    if (reenter && waiting && movesAway(waiting->request) &&
        (waiting->request.code > WINmoveToNumber || waiting->next == context.userEventPlace())) {
        const WINSTfieldMove move = waiting->request;
        pending.previousCode = pending.code;
        pending.previousContainer = pending.container;
        pending.previousSerial = pending.containerSerial;
        pending.code = move.code;
        pending.container = move.container;
        pending.containerSerial = move.containerSerial;
    } else {
        if (int error = WINSTrequestFieldMove(command, named))
            return error;
        if (reenter)
            selectFocusText(ctx);
    }
    // A name that finds nothing leaves the request, and what is queued for it, as they were.
    if (command == WINcmdGoToField && (!named || named->number <= 0))
        return 0;
    if (command == WINcmdCancelFieldMove) {
        // The request put back is carried out where it was queued: by the waiting event when
        // it took that one's place, else by its own event.
        if (waiting && waiting->replacedOne) {
            waiting->request = pending;
        } else {
            if (waiting)
                waiting->request = WINSTfieldMove{};
            pendingEventSerial = previousEventSerial;
            previousEventSerial = 0;
        }
        return 0;
    }
    // A new request replaces the waiting one unless user events were queued behind that one:
    // they were meant for the field it moves to.
    if (waiting && waiting->next == context.userEventPlace()) {
        waiting->request = pending;
        waiting->replacedOne = true;
        return 0;
    }
    // The request is carried out behind the method (ahead of a data-entry wait, as the user's
    // events are).
    auto* move = new qfieldmoveevent(pending);
    previousEventSerial = waiting ? pendingEventSerial : 0;
    pendingEventSerial = move->serial;
    qevent* queued = move;
    context.queueUserEvents(&queued, 1);
    return 0;
}

fldbasic* WINSTcarryOutFieldMove()
{
    WINSTfieldMove request = pending;
    pending = WINSTfieldMove{};
    pendingEventSerial = previousEventSerial = 0;
    return carryOut(request);
}

namespace {

fldbasic* carryOut(const WINSTfieldMove& request)
{
    fldbasic* focus = FLDglobals().focus;
    fldbasic* window = focus ? FLDgetTopParent(focus) : nullptr;
    if (request.code == WINmoveToNumber + 0 || request.code == 0)
        return nullptr;
    if (request.code > WINmoveToNumber) {
        fldbasic* in = FLDisSame(request.container, request.containerSerial) ? request.container : nullptr;
        fldbasic* f = in ? FLDfindField(in, request.code - WINmoveToNumber, false, -1) : nullptr;
        if (f)
            focusOn(f);
        return f;
    }
    if (!WINSTof(window))
        return nullptr;
    // Next and previous move as Tab and Shift+Tab do: the field left gives back its value and
    // hears that it is left (and may keep the focus) before the next one takes it.
    if (focus && (request.code == WINmoveNext || request.code == WINmovePrevious)) {
        EVsendFieldEvent(request.code == WINmoveNext ? FLDevTab : FLDevShiftTab, focus, nullptr, nullptr, 0, true,
                         nullptr, 0, false, 0);
        return FLDglobals().focus != focus ? FLDglobals().focus : nullptr;
    }
    bool stop = false;
    fldbasic* target = nullptr;
    switch (request.code) {
    case WINmoveCurrent: target = focus; break;
    case WINmoveNext: target = FLDfindNextFocusable(focus, true, true, stop); break;
    case WINmovePrevious: target = FLDfindNextFocusable(focus, true, false, stop); break;
    case WINmoveFirst: target = endField(window, true); break;
    case WINmoveLast: target = endField(window, false); break;
    default: break;
    }
    if (target && !stop && target != focus)
        focusOn(target);
    return stop ? nullptr : target;
}

}  // namespace

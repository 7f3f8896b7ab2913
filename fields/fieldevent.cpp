// Field events: the record, posting and sending, the delivery state machine and the default
// actions. See fieldevent.h.
#include "fields/fieldevent.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/appevent.h"
#include "core/command.h"
#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/services.h"
#include "exec/services.h"
#include "fields/container.h"
#include "fields/contextmenu.h"
#include "fields/drag.h"
#include "fields/eventproc.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/idetable.h"
#include "library/instance.h"
#include "notation/answers.h"
#include "notation/item.h"
#include "platform/wobproc.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

// Entered by the constructor and left by the destructor, so EVisFieldEvent can tell a live field
// event from any other pointer without reading the object.
constexpr uint32_t fieldEventTag = REGtag("QFEV");

// The fields whose event methods are running now, each with the code it hears, innermost last.
std::vector<std::pair<const fldbasic*, int32_t>>& hearing()
{
    // Entries are pushed and popped by hearingScope around the sending of a message. The field
    // pointers are compared and never read, so an entry may outlast a field that its own method
    // destroyed.
    static std::vector<std::pair<const fldbasic*, int32_t>> fields;
    return fields;
}

// The destructor pops the last entry, whichever it is, so scopes must end in the reverse order of
// their start. Copying is deleted because a copy would pop a second entry.
struct hearingScope {
    hearingScope(const fldbasic* f, int32_t code) { hearing().emplace_back(f, code); }
    ~hearingScope() { hearing().pop_back(); }
    hearingScope(const hearingScope&) = delete;
    hearingScope& operator=(const hearingScope&) = delete;
};

// The delivery guard: while it stands, the window of the guarded field defers its closing.
struct guard {
    fldwindow* window = nullptr;
    xwnd* object = nullptr;
    // Taken with the pointer, because delivery can destroy the window; the destructor of the guard
    // compares it before touching the window.
    uint32_t windowSerial = 0;
    // The value found on entry, which makes guards nest. With two guards on one window the outer
    // saves 0 and the inner saves 1; the inner puts 1 back, and only the outer, restoring 0, may
    // queue the postponed close.
    uint8_t saved = 0;

    explicit guard(fldbasic* f)
    {
        // With no live field the guard keeps a null window, and its destructor then does nothing.
        if (!f || !FLDisField(f))
            return;
        window = dynamic_cast<fldwindow*>(FLDgetEnclosingWindow(f, false));
        // The design environment's own windows close when they are asked to.
        if (window && WNDisIdeWindow(window))
            window = nullptr;
        if (!window)
            return;
        object = window->getWindowObject();
        windowSerial = window->serialNumber;
        saved = window->closeDeferred;
        window->closeDeferred = 1;
    }
    ~guard()
    {
        // A window destroyed during delivery fails the serial test and is left alone, even if
        // another field now has its address.
        if (window && FLDisSame(window, windowSerial)) {
            window->closeDeferred = saved;
            // A close put off while the event was delivered is finished once delivery is over.
            if (!saved && window->closePending)
                EVTmainQueue()->insertAfterPending(new qcmdevent(FLDcmdDeferredClose));
        }
    }
    guard(const guard&) = delete;
    guard& operator=(const guard&) = delete;
};

// Runs what delivery left in the out slot: the follow-up of a sent event runs at once.
void runFollowUp(qevent*& out)
{
    // The two empty events are shared markers, compared by address: they stand for an answer and
    // are neither run nor deleted.
    if (out && out != &EVTemptyEvent && out != &EVTemptyMenuEvent) {
        qevent* f = out;
        // Cleared before the run because a field event deletes itself in run(), so the slot must
        // not keep pointing at it.
        out = nullptr;
        f->run();
    }
    out = nullptr;
}

// The fallback target when nothing has the focus. It is null when there is no top window, when
// that window is already closed or when its root field is gone.
fldbasic* topWindowField()
{
    xwnd* top = XWNDtopWindow();
    return top && !top->closed && FLDisField(top->rootField) ? top->rootField : nullptr;
}

bool isPushButtonMode2(fldbasic* f) { return f && f->kind == FLDkindPushButton && f->buttonMode == 2; }

// An integer event parameter.
void addInt(evtmessage& m, int kind, int32_t v)
{
    // The value is a local, so it is handed over by value: the last argument of EVTaddParameter is
    // the inverse of byReference, as FLDsendEventWithParams shows.
    fldval value;
    value.setLong(v);
    EVTaddParameter(m, kind, &value, true);
}

// An item reference parameter; an empty reference when there is no item.
void addItem(evtmessage& m, int kind, notationitem* item)
{
    fldval value;
    if (item)
        value.setItemRef(item, true);
    else
        value.setItemRef(NOTnewPlainItem(0), true);
    // The parameter is added even without an item, so a method finds a reference under this kind
    // in either case.
    EVTaddParameter(m, kind, &value, true);
}

void addText(evtmessage& m, int kind, const strxxx& text)
{
    fldval value;
    value.setChar(text, 0);
    EVTaddParameter(m, kind, &value, true);
}

}  // namespace

// ---- the record

fldevent::fldevent(int32_t c, fldbasic* f, const qpoint* p, const qkey* k, os::Win w, bool methods, uint32_t msg,
                   fldbasic* guardF)
    : qevent(EVTkindFieldEvent), code(c), window(w), message(msg), toMethods(methods ? 1 : 0)
{
    REGenter(this, fieldEventTag, serial);
    if (p)
        point = *p;
    // An event built without a key still gets a qkey from fromModifiers(), since later steps read
    // key for any code, such as the Ctrl test when data entry is finished.
    key = k ? *k : qkey::fromModifiers();
    // FLDserialOf gives 0 for a null or gone field, and serials start at 1, so a non-zero serial
    // proves that the field is live and may be stored.
    if (uint32_t s = FLDserialOf(f)) {
        fieldPtr = f;
        fieldSerial = s;
    }
    if (uint32_t s = FLDserialOf(guardF)) {
        guardField = guardF;
        guardSerial = s;
    }
}

fldevent::~fldevent()
{
    REGleave(this);
    // The follow-up is owned, except for the two shared markers. Code that moves it elsewhere must
    // set followUp to null, or it would be deleted here as well.
    if (followUp && followUp != &EVTemptyEvent && followUp != &EVTemptyMenuEvent)
        delete followUp;
}

bool EVisFieldEvent(const void* object) { return object && REGisLive(object, fieldEventTag); }

// Answers null once the field is destroyed, even if a new field was built at the same address. The
// raw fieldPtr stays set, and resolveTarget uses that to tell "its field is gone" from "it never
// named one".
fldbasic* fldevent::field() const { return FLDisSame(fieldPtr, fieldSerial) ? fieldPtr : nullptr; }

void fldevent::setField(fldbasic* f, os::Win w)
{
    // The serial comes first and decides the pointer: a gone field is stored as null with serial
    // 0.
    fieldSerial = FLDserialOf(f);
    fieldPtr = fieldSerial ? f : nullptr;
    window = w;
}

// The event owns the object from here on and deletes it in its destructor unless a default action
// moves it out.
void fldevent::setFollowUp(qevent* object) { EVTassignOwned(followUp, object); }

qevent* fldevent::clone() const
{
    // The copy goes through field(), so a field that is gone is not named again. It is built with
    // message 0 and no guard field.
    auto* c = new fldevent(code, field(), &point, &key, window, toMethods != 0, 0, nullptr);
    c->forwardedCode = forwardedCode;
    c->detail = detail;
    c->defaultAction = defaultAction;
    c->redispatch = redispatch;
    c->continueDelivery = continueDelivery;
    c->drag = drag;
    // The follow-up is cloned, not shared, because each event deletes its own.
    if (followUp && followUp != &EVTemptyEvent)
        c->followUp = followUp->clone();
    // The text is copied just while the code is FLDevCharacters. Delivery of typed characters
    // clones first and changes the code of the clone afterwards.
    if (code == FLDevCharacters)
        c->chars = chars;
    return c;
}

// The event ends itself here: it is deleted directly when its click was refused, otherwise by
// EVdeliverFieldEvent. The caller must not use it after run().
void fldevent::run()
{
    // The shared flag and the code test are copied to locals because the event no longer exists
    // when they are used after delivery.
    const std::shared_ptr<bool> refused = setCurrentRefused;
    const bool isSetCurrent = code == FLDevActivateFocus;
    // A click tied to a set-current event that was refused is dropped without being delivered to
    // any container or method.
    if (refused && !isSetCurrent && *refused) {
        delete this;
        return;
    }
    // A guard field that has gone becomes null, and EVdeliverFieldEvent then guards the window of
    // the event's own field.
    fldbasic* g = FLDisSame(guardField, guardSerial) ? guardField : nullptr;
    const bool handled = EVdeliverFieldEvent(this, g);
    // Only the set-current event raises the flag, so the clicks tied to it must run after it for
    // the refusal to reach them.
    if (refused && isSetCurrent && !handled)
        *refused = true;
}

// Ties a click to the event that makes its field current: both hold one shared bool. If the first
// is refused it sets the bool to true, and the click then deletes itself in run(). Several clicks
// can be tied to one event, since an existing flag is reused.
void EVtieToSetCurrent(qevent* setCurrent, qevent* click)
{
    if (!EVisFieldEvent(setCurrent) || !EVisFieldEvent(click) || setCurrent == click)
        return;
    auto* s = static_cast<fldevent*>(setCurrent);
    if (!s->setCurrentRefused)
        s->setCurrentRefused = std::make_shared<bool>(false);
    static_cast<fldevent*>(click)->setCurrentRefused = s->setCurrentRefused;
}

// ---- posting and sending

void EVpostFieldEvent(int32_t code, fldbasic* f, const qpoint* p, const qkey* k, os::Win w, bool methods,
                      fldbasic* guardF, uint32_t msg, bool forwarded)
{
    auto* e = new fldevent(code, f, p, k, w, methods, msg, guardF);
    // An event marked as forwarded skips the step in deliver that first tells the focused field
    // about it.
    e->forwarded = forwarded ? 1 : 0;
    EVTmainQueue()->pushHead(e);
}

void EVinsertFieldEvent(int32_t code, fldbasic* f, const qpoint* p, const qkey* k, os::Win w, bool methods,
                        fldbasic* guardF, uint32_t msg)
{
    EVTmainQueue()->insertAfterPending(new fldevent(code, f, p, k, w, methods, msg, guardF));
}

bool EVdeliverFieldEvent(fldevent* record, fldbasic* guardF)
{
    // Without a guard field of its own the event guards the window of the field it names.
    guard g(guardF ? guardF : record->field());
    qevent* out = nullptr;
    // The guard stands until this function returns, so a close of the window stays put off during
    // the follow-up too, not just during the delivery itself.
    bool handled = record->deliver(out);
    // The record is deleted before the follow-up runs, so a sender must not read it after this
    // call. What is left in the out slot was detached from the record and outlives it.
    delete record;
    runFollowUp(out);
    return handled;
}

bool EVsendFieldEvent(int32_t code, fldbasic* f, const qpoint* p, const qkey* k, os::Win w, bool methods,
                      fldbasic* guardF, uint32_t msg, bool forwarded, int32_t value)
{
    auto* e = new fldevent(code, f, p, k, w, methods, msg, guardF);
    e->forwarded = forwarded ? 1 : 0;
    // Must be set before delivery, since addParameters reads it as the line, column, tab or menu
    // slot that the code calls for.
    e->value = value;
    return EVdeliverFieldEvent(e, guardF);
}

bool EVsendFieldEventChars(int32_t code, fldbasic* f, const std::string& chars, fldbasic* guardF)
{
    auto* e = new fldevent(code, f, nullptr, nullptr, 0, true, 0, guardF);
    e->chars = chars;
    return EVdeliverFieldEvent(e, guardF);
}

bool EVsendFieldEventToMethods(int32_t code, fldbasic* f, const qkey* k, fldbasic* guardF, const qpoint* p, os::Win w)
{
    auto* e = new fldevent(code, f, p, k, w, true, 0, guardF);
    // Without a default action the event stops after the methods have heard it, and the containers
    // are not asked unless redispatch is set.
    e->defaultAction = 0;
    // A double click on a field without the focus first goes to the focused field as FLDevForward.
    // With neither flag, delivery would end there; redispatch allows the turn that restores the
    // double-click code, so the clicked field's methods hear it, and then delivery stops.
    e->redispatch = (code == FLDevMouseDouble || code == FLDevRightDouble) ? 1 : 0;
    return EVdeliverFieldEvent(e, guardF);
}

bool FLDsendEventWithParams(fldbasic* field, int32_t code, std::initializer_list<FLDeventParam> params)
{
    // An event that cannot be sent (gone field, events suppressed, no input accepted) answers
    // true, because nobody objected to it.
    if (!field || !FLDisField(field) || FLDglobals().eventSuppression > 0 || !FLDacceptsInput(field))
        return true;
    auto* m = new evtmessage(code, field, nullptr, nullptr);
    for (const FLDeventParam& p : params)
        EVTaddParameter(*m, p.kind, p.value, !p.byReference);
    bool stillRunning = false;
    int error = 0;
    str255 errorText;
    const bool goAhead = m->send(stillRunning, error, errorText);
    // An empty text is passed as null, so that the report does not receive a blank message as its
    // text.
    if (error)
        ERRreportNoLocation(false, error, errorText.isEmpty() ? nullptr : &errorText);
    // A handler still running (held in a modal operation) keeps the message.
    if (!stillRunning)
        delete m;
    // An error counts as a refusal even when the methods let the event go ahead.
    return goAhead && !error;
}

bool EVmethodsHear(const fldbasic* f, int32_t code)
{
    // Field and code must both match: a field now hearing a click does not count as hearing a key.
    // The whole list is searched, so outer calls count too, not just the innermost.
    for (const auto& [field, heard] : hearing())
        if (field == f && heard == code)
            return true;
    return false;
}

// ---- target resolution

fldevent::target fldevent::resolveTarget()
{
    // Besides the field and its window, the target carries two wishes that deliver acts on:
    // needsFocus asks that the focused field hear of the event first, takeFocus that the target
    // become the focus. The work is repeated for each turn of the delivery because the code can
    // change in between.
    target t;
    fldbasic* own = field();
    FLDglobalState& g = FLDglobals();
    // The raw pointer is tested on purpose. An event whose field has gone gets a null target
    // instead of falling to the focus, which might be an unrelated field.
    if (fieldPtr) {
        t.field = own;
        t.window = window;
    } else {
        t.field = g.focus;
    }
    // A reference, so each assignment to F below changes the target that is returned.
    fldbasic*& F = t.field;
    auto asOk = [&] {
        if (!F)
            F = topWindowField();
        t.window = 0;
        // A cancel comes here twice. At first it stays with its own field and asks for no focus;
        // the default action then marks it forwarded and asks for another turn, in which it goes
        // on to the top field.
        if (code == FLDevCancel && !forwarded)
            return;
        t.needsFocus = true;
        fldbasic* top = FLDgetTopParent(F);
        // Field commands stay with the field that has the focus; the others move up to the top
        // field.
        if (top && top != F && !(detail >= FLDcmdFieldFirst && detail <= FLDcmdFieldLast))
            F = top;
    };
    switch (code) {
    case FLDevFocused:
    case FLDevForward:
        F = g.focus;
        t.window = 0;
        break;
    case FLDevTab:
    case FLDevShiftTab:
        F = g.focus;
        t.window = 0;
        t.needsFocus = true;
        break;
    case FLDevWindowActivate:
    case FLDevQueued:
    case FLDevCommand:
        F = g.focus;
        asOk();
        break;
    case FLDevOk:
    case FLDevCancel: asOk(); break;
    case FLDevKey:
        // A key for the focus that comes before the deferred field work of a window just opened
        // (a task queues keys right after opening it): the window's activation and its first
        // field's focus come first, so that the key goes to that field, as typed keys would.
        if (!F && !own) {
            // The work is done in the loop condition, at most twice, and ends early when
            // FLDdoDeferredWork answers false.
            for (int turn = 0; turn < 2 && FLDdoDeferredWork(true, false, true); ++turn) {
            }
            F = g.focus;
        }
        // With no focus at all, the key goes to the root field of the top window, which may still
        // have a use for it.
        if (!F)
            F = topWindowField();
        break;
    case FLDevClose:
    case FLDevMaximised:
    case FLDevMinimised:
    case FLDevRestored:
    case FLDevWindowMoved:
    case FLDevWindowResized:
        if (own) {
            // A move or resize troubles the focused field only when the event's own field is a
            // class field; the other four events always ask for it.
            t.needsFocus = (code != FLDevWindowMoved && code != FLDevWindowResized) || own->isClassField();
            if (fldbasic* top = FLDgetTopParent(own); top != own) {
                F = top;
                // Zero makes the end of this function look up the window of the new target; the
                // old one belonged to the field below.
                t.window = 0;
            }
        }
        // While a window is being placed, its size and position events get no target, so no
        // container or method hears them. Restored and close still pass.
        if (!g.windowEvents && code != FLDevRestored && code != FLDevClose) {
            F = nullptr;
            t.window = 0;
            t.needsFocus = t.takeFocus = false;
        }
        break;
    case FLDevMouseDouble:
    case FLDevRightDouble:
        if (F) {
            xwnd* o = F->getWindowObject();
            // A double click counts only in the top window; anywhere else it loses its target.
            if (o != XWNDtopWindow())
                F = nullptr;
        }
        if (!F || !FLDacceptsInput(F))
            break;
        // From here a double click follows the rule of a single press, as it too can move the
        // focus to the field.
        [[fallthrough]];
    case FLDevMouseDown:
    case FLDevRightDown:
    case FLDevTabChanging:
    case FLDevQueuedClick:
    case FLDevQueuedDoubleClick:
        // A greyed field ignores the mouse: a queued click on it is lost the same way.
        if ((code == FLDevQueuedClick || code == FLDevQueuedDoubleClick) && FLDisDisabled(F))
            F = nullptr;
        if (!F || !FLDacceptsInput(F))
            break;
        // Nothing is asked for when the field already has the focus, which spares it a forward
        // event about itself.
        t.takeFocus = t.needsFocus = F != g.focus;
        // Such a field takes the event without becoming the focus. needsFocus stays set, so the
        // field that has the focus is still told first.
        if (F->kind == FLDkindToolbarField || !F->canDoCommand(code))
            t.takeFocus = false;
        break;
    case FLDevClick:
        // The click that follows a double click on a field without the focus tells the focused
        // field first; push buttons of mode 2 are exempt.
        if (message == FLDmLeftDouble && F && F != g.focus && !isPushButtonMode2(F))
            t.needsFocus = true;
        break;
    case FLDevNextField:
    case FLDevPrevField:
    case FLDevQueuedDde: t.needsFocus = true; break;
    case FLDevFocusOnly: t.takeFocus = t.needsFocus = F && F != g.focus && F->canDoCommand(FLDevFocusOnly); break;
    case FLDevClickWithFocus:
        // The focus is compared before the code becomes a plain click, since the FLDevClick case
        // alone would not ask for it here.
        t.needsFocus = F && F != g.focus;
        code = FLDevClick;
        break;
    default: break;
    }
    // Fills in the window for each case that left it at zero.
    if (F && !t.window)
        t.window = FLDgetHwnd(F);
    return t;
}

// ---- delivery

bool fldevent::deliver(qevent*& out)
{
    FLDglobalState& g = FLDglobals();
    if (code == FLDevCharacters) {
        // Several typed characters: one key event each, then one key-up with the last.
        for (unsigned char ch : chars) {
            // Each character goes out as a separate clone, which EVdeliverFieldEvent deletes. For
            // "ab" that makes key a, key b and then key-up b. A refused key does not stop the ones
            // after it, and the whole text reports as handled.
            auto* k = static_cast<fldevent*>(clone());
            k->code = FLDevKey;
            k->key = qkey::qkeyChar(ch, false, false, false);
            EVdeliverFieldEvent(k, nullptr);
        }
        if (!chars.empty()) {
            auto* up = static_cast<fldevent*>(clone());
            up->code = FLDevKeyUp;
            up->key = qkey::qkeyChar(static_cast<unsigned char>(chars.back()), false, false, false);
            EVdeliverFieldEvent(up, nullptr);
        }
        return true;
    }
    out = nullptr;
    int32_t origCode = code;
    // A default action may turn the code into another one and ask for a further turn. The limit
    // ends a chain that would never settle.
    for (int turns = 0; turns < 64; ++turns) {
        target t = resolveTarget();
        fldbasic* F = t.field;
        os::Win W = t.window;
        // Say field A has the focus and B is pressed. Turn one sends A an FLDevForward that
        // carries the mouse-down code; runDefault restores that code, and in turn two B takes the
        // focus and hears the press. If A refuses, the delivery ends before B gets the focus. The
        // forwarded mark keeps this to one time per event.
        if (t.needsFocus && !forwarded && g.focus) {
            forwardedCode = code;
            forwarded = 1;
            code = FLDevForward;
            F = g.focus;
            W = FLDgetHwnd(F);
            t.takeFocus = false;
        }
        if (t.takeFocus && F) {
            FLDsetFocusField(F);
            // The focus change is carried through now, so that containers and methods already see
            // the field as the focus.
            FLDdoDeferredWork(true, false, true);
        }
        // Containers first.
        if ((defaultAction || redispatch) && F) {
            F->sendEventToOwner(*this, out);
            // The empty event is a container's refusal. The focus that was to be restored on
            // mouse-up is dropped with it.
            if (out == &EVTemptyEvent) {
                g.pendingFocus = nullptr;
                return false;
            }
            if (out) {
                auto* fe = EVisFieldEvent(out) ? static_cast<fldevent*>(out) : nullptr;
                // Another object from a container replaces the rest of the delivery and runs as
                // the follow-up, unless it is a field event that asks for delivery to continue.
                if (!fe || !fe->continueDelivery)
                    return true;
            }
        }
        // Methods.
        if (toMethods && code <= FLDevLastForMethods && F) {
            fldbasic* container = FLDgetContainer(F, false, true);
            // Fields of a container in design mode, or of one of this kind, do not run event
            // methods.
            if (container && (container->inDesign() || container->kind == FLDkindContainer1068))
                container = nullptr;
            if (container) {
                // Read before the call, because a method may destroy the field it runs for.
                uint32_t serialF = FLDserialOf(F);
                // What a container left is put aside, since callEventMethod clears the slot. It is
                // deleted if the methods end the delivery and put back if they let it go on.
                qevent* kept = out;
                out = nullptr;
                if (!callEventMethod(F, container, out)) {
                    if (kept && kept != &EVTemptyEvent)
                        delete kept;
                    return false;
                }
                if (out) {
                    if (kept && kept != &EVTemptyEvent)
                        delete kept;
                    return true;
                }
                out = kept;
                // If a method destroyed the field, the default action still runs, but with no
                // field.
                if (FLDisSame(F, serialF))
                    FLDdoDeferredWork(true, false, true);
                else
                    F = nullptr;
            }
        }
        if (out && out != &EVTemptyEvent) {
            // An event that let delivery continue goes to the main queue, which frees the slot for
            // what the default action may leave there.
            EVTmainQueue()->pushHead(out);
            out = nullptr;
        }
        // Without a default action, only a redispatched event whose code was replaced goes
        // further, so that runDefault can bring back its own code.
        if (!defaultAction && (!redispatch || code == origCode))
            return true;
        // Zero means that the default action is finished, anything else that the code changed and
        // needs another turn.
        if (!runDefault(F, W, out))
            return true;
    }
    return true;
}

// ---- the methods

bool fldevent::callEventMethod(fldbasic* F, fldbasic*, qevent*& out)
{
    // True means that delivery may go on, which includes the cases where no message is sent; false
    // means that a method discarded the event or an error occurred.
    out = nullptr;
    FLDglobalState& g = FLDglobals();
    // The status events tell of a change of state, not of input: a field that was just disabled
    // (or is hidden or shown while disabled) no longer accepts input, yet hears them.
    bool status = code >= FLDevDisabled && code <= FLDevShown;
    if (g.eventSuppression > 0 || code == 0 || code > FLDevLastForMethods || (!FLDacceptsInput(F) && !status))
        return true;
    switch (code) {
    case FLDevFocused:
    case FLDevForward:
        // A top field is not told about the focus it has, because focus events are for fields
        // inside a window.
        if (!F->parent)
            return true;
        // A press that stays under the same flagged ancestor as the focused field does not count
        // as leaving it, so that field's methods are not told.
        if (code == FLDevForward && (forwardedCode == FLDevMouseDown || forwardedCode == FLDevRightDown) && field() &&
            FLDgetFlaggedAncestor(field()) == FLDgetFlaggedAncestor(F))
            return true;
        break;
    case FLDevMouseDown:
    case FLDevMouseUp:
    case FLDevMouseDouble:
        // The second argument picks the switch that is asked: 1 for left-button events, 2 for
        // right-button events and 3 for keys.
        if (!FLDeventsOn(F, 1))
            return true;
        break;
    case FLDevRightDown:
    case FLDevRightUp:
    case FLDevRightDouble:
    case FLDevRightMouse:
        if (!FLDeventsOn(F, 2))
            return true;
        break;
    case FLDevKey:
        if (!FLDeventsOn(F, 3))
            return true;
        break;
    case FLDevKeyUp:
    case FLDevNextField:
    // No method is called for these, but their default actions still run.
    case FLDevPrevField: return true;
    default: break;
    }
    // On the heap because a handler held in a modal operation keeps the message after this
    // function has returned.
    auto* m = new evtmessage(code, F, &key, nullptr);
    addParameters(code, *m);
    bool stillRunning = false;
    int error = 0;
    str255 errorText;
    bool goAhead = true;
    {
        // The inner block limits the entry to the send, so that EVmethodsHear answers true only
        // while the methods are really running.
        hearingScope scope(F, code);
        goAhead = m->send(stillRunning, error, errorText);
    }
    bool result = true;
    if (error) {
        ERRreportNoLocation(false, error, errorText.isEmpty() ? nullptr : &errorText);
        result = false;
    }
    // A handler still running (held in a modal operation) keeps the message in its context, and
    // the message carries out its default action when it completes; one that completed its event
    // early (and goes on once it is done) leaves the default action to the sender. A close that
    // no method discarded is carried out by its sender, here (the click's default is the field
    // layer's own).
    const auto& close = SVCserviceTable().events.closeWindowOf;
    // The field is tested again since its methods may have destroyed it. The second argument is
    // true for FLDevClose and false for EVcloseNoAsk.
    if (goAhead && !error && close && (code == FLDevClose || code == EVcloseNoAsk) && FLDisField(F))
        close(F, code == FLDevClose);
    if (!stillRunning) {
        delete m;
        // A method that discarded the event ends its delivery: it is refused.
        if (!goAhead)
            result = false;
    }
    return result;
}

void fldevent::addParameters(int32_t c, evtmessage& m)
{
    // The code is passed in rather than read from the event, so that a forward event can add the
    // parameters of the event it stands for.
    switch (c) {
    case FLDevForward:
        addInt(m, FLDparForwardedCode, forwardedCode);
        // A forwarded mouse-down gives its code as one parameter, followed by the x, y and window
        // of the press.
        if (forwardedCode > 0 && forwardedCode <= FLDevLastForMethods)
            addParameters(forwardedCode, m);
        return;
    case FLDevClick:
    // The one value field is read by code: a line for clicks, a column for headings, a tab for a
    // tab change.
    case FLDevDoubleClick: addInt(m, FLDparLine, value); return;
    case FLDevHeadingClick:
    case FLDevColumnResized: addInt(m, FLDparColumn, value); return;
    case FLDevTabChanging: addInt(m, FLDparTab, value); return;
    case FLDevMouseDown:
    case FLDevMouseUp:
    case FLDevMouseDouble:
    case FLDevRightDown:
    case FLDevRightUp:
    case FLDevRightDouble:
        addInt(m, FLDparX, point.x);
        addInt(m, FLDparY, point.y);
        addInt(m, FLDparWindow, int32_t(window));
        return;
    case FLDevKey: {
        str15 character;
        // Both key parameters are present for any key: a character key has virtual key 0, and a
        // virtual key has an empty character.
        if (key.isCharacter()) {
            unsigned char ch = static_cast<unsigned char>(key.getChar());
            character.set(&ch, 1, STRtagOs);
        }
        addText(m, FLDparCharacter, character);
        addInt(m, FLDparVirtualKey, key.isVirtual() ? key.getVChar() : 0);
        return;
    }
    // Commands are shown to methods with an offset of 11000: detail 5 arrives as 11005.
    case FLDevCommand: addInt(m, 8, detail + 11000); return;
    case FLDevContextMenu: {
        // The menu about to show (its slot in value), so that methods can change its lines, and
        // the field the click was on.
        const auto& menuOf = FLDserviceTable().popupMenuInstance;
        // A value of 0 means that no menu is at hand, and the method then gets an empty reference.
        void* menu = menuOf && value ? menuOf(int16_t(value)) : nullptr;
        addItem(m, FLDparContextMenu, menu ? NOTinstanceItemOf(menu) : nullptr);
        const auto& fieldItem = EXECserviceTable().fields.liveFieldItem;
        fldbasic* clicked = FLDglobals().contextMenuField;
        addItem(m, FLDparFieldRef, clicked && fieldItem ? fieldItem(clicked) : nullptr);
        return;
    }
    case FLDevDragStart:
    case FLDevDrop:
    case FLDevMayDrop:
        // The event only points at the drag record, which can end before the event is delivered,
        // so it is checked before it is read.
        if (drag && FLDisDragRecord(drag)) {
            if (drag->dragValue)
                EVTaddParameter(m, FLDparDragType, drag->dragValue.get(), true);
            else
                addInt(m, FLDparDragType, -1);
            // Passed by reference, unlike the other parameters here.
            EVTaddParameter(m, FLDparDragValue, &FLDdragDataValue(*drag, false), false);
            addInt(m, FLDparLine, drag->targetPart);  // the line of a list under the drag
        }
        return;
    default: return;
    }
}

// ---- default actions

namespace {

void leaveEvent(qevent*& out, qevent* o) { EVTassignOwned(out, o); }

// Window activation: the field's window comes to the front (unless it is a toolbar's or a
// follow-up waits), then as the activation mode asks: focus only, done, the follow-up, or the
// mouse event that caused it.
int defaultActivation(fldevent& e, fldbasic* F, qevent*& out)
{
    FLDglobalState& g = FLDglobals();
    // The window to raise is that of the event's own field. F may be another field, as
    // resolveTarget replaces it with the focus for FLDevWindowActivate.
    fldbasic* own = e.field();
    xwnd* X = own ? own->getWindowObject() : nullptr;
    xwnd* Y = XWNDtopWindow();
    bool raised = false;
    // A window that is already on top is raised again only in mode 2, when it is zoomed and not
    // minimised.
    if (X && XWNDisObject(X) && (X != Y || (e.detail == 2 && X->minimised == 0 && XWNDisZoomed(X))) &&
        !XWNDisToolbarWindow(X) && X->rootField) {
        if (!e.followUp) {
            XWNDbringToFront(X, 1, 0);
            raised = true;
        }
    }
    if (e.detail == 3) {
        e.code = FLDevFocusOnly;
        // One more turn follows, in which the focus-only rule of resolveTarget gives the field the
        // focus without a press.
        return 1;
    }
    if (e.detail == 2) {
        if (raised)
            FLDdoDeferredWork(true, false, true);
        return 0;
    }
    if (e.followUp) {
        leaveEvent(out, e.followUp);
        // The follow-up now belongs to the out slot; clearing it keeps the event's destructor from
        // deleting it.
        e.followUp = nullptr;
        return 0;
    }
    if (F) {
        auto* c = dynamic_cast<fldcontainer*>(F->getButtonContainer());
        // Pressing the cancel button must not make the focused field hear that it is being left,
        // hence the forwarded mark. The present focus is remembered and given back by the
        // mouse-up.
        if (c && c->cancelButton == F) {
            e.forwarded = 1;
            g.pendingFocus = g.focus;
        }
    }
    // A press on the window's frame, or one without a field, ends with the activation.
    if (e.message == FLDmNcLeftDown || !F)
        return 0;
    e.code = e.message == FLDmRightDown ? FLDevRightDown : FLDevMouseDown;
    return 1;
}

// The left button down: a drag may begin, else the field's mouse handling; a release that came
// before the handling ran follows as its own event.
int defaultMouseDown(fldevent& e, fldbasic* F, os::Win W)
{
    if (!F || e.message == FLDmNcLeftDown)
        return 0;
    if (!F->inDesign()) {
        uint32_t serialF = FLDserialOf(F);
        // A non-zero answer means that the drag has used up the press. Otherwise the field is
        // checked again, because that call may have destroyed it.
        if (F->dragDrop(W, FLDmLeftDown, 0, os::makeLong(e.point.x, e.point.y), 1))
            return 0;
        if (!FLDisSame(F, serialF))
            return 0;
        // Read before mouseEvent, since the button can change while that runs. The release is then
        // posted without methods, so that only the containers and the field's own handling get it.
        bool upAlready = !WNDmouseLeftButtonDown();
        F->mouseEvent(W, FLDmLeftDown, e.key, e.point, true);
        if (upAlready && FLDisSame(F, serialF))
            EVpostFieldEvent(FLDevMouseUp, F, &e.point, &e.key, W, false, F, 0, false);
    } else if (const auto& s = FLDserviceTable(); s.designMouseDown) {
        s.designMouseDown(F, W, FLDmLeftDown);
    }
    return 0;
}

// Tab and Shift+Tab: the focus moves to the next focusable field (Ctrl within the container,
// Alt among every field), or the window is asked for its next or previous field.
int defaultTab(fldevent& e, qevent*& out)
{
    FLDglobalState& g = FLDglobals();
    if (!g.focus)
        return 0;
    bool forward = e.code == FLDevTab;
    bool stop = false;
    fldbasic* next = nullptr;
    if (e.key.isCtrl() && g.focus->parent)
        next = FLDfindNextFocusable(g.focus, false, forward, stop);
    else
        next = FLDfindNextFocusable(g.focus, !e.key.isAlt(), forward, stop);
    // The search itself can ask for an end, and the focus then stays where it is.
    if (stop)
        return 0;
    if (next) {
        FLDsetFocusField(next);
        FLDdoDeferredWork(true, false, true);
        // Left for after this event, so that the methods of the new field hear it once the Tab is
        // finished.
        leaveEvent(out, new fldevent(FLDevFocusEntered, next, nullptr, &e.key, 0, true, 0, nullptr));
    } else {
        auto* ahead = new fldevent(forward ? FLDevNextField : FLDevPrevField, FLDgetTopParent(g.focus), nullptr,
                                   &e.key, 0, true, 0, nullptr);
        // The focused field has already been told about the Tab, so the event that asks the window
        // does not tell it again.
        ahead->forwarded = 1;
        leaveEvent(out, ahead);
    }
    return 0;
}

// An edit command: the field's own edit handling, else its window's; the changing ones are
// followed by the edit-done event.
int defaultEditCommand(fldevent& e, fldbasic* F)
{
    static const int edit[] = {2, 4, 3, 5, 6, 1};
    // The offset from FLDevEditFirst picks the number sent with the message, so the order of the
    // table must follow the order of the codes. Only the six edit codes reach this line, through
    // runDefault.
    const int n = edit[e.code - FLDevEditFirst];
    if (!F)
        return 0;
    bool taken = F->eventProc(FLDgetHwnd(F), FLDmEditCommand, 2, n, 0) != 0;
    // The window is offered the command only when the field did not take it and is not itself the
    // window.
    if (!taken)
        if (fldbasic* top = FLDgetTopParent(F); top && top != F)
            taken = top->eventProc(FLDgetHwnd(top), FLDmEditCommand, 2, n, 0) != 0;
    const int32_t c = e.code;
    // Copy and select-all leave the text as it was, so they are not followed by an edit-done
    // event.
    if (taken && (c == FLDevCut || c == FLDevPaste || c == FLDevClear || c == FLDevUndo))
        EVinsertFieldEvent(FLDevEditDone, F, nullptr, nullptr, FLDgetHwnd(F), true, nullptr, 0);
    return 0;
}

// A command: a field command goes to the field (or its window), any other becomes an
// application command.
int defaultCommand(fldevent& e, fldbasic* F, qevent*& out)
{
    if (e.detail >= FLDcmdFieldFirst && e.detail <= FLDcmdFieldLast) {
        if (F && !F->eventProc(FLDgetHwnd(F), FLDmEditCommand, 2, e.detail, 0))
            if (fldbasic* top = FLDgetTopParent(F); top && top != F)
                top->eventProc(FLDgetHwnd(top), FLDmEditCommand, 2, e.detail, 0);
        return 0;
    }
    auto* command = new qcmdevent(e.detail);
    command->key = e.key;
    // The command runs after this event is deleted, as the follow-up of the delivery.
    leaveEvent(out, command);
    return 0;
}

}  // namespace

int fldevent::runDefault(fldbasic*& F, os::Win W, qevent*& out)
{
    FLDglobalState& g = FLDglobals();
    auto leave = [&](qevent* o) { EVTassignOwned(out, o); };
    switch (code) {
    case FLDevActivated:
    case FLDevFocused:
    case FLDevForward:
    case FLDevForwardVariant:
    case FLDevForwardVariant2:
        // The focused field has heard the forward event, so the real code comes back for the next
        // turn. When there was none, the delivery ends.
        code = forwardedCode;
        forwardedCode = 0;
        return code ? 1 : 0;
    // The click goes round once more as FLDevClickDone, which has no action of its own here and so
    // ends the delivery.
    case FLDevClick: code = FLDevClickDone; return 1;
    case FLDevClickCommand: code = FLDevCommand; return 1;
    case FLDevWindowActivate:
    case FLDevActivateFocus: return defaultActivation(*this, F, out);
    case FLDevMouseDown: return defaultMouseDown(*this, F, W);
    case FLDevMouseUp:
    case FLDevMouseDouble:
    case FLDevRightUp:
    case FLDevRightDouble: {
        if (F) {
            uint32_t msg = code == FLDevMouseUp       ? FLDmLeftUp
                           : code == FLDevMouseDouble ? FLDmLeftDouble
                           : code == FLDevRightUp     ? FLDmRightUp
                                                      : FLDmRightDouble;
            F->mouseEvent(W, msg, key, point, true);
        }
        if (code == FLDevMouseUp) {
            fldbasic* p = g.pendingFocus;
            // Taken and cleared before the focus moves, so it is used once. The field may have
            // been destroyed since the press, hence the liveness test.
            g.pendingFocus = nullptr;
            if (p && p != g.focus && FLDisField(p)) {
                FLDsetFocusField(p);
                leave(new fldevent(FLDevFocusOnly, p, nullptr, &key, 0, true, 0, nullptr));
            }
        }
        return 0;
    }
    case FLDevRightDown:
        if (F && !F->inDesign()) {
            // Pending focus work is finished before the field handles the press, and it may
            // destroy the field.
            FLDdoDeferredWork(true, false, true);
            if (FLDisField(F))
                F->mouseEvent(W, FLDmRightDown, key, point, true);
        } else if (const auto& s = FLDserviceTable(); F && s.designMouseDown) {
            // In a design the click selects and opens the design context menu.
            s.designMouseDown(F, W, FLDmRightDown);
        }
        return 0;
    case FLDevKey:
    case FLDevKeyUp:
        // A key is dropped when the methods have opened something modal.
        if (g.methodsOpenedModal)
            return 0;
        if (F && !FLDkeyToOwner(*this, F, W, code == FLDevKey ? FLDmKeyDown : FLDmKeyUp) && code == FLDevKey &&
            FLDisField(F)) {
            // A key no field took: a shortcut of a menu line in the bar, else the system key or help.
            const auto& s = FLDserviceTable();
            // The takers are asked in a fixed order: design hot key, popup menus of the window,
            // window menu, menu bar and last the system key or help. The first that takes the key
            // ends the search. A key-up does not get this far.
            if (s.designHotKey && s.designHotKey(key))
                return 0;
            // A popup menu of the window whose menu has the key as a line's shortcut takes it.
            if (fldbasic* top = FLDgetTopParent(F); top && !F->inDesign())
                if (fldbasic* handler = top->handleShortcut(key, true); handler && handler != F) {
                    handler->keyEvent(FLDgetHwnd(handler), FLDmKeyDown, key, true);
                    return 0;
                }
            if (s.windowMenuKey && s.windowMenuKey(F, key))
                return 0;
            if (qevent* command = s.barMenuKey ? s.barMenuKey(key) : nullptr)
                command->run();
            else
                WOBsystemKeyOrHelp(key);
        }
        return 0;
    case FLDevClose:
        if (auto* w = dynamic_cast<fldwindow*>(F ? FLDgetTopParent(F) : nullptr)) {
            // Marks the window as closing during the call, and the mark is removed only if the
            // window survived it.
            w->closing = 1;
            FLDcloseWindow(w, false, 1);
            if (FLDisField(w))
                w->closing = 0;
        }
        return 0;
    case FLDevOk:
    case FLDevCancel:
        if (code == FLDevCancel && !forwarded) {
            // The first turn was for the field itself; with the mark set, the next one takes the
            // cancel to the top field and then to the end of data entry.
            forwarded = 1;
            return 1;
        }
        g.pendingFocus = nullptr;
        if (const auto& s = FLDserviceTable(); s.finishEnterData)
            s.finishEnterData(code == FLDevOk, key.isCtrl());
        return 0;
    case FLDevTab:
    case FLDevShiftTab: return defaultTab(*this, out);
    case FLDevNextField:
    case FLDevPrevField:
        if (F) {
            // F is the field asked to search below itself, for Tab the top field of the window.
            fldbasic* next = F->getNextFocusable(true, code == FLDevNextField, 0);
            if (next) {
                FLDsetFocusField(next);
                FLDdoDeferredWork(true, false, true);
                leave(new fldevent(FLDevFocusEntered, next, nullptr, &key, 0, true, 0, nullptr));
            }
        }
        return 0;
    case FLDevQueued:
    case FLDevQueuedDde:
        leave(followUp);
        // Ownership has moved to the out slot, so the queued object runs after this event is
        // deleted.
        followUp = nullptr;
        return 0;
    case FLDevCommand: return defaultCommand(*this, F, out);
    case FLDevCut:
    case FLDevCopy:
    case FLDevPaste:
    case FLDevClear:
    case FLDevSelectAll:
    case FLDevUndo: return defaultEditCommand(*this, F);
    case FLDevQueuedClick:
    case FLDevQueuedDoubleClick:
        if (F)
            leave(new fldevent(code == FLDevQueuedClick ? FLDevClick : FLDevDoubleClick, F, nullptr, &key, 0, true, 0,
                               nullptr));
        return 0;
    // The cast requires that an event with this code was built as an fldtextdropevent.
    case FLDevTextDrop: FLDinsertDroppedText(static_cast<fldtextdropevent&>(*this)); return 0;
    case FLDevQueuedScroll:
        // The field is scrolled one step per count of detail; with no field nothing happens.
        for (int i = 0; F && i < detail; ++i)
            FLDscrollByKey(F, key.getVChar(), toMethods != 0);
        return 0;
    default: return 0;
    }
}

// ---- queued objects as field events

fldevent* EVfieldEventFromQueued(qevent* object, bool& isNew)
{
    // Tells the caller whether the result is a new wrapper or the very object that was passed in.
    isNew = true;
    if (object && object->kind == EVTkindFieldEvent && EVisFieldEvent(object)) {
        isNew = false;
        return static_cast<fldevent*>(object);
    }
    if (object && object->kind == EVTkindCommand) {
        auto* command = static_cast<qcmdevent*>(object);
        static const int32_t editCodes[] = {FLDevUndo, FLDevCut, FLDevCopy, FLDevPaste, FLDevClear, FLDevSelectAll};
        int32_t id = command->command;
        // Commands 1 to 6 are the edit commands in the order of the table: command 3 takes entry
        // 2, FLDevCopy. Their detail is left alone, while other commands carry their number in it.
        bool edit = id >= 1 && id <= 6;
        auto* e =
            new fldevent(edit ? editCodes[id - 1] : FLDevCommand, nullptr, nullptr, &command->key, 0, true, 0, nullptr);
        if (!edit) {
            e->detail = id;
            e->forwarded = id == ACMDpasteFromFile ? 1 : 0;
        }
        return e;
    }
    auto* e = new fldevent(FLDevQueued, nullptr, nullptr, nullptr, 0, true, 0, nullptr);
    // The wrapper owns the queued object. Its default action hands the object on to be run, after
    // the focused field has had its say.
    e->setFollowUp(object);
    return e;
}

// ---- text drops

fldtextdropevent::fldtextdropevent(fldbasic* target, const fldval& dropped, int32_t at)
    : fldevent(FLDevTextDrop, target, nullptr, nullptr, 0, false, 0, nullptr), dropValue(std::make_unique<fldval>()),
      targetField(target), targetSerial(FLDserialOf(target)), position(at)
{
    dropValue->assign(dropped);
    // The event can wait in a queue longer than the source of the drop exists, so it needs a copy
    // that shares nothing with it.
    dropValue->makeOwnCopy();
}

// Defined here, where fldval is a complete type, because unique_ptr must see the whole type to
// delete it.
fldtextdropevent::~fldtextdropevent() = default;

qevent* fldtextdropevent::clone() const
{
    fldbasic* target = FLDisSame(targetField, targetSerial) ? targetField : nullptr;
    return new fldtextdropevent(target, *dropValue, position);
}

void FLDinsertDroppedText(fldtextdropevent& drop)
{
    fldbasic* f = FLDisSame(drop.targetField, drop.targetSerial) ? drop.targetField : nullptr;
    if (!f)
        return;
    EVsendFieldEvent(FLDevFocusOnly, f, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
    // Giving the field the focus runs other code that may destroy it, so it is checked a second
    // time before its text is read.
    if (!FLDisSame(drop.targetField, drop.targetSerial))
        return;
    // Whole texts, in the OS character set: neither side is cut.
    const unsigned char* bytes = nullptr;
    int32_t n = 0;
    drop.dropValue->getCharData(STRtagOs, bytes, n);
    std::string text;
    if (f->text.hasData())
        text.assign(reinterpret_cast<const char*>(f->text.data()), size_t(f->text.length()));
    int32_t length = int32_t(text.size());
    // The position is clamped to the text: with "abc", -1 becomes 0 and 9 becomes 3.
    int32_t p = drop.position < 0 ? 0 : drop.position > length ? length : drop.position;
    if (bytes && n > 0)
        text.insert(size_t(p), reinterpret_cast<const char*>(bytes), size_t(n));
    FLDsetText(f, STRtagOs, text.data(), int32_t(text.size()), true);
    // Reports the range of the new text: two characters inserted at 1 give 1 and 3.
    f->broadcast(42, p, p + n);
}

// ---- parameter lists

const int16_t* EVeventParameterIds(int32_t c)
{
    // Each list ends with 0, and a code without a list of its own gets this one, so a caller can
    // read up to the 0 without testing for null. The lists are static, so the pointer stays valid.
    static const int16_t none[] = {0};
    static const int16_t focused[] = {18, 21, 0};
    static const int16_t forward[] = {2, 5, 6, 7, 8, 18, 0};
    static const int16_t activate[] = {6, 36, 0};
    static const int16_t mouse[] = {33, 34, 35, 0};
    static const int16_t drag[] = {9, 10, 0};
    static const int16_t drop[] = {9, 10, 11, 0};
    static const int16_t key[] = {3, 4, 0};
    static const int16_t queued[] = {7, 0};
    static const int16_t command[] = {8, 0};
    static const int16_t contextMenu[] = {FLDparContextMenu, FLDparFieldRef, 0};
    static const int16_t column[] = {FLDparColumn, 0};
    static const int16_t line[] = {FLDparLine, 0};
    static const int16_t lineText[] = {FLDparLine, FLDparText, 0};
    static const int16_t cell[] = {FLDparLine, FLDparColumn, 0};
    static const int16_t cellText[] = {FLDparLine, FLDparColumn, FLDparText, 0};
    switch (c) {
    case FLDevLabelEditing:
    case FLDevLabelEdited: return line;
    case FLDevLabelStoring: return lineText;
    case FLDevCellEditing:
    case FLDevCellEdited: return cell;
    case FLDevCellStoring: return cellText;
    case FLDevFocused:
    case FLDevClick:
    case FLDevDoubleClick:
    case FLDevMouseEnter:
    case FLDevMouseLeave:
    case FLDevLineAppended:
    case FLDevLineChanging: return focused;
    case FLDevForward: return forward;
    case FLDevWindowActivate: return activate;
    case FLDevMouseDown:
    case FLDevMouseUp:
    case FLDevRightDown:
    case FLDevRightUp: return mouse;
    case FLDevDragStart: return drag;
    case FLDevDrop: return drop;
    case FLDevKey: return key;
    case FLDevQueued: return queued;
    case FLDevCommand: return command;
    case FLDevContextMenu: return contextMenu;
    case FLDevHeadingClick:
    case FLDevColumnResized: return column;
    default: return none;
    }
}

// ---- the event manager's search for field events

fldbasic* FLDeventAncestor(fldbasic* f)
{
    // The field itself counts: a class field is its own answer. Otherwise the walk ends at the
    // nearest class field above or at the top field; null gives null.
    for (fldbasic* at = f; at; at = at->parent)
        if (at->isClassField() || !at->parent)
            return at;
    return f;
}

bool FLDhasLiveContainer(fldbasic* f) { return FLDisField(f) && FLDgetContainer(f, false, true) != nullptr; }

namespace {

appinst* instanceOf(fldwindow* w)
{
    // The instance can close before its window does, so its serial is checked before the pointer
    // is used.
    if (!w || !w->instance || !INSTisValid(w->instance, w->instanceSerial))
        return nullptr;
    return static_cast<appinst*>(static_cast<instlevel*>(w->instance));
}

bool hitFor(appinst* instance, int line, int number, EVThandler& out)
{
    if (!instance)
        return false;
    // Only the first method found counts. The handler is filled in just when there is one, and
    // fieldNumber is left to the caller.
    auto hits = instance->findMethod(line, number, false);
    if (hits.empty())
        return false;
    out.classRef = THRVclassRef{hits[0].cls.library, hits[0].cls.number};
    out.methodId = int16_t(number);
    out.line = int16_t(hits[0].line);
    out.instance = hits[0].level;
    return true;
}

}  // namespace

bool FLDeventHandler(evtmessage& message, EVThandler& out, int16_t& stage)
{
    fldbasic* f = message.liveField();
    auto* w = dynamic_cast<fldwindow*>(f ? FLDgetEnclosingWindow(f, false) : nullptr);
    appinst* instance = instanceOf(w);
    while (stage < 6) {
        switch (stage) {
        case 0:
            stage = 1;
            // The field's own event method: its line in the window instance is the one that
            // holds the class line it was built from (its class word), else its number.
            if (f != w &&
                hitFor(instance, (f->classWord & 0x7FFF) && instance ? instance->lineOfClassWord(f->classWord) : f->number,
                                 INSTmethodEvent, out)) {
                out.fieldNumber = int16_t(f->number);
                return true;
            }
            break;
        case 1:
            stage = 2;
            if (hitFor(instance, 0, INSTmethodControl, out))
                return true;
            break;
        case 2:
            stage = 6;
            // Skipped when the instance is its own task, as its control method was already offered
            // in the stage before.
            if (instance && instance->task && instance->task != instance &&
                hitFor(instance->task, 0, INSTmethodControl, out))
                return true;
            break;
        default: stage = 6; break;
        }
    }
    return false;
}

// ---- radio buttons

bool RADIOclearClickFlags(fldbasic* a, fldbasic* b)
{
    // The pending-click flag belongs to the radio button class, built elsewhere; the answer is
    // what the caller uses.
    (void)b;
    return a && a->kind == FLDkindRadio;
}

bool RADIOsameGroup(fldbasic* a, fldbasic* b)
{
    if (!a || !b || a->kind != FLDkindRadio || b->kind != FLDkindRadio)
        return false;
    // A group starts at a radio button flagged as the first of its group.
    auto startsGroup = [](fldbasic* r) { return (r->settingFlags & FLDtStartsGroup) != 0; };
    // Walk back to the start of a's group, then forward until the next start. For R1 (flagged),
    // R2, R3 (flagged), R4, the buttons R2 and R1 are together, while R2 and R3 are not. A sibling
    // of another kind ends a group as well.
    fldbasic* start = a;
    while (!startsGroup(start) && start->prevSibling && start->prevSibling->kind == FLDkindRadio)
        start = start->prevSibling;
    for (fldbasic* r = start; r && r->kind == FLDkindRadio; r = r->nextSibling) {
        // The first button usually carries the flag itself, so only a later one marks the next
        // group.
        if (r != start && startsGroup(r))
            break;
        if (r == b)
            return true;
    }
    return false;
}

// ---- the running event's parameters, as calculations name them

bool EVeventParameter(const RECREF&, int number, fldval& out)
{
    // The code travels as the message's first value; the method knows it as parameter 1.
    int kind = number == FLDparCode ? 0 : number;
    if (number < FLDparCode || number > FLDparLast)
        return false;
    // EVTgetParameter answers 0 when it has filled in the value.
    return EVTgetParameter(kind, out, 127, 0) == 0;
}

fldval* EVeventParameterPlace(const RECREF&, int number)
{
    // Gives the stored value itself, not a copy. The event code is left out by the strict
    // comparison, so it can be read but has no place to change.
    return number > FLDparCode && number <= FLDparLast ? EVTparameterValue(number) : nullptr;
}

// ---- the field events other layers ask for

void FLDappEventToField(qappevent& e, int32_t code, bool withField)
{
    auto* o = static_cast<xwnd*>(e.window);
    // When a field is wanted but the window or its root field is gone, the event is dropped.
    // Without withField it is sent with no field, and resolveTarget finds the target.
    fldbasic* f = withField && o && XWNDisObject(o) && FLDisField(o->rootField) ? o->rootField : nullptr;
    if (withField && !f)
        return;
    qpoint p{e.x, e.y};
    if (code == EVtypedKeys) {
        EVsendFieldEventChars(code, f, std::string(e.data.begin(), e.data.end()), nullptr);
        return;
    }
    // A key event carries its key: the code in the low byte, the flags above it.
    qkey key;
    // A keyCode of 0x0241 gives code 0x41 and flags 2.
    key.code = uint8_t(e.keyCode & 0xFF);
    key.flags = e.keyCode >> 8;
    EVsendFieldEvent(code, f, &p, code == EVkey ? &key : nullptr, 0, true, nullptr, 0, false, 0);
}

void FLDfieldEventNow(int32_t code, fldbasic* f)
{
    // A field that is gone is sent as no field at all, so the target is then chosen as for an
    // event that never named one.
    EVsendFieldEvent(code, FLDisField(f) ? f : nullptr, nullptr, nullptr, 0, true, nullptr, 0, false, 0);
}

qevent* FLDqueuedFieldEvent(int code, void* field, int key, int modifiers, int32_t value1, int32_t)
{
    auto* f = static_cast<fldbasic*>(field);
    if (code == FLDevKey) {
        qkeyCode stored;
        // The key comes with its code in the high byte and flags in the low one: 0x4101 gives code
        // 0x41 and flag bit 1, to which only shift, alt and Ctrl are added from modifiers.
        stored.code = uint8_t(key >> 8);
        stored.flags = uint8_t((key & 0xFF) | (modifiers & (qkeyCode::shift | qkeyCode::alt | qkeyCode::ctrl)));
        // Marked as an event's key: a menu shortcut still answers it while a method that ran
        // before it left the program busy.
        qkey k = stored.toQkey();
        k.flags |= qkey::eventBit;
        return new fldevent(FLDevKey, FLDisField(f) ? f : nullptr, nullptr, &k, FLDisField(f) ? FLDgetHwnd(f) : 0, true,
                            0, nullptr);
    }
    if (code == FLDevCommand) {
        auto* e = new fldevent(FLDevCommand, nullptr, nullptr, nullptr, 0, true, 0, nullptr);
        e->detail = value1;
        return e;
    }
    // Keys and commands can do without a field, as they go to the focus; the codes below need a
    // live one, and null tells the caller that there is nothing to queue.
    if (!FLDisField(f))
        return nullptr;
    if (code == FLDevQueuedScroll) {
        const qkey k = qkey::qkeyVirtual(uint8_t(key), false, false, false);
        auto* e = new fldevent(code, f, nullptr, &k, FLDgetHwnd(f), true, 0, nullptr);
        e->detail = 1;  // one step; the command queues one event per step
        return e;
    }
    if (code < FLDevFocusEntered || code > 112)
        return nullptr;
    auto* e = new fldevent(code, f, nullptr, nullptr, FLDgetHwnd(f), true, 0, nullptr);
    e->value = value1;
    // Made current only: the window comes forward and the field takes the focus, with no press.
    constexpr int32_t focusOnly = 3;
    if (code == FLDevActivateFocus)
        e->detail = focusOnly;
    return e;
}

int FLDqueuedScrollKey(void* field, int direction, bool byPage)
{
    auto* f = static_cast<fldbasic*>(field);
    // Directions run from 23 to 26 for up, down, left and right; 0 means that there is no key for
    // the request.
    if (!FLDisField(f) || direction < 23 || direction > 26)
        return 0;
    const os::Win w = FLDgetHwnd(f);
    const uint32_t style = w ? WNDgetWindowLong(w, -16) : 0;
    // A field with only a horizontal scroll bar scrolls sideways instead: up, 23, becomes 25 and
    // picks left, while down, 24, becomes 26 and picks right.
    if (!(style & FLDstyleVScroll) && (style & FLDstyleHScroll) && direction <= 24)
        direction += 2;
    static const uint8_t lines[] = {VCHup, VCHdown, VCHleft, VCHright};
    static const uint8_t pages[] = {VCHpageUp, VCHpageDown, VCHpageLeft, VCHpageRight};
    return (byPage ? pages : lines)[direction - 23];
}

void FLDcommandFieldEvent(void* field, int code)
{
    auto* f = static_cast<fldbasic*>(field);
    // A method that asks for the very event it is handling does not have its methods called again,
    // which would recurse without end. The containers and the default action still get the event.
    if (FLDisField(f))
        EVsendFieldEvent(code, f, nullptr, nullptr, FLDgetHwnd(f), !EVmethodsHear(f, code), nullptr, 0, false, 0);
}

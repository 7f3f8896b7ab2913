// The data-entry wait and the enter-data command; see enterdata.h.
#include "windows/enterdata.h"

#include "core/dde.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/datacommands.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "fields/entry.h"
#include "fields/fldnums.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "platform/mainloop.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"
#include "windows/subwin.h"
#include "windows/winst.h"

namespace {

void refreshFields(fldwininst& w)
{
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        f->refreshData(true);
}

bool buttonGateOption = false;

// Whether the instance is a window instance whose close waits for its held method.
bool windowAwaitsClose(void* instance)
{
    auto* i = dynamic_cast<wininst*>(static_cast<appinst*>(instance));
    return i && i->window && i->window->closed && i->window->closeAwaitsMethod;
}

// The field that takes the focus when a window's mode changes: in the entering modes the first
// field to enter, else (or when that gives none) the first of fields 1, 2, 3 ... that answers; the
// window itself when none does.
fldbasic* fieldToFocus(fldwininst& w, int32_t mode)
{
    auto ask = [&](int32_t n, int option, bool& exists) -> fldbasic* {
        auto* f = SUBWINfieldOfNumber(&w, n);
        exists = f != nullptr;
        return f ? f->getNextFocusable(true, false, option) : nullptr;
    };
    bool exists = false;
    if (mode == WINSTentryEnter || mode == WINSTentryFind)
        if (fldbasic* f = ask(w.firstField ? w.firstField : 1, 1, exists))
            return f;
    for (int32_t n = 1; n <= WRmaxWindowRows; ++n) {
        fldbasic* f = ask(n, mode != 0 ? 1 : 0, exists);
        if (f)
            return f;
        if (!exists)
            break;
    }
    return &w;
}

// A prompted find that came while another was waiting: it holds its method until the other one
// has ended, and the method then runs its line again.
class findBehindFind : public qevent {
public:
    findBehindFind() : qevent(EVTkindWindowRequest) {}
    bool isReady() override { return !pendingFind(); }
    static qenterdataevent* pendingFind()
    {
        qcontext* main = CTXmain();
        for (qevent* e = main ? main->head() : nullptr; e; e = e->next)
            if (auto* w = dynamic_cast<qenterdataevent*>(e); w && w->mode == WINSTentryFind && !w->done && !w->cancelled)
                return w;
        return nullptr;
    }
};

// The end of the find variant: a cancel drops the value to find; OK finds the record that holds
// it (message 8206 when nothing was entered, 8202 when no record holds it). The flag is whether
// a record was found, and the window shows what it found or the values again.
void finishFind(qcontext& main, qenterdataevent& wait, bool accept)
{
    bool found = false;
    if (!accept)
        DATAcancelFind(main);
    else if (DATAstateOf(main).findRef.isNull())
        MSGokText(WINtextNothingToFind, false);
    else if (DATArunFind(main) != 0)
        MSGokText(WINtextNotFound, false);
    else
        found = true;
    fldwininst* top = WINSTtopInstance(nullptr);
    wait.finish(found);
    if (top)
        refreshFields(*top);
}

}  // namespace

int WINSTfindWindow(qevent*& wait, bool& already)
{
    wait = nullptr;
    already = findBehindFind::pendingFind() != nullptr;
    if (already) {
        wait = new findBehindFind;
        return 0;
    }
    qcontext* main = CTXmain();
    fldwininst* target = WINSTtopInstance(nullptr);
    if (!main || !target)
        return DATAerrNoFindWindow;
    wait = new qenterdataevent(WINSTentryFind, 0, target, main);
    DATAcancelFind(*main);
    refreshFields(*target);
    if (xwnd* o = target->frame()) {
        if (!XWNDisVisible(o)) {
            target->hidden = false;
            XWNDshow(o, 1);
        }
        XWNDbringToFront(o, 1, 0);
    }
    WINSTsetEntryMode(target, WINSTentryFind, true, false);
    return 0;
}

int32_t WINSTglobalRunMode()
{
    qcontext* main = CTXmain();
    for (qevent* e = main ? main->head() : nullptr; e; e = e->next)
        if (auto* wait = dynamic_cast<qenterdataevent*>(e); wait && !wait->done && !wait->cancelled)
            return wait->mode;
    return 0;
}

fldbasic* WINSTfirstHeldValue(fldwininst& window)
{
    dmtrans* t = DMcurrentTrans();
    for (fldbasic* f = window.firstChild; f; f = f->nextSibling) {
        auto* e = f->kind == FLDkindEntry ? dynamic_cast<flded*>(f) : nullptr;
        if (!e || !e->has(EDoUnique) || e->has(EDoMustExist))
            continue;
        const FVALREF& column = e->dataRef;
        if (!REFisFileClassKind(column.getKind()) || column.getNumber() <= 0 || !DMisColumnRef(t, column))
            continue;
        FVALREF file(column.getKind(), 0);
        file.context = column.context;
        if (DMkeyExists(t, file, column.getNumber(), false))
            return e;
    }
    return nullptr;
}

void WINSTfinishEnterData(bool accept, bool)
{
    qcontext* main = CTXmain();
    if (!main || CTXthreadContext() != main)
        return;
    qenterdataevent* wait = nullptr;
    for (qevent* e = main->head(); e && !wait; e = e->next)
        if (auto* w = dynamic_cast<qenterdataevent*>(e); w && !w->done && !w->cancelled)
            wait = w;
    if (!wait)
        return;
    if (wait->mode == WINSTentryFind) {
        finishFind(*main, *wait, accept);
        return;
    }
    if (wait->mode != WINSTentryEnter)
        return;
    // While a record is prepared for an update, OK is refused as long as a field that must hold a
    // unique value shows one that another record holds: the entry goes on.
    if (accept && CTXupdatePrepared(*main))
        if (fldwininst* top = WINSTtopInstance(nullptr); top && WINSTfirstHeldValue(*top)) {
            MSGokText(EDerrNotUnique, false);
            return;
        }
    wait->finish(accept);
    // The values the entry changed reach the DDE conversations that watch them.
    if (accept)
        DDEpostAdvise();
}

bool WINSTbuttonGateOption() { return buttonGateOption; }
void WINSTsetButtonGateOption(bool on) { buttonGateOption = on; }

void WINSTsetEntryMode(fldwininst* w, int32_t mode, bool refresh, bool force)
{
    if (!w || w->inDesign())
        return;
    if (!w->entryRequest) {
        if (mode == -2)
            mode = WINSTglobalRunMode();
        w->entering = mode != 0;
    } else if (w->entering) {
        if (mode == -2)
            mode = WINSTglobalRunMode();
        if (mode != WINSTentryFind)
            mode = WINSTentryEnter;
    } else {
        mode = 0;
    }
    // A changed button-gate option brings the button areas up to date whatever the mode does.
    if (WINSTbuttonGateOption() != w->buttonGate) {
        w->buttonGate = WINSTbuttonGateOption();
        refresh = refresh && force;
        force = true;
    }
    if (!force && mode == w->entryMode)
        return;
    w->entryMode = mode;
    for (int which : {FLDbuttonDefault, FLDbuttonCancel})
        if (fldbasic* b = w->getSpecialButton(which))
            b->updateState();
    for (fldbasic* f = w->firstChild; f; f = f->nextSibling)
        if (!(f->settingFlags & FLDtOwnHidden))
            f->updateState();
    xwnd* o = w->frame();
    if (!refresh || !o)
        return;
    fldbasic* to = fieldToFocus(*w, mode);
    o->focusField = to;
    fldbasic* focus = FLDglobals().focus;
    if (focus && focus != to && FLDgetTopParent(focus) == w)
        FLDsetFocusField(to);
}

void WINSTfollowRunMode()
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed && !w->destroying && w->windowInstance())
            WINSTsetEntryMode(w, -2, true, false);
}

int32_t WINSTentryStateOf(fldbasic* window, bool& gate)
{
    fldwininst* w = WINSTof(window);
    gate = w && w->buttonGate;
    return w ? w->entryMode : 0;
}

bool WINSTanyWindowOpen()
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed && !w->destroying && w->windowInstance())
            return true;
    return false;
}

methodcall* WINSTheldCall(const void* instance)
{
    qcontext* main = CTXmain();
    if (!main || !instance || APPquitRequested() || APPquitFlag())
        return nullptr;
    for (qevent* e = main->head(); e; e = e->next)
        if (auto* w = dynamic_cast<qenterdataevent*>(e); w && !w->done && !w->cancelled && w->heldCall &&
                                                          methodcall::isValid(w->heldCall) &&
                                                          w->heldCall->getInstance() == instance)
            return w->heldCall;
    return nullptr;
}

qenterdataevent::qenterdataevent(int32_t m, int32_t v, fldwininst* window, qcontext* flagContext)
    : qevent(EVTkindWindowRequest), mode(m), value(v), window_(window), flagContext_(flagContext)
{
    if (window)
        windowSerial_ = window->serialNumber;
}

void qenterdataevent::setUntil(int kind, const uint8_t* tokens, int32_t length, const RECREF& ctx)
{
    untilKind_ = kind;
    until_.assign(reinterpret_cast<const char*>(tokens), size_t(length > 0 ? length : 0));
    // The held method's own context: its instance's and task's variables are those the line names.
    untilContext_.copy(ctx);
    untilInstance_ = ctx.getInstance() != nullptr;
}

bool qenterdataevent::isReady()
{
    if (done || cancelled)
        return true;
    // A quit asked for (a quit signal) ends the wait as cancelled, so that the held method
    // reaches its next line, where the quit stops it.
    if (APPquitRequested() || APPquitFlag()) {
        finish(false);
        cancelled = 1;
        return true;
    }
    if (!until_.empty()) {
        // The instance whose method waits has gone, or its window closes once the method ends:
        // nothing can make its calculation true.
        if (untilInstance_ && (!untilContext_.getInstance() || windowAwaitsClose(untilContext_.getInstance()))) {
            cancelled = 1;
            return true;
        }
        evaluateUntil();
        return done;
    }
    if (WINSTanyWindowOpen())
        return false;
    // Nothing to enter data in: the wait ends as cancelled.
    finish(false);
    cancelled = 1;
    return true;
}

qevent* qenterdataevent::clone() const
{
    auto* copy = new qenterdataevent(mode, value, window_, flagContext_);
    copy->heldCall = heldCall;
    copy->windowSerial_ = windowSerial_;
    copy->untilKind_ = untilKind_;
    copy->until_ = until_;
    copy->untilContext_.copy(untilContext_);
    copy->untilInstance_ = untilInstance_;
    copy->done = done;
    return copy;
}

void qenterdataevent::evaluateUntil()
{
    if (evaluating || until_.empty() || done)
        return;
    evaluating = true;
    fldval result;
    bool ok = false;
    if (DMevalCalc(untilContext_, untilKind_, reinterpret_cast<const uint8_t*>(until_.data()), int32_t(until_.size()),
                   fftInteger, 0, result) == 0 && result.getLongConv(ok) != 0 && ok)
        done = true;
    evaluating = false;
    if (done)
        WINSTfollowRunMode();
}

void qenterdataevent::finish(bool ok)
{
    if (until_.empty() && flagContext_)
        flagContext_->record.flag = ok ? 1 : 0;
    if (until_.empty())
        done = true;
    // The wait no longer holds the run mode: the windows that entered data for it stop.
    if (done)
        WINSTfollowRunMode();
}

int WINSTenterDataCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (&context != CTXmain())
        return WINcmdErrNotMainContext;
    fldwininst* target = WINSTtopInstance(&ctx);
    // Every hidden window instance is refreshed and shown; the last of them shown enters data.
    fldwininst* shown = nullptr;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        fldwininst* w = WINSTof(o->rootField);
        if (!w || w->closed || !w->windowInstance() || XWNDisVisible(o))
            continue;
        refreshFields(*w);
        w->hidden = false;
        XWNDshow(o, 1);
        shown = w;
    }
    if (shown)
        target = shown;
    if (target && target->frame()) {
        if (!shown)
            refreshFields(*target);
        XWNDbringToFront(target->frame(), 1, 0);
    }
    auto* wait = new qenterdataevent(WINSTentryEnter, 0, target, &context);
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (data && length > 0 && kind != 0)
        wait->setUntil(kind, data, length, ctx);
    // The wait holds the calling method: it goes in front of its call, which resumes once the
    // wait has ended; without a call (a data-entry step) it holds what is queued after it.
    methodcall* call = EXECcallOf(ctx);
    wait->heldCall = call;
    qcontext* owner = call ? call->owningContext() : &context;
    owner->queueRequestBefore(wait, call);
    if (target)
        WINSTsetEntryMode(target, WINSTentryEnter, true, false);
    return 0;
}

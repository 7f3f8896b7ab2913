// The data-entry wait and the enter-data command; see enterdata.h.
#include "windows/enterdata.h"

#include "datafile/dmforwards.h"
#include "exec/context.h"
#include "exec/linereader.h"
#include "fields/names.h"
#include "fields/tree.h"
#include "platform/xwnd.h"
#include "values/fldval.h"
#include "windows/winst.h"

namespace {

void refreshFields(fldwininst& w)
{
    for (fldbasic* f = w.firstChild; f; f = f->nextSibling)
        f->refreshData(true);
}

}  // namespace

bool WINSTanyWindowOpen()
{
    for (xwnd* o = nullptr; XWNDnextWindow(o);)
        if (fldwininst* w = WINSTof(o->rootField); w && !w->closed && !w->destroying && w->windowInstance())
            return true;
    return false;
}

qenterdataevent::qenterdataevent(int32_t m, int32_t v, fldwininst* window, qcontext* flagContext)
    : qevent(EVTkindWindowRequest), mode(m), value(v), window_(window), flagContext_(flagContext)
{
    if (window)
        windowSerial_ = window->serialNumber;
}

void qenterdataevent::setUntil(int kind, const uint8_t* tokens, int32_t length, const RECREF& library)
{
    untilKind_ = kind;
    until_.assign(reinterpret_cast<const char*>(tokens), size_t(length > 0 ? length : 0));
    untilContext_.init(library.owner);
}

bool qenterdataevent::isReady()
{
    if (done || cancelled)
        return true;
    if (!until_.empty()) {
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
    copy->windowSerial_ = windowSerial_;
    copy->untilKind_ = untilKind_;
    copy->until_ = until_;
    copy->untilContext_.copy(untilContext_);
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
}

void qenterdataevent::finish(bool ok)
{
    if (until_.empty() && flagContext_)
        flagContext_->record.flag = ok ? 1 : 0;
    if (window_ && FLDisSame(window_, windowSerial_))
        window_->entryMode = 0;
    if (until_.empty())
        done = true;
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
    context.insertAfter(wait, nullptr);
    if (target)
        target->entryMode = WINSTentryEnter;
    return 0;
}

// Small kinds of queued object: see queuekinds.h.
#include "core/queuekinds.h"

#include "core/errors.h"
#include "core/services.h"

// ---- qwaitevent

qwaitevent::qwaitevent(int32_t condition, int32_t extra) : qevent(EVTkindWait), condition_(condition), extra_(extra)
{
    const SVCwindows& w = SVCwindowServices();
    if (condition == 2 && w.creationNumber)
        remembered_ = int32_t(w.creationNumber());
}

void qwaitevent::armForWindows()
{
    const SVCwindows& w = SVCwindowServices();
    // A remembered number of 0 means the wait has no mark yet. Once a non-zero one is taken,
    // further calls leave it alone.
    if (condition_ == 2 && remembered_ == 0) {
        remembered_ = w.creationNumber ? int32_t(w.creationNumber()) : 0;
        extra_ = 0;
    }
}

bool qwaitevent::isReady()
{
    if (cancelled)
        return true;
    switch (condition_) {
    case 0:
    case 4: return true;
    case 1: {
        uint32_t serial = 0;
        const SVCfields& f = SVCfieldServices();
        if (!f.focusFieldSerial || !f.focusFieldSerial(serial))
            return true;
        // The first poll with a focused field only records its serial, so asking changes state. If
        // polls see 12, 12 and 15, they answer false, false and true.
        if (remembered_ == 0) {
            remembered_ = int32_t(serial);
            return false;
        }
        return int32_t(serial) != remembered_;
    }
    case 2: {
        uint32_t top = 0;
        const SVCwindows& w = SVCwindowServices();
        if (!w.topWindow || !w.topWindow(top))
            return true;
        // With 7 remembered, a top window numbered 8 keeps the wait closed; once the top is 7 or
        // lower, it is ready.
        return top <= uint32_t(remembered_);
    }
    case 3: {
        const SVCexec& x = SVCexecServices();
        // Without the service this condition is not met, whereas conditions 1, 2, 5 and 6 count as
        // met when theirs is absent.
        return x.dataTransferActive && x.dataTransferActive();
    }
    case EVTwaitEventDelivered: {
        const SVCexec& x = SVCexecServices();
        qevent* m = x.mainContextEventMessage ? x.mainContextEventMessage(false) : nullptr;
        return !m || !m->isDeliveryPending();
    }
    case 6: {
        const SVCexec& x = SVCexecServices();
        return !x.mainContextEventMessage || !x.mainContextEventMessage(true);
    }
    default: return false;
    }
}

qevent* qwaitevent::clone() const
{
    qwaitevent* c = new qwaitevent(condition_, extra_);
    // Replaces the creation number the constructor may just have taken, so the copy waits on the
    // same mark as the original.
    c->remembered_ = remembered_;
    return c;
}

// ---- qsendmsgevent

qsendmsgevent::qsendmsgevent(fldbasic* target, intptr_t a, intptr_t b, intptr_t c)
    : qevent(EVTkindSendMessage), values{a, b, c}, targetPtr_(target), target_(target, FLDtag)
{}

void qsendmsgevent::setCommand(int32_t a, void* b, int32_t c)
{
    values[0] = a;
    values[1] = reinterpret_cast<intptr_t>(b);
    values[2] = c;
}

void qsendmsgevent::run()
{
    const SVCfields& f = SVCfieldServices();
    // A field that no longer exists gets no message, but the request is still disposed of below.
    if (fldbasic* field = target_.get(); field && f.sendMessage)
        f.sendMessage(field, message, 0, reinterpret_cast<intptr_t>(values));
    dispose();
}

qevent* qsendmsgevent::clone() const
{
    qsendmsgevent* c = new qsendmsgevent(targetPtr_, values[0], values[1], values[2]);
    // The copy takes over the original's reference instead of keeping one made afresh from a raw
    // pointer whose field may be gone.
    c->target_ = target_;
    return c;
}

// ---- qredirectevent

qredirectevent::qredirectevent(const void* guarded)
    : qevent(EVTkindRedirectGuard), guarded_(guarded), saved_(EVTredirectTarget())
{
    // The old target was saved in the initialiser list, before this clears it.
    EVTsetRedirectTarget(nullptr);
}

bool qredirectevent::isReady()
{
    const SVCwindows& w = SVCwindowServices();
    return !(w.hasWindowsOf && w.hasWindowsOf(guarded_));
}

void qredirectevent::run()
{
    EVTsetRedirectTarget(saved_);
    dispose();
}

qevent* qredirectevent::clone() const
{
    qredirectevent* c = new qredirectevent(guarded_);
    // The constructor saved the target current at cloning, which is null if the original's
    // clearing still stands, so the original's saved target is copied over it.
    c->saved_ = saved_;
    return c;
}

// ---- qprintevent

qprintevent::qprintevent(const strxxx& name, bool printer)
    : qevent(EVTkindPrint), fileName(name), toPrinter(printer ? 1 : 0)
{}

void qprintevent::run()
{
    const SVCprint& p = SVCprintServices();
    if (p.getJob && p.setDestination && p.printReportFile && p.releaseJob) {
        // A non-zero result is an error code: it is reported and no job is released.
        if (int jobError = p.getJob()) {
            ERRreportNoLocation(false, jobError);
        } else {
            // The call hands back the former destination, which is put back after the job is
            // released and before an error is reported.
            int previous = p.setDestination(toPrinter ? 1 : 3);
            int error = p.printReportFile(fileName);
            p.releaseJob();
            p.setDestination(previous);
            if (error != 0 && error != 23)
                ERRreportNoLocation(false, error);
        }
    }
    dispose();
}

qevent* qprintevent::clone() const { return new qprintevent(fileName, toPrinter != 0); }

// List holds: see listhold.h.
#include "calc/listhold.h"

#include "calc/evaluator.h"
#include "calc/services.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// The list the variable holds now, or null.
qlist* listOf(const FVALREF& ref)
{
    const CALCdata& data = CALCdataOps();
    if (!data.read)
        return nullptr;
    fldval v;
    data.read(ref.context.getTransaction(), ref, v);
    if (v.type() != fftList && v.type() != fftRowDef)
        return nullptr;
    // A value read as a copy (an event parameter's) goes with v: the hold is on the list in place.
    if (v.owns()) {
        const fldval* in = data.peek ? data.peek(ref.context.getTransaction(), ref) : nullptr;
        if (!in || in->storage() != fvsList)
            return nullptr;
        return const_cast<fldval*>(in)->getList(false, true, false);
    }
    qlist* l = v.storage() == fvsList ? v.getList(false, true, false) : nullptr;
    return l;
}

}  // namespace

bool LSTholdByRef(const FVALREF& ref, bool& created, LSTholdHandle& out)
{
    created = false;
    out = LSTholdHandle{};
    qlist* list = listOf(ref);
    if (!list)
        return false;
    auto* hold = static_cast<LSThold*>(list->hold());
    if (!hold) {
        hold = new LSThold;
        hold->list = list;
        hold->serial = list->serial();
        hold->ref.copy(ref);
        list->setHold(hold);
        created = true;
    }
    ++hold->useCount;
    out.list = list;
    out.hold = hold;
    return true;
}

void LSThold::release()
{
    if (useCount >= 2) {
        --useCount;
        return;
    }
    bool alive = qlist::isValid(list) && list->serial() == serial;
    if (alive)
        list->setHold(nullptr);
    if (alive && listOf(ref) != list)
        delete list;
    delete this;
}

bool LSTholdHandle::acquireByRef(const FVALREF& ref, bool& created)
{
    drop();
    return LSTholdByRef(ref, created, *this);
}

void LSTholdHandle::drop()
{
    if (hold)
        hold->release();
    hold = nullptr;
    list = nullptr;
}

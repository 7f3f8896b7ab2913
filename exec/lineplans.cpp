// Line plans: see lineplans.h.
#include "exec/lineplans.h"

#include "calc/scalarform.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "datafile/dataman.h"
#include "datafile/holders.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "rows/crb.h"
#include "values/fldval.h"

struct SEQlinePlan {
    CALCscalarForm* form = nullptr;
    SEQlinePlan() = default;
    SEQlinePlan(const SEQlinePlan&) = delete;
    SEQlinePlan& operator=(const SEQlinePlan&) = delete;
    ~SEQlinePlan() { CALCfreeScalarForm(form); }
};

namespace {

// A line whose calculation has no scalar form after this many runs is taken to have none.
constexpr uint8_t triesBeforeGivingUp = 3;

bool readsInPlace(int32_t kind)
{
    return kind == REFkindLocal || kind == REFkindClassVar || kind == REFkindInstanceVar;
}

void makePlan(seqnrec& line, const SEQboundLine& bound)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (kind != SEQkindCalc || !data || length <= 0) {
        bound.planState = SEQplanNone;
        return;
    }
    bool refused = false;
    CALCscalarForm* form = CALCmakeScalarForm(data, length, refused);
    if (form && CALCscalarFormReads(*form, readsInPlace)) {
        auto plan = std::make_shared<SEQlinePlan>();
        plan->form = form;
        bound.plan = std::move(plan);
        bound.planState = SEQplanMade;
        return;
    }
    CALCfreeScalarForm(form);
    if (form || refused || ++bound.planTries >= triesBeforeGivingUp)
        bound.planState = SEQplanNone;
}

// Whether a buffer's column reads and takes plain integers and numbers in place.
bool plainColumn(const crb& b, int column)
{
    const crbcol* d = b.column(column);
    return d && (d->type == fftInteger || d->type == fftNumber) && !b.calculatedColumns() && b.inSync();
}

// The buffer of the running call's own variables, kept with the call (see lineplans.h); as the
// data manager's own memo does, a use of it marks the transaction used.
crb* callVariables(methodcall& call, dmtrans& t)
{
    methodcall::variablesMemo& m = call.variablesSeen;
    if (m.generation == VARTbindingGeneration() && m.transaction == &t && m.holder && !m.holder->switchPending &&
        m.holder->buffer == m.buffer && m.context == call.contextRecord) {
        TRANSused(t);
        return m.buffer;
    }
    m = {};
    FVALREF group(REFkindLocal, 1);
    group.context = call.contextRecord;
    crb* b = nullptr;
    int column = 0;
    DMholder* h = nullptr;
    if (!DMrefColumn(t, group, b, column, &h) || !h || h->buffer != b)
        return nullptr;
    m = {VARTbindingGeneration(), &t, h, b, call.contextRecord};
    return b;
}

// The buffer of the variables of a kind in a context record: the running call's own through its
// memo when the record is the call's.
crb* bufferOf(dmtrans& t, const RECREF& ctx, int32_t kind)
{
    if (kind == REFkindLocal)
        if (methodcall* c = EXECcallOf(ctx); c && &ctx == &c->contextRecord)
            return callVariables(*c, t);
    FVALREF group(kind, 1);
    group.context = ctx;
    crb* b = nullptr;
    int column = 0;
    return DMrefColumn(t, group, b, column) ? b : nullptr;
}

const fldval* readPlain(void* source, int32_t kind, int16_t number)
{
    return static_cast<EXECinPlace*>(source)->value(kind, number);
}

}  // namespace

EXECinPlace::EXECinPlace(const RECREF& context) : t(DMcurrentTrans()), ctx(&context) {}

crb* EXECinPlace::column(int32_t k, int16_t number, int& c)
{
    if (!t || t->iterHead || !readsInPlace(k))
        return nullptr;
    if (k != kind) {
        buffer = bufferOf(*t, *ctx, k);
        kind = k;
    }
    c = number;
    return buffer && plainColumn(*buffer, number) ? buffer : nullptr;
}

const fldval* EXECinPlace::value(int32_t k, int16_t number)
{
    int c = 0;
    crb* b = column(k, number, c);
    return b ? b->getFieldVal(c, false, const_cast<RECREF*>(ctx)) : nullptr;
}

bool EXECplannedValue(seqnrec& line, EXECinPlace& variables, fldval& value)
{
    const SEQboundLine* bound = line.bound();
    if (!bound || bound->planState == SEQplanNone)
        return false;
    if (bound->planState != SEQplanMade) {
        makePlan(line, *bound);
        if (bound->planState != SEQplanMade)
            return false;
    }
    if (!variables.t || variables.t->iterHead)
        return false;
    return CALCrunScalarForm(*bound->plan->form, readPlain, &variables, value);
}

crb* EXECplainColumn(dmtrans* t, const FVALREF& ref, int& column)
{
    if (!t || t->iterHead || ref.item || !readsInPlace(ref.kind))
        return nullptr;
    crb* b = nullptr;
    if (ref.kind == REFkindLocal) {
        if (methodcall* c = EXECcallOf(ref.context); c && ref.context == c->contextRecord)
            b = callVariables(*c, *t);
        column = ref.number;
    } else if (!DMrefColumn(*t, ref, b, column)) {
        b = nullptr;
    }
    return b && column >= 1 && plainColumn(*b, column) ? b : nullptr;
}

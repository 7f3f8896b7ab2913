// Line plans: see lineplans.h.
#include "exec/lineplans.h"

#include <vector>

#include "calc/scalarform.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "datafile/dataman.h"
#include "datafile/holders.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/assigncommands.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "rows/crb.h"
#include "values/fldval.h"

// A line's plan: the form of its calculation, or of each item of its list parameter (null: none,
// or not yet when the item's state is 0).
struct SEQlinePlan {
    CALCscalarForm* form = nullptr;
    std::pair<int32_t, int16_t> variable{0, 0};  // a calculation that is one variable: its kind and number
    std::vector<CALCscalarForm*> items;
    // An item that is one variable and nothing more (the short form of a reference): its kind and
    // number, read in place (kind 0: not such an item).
    std::vector<std::pair<int32_t, int16_t>> variables;
    std::vector<uint8_t> itemStates;  // 0 not tried yet, SEQplanNone, SEQplanMade
    std::vector<uint8_t> itemTries;
    SEQlinePlan() = default;
    SEQlinePlan(const SEQlinePlan&) = delete;
    SEQlinePlan& operator=(const SEQlinePlan&) = delete;
    ~SEQlinePlan()
    {
        CALCfreeScalarForm(form);
        for (CALCscalarForm* f : items)
            CALCfreeScalarForm(f);
    }
};

namespace {

// A line whose calculation has no scalar form after this many runs is taken to have none.
constexpr uint8_t triesBeforeGivingUp = 3;

bool readsInPlace(int32_t kind)
{
    return kind == REFkindLocal || kind == REFkindClassVar || kind == REFkindInstanceVar;
}

// The form of one calculation, when it has one that reads only variables read in place: the form
// made (SEQplanMade), none to be had (SEQplanNone), or not yet (0; tries counts the attempts).
uint8_t makeForm(const uint8_t* data, int32_t length, uint8_t& tries, CALCscalarForm*& out)
{
    bool refused = false;
    CALCscalarForm* form = CALCmakeScalarForm(data, length, refused);
    if (form && CALCscalarFormReads(*form, readsInPlace)) {
        out = form;
        return SEQplanMade;
    }
    CALCfreeScalarForm(form);
    return form || refused || ++tries >= triesBeforeGivingUp ? SEQplanNone : 0;
}

// Whether an item is one variable read in place and nothing more (a reference, or a calculation
// in the short form a single reference is stored in), with its kind and number.
bool oneVariable(int kind, const uint8_t* data, int32_t length, std::pair<int32_t, int16_t>& out)
{
    if (kind == SEQkindCalc && (length > 2 || length < 1 || data[0] < 126))
        return false;
    static const RECREF none;
    FVALREF ref;
    int32_t end = length;
    if (!ref.readTokens(none, data, 0, end) || end != length || ref.item || !readsInPlace(ref.kind))
        return false;
    out = {ref.kind, ref.number};
    return true;
}

// A list parameter's plan: made at once, its items' forms as each is first asked for.
void makeListPlan(const SEQboundLine& bound, int count)
{
    auto plan = std::make_shared<SEQlinePlan>();
    plan->items.assign(size_t(count) + 1, nullptr);
    plan->itemStates.assign(size_t(count) + 1, 0);
    plan->itemTries.assign(size_t(count) + 1, 0);
    plan->variables.assign(size_t(count) + 1, {0, 0});
    bound.plan = std::move(plan);
    bound.planState = SEQplanMade;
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
    if (std::pair<int32_t, int16_t> v; oneVariable(kind, data, length, v)) {
        auto plan = std::make_shared<SEQlinePlan>();
        plan->variable = v;
        bound.plan = std::move(plan);
        bound.planState = SEQplanMade;
        return;
    }
    CALCscalarForm* form = nullptr;
    bound.planState = makeForm(data, length, bound.planTries, form);
    if (form) {
        auto plan = std::make_shared<SEQlinePlan>();
        plan->form = form;
        bound.plan = std::move(plan);
    }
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
        m.holder->buffer == m.buffer && m.holder->group && m.holder->group->attached &&
        m.holder->group->key == intptr_t(&call) && m.context == call.contextRecord) {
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
    t.remembered = 1;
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

// A copy of a variable's value when it is a plain integer or number where it is held.
bool plainValue(EXECinPlace& variables, const std::pair<int32_t, int16_t>& variable, fldval& value)
{
    const fldval* held = variables.value(variable.first, variable.second);
    int32_t whole;
    double x;
    int places;
    if (held && held->plainInteger(whole))
        value.setLong(whole);
    else if (held && held->plainNumber(x, places))
        value.setNum(x, places);
    else
        return false;
    return true;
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
    if (!b)
        return nullptr;
    const fldval* v = b->loadedScalar(c);
    return v ? v : b->getFieldVal(c, false, const_cast<RECREF*>(ctx));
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
    const SEQlinePlan& plan = *bound->plan;
    if ((!plan.form && !plan.variable.first) || !variables.t || variables.t->iterHead)
        return false;
    if (plan.variable.first)
        return plainValue(variables, plan.variable, value);
    return CALCrunScalarForm(*plan.form, readPlain, &variables, value);
}

bool EXECmadePlan(const seqnrec& line, const CALCscalarForm*& form, int32_t& kind, int16_t& number)
{
    const SEQboundLine* bound = line.bound();
    if (!bound || bound->planState != SEQplanMade || !bound->plan)
        return false;
    form = bound->plan->form;
    kind = bound->plan->variable.first;
    number = bound->plan->variable.second;
    return form || kind;
}

bool EXECplannedItem(seqnrec& line, int n, EXECinPlace& variables, fldval& value)
{
    const SEQboundLine* bound = line.bound();
    if (!bound || bound->planState == SEQplanNone || n < 1)
        return false;
    int kind;
    const uint8_t* data;
    int32_t length;
    if (bound->planState != SEQplanMade) {
        line.readParam(0, kind, data, length);
        if (!data || length <= 0 || !ASSIGNisListKind(kind)) {
            bound->planState = SEQplanNone;
            return false;
        }
        makeListPlan(*bound, TOKitemCount(data, length));
    }
    SEQlinePlan& plan = *bound->plan;
    if (size_t(n) >= plan.items.size() || plan.itemStates[size_t(n)] == SEQplanNone)
        return false;
    if (plan.itemStates[size_t(n)] != SEQplanMade) {
        line.readParam(0, kind, data, length);
        int itemKind;
        int32_t offset, size;
        if (!data || !TOKgetItem(n, data, length, false, false, itemKind, offset, size) || size <= 0 ||
            (itemKind != SEQkindCalc && itemKind != SEQkindReference)) {
            plan.itemStates[size_t(n)] = SEQplanNone;
            return false;
        }
        if (std::pair<int32_t, int16_t> v; oneVariable(itemKind, data + offset, size, v)) {
            plan.variables[size_t(n)] = v;
            plan.itemStates[size_t(n)] = SEQplanMade;
        } else if (itemKind != SEQkindCalc) {
            plan.itemStates[size_t(n)] = SEQplanNone;
            return false;
        } else {
            plan.itemStates[size_t(n)] =
                makeForm(data + offset, size, plan.itemTries[size_t(n)], plan.items[size_t(n)]);
            if (plan.itemStates[size_t(n)] != SEQplanMade)
                return false;
        }
    }
    if (!variables.t || variables.t->iterHead)
        return false;
    if (plan.variables[size_t(n)].first)
        return plainValue(variables, plan.variables[size_t(n)], value);
    return CALCrunScalarForm(*plan.items[size_t(n)], readPlain, &variables, value);
}

crb* EXECcallBuffer(methodcall& call)
{
    dmtrans* t = DMcurrentTrans();
    return t ? callVariables(call, *t) : nullptr;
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

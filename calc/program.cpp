// Running a compiled program (compiled.h) on the thread's calculation stack: integers and numbers
// that only operators read stay scalars beside the stack, everything else lives in the stack's
// entries exactly as the stack machine (evaluator.cpp) would leave them.
#include <cmath>
#include <cstring>
#include <type_traits>

#include "calc/compiled.h"
#include "calc/errnums.h"
#include "calc/operands.h"
#include "calc/operators.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/vartable.h"
#include "core/registry.h"
#include "core/numbers.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"

namespace calcform {

namespace {

const CALCdata& dataOps = CALCdataOps();

}  // namespace

namespace {

// A notation path that only operators read and that reads a list cell (a column of the current
// line of a list a variable holds) is bound to that cell when it runs a second time in the same
// context (a path read once per call costs no more than before); later runs read the
// cell directly while nothing it was found through has changed: the context, any variable table
// (the binding generation), the list the variable holds (the same live list) and that list's
// definition. Anything else, or any doubt, takes the notation's road.
struct cellBinding {
    const cstep* step = nullptr;
    uint8_t path[64];
    int32_t pathLength = 0;
    RECREF context;
    uint64_t generation = 0;
    FVALREF holder;         // the variable that holds the list
    qlist* list = nullptr;  // null: not bound (only seen, or asked and it reads no such cell)
    bool asked = false;     // the notation was asked about the path
    uint32_t listSerial = 0;
    uint32_t definitionChanges = 0;
    int column = 0;
};

constexpr int cellBindingCount = 64;
thread_local cellBinding cellBindings[cellBindingCount];

cellBinding& bindingFor(const cstep& op)
{
    return cellBindings[op.cache % cellBindingCount];
}

// Whether the binding was made for this step, path and context in the present generation.
bool bindingCurrent(const cellBinding& b, const cprogram& program, const cstep& op, const RECREF& ctx)
{
    return b.step == &op && b.pathLength == op.n && b.generation == VARTbindingGeneration() && b.context == ctx &&
           std::memcmp(b.path, program.paths.data() + op.i, size_t(op.n)) == 0;
}

// Reads the bound cell into e as the notation reads it (an empty character value outside the
// list); false when the binding no longer holds.
bool readBoundCell(const cellBinding& b, calcentry& e)
{
    if (!b.list)
        return false;
    lsthandle held;
    held.defineFromRef(b.holder, nullptr);
    qlist* list = held.list();
    if (list != b.list || list->serial() != b.listSerial || list->definitionChanges() != b.definitionChanges ||
        list->getOwner() || list->isSmart())
        return false;
    const int32_t row = list->isRow() ? 1 : list->curRow();
    fldvalbuf answer;
    if (b.column >= 1 && b.column <= list->colCnt() && row >= 1 && row <= (list->isRow() ? 1 : list->rowCount()))
        list->getColVal(row, b.column, 127, 0, answer);
    else
        answer.setEmptyChar(0);
    readPeeked(answer, e);
    return true;
}

// Notes the path just read (r); on its second sighting (ask), asks the notation whether it reads
// a list cell, and notes the answer.
void bindCell(cellBinding& b, const cprogram& program, const cstep& op, const RECREF& ctx, const FVALREF& r, bool ask)
{
    if (op.n > int32_t(sizeof b.path))
        return;
    b.step = nullptr;
    b.list = nullptr;
    b.asked = ask;
    RECREF holder;
    int32_t kind = 0;
    int16_t number = 0;
    qlist* list = nullptr;
    int column = 0;
    RECREF target;
    int32_t targetKind = -1, extra = 0;
    int16_t targetNumber = 0;
    if (r.itemValid())
        r.getTarget(target, targetKind, targetNumber, extra);
    if (ask && targetKind == 0 && CALCnotationOps().listCellOf(r.getItem(), ctx, holder, kind, number, list, column)) {
        b.holder.reset(holder);
        b.holder.kind = kind;
        b.holder.number = number;
        b.list = list;
        b.listSerial = list->serial();
        b.definitionChanges = list->definitionChanges();
        b.column = column;
    }
    std::memcpy(b.path, program.paths.data() + op.i, size_t(op.n));
    b.pathLength = op.n;
    b.context = ctx;
    b.generation = VARTbindingGeneration();
    b.step = &op;
}

// A path of the running instance's members and calls ($cinst.$m(...)) that only operators read
// reads into the same chain every time it runs in one context: the chain read on its first run
// is kept and lent to later runs while the context names the same call, instance and library
// (each with its registry serial, so that a new object at an old address is not taken for it).
// Resolving a chain leaves it as it is, and operators never see the reference, so the lent
// chain gives what a fresh one would. A chain in use (a call that evaluates the same step again
// in another context) is never replaced; that run reads a chain of its own.
//
// When the chain is lent for the first time, the item its last call runs on (the instance's member
// the steps before the call name) is resolved too, and later runs call on that item directly: the
// walk to it names nothing but the context, so it would end at the same item every time.
struct heldChain {
    const cstep* step = nullptr;
    uint8_t path[64];
    int32_t pathLength = 0;
    RECREF context;
    uint32_t callSerial = 0, instanceSerial = 0, ownerSerial = 0;
    FVALREF chain;        // owns the chain
    FVALREF callOwner;    // owns the item the call runs on, when it was resolved
    bool ownerAsked = false;
    int lent = 0;  // evaluations reading the chain now
};

constexpr int heldChainCount = 64;
thread_local heldChain heldChains[heldChainCount];
thread_local bool heldChainsOn = true;
thread_local heldChainCounts heldCounts;

uint32_t registeredSerial(const void* object)
{
    uint32_t tag = 0, serial = 0;
    return object && REGlookup(object, tag, serial) ? serial : 0;
}

bool heldChainFits(const heldChain& h, const cprogram& program, const cstep& op, const RECREF& ctx)
{
    return h.step == &op && h.pathLength == op.n && h.context == ctx && h.chain.itemValid() &&
           std::memcmp(h.path, program.paths.data() + op.i, size_t(op.n)) == 0 &&
           h.callSerial == registeredSerial(ctx.methodCall) && h.instanceSerial == registeredSerial(ctx.instance) &&
           h.ownerSerial == registeredSerial(ctx.owner);
}

// Reads the path of a step that only operators read into r, lending it the held chain when one
// fits, or reading it and keeping the chain for later runs when the path allows; then its value.
void readHeldPath(const cprogram& program, const cstep& op, calcstack& s, int at, const RECREF& ctx, dmtrans* t)
{
    FVALREF& r = s.refs[at];
    calcentry& e = s.entries[at];
    int32_t len = op.i + op.n;
    heldChain* h = nullptr;
    if (heldChainsOn && op.n <= int32_t(sizeof heldChain::path)) {
        heldChain& slot = heldChains[op.cache % heldChainCount];
        if (heldChainFits(slot, program, op, ctx)) {
            r.extra = 0;
            r.setItem(ctx, slot.chain.item, false, false);
            h = &slot;
            ++heldCounts.lent;
            if (!slot.ownerAsked) {
                slot.ownerAsked = true;
                if (notationitem* owner = CALCnotationOps().resolveCallOwner(slot.chain.item, ctx))
                    slot.callOwner.setItem(ctx, owner, true, false);
            }
        } else if (slot.lent == 0) {
            r.readTokens(ctx, program.paths.data(), op.i, len);
            CALCnotation& nt = CALCnotationOps();
            if (r.ownsItem && r.itemValid() && !nt.isResolvable(r.item) &&
                nt.pathReadsOnlyContext(program.paths.data(), op.i, op.i + op.n)) {
                slot.step = &op;
                std::memcpy(slot.path, program.paths.data() + op.i, size_t(op.n));
                slot.pathLength = op.n;
                slot.context = ctx;
                slot.callSerial = registeredSerial(ctx.methodCall);
                slot.instanceSerial = registeredSerial(ctx.instance);
                slot.ownerSerial = registeredSerial(ctx.owner);
                slot.chain.setItem(ctx, r.item, true, false);
                slot.callOwner.releaseItem();
                slot.ownerAsked = false;
                r.ownsItem = 0;
                h = &slot;
                ++heldCounts.kept;
            }
        } else {
            r.readTokens(ctx, program.paths.data(), op.i, len);
        }
    } else {
        r.readTokens(ctx, program.paths.data(), op.i, len);
    }
    s.refPtrs[at] = &r;
    s.top = int16_t(at);
    if (!h) {
        readReference(t, r, e);
        return;
    }
    // The count goes back however the read ends (a failure may unwind to the recovery point).
    struct lending {
        heldChain& h;
        explicit lending(heldChain& held) : h(held) { ++h.lent; }
        ~lending() { --h.lent; }
    } guard(*h);
    if (h->callOwner.itemValid()) {
        fldvalbuf answer;
        if (CALCnotationOps().callOwnerValue(h->callOwner.item, h->chain.item, ctx, answer)) {
            ++heldCounts.onOwner;
            readPeeked(answer, e);
            return;
        }
    }
    readReference(t, r, e);
}

// One step of a program that reads an operand, as the machine's prepared-form reader does; a
// variable's value that the data manager's peek gave already is taken as it would give it again.
void readStep(const cprogram& program, const cstep& op, calcstack& s, int at, const RECREF& ctx, dmtrans* t,
              const fldval* peeked)
{
    calcentry& e = s.entries[at];
    FVALREF& r = s.refs[at];
    s.refPtrs[at] = nullptr;
    switch (op.kind) {
    case step::value: {
        const auto* v = static_cast<const calcentry*>(op.p);
        if (!e.copyInline(*v) && !e.copyOwnText(*v))
            assignOwned(e, *v);
        return;
    }
    case step::ref:
    case step::peek:
        if (r.item)
            r.releaseItem();
        r.context = ctx;
        r.kind = op.i;
        r.number = int16_t(op.n);
        r.extra = 0;
        s.refPtrs[at] = &r;
        // A reference without an item, read as readReference reads one: what the data manager's
        // peek gives (a peek step asked it already), else what it reads.
        if (!peeked) {
            s.top = int16_t(at);  // anything the read evaluates builds above the operand
            if (op.kind == step::ref && dataOps.peek)
                peeked = dataOps.peek(t, r);
        }
        if (peeked)
            readPeeked(*peeked, e);
        else
            readStored(t, r, e);
        return;
    case step::path: {
        if (op.operatorsOnly) {
            cellBinding& b = bindingFor(op);
            const bool current = bindingCurrent(b, program, op, ctx);
            if (current && readBoundCell(b, e))
                return;
            readHeldPath(program, op, s, at, ctx, t);
            // Seen before and not yet asked, or bound to what changed since: ask (again).
            if (!current || !b.asked || b.list)
                bindCell(b, program, op, ctx, r, current);
            return;
        }
        int32_t len = op.i + op.n;
        r.readTokens(ctx, program.paths.data(), op.i, len);
        break;
    }
    case step::cell: {
        auto* list = const_cast<qlist*>(static_cast<const qlist*>(op.p));
        if (!dataOps.readListCell || !dataOps.readListCell(list, op.i ? op.i : -1, op.n, e))
            e.setEmptyChar(0);
        else if (e.storage() > 3 && !e.owns())
            e.makeOwnCopy();
        return;
    }
    default: e.setEmptyChar(0); return;
    }
    s.refPtrs[at] = &r;
    s.top = int16_t(at);  // anything the read evaluates builds above the operand
    readReference(t, r, e);
}

}  // namespace

namespace {

// Writes a scalar into its entry, as the machine would have held it there.
inline void materialize(scalar& v, calcentry& e, FVALREF*& refPtr)
{
    if (v.kind == scalar::none)
        return;
    if (v.kind == scalar::integer)
        e.putLong(v.i);
    else
        e.putNum(v.d, v.places);
    refPtr = nullptr;
    v.kind = scalar::none;
}

// The comparison of two scalars (code 7 to 12) into l, as fastBinary and binary give it: two
// integers exactly, else their numbers with the larger number of places.
[[gnu::always_inline]] inline void scalarCompare(int code, scalar& l, const scalar& r)
{
    int c = (l.kind & r.kind) == scalar::integer ? (l.i > r.i) - (l.i < r.i)
                                                 : NUMsign(l.d - r.d, l.places > r.places ? l.places : r.places);
    bool v = code == TOKgt   ? c > 0
             : code == TOKlt ? c < 0
             : code == TOKne ? c != 0
             : code == TOKeq ? c == 0
             : code == TOKge ? c >= 0
                             : c <= 0;
    l.setInteger(v ? 1 : 0);
}

// & and | on two scalars into l: whether each is not zero (a number with up to 9 places within
// 1e-12 of zero counts as zero).
[[gnu::always_inline]] inline void scalarLogic(int code, scalar& l, const scalar& r)
{
    auto nonZero = [](const scalar& v) {
        return v.kind == scalar::integer ? v.i != 0 : v.places > 9 ? v.d != 0 : std::fabs(v.d) > 1e-12;
    };
    bool a = nonZero(l), b = nonZero(r);
    l.setInteger(code == TOKand ? (a && b) : (a || b));
}

// A scalar step's operation on l with its right operand r (op is known where it is called):
// false when the run must end unfinished (a division by zero).
[[gnu::always_inline]] inline bool scalarOperation(sop op, int code, scalar& l, const scalar& r)
{
    switch (op) {
    case sop::load: l = r; return true;
    case sop::addsub:
        if ((l.kind & r.kind) == scalar::integer) {
            int64_t v = code == TOKadd ? int64_t(l.i) + r.i : int64_t(l.i) - r.i;
            if (v >= INT32_MIN && v <= INT32_MAX)
                l.setInteger(int32_t(v));
            else
                l.setNumber(double(v), 0);
        } else
            l.setNumber(code == TOKadd ? l.d + r.d : l.d - r.d, l.places > r.places ? l.places : r.places);
        return true;
    case sop::mul: l.setNumber(clampLimit(l.d * r.d), FVALfloating); return true;
    case sop::div:
        if (r.d == 0)
            return false;
        l.setNumber(clampLimit(l.d / r.d), FVALfloating);
        return true;
    case sop::compare: scalarCompare(code, l, r); return true;
    case sop::logic: scalarLogic(code, l, r); return true;
    default: return true;
    }
}

// An operator on two scalars, with what fastBinary and binary give for such values; the result
// replaces l. 0 or error 8080.
inline int scalarBinary(const RECREF& ctx, int code, scalar& l, const scalar& r)
{
    switch (code) {
    case TOKadd:
    case TOKsub: scalarOperation(sop::addsub, code, l, r); return 0;
    case TOKmul: scalarOperation(sop::mul, code, l, r); return 0;
    case TOKdiv:
        if (r.d == 0) {
            if (!divisionGivesLimit(ctx))
                return CALCerrDivisionByZero;
            l.setNumber(1e100, FVALfloating);
            return 0;
        }
        scalarOperation(sop::div, code, l, r);
        return 0;
    case TOKand:
    case TOKor: scalarLogic(code, l, r); return 0;
    default: scalarCompare(code, l, r); return 0;
    }
}

// The unary minus on a scalar, as negate does it (a number's integer field is not its value).
inline void scalarNegate(scalar& v)
{
    if (v.kind != scalar::integer)
        v.d = -v.d;
    else if (v.i == INT32_MIN)
        v.setNumber(-v.d, 0);
    else
        v.setInteger(-v.i);
}


// A variable that only operators read, peeked through the probe (its context set): a scalar when
// the data manager holds it as a plain integer or number. Otherwise false, with what the peek gave
// (null when nothing), to be read into its entry.
inline bool peekScalar(const cstep& op, FVALREF& probe, dmtrans* t, scalar& v, const fldval*& stored)
{
    probe.kind = op.i;
    probe.number = int16_t(op.n);
    stored = dataOps.peek(t, probe);
    return scalarOf(stored, v);
}

// A binary operator on any two operands, into the left one: on two scalars as they are, else on
// their entries (a scalar written into its entry first).
[[gnu::noinline]] int anyBinary(const cstep& op, scalar* scalars, calcentry* entries, FVALREF** refPtrs,
                                const RECREF& ctx)
{
    scalar& l = scalars[op.slot - 1];
    scalar& r = scalars[op.slot];
    if (l.kind != scalar::none && r.kind != scalar::none)
        return scalarBinary(ctx, op.code, l, r);
    calcentry& le = entries[op.slot - 1];
    calcentry& re = entries[op.slot];
    materialize(l, le, refPtrs[op.slot - 1]);
    materialize(r, re, refPtrs[op.slot]);
    int err = applyOperator(ctx, op.code, le, re);
    refPtrs[op.slot - 1] = nullptr;
    return err;
}

// Two scalars (a divisor not zero) worked out in place; false sends the step through anyBinary.
[[gnu::always_inline]] inline bool scalarStep(const cstep& op, scalar& l, const scalar& r)
{
    if (l.kind == scalar::none || r.kind == scalar::none)
        return false;
    switch (op.kind) {
    case step::addsub: return scalarOperation(sop::addsub, op.code, l, r);
    case step::mul: return scalarOperation(sop::mul, op.code, l, r);
    case step::div: return scalarOperation(sop::div, op.code, l, r);
    case step::compare: return scalarOperation(sop::compare, op.code, l, r);
    default: return scalarOperation(sop::logic, op.code, l, r);
    }
}

// A function's entry on the operator stack, as the machine pushes it.
[[gnu::always_inline]] inline void pushFunction(calcop& op, const cstep& step, int first)
{
    op.code = step.id;
    op.argState = -1;
    op.position = step.position;
    op.valueIndex = int16_t(first + step.slot);
}

// The steps of a program; Calls: it calls functions (which need an evaluation record).
template <bool Calls>
int runSteps(const cprogram& program, calcstack& s, int base, const RECREF& ctx, dmtrans* t, int& top)
{
    const int first = base + 1;
    calcentry* const entries = s.entries + first;
    FVALREF** const refPtrs = s.refPtrs + first;
    scalar scalars[compiledScalars];  // only the kinds of the slots in use are set
    for (int k = 0; k <= program.highestSlot; ++k)
        scalars[k].kind = scalar::none;
    // The slots that may hold a scalar (a bit may stay set after its scalar went into its entry):
    // a call writes only those into their entries.
    uint32_t held = 0;
    auto materializeAll = [&] {
        for (; held; held &= held - 1) {
            int k = __builtin_ctz(held);
            materialize(scalars[k], entries[k], refPtrs[k]);
        }
    };
    struct noRecord {
        calcop ops[1];
    };
    std::conditional_t<Calls, calcstate, noRecord> st;
    if constexpr (Calls) {
        st.stack = &s;
        st.context = ctx;
        st.transaction = t;
    }
    // The probe is the thread's: anything that evaluates in turn (a function, a read through the
    // data manager) may have used it, so its context is set again after each.
    const bool peeks = bool(dataOps.peek);
    bool probeSet = false;
    // Each step goes on to the next through a jump of its own (the branch predictor learns each
    // step's successor), in the order of the step kinds.
    static const void* const kinds[] = {
        &&integer,   &&number,    &&read,      &&read,      &&peek,   &&read, &&read, &&empty, &&binary, &&operation,
        &&operation, &&operation, &&operation, &&operation, &&negate, &&push, &&call, &&end,   &&read,
    };
    static_assert(sizeof kinds / sizeof kinds[0] == size_t(step::none) + 1);
#define ZV_NEXT_STEP goto* kinds[size_t((++i)->kind)]
    const cstep* i = program.steps.data();
    goto* kinds[size_t(i->kind)];
integer:
    scalars[i->slot].setInteger(i->i);
    held |= 1u << i->slot;
    ZV_NEXT_STEP;
number:
    scalars[i->slot].setNumber(i->d, i->n);
    held |= 1u << i->slot;
    ZV_NEXT_STEP;
operation:
    if (scalarStep(*i, scalars[i->slot - 1], scalars[i->slot]))
        ZV_NEXT_STEP;
binary:
    if (int err = anyBinary(*i, scalars, entries, refPtrs, ctx)) {
        top = i->top;
        return err;
    }
    ZV_NEXT_STEP;
negate:
    if (scalars[i->slot].kind != scalar::none) {
        scalarNegate(scalars[i->slot]);
    } else {
        negate(entries[i->slot]);
        refPtrs[i->slot] = nullptr;
    }
    ZV_NEXT_STEP;
empty:
    scalars[i->slot].kind = scalar::none;
    entries[i->slot].setEmptyChar(0);
    refPtrs[i->slot] = nullptr;
    ZV_NEXT_STEP;
push:
    if constexpr (Calls)
        pushFunction(st.ops[i->depth], *i, first);
    ZV_NEXT_STEP;
call:
    if constexpr (Calls) {
        materializeAll();
        st.depth = i->depth;
        s.top = int16_t(first + i->top);
        int32_t position = i->position;
        int r = CALCcallFunction(st, i->depth, i->final != 0, &position);
        probeSet = false;
        if (r && r != -1) {
            top = s.top - first;
            return r;
        }
    }
    ZV_NEXT_STEP;
end:
    top = program.resultSlot;
    if (top >= 0)
        materialize(scalars[top], entries[top], refPtrs[top]);
    return 0;
peek : {
    const fldval* peeked = nullptr;
    if (peeks) {
        if (!probeSet) {
            s.probe.context = ctx;
            probeSet = true;
        }
        if (peekScalar(*i, s.probe, t, scalars[i->slot], peeked)) {
            held |= 1u << i->slot;
            ZV_NEXT_STEP;
        }
    }
    scalars[i->slot].kind = scalar::none;
    readStep(program, *i, s, first + i->slot, ctx, t, peeked);
    probeSet = false;
    ZV_NEXT_STEP;
}
read:
    scalars[i->slot].kind = scalar::none;
    readStep(program, *i, s, first + i->slot, ctx, t, nullptr);
    probeSet = false;
    ZV_NEXT_STEP;
#undef ZV_NEXT_STEP
}

// A variable for a scalar step, peeked through the probe (its context set): false when the run
// must end unfinished (not a plain integer or number, or not offered in place).
[[gnu::always_inline]] inline bool peekOperand(const sstep& op, FVALREF& probe, dmtrans* t, scalar& v)
{
    probe.kind = op.kind;
    probe.number = op.number;
    return scalarOf(dataOps.peek(t, probe), v);
}

}  // namespace

namespace {

// The scalar steps of a program, each variable read through read(step, value) (false: not a plain
// integer or number where it is held, and the run ends unfinished).
template <class Read, class Give>
bool scalarStepsGiving(const cprogram& program, Read&& read, Give&& give)
{
    scalar slots[compiledScalars];
    scalar peeked;
    // Each operation with each kind of operand has a case of its own, and each case goes on to
    // the next step through a jump of its own.
#define ZV_SCALAR_LABELS(OP) &&OP##Slot, &&OP##Literal, &&OP##Peek
    static const void* const cases[] = {
        ZV_SCALAR_LABELS(load),
        ZV_SCALAR_LABELS(addsub),
        ZV_SCALAR_LABELS(mul),
        ZV_SCALAR_LABELS(div),
        ZV_SCALAR_LABELS(compare),
        ZV_SCALAR_LABELS(logic),
        &&negateSlot,
        &&refuse,
        &&refuse,
        &&endSlot,
        &&refuse,
        &&refuse,
    };
    static_assert(sizeof cases / sizeof cases[0] == scalarDispatch(sop::end, sfrom::peek) + 1);
#define ZV_NEXT_SCALAR goto* cases[(++i)->dispatch]
#define ZV_SCALAR_CASES(OP)                                                                                            \
    OP##Slot : if (!scalarOperation(sop::OP, i->code, slots[i->slot], slots[i->slot + 1])) return false;               \
    ZV_NEXT_SCALAR;                                                                                                    \
    OP##Literal : if (!scalarOperation(sop::OP, i->code, slots[i->slot], i->literal)) return false;                    \
    ZV_NEXT_SCALAR;                                                                                                    \
    OP##Peek : if (!read(*i, peeked) || !scalarOperation(sop::OP, i->code, slots[i->slot], peeked)) return false;      \
    ZV_NEXT_SCALAR;
    const sstep* i = program.scalarSteps.data();
    goto* cases[i->dispatch];
    ZV_SCALAR_CASES(load)
    ZV_SCALAR_CASES(addsub)
    ZV_SCALAR_CASES(mul)
    ZV_SCALAR_CASES(div)
    ZV_SCALAR_CASES(compare)
    ZV_SCALAR_CASES(logic)
negateSlot:
    scalarNegate(slots[i->slot]);
    ZV_NEXT_SCALAR;
endSlot:
    give(slots[i->slot]);
    return true;
refuse:
    return false;
#undef ZV_SCALAR_CASES
#undef ZV_NEXT_SCALAR
#undef ZV_SCALAR_LABELS
}

template <class Read>
bool scalarSteps(const cprogram& program, Read&& read, fldval& result)
{
    return scalarStepsGiving(program, read, [&](const scalar& v) {
        if (v.kind == scalar::integer)
            result.setLong(v.i);
        else
            result.setNum(v.d, v.places);
    });
}

}  // namespace

bool runScalarSteps(const cprogram& program, calcstack& s, const RECREF& ctx, dmtrans* t, fldval& result)
{
    if (!dataOps.peek)
        return false;
    s.probe.context = ctx;
    return scalarSteps(
        program, [&](const sstep& op, scalar& v) { return peekOperand(op, s.probe, t, v); }, result);
}

bool runScalarStepsFrom(const cprogram& program, CALCplainRead read, void* source, fldval& result)
{
    if (program.scalarSteps.empty())
        return false;
    return scalarSteps(
        program, [&](const sstep& op, scalar& v) { return scalarOf(read(source, op.kind, op.number), v); }, result);
}

bool runScalarStepsOn(const cprogram& program, const scalar* const* operands, scalar& result)
{
    if (program.scalarSteps.empty())
        return false;
    int k = 0;
    return scalarStepsGiving(
        program,
        [&](const sstep&, scalar& v) {
            v = *operands[k++];
            return true;
        },
        [&](const scalar& v) { result = v; });
}

int runProgram(const cprogram& program, calcstack& s, int base, const RECREF& ctx, dmtrans* t, int& top)
{
    if (base + 1 + program.highestSlot >= s.capacity || program.highestSlot >= compiledScalars)
        return -2;
    return program.calls ? runSteps<true>(program, s, base, ctx, t, top)
                         : runSteps<false>(program, s, base, ctx, t, top);
}

void useHeldChains(bool on) { heldChainsOn = on; }

heldChainCounts heldChainsSeen(bool reset)
{
    heldChainCounts seen = heldCounts;
    if (reset)
        heldCounts = {};
    return seen;
}

}  // namespace calcform

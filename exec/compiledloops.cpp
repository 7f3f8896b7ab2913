// Compiled loops: see compiledloops.h.
#include "exec/compiledloops.h"

#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "calc/compiled.h"
#include "calc/scalarform.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/numbers.h"
#include "core/rootapp.h"
#include "core/ticks.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/commands.h"
#include "exec/answers.h"
#include "exec/callvars.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/flow.h"
#include "exec/lineplans.h"
#include "exec/linereader.h"
#include "exec/loopplan.h"
#include "exec/methodcache.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/listitems.h"
#include "notation/variableitem.h"
#include "rows/cellview.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

using calcform::scalar;
using namespace loopplan;

struct EXECloopPlans {
    std::vector<std::unique_ptr<EXECloopPlan>> byLine;
};

namespace {
bool compiledLoopsOn = true;
thread_local EXECloopCounts counts;
}  // namespace

void EXECsetCompiledLoops(bool on) { compiledLoopsOn = on; }

EXECloopCounts EXECcompiledLoopCounts(bool reset)
{
    EXECloopCounts c = counts;
    if (reset)
        counts = {};
    return c;
}

void EXECfreeLoopPlans(EXECloopPlans* plans) { delete plans; }

namespace {

// The calculation of a line: a sum when it is one, else its scalar form (0: made; SEQplanNone:
// none to be had; formNotYet: not yet).
constexpr int formNotYet = -1;
int formReads(EXECloopPlan& plan, bodyLine& out);
int instanceCallOf(EXECloopPlan& plan, const uint8_t* d, int32_t n, bodyLine& out);

int calculationOf(EXECloopPlan& plan, seqnrec& reader, int param, bodyLine& out, bool callsAllowed = false)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    reader.readParam(param, kind, data, length);
    if (kind != SEQkindCalc || !data || length <= 0)
        return SEQplanNone;
    // A path read as an operand of a sum is a list cell: a call of the instance is tried first.
    if (callsAllowed && out.what == bodyLine::assign && std::memchr(data, TOKpath, size_t(length))) {
        if (int made = instanceCallOf(plan, data, length, out); made != SEQplanNone)
            return made;
        out.what = bodyLine::assign;
        out.callee.reset();
        out.standIn.clear();
        CALCfreeScalarForm(out.form);
        out.form = nullptr;
        out.reads.clear();
    }
    if (plan.sumOf(data, length, out.sum)) {
        out.isSum = true;
        return 0;
    }
    bool refused = false;
    out.form = CALCmakeScalarForm(data, length, refused);
    if (!out.form)
        return refused ? SEQplanNone : formNotYet;
    // A comparison of two integers (a While line's, mostly) is made without running the form.
    plan.compareOf(data, length, out.compare);
    return formReads(plan, out);
}

// The variables a line's form reads; the call's stand-in among them for a line that calls.
int formReads(EXECloopPlan& plan, bodyLine& out)
{
    for (int k = 0, n = CALCscalarFormReadCount(*out.form); k < n; ++k) {
        int32_t readKind;
        int16_t number;
        CALCscalarFormRead(*out.form, k, readKind, number);
        if (out.what == bodyLine::instanceCall && readKind == REFkindLocal && number == standInNumber) {
            out.reads.push_back(callResult);
            continue;
        }
        if (!readsInPlace(readKind))
            return SEQplanNone;
        out.reads.push_back(plan.nameOf(readKind, number));
    }
    return 0;
}

// A path that calls a method of the running instance by name ($cinst.$name(...), the root
// before it or not), each value passed a sum of variables and literals: the name and the sums.
bool instanceCallPath(EXECloopPlan& plan, const uint8_t* d, int32_t at, int32_t size, str255& name,
                      std::vector<sumForm>& arguments)
{
    const int32_t end = at + size;
    if (size < 3)
        return false;
    const int count = d[at + 2];
    int32_t p = at + 3;
    int step = 0;
    bool named = false, called = false;
    for (int i = 0; i < count; ++i) {
        int kind;
        int32_t offset, length;
        if (!TOKpathItem(d, p, end, kind, offset, length))
            return false;
        if (!named) {
            // The root may come first; then the running instance.
            const bool id = kind == NOTtokenId && length == 1;
            if (id && step == 0 && d[offset] == NOTidRoot) {
                ++step;
                continue;
            }
            if (id && d[offset] == NOTidCInst && step <= 1) {
                step = 2;
                continue;
            }
            if (step != 2 || (kind != NOTtokenMemberName && kind != NOTtokenName) || length < 2 || d[offset] != '$')
                return false;
            name.set(d + offset, length, STRtagInternal);
            named = true;
            continue;
        }
        if (called || kind != NOTtokenCall)
            return false;
        called = true;
        const uint8_t* list = d + offset;
        const int values = length > 0 ? TOKitemCount(list, length) : 0;
        if (values > maxArguments)
            return false;
        for (int n = 1; n <= values; ++n) {
            int itemKind;
            int32_t itemOffset, itemSize;
            sumForm sum;
            if (!TOKgetItem(n, list, length, false, false, itemKind, itemOffset, itemSize) || itemSize <= 0 ||
                (itemKind != SEQkindCalc && itemKind != SEQkindReference) ||
                !plan.sumOf(list + itemOffset, itemSize, sum) || sum.a.kind == operand::cell ||
                (sum.code && sum.b.kind == operand::cell))
                return false;
            arguments.push_back(sum);
        }
    }
    return named && called && p == end;
}

// A calculation that calls a method of the running instance once ($cinst.$name(...) * 2): the
// call, and the scalar form of the calculation with a stand-in variable in the call's place.
int instanceCallOf(EXECloopPlan& plan, const uint8_t* d, int32_t n, bodyLine& out)
{
    int32_t callAt = -1, callSize = 0;
    for (int32_t p = 0; p < n && d[p] != TOKend;) {
        const int32_t size = TOKtokenSize(d, p, n, false);
        if (size <= 0)
            return SEQplanNone;
        if (d[p] == TOKpath) {
            if (callAt >= 0)
                return SEQplanNone;
            callAt = p;
            callSize = size;
        }
        p += size;
    }
    if (callAt < 0)
        return SEQplanNone;
    auto callee = std::make_unique<callPlan>();
    if (!instanceCallPath(plan, d, callAt, callSize, out.memberName, callee->arguments))
        return SEQplanNone;
    uint8_t standIn[7] = {TOKlongRef};
    BYTEputLongBE(uint32_t(REFkindLocal), standIn + 1);
    BYTEputShortBE(uint16_t(standInNumber), standIn + 5);
    out.standIn.assign(d, d + callAt);
    out.standIn.insert(out.standIn.end(), standIn, standIn + sizeof standIn);
    out.standIn.insert(out.standIn.end(), d + callAt + callSize, d + n);
    out.what = bodyLine::instanceCall;
    out.callee = std::move(callee);
    // A calculation that is the call alone gives the call's value.
    int32_t rest = callAt + callSize;
    while (rest < n && d[rest] == TOKend)
        ++rest;
    if (callAt == 0 && rest == n)
        return 0;
    // The stand-in calculation is the line's own and stays where it is: the token cache makes
    // its form at the second sighting, which follows at once.
    bool refused = false;
    for (int sighting = 0; sighting < 2 && !out.form && !refused; ++sighting)
        out.form = CALCmakeScalarForm(out.standIn.data(), int32_t(out.standIn.size()), refused);
    if (!out.form)
        return refused ? SEQplanNone : formNotYet;
    return formReads(plan, out);
}

// A call line's parameters: each a sum of the caller's variables and literals.
bool callArguments(EXECloopPlan& plan, seqnrec& reader, callPlan& call)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    reader.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return false;
    const int count = TOKitemCount(data, length);
    if (count < 1 || count - 1 > maxArguments)
        return false;
    for (int n = 2; n <= count; ++n) {
        int itemKind;
        int32_t offset, size;
        sumForm sum;
        if (!TOKgetItem(n, data, length, false, false, itemKind, offset, size) || size <= 0 ||
            (itemKind != SEQkindCalc && itemKind != SEQkindReference) || !plan.sumOf(data + offset, size, sum) ||
            sum.a.kind == operand::cell || (sum.code && sum.b.kind == operand::cell))
            return false;
        call.arguments.push_back(sum);
    }
    return true;
}

// Makes the plan of the loop whose body starts at line first: SEQplanMade, SEQplanNone, or 0 to
// be tried again later.
uint8_t makePlan(methodcacheentry& entry, int first, EXECloopPlan& plan)
{
    if (first < 2 || first > entry.lineCount)
        return SEQplanNone;
    const uint16_t opener = entry.lines[size_t(first - 1)].command;
    uint16_t closer = 0;
    switch (opener) {
    case MCMDfor: closer = MCMDendFor; break;
    case MCMDrepeat: closer = MCMDuntilCalculation; break;
    case MCMDwhileCalculation: closer = MCMDendWhile; break;
    default: return SEQplanNone;
    }
    plan.opener = opener;
    seqnrec reader;
    // The tested calculation: a sum or a scalar form, as a body line's.
    auto condition = [&](int line) {
        entry.attach(reader, line);
        int made = calculationOf(plan, reader, 0, plan.condition);
        reader.clear();
        if (made == SEQplanNone)
            return int(SEQplanNone);
        if (made)
            return ++plan.tries >= triesBeforeGivingUp ? int(SEQplanNone) : 0;
        return int(SEQplanMade);
    };
    if (opener == MCMDwhileCalculation)
        if (int made = condition(first - 1); made != SEQplanMade) {
            return uint8_t(made);
        }
    for (int j = first; j <= entry.lineCount; ++j) {
        const MCACHEline& l = entry.lines[size_t(j)];
        if (l.command == closer) {
            plan.endLine = j;
            if (opener == MCMDrepeat)
                if (int made = condition(j); made != SEQplanMade)
                    return uint8_t(made);
            const size_t counter = opener == MCMDfor ? 1 : 0;
            return plan.names.size() + counter <= size_t(maxSlots) && plan.cells.size() <= size_t(maxCells) &&
                           plan.currentLines.size() <= size_t(maxLists) && plan.lines.size() <= size_t(maxLines)
                       ? SEQplanMade
                       : SEQplanNone;
        }
        if (CMDhandlerOf(l.command) == CMDunknown)
            continue;
        bodyLine b;
        b.line = j;
        const bool plainTarget = l.bound.refState && l.bound.refKind != 0 && readsInPlace(l.bound.refKind);
        entry.attach(reader, j);
        if (l.command == MCMDcalculate && plainTarget) {
            b.what = bodyLine::assign;
            b.target = plan.nameOf(l.bound.refKind, int16_t(l.bound.refNumber));
        } else if (l.command == MCMDcalculate && !l.bound.refState) {
            // A notation target: the current line of a list, as the burst finds when it starts.
            b.what = bodyLine::currentLine;
            b.list = int(plan.currentLines.size());
            plan.currentLines.push_back(j);
        } else if (l.command == MCMDcallMethod && (plainTarget || (l.bound.refState && l.bound.refKind == 0))) {
            b.what = bodyLine::call;
            b.target = plainTarget ? plan.nameOf(l.bound.refKind, int16_t(l.bound.refNumber)) : -1;
            b.callee = std::make_unique<callPlan>();
            if (!callArguments(plan, reader, *b.callee))
                return SEQplanNone;
            plan.lines.push_back(std::move(b));
            continue;
        } else {
            return SEQplanNone;
        }
        int made = calculationOf(plan, reader, 0, b, true);
        reader.clear();
        plan.lines.push_back(std::move(b));
        if (made == SEQplanNone)
            return SEQplanNone;
        if (made)
            return ++plan.tries >= triesBeforeGivingUp ? SEQplanNone : 0;
    }
    return SEQplanNone;
}

EXECloopPlan* planOf(methodcacheentry& entry, int first)
{
    if (!entry.loopPlans)
        entry.loopPlans = new EXECloopPlans;
    auto& byLine = entry.loopPlans->byLine;
    if (byLine.size() < size_t(entry.lineCount) + 2)
        byLine.resize(size_t(entry.lineCount) + 2);
    std::unique_ptr<EXECloopPlan>& p = byLine[size_t(first)];
    if (!p)
        p = std::make_unique<EXECloopPlan>();
    if (p->state == 0) {
        p->state = makePlan(entry, first, *p);
        if (p->state != SEQplanMade)
            p->clear();
    }
    return p->state == SEQplanMade ? p.get() : nullptr;
}

// ---- values as the burst holds them

// The places of the numbers a column takes as they are (255: none).
uint8_t placesTaken(int32_t type, uint8_t subtype) { return type == fftNumber && subtype <= 31 ? subtype : 255; }

// A number of the places a column takes, rounded to them as the column stores it.
[[gnu::always_inline]] inline void roundForColumn(scalar& v)
{
    // A whole number keeps no places to round away.
    if (v.places == FVALfloating || (v.places == 0 && std::fabs(v.d) < 1e15 && double(int64_t(v.d)) == v.d))
        return;
    v.d = NUMround(v.d, v.places);
}

// + and - on two values, as the calculation's operators give them.
[[gnu::always_inline]] inline void addsub(uint8_t code, const scalar& l, const scalar& r, scalar& out)
{
    if ((l.kind & r.kind) == scalar::integer) {
        int64_t v = code == TOKadd ? int64_t(l.i) + r.i : int64_t(l.i) - r.i;
        if (v >= INT32_MIN && v <= INT32_MAX)
            out.setInteger(int32_t(v));
        else
            out.setNumber(double(v), 0);
    } else {
        out.setNumber(code == TOKadd ? l.d + r.d : l.d - r.d, l.places > r.places ? l.places : r.places);
    }
}

// A variable held by a burst: where it lives and its value.
struct slot {
    crb* buffer = nullptr;
    int column = 0;
    const RECREF* context = nullptr;
    int32_t type = 0;
    uint8_t subtype = 0;
    bool changed = false;
    bool takesInteger = false;
    uint8_t numberPlaces = 255;
    scalar value{};
    bool load()
    {
        const fldval* held = buffer->loadedScalar(column);
        if (!held)
            held = buffer->getFieldVal(column, false, const_cast<RECREF*>(context));
        const crbcol* d = buffer->column(column);
        if (!d || !calcform::scalarOf(held, value))
            return false;
        type = d->type;
        subtype = d->subtype;
        takesInteger = type == fftNumber || (type == fftInteger && subtype == 0);
        numberPlaces = placesTaken(type, subtype);
        return true;
    }
    [[gnu::always_inline]] bool take(scalar& v)
    {
        if (v.kind == scalar::integer) {
            if (!takesInteger)
                return false;
        } else if (type == fftInteger && subtype == 0 && std::fabs(v.d) < 2147483648.0 &&
                   double(int32_t(v.d)) == v.d) {
            // A whole number (a product, say) is the integer an integer variable stores. (In that
            // range a number is whole when its truncation is itself: cheaper than a floor.)
            v.setInteger(int32_t(v.d));
        } else if (v.places != numberPlaces) {
            return false;
        } else {
            roundForColumn(v);
        }
        value = v;
        changed = true;
        return true;
    }
};

// A list cell read at the current line of its list.
struct cellSlot {
    qlist* list = nullptr;
    int column = 0;
    LSTrowView view;
    [[gnu::always_inline]] bool read(scalar& v)
    {
        LSTcell c;
        if (!view.moveTo(list->curRow()) || !view.cell(column, c))
            return false;
        if (c.kind == LSTcellKind::integer)
            v.setInteger(c.integer);
        else if (c.kind == LSTcellKind::number)
            v.setNumber(c.number, c.subtype);
        else
            return false;
        return true;
    }
};

// An operand as a burst reads it.
struct heldOperand {
    const scalar* value = nullptr;  // a variable's, a literal's or a parameter's
    cellSlot* cell = nullptr;
    scalar literal{};
    [[gnu::always_inline]] bool read(scalar& v) const
    {
        if (!cell) {
            v = *value;
            return true;
        }
        return cell->read(v);
    }
};

struct heldSum {
    uint8_t code = 0;
    heldOperand a, b;
    [[gnu::always_inline]] bool run(scalar& out) const
    {
        if (!a.cell && !b.cell) {
            if (!code) {
                out = *a.value;
                return true;
            }
            addsub(code, *a.value, *b.value, out);
            return true;
        }
        scalar l{}, r{};
        if (!a.read(l))
            return false;
        if (!code) {
            out = l;
            return true;
        }
        if (!b.read(r))
            return false;
        addsub(code, l, r, out);
        return true;
    }
};

// A calculation of a called method as a burst runs it, on the method's variables.
struct heldCalc {
    slot* target = nullptr;  // null: the value returned
    bool isSum = false;
    heldSum sum;
    const CALCscalarForm* form = nullptr;
    const scalar* operands[maxSlots];
};

// A call run in the burst: its arguments' sums, the method's variables and its lines.
struct heldCall {
    heldSum arguments[maxArguments];
    int count = 0;
    slot frame[maxFrame + 1];  // by column
    const callPlan* plan = nullptr;
    heldCalc lines[maxCalleeLines];
    int lineCount = 0;
    methodcacheentry* callee = nullptr;
};

// The line of a burst, with what it reads and writes found: how it runs (op), the plain sum
// of two variables or literals into a variable taking the short road of integers first.
enum class heldOp : uint8_t { plainSum, cellSum, assign, currentLine, call, instanceCall };

struct heldLine {
    heldOp op = heldOp::assign;
    bodyLine::what_t what = bodyLine::assign;
    slot* target = nullptr;
    qlist* list = nullptr;
    bool isSum = false;
    heldSum sum;
    const CALCscalarForm* form = nullptr;
    heldSum compare;  // the comparison the form makes, when it is one of two operands (code 0: none)
    const scalar* operands[maxSlots];
    heldCall* call = nullptr;
    scalar callValue{};  // instanceCall: what the call gave, read by the form as its stand-in
};

// What a burst finds when it starts.
struct burst {
    slot slots[maxSlots];
    int count = 0;
    int slotOf[maxSlots];
    cellSlot cells[maxCells];
    qlist* lists[maxLists] = {};
    heldLine lines[maxLines];
    heldLine condition;  // While and Until
    heldCall calls[maxCalls];
    int callCount = 0;
    ~burst()
    {
        for (int i = 0; i < callCount; ++i)
            if (calls[i].callee)
                MCACHErelease(calls[i].callee);
    }
    void writeBack()
    {
        for (int i = 0; i < count; ++i) {
            slot& s = slots[i];
            if (!s.changed)
                continue;
            fldval v;
            if (s.value.kind == scalar::integer)
                v.setLong(s.value.i);
            else
                v.setNum(s.value.d, s.value.places);
            s.buffer->assignCol(s.column, v, false, false, false, const_cast<RECREF*>(s.context));
            s.changed = false;
        }
    }
    bool operandOf(const operand& o, heldOperand& out)
    {
        switch (o.kind) {
        case operand::variable: out.value = &slots[slotOf[o.index]].value; return true;
        case operand::literal:
            out.literal.setInteger(o.value);
            out.value = &out.literal;
            return true;
        case operand::cell: out.cell = &cells[o.index]; return true;
        default: return false;
        }
    }
    bool sumOf(const sumForm& s, heldSum& out)
    {
        out.code = s.code;
        return operandOf(s.a, out.a) && (!s.code || operandOf(s.b, out.b));
    }
};

// The list cell a path reads in the call's context: the list, column and a view on its rows.
bool findCell(const std::vector<uint8_t>& path, const RECREF& ctx, cellSlot& out)
{
    FVALREF r;
    int32_t end = int32_t(path.size());
    if (!r.readTokens(ctx, path.data(), 0, end) || end != int32_t(path.size()) || !r.itemValid())
        return false;
    RECREF target, holder;
    int32_t targetKind = -1, extra = 0, kind = 0;
    int16_t targetNumber = 0, number = 0;
    r.getTarget(target, targetKind, targetNumber, extra);
    qlist* list = nullptr;
    int column = 0;
    if (targetKind != 0 || !CALCnotationOps().listCellOf(r.getItem(), ctx, holder, kind, number, list, column) ||
        !list || list->isRow() || list->getOwner() || list->isSmart() || list->rowCount() < 1 ||
        !out.view.open(*list, 1))
        return false;
    out.list = list;
    out.column = column;
    return true;
}

// The list whose current line a line sets in the call's context.
qlist* findCurrentLineList(methodcacheentry& entry, int line, const RECREF& ctx)
{
    seqnrec reader;
    entry.attach(reader, line);
    FVALREF target;
    reader.readRefA(ctx, target);
    RECREF holder;
    int32_t kind = 0;
    int16_t number = 0;
    if (!target.itemValid() || target.getKind() != 0 || !LSTboundCurrentLine(target.getItem(), ctx, holder, kind, number))
        return nullptr;
    qlist* list = NOTcurrentLineList(holder, kind, number);
    return list && !list->isRow() ? list : nullptr;
}

// Reads the called method's lines into the plan (calleeRuns when the burst can run it): lines
// that calculate its integer and number variables, each read only after it has a value (a
// parameter the call passes, or a variable a line before assigned), the last one returning a
// value. A calculation new to the token cache leaves the plan to be read again at the next burst.
bool readCallee(methodcacheentry& callee, callPlan& plan)
{
    plan.calleeSerial = callee.serial;
    plan.calleeRuns = false;
    plan.clearLines();
    const int n = callee.lineCount;
    if (n < 1 || n > maxCalleeLines || callee.lines[size_t(n)].command != MCMDquitMethod || !callee.variables ||
        !callee.parameterColumnsRead)
        return false;
    const int columns = RECDEFcolumnCount(callee.variables);
    if (columns < 1 || columns > maxFrame)
        return false;
    plan.columns.assign(size_t(columns) + 1, {});
    for (int c = 1; c <= columns; ++c) {
        fftdesc type;
        RECDEFgetColumnType(callee.variables, c, type);
        plan.columns[size_t(c)] = {type.type, uint8_t(type.subtype)};
    }
    auto plainColumn = [&](int c) {
        return c >= 1 && c <= columns &&
               (plan.columns[size_t(c)].type == fftInteger || plan.columns[size_t(c)].type == fftNumber);
    };
    // Every parameter is passed, none is the count of values passed.
    std::vector<bool> hasValue(size_t(columns) + 1, false);
    plan.parameterColumn.assign(plan.arguments.size() + 1, 0);
    for (const methodcacheentry::parameterColumn& p : callee.parameterColumns) {
        if (p.number == EXECcountParameter || p.number < 1 || size_t(p.number) > plan.arguments.size() ||
            !plainColumn(p.column))
            return false;
        plan.parameterColumn[size_t(p.number)] = p.column;
        hasValue[size_t(p.column)] = true;
    }
    auto readable = [&](int32_t kind, int number) {
        return kind == REFkindLocal && number >= 1 && number <= columns && hasValue[size_t(number)];
    };
    seqnrec reader;
    for (int j = 1; j <= n; ++j) {
        const MCACHEline& l = callee.lines[size_t(j)];
        if (j < n && CMDhandlerOf(l.command) == CMDunknown)
            continue;  // a line that does nothing
        calleeLine c;
        if (j < n) {
            if (l.command != MCMDcalculate || !l.bound.refState || l.bound.refKind != REFkindLocal ||
                !plainColumn(l.bound.refNumber))
                return false;
            c.target = l.bound.refNumber;
        }
        callee.attach(reader, j);
        int kind;
        const uint8_t* data;
        int32_t length;
        reader.readParam(0, kind, data, length);
        if (kind != SEQkindCalc || !data || length <= 0)
            return false;
        uint8_t code = 0;
        tokenOperand a, b;
        auto operandOf = [&](const tokenOperand& t, operand& o) {
            if (t.kind == tokenOperand::literal) {
                o.kind = operand::literal;
                o.value = t.value;
                return true;
            }
            if (t.kind != tokenOperand::variable || !readable(t.refKind, t.number))
                return false;
            o.kind = operand::parameter;
            o.index = t.number;
            return true;
        };
        if (readSum(data, length, code, a, b)) {
            c.isSum = true;
            c.sum.code = code;
            if (!operandOf(a, c.sum.a) || (code && !operandOf(b, c.sum.b)))
                return false;
        } else {
            bool refused = false;
            c.form = CALCmakeScalarForm(data, length, refused);
            if (!c.form) {
                if (!refused)
                    plan.calleeSerial = 0;  // not yet: read again at the next burst
                return false;
            }
            for (int k = 0, count = CALCscalarFormReadCount(*c.form); k < count; ++k) {
                int32_t readKind;
                int16_t number;
                CALCscalarFormRead(*c.form, k, readKind, number);
                if (!readable(readKind, number) || c.reads.size() >= size_t(maxSlots)) {
                    CALCfreeScalarForm(c.form);
                    return false;
                }
                c.reads.push_back(number);
            }
        }
        reader.clear();
        if (c.target)
            hasValue[size_t(c.target)] = true;
        plan.lines.push_back(std::move(c));
        if (j < n)
            ++plan.linesRun;  // the Quit method line is not counted
    }
    plan.calleeRuns = true;
    return true;
}

bool holdCallee(methodcacheentry* callee, callPlan& plan, heldCall& out);

// The called method as the burst runs it: a method of the running method's class that the call
// line keeps and readCallee can read.
bool findCallee(methodcall& call, const MCACHEline& line, callPlan& plan, heldCall& out)
{
    const SEQlineMemo& m = line.bound.memo;
    if (m.generation != MCACHEgeneration() || m.library != call.classRef.library ||
        m.classNumber != call.classRef.classNumber || m.methodId >= 8192 || m.index < 0)
        return false;
    return holdCallee(MCACHEacquire(THRVclassRef{m.library, m.classNumber}, m.methodId, m.index, false), plan, out);
}

// The method of the running instance a calculation calls by name, as the burst runs it: the
// method the instance's class (or the nearest superclass that has it) defines, which readCallee
// can read; none when the instance is not ready for its methods.
bool findInstanceCallee(methodcall& call, const str255& name, callPlan& plan, heldCall& out)
{
    auto* level = static_cast<instlevel*>(call.getInstance());
    if (!level || !INSTisValid(level, 0))
        return false;
    // Its whole instance: its own class answers a call of the running instance first.
    if (level->instance && INSTisValid(level->instance, 0))
        level = level->instance;
    if (!level->hasClass() || level->externalObject || (level->isInstance() && !level->instance->readyForUse()) ||
        !TASKcallKeepsTask(*level))
        return false;
    RTmethodRecord m;
    if (!EXECmethodByName(THRVclassRef{level->cls.library, level->cls.number}, name, true, m))
        return false;
    return holdCallee(MCACHEacquire(m.classRef, m.methodId, m.line, false), plan, out);
}

bool holdCallee(methodcacheentry* callee, callPlan& plan, heldCall& out)
{
    if (!callee)
        return false;
    out.callee = callee;
    if (callee->serial != plan.calleeSerial && !readCallee(*callee, plan))
        return false;
    if (!plan.calleeRuns)
        return false;
    out.plan = &plan;
    out.count = int(plan.arguments.size());
    for (size_t c = 1; c < plan.columns.size(); ++c) {
        slot& f = out.frame[c];
        f.type = plan.columns[c].type;
        f.subtype = plan.columns[c].subtype;
        f.takesInteger = f.type == fftNumber || (f.type == fftInteger && f.subtype == 0);
        f.numberPlaces = placesTaken(f.type, f.subtype);
    }
    auto operandOf = [&](const operand& o, heldOperand& h) {
        if (o.kind == operand::literal) {
            h.literal.setInteger(o.value);
            h.value = &h.literal;
        } else {
            h.value = &out.frame[o.index].value;
        }
    };
    out.lineCount = int(plan.lines.size());
    for (int k = 0; k < out.lineCount; ++k) {
        const calleeLine& l = plan.lines[size_t(k)];
        heldCalc& h = out.lines[k];
        h.target = l.target ? &out.frame[l.target] : nullptr;
        h.isSum = l.isSum;
        if (l.isSum) {
            h.sum.code = l.sum.code;
            operandOf(l.sum.a, h.sum.a);
            if (l.sum.code)
                operandOf(l.sum.b, h.sum.b);
        } else {
            h.form = l.form;
            for (size_t r = 0; r < l.reads.size(); ++r)
                h.operands[r] = &out.frame[l.reads[r]].value;
        }
    }
    return true;
}

// Runs a call as the burst runs it: false when an argument is not what its parameter takes as it
// is, or a line of the method cannot be taken as it is (the call's line then runs as usual).
[[gnu::always_inline]] inline bool runCall(heldCall& c, scalar& result)
{
    for (int n = 0; n < c.count; ++n) {
        scalar v;
        if (!c.arguments[n].run(v))
            return false;
        if (const int column = c.plan->parameterColumn[size_t(n) + 1]; column && !c.frame[column].take(v))
            return false;
    }
    for (int k = 0; k < c.lineCount; ++k) {
        heldCalc& h = c.lines[k];
        scalar v;
        if (h.isSum ? !h.sum.run(v) : !CALCrunScalarFormOn(*h.form, h.operands, v))
            return false;
        if (!h.target) {
            result = v;
            return true;
        }
        if (!h.target->take(v))
            return false;
    }
    return false;
}

// The step of a counted loop's variable as the End For line makes it: the value the line would
// store, or false when the variable would not take it as it is.
bool stepped(slot& counter, double next)
{
    scalar v;
    if (next == std::floor(next) && std::fabs(next) < 2147483648.0)
        v.setInteger(int32_t(next));
    else
        v.setNumber(next, FVALfloating);
    return counter.take(v);
}

// Holds the burst's variables where they are, each once (the loop's first), its cells, lists and
// callees, and binds each body line to them. False when one of them cannot be held as it is.
bool holdBurst(burst& b, EXECloopPlan& plan, methodcall& call, qcontext& context, methodcacheentry& entry,
               EXEClooplevel* level, dmtrans* t)
{
    // The variables where they are held, each once: a counted loop's variable first.
    b.count = 0;
    if (plan.opener == MCMDfor) {
        slot& counter = b.slots[0];
        counter.context = &level->variable->context;
        counter.buffer = EXECplainColumn(t, *level->variable, counter.column);
        if (!counter.buffer || !counter.load())
            return false;
        b.count = 1;
    }
    EXECinPlace variables(call.contextRecord, t);
    for (size_t n = 0; n < plan.names.size(); ++n) {
        int column = 0;
        crb* buffer = variables.column(plan.names[n].kind, plan.names[n].number, column);
        if (!buffer)
            return false;
        int s = 0;
        while (s < b.count && (b.slots[s].buffer != buffer || b.slots[s].column != column))
            ++s;
        if (s == b.count) {
            slot& made = b.slots[b.count++];
            made.buffer = buffer;
            made.column = column;
            made.context = &call.contextRecord;
            if (!made.load())
                return false;
        }
        b.slotOf[n] = s;
    }
    for (size_t k = 0; k < plan.cells.size(); ++k)
        if (!findCell(plan.cells[k], call.contextRecord, b.cells[k]))
            return false;
    for (size_t k = 0; k < plan.currentLines.size(); ++k)
        if (!(b.lists[k] = findCurrentLineList(entry, plan.currentLines[k], call.contextRecord)))
            return false;
    const int lineCount = int(plan.lines.size());
    for (int k = 0; k < lineCount; ++k) {
        bodyLine& p = plan.lines[size_t(k)];
        heldLine& h = b.lines[k];
        h.what = p.what;
        h.target = p.target >= 0 ? &b.slots[b.slotOf[p.target]] : nullptr;
        if (p.what == bodyLine::currentLine)
            h.list = b.lists[p.list];
        if (p.what == bodyLine::call) {
            if (b.callCount >= maxCalls)
                return false;
            heldCall& c = b.calls[b.callCount++];
            if (context.callDepth >= EXECmaxCallDepth ||
                !findCallee(call, entry.lines[size_t(p.line)], *p.callee, c))
                return false;
            for (int n = 0; n < c.count; ++n)
                if (!b.sumOf(p.callee->arguments[size_t(n)], c.arguments[n]))
                    return false;
            h.call = &c;
            h.op = heldOp::call;
            continue;
        }
        if (p.what == bodyLine::instanceCall) {
            if (b.callCount >= maxCalls)
                return false;
            heldCall& c = b.calls[b.callCount++];
            if (context.callDepth >= EXECmaxCallDepth || !findInstanceCallee(call, p.memberName, *p.callee, c))
                return false;
            for (int n = 0; n < c.count; ++n)
                if (!b.sumOf(p.callee->arguments[size_t(n)], c.arguments[n]))
                    return false;
            h.call = &c;
            h.op = heldOp::instanceCall;
            h.form = p.form;
            for (size_t r = 0; r < p.reads.size() && r < size_t(maxSlots); ++r)
                h.operands[r] = p.reads[r] == callResult ? &h.callValue : &b.slots[b.slotOf[p.reads[r]]].value;
            continue;
        }
        h.isSum = p.isSum;
        h.op = p.what == bodyLine::currentLine ? heldOp::currentLine : heldOp::assign;
        if (p.isSum) {
            if (!b.sumOf(p.sum, h.sum))
                return false;
            if (p.what == bodyLine::assign && p.sum.code && !h.sum.a.cell)
                h.op = h.sum.b.cell ? heldOp::cellSum : heldOp::plainSum;
            continue;
        }
        h.form = p.form;
        for (size_t r = 0; r < p.reads.size() && r < size_t(maxSlots); ++r)
            h.operands[r] = &b.slots[b.slotOf[p.reads[r]]].value;
    }
    if (plan.opener != MCMDfor) {
        const bodyLine& p = plan.condition;
        heldLine& h = b.condition;
        h.isSum = p.isSum;
        if (p.isSum)
            return b.sumOf(p.sum, h.sum);
        h.form = p.form;
        for (size_t r = 0; r < p.reads.size() && r < size_t(maxSlots); ++r)
            h.operands[r] = &b.slots[b.slotOf[p.reads[r]]].value;
        if (p.compare.code && !b.sumOf(p.compare, h.compare))
            h.compare = heldSum{};
    }
    return true;
}

// The tested calculation of a While or Until line as the line tests it: false when it must be
// evaluated as usual, else whether it holds.
[[gnu::always_inline]] inline bool tested(heldLine& h, bool& holds)
{
    // Two integers compared as the form compares them.
    if (h.compare.code && !h.compare.a.cell && !h.compare.b.cell) {
        const scalar& l = *h.compare.a.value;
        const scalar& r = *h.compare.b.value;
        if ((l.kind & r.kind) == scalar::integer) {
            const int c = (l.i > r.i) - (l.i < r.i);
            switch (h.compare.code) {
            case TOKgt: holds = c > 0; break;
            case TOKlt: holds = c < 0; break;
            case TOKne: holds = c != 0; break;
            case TOKeq: holds = c == 0; break;
            case TOKge: holds = c >= 0; break;
            default: holds = c <= 0; break;
            }
            return true;
        }
    }
    scalar v;
    if (h.isSum ? !h.sum.run(v) : !CALCrunScalarFormOn(*h.form, h.operands, v))
        return false;
    holds = v.kind == scalar::integer ? v.i != 0 : v.d != 0;
    return true;
}

// Where a burst's rounds stopped: the line to run next (its index), whether that is a line the
// burst did not run, the lines run and the rounds run to their end.
struct burstEnd {
    int goOnAt = 0;
    bool left = false;
    int32_t lines = 0;
    int rounds = 0;
};

// Runs the body's lines once on the held values: the index of the first line that cannot be
// taken as it is (the line count when every line ran); lines counts the lines run.
[[gnu::always_inline]] inline int runBody(burst& b, int lineCount, int32_t& lines)
{
    for (int k = 0; k < lineCount; ++k) {
        heldLine& h = b.lines[k];
        scalar v;
        switch (h.op) {
        case heldOp::plainSum: {
            const scalar& l = *h.sum.a.value;
            const scalar& r = *h.sum.b.value;
            slot& target = *h.target;
            if ((l.kind & r.kind) == scalar::integer && target.takesInteger) {
                const int64_t x = h.sum.code == TOKsub ? int64_t(l.i) - r.i : int64_t(l.i) + r.i;
                if (x >= INT32_MIN && x <= INT32_MAX) {
                    target.value.setInteger(int32_t(x));
                    target.changed = true;
                    ++lines;
                    continue;
                }
            }
            if (!h.sum.run(v) || !target.take(v))
                return k;
            ++lines;
            continue;
        }
        case heldOp::cellSum: {
            // A variable and a cell of the current line: the common sum of a loop over rows.
            scalar cell{};
            if (!h.sum.b.cell->read(cell))
                return k;
            addsub(h.sum.code, *h.sum.a.value, cell, v);
            if (!h.target->take(v))
                return k;
            ++lines;
            continue;
        }
        case heldOp::assign:
            if (h.isSum ? !h.sum.run(v) : !CALCrunScalarFormOn(*h.form, h.operands, v))
                return k;
            if (!h.target->take(v))
                return k;
            ++lines;
            continue;
        case heldOp::currentLine:
            if (h.isSum ? !h.sum.run(v) : !CALCrunScalarFormOn(*h.form, h.operands, v))
                return k;
            if (v.kind != scalar::integer)
                return k;
            h.list->setCurRow(v.i);
            ++lines;
            continue;
        case heldOp::call:
            if (!runCall(*h.call, v) || (h.target && !h.target->take(v)))
                return k;
            lines += 1 + h.call->plan->linesRun;  // the call's line and the method's
            continue;
        case heldOp::instanceCall:
            if (!runCall(*h.call, h.callValue))
                return k;
            if (!h.form)
                v = h.callValue;
            else if (!CALCrunScalarFormOn(*h.form, h.operands, v))
                return k;
            if (!h.target->take(v))
                return k;
            lines += 1 + h.call->plan->linesRun;
            continue;
        }
    }
    return lineCount;
}

// What the End For line does with the counter at the end of a round: the next round, the loop
// done, or the line handed to the usual road (a value the counter cannot take as it is).
enum class roundEnd { next, done, handBack };

[[gnu::always_inline]] inline roundEnd stepCounter(slot& counter, bool wholeStep, int64_t integerStep, double step,
                                                   double end)
{
    if (wholeStep && counter.value.kind == scalar::integer) {
        const int64_t next = counter.value.i + integerStep;
        if (step >= 0 ? double(next) > end : double(next) < end)
            return roundEnd::done;
        if (next < INT32_MIN || next > INT32_MAX || !counter.takesInteger)
            return roundEnd::handBack;
        counter.value.setInteger(int32_t(next));
        counter.changed = true;
        return roundEnd::next;
    }
    const double next = counter.value.d + step;
    if (step >= 0 ? next > end : next < end)
        return roundEnd::done;
    return stepped(counter, next) ? roundEnd::next : roundEnd::handBack;
}

// Runs rounds of the loop's body on the held values until the loop ends, a line cannot be taken
// as it is, or the burst's rounds are done.
burstEnd runRounds(burst& b, const EXECloopPlan& plan, const EXEClooplevel* level, int first)
{
    const int lineCount = int(plan.lines.size());
    slot& counter = b.slots[0];
    const bool counted = plan.opener == MCMDfor, whileLoop = plan.opener == MCMDwhileCalculation;
    const double end = counted ? level->end : 0, step = counted ? level->step : 0;
    // A While loop's rounds start at its While line, the others' at the first line of the body.
    int goOnAt = whileLoop ? first - 1 : first;
    bool left = false;
    int round = 0;
    // A whole step of an integer counter is stepped as an integer.
    const bool wholeStep = step == std::floor(step) && std::fabs(step) < 2147483648.0;
    const int64_t integerStep = wholeStep ? int64_t(step) : 0;
    int32_t lines = 0;
    for (; round < roundsPerBurst; ++round) {
        bool holds = false;
        if (whileLoop) {
            if (!tested(b.condition, holds)) {
                left = true;
                break;
            }
            if (!holds) {
                goOnAt = plan.endLine + 1;
                break;
            }
        }
        const int k = runBody(b, lineCount, lines);
        if (k < lineCount) {
            goOnAt = plan.lines[size_t(k)].line;
            left = true;
            break;
        }
        if (whileLoop)
            continue;  // End While: back to the While line
        if (!counted) {
            // Until: the loop ends when its calculation holds.
            if (!tested(b.condition, holds)) {
                goOnAt = plan.endLine;
                left = true;
                break;
            }
            if (holds) {
                ++round;
                goOnAt = plan.endLine + 1;
                break;
            }
            continue;
        }
        const roundEnd r = stepCounter(counter, wholeStep, integerStep, step, end);
        if (r == roundEnd::next)
            continue;
        goOnAt = r == roundEnd::done ? plan.endLine + 1 : plan.endLine;
        left = r == roundEnd::handBack;
        break;
    }
    return burstEnd{goOnAt, left, lines, round};
}

// Leaves the call where the lines run one by one would have left it; the loop's answer.
// A While loop: whileBase is the line number the call had at the While line, before it ran.
int placeWhile(methodcall& call, EXECloopPlan& plan, methodcacheentry& entry, int first, int16_t whileBase,
               const burstEnd& e, int result)
{
    const int goOnAt = e.goOnAt, whileLine = first - 1;
    auto offsetOf = [&](int line) { return entry.offsets[size_t(line)]; };
    // The line number a call has at line j before j runs.
    auto numberBefore = [&](int j) { return int16_t(whileBase + (j - whileLine)); };
    if (e.left) {
        ++plan.leftEarly;
        ++counts.linesLeft;
    }
    if (plan.bursts > 64 && plan.leftEarly * 2 > plan.bursts)
        plan.state = SEQplanNone;
    if (goOnAt == plan.endLine + 1) {
        // The While line found its calculation false and went on behind the End While line.
        call.lineStart = offsetOf(plan.endLine);
        call.position = offsetOf(plan.endLine + 1);
        call.lineNumber = numberBefore(plan.endLine + 1);
        return result;
    }
    if (goOnAt == whileLine) {
        // Back at the While line, after the End While line of the last round.
        if (e.rounds > 0)
            call.lineStart = offsetOf(plan.endLine);
        call.position = offsetOf(whileLine);
        call.lineNumber = whileBase;
        return e.left ? EXECloopLeftHere : result;
    }
    // Inside the body: the While line ran in this round and opened its level (the stack has room:
    // the burst did not start at the highest level).
    FLOWpushLevel(call, MCMDwhileCalculation, -offsetOf(whileLine), whileBase);
    call.lineStart = offsetOf(goOnAt - 1);
    call.position = offsetOf(goOnAt);
    call.lineNumber = numberBefore(goOnAt);
    return EXECloopLeftHere;
}

int placeCall(methodcall& call, EXECloopPlan& plan, methodcacheentry& entry, const EXEClooplevel& level, int first,
              const burstEnd& e, int result)
{
    const int goOnAt = e.goOnAt;
    const bool left = e.left;
    auto offsetOf = [&](int line) { return entry.offsets[size_t(line)]; };
    if (goOnAt == plan.endLine + 1) {
        // The loop ended: its End For or Until line ran last.
        --call.loopDepth;
        call.lineStart = offsetOf(plan.endLine);
        call.position = offsetOf(plan.endLine + 1);
        call.lineNumber = int16_t(level.lineNumber + (plan.endLine - first + 1));
        return result;
    }
    call.position = offsetOf(goOnAt);
    call.lineNumber = int16_t(level.lineNumber + (goOnAt - first));
    call.lineStart = goOnAt > first ? offsetOf(goOnAt - 1) : offsetOf(plan.endLine);
    if (left) {
        ++plan.leftEarly;
        ++counts.linesLeft;
    }
    // A loop whose bursts mostly end at once is left to the usual road.
    if (plan.bursts > 64 && plan.leftEarly * 2 > plan.bursts)
        plan.state = SEQplanNone;
    return left ? EXECloopLeftHere : result;
}

}  // namespace

int EXECrunCompiledLoop(methodcall& call, qcontext& context, methodcacheentry& entry, int first)
{
    if (!compiledLoopsOn || call.reversible || first < 2 || first > entry.lineCount)
        return EXECnoCompiledLoop;
    // A While loop is entered at its While line, before any level of it is open; the others at
    // the first line of the body, their level on top of the loop stack.
    const uint16_t opener = entry.lines[size_t(first - 1)].command;
    const bool whileLoop = opener == MCMDwhileCalculation;
    EXEClooplevel* level = whileLoop ? nullptr : &call.loops[call.loopDepth];
    if (whileLoop ? call.loopDepth >= EXECmaxLoopDepth : (opener == MCMDfor && !level->variable))
        return EXECnoCompiledLoop;
    // A break seen is answered by the loop line itself, at once.
    EXECloopPlan* plan = SYSbreakSeen() ? nullptr : planOf(entry, first);
    if (!plan)
        return EXECnoCompiledLoop;
    // A loop whose burst could not start is tried again after a pause that doubles with each
    // refusal in a row, so that a loop it never fits costs next to nothing.
    if (plan->pause > 0) {
        --plan->pause;
        return EXECnoCompiledLoop;
    }
    dmtrans* t = DMcurrentTrans();
    burst b;
    if (!t || t->iterHead || !holdBurst(b, *plan, call, context, entry, level, t)) {

        plan->refusals = uint8_t(plan->refusals < 10 ? plan->refusals + 1 : 10);
        plan->pause = 1u << plan->refusals;
        return EXECnoCompiledLoop;
    }
    plan->refusals = 0;
    ++plan->bursts;
    ++counts.bursts;
    if (context.methodContext)
        context.methodContext->methodContext = call.contextRecord;

    const int16_t whileBase = call.lineNumber;
    const burstEnd e = runRounds(b, *plan, level, first);
    b.writeBack();
    context.linesRun += e.lines;
    // The rounds done stand for one run of the loop line: its look for an interruption (which
    // may let other work run) comes now that every variable holds its value again.
    int result = EXECgoOn;
    if (!e.left && e.goOnAt == (whileLoop ? first - 1 : first))
        result = FLOWcheckInterruption(context);
    if (whileLoop)
        return placeWhile(call, *plan, entry, first, whileBase, e, result);
    return placeCall(call, *plan, entry, *level, first, e, result);
}

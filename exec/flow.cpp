// The block and loop commands: see flow.h.
#include "exec/flow.h"

#include <cmath>
#include <functional>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/lineplans.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/methodline.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

using Handler = int (*)(seqnrec&, RECREF&, qcontext&);

EXEClooplevel& top(methodcall& c) { return c.loops[c.loopDepth]; }

// Pushes a level; false when the stack is full.
bool push(methodcall& c, int16_t command, int32_t position, int16_t lineNumber)
{
    if (c.loopDepth >= EXECmaxLoopDepth)
        return false;
    EXEClooplevel& l = c.loops[++c.loopDepth];
    l.position = position;
    l.lineNumber = lineNumber;
    l.command = command;
    l.matched = 0;
    l.end = l.step = 0;
    if (c.loopHighest < c.loopDepth)
        c.loopHighest = c.loopDepth;
    return true;
}

void pop(methodcall& c)
{
    if (c.loopDepth > 0)
        --c.loopDepth;
}

// The found line becomes the next one to run.
void runFoundNext(methodcall& c)
{
    c.position = c.lineStart;
    --c.lineNumber;
}

// Loop lines between two looks at the clock: far less than a tick passes meanwhile.
constexpr int linesPerLook = 16;
thread_local int linesToLook = 0;

// A user interruption seen by a loop line: 12 when the interruption flag is set.
int checkInterruption(qcontext& context)
{
    // A break already seen is answered at once; otherwise the clock is read every few lines.
    if (!SYSbreakSeen() && --linesToLook > 0)
        return EXECgoOn;
    linesToLook = linesPerLook;
    if (!SYSpollEvents(true, 2, false))
        return EXECgoOn;
    if (context.record.options[0])
        return EXECquit;
    SYSsetBreakSeen(true);
    return EXECgoOn;
}

}  // namespace

int FLOWcheckInterruption(qcontext& context) { return checkInterruption(context); }
bool FLOWpushLevel(methodcall& call, int16_t command, int32_t position, int16_t lineNumber)
{
    return push(call, command, position, lineNumber);
}

namespace {

// What every block and loop line does first: it is not counted among the lines run, and outside
// a method call it does nothing. A line that ends or leaves a level (outside: its error) needs one
// open.
using Body = int (*)(seqnrec&, RECREF&, qcontext&, methodcall&);

template <Body body, int outside = 0>
int flowLine(seqnrec& line, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    methodcall* c = EXECcallOf(ctx);
    if (!c)
        return EXECgoOn;
    if (outside && c->loopDepth == 0)
        return outside;
    return body(line, ctx, context, *c);
}

bool flag(qcontext& context) { return context.record.flag != 0; }

// Evaluates the condition of the line at the call's current line start.
bool lineIsTrue(methodcall& c, RECREF& ctx)
{
    seqnrec reader;
    EXECreadLine(c, c.lineStart, reader);
    return reader.paramIsTrue(ctx);
}

// ---- conditions

// After a false condition: the next else-branch whose test holds, or the end of the block.
int elseBranch(methodcall& c, RECREF& ctx, qcontext& context)
{
    for (;;) {
        uint16_t found;
        if (!CMDfindBlockLine(c, CMDset::continuations, found))
            return EXECerrNoContinuation;
        bool taken = true;
        switch (found) {
        case MCMDelseIfFlagTrue: taken = flag(context); break;
        case MCMDelseIfFlagFalse: taken = !flag(context); break;
        case MCMDelseIfCalculation: taken = lineIsTrue(c, ctx); break;
        default: break;
        }
        if (taken)
            return EXECgoOn;
    }
}

int condition(seqnrec& line, RECREF& ctx, qcontext& context, methodcall& c)
{
    bool holds;
    switch (line.command()) {
    case MCMDifFlagTrue: holds = flag(context); break;
    case MCMDifFlagFalse: holds = !flag(context); break;
    case MCMDifCalculation: holds = line.paramIsTrue(ctx); break;
    default: holds = SYSpollEvents(true, 0, false); break;  // 38: a pending cancel
    }
    return holds ? EXECgoOn : elseBranch(c, ctx, context);
}

// An else-branch reached after a taken branch: on behind the end of the block.
int branchEnd(seqnrec&, RECREF&, qcontext&, methodcall& c)
{
    uint16_t found;
    return CMDfindBlockLine(c, CMDset::conditionalEnd, found) ? EXECgoOn : EXECerrNoContinuation;
}

// ---- loops with the test at the end

int loopStart(seqnrec&, RECREF&, qcontext& context, methodcall& c)
{
    if (!push(c, 28, c.position, c.lineNumber))
        return EXECerrTooDeep;
    return checkInterruption(context);
}

int loopEnd(seqnrec& line, RECREF& ctx, qcontext& context, methodcall& c)
{
    if (top(c).position <= 0)
        return EXECerrWhileMismatch;
    bool done = false;
    switch (line.command()) {
    case MCMDuntilFlagTrue: done = flag(context); break;
    case MCMDuntilFlagFalse: done = !flag(context); break;
    case MCMDuntilCalculation: done = line.paramIsTrue(ctx); break;
    default: break;  // 14: always back
    }
    if (done) {
        pop(c);
        return EXECgoOn;
    }
    c.position = top(c).position;
    c.lineNumber = top(c).lineNumber;
    return checkInterruption(context);
}

// ---- while loops

int whileStart(seqnrec& line, RECREF& ctx, qcontext& context, methodcall& c)
{
    bool holds;
    switch (line.command()) {
    case MCMDwhileFlagTrue: holds = flag(context); break;
    case MCMDwhileFlagFalse: holds = !flag(context); break;
    default: holds = line.paramIsTrue(ctx); break;
    }
    if (holds) {
        if (!push(c, int16_t(line.command()), -c.lineStart, int16_t(c.lineNumber - 1)))
            return EXECerrTooDeep;
        return checkInterruption(context);
    }
    uint16_t found;
    if (!CMDfindBlockLine(c, CMDset::whileEnd, found))
        return EXECerrWhileMismatch;
    return EXECgoOn;
}

void backToWhile(methodcall& c)
{
    c.position = -top(c).position;
    c.lineNumber = top(c).lineNumber;
    pop(c);
}

int whileEnd(seqnrec&, RECREF&, qcontext&, methodcall& c)
{
    if (top(c).position > 0)
        return EXECerrNotWhile;
    backToWhile(c);
    return EXECgoOn;
}

// ---- counted loops

bool passed(double value, double end, double step) { return step >= 0 ? value > end : value < end; }

// Whether a counted loop's variable went on from before in its step's direction.
bool movedOn(double before, double after, double step)
{
    return step == 0 || (step > 0 ? after > before : after < before);
}

void setNumber(fldval& v, double x)
{
    if (x == std::floor(x) && std::fabs(x) < 2147483648.0)
        v.setLong(int32_t(x));
    else
        v.setNum(x, 255);
}

// Whether a variable is an integer of the one-byte kind.
bool isByteVariable(const FVALREF& ref)
{
    crb* buffer = DMgetRefCrb(ref);
    const crbcol* column = buffer ? buffer->column(ref.getNumber()) : nullptr;
    return column && column->type == fftInteger && (column->subtype & 0x20);
}

// The loop values of a 169 line: a packed list of two or three calculations (each also as it
// was worked out, in raw).
int countedValues(seqnrec& line, RECREF& ctx, double (&values)[3], fldval (&raw)[3], int& count)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    count = d ? TOKitemCount(d, n) : 0;
    if (count < 2)
        return EXECerrLoopValues;
    if (count > 3)
        count = 3;
    for (int i = 0; i < count; ++i) {
        int itemKind;
        int32_t off, len;
        if (!TOKgetItem(i + 1, d, n, false, false, itemKind, off, len))
            return EXECerrLoopValues;
        if (int e = DMevalCalc(ctx, itemKind, d + off, len, CALCasProduced, 255, raw[i]))
            return e;
        values[i] = raw[i].getNum();
    }
    return 0;
}

// A date loop variable counts in the days of its own date form: a start or end given as a date of
// another form (with a time, from a calculation) is taken as a number in that form.
void inVariableTerms(const FVALREF& variable, double (&values)[3], fldval (&raw)[3])
{
    fldval current;
    DMgetFieldVal(variable, 0, 0, current);
    if (current.type() != fftDate)
        return;
    for (int i = 0; i < 2; ++i)
        if (raw[i].type() == fftDate && raw[i].convToDate(current.subtype()))
            values[i] = raw[i].getNum();
}

int skipCounted(methodcall& c)
{
    uint16_t found;
    if (!CMDfindBlockLine(c, CMDset::countedEnd, found))
        return EXECerrCountedEnd;
    pop(c);
    return EXECgoOn;
}

// ---- the loop over the current list

qlist* currentList()
{
    FVALREF ref;
    if (!DMgetCurrentListRef(ref))
        return nullptr;
    fldval* v = nullptr;
    DMgetFieldValRef(ref, v, false);
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

// The next line to visit after from in the step's direction (0 when none).
int32_t nextListLine(qlist& list, int32_t from, int step, bool selectedOnly)
{
    for (int32_t n = from + step; n >= 1 && n <= list.rowCount(); n += step)
        if (!selectedOnly || list.getRowFlag(n, 0))
            return n;
    return 0;
}

// A list loop's variable (when its line names one) follows the line visited.
void followLine(EXEClooplevel& l, int32_t lineNumber)
{
    if (!l.variable || l.variable->isNull())
        return;
    fldval v;
    v.setLong(lineNumber);
    DMputFieldVal(*l.variable, v);
}

int listLoopStart(seqnrec& line, RECREF& ctx, qcontext& context, methodcall& c)
{
    qlist* list = currentList();
    if (!list)
        return EXECerrNoList;
    if (!push(c, 171, c.position, c.lineNumber))
        return EXECerrTooDeep;
    EXEClooplevel& l = top(c);
    bool reverse = line.hasOption(3);
    l.matched = line.hasOption(1) ? 1 : 0;  // visit selected lines only
    l.step = reverse ? -1 : 1;
    int32_t first = nextListLine(*list, reverse ? list->rowCount() + 1 : 0, int(l.step), l.matched);
    if (!first)
        return skipCounted(c);
    list->setCurRow(first);
    if (!l.variable)
        l.variable = std::make_unique<FVALREF>();
    line.getParamRef(ctx, *l.variable);
    followLine(l, first);
    return checkInterruption(context);
}

int listLoopNext(methodcall& c, EXEClooplevel& l, qcontext& context)
{
    qlist* list = currentList();
    int32_t next = list ? nextListLine(*list, list->curRow(), int(l.step), l.matched) : 0;
    if (!next) {
        pop(c);
        return EXECgoOn;
    }
    list->setCurRow(next);
    followLine(l, next);
    c.position = l.position;
    c.lineNumber = l.lineNumber;
    return checkInterruption(context);
}

int countedStart(seqnrec& line, RECREF& ctx, qcontext& context, methodcall& c)
{
    if (line.command() == MCMDforEachLine)
        return listLoopStart(line, ctx, context, c);
    double values[3] = {0, 0, 1};
    fldval raw[3];
    int count = 0;
    if (int e = countedValues(line, ctx, values, raw, count))
        return e;
    if (!push(c, 169, c.position, c.lineNumber))
        return EXECerrTooDeep;
    EXEClooplevel& l = top(c);
    l.end = values[1];
    l.step = count > 2 ? values[2] : 1;
    if (!l.variable)
        l.variable = std::make_unique<FVALREF>();
    line.getParamRef(ctx, *l.variable);
    inVariableTerms(*l.variable, values, raw);
    l.end = values[1];
    if (isByteVariable(*l.variable) && (values[0] < 0 || values[0] > 255 || l.end < 0 || l.end > 255)) {
        pop(c);
        return EXECerrByteRange;
    }
    fldval start;
    setNumber(start, values[0]);
    DMputFieldVal(*l.variable, start);
    if (passed(values[0], l.end, l.step))
        return skipCounted(c);
    return checkInterruption(context);
}

int countedEnd(seqnrec&, RECREF&, qcontext& context, methodcall& c)
{
    EXEClooplevel& l = top(c);
    if (l.position <= 0)
        return EXECerrCountedEnd;
    if (l.command == MCMDforEachLine)
        return listLoopNext(c, l, context);
    if (l.command != MCMDfor || !l.variable) {
        pop(c);
        return EXECgoOn;
    }
    // A plain integer or number variable is read and stepped where it is held.
    dmtrans* t = DMcurrentTrans();
    int column = 0;
    crb* buffer = EXECplainColumn(t, *l.variable, column);
    const fldval* held = buffer ? buffer->loadedScalar(column) : nullptr;
    if (buffer && !held)
        held = buffer->getFieldVal(column, false, &l.variable->context);
    double value;
    int32_t whole;
    int places;
    if (held && held->plainInteger(whole)) {
        value = whole;
    } else if (!held || !held->plainNumber(value, places)) {
        buffer = nullptr;
        fldval current;
        DMgetFieldVal(*l.variable, 0, 0, current);
        value = current.getNum();
    }
    double next = value + l.step;
    if (passed(next, l.end, l.step)) {
        pop(c);
        return EXECgoOn;
    }
    fldval v;
    setNumber(v, next);
    if (buffer) {
        buffer->assignCol(column, v, false, false, false, &l.variable->context);
    } else {
        DMputFieldVal(*l.variable, v);
        // A variable that does not take the stepped value (a property that cannot be assigned)
        // would keep the loop going for ever.
        fldval taken;
        DMgetFieldVal(*l.variable, 0, 0, taken);
        if (!movedOn(value, taken.getNum(), l.step)) {
            pop(c);
            return EXECerrLoopStuck;
        }
    }
    c.position = l.position;
    c.lineNumber = l.lineNumber;
    return checkInterruption(context);
}

// ---- case blocks

int caseStart(seqnrec& line, RECREF& ctx, qcontext&, methodcall& c)
{
    if (!push(c, 174, c.position, c.lineNumber))
        return EXECerrCaseNext;
    EXEClooplevel& l = top(c);
    if (!l.value)
        l.value = std::make_unique<fldval>();
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    if (d && n > 0) {
        if (int e = line.evalParam(0, ctx, *l.value))
            return e;
    } else {
        FVALREF ref;
        line.readRefA(ctx, ref);
        if (ref.isNull())
            return EXECerrCaseValue;
        DMgetFieldVal(ref, 0, 0, *l.value);
    }
    uint16_t found;
    if (!CMDfindBlockLine(c, CMDset::caseNext, found))
        return EXECerrCaseNext;
    runFoundNext(c);
    return EXECgoOn;
}

// Whether one of the case line's values equals the block's value.
bool caseMatches(seqnrec& line, RECREF& ctx, fldval& value)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    if (!d)
        return false;
    int count = TOKitemCount(d, n);
    for (int i = 1; i <= count; ++i) {
        int itemKind;
        int32_t off, len;
        if (!TOKgetItem(i, d, n, false, false, itemKind, off, len))
            break;
        fldval v;
        if (DMevalCalc(ctx, itemKind, d + off, len, CALCasProduced, 255, v) == 0 && value.compare(v) == 0)
            return true;
    }
    return false;
}

// The case level on top of the stack, or null.
EXEClooplevel* caseLevel(methodcall& c) { return c.loopDepth > 0 && top(c).command == MCMDswitch ? &top(c) : nullptr; }

int caseLine(seqnrec& line, RECREF& ctx, qcontext&, methodcall& c)
{
    EXEClooplevel* l = caseLevel(c);
    if (!l)
        return EXECerrCaseNext;
    uint16_t found;
    if (l->matched) {
        if (!CMDfindBlockLine(c, CMDset::caseEnd, found))
            return EXECerrCaseEnd;
        runFoundNext(c);
        return EXECgoOn;
    }
    if (line.command() == MCMDdefault || (l->value && caseMatches(line, ctx, *l->value))) {
        l->matched = 1;
        return EXECgoOn;
    }
    if (!CMDfindBlockLine(c, CMDset::caseNext, found))
        return EXECerrCaseNext;
    runFoundNext(c);
    return EXECgoOn;
}

// The default line of the case block between its start and the line at end, or 0.
int32_t findDefault(methodcall& c, const EXEClooplevel& l, int32_t end, int16_t& lineNumber)
{
    const uint8_t* bytes = c.lines()->data();
    int32_t used = c.lines()->size();
    int16_t number = l.lineNumber;
    int depth = 0;
    for (int32_t q = l.position; q > 0 && q < end && SEQlineSizeRaw(bytes, used, q);) {
        uint16_t command = uint16_t(bytes[q] << 8 | bytes[q + 1]);
        ++number;
        if (depth == 0 && command == MCMDdefault) {
            lineNumber = number;
            return q;
        }
        if (CMDinSet(CMDset::openers, command))
            ++depth;
        else if (depth > 0 && CMDinSet(CMDset::closers, command))
            --depth;
        if (!SEQnextLineRaw(bytes, used, q))
            break;
    }
    return 0;
}

int caseEnd(seqnrec&, RECREF&, qcontext&, methodcall& c)
{
    EXEClooplevel* l = caseLevel(c);
    if (!l)
        return EXECerrCaseEnd;
    if (!l->matched) {
        int16_t number = 0;
        if (int32_t at = findDefault(c, *l, c.lineStart, number)) {
            l->matched = 1;
            c.position = at + SEQlineSizeRaw(c.lines()->data(), c.lines()->size(), at);
            c.lineNumber = number;
            return EXECgoOn;
        }
    }
    pop(c);
    return EXECgoOn;
}

// ---- leaving and continuing a loop

// Finds the line that ends the top level's block.
int findLevelEnd(methodcall& c)
{
    EXEClooplevel& l = top(c);
    uint16_t found;
    if (l.position <= 0)
        return CMDfindBlockLine(c, CMDset::whileEnd, found) ? 0 : EXECerrWhileMismatch;
    switch (l.command) {
    case MCMDrepeat: return CMDfindBlockLine(c, CMDset::loopEnds, found) ? 0 : EXECerrNotWhile;
    case MCMDfor:
    case MCMDforEachLine: return CMDfindBlockLine(c, CMDset::countedEnd, found) ? 0 : EXECerrCountedEnd;
    default: return CMDfindBlockLine(c, CMDset::caseEnd, found) ? 0 : EXECerrCaseEnd;
    }
}

int leaveLoop(seqnrec& line, RECREF&, qcontext&, methodcall& c)
{
    if (line.command() == MCMDbreakSwitch && !caseLevel(c))
        return EXECerrBreakOutside;
    if (int e = findLevelEnd(c))
        return e;
    pop(c);
    return EXECgoOn;
}

int continueLoop(seqnrec&, RECREF&, qcontext&, methodcall& c)
{
    if (top(c).position <= 0) {
        backToWhile(c);
        return EXECgoOn;
    }
    uint16_t found;
    while (c.loopDepth > 0 && caseLevel(c)) {
        if (!CMDfindBlockLine(c, CMDset::caseEnd, found))
            return EXECerrCaseEnd;
        runFoundNext(c);
        pop(c);
    }
    if (c.loopDepth == 0)
        return EXECerrContinueOutside;
    if (top(c).position <= 0) {
        backToWhile(c);
        return EXECgoOn;
    }
    if (int e = findLevelEnd(c))
        return e;
    runFoundNext(c);
    return EXECgoOn;
}

}  // namespace

bool CMDfindLevelLine(methodcall& c, const std::function<bool(uint16_t)>& wanted, uint16_t& found)
{
    found = 0;
    const handle* block = c.lines();
    if (!block)
        return false;
    const uint8_t* bytes = block->data();
    int32_t used = block->size();
    int32_t p = c.position;
    int16_t passed = 0;
    int depth = 0;
    if (p < 1 || p >= used || !SEQlineSizeRaw(bytes, used, p))
        return false;
    for (;;) {
        uint16_t command = uint16_t(bytes[p] << 8 | bytes[p + 1]);
        ++passed;
        if (depth == 0 && wanted(command)) {
            found = command;
            c.lineStart = p;
            c.position = p + SEQlineSizeRaw(bytes, used, p);
            c.lineNumber = int16_t(c.lineNumber + passed);
            return true;
        }
        if (CMDisFlowCommand(command)) {
            if (CMDinSet(CMDset::openers, command))
                ++depth;
            else if (depth > 0 && CMDinSet(CMDset::closers, command))
                --depth;
        }
        if (!SEQnextLineRaw(bytes, used, p))
            return false;
    }
}

bool CMDfindBlockLine(methodcall& c, CMDset set, uint16_t& found)
{
    return CMDfindLevelLine(
        c, [set](uint16_t command) { return CMDisFlowCommand(command) && CMDinSet(set, command); }, found);
}

void FLOWcontribute()
{
    const struct {
        std::initializer_list<int> commands;
        Handler handler;
    } groups[] = {
        {{MCMDifFlagTrue, MCMDifFlagFalse, MCMDifCalculation, MCMDifCanceled}, flowLine<condition>},
        {{MCMDelseIfFlagTrue, MCMDelseIfFlagFalse, MCMDelseIfCalculation, MCMDelse}, flowLine<branchEnd>},
        {{MCMDrepeat}, flowLine<loopStart>},
        {{MCMDuntilBreak, MCMDuntilFlagTrue, MCMDuntilFlagFalse, MCMDuntilCalculation},
         flowLine<loopEnd, EXECerrLoopEnd>},
        {{MCMDwhileFlagTrue, MCMDwhileFlagFalse, MCMDwhileCalculation}, flowLine<whileStart>},
        {{MCMDendWhile}, flowLine<whileEnd, EXECerrWhileEnd>},
        {{MCMDfor, MCMDforEachLine}, flowLine<countedStart>},
        {{MCMDendFor}, flowLine<countedEnd, EXECerrCountedOutside>},
        {{MCMDswitch}, flowLine<caseStart>},
        {{MCMDcase, MCMDdefault}, flowLine<caseLine>},
        {{MCMDendSwitch}, flowLine<caseEnd>},
        {{MCMDbreakLoop, MCMDbreakSwitch}, flowLine<leaveLoop, EXECerrLeaveOutside>},
        {{MCMDcontinueLoop}, flowLine<continueLoop, EXECerrContinueOutside>},
    };
    for (const auto& g : groups)
        for (int command : g.commands)
            CMDsetHandler(command, g.handler);
}

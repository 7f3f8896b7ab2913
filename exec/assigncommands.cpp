// Assignment, call and quit commands: see assigncommands.h.
#include "exec/assigncommands.h"

#include <cstring>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/command.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/texts.h"
#include "core/thread.h"
#include "core/ticks.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/lineplans.h"
#include "exec/linereader.h"
#include "exec/methodcache.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/instance.h"
#include "library/libbase.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/listitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/variableitem.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

const EXECcalls& callServices() { return EXECserviceTable().calls; }

const EXEClibrary& lib() { return EXECserviceTable().library; }

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

bool onMain(const qcontext& context) { return &context == CTXmain(); }

// ---- reversible blocks

int beginReversible(seqnrec&, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    if (methodcall* c = EXECcallOf(ctx))
        c->reversible = 1;
    return EXECgoOn;
}

int endReversible(seqnrec&, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    if (methodcall* c = EXECcallOf(ctx))
        c->reversible = 0;
    return EXECgoOn;
}

// ---- assignments

// Whether an evaluation error of the running method is its error: when the method's library is
// gone, or the library asks for assignment errors. A method of no library has nothing to lose.
bool assignmentErrorsCount(const RECREF& ctx)
{
    methodcall* c = EXECcallOf(ctx);
    void* library = c ? c->classRef.library : ctx.owner;
    if (!library)
        return false;
    if (!APPlibIsOpen(library))
        return true;
    return SVCask(lib().assignmentErrors, false, library);
}

// Runs an evaluation of the line: 0, 1282 when the user broke off meanwhile, or the evaluation's
// error when it counts.
template <class Evaluation>
int evaluateCounted(const RECREF& ctx, Evaluation evaluate)
{
    bool breakBefore = SYSbreakSeen();
    int e = evaluate();
    if (!breakBefore && SYSbreakSeen())
        return ASSIGNerrAborted;
    if (e && assignmentErrorsCount(ctx))
        return e;
    return EXECgoOn;
}

// Evaluates the line's calculation into the target (by reference when asked: into what the line
// returns to, Do ... Returns).
int assignLine(seqnrec& line, RECREF& ctx, const FVALREF& target, bool byReference)
{
    if (methodcall* c = EXECcallOf(ctx))
        if (int e = c->addDeferredAssignment(target))
            return e;
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!byReference || !data || length <= 0)
        return evaluateCounted(ctx, [&] { return line.calculateInto(0, ctx, target, byReference ? 1 : 0); });
    CALCparam p;
    p.context = &ctx;
    p.kind = int16_t(kind);
    p.data = data;
    p.length = length;
    return evaluateCounted(ctx, [&] {
        return CALCevaluateAndGive(
            DMcurrentTrans(), p,
            [](fldval& value, void* to) {
                ASSIGNgiveReturned(*static_cast<const FVALREF*>(to), value, 1 | CALCassignTakesValue);
            },
            const_cast<FVALREF*>(&target));
    });
}

// ---- the current line of a list as the target

// `Calculate lList.$currentline as n` in a loop reads its target's path into notation items,
// resolves them and invokes the assignment on every run. A cached line whose target the notation
// finds to be the current line of what a plain variable holds is bound to that variable on its
// second run in the same context; later runs set the line through the variable directly, by the
// variable item's own road (NOTassignCurrentLine), while nothing the path was resolved through has
// changed: the context, every variable table (the binding generation) and the method cache (a
// cached line's place is used again only after a discard). Anything else takes the path.
struct currentLineTarget {
    const SEQboundLine* line = nullptr;
    RECREF context;
    uint64_t generation = 0;
    uint64_t methods = 0;
    bool asked = false;  // the notation was asked about the path
    bool bound = false;
    RECREF holder;
    int32_t kind = 0;
    int16_t number = 0;
};

constexpr int currentLineTargetCount = 32;
thread_local currentLineTarget currentLineTargets[currentLineTargetCount];

currentLineTarget& targetOf(const SEQboundLine* line)
{
    return currentLineTargets[(reinterpret_cast<uintptr_t>(line) / sizeof(SEQboundLine)) % currentLineTargetCount];
}

bool tablesUnchanged(const currentLineTarget& b)
{
    return b.generation == VARTbindingGeneration() && b.methods == MCACHEgeneration();
}

bool targetCurrent(const currentLineTarget& b, const SEQboundLine* line, const RECREF& ctx)
{
    return b.line == line && tablesUnchanged(b) && b.context == ctx;
}

// Notes the target just assigned; on its second sighting (ask), asks the notation about it.
void noteTarget(currentLineTarget& b, const SEQboundLine* line, const RECREF& ctx, const FVALREF& target, bool ask)
{
    b.bound = false;
    b.asked = ask;
    if (ask && target.itemValid() && target.getKind() == 0)
        b.bound = LSTboundCurrentLine(target.getItem(), ctx, b.holder, b.kind, b.number);
    b.context = ctx;
    b.generation = VARTbindingGeneration();
    b.methods = MCACHEgeneration();
    b.line = line;
}

struct boundAssignment {
    currentLineTarget binding;  // as it was before the calculation (which may use the entry again)
    currentLineTarget& entry;
    seqnrec& line;
    const RECREF& ctx;
};

// Sets the bound line; when the calculation changed what the path was resolved through, or the
// variable holds no plain list now, the target is read and assigned as an unbound line does.
void giveCurrentLine(fldval& value, void* to)
{
    auto& a = *static_cast<boundAssignment*>(to);
    const currentLineTarget& b = a.binding;
    if (tablesUnchanged(b) && NOTassignCurrentLine(b.holder, b.kind, b.number, value))
        return;
    a.entry.line = nullptr;
    FVALREF target;
    a.line.readRefA(a.ctx, target);
    if (!target.isNull())
        DMassignFieldRef(DMcurrentTrans(), target, value, 0);
}

// The line's calculation for the evaluator; false when it has none, or when the running call is
// inside a reversible block (which keeps the target's value first).
bool calculationOutsideReversible(seqnrec& line, RECREF& ctx, CALCparam& p)
{
    if (methodcall* c = EXECcallOf(ctx); c && c->reversible)
        return false;
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return false;
    p.context = &ctx;
    p.kind = int16_t(kind);
    p.data = data;
    p.length = length;
    return true;
}

// The line's calculation assigned through the binding; false when the line must take its target's
// path (a reversible block keeps the target's value to restore it, a line without calculation
// assigns an empty value its own way).
bool assignBound(seqnrec& line, RECREF& ctx, currentLineTarget& b, int& e)
{
    CALCparam p;
    if (!calculationOutsideReversible(line, ctx, p))
        return false;
    boundAssignment a{b, b, line, ctx};
    EXECinPlace variables(ctx);
    if (fldval value; EXECplannedValue(line, variables, value)) {
        giveCurrentLine(value, &a);
        e = EXECgoOn;
        return true;
    }
    e = evaluateCounted(ctx, [&] { return CALCevaluateAndGive(DMcurrentTrans(), p, giveCurrentLine, &a); });
    return true;
}

// A plain variable target assigned in place from the line's plan (lineplans.h); false, nothing
// done, when the line takes the usual road (a reversible block keeps the target's value first).
bool assignPlanned(seqnrec& line, const SEQboundLine& bound, RECREF& ctx)
{
    if (bound.planState == SEQplanNone || bound.refKind == 0)
        return false;
    if (methodcall* c = EXECcallOf(ctx); c && c->reversible)
        return false;
    EXECinPlace variables(ctx);
    int column = 0;
    crb* buffer = variables.column(bound.refKind, bound.refNumber, column);
    fldval value;
    if (!buffer || !EXECplannedValue(line, variables, value))
        return false;
    buffer->assignCol(column, value, false, false, false, &ctx);
    return true;
}

// A plain variable target (the short form) of a cached line whose calculation has no plan: the
// calculation evaluated as usual, its value then given to the variable in place when it takes it
// there (found after the calculation, which may change what the name reaches), else assigned as
// usual. False when the line takes the usual road (a reversible block, no calculation).
bool assignToPlainTarget(seqnrec& line, const SEQboundLine& bound, RECREF& ctx, int& e)
{
    CALCparam p;
    if (bound.refKind == 0 || !calculationOutsideReversible(line, ctx, p))
        return false;
    struct plainTarget {
        const SEQboundLine& bound;
        const RECREF& ctx;
        dmtrans* t;
    } to{bound, ctx, DMcurrentTrans()};
    auto give = [](fldval& value, void* target) {
        auto& to = *static_cast<plainTarget*>(target);
        EXECinPlace variables(to.ctx, to.t);
        int column = 0;
        if (crb* buffer = variables.column(to.bound.refKind, to.bound.refNumber, column)) {
            buffer->assignCol(column, value, false, false, false, const_cast<RECREF*>(&to.ctx), true);
            return;
        }
        FVALREF ref(to.bound.refKind, to.bound.refNumber);
        ref.context = to.ctx;
        DMassignFieldRef(to.t, ref, value, CALCassignTakesValue);
    };
    e = evaluateCounted(ctx, [&] { return CALCevaluateAndGive(to.t, p, give, &to); });
    return true;
}

int assign(seqnrec& line, RECREF& ctx, qcontext&)
{
    // A target in the short form is a plain variable: nothing to bind.
    const SEQboundLine* bound = line.bound();
    if (bound && bound->refState) {
        if (assignPlanned(line, *bound, ctx))
            return EXECgoOn;
        if (int e = 0; assignToPlainTarget(line, *bound, ctx, e))
            return e;
    }
    currentLineTarget* b = bound && !bound->refState ? &targetOf(bound) : nullptr;
    const bool current = b && targetCurrent(*b, bound, ctx);
    int e = 0;
    if (current && b->bound && assignBound(line, ctx, *b, e))
        return e;
    FVALREF target;
    line.readRefA(ctx, target);
    if (target.isNull())
        return EXECgoOn;
    e = assignLine(line, ctx, target, false);
    if (b && (!current || !b->asked))
        noteTarget(*b, bound, ctx, target, current);
    return e;
}

// The entry of the call's queue that stands directly ahead of it, or null.
qevent* entryAhead(methodcall& call)
{
    qeventqueue* q = call.owner;
    if (!q)
        return nullptr;
    qlockGuard guard;
    for (qevent* e = q->head(); e; e = e->next)
        if (e->next == &call)
            return e;
    return nullptr;
}

// Without a target the calculation runs for what it does (a notation call, say) and its value
// is dropped; its errors count as an assignment's do.
int evaluateOnly(seqnrec& line, RECREF& ctx)
{
    fldval dropped;
    return evaluateCounted(ctx, [&] { return line.evalParam(0, ctx, dropped); });
}

int assignByReference(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF target;
    line.readRefA(ctx, target);
    int e = target.isNull() ? evaluateOnly(line, ctx) : assignLine(line, ctx, target, true);
    methodcall* c = EXECcallOf(ctx);
    if (e || target.isNull())
        return e;
    if (!c || !c->owner || c->owner->head() == c)
        return EXECgoOn;
    qevent* ahead = entryAhead(*c);
    if (!ahead || ahead->kind != EVTkindMethodCall)
        return EXECgoOn;
    auto* before = static_cast<methodcall*>(ahead);
    if (before->returnTarget && !before->returnTarget->isNull())
        return EXECgoOn;
    before->returnTarget = std::make_unique<FVALREF>(target);
    before->returnByReference = 1;
    return EXECgoOn;
}

int assignEvaluatedTarget(seqnrec& line, RECREF& ctx, qcontext&)
{
    FVALREF target;
    line.getParamRef(ctx, target);
    if (target.isNull() || (target.getKind() == 0 && target.getNumber() == 0))
        return ASSIGNerrAssignFailed;
    fldval value;
    if (int e = line.evalParam(0, ctx, value))
        return e;
    if (methodcall* c = EXECcallOf(ctx))
        if (int e = c->addDeferredAssignment(target))
            return e;
    if (DMassignFieldRef(DMcurrentTrans(), target, value, 0))
        return ASSIGNerrAssignFailed;
    return EXECgoOn;
}

// 365: every class variable of the running method's class becomes empty.
int clearClassVariables(seqnrec&, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    FVALREF group(REFkindClassVar, 1);
    group.context = ctx;
    DMclearFile(nullptr, group);  // a class without variables has nothing to clear
    return EXECgoOn;
}

// ---- quitting

int quitMethod(seqnrec& line, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    methodcall* c = EXECcallOf(ctx);
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    bool given = data && length > 0;
    if (c && (given || line.command() == MCMDsetReturnValue)) {
        fldval value;
        EXECinPlace variables(ctx);
        if (!given || !EXECplannedValue(line, variables, value))
            if (int e = line.evalParam(0, ctx, value))
                return e;
        ASSIGNsetReturnValue(*c, value);
    }
    return line.command() == MCMDquitMethod ? EXECended : EXECgoOn;
}

int quitAll(seqnrec&, RECREF&, qcontext& context)
{
    --context.linesRun;
    return EXECquit;
}

int quitOnCancel(seqnrec&, RECREF&, qcontext& context)
{
    --context.linesRun;
    return SYSpollEvents(true, 0, false) ? EXECquit : EXECgoOn;
}

// Whether every open library may close now (their tasks and instances are asked).
// Every library is asked as its own task would ask: a library that another task owns (one
// opened with its start-up task) must not keep the program from quitting.
bool librariesMayClose() { return APPlibrariesAgreeToClose(); }

int quitProgram(seqnrec& line, RECREF&, qcontext& context)
{
    --context.linesRun;
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    static bool inProgress = false;
    if (inProgress) {
        setFlag(context, false);
        return EXECgoOn;
    }
    inProgress = true;
    bool goAhead = line.hasOption(1) || librariesMayClose();
    inProgress = false;
    setFlag(context, goAhead);
    if (goAhead)
        context.cancelUpTo(nullptr, new qcmdevent(line.hasOption(1) ? ACMDquitWhenIdle : ACMDquit), false);
    return EXECgoOn;
}

int cancelOthers(seqnrec&, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    methodcall* c = EXECcallOf(ctx);
    qcontext* q = c ? c->owningContext() : &context;
    if (!q)
        return EXECgoOn;
    if (c && q->head() == c) {
        qlockGuard guard;
        for (qevent* e = c->next; e; e = e->next)
            e->cancelled = 1;
    } else {
        q->cancelUpTo(nullptr, nullptr, false);
    }
    return EXECgoOn;
}

// ---- the method cache switch

// The hooks stand in for the call's own switch in tests.
bool usesCache(methodcall& c) { return callServices().usesCache ? callServices().usesCache(c) : c.useCache != 0; }

void setCached(methodcall& c, bool cached)
{
    if (callServices().setCached)
        callServices().setCached(c, cached);
    else
        c.setCached(cached);
}

void cacheBack(const RECREF& ctx, qcontext*, intptr_t, intptr_t, const std::vector<uint8_t>&)
{
    if (methodcall* c = EXECcallOf(ctx))
        setCached(*c, false);
}

int useCache(seqnrec&, RECREF& ctx, qcontext& context)
{
    --context.linesRun;
    methodcall* c = EXECcallOf(ctx);
    if (!c || usesCache(*c))
        return EXECgoOn;
    if (int e = c->addExitAction(cacheBack, 0, 0, nullptr, 0, false))
        return e;
    setCached(*c, true);
    return EXECgoOn;
}

// ---- calling methods

// The values of the line's parameters from the second one (the items after the head of a list
// parameter), evaluated in the caller's context.
int lineParameters(seqnrec& line, const RECREF& ctx, std::vector<std::unique_ptr<fldval>>& out)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0 || !ASSIGNisListKind(kind))
        return 0;
    int count = TOKitemCount(data, length);
    EXECinPlace variables(ctx);
    for (int n = 2; n <= count; ++n) {
        auto value = std::make_unique<fldval>();
        if (EXECplannedItem(line, n, variables, *value)) {
            out.push_back(std::move(value));
            continue;
        }
        int e = ASSIGNlineItem(line, ctx, n, *value);
        if (e > 0)
            return e;
        if (e < 0)
            value->setEmptyChar(0);
        value->makeOwnCopy();
        out.push_back(std::move(value));
    }
    return 0;
}

// The field each of the line's parameters (from the second on) names when it is exactly one
// reference; a null reference for the others.
std::vector<FVALREF> lineParameterRefs(seqnrec& line, const RECREF& ctx)
{
    std::vector<FVALREF> refs;
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0 || !ASSIGNisListKind(kind))
        return refs;
    notationparams block(nullptr, &ctx, data, length);
    int count = TOKitemCount(data, length);
    for (int n = 2; n <= count; ++n) {
        FVALREF r;
        if (!block.getRef(n, r))
            r.reset(ctx);
        refs.push_back(std::move(r));
    }
    return refs;
}

// Application command number - 11000, on the main context, when it may run now.
int queueApplicationCommand(int32_t number, const RECREF& ctx, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    int32_t command = number - ASSIGNfirstAppCommand;
    uint8_t disabled = 0, unavailable = 0, checked = 0;
    CMDstate(command, disabled, unavailable, checked);
    if (disabled || unavailable)
        return EXECgoOn;
    auto* event = new qcmdevent(command);
    if (methodcall* c = EXECcallOf(ctx)) {
        // The command runs for the task of the method's library.
        event->classRef = c->classRef;
        c->pushOnContext(event);
    } else if (qeventqueue* q = EVTmainQueue())
        q->pushHead(event);
    else
        delete event;
    return EXECgoOn;
}

}  // namespace

void* ASSIGNlevelOfClass(void* instance, const THRVclassRef& cls)
{
    const EXEClibrary& l = lib();
    if (!instance || !l.instanceClass)
        return instance;
    for (void* at = instance; at; at = l.parentInstance ? l.parentInstance(at) : nullptr) {
        THRVclassRef c = l.instanceClass(at);
        if (c.library == cls.library && c.classNumber == cls.classNumber)
            return at;
    }
    return instance;
}

namespace {

// The instance a call of the named class runs on: the running call's own (its level of that
// class when it has one); a method of another class keeps the caller's instance, so $cinst stays
// the caller's. None when the running call has none.
void* instanceFor(const methodcall* running, const THRVclassRef& cls)
{
    return running ? ASSIGNlevelOfClass(running->getInstance(), cls) : nullptr;
}

int startOnWorker(const RTmethodRecord& method, seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (SVCask(lib().classKind, 0, method.classRef) != ASSIGNremoteTaskKind)
        return ASSIGNerrWorkerClass;
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    bool debugger = SVCask(SVCdebuggerServices().isActive, false);
    if (!SVCask(callServices().poolRunning, false) && !debugger)
        return ASSIGNerrNoPool;
    std::vector<std::unique_ptr<fldval>> parameters;
    if (int e = lineParameters(line, ctx, parameters))
        return e;
    if (!callServices().queueOnWorker)
        return ASSIGNerrNoWorker;
    int32_t request = 0;
    if (int e = callServices().queueOnWorker(method, parameters, context.record.currentTask, request))
        return e;
    FVALREF target;
    line.readRefA(ctx, target);
    if (!target.isNull()) {
        fldval number;
        number.setLong(request);
        DMputFieldVal(target, number);
    }
    return EXECgoOn;
}

// Builds the call of a method with the line's parameters from the second on and its return
// field (when taken), and puts it at the head of the running context, ahead of the caller.
int queueCall(seqnrec& line, RECREF& ctx, qcontext& context, methodcall* running, void* instance,
              const RTmethodRecord& method, bool withReturn, bool byReference)
{
    std::vector<std::unique_ptr<fldval>> parameters;
    if (int e = lineParameters(line, ctx, parameters))
        return e;
    auto* call = new methodcall(instance, method.classRef.library, method.classRef.classNumber, method.methodId,
                                method.methodId, method.line);
    if (!parameters.empty()) {
        call->takeParameters(std::move(parameters));
        call->takeParameterRefs(lineParameterRefs(line, ctx));
    }
    FVALREF target;
    line.readRefA(ctx, target);
    if (withReturn && !target.isNull()) {
        call->returnTarget = std::make_unique<FVALREF>(target);
        call->returnByReference = byReference ? 1 : 0;
    }
    if (running)
        running->pushOnContext(call);
    else
        context.pushHead(call);
    return EXECgoOn;
}

// Whether a call line names its method by a name written in it (nothing to work out as it runs).
bool writtenName(seqnrec& line)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (kind == 4) {
        int headKind;
        const uint8_t* head;
        int32_t headLength;
        if (!SEQnameHead(kind, data, length, headKind, head, headLength))
            return false;
        kind = headKind;
        data = head;
        length = headLength;
    }
    return data && length > 0 && (kind == SEQkindText || (kind == 0 && !std::memchr(data, '[', size_t(length))));
}

// The method a call line names. A cached line keeps the answer when it is a method of the running
// method's own class named in the line: it holds until a class changes.
int lineMethod(seqnrec& line, const RECREF& ctx, RTmethodRecord& out)
{
    const SEQboundLine* bound = line.bound();
    methodcall* running = bound ? EXECcallOf(ctx) : nullptr;
    const uint64_t now = MCACHEgeneration();
    if (running) {
        const SEQlineMemo& m = bound->memo;
        if (m.generation == now && m.library == running->classRef.library &&
            m.classNumber == running->classRef.classNumber) {
            out.classRef = THRVclassRef{m.library, m.classNumber};
            out.methodId = m.methodId;
            out.line = m.index;
            return 0;
        }
    }
    int r = lib().methodReference ? lib().methodReference(line, ctx, out) : 1;
    if (running && r == 0 && !out.classRef.isNull() && out.line >= 0 && out.line < ASSIGNfirstAppCommand &&
        out.classRef.library == running->classRef.library &&
        out.classRef.classNumber == running->classRef.classNumber && writtenName(line))
        bound->memo = SEQlineMemo{now, out.classRef.library, out.classRef.classNumber, out.methodId, out.line};
    return r;
}

int callMethod(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const uint16_t command = line.command();
    RTmethodRecord method;
    int r = lineMethod(line, ctx, method);
    if (r == 1)
        return EXECgoOn;
    if (r)
        return r;
    const int32_t number = method.line;
    if (number < 0)
        return ASSIGNerrBadMethod;
    bool limited = command == MCMDcallByReference || command == MCMDstartOnWorker;
    if (limited && (number >= ASSIGNfirstAppCommand || method.classRef.isNull()))
        return command == MCMDcallByReference ? ASSIGNerrCallRange : ASSIGNerrWorkerClass;
    if (number >= ASSIGNfirstAppCommand)
        return queueApplicationCommand(number, ctx, context);
    if (method.classRef.isNull())
        return EXECgoOn;  // nothing of that name to call
    if (command == MCMDstartOnWorker)
        return startOnWorker(method, line, ctx, context);
    methodcall* running = EXECcallOf(ctx);
    return queueCall(line, ctx, context, running, instanceFor(running, method.classRef), method,
                     command != MCMDcallClassMethod, command == MCMDcallByReference);
}

// ---- notation method calls

// The method part of a kind-65 head: a prefix notation id (0: none), and the method's name.
bool notationHead(seqnrec& line, const RECREF& ctx, int& prefix, str255& name)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0 || !ASSIGNisListKind(kind))
        return false;
    int itemKind;
    int32_t offset, size;
    if (!TOKgetItem(1, data, length, false, false, itemKind, offset, size) || size <= 0)
        return false;
    const uint8_t* head = data + offset;
    str255 text;
    if (itemKind == 44) {
        if (size < 4)
            return false;
        prefix = (head[0] << 8) | head[1];
        int id = (head[2] << 8) | head[3];
        if (id) {
            RESloadString(26000 + id, text);
            int colon = text.pos(':', STRtagInternal);
            if (colon)
                text.setLength(colon - 1);
        } else {
            text.set(head + 4, size - 4, STRtagInternal);
        }
        name = text;
        return true;
    }
    // A head written with "[": evaluated, then split at the first full stop.
    fldval value;
    if (DMevalCalc(ctx, itemKind, head, size, CALCasProduced, 255, value))
        return false;
    value.getChar(text);
    text.convertCharset(STRtagInternal);
    prefix = 0;
    int dot = text.pos('.', STRtagInternal);
    if (dot > 1) {
        str255 part;
        part.set(text.chars(), dot - 1, STRtagInternal);
        for (int id : {66, 77, 79, 89}) {
            str255 known;
            RESloadString(26000 + id, known);
            int colon = known.pos(':', STRtagInternal);
            if (colon)
                known.setLength(colon - 1);
            if (known.compare(part) == 0)
                prefix = id;
        }
        if (!prefix)
            prefix = -1;  // a prefix that names no target here
        name.set(text.chars() + dot, text.length() - dot, STRtagInternal);
    } else {
        name = text;
    }
    return true;
}

int callOwnClassByName(methodcall* running, const str255& name, seqnrec& line, RECREF& ctx)
{
    RTmethodRecord method;
    if (!running || !lib().methodByName || !lib().methodByName(running->classRef, name, running->index != 0, method))
        return ASSIGNerrCallFailed;
    // A method the superclass holds runs on the instance's level of that class.
    return queueCall(line, ctx, *running->owningContext(), running, instanceFor(running, method.classRef), method, true,
                     true);
}

// The whole instance of a level (a method of a superclass runs on its level): its own class
// answers a call of the running instance first.
void* wholeInstance(void* instance)
{
    auto* level = static_cast<instlevel*>(instance);
    return level && INSTisValid(level, 0) && level->instance && INSTisValid(level->instance, 0) ? level->instance
                                                                                                  : instance;
}

// The instance a notation call's target code names: 77 the running instance, 79 its parent
// instance, 66 and 89 what the notation reaches from the running method's context.
void* targetInstance(int prefix, methodcall* running, const RECREF& ctx)
{
    void* instance = running ? running->getInstance() : ctx.getInstance();
    switch (prefix) {
    case NOTidCInst: return wholeInstance(instance);
    case NOTidCTask: return instance ? SVCask(lib().parentInstance, (void*)nullptr, instance) : nullptr;
    default: return SVCask(lib().relatedInstance, (void*)nullptr, ctx, prefix);
    }
}

// A member the instance's class does not define but the notation knows by that name ($close,
// $showurl, $senddata, ...): the call goes to the instance's notation item with the line's
// parameters as they stand, unevaluated, as the same call inside a calculation does. False (with
// nothing done) when the class has a method of the name or the notation knows no such member.
bool builtInMemberCall(seqnrec& line, RECREF& ctx, void* instance, const str255& name, fldval& result)
{
    auto* level = static_cast<instlevel*>(instance);
    int id = NOTfindNameId(STRtagInternal, name.chars(), name.length());
    if (id <= 0 || !level || !INSTisValid(level, 0))
        return false;
    RTmethodRecord method;
    if (level->hasClass() && lib().methodByName &&
        lib().methodByName(THRVclassRef{level->cls.library, level->cls.number}, name, true, method))
        return false;
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    // The line's list holds the call's head first: the parameters are the items after it.
    std::vector<uint8_t> parameters(1, 0);
    int count = data && length > 0 && ASSIGNisListKind(kind) ? TOKitemCount(data, length) : 0;
    int itemKind;
    int32_t offset = 0, size = 0;
    if (count >= 2 && TOKgetItem(1, data, length, false, false, itemKind, offset, size) && offset + size <= length) {
        parameters[0] = uint8_t(count - 1);
        parameters.insert(parameters.end(), data + offset + size, data + length);
    }
    notationitem* item = INSTnewItemRef(level, nullptr, 0);
    if (!item)
        return false;
    // The line is a call whether or not it gives values ("Do $cinst.$close()" shows as "Do
    // $cinst.$close"): without values it is a call without parameters, not a property read.
    notationparams params(item, &ctx, parameters.data(), parameters[0] ? int32_t(parameters.size()) : NOTnoParams);
    int answered = item->callMethod(id, 0, 0, params, result);
    delete item;
    return answered != 0;
}

// The call's result into the line's return field, when it names one.
int giveReturnValue(seqnrec& line, RECREF& ctx, fldval& result)
{
    FVALREF target;
    line.readRefA(ctx, target);
    if (!target.isNull())
        ASSIGNgiveReturned(target, result, 0);
    return EXECgoOn;
}

int notationCall(seqnrec& line, RECREF& ctx, qcontext&)
{
    int prefix = 0;
    str255 name;
    if (!notationHead(line, ctx, prefix, name) || name.isEmpty())
        return ASSIGNerrNoTarget;
    methodcall* running = EXECcallOf(ctx);
    if (prefix == 0) {
        void* own = running ? running->getInstance() : nullptr;
        if (fldval builtIn; own && name.chars()[0] == '$' && builtInMemberCall(line, ctx, own, name, builtIn))
            return giveReturnValue(line, ctx, builtIn);
        return callOwnClassByName(running, name, line, ctx);
    }
    if (prefix != 66 && prefix != 77 && prefix != 79 && prefix != 89)
        return ASSIGNerrNoTarget;
    if (name.chars()[0] != '$')
        return ASSIGNerrNotNotation;
    void* instance = targetInstance(prefix, running, ctx);
    if (!instance)
        return ASSIGNerrNoTarget;
    if (fldval builtIn; builtInMemberCall(line, ctx, instance, name, builtIn))
        return giveReturnValue(line, ctx, builtIn);
    std::vector<std::unique_ptr<fldval>> parameters;
    if (int e = lineParameters(line, ctx, parameters))
        return e;
    std::vector<fldval*> values;
    for (auto& v : parameters)
        values.push_back(v.get());
    std::vector<FVALREF> refs = lineParameterRefs(line, ctx);
    refs.resize(values.size(), FVALREF{});
    fldval result;
    if (!lib().callByName ||
        !lib().callByName(instance, name, values.data(), int(values.size()), refs.data(), result))
        return ASSIGNerrCallFailed;
    return giveReturnValue(line, ctx, result);
}

// 1847: the connection's worker is asked to stop; the flag gets its answer.
int stopWorker(seqnrec& line, RECREF& ctx, qcontext& context)
{
    if (!onMain(context))
        return ASSIGNerrMainOnly;
    str255 connection;
    if (int e = line.getParamText(ctx, connection))
        return e;
    bool stopped = false;
    if (!callServices().requestStop)
        return ASSIGNerrNoConnection;
    if (int e = callServices().requestStop(connection, stopped))
        return e;
    setFlag(context, stopped);
    return EXECgoOn;
}

}  // namespace


bool ASSIGNisListKind(int kind)
{
    return kind == 4 || kind == 5 || kind == 6 || kind == 8 || (kind >= 62 && kind <= 65);
}

int ASSIGNlineItem(seqnrec& line, const RECREF& ctx, int n, fldval& out)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return -1;
    int itemKind = kind;
    int32_t offset = 0, size = length;
    if (ASSIGNisListKind(kind)) {
        if (!TOKgetItem(n, data, length, false, false, itemKind, offset, size) || size <= 0)
            return -1;
    } else if (n != 1) {
        return -1;
    }
    if (itemKind == SEQkindText) {
        str255 text;
        text.set(data + offset, size, STRtagInternal);
        out.setChar(text, 0);
        return 0;
    }
    return DMevalCalc(ctx, itemKind, data + offset, size, CALCasProduced, 255, out);
}

int ASSIGNlineHeadText(seqnrec& line, const RECREF& ctx, strxxx& out)
{
    fldval head;
    int e = ASSIGNlineItem(line, ctx, 1, head);
    if (e > 0)
        return e;
    if (e == 0)
        head.getChar(out);
    return 0;
}

int ASSIGNlineParameters(seqnrec& line, const RECREF& ctx, std::vector<std::unique_ptr<fldval>>& out)
{
    return lineParameters(line, ctx, out);
}

int ASSIGNlineValues(seqnrec& line, const RECREF& ctx, std::vector<fldval>& out)
{
    std::vector<std::unique_ptr<fldval>> given;
    if (int e = lineParameters(line, ctx, given))
        return e;
    std::vector<fldval> values(given.size());
    for (size_t i = 0; i < given.size(); ++i) {
        values[i].assign(*given[i]);
        values[i].makeOwnCopy();
    }
    out.swap(values);
    return 0;
}

void ASSIGNsetReturnValue(methodcall& call, fldval& value)
{
    if (call.resultHolder) {
        call.resultHolder->assign(value);
        call.resultHolder->makeOwnCopy();
    }
    call.valueReturned = 1;
    if (call.returnTarget && !call.returnTarget->isNull())
        ASSIGNgiveReturned(*call.returnTarget, value, call.returnByReference ? 1 : 0);
}

namespace {

// Whether a reference names an item reference variable or column itself.
bool namesItemRefColumn(dmtrans* t, const FVALREF& target)
{
    crb* buffer = nullptr;
    int column = 0;
    if (!t || !DMrefColumn(*t, target, buffer, column) || column < 1)
        return false;
    const crbcol* d = buffer->column(column);
    return d && d->type == fftItemRef;
}

}  // namespace

// Assigned through, an item reference would overwrite what it named with what is returned (the
// line it held, or the line that took that line's number once it was removed, becomes a copy of
// another), and the undefined value a call starts its return target with would empty that. A
// call that ends without a value empties the reference itself (ASSIGNendedWithoutValue).
void ASSIGNgiveReturned(const FVALREF& target, fldval& value, int flags)
{
    dmtrans* t = DMcurrentTrans();
    const bool item = value.type() == fftItemRef;
    if ((item || value.type() == fftEmpty) && namesItemRefColumn(t, target)) {
        // An empty item reference (a walk past the last member) leaves it referring to nothing.
        fldval none;
        if (item && !value.getItemRef(false, true))
            none.setItemRef(nullptr, false);
        if (item)
            DMassignFieldRef(t, target, none.type() == fftItemRef ? none : value, CALCassignIntoColumn);
        return;
    }
    DMassignFieldRef(t, target, value, flags);
}

void ASSIGNendedWithoutValue(methodcall& call)
{
    if (call.position <= 0 || call.valueReturned || !call.returnTarget || call.returnTarget->isNull())
        return;
    dmtrans* t = DMcurrentTrans();
    if (!namesItemRefColumn(t, *call.returnTarget))
        return;
    fldval none;
    none.setItemRef(nullptr, false);
    DMassignFieldRef(t, *call.returnTarget, none, CALCassignIntoColumn);
}

void ASSIGNcontribute()
{
    CMDsetHandler(MCMDcalculate, assign);
    CMDsetHandler(MCMDbeginReversible, beginReversible);
    CMDsetHandler(MCMDendReversible, endReversible);
    CMDsetHandler(MCMDquitMethod, quitMethod);
    CMDsetHandler(MCMDquitAllMethods, quitAll);
    CMDsetHandler(MCMDquitOnCancel, quitOnCancel);
    CMDsetHandler(MCMDquitProgram, quitProgram);
    CMDsetHandler(MCMDcancelOthers, cancelOthers);
    CMDsetHandler(MCMDcallMethod, callMethod);
    CMDsetHandler(MCMDsetReturnValue, quitMethod);
    CMDsetHandler(MCMDuseMethodCache, useCache);
    CMDsetHandler(MCMDclearClassVariables, clearClassVariables);
    CMDsetHandler(MCMDcalculateEvaluated, assignEvaluatedTarget);
    CMDsetHandler(MCMDnotationCall, notationCall);
    CMDsetHandler(MCMDcallByReference, callMethod);
    CMDsetHandler(MCMDcalculateByReference, assignByReference);
    CMDsetHandler(MCMDcallClassMethod, callMethod);
    CMDsetHandler(MCMDstartOnWorker, callMethod);
    CMDsetHandler(MCMDstopWorker, stopWorker);
}

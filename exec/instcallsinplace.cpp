// Calls of one-line methods run in place: see instcallsinplace.h.
#include "exec/instcallsinplace.h"

#include <vector>

#include "calc/scalarform.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/services.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "exec/callvars.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/lineplans.h"
#include "exec/linereader.h"
#include "exec/methodcache.h"
#include "exec/methodcall.h"
#include "exec/seqlog.h"
#include "exec/services.h"
#include "exec/tasks.h"
#include "library/instance.h"
#include "notation/params.h"
#include "rows/recdef.h"
#include "values/fldval.h"

// A method's parameters as a call in place gives them, or why it cannot run in place.
struct EXECinPlaceCallPlan {
    uint64_t entrySerial = 0;
    bool runs = false;
    struct parameter {
        int16_t column = 0;
        int16_t number = 0;
        int32_t type = 0;
        uint8_t subtype = 0;
    };
    std::vector<parameter> parameters;
    int columns = 0;
    // The plan of the method's line once it has one whose reads are all parameters: its form, or
    // (form null) the parameter it is.
    bool valueRead = false;
    const CALCscalarForm* form = nullptr;
    int16_t variable = 0;
};

void EXECfreeInPlaceCallPlan(EXECinPlaceCallPlan* plan) { delete plan; }

namespace {

thread_local bool callsInPlaceOn = true;
thread_local long callsInPlace = 0;

// The most variables a method run in place may have.
constexpr int mostColumns = 8;

// Reads the method of the entry (see the header comment): whether its calls may run in place.
bool readMethod(const methodcacheentry& entry, EXECinPlaceCallPlan& plan)
{
    plan = {};
    plan.entrySerial = entry.serial;
    if (entry.damaged || entry.lineCount != 1 || entry.lines[1].command != MCMDquitMethod || !entry.variables ||
        !entry.parameterColumnsRead)
        return false;
    plan.columns = RECDEFcolumnCount(entry.variables);
    if (plan.columns < 1 || plan.columns > mostColumns)
        return false;
    for (const methodcacheentry::parameterColumn& p : entry.parameterColumns) {
        fftdesc type;
        RECDEFgetColumnType(entry.variables, p.column, type);
        const bool plain = (type.type == fftInteger && type.subtype == 0) || (type.type == fftNumber && type.subtype <= 31);
        if (p.number < 1 || p.number == EXECcountParameter || !plain)
            return false;
        plan.parameters.push_back({p.column, p.number, type.type, uint8_t(type.subtype)});
    }
    plan.runs = true;
    return true;
}

bool isParameterColumn(const EXECinPlaceCallPlan& plan, int32_t kind, int16_t number)
{
    if (kind != REFkindLocal)
        return false;
    for (const EXECinPlaceCallPlan::parameter& p : plan.parameters)
        if (p.column == number)
            return true;
    return false;
}

// Whether parameter n is passed as a variable (of the caller's method, class or instance) or an
// integer literal alone: reading it again gives the same value and does nothing else. A variable
// gives its kind and number (kind 0 for anything else).
bool passedPlainly(const notationparams& params, int n, int32_t& variableKind, int16_t& variableNumber)
{
    variableKind = 0;
    if (params.countField < 0)
        return true;  // values already worked out
    const auto* tokens = static_cast<const uint8_t*>(params.data);
    int kind = 0;
    int32_t offset = 0, length = 0;
    if (!tokens || !TOKgetItem(n, tokens, params.countField, false, false, kind, offset, length) || length <= 0 ||
        (kind != SEQkindCalc && kind != SEQkindReference))
        return false;
    const uint8_t* d = tokens + offset;
    int32_t p = 0;
    if (d[0] >= '0' && d[0] <= '9') {
        while (p < length && d[p] >= '0' && d[p] <= '9')
            ++p;
        if (p > 9)
            return false;
    } else {
        if (d[0] != TOKlongRef && d[0] < 0x80)
            return false;
        const int32_t size = TOKtokenSize(d, 0, length, false);
        if (size <= 0 || size > length)
            return false;
        static const RECREF none;
        FVALREF ref;
        int32_t end = size;
        if (!ref.readTokens(none, d, p, end) || end != size || ref.item ||
            (ref.kind != REFkindLocal && ref.kind != REFkindClassVar && ref.kind != REFkindInstanceVar))
            return false;
        p = end;
        variableKind = ref.kind;
        variableNumber = ref.number;
    }
    return p == length || d[p] == TOKend;
}

// Whether the value is one its parameter holds as it is: a plain integer for an integer, a plain
// number of the parameter's places for a number.
// A number read from a variable is stored rounded to its places already; one worked out before
// the call may not be, and storing it would round it: only integers are taken from such values.
bool heldAsIs(const fldval& value, const EXECinPlaceCallPlan::parameter& p, bool fromVariable)
{
    int32_t whole;
    double x;
    int places;
    if (p.type == fftInteger)
        return value.plainInteger(whole);
    return fromVariable && value.plainNumber(x, places) && places == p.subtype;
}

struct frame {
    fldval values[mostColumns + 1];
};

const fldval* readFrame(void* source, int32_t kind, int16_t number)
{
    if (kind != REFkindLocal || number < 1 || number > mostColumns)
        return nullptr;
    return &static_cast<frame*>(source)->values[number];
}

// Whether anything a call would do besides working out its value could show now.
bool callWouldShow(instlevel& level)
{
    qcontext* context = CTXthreadContext();
    if (!context)
        context = CTXmain();
    if (!context || context->callDepth >= EXECmaxCallDepth || context->shownFailure || context->pending())
        return true;
    if (SVCask(SVCdebuggerServices().isActive, false) || SEQLOGisOn())
        return true;
    dmtrans* t = DMcurrentTrans();
    return !t || t->iterHead || !TASKcallKeepsTask(level);
}

// Reads the plan the method's line has (made by its runs as a call): false while it has none, or
// when it reads anything but parameters.
bool readValuePlan(const methodcacheentry& entry, EXECinPlaceCallPlan& plan)
{
    seqnrec line;
    entry.attach(line, 1);
    const CALCscalarForm* form = nullptr;
    int32_t kind = 0;
    int16_t number = 0;
    if (!EXECmadePlan(line, form, kind, number))
        return false;
    if (!form) {
        if (!isParameterColumn(plan, kind, number))
            return false;
    } else {
        for (int k = 0, n = CALCscalarFormReadCount(*form); k < n; ++k) {
            int32_t readKind;
            int16_t read;
            CALCscalarFormRead(*form, k, readKind, read);
            if (!isParameterColumn(plan, readKind, read))
                return false;
        }
    }
    plan.valueRead = true;
    plan.form = form;
    plan.variable = form ? 0 : number;
    return true;
}

// The method's value with the parameters in the frame, by the plan its line has.
bool valueOf(const EXECinPlaceCallPlan& plan, frame& f, fldval& value)
{
    if (plan.form)
        return CALCrunScalarForm(*plan.form, readFrame, &f, value);
    // The calculation is one variable: its value, as the line's plan copies it.
    const fldval& v = f.values[plan.variable];
    int32_t whole;
    double x;
    int places;
    if (v.plainInteger(whole))
        value.setLong(whole);
    else if (v.plainNumber(x, places))
        value.setNum(x, places);
    else
        return false;
    return true;
}

}  // namespace

bool EXECcallInPlace(instlevel& level, int line, int method, const notationparams& params, fldval* result)
{
    if (!callsInPlaceOn || line < 0 || line >= 8192 || !MCACHEallowedId(int16_t(line)) || callWouldShow(level))
        return false;
    methodcacheentry* entry =
        MCACHEacquire(THRVclassRef{level.cls.library, level.cls.number}, int16_t(line), int16_t(method), false);
    if (!entry)
        return false;
    struct held {
        methodcacheentry* e;
        ~held() { MCACHErelease(e); }
    } release{entry};
    if (!entry->inPlaceCall)
        entry->inPlaceCall = new EXECinPlaceCallPlan;
    EXECinPlaceCallPlan& plan = *entry->inPlaceCall;
    if (plan.entrySerial != entry->serial)
        readMethod(*entry, plan);
    if (!plan.runs || (!plan.valueRead && !readValuePlan(*entry, plan)))
        return false;
    const int passed = params.count();
    // Nothing runs in place inside another run in place: one frame serves the thread.
    static thread_local frame f;
    // The caller's variables are read where they are held, as its calculations read them.
    static const RECREF none;
    EXECinPlace caller(params.context ? *params.context : none);
    for (const EXECinPlaceCallPlan::parameter& p : plan.parameters) {
        int32_t kind = 0;
        int16_t number = 0;
        if (p.number > passed || !passedPlainly(params, p.number, kind, number))
            return false;
        const fldval* held = kind && params.context ? caller.value(kind, number) : nullptr;
        if (held)
            f.values[p.column].assign(*held);
        else
            params.get(p.number, f.values[p.column]);
        if (!heldAsIs(f.values[p.column], p, params.countField >= 0))
            return false;
    }
    fldval value;
    if (!valueOf(plan, f, value))
        return false;
    if (result) {
        result->assign(value);
        result->makeOwnCopy();
    }
    ++callsInPlace;
    return true;
}

void EXECsetCallsInPlace(bool on) { callsInPlaceOn = on; }

long EXECcallsInPlaceCount(bool reset)
{
    long n = callsInPlace;
    if (reset)
        callsInPlace = 0;
    return n;
}

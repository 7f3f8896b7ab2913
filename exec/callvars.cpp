// The parameter and local variables of a method call: see callvars.h.
#include "exec/callvars.h"

#include <functional>

#include "calc/fieldref.h"
#include "calc/valueref.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/texts.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/holders.h"
#include "datafile/threadctx.h"
#include "exec/heldvalue.h"
#include "exec/lineplans.h"
#include "exec/methodcache.h"
#include "exec/methodcall.h"
#include "notation/params.h"
#include "notation/stepitems.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int textNameColumn = 19810;
constexpr int textValueColumn = 19811;
constexpr int32_t listTextLength = 100000000;

// How the caller gives parameter n: its value, and the reference it stands for (false when it
// stands for none).
struct parameterSource {
    int count = 0;
    std::function<void(int n, fldval& out)> value;
    std::function<bool(int n, FVALREF& out)> reference;
};

FVALREF variableOf(methodcall& call, int column)
{
    FVALREF ref(REFkindLocal, int16_t(column));
    ref.context = call.contextRecord;
    return ref;
}

// The reference a passed value stands for: a reference it holds, else the variable or column its
// text names in the caller's context.
bool referenceOfValue(fldval& value, const RECREF& callerContext, FVALREF& out)
{
    if (FVALgetFieldRef(value, out, callerContext))
        return true;
    if (FVALbaseType(value.type()) != fftChar)
        return false;
    str255 name;
    value.getChar(name);
    int32_t errorStart = 0, errorEnd = 0;
    out.reset(callerContext);
    return !name.isEmpty() &&
           out.parseName(callerContext, name.chars(), name.length(), errorStart, errorEnd, false) == 0 && !out.isNull();
}

// The item an item reference variable of the caller holds, when the argument names such a
// variable: its value would be what the item designates (a copy of a list), so a method given it
// would add lines to, and move the current line of, that copy instead of the caller's list.
bool heldItemOfVariable(const FVALREF& passed, fldval& out)
{
    if (passed.isNull() || passed.getItem())
        return false;
    dmtrans* t = passed.context.getTransaction();
    if (!t)
        t = DMcurrentTrans();
    crb* buffer = nullptr;
    int column = 0;
    if (!t || !DMrefColumn(*t, passed, buffer, column) || column < 1 || !buffer)
        return false;
    fftdesc declared;
    buffer->getColumnType(nullptr, column, declared, true);
    if (declared.type != fftItemRef)
        return false;
    // The column itself: reading the variable would go through the reference it holds.
    fldval* held = buffer->getFieldVal(column, false);
    if (!held || held->type() != fftItemRef || !held->getItemRef(false, true))
        return false;
    out.assign(*held);
    out.makeOwnCopy();
    return true;
}

using parameterColumn = methodcacheentry::parameterColumn;

// The parameter columns of a definition, in column order.
void readParameterColumns(recdef& def, std::vector<parameterColumn>& out)
{
    out.clear();
    int columns = RECDEFcolumnCount(&def);
    for (int column = 1; column <= columns; ++column) {
        int flags = 0;
        int number = RECDEFgetColumnAttr(def, column, flags);
        if (number <= 0)
            continue;
        fftdesc type;
        RECDEFgetColumnType(&def, column, type);
        out.push_back({int16_t(column), int16_t(number), type.type});
    }
}

// The parameter columns of the call's definition: the cache entry's, read out once, when the call
// uses the entry's definition; else read now into own.
const std::vector<parameterColumn>& parameterColumnsOf(methodcall& call, recdef& def,
                                                       std::vector<parameterColumn>& own)
{
    auto* entry = const_cast<methodcacheentry*>(call.cacheEntry());
    if (!entry || entry->variables != &def) {
        readParameterColumns(def, own);
        return own;
    }
    if (!entry->parameterColumnsRead) {
        readParameterColumns(def, entry->parameterColumns);
        entry->parameterColumnsRead = true;
    }
    return entry->parameterColumns;
}

// Assigns a value to one of the call's variables: in place in the call's buffer when its column
// holds values (not a reference to follow), else through the data manager. The value is the
// parameter's own copy: an object it owns moves into the variable.
void putVariable(methodcall& call, crb* buffer, int column, fldval& value)
{
    const crbcol* d = buffer ? buffer->column(column) : nullptr;
    if (d && d->type != fftReference && d->type != fftItemRef) {
        buffer->assignCol(column, value, false, false, false, &call.contextRecord, true);
        return;
    }
    DMputFieldVal(variableOf(call, column), value);
}

int assignFrom(methodcall& call, const parameterSource& source)
{
    const recdef* stored = call.variables();
    if (!stored)
        return 0;  // the method declares no variables: nothing to assign, no group to make
    EXECmakeCallVariables(call);
    auto& def = const_cast<recdef&>(*stored);
    std::vector<parameterColumn> own;
    const std::vector<parameterColumn>& parameters = parameterColumnsOf(call, def, own);
    crb* buffer = parameters.empty() ? nullptr : EXECcallBuffer(call);
    for (const parameterColumn& p : parameters) {
        const int column = p.column;
        const int number = p.number;
        if (number == EXECcountParameter) {
            fldval count;
            count.setLong(source.count);
            putVariable(call, buffer, column, count);
            continue;
        }
        if (number > source.count)
            continue;  // not passed: the variable keeps its empty value
        FVALREF passed;
        if (p.type == fftReference && source.reference(number, passed) && !passed.isNull()) {
            DMsetRefColumn(DMcurrentTrans(), variableOf(call, column), passed);
            continue;
        }
        fldval value;
        FVALREF named;
        const bool heldItem = p.type == fftItemRef && source.reference(number, named) && heldItemOfVariable(named, value);
        if (!heldItem) {
            source.value(number, value);
            value.makeOwnCopy();
        }
        if (p.type == fftReference) {
            // A value that names nothing (a number, a calculation's result, a list made by a
            // function): the parameter refers to a value the call holds, which the method reads
            // and may change, a list's lines and cells included.
            auto held = std::make_unique<EXECheldValue>(call.contextRecord, value);
            DMsetRefColumn(DMcurrentTrans(), variableOf(call, column), held->reference());
            call.parameterValues.push_back(std::move(held));
            continue;
        }
        if (p.type == fftItemRef) {
            // The parameter refers to what was passed: the reference is stored, nothing is
            // written through it.
            FVALREF variable = variableOf(call, column);
            NOTassignItemRef(call.contextRecord, variable, value);
            continue;
        }
        putVariable(call, buffer, column, value);
    }
    return 0;
}

}  // namespace

void EXECmakeCallVariables(methodcall& call) { call.makeVariables(); }

int EXECassignParameterValues(methodcall& call, int count, fldval* const* values)
{
    const notationparams* caller = call.parameterSource();
    RECREF own = call.contextRecord;
    const RECREF& callerContext = caller && caller->context ? *caller->context : own;
    parameterSource source;
    source.count = values ? count : 0;
    // The call's own pending values are not read again once assigned: what they own moves into
    // the parameters (a copy of an object would be one more instance to destruct).
    const bool disposable = call.holdsPendingParameters(values, count);
    source.value = [&](int n, fldval& out) {
        if (values[n - 1] && disposable)
            out.take(*values[n - 1]);
        else if (values[n - 1])
            out.assign(*values[n - 1]);
        else
            out.setEmptyChar(0);
    };
    source.reference = [&](int n, FVALREF& out) {
        if (const FVALREF* named = call.parameterRef(n)) {
            out = *named;
            return true;
        }
        return values[n - 1] && referenceOfValue(*values[n - 1], callerContext, out);
    };
    return assignFrom(call, source);
}

int EXECassignPackedParameters(methodcall& call, const uint8_t* data, int32_t length)
{
    const notationparams* caller = call.parameterSource();
    RECREF own = call.contextRecord;
    // The values are read as the caller's block reads them (its context and item); without a
    // block, the data alone in the call's own context.
    notationparams block(caller ? caller->item : nullptr, caller && caller->context ? caller->context : &own, data,
                         data ? length : NOTnoParams);
    parameterSource source;
    source.count = block.count();
    source.value = [&](int n, fldval& out) { block.get(n, out); };
    source.reference = [&](int n, FVALREF& out) {
        if (block.getRef(n, out))
            return true;
        fldval value;
        return block.get(n, value) && referenceOfValue(value, *block.context, out);
    };
    return assignFrom(call, source);
}

void EXECparameterValues(const void* pointer, int count, fldval** values)
{
    if (!methodcall::isValid(pointer) || !values)
        return;
    auto& call = *static_cast<methodcall*>(const_cast<void*>(pointer));
    const recdef* stored = call.variables();
    if (!stored)
        return;
    auto& def = const_cast<recdef&>(*stored);
    int columns = RECDEFcolumnCount(&def);
    for (int column = 1; column <= columns; ++column) {
        int flags = 0;
        int number = RECDEFgetColumnAttr(def, column, flags);
        if (number < 1 || number > count || number == EXECcountParameter || !values[number - 1])
            continue;
        DMgetFieldVal(variableOf(call, column), 0, 0, *values[number - 1]);
        values[number - 1]->makeOwnCopy();
    }
}

// ---- the call's side

void methodcall::setVariables(recdef* definition)
{
    if (definition == variables_)
        return;
    if (ownsVariables_)
        RECDEFdelete(variables_);
    variables_ = definition;
    ownsVariables_ = true;
}

recdef* methodcall::copyVariables()
{
    int error = 0;
    recdef* copy = variables_ ? RECDEFinitFrom(*variables_, error) : RECDEFinit(error);
    if (error) {
        RECDEFdelete(copy);
        return nullptr;
    }
    variablesCreated_ = true;
    return copy;
}

void methodcall::makeVariables()
{
    dmresolver* dm = DMmanager();
    if (!dm)
        return;
    // A method's variables are shared by every context: they live in the main table.
    VARTtable& main = VARTtableOf(nullptr);
    void* owner = dm->token(VARTmethodToken);
    vargroup* g = VARTfindGroupIn(main, owner, intptr_t(this));
    dmtrans* t = DMcurrentTrans();
    if (!g && entry_ && entry_->spare && variables_ == entry_->variables && t) {
        g = entry_->spare;
        entry_->spare = nullptr;
        GROUPrecycle(*g, *t);
        VARTattachGroup(main, g, owner, intptr_t(this));
        variablesCreated_ = true;
        variablesEntry_ = entry_->serial;
        return;
    }
    const RECREF& ctx = contextRecord;
    if (!g)
        g = VARTfindGroup(ctx.getContext(), ctx, REFkindLocal);
    if (g && !g->def) {
        g->def = copyVariables();
        // A copy that nothing changed can serve the method's next call (releaseVariables).
        if (g->def)
            g->def->changed = 0;
        variablesEntry_ = entry_ && variables_ == entry_->variables ? entry_->serial : 0;
    }
}

void methodcall::releaseVariables()
{
    // Whoever made the group (the call, or a read of one of its variables), it goes with the
    // call: a later call at the same address must not find it. Variables made from the cache
    // entry's definition and left as they were made wait in the entry for its next call.
    variablesCreated_ = false;
    dmresolver* dm = DMmanager();
    if (!dm)
        return;
    VARTtable& main = VARTtableOf(nullptr);
    vargroup* g = VARTfindGroupIn(main, dm->token(VARTmethodToken), intptr_t(this));
    methodcacheentry* e = entry_ ? entry_ : retiredEntry_;
    if (g && e && !e->discard && !e->spare && variablesEntry_ && variablesEntry_ == e->serial && GROUPcanRecycle(*g)) {
        VARTdetachGroup(main, g);
        // The values go now, as with the call: an object a parameter or a local holds ends with
        // the method that held it, not with the method's next call.
        if (auto* h = static_cast<DMholder*>(g->holders); h && h->buffer)
            h->buffer->setLoaded(false);
        e->spare = g;
        return;
    }
    VARTfreeGroup(main, g);
}

qlist* methodcall::parameterList()
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 255, textNameColumn}, {fftChar, 0, listTextLength, textValueColumn}, {fftEmpty, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        ERRoutOfMemory("QSCQ", __LINE__);
    if (!prepared)
        prepare();
    if (!variables_)
        return list;
    EXECmakeCallVariables(*this);
    int count = RECDEFcolumnCount(variables_);
    for (int column = 1; column <= count; ++column) {
        str255 name;
        RECDEFgetColumnName(*variables_, column, name);
        if (name.isEmpty())
            continue;
        fldval value;
        DMgetFieldVal(variableOf(*this, column), 0, 0, value);
        value.convToChar(0, false);
        fldval nameValue;
        nameValue.setChar(name, 0);
        int32_t row = 0;
        if (list->addRow(&row) != 0)
            break;
        list->putColVal(row, 1, nameValue);
        list->putColVal(row, 2, value);
    }
    return list;
}

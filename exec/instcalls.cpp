// Methods of instances run through method calls: see instcalls.h.
#include "exec/instcalls.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/registry.h"
#include "core/threadrec.h"
#include "exec/context.h"
#include "exec/instcallsinplace.h"
#include "exec/methodcall.h"
#include "exec/tasks.h"
#include "library/classformat.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/designitem.h"
#include "notation/params.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

thread_local int nesting = 0;
thread_local fldval* passingValues = nullptr;
thread_local int passingCount = 0;
thread_local const FVALREF* passingRefs = nullptr;

// The level a pointer names while the registry knows it (never read before).
instlevel* levelOf(void* instance, uint32_t serial = 0)
{
    return instance && INSTisValid(instance, serial) ? static_cast<instlevel*>(instance) : nullptr;
}

// Selects the call's method in the item; false when the class has none.
bool selectMethod(INSTFMT& format, int item, const INSTcall& call)
{
    bool parens = false;
    if (call.name)
        return format.selectMethodByNameValue(item, *call.name, 0, &parens);
    return format.selectMethodByIds(item, call.number, 0, &parens);
}

// The lines and local variables of a method that an instance's own record holds for a line.
struct heldMethod {
    int method = -1;
    handle lines;
    recdef* variables = nullptr;
    heldMethod() = default;
    heldMethod(const heldMethod&) = delete;
    heldMethod& operator=(const heldMethod&) = delete;
    ~heldMethod() { RECDEFdelete(variables); }
    void giveTo(methodcall& call)
    {
        call.setLines(std::move(lines));
        call.setVariables(std::exchange(variables, nullptr));
    }
};

// Selects the method in the instance's own record and reads what it runs; false when the line
// has no such method there.
bool readHeldMethod(const instlevel& level, int line, const INSTcall& call, heldMethod& out)
{
    int error = 0;
    INSTFMT format(level, error);
    if (error || !format.hasRecord() || !selectMethod(format, line, call))
        return false;
    out.method = format.method();
    INSTcode code;
    format.readCode(code, true);
    if (!out.lines.setSize(int32_t(code.bytes.size())))
        return false;
    std::copy(code.bytes.begin(), code.bytes.end(), out.lines.data());
    out.variables = std::exchange(code.variables, nullptr);
    if (out.variables && RECDEFcolumnCount(out.variables) == 0) {
        RECDEFdelete(out.variables);
        out.variables = nullptr;
    }
    return out.method >= 0;
}

bool producedValue(const fldval& v) { return !(v.type() == fftEmpty && v.subtype() == 255); }

// Runs the call at once on the running context (the main one when the thread has none running):
// pushed at the head and dispatched until it has left. The error left to report is reported.
void runNow(methodcall* call, fldval* result)
{
    qcontext* context = CTXthreadContext();
    if (!context)
        context = CTXmain();
    if (!context) {
        delete call;
        return;
    }
    // A method run in the middle of a line (called from a calculation) leaves the line's task
    // current again, so that the rest of the line reads that task's variables.
    appinst* task = TASKcurrent();
    uint32_t taskSerial = task ? task->serial : 0;
    context->pushHeadToRunNow(call);
    fldval value;
    int error = 0;
    str255 text;
    context->dispatchEvents(call, &value, error, text);
    if (task && TASKcurrent() != task && INSTisValid(task, taskSerial))
        TASKsetCurrentTask(task, true);
    // A failure shown here (or below) fails the line that made the call, and so every method
    // waiting for it, without being shown again; with nothing waiting it is over.
    if (error) {
        ERRreportNoLocation(false, error, text.isEmpty() ? nullptr : &text);
        context->shownFailure = error;
    }
    if (context->shownFailure) {
        if (context->callDepth == 0)
            context->shownFailure = 0;
        else
            context->pendingError() = context->shownFailure + 100000;
    }
    if (result && producedValue(value)) {
        result->assign(value);
        result->makeOwnCopy();
    }
}

}  // namespace

EXECpassingValues::EXECpassingValues(fldval* values, int count, const FVALREF* refs)
    : oldValues_(passingValues), oldCount_(passingCount), oldRefs_(passingRefs)
{
    passingValues = values;
    passingCount = count;
    passingRefs = refs;
}

EXECpassingValues::~EXECpassingValues()
{
    passingValues = oldValues_;
    passingCount = oldCount_;
    passingRefs = oldRefs_;
}

const FVALREF* EXECpassingValues::refs() { return passingRefs; }

bool EXECpassingValues::given(const fldval* values, int count)
{
    return values && values == passingValues && count == passingCount;
}

void EXECpassingValues::taken()
{
    passingValues = nullptr;
    passingCount = 0;
    passingRefs = nullptr;
}

bool EXECrunInstanceMethod(instlevel& level, INSTcall& call)
{
    if ((!call.name && call.number < 60) || !CLASSREF::exists(level.cls))
        return false;
    // A line the instance took over runs the method its own record now holds; other lines of
    // the dynamic method table are copies made for the method editor, and running code reaches
    // the lines themselves.
    int ownLine = 0;
    heldMethod held;
    if (INSTownRecordLine(level, call.line, ownLine)) {
        if (!readHeldMethod(level, ownLine, call, held))
            return false;
    } else if (call.line >= INSTfirstDynamicId) {
        return false;
    }
    auto look = [&] {
        // The class record is let go before the method runs: the method may close its library.
        int error = 0;
        INSTFMT format(level.cls.library, level.cls.number, error);
        return error || !format.hasRecord() || !selectMethod(format, call.line, call) ? -1 : format.method();
    };
    const int method = ownLine ? held.method
                       : call.name ? EXECmethodOfName({level.cls.library, level.cls.number}, call.line, *call.name, look)
                                   : look();
    if (method < 0)
        return false;
    if (nesting >= NOTmethodNestingLimit()) {
        // The calling line fails with it (and is named in its report).
        RTsetErrCode(EXECerrNestedTooDeep + 100000, nullptr);
        return true;
    }
    // A one-line method of its parameters gives its value where it is called.
    if (!ownLine && call.name && call.notation &&
        EXECcallInPlace(level, call.line, method, *static_cast<const notationparams*>(call.notation), call.result))
        return true;
    const int16_t runLine = int16_t(ownLine ? ownLine : call.line);
    auto* mc = new methodcall(&level, level.cls.library, level.cls.number, runLine, runLine, int16_t(method));
    if (ownLine)
        held.giveTo(*mc);
    // A method of a field of an open window, called on the field (or on a name below it): the
    // field is the method's $cfield, whatever event is being handled.
    if (auto* on = static_cast<notationitem*>(call.item)) {
        notationitem* above = on->parent();
        notationitem* field = on->kind() == NOTkindLiveField                  ? on
                              : above && above->kind() == NOTkindLiveField ? above
                                                                           : nullptr;
        if (field)
            mc->setFieldItem(field->clone());
    }
    // A call by number that no notation call started (the construct of an object as it is made,
    // a destruct, an event) gets a block of its own that names it, so that the commands that
    // re-route a call (the superclass's definition above all) reach it with its values.
    // Most calls pass a few values: their pointers stay on the stack.
    constexpr int few = 8;
    fldval* onStack[few];
    std::vector<fldval*> many;
    const int count = call.count != INSTnoParameters && call.count > 0 && call.values ? call.count : 0;
    fldval** values = onStack;
    if (count > few) {
        many.resize(size_t(count));
        values = many.data();
    }
    for (int i = 0; i < count; ++i)
        values[i] = &call.values[i];
    // No calling context: the values are read in the call's own, as they were without a block.
    notationparams own(static_cast<notationitem*>(call.item), nullptr, values, count == 0 ? NOTnoParams : -count);
    if (call.notation) {
        // Started by a notation call: the block names the call (its item, ids and name), for
        // the commands that re-route it, and gives the parameters.
        mc->setParameterSource(static_cast<const notationparams*>(call.notation));
    } else if (!call.name) {
        own.targetItem = static_cast<notationitem*>(call.item);
        own.targetMethod = int16_t(call.number);
        mc->setParameterSource(&own);
        // A construct's field-reference parameter refers to the field its opener named.
        if (const FVALREF* refs = INSTconstructRefs::of(call.values, count))
            mc->takeParameterRefs(std::vector<FVALREF>(refs, refs + count));
    } else if (count > 0 && EXECpassingValues::given(call.values, count)) {
        std::vector<std::unique_ptr<fldval>> own;
        for (int i = 0; i < count; ++i) {
            own.push_back(std::make_unique<fldval>());
            own.back()->take(call.values[i]);
        }
        // A field-reference parameter refers to the field the caller named, not to a copy.
        if (const FVALREF* refs = EXECpassingValues::refs())
            mc->takeParameterRefs(std::vector<FVALREF>(refs, refs + count));
        EXECpassingValues::taken();
        mc->takeParameters(std::move(own));
    } else if (count > 0) {
        mc->assignParameters(count, values);
    }
    ++nesting;
    runNow(mc, call.result);
    --nesting;
    return true;
}

qevent* EXECmakeHandlerCall(const EVThandler& handler, evtmessage&)
{
    auto* level = static_cast<instlevel*>(handler.instance);
    if (!level || !INSTisValid(level, 0) || !CLASSREF::exists(level->cls))
        return nullptr;
    int ownLine = 0;
    if (INSTownRecordLine(*level, handler.line, ownLine)) {
        INSTcall call;
        call.number = handler.methodId;
        heldMethod held;
        if (!readHeldMethod(*level, ownLine, call, held))
            return nullptr;
        auto* mc = new methodcall(level, level->cls.library, level->cls.number, int16_t(ownLine), int16_t(ownLine),
                                  int16_t(held.method));
        held.giveTo(*mc);
        return mc;
    }
    int error = 0;
    INSTFMT format(level->cls.library, level->cls.number, error);
    if (error || !format.hasRecord() || !format.selectMethodByIds(handler.line, handler.methodId, 0, nullptr))
        return nullptr;
    return new methodcall(level, level->cls.library, level->cls.number, handler.line, handler.line,
                          int16_t(format.method()));
}

bool EXEClevelHasMethod(instlevel& level, int line, int number, bool skipEmpty)
{
    if (!CLASSREF::exists(level.cls))
        return false;
    int ownLine = 0;
    const bool own = INSTownRecordLine(level, line, ownLine);
    if (!own && line >= INSTfirstDynamicId)
        return false;
    int error = 0;
    INSTFMT format = own ? INSTFMT(level, error) : INSTFMT(level.cls.library, level.cls.number, error);
    if (error || !format.hasRecord() || !format.selectMethodByIds(own ? ownLine : line, number, 0, nullptr))
        return false;
    if (!skipEmpty)
        return true;
    const unsigned char* code = nullptr;
    int32_t length = 0;
    format.getCodeBytes(code, length);
    return length > 1;
}

void EXECinstanceGoing(appinst& instance)
{
    // Calls run on the level whose class defines their method: every level's calls go.
    for (instlevel* level = &instance; level; level = level->next.get())
        CTXforgetInstance(level, false);
}

uint32_t EXECinstanceSerial(void* instance)
{
    uint32_t tag = 0, serial = 0;
    return instance && REGlookup(instance, tag, serial) && tag == INSTtag ? serial : 0;
}

bool EXECinstanceIsLive(void* instance, uint32_t serial) { return levelOf(instance, serial) != nullptr; }

THRVclassRef EXECinstanceClass(void* instance)
{
    instlevel* level = levelOf(instance);
    return level ? THRVclassRef{level->cls.library, level->cls.number} : THRVclassRef{};
}

int16_t EXECresolveMethodId(void* instance, const THRVclassRef& cls, int16_t id)
{
    if (instlevel* level = levelOf(instance)) {
        appinst* owner = level->instance;
        if (owner->hasClass() && !owner->hasLineMap)
            owner->buildLineMap(true);
        if (owner->lineMapEntry(id) < 0)
            return -1;
        instlevel* defining = nullptr;
        int line = 0;
        owner->resolveMethod(id, defining, line, false);
        return int16_t(line);
    }
    // Without an instance the method is found by its name in the class itself.
    auto* library = static_cast<tqappfile*>(cls.library);
    CLASSREF ref{library, cls.classNumber};
    if (!CLASSREF::exists(ref))
        return 0;
    int error = 0;
    APPFMT format(library, cls.classNumber, error);
    str255 name;
    if (error || (format.getLineName(id, name), name.isEmpty()))
        return 0;
    return int16_t(format.findLineByName(name, true, true));
}

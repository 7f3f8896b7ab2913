// The method commands that re-route a notation call: see instcommands.h.
#include "exec/instcommands.h"

#include "calc/valueref.h"
#include "core/thread.h"
#include "datafile/dmforwards.h"
#include "exec/assigncommands.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "library/instance.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "values/fldval.h"

namespace {

constexpr int idBuiltIn = 26;
constexpr int32_t internalBase = 100000;

bool startedByNotation(const methodcall& call)
{
    const notationparams* p = call.parameterSource();
    return p && (p->targetItem || p->targetName || p->targetMethod);
}

// The instance (not the level) a call runs on.
appinst* ownerOf(const methodcall* call)
{
    void* level = call ? call->getInstance() : nullptr;
    return level && INSTisValid(level, 0) ? static_cast<instlevel*>(level)->instance : nullptr;
}

// The notation call that started the running method, as the commands use it.
struct notationCall {
    methodcall* frame = nullptr;
    notationitem* item = nullptr;  // live, not owned
    int m1 = 0;
    int m2 = 0;
    const fldval* name = nullptr;
    const notationparams* params = nullptr;
};

bool findCall(RECREF& ctx, qcontext& context, notationCall& out)
{
    methodcall* frame = INSTCMDnotationFrame(context);
    if (!frame)
        return false;
    methodcall* running = EXECcallOf(ctx);
    if (running && ownerOf(running) != ownerOf(frame))
        return false;
    const notationparams* p = frame->parameterSource();
    out.frame = frame;
    out.params = p;
    out.item = p->targetItem && NOTisItem(p->targetItem) ? p->targetItem : nullptr;
    out.m1 = p->targetMethod;
    out.m2 = p->targetExtra;
    out.name = p->targetName;
    if (!out.m1 && out.name) {
        // A call by a name that is a notation name is the call of its id.
        fldvalbuf name;
        name.assign(*out.name);
        out.m1 = NOTidOfName(name);
    }
    return true;
}

// The call's ids as plain children under base (which the chain then owns).
notationitem* chainOf(notationitem* base, int first, int m1, int m2)
{
    notationitem* at = base;
    if (first)
        at = NOTnewPlainItem(int16_t(first), at);
    at = NOTnewPlainItem(int16_t(m1), at);
    if (m2)
        at = NOTnewPlainItem(int16_t(m2), at);
    return at;
}

int evaluateChain(notationitem* chain, RECREF& ctx, const notationCall& call, fldval& result)
{
    const void* data = call.params ? call.params->data : nullptr;
    const int32_t count = call.params ? call.params->countField : NOTnoParams;
    // The call's parameters are read where the call was written, not in the running method.
    const RECREF& caller = call.params && call.params->context ? *call.params->context : ctx;
    int status = NOTgetChainValue(chain, caller, 127, 255, data, count, result, false);
    delete chain;
    return status;
}

// The end of every command: a pending error, or the result stored where it goes.
int finish(seqnrec& line, RECREF& ctx, qcontext& context, fldval& result)
{
    if (int32_t pending = context.pending()) {
        context.clearPending();
        return pending > internalBase ? pending - internalBase : EXECgoOn;
    }
    FVALREF target;
    line.readRefA(ctx, target);
    if (!target.isNull())
        DMputFieldVal(target, result);
    if (methodcall* running = EXECcallOf(ctx))
        ASSIGNsetReturnValue(*running, result);
    context.record.success = 1;
    return EXECgoOn;
}

// 357: the call's ids under id 26 of its item (a superclass level's item: the instance's).
int runBuiltIn(seqnrec& line, RECREF& ctx, qcontext& context)
{
    notationCall call;
    if (!findCall(ctx, context, call) || !call.m1 || !call.item)
        return EXECgoOn;
    instlevel* level = INSTgetFromObject(call.item);
    notationitem* base =
        level && !level->isInstance() ? INSTnewItemRef(level->instance, nullptr, 0) : call.item->clone();
    if (!base)
        return EXECgoOn;
    fldval result;
    evaluateChain(chainOf(base, idBuiltIn, call.m1, call.m2), ctx, call, result);
    return finish(line, ctx, context, result);
}

// The item the command's calculation names: a variable or item it names (asked for as an item
// reference), else the item its value holds. Owned by the caller; null when none. (The line's
// reference is its Returns field, never the target.)
notationitem* targetOf(seqnrec& line, RECREF& ctx)
{
    int kind = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return nullptr;
    // A calculation that is one reference (a variable, a notation path) names its item.
    FVALREF ref;
    int32_t used = length;
    if (ref.readTokens(ctx, data, 0, used) && used == length && !ref.isNull()) {
        bool owned = false;
        if (notationitem* item = ref.getOrMakeItem(owned))
            return owned ? item : item->clone();
    }
    fldval value;
    if (line.evalParam(0, ctx, value) || value.type() != fftItemRef)
        return nullptr;
    notationitem* held = value.getItemRef(false, true);
    return held && NOTisItem(held) ? held->clone() : nullptr;
}

// 358: the call's ids (or its method name) under the target.
int sendToObject(seqnrec& line, RECREF& ctx, qcontext& context)
{
    notationCall call;
    if (!findCall(ctx, context, call))
        return EXECgoOn;
    notationitem* target = targetOf(line, ctx);

    fldval result;
    if (!target)
        return finish(line, ctx, context, result);
    notationitem* chain = nullptr;
    if (call.m1) {
        if (notationitem* child = target->createChild(ctx, int16_t(call.m1), false))
            chain = call.m2 ? NOTnewPlainItem(int16_t(call.m2), child) : child;
    }
    if (!chain) {
        // By name: the target must stand for an object, which gets a member-name item.
        fldvalbuf name;
        if (call.name)
            name.assign(*call.name);
        else if (call.m1) {
            str255 text;
            NOTgetItemName(call.m1, text);
            name.setChar(text, 0);
        }
        if (name.isEmpty() || !target->getObjectRef(nullptr, nullptr, false)) {
            delete target;
            return finish(line, ctx, context, result);
        }
        auto* named = new membernameitem(name);
        named->setParent(target, false);
        chain = call.m2 ? NOTnewPlainItem(int16_t(call.m2), named) : named;
    }
    evaluateChain(chain, ctx, call, result);
    return finish(line, ctx, context, result);
}

// 472: the running method's definition in the superclass of the level that runs it.
int runInherited(seqnrec& line, RECREF& ctx, qcontext& context)
{
    notationCall call;
    if (!findCall(ctx, context, call))
        return EXECgoOn;
    methodcall* running = EXECcallOf(ctx);
    void* levelPointer = running ? running->getInstance() : nullptr;
    auto* level = levelPointer && INSTisValid(levelPointer, 0) ? static_cast<instlevel*>(levelPointer) : nullptr;
    instlevel* super = level ? level->next.get() : nullptr;
    if (!super)
        return EXECgoOn;
    notationitem* item = call.item && call.item->kind() == 62 ? call.item : INSTnewItemRef(super, nullptr, 0);
    const bool temporary = item != call.item;
    // The call's parameters are read where the call was written, not in the running method.
    const RECREF* caller = call.params && call.params->context ? call.params->context : &ctx;
    notationparams params(item, caller, call.params ? call.params->data : nullptr,
                          call.params ? call.params->countField : NOTnoParams);
    params.targetItem = item;
    params.targetMethod = int16_t(call.m1);
    params.targetExtra = int16_t(call.m2);
    params.targetName = call.params ? call.params->targetName : nullptr;
    str255 name;
    if (call.name) {
        fldvalbuf held;
        held.assign(*call.name);
        held.getChar(name);
    } else if (call.m1 > 0 && call.m1 < 60) {
        // A class's own method named like a notation name below 60 ($count, $add) is called
        // by that name: no method is found by such a number.
        NOTgetItemName(call.m1, name);
    }
    fldval result;
    INSTcall inherited;
    inherited.item = item;
    inherited.line = running->requestedId;
    inherited.name = name.length() ? &name : nullptr;
    inherited.number = call.m1;
    inherited.m2 = call.m2;
    inherited.notation = &params;
    inherited.variables = super->variables;
    inherited.count = params.count();
    inherited.result = &result;
    super->callMethodDirect(inherited);
    // Nothing keeps the item: a temporary one goes either way.
    if (temporary)
        delete item;
    return finish(line, ctx, context, result);
}

}  // namespace

methodcall* INSTCMDnotationFrame(qcontext& context)
{
    qlockGuard guard;
    for (qevent* e = context.head(); e; e = e->next)
        if (e->kind == EVTkindMethodCall) {
            auto* call = static_cast<methodcall*>(e);
            if (call->running && startedByNotation(*call))
                return call;
        }
    return nullptr;
}

void INSTCMDcontribute()
{
    CMDsetHandler(INSTCMDbuiltIn, runBuiltIn);
    CMDsetHandler(INSTCMDsend, sendToObject);
    CMDsetHandler(INSTCMDinherited, runInherited);
}

// The call record: see compproto.h.
#include "external/compproto.h"

#include "external/callbacks.h"
#include "external/compstore.h"
#include "values/fldval.h"

// Overwrites the whole record without freeing an older chain, so a record that still holds entries
// must go through ECIfree first. With a null lib the library id is 0, and ECIfree later has no
// library to send eECOmessFreeParams to.
void ECIinit(EXTCompInfo& info, extcomplib* lib, RECREF* context, RECREF* secondContext, int32_t componentId)
{
    info = EXTCompInfo{};
    info.libraryId = lib ? lib->libraryId : 0;
    info.componentId = componentId;
    info.params = nullptr;
    info.hostLibrary = lib;
    CALLBACKfillRecord(info);
    info.context = context;
    info.secondContext = secondContext;
}

void ECIinitParam(EXTParamInfo& param)
{
    param = EXTParamInfo{};
    param.number = ECOparamNoNumber;
}

// Appends at the tail, so the chain keeps the order of the calls; ECIfindParam returns the
// earliest of several equal numbers. The number is cut to one byte, so 257 is stored as 1. extra2
// is kept only together with a non-null extra1.
EXTParamInfo* ECIaddParam(EXTCompInfo& info, RECREF*, int number, fldval* value, void* extra1, void* extra2)
{
    auto* p = new EXTParamInfo;
    ECIinitParam(*p);
    p->number = static_cast<uint8_t>(number);
    p->value = value;
    p->typeWord = value ? value->type() : 0;
    if (extra1) {
        p->flags |= ECOparamHasExtras;
        p->extra1 = extra1;
        p->extra2 = extra2;
    }
    EXTParamInfo** at = &info.params;
    while (*at)
        at = &(*at)->next;
    *at = p;
    return p;
}

EXTParamInfo* ECIfindParam(EXTCompInfo& info, int n)
{
    for (EXTParamInfo* p = info.params; p; p = p->next)
        if (p->number == static_cast<uint8_t>(n))
            return p;
    return nullptr;
}

bool ECIcopyParam(EXTCompInfo& info, int n, fldval& target)
{
    EXTParamInfo* p = ECIfindParam(info, n);
    if (!p || !p->value)
        return false;
    // The target keeps its type: the value is converted to it (a target of no type takes the value's).
    int32_t type = target.type();
    int subtype = target.subtype();
    // The wanted type was read above because assign may replace it. The own copy is made while the
    // entry's value still exists, since ECIfree deletes it.
    target.assign(*static_cast<fldval*>(p->value));
    target.makeOwnCopy();
    if (type != EXTnoValueType && type != target.type())
        target.conv(type, subtype);
    return true;
}

fldval* ECIreturnedValue(EXTCompInfo& info)
{
    EXTParamInfo* p = ECIfindParam(info, ECOparamReturned);
    if (!p)
        p = info.params;
    return p ? static_cast<fldval*>(p->value) : nullptr;
}

void ECIfree(EXTCompInfo& info)
{
    // The flag on the first entry speaks for the whole chain: a foreign chain is left untouched,
    // values included.
    if (!info.params || (info.params->flags & ECOparamForeignChain))
        return;
    EXTParamInfo** at = &info.params;
    while (EXTParamInfo* p = *at) {
        if (auto* v = static_cast<fldval*>(p->value)) {
            v->freeData();
            delete v;
            p->value = nullptr;
        }
        // The value is gone by now, but the entry stays linked so that the message below can hand
        // it back.
        if (p->flags & ECOparamComponentOwned) {
            at = &p->next;
            continue;
        }
        *at = p->next;
        delete p;
    }
    if (info.params) {
        // The component owns what is left; after this message the chain is its own.
        if (auto* lib = static_cast<extcomplib*>(info.hostLibrary))
            EXTCOMPsendMessage(*lib, 0, eECOmessFreeParams, 0, 0, info);
        info.params = nullptr;
    }
}

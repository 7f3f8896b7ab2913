// Path resolution and the chain value entries: see resolve.h.
#include "notation/resolve.h"

#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "notation/tokenreader.h"
#include "notation/tokenwriter.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Per thread: items belong to the thread that builds them.
// A root is held with its serial, so an item freed meanwhile is never taken for it.
struct heldRoot {
    notationitem* item = nullptr;
    uint32_t serial = 0;
    notationitem* live() const { return NOTisLiveItem(item, serial) ? item : nullptr; }
    notationitem* set(notationitem* it)
    {
        notationitem* old = item;
        item = it;
        serial = it && NOTisItem(it) ? it->serial() : 0;
        return old;
    }
};
// The step of the line the running method runs.
constexpr int idCurrentLine = 61;

thread_local heldRoot callRoot;
thread_local heldRoot memberRoot;
thread_local bool namesIteration = false;
thread_local bool pathText = false;

// The error text of a failed step and the text of its number go into text 25207 after the path.
void reportFailure(notationitem* item, const RECREF& ctx, int error, const strxxx& stepText)
{
    str255 message;
    RESloadStringConv(NOTerrPathFailed, message, STRtagInternal);
    fldvalbuf path;
    item->fullPath(ctx, path, true, false, true);
    str255 pathText;
    path.getChar(pathText);
    str255 errorText;
    ERRgetText(error, nullptr, errorText);
    errorText.convertCharset(STRtagInternal);
    message.markersToNul();
    message.insertstrNul(pathText);
    message.insertstrNul(stepText);
    message.insertstrNul(errorText);
    NOTreportFailure("NOTRES", __LINE__, NOTerrPathFailed, message, ctx);
}

}  // namespace

void NOTreportFailure(const char* tag, int line, int number, const strxxx& message, const RECREF& ctx)
{
    if (ctx.methodCall) {
        RTsetErrCode(number < 100000 ? number + 100000 : number, &message);
        return;
    }
    ERRreport(tag, line, false, number, &message);
}

notationitem* NOTsetCallRoot(notationitem* item) { return callRoot.set(item); }
notationitem* NOTcallRoot() { return callRoot.live(); }
notationitem* NOTsetMemberRoot(notationitem* item) { return memberRoot.set(item); }
notationitem* NOTmemberRoot() { return memberRoot.live(); }
bool NOTnamesIteration() { return namesIteration; }
bool NOTsetNamesIteration(bool on)
{
    bool old = namesIteration;
    namesIteration = on;
    return old;
}
bool NOTpathText() { return pathText; }
bool NOTsetPathText(bool on)
{
    bool old = pathText;
    pathText = on;
    return old;
}

// ---- the walk ---------------------------------------------------------------------------------------

bool notationitem::resolveChain(const RECREF& ctx, notationitem*& result, int& error, strxxx& errorText)
{
    error = 0;
    errorText.set("", STRtagInternal);
    notationitem* step = top();
    notationitem* soFar = nullptr;
    while (step) {
        notationitem* answer = step->resolveNext(ctx, soFar, error, errorText);
        if (!answer) {
            // A step may have deleted the result so far itself; the registry knows.
            if (soFar && NOTisItem(soFar))
                delete soFar;
            soFar = nullptr;
            break;
        }
        soFar = answer;
        if (step == this)
            break;
        step = childOf(step);
    }
    if (soFar) {
        result = soFar;
        return true;
    }
    result = NOTnewPlainItem(0);
    return false;
}

notationitem* notationitem::resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    return baseResolveNext(ctx, soFar, error, errorText);
}

notationitem* notationitem::baseResolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    int id = id_;
    if ((id == 13 || id == 57) && !soFar) {
        notationitem* root = id == 13 ? callRoot.live() : memberRoot.live();
        notationitem* copy = root ? root->clone() : nullptr;
        return copy ? copy : NOTnewPlainItem(0);
    }
    if (kind_ == 0 && NOTisContextStepId(id)) {
        const NOTservices& s = NOTserviceTable();
        notationitem* previous = soFar;
        notationitem* item = nullptr;
        if (id == idCurrentLine)
            item = s.newMethodLineItem ? s.newMethodLineItem(ctx) : nullptr;
        else if ((id == NOTidSession || id == NOTidStatement) && previous && s.tableObjectItem)
            item = s.tableObjectItem(id, previous);
        if (!item && id != idCurrentLine && s.stepItem)
            item = s.stepItem(id, ctx, previous, namesIteration);
        if (!item)
            item = NOTnewPlainItem(0);
        // The step replaces the result: unless the layer took it over, the result so far goes.
        if (previous && NOTisItem(previous))
            delete previous;
        soFar = nullptr;
        return item;
    }
    if (id == 0 || !soFar) {
        notationitem* copy = duplicate(nullptr);
        if (!copy)
            ERRoutOfMemory("NOTRES", __LINE__);
        if (soFar) {
            copy->setParent(soFar, true);
            soFar = nullptr;
        }
        return copy;
    }
    notationitem* child = soFar->createChild(ctx, int16_t(id), true);
    if (!child) {
        error = NOTerrNotChild;
        NOTgetItemName(id, errorText);
        return nullptr;
    }
    soFar = nullptr;
    return child;
}

bool NOTresolveChain(notationitem* item, const RECREF& ctx, notationitem*& result, bool report)
{
    int error = 0;
    str255 text;
    bool ok = item->resolveChain(ctx, result, error, text);
    if (!ok && report && error > 99)
        reportFailure(item, ctx, error, text);
    return ok;
}

bool NOTpathReadsOnlyContext(const uint8_t* s, int32_t position, int32_t end)
{
    if (!s || position < 0 || end - position < 3 || s[position] != NOTgroupHead)
        return false;
    const int count = s[position + 2];
    int32_t p = position + 3;
    bool instance = false;  // the $cinst step was read
    int members = 0;
    for (int i = 0; i < count; ++i) {
        int kind = 0;
        bool implicit = false, byValue = false;
        int32_t offset = 0, length = 0;
        if (p >= end || !NOTreadToken(s, p, end, kind, implicit, byValue, offset, length))
            return false;
        if (instance) {
            if (kind != NOTtokenMemberName && kind != NOTtokenCall)
                return false;
            ++members;
            continue;
        }
        const uint8_t* data = s + offset;
        const uint32_t id = kind != NOTtokenId ? 0
                            : length == 1      ? data[0]
                            : length == 2      ? BYTEgetShortBE(data)
                            : length == 4      ? BYTEgetLongBE(data)
                                               : 0;
        // The root may come first; then the instance.
        if (id == uint32_t(NOTidCInst))
            instance = true;
        else if (i > 0 || id != uint32_t(NOTidRoot))
            return false;
    }
    return instance && members > 0;
}

// ---- the chain value entries ----------------------------------------------------------------------------

int NOTgetChainValue(notationitem* item, const RECREF& ctx, int32_t valueType, int valueSubtype, const void* parameters,
                     int32_t count, fldval& result, bool withObjectNames)
{
    int status = 0;
    if (item->isChainValid(false))
        status = item->invoke(0, 0, 0, ctx, valueType, valueSubtype, parameters, count, result, withObjectNames);
    else {
        notationitem* resolved = nullptr;
        if (NOTresolveChain(item, ctx, resolved, true)) {
            if (resolved->kind() == NOTkindValue) {
                static_cast<valueitem*>(resolved)->getValue(result, false);
                status = 1;
            } else
                status =
                    resolved->invoke(0, 0, 0, ctx, valueType, valueSubtype, parameters, count, result, withObjectNames);
        } else
            result.setEmptyChar(0);
        delete resolved;
    }
    if (valueType != 127)
        result.conv(valueType, valueSubtype);
    return status;
}

int NOTassignChainValue(notationitem* item, const RECREF& ctx, fldval& value, bool withObjectNames)
{
    fldval* one[1] = {&value};
    fldvalbuf scratch;
    if (item->isChainValid(false))
        return item->invoke(9, 0, 0, ctx, 127, 255, one, -1, scratch, withObjectNames);
    notationitem* resolved = nullptr;
    int status = 0;
    if (NOTresolveChain(item, ctx, resolved, true))
        status = resolved->invoke(9, 0, 0, ctx, 127, 255, one, -1, scratch, withObjectNames);
    delete resolved;
    return status;
}

int NOTgetChainFieldType(notationitem* item, const RECREF& ctx, fftdesc& type, bool withObjectNames)
{
    type.type = 21;
    type.subtype = 0;
    type.length = 0;
    notationitem* resolved = nullptr;
    notationitem* target = item;
    if (!item->isChainValid(false)) {
        if (NOTresolveChain(item, ctx, resolved, false))
            target = resolved;
        else {
            delete resolved;
            resolved = nullptr;
        }
    }
    int status = 1;
    for (int property = 4; property <= 6; ++property) {
        fldvalbuf answer;
        status = target->invoke(property, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, answer, withObjectNames);
        NOTsetFieldTypePart(property, answer, type);
    }
    delete resolved;
    return status;
}

void NOTrebindVariables(notationitem* chain, const RECREF& newContext)
{
    for (notationitem* it = chain; it; it = it->parent())
        it->rebindVariable(newContext);
}

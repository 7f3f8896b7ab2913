// Path resolution and the chain value entries: see resolve.h.
#include "notation/resolve.h"

#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "notation/errnums.h"
#include "notation/item.h"
#include "notation/instanceitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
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

// A $inst step with steps after it: they are the instance's, as they would be after $cinst, so
// the instance the item before it belongs to follows it. Other steps stay as they are.
notationitem* instanceOfStep(const RECREF& ctx, notationitem* step)
{
    if (step->kind() != 0 || step->id() != NOTidInst || !step->parent())
        return step;
    notationparams params(step, &ctx, nullptr, NOTnoParams);
    fldvalbuf ref;
    if (!step->parent()->callMethod(NOTidInst, 0, 0, params, ref) || ref.type() != fftItemRef)
        return step;
    notationitem* instance = ref.getItemRef(true, true);
    if (!instance)
        return step;
    if (!instance->getObjectRef(nullptr, nullptr, false)) {
        delete instance;
        return step;
    }
    // The instance's own steps hang below $inst, unwritten, so its path reads as it was written.
    for (notationitem* it = instance; it; it = it->parent())
        it->setImplicit(true);
    instance->top()->setParent(step, false);
    return instance;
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
        soFar = instanceOfStep(ctx, soFar);
        step = childOf(step);
    }
    if (soFar) {
        result = soFar;
        return true;
    }
    result = NOTnewPlainItem(0);
    return false;
}

namespace {

// A copy of the item that a property step gives (its value an item reference), or null.
notationitem* givenItem(notationitem* step, const RECREF& ctx)
{
    fldvalbuf value;
    // Type 127 with subtype 255 asks for the value as it is.
    if (!step->invoke(0, 0, 0, ctx, 127, 255, nullptr, NOTnoParams, value, false) || value.type() != fftItemRef)
        return nullptr;
    notationitem* it = value.getItemRef(false, true);
    return it && NOTisItem(it) ? it->clone() : nullptr;
}

}  // namespace

notationitem* notationitem::resolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    return baseResolveNext(ctx, soFar, error, errorText);
}

notationitem* notationitem::baseResolveNext(const RECREF& ctx, notationitem*& soFar, int& error, strxxx& errorText)
{
    int id = id_;
    if ((id == NOTidCObj || id == NOTidCMember) && !soFar) {
        notationitem* root = id == NOTidCObj ? callRoot.live() : memberRoot.live();
        notationitem* copy = root ? root->clone() : nullptr;
        return copy ? copy : NOTnewPlainItem(0);
    }
    // A step that names something of the running method replaces the result so far, except on an
    // object whose class has a method of that id: the object's own method is what it names.
    if (kind_ == 0 && NOTisContextStepId(id) && !(soFar && INSTobjectOwnsMethodId(soFar, id))) {
        const NOTservices& s = NOTserviceTable();
        notationitem* previous = soFar;
        notationitem* item = nullptr;
        bool heldByTable = false;
        if (id == idCurrentLine)
            item = s.newMethodLineItem ? s.newMethodLineItem(ctx) : nullptr;
        else if ((id == NOTidSession || id == NOTidStatement) && previous && s.tableObjectItem)
            item = s.tableObjectItem(id, previous, &heldByTable);
        // A table list without the object: the step is the list's property, which takes one.
        if (!item && heldByTable) {
            notationitem* child = previous->createChild(ctx, int16_t(id), false);
            if (child) {
                soFar = nullptr;
                return child;
            }
        }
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
    if (kind_ == 0 && id == NOTidRoot) {
        // A stored step of the root below the root: the walk starts at the root again.
        if (soFar && NOTisItem(soFar))
            delete soFar;
        soFar = nullptr;
        return NOTnewItem();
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
    // Below a group, class, library or window property ($class.$lib.$fields) the name is a child of
    // the item the property gives.
    if (!child && soFar->kind() == 0 && NOTasksReferredItem(soFar->id(), id))
        if (notationitem* given = givenItem(soFar, ctx)) {
            if (NOTisItem(soFar))
                delete soFar;
            soFar = given;
            child = soFar->createChild(ctx, int16_t(id), true);
        }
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

namespace {

// The value of the item a chain resolved to.
int resolvedValue(notationitem* resolved, const RECREF& ctx, int32_t valueType, int valueSubtype,
                  const void* parameters, int32_t count, fldval& result, bool withObjectNames)
{
    // The resolved item goes right after: what it owns moves into the result.
    if (resolved->kind() == NOTkindValue) {
        static_cast<valueitem*>(resolved)->giveValue(result);
        return 1;
    }
    return resolved->invoke(0, 0, 0, ctx, valueType, valueSubtype, parameters, count, result, withObjectNames);
}

}  // namespace

// An answer may refer to an item of the resolved chain without owning it (an item's value is
// often the item itself): it gets a copy of its own before the chain goes.
void NOTownReferredItem(fldval& result)
{
    if (result.storage() != fvsItem || result.owns())
        return;
    notationitem* held = result.getItemRef(false, false);
    notationitem* copy = NOTisItem(held) ? held->clone() : nullptr;
    if (copy)
        result.setItemRef(copy, true);
    else
        NOTsetEmptyRef(result);
}

int NOTgetChainValue(notationitem* item, const RECREF& ctx, int32_t valueType, int valueSubtype, const void* parameters,
                     int32_t count, fldval& result, bool withObjectNames)
{
    int status = 0;
    if (item->isChainValid(false))
        status = item->invoke(0, 0, 0, ctx, valueType, valueSubtype, parameters, count, result, withObjectNames);
    else {
        notationitem* resolved = nullptr;
        if (!NOTresolveChain(item, ctx, resolved, true))
            result.setEmptyChar(0);
        else if (item->kind() == NOTkindCall && resolved->isEmptyPlain()) {
            // A method that answers no item ($next after the last member) answers an empty
            // reference: read as the value of nothing it would be an empty text, which a Returns
            // field that is an item reference would write through to what it names.
            NOTsetEmptyRef(result);
            status = 1;
        } else if (item->kind() == NOTkindCall && resolved->kind() == NOTkindPlain && resolved->id() != 0) {
            // A method that answers a notation name (a member of a group of names) answers a
            // reference to it: reading the name's value instead would lose what was asked for.
            result.setItemRef(resolved, true);
            resolved = nullptr;
            status = 1;
        } else {
            status = resolvedValue(resolved, ctx, valueType, valueSubtype, parameters, count, result, withObjectNames);
            NOTownReferredItem(result);
        }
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

notationitem* NOTresolveCallOwner(notationitem* chain, const RECREF& ctx)
{
    if (!chain || !NOTisItem(chain) || chain->kind() != NOTkindCall)
        return nullptr;
    notationitem* owner = chain->parent();
    if (!owner || !ctx.instance)
        return nullptr;
    // A call before the last one runs on every walk: such a chain has no owner to keep.
    for (notationitem* it = owner; it; it = it->parent())
        if (it->kind() == NOTkindCall)
            return nullptr;
    notationitem* resolved = nullptr;
    int error = 0;
    str255 text;
    if (!owner->resolveChain(ctx, resolved, error, text)) {
        delete resolved;
        return nullptr;
    }
    // Only the running instance's members: nothing else was asked or reported on the way.
    bool members = true;
    notationitem* top = resolved;
    for (; top->parent(); top = top->parent())
        members = members && top->kind() == NOTkindMemberName;
    if (!members || resolved == top || top->kind() != NOTkindInstance || !INSTgetFromObject(top)) {
        delete resolved;
        return nullptr;
    }
    return resolved;
}

bool NOTcallOwnerValue(notationitem* owner, notationitem* chain, const RECREF& ctx, fldval& out)
{
    if (!owner || !chain || !NOTisItem(owner) || !NOTisItem(chain) || chain->kind() != NOTkindCall)
        return false;
    fldvalbuf answer;
    static_cast<callitem*>(chain)->callOn(owner, ctx, answer);
    // What the walk makes of the answer, and the value of that: a value item's copy of it, or
    // what the item the answer refers to answers.
    if (answer.type() != fftItemRef) {
        out.assign(answer);
        out.makeOwnCopy();
        return true;
    }
    notationitem* next = callitem::stepOfAnswer(answer);
    resolvedValue(next, ctx, 127, 255, nullptr, NOTnoParams, out, false);
    delete next;
    return true;
}

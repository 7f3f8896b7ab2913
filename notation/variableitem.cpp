// Variable items: see variableitem.h.
#include "notation/variableitem.h"

#include "calc/constants.h"
#include "calc/fieldref.h"
#include "calc/services.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/registry.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/dispatch.h"
#include "notation/libraryitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/tokenwriter.h"
#include "notation/vargroups.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int errNoRecordBuffer = 1232;
constexpr int errUnknownVariable = 25176;
constexpr int maxReferenceSteps = 20;

bool isFileKind(int32_t kind) { return (kind >= 1 && kind <= 99) || (kind >= 256 && kind <= 0x3FFFEFFF); }

void setThreadError(int error)
{
    if (qthreadrec* r = THRVrecord())
        r->errorCode = error;
}

}  // namespace

CLASSREF NOTvariableClass(const RECREF& ctx, int32_t kind)
{
    CLASSREF out;
    tqappfile* library = NOTopenLibrary(ctx.owner);
    if (!library)
        return out;
    if (isFileKind(kind)) {
        CLASSREF::resolveLinked(library, kind, out);
        return out;
    }
    void* owner = nullptr;
    int32_t number = 0;
    ctx.getClass(owner, number);
    if (tqappfile* lib = NOTopenLibrary(owner); lib && number)
        out = CLASSREF{lib, number};
    return out;
}

namespace {

// Whether every object the context names is still there: the owner a token of the data manager or
// an open library (with anyLibrary, any library still in memory, as one being built), a live
// instance, a running method.
bool contextLive(const RECREF& ctx, int32_t kind, bool anyLibrary)
{
    if (ctx.owner) {
        dmresolver* dm = DMmanager();
        bool token = dm && dm->isToken(ctx.owner);
        if (!token && !(anyLibrary ? libfile::isRegistered(ctx.owner) : APPlibIsOpen(ctx.owner)))
            return false;
    }
    if (ctx.instance && !REGisLive(ctx.instance, INSTtag))
        return false;
    if (kind == REFkindLocal && ctx.methodCall) {
        const REFservices& s = REFserviceTable();
        if (s.methodCallContext && !s.methodCallContext(ctx.methodCall))
            return false;
    }
    return true;
}

}  // namespace

bool NOTvariableContextUsable(const RECREF& ctx, int32_t kind)
{
    if (kind == REFkindHash || REFisColumnKind(kind) || kind == REFkindConstant || kind == REFkindParameter)
        return true;
    if ((kind == REFkindTaskVar || kind == REFkindInstanceVar || kind == REFkindRow) && !ctx.instance)
        return false;
    return contextLive(ctx, kind, false);
}

int NOTvariableGroupId(int32_t kind)
{
    switch (kind) {
    case REFkindHash: return 72;
    case REFkindParameter: return 87;
    case REFkindRow: return 158;
    case REFkindClassVar: return 156;
    case REFkindTaskVar: return 106;
    case REFkindInstanceVar: return 146;
    case REFkindLocal: return 491;
    case REFkindConstant: return 71;
    default: return 149;
    }
}

notationitem* NOTvariableGroup(const RECREF& ctx, int32_t kind)
{
    int groupId = NOTvariableGroupId(kind);
    notationitem* above = nullptr;
    const NOTservices& s = NOTserviceTable();
    switch (kind) {
    case REFkindHash:
    case REFkindParameter:
    case REFkindConstant: above = NOTnewItem(); break;
    case REFkindRow:
    case REFkindTaskVar:
    case REFkindInstanceVar:
        if (ctx.instance && REGisLive(ctx.instance, INSTtag) && s.newInstanceItem)
            above = s.newInstanceItem(ctx.instance);
        break;
    case REFkindLocal:
        if (ctx.methodCall && s.newMethodLineItem)
            above = s.newMethodLineItem(ctx);
        break;
    default: {
        CLASSREF cls = NOTvariableClass(ctx, kind);
        if (CLASSREF::exists(cls)) {
            int classKind = kind == REFkindClassVar ? cls.library->getClassKind(cls.number) : 1;
            above = APPFMTnewClassItem(ctx, cls.library, cls.number, classKind, nullptr, 0);
        }
        break;
    }
    }
    if (!above)
        return NOTnewItem();
    notationitem* group = NOTnewPlainItem(int16_t(groupId), above);
    group->setImplicit(true);
    return group;
}

notationitem* NOTnewVariableItem(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent, int16_t id)
{
    if (!parent)
        parent = NOTvariableGroup(ctx, kind);
    return new variableitem(ctx, kind, number, parent, id);
}

void NOTvarItemToRef(notationitem* item, FVALREF& ref, bool follow)
{
    ref.releaseItem();
    ref.kind = 0;
    ref.number = 0;
    if (!item || item->kind() != NOTkindVariable)
        return;
    auto* v = static_cast<variableitem*>(item);
    ref.context = v->context();
    ref.kind = v->variableKind();
    ref.number = v->number();
    if (!v->isUsable()) {
        ref.kind = 0;
        ref.number = 0;
        return;
    }
    if (follow) {
        FVALREF target;
        if (DMresolveFieldRef(ref.context.getTransaction(), ref, target, true))
            ref = target;
    }
}

bool NOTassignCurrentLine(const RECREF& ctx, int32_t kind, int16_t number, fldval& value)
{
    qlist* list = NOTcurrentLineList(ctx, kind, number);
    if (!list)
        return false;
    list->setCurRow(value.getLong());
    return true;
}

qlist* NOTcurrentLineList(const RECREF& ctx, int32_t kind, int16_t number)
{
    // The road of callMethod and fallback below for (current line, assign), without an item.
    if (!NOTvariableContextUsable(ctx, kind))
        return nullptr;
    dmtrans* t = ctx.getTransaction();
    FVALREF r(kind, number);
    r.context = ctx;
    FVALREF target;
    if (DMresolveFieldRef(t, r, target, true))
        r = target;
    fftdesc type;
    if (r.getItem() || !DMgetFieldRefName(t, r, type, nullptr) || (type.type != fftList && type.type != 36))
        return nullptr;
    fldval* place = nullptr;
    DMgetFieldValRef(r, place, true);
    if (!place)
        return nullptr;
    qlist* list = place->type() == fftList ? place->getList(false, false, false) : place->getList(false, true, false);
    return list && !list->getOwner() ? list : nullptr;
}

// ---- the item ----------------------------------------------------------------------------------

variableitem::variableitem(const RECREF& ctx, int32_t kind, int16_t number, notationitem* parent, int16_t id,
                           uint32_t* serialOut)
    : notationitem(NOTkindVariable, parent, id, NOTfullChildList(), serialOut), ctx_(ctx), kind_(kind), number_(number)
{}

bool variableitem::isUsable() const { return NOTvariableContextUsable(ctx_, kind_); }

notationitem* variableitem::duplicate(uint32_t* serialOut)
{
    auto* d = new variableitem(ctx_, kind_, number_, nullptr, id(), serialOut);
    d->column_ = column_;
    giveFlagsTo(*d);
    return d;
}

bool variableitem::isSameItem(const RECREF&, notationitem* other)
{
    if (!other || other->kind() != kind() || other->findDataFile() != findDataFile())
        return false;
    auto* o = static_cast<variableitem*>(other);
    FVALREF a(kind_, number_), b(o->kind_, o->number_);
    a.context = ctx_;
    b.context = o->ctx_;
    return a.equals(b, false);
}

bool variableitem::getVariableRef(bool checkContext, bool requireImplicitParents, bool rejectSpecial, RECREF& ctx,
                                  int32_t& kind, int16_t& number)
{
    kind = 0;
    number = 0;
    if (checkContext && !ctx_.sameScope(ctx, kind_))
        return false;
    if (number_ < 1)
        return false;
    if (rejectSpecial && (kind_ == REFkindTaskVar || ctx_.movedToParent))
        return false;
    if (findDataFile())
        return false;
    if (requireImplicitParents)
        for (notationitem* p = parent(); p; p = p->parent())
            if (!p->implicit())
                return false;
    ctx = ctx_;
    kind = kind_;
    number = number_;
    return true;
}

bool variableitem::getObjectRef(void** instance, CLASSREF* cls, bool flag)
{
    // Any name may follow a variable: what it holds decides what the name means.
    if (!instance)
        return true;
    *instance = nullptr;
    FVALREF r;
    NOTvarItemToRef(this, r, true);
    if (r.getItem()) {
        notationitem* bound = r.getItem();
        return NOTisItem(bound) && bound != this && bound->getObjectRef(instance, cls, flag);
    }
    if (flag)
        return false;
    if (objinst* object = r.kind ? heldObject(r) : nullptr) {
        *instance = object;
        if (cls)
            *cls = object->cls;
    } else if (void* table = r.kind ? heldTableInstance(r) : nullptr) {
        // A list or row defined from a table class answers the methods of that class.
        *instance = table;
        if (cls)
            *cls = static_cast<appinst*>(table)->cls;
    }
    return true;
}

void* variableitem::heldTableInstance(const FVALREF& target) const
{
    fftdesc type;
    if (!DMgetFieldRefName(ctx_.getTransaction(), target, type, nullptr) || type.type != fftList)
        return nullptr;
    fldval* place = nullptr;
    DMgetFieldValRef(target, place, false);
    qlist* list = place && place->type() == fftList ? place->getList(false, true, false) : nullptr;
    void* owner = list ? list->getOwner() : nullptr;
    return owner && INSTisValid(owner, 0) && static_cast<appinst*>(owner)->hasClass() ? owner : nullptr;
}

bool variableitem::followParameter(FVALREF& target) const
{
    // An event parameter holds its item reference as a value, not in a column: its members are
    // those of the item it refers to, as a local item reference's are.
    FVALREF own(kind_, number_);
    own.context = ctx_;
    fldvalbuf value;
    DMgetFieldVal(own, 0, 0, value);
    return value.type() == fftItemRef && FVALgetFieldRef(value, target, ctx_) && target.getItem();
}

objinst* variableitem::heldObject(const FVALREF& target) const
{
    fftdesc type;
    if (!DMgetFieldRefName(ctx_.getTransaction(), target, type, nullptr))
        return nullptr;
    if (type.type != fftObject && type.type != fftObjRef && type.type != fftItemRef)
        return nullptr;
    // A calculation evaluated for a row of a list (a total, a search, a sort) reads the object of
    // that row's cell, not the variable the column was defined from.
    if (fldval* cell = DMrowContextCell(ctx_.getTransaction(), target)) {
        objinst* object = cell->type() == fftObject || cell->type() == fftObjRef ? cell->getObjectInst() : nullptr;
        return object && INSTisValid(object, 0) ? object : nullptr;
    }
    // The value in place: an object variable makes its object on first use, and that object
    // must stay the variable's.
    fldval* place = nullptr;
    DMgetFieldValRef(target, place, false);
    if (!place)
        return nullptr;
    objinst* object = nullptr;
    if (place->type() == fftObjRef) {
        if (objref* ref = place->getObjRef(false))
            object = ref->instance();
    } else if (place->type() == fftObject) {
        object = place->getObjectInst();
    }
    if (!object || !INSTisValid(object, 0))
        return nullptr;
    auto* holder = static_cast<instlevel*>(target.context.getInstance());
    OBJbindToHolder(*object, target.kind, holder && INSTisValid(holder, 0) ? holder->instance : nullptr);
    return object;
}

bool variableitem::rebindVariable(const RECREF& newContext)
{
    if (kind_ != REFkindTaskVar && kind_ != REFkindInstanceVar)
        return false;
    ctx_ = newContext;
    return true;
}

bool variableitem::writeTokens(const RECREF& ctx, int32_t capacity, uint8_t* buffer, int32_t& used)
{
    // A task variable is stored by its name (the task that runs the line finds its own variable
    // of that name); a class being compiled has no task yet, so the name comes from the task
    // class's definitions.
    if (id() == 0 && kind_ == REFkindTaskVar && !ctx_.movedToParent) {
        bool owned = false;
        recdef* def = DMgetColumnDef(ctx_, kind_, -1, 0, owned);
        str255 name;
        if (def && number_ >= 1 && number_ <= RECDEFcolumnCount(def))
            RECDEFgetColumnName(*def, number_, name);
        if (owned)
            RECDEFdelete(def);
        if (!name.isEmpty()) {
            name.convertCharset(osText() ? STRtagOs : STRtagInternal);
            return putOwnToken(capacity, buffer, used, NOTtokenText, name.chars(), name.length());
        }
    }
    if (id() != 0 || kind_ == REFkindTaskVar || ctx_.movedToParent || (kind_ == REFkindParameter && number_ > 99))
        return notationitem::writeTokens(ctx, capacity, buffer, used);
    return NOTputIdToken(capacity, buffer, used, 3, uint16_t(number_), implicit(), byValue());
}

bool variableitem::checkUse(const RECREF&, strxxx& message)
{
    switch (kind_) {
    case 0:
    case REFkindParameter:
    case REFkindConstant:
    case REFkindInstanceVar:
    case REFkindLocal: return true;
    case REFkindHash: return number_ >= 1;
    default: {
        RESloadString(errUnknownVariable, message);
        str255 name;
        FVALREF r(kind_, number_);
        r.context = ctx_;
        fftdesc type;
        if (DMgetFieldRefName(ctx_.getTransaction(), r, type, &name))
            message.concat(name);
        return false;
    }
    }
}

notationitem* variableitem::findGroup(bool& made)
{
    made = false;
    int groupId = NOTvariableGroupId(kind_);
    if (notationitem* group = findAncestor(groupId, groupId))
        return group;
    made = true;
    return NOTvariableGroup(ctx_, kind_);
}

namespace {

// Whether the variable is declared an item reference (its type as read is that of what it holds).
bool declaredItemRefColumn(dmtrans* t, const FVALREF& r)
{
    dmtrans* use = t ? t : DMcurrentTrans();
    crb* buffer = nullptr;
    int column = 0;
    if (!use || !DMrefColumn(*use, r, buffer, column) || column < 1 || !buffer)
        return false;
    fftdesc raw;
    buffer->getColumnType(nullptr, column, raw, true);
    return raw.type == fftItemRef;
}

// Whether the variable is an item reference that holds no item.
bool emptyItemRef(dmtrans* t, const FVALREF& r)
{
    if (!declaredItemRefColumn(t, r))
        return false;
    fldvalbuf value;
    DMgetFieldVal(r, 0, 0, value);
    return value.type() != fftItemRef || !value.getItemRef(false, true);
}

}  // namespace

// What the properties of one call share.
struct variableitem::callState {
    FVALREF r;            // the variable, or what its reference designates (followed)
    dmtrans* t;
    bool usable;          // the variable's owner is still there
    bool followed;
    bool bound;           // r is bound to an item
};

int variableitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // A row answers for its id, or declines (0) and leaves the id to what the variable holds.
    static const NOTidRow<propertyFn> properties[] = {
        {NOTidValue, &variableitem::valueProperty},
        {NOTidName, &variableitem::nameProperty},
        {NOTidDesc, &variableitem::constantNameProperty},
        {NOTidType, &variableitem::typeProperty},
        {NOTidSubType, &variableitem::typeProperty},
        {NOTidLength, &variableitem::typeProperty},
        {NOTidParamCount, &variableitem::paramCountProperty},
        {NOTidAssign, &variableitem::assignProperty},
        {NOTidCanAssign, &variableitem::canAssignProperty},
        {NOTidRefCount, &variableitem::referenceProperty},
        {NOTidSelf, &variableitem::referenceProperty},
        {NOTidMethod, &variableitem::methodLineProperty},
        {NOTidDefinition, &variableitem::definitionProperty},
        {NOTidLib, &variableitem::libraryProperty},
        {NOTidGroup, &variableitem::groupProperty},
        {NOTidIdent, &variableitem::numberProperty},
        {NOTidBufferColumnFlag, &variableitem::bufferColumnProperty},
        {NOTidBufferColumnOp, &variableitem::bufferColumnProperty},
        {NOTidBufferColumnUpdateOp, &variableitem::bufferColumnProperty},
        {NOTidBufferColumnState, &variableitem::bufferColumnProperty},
        {NOTidBufferColumnTest, &variableitem::bufferColumnProperty},
        {NOTidReleaseObject, &variableitem::objectRefMethod},
        {NOTidCopyObject, &variableitem::objectRefMethod},
        {NOTidNamesObject, &variableitem::objectRefMethod},
    };
    callState call{FVALREF(kind_, number_), ctx_.getTransaction(), isUsable(), false, false};
    call.r.context = ctx_;
    if (call.usable && !params.request && !column_ && m1 != NOTidRefCount && m1 != NOTidSelf) {
        FVALREF target;
        if (DMresolveFieldRef(call.t, call.r, target, true)) {
            call.r = target;
            call.followed = true;
        } else if (kind_ == REFkindParameter && followParameter(target)) {
            call.r = target;
            call.followed = true;
        }
    }
    bool holdsList = false;
    objinst* object = nullptr;
    if (call.usable && m3 == 0 && m1 != NOTidValue && m1 != NOTidAssign) {
        fftdesc type;
        holdsList = DMgetFieldRefName(call.t, call.r, type, nullptr) && (type.type == fftList || type.type == 36);
        if (!holdsList && !call.r.getItem())
            object = heldObject(call.r);
    }
    call.bound = call.r.getItem() != nullptr;
    // A path that reads on below an item reference holding no item names nothing. (What a name
    // is, its type, parameters and assignability, stays the names' own to answer.)
    const bool readsOn = m3 == 0 && m2 != 0 && (m2 < NOTidType || m2 > NOTidAvailable);
    if (call.usable && !call.bound && !call.followed && readsOn && m1 != NOTidRefCount && m1 != NOTidSelf &&
        emptyItemRef(call.t, call.r)) {
        result.setEmptyChar(0);
        return 1;
    }
    // The aggregate methods are the running instance's (a report's totals of the value).
    if (auto* l = static_cast<instlevel*>(NOTcallContext(params).getInstance());
        m3 == 0 && m2 == 0 && call.usable && !call.bound && !holdsList && !object && l && l->instance &&
        (m1 == NOTidCount || (m1 >= NOTidTotal && m1 <= NOTidLargest)) && l->instance->fieldMethod(m1, call.r, 0, 0, result))
        return 1;
    if (m3 == 0)
        if (const NOTidRow<propertyFn>* row = NOTfindRow(properties, m1))
            if (int answered = (this->*row->handler)(call, m1, m2, params, result))
                return answered;
    return fallback(m1, m2, m3, params, result, call.r, call.followed, holdsList, object);
}

int variableitem::valueProperty(callState& call, int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue || params.count() != 0)
        return 0;
    if (call.usable) {
        DMgetFieldVal(call.r, 0, 0, result);
        if (params.resultType != 127)
            result.conv(params.resultType, params.resultSubtype);
    } else
        result.setEmptyChar(0);
    return 1;
}


int variableitem::nameProperty(callState& call, int, int m2, notationparams& params, fldval& result)
{
    // A method shown where it does not run (being compiled, or listed) still names its variables:
    // the names come from the definitions.
    bool designed = !call.usable && contextLive(ctx_, kind_, true);
    if ((!call.usable && !designed) || m2 != NOTidValue || id() != 0)
        return 0;
    // An item reference that was followed names what it refers to, as its other members do.
    if (call.followed && call.bound)
        return 0;
    str255 name;
    if (call.usable) {
        fftdesc type;
        DMgetFieldRefName(call.t, call.r, type, &name);
        // An item reference stands for the item it holds: holding none, it names nothing. (Its
        // text in a path, which it asks of itself, stays the variable's name.)
        if (!call.bound && params.item != this && emptyItemRef(call.t, call.r)) {
            result.setEmptyChar(0);
            return 1;
        }
    }
    // Constants have no column to name them; the resolver names every kind.
    const CALCresolver& resolver = CALCresolverOps();
    if (name.isEmpty() && resolver.getRefName)
        resolver.getRefName(call.r, false, true, name);
    result.setChar(name, 0);
    return 1;
}

int variableitem::constantNameProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (!call.usable || m2 != NOTidValue || kind_ != REFkindConstant)
        return 0;
    str255 name;
    CALCgetConstName(number_, name);
    result.setChar(name, 0);
    return 1;
}

int variableitem::typeProperty(callState& call, int m1, int m2, notationparams&, fldval& result)
{
    if (!call.usable || m2 != NOTidValue || call.bound)
        return 0;
    fftdesc type;
    str255 tableClass;
    if (!DMgetFieldRefName(call.t, call.r, type, nullptr, &tableClass))
        return 0;
    bool withClass = type.type == fftObject ||
                     ((type.type == fftList || type.type == 36) && (kind_ == REFkindClassVar || kind_ == REFkindTaskVar ||
                                                                    kind_ == REFkindInstanceVar || kind_ == REFkindLocal));
    if (withClass)
        NOTcolumnTypeConstant(m1, type, tableClass, result);
    else
        NOTtypeConstant(m1, type.type, type.subtype, type.length, result);
    return 1;
}

int variableitem::paramCountProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue || call.bound)
        return 0;
    result.setLong(2);
    return 1;
}

int variableitem::assignProperty(callState& call, int, int m2, notationparams& params, fldval& result)
{
    if (m2 != NOTidValue)
        return 0;
    bool ok = call.usable;
    if (ok) {
        fldvalbuf v;
        params.get(1, v);
        ok = DMassignFieldRef(call.t, call.r, v, 0) == 0;
    }
    NOTsetBool(result, ok);
    return 1;
}

int variableitem::canAssignProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (m2 != NOTidValue || call.bound)
        return 0;
    NOTsetBool(result, kind_ != REFkindConstant);
    return 1;
}

int variableitem::referenceProperty(callState& call, int m1, int m2, notationparams& params, fldval& result)
{
    return call.usable ? referenceWalk(m1, m2, params, result) : 0;
}

// The line of the running method that a local variable belongs to (lines are the method layer's).
int variableitem::methodLineProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    notationitem* line = call.usable && m2 == NOTidValue && kind_ == REFkindLocal && ctx_.methodCall &&
                                 s.newMethodLineItem
                             ? s.newMethodLineItem(ctx_)
                             : nullptr;
    if (!line)
        return 0;
    result.setItemRef(line, true);
    return 1;
}

int variableitem::definitionProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (!call.usable || m2 != NOTidValue || call.bound)
        return 0;
    result.setItemRef(NOTnewVarDefItem(ctx_, kind_, number_, 0, 0, nullptr, 0), true);
    return 1;
}

int variableitem::libraryProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (!call.usable || m2 != NOTidValue || call.bound)
        return 0;
    CLASSREF cls = NOTvariableClass(ctx_, kind_);
    if (CLASSREF::exists(cls))
        result.setItemRef(NOTnewLibraryItem(ctx_, cls.library, nullptr, 0), true);
    else
        NOTsetEmptyRef(result);
    return 1;
}

int variableitem::groupProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (m2 == NOTidAvailable) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 != NOTidValue || call.bound || call.followed)
        return 0;
    bool made = false;
    notationitem* group = findGroup(made);
    if (!group)
        NOTsetEmptyRef(result);
    else
        result.setItemRef(made ? group : group->clone(), true);
    return 1;
}

int variableitem::numberProperty(callState& call, int, int m2, notationparams&, fldval& result)
{
    if (call.bound || (m2 != NOTidValue && m2 != NOTidAvailable))
        return 0;
    if (m2 == NOTidAvailable)
        NOTsetBool(result, true);
    else if (call.usable && emptyItemRef(call.t, call.r))
        result.setLong(0);  // an item reference that holds no item numbers nothing, as a gone node
    else
        result.setLong(number_);
    return 1;
}

// The record buffer's column operations belong to the data file layer's items: without the buffer
// the operation fails with its run-time error.
int variableitem::bufferColumnProperty(callState& call, int m1, int m2, notationparams&, fldval& result)
{
    if (m2 == NOTidAvailable) {
        NOTsetBool(result, (m1 != NOTidBufferColumnOp && m1 != NOTidBufferColumnUpdateOp) ||
                               (call.usable && DMgetRefCrb(call.r)));
        return 1;
    }
    if (m2 == NOTidValue && (!call.usable || !DMgetRefCrb(call.r))) {
        setThreadError(errNoRecordBuffer);
        result.setEmptyChar(0);
        return 1;
    }
    return 0;
}

// The methods of a variable that holds an object reference: whether it names an object (1083),
// letting that object go (1078: destructed and deleted unless another holder keeps it) and a copy
// of it under a new reference (1082). Other variables leave the ids to what they hold.
int variableitem::objectRefMethod(callState& call, int m1, int m2, notationparams&, fldval& result)
{
    if (m2 != 0 || !call.usable)
        return 0;
    fldval* place = nullptr;
    DMgetFieldValRef(call.r, place, false);
    if (!place || place->type() != fftObjRef)
        return 0;
    objref* ref = place->getObjRef(false);
    objinst* object = ref ? ref->instance() : nullptr;
    if (object && !INSTisValid(object, 0))
        object = nullptr;
    if (m1 == NOTidNamesObject) {
        NOTsetBool(result, object != nullptr);
        return 1;
    }
    if (m1 == NOTidReleaseObject) {
        if (!object)
            return 0;
        OBJrelease(object);
        NOTsetBool(result, true);
        return 1;
    }
    int error = 0;
    objinst* copy = object ? OBJcopyInstance(*object, error) : nullptr;
    if (copy)
        result.setObjRef(new objref(copy, true), true);
    else
        result.setEmpty(fftObjRef, 0);
    return 1;
}

// What the variable holds answers, else what it designates, else the base.
int variableitem::fallback(int m1, int m2, int m3, notationparams& params, fldval& result, const FVALREF& target,
                           bool followed, bool holdsList, objinst* object)
{
    const NOTservices& s = NOTserviceTable();
    if (holdsList && s.listCall) {
        // The list in its place, so that what a method changes stays in the variable; a copy only
        // when the value cannot be reached in place.
        fldval* place = nullptr;
        DMgetFieldValRef(target, place, true);
        fldvalbuf copy;
        if (!place)
            DMgetFieldVal(target, 0, 0, copy);
        // A list's $line written after the variable (the step the variable item carries) is
        // the list's own, its current line.
        const int asked = m1 == 0 && m2 == 0 && m3 == 0 && id() == NOTidLine ? NOTidLine : m1;
        if (s.listCall(place ? *place : copy, asked, m2, m3, params, result))
            return 1;
    }
    if (object && INSTisValid(object, 0) && INSTattribute(*object, this, m1, m2, m3, params, result))
        return 1;
    if (object && INSTisValid(object, 0) && INSTreportUnknownMember(*object, this, m1, m2, m3, params, result))
        return 1;
    // A name looked up in a group of a list (the path's search for a column name) that the list
    // did not answer is not there: following the reference would only ask the same list again,
    // through a chain that reports the group as a failed step.
    // What else a list variable is asked (a name every item answers, such as $line) is answered
    // here, as on the variable itself: a chain made for the caller's variable hangs below its
    // method line, which the method reading through the reference does not reach.
    if (followed && m1 != 0 && !(holdsList && (m2 == NOTidFindName || !target.itemValid()))) {
        bool owned = false;
        notationitem* base = target.getOrMakeItem(owned);
        notationitem* chain = base ? (owned ? base : base->clone()) : nullptr;
        // A local variable's group hangs below the line of its method, which has no such child:
        // walked from the top that chain always fails. The variable answers from its own context,
        // so its copy without the steps above it is what the names are asked of.
        if (chain && chain->parent() && chain->kind() == NOTkindVariable &&
            static_cast<variableitem*>(chain)->variableKind() == REFkindLocal) {
            notationitem* alone = chain->duplicate(nullptr);
            delete chain;
            chain = alone;
        }
        for (int id : {m1, m2, m3}) {
            if (!chain || id == 0)
                continue;
            notationitem* child = chain->createChild(NOTcallContext(params), int16_t(id), true);
            if (!child) {
                delete chain;
                chain = nullptr;
                result.setEmptyChar(0);
                return 1;
            }
            chain = child;
        }
        if (chain) {
            int status = NOTgetChainValue(chain, NOTcallContext(params), params.resultType, params.resultSubtype,
                                          params.data, params.countField, result, params.request);
            // The chain is this call's own: an answer naming a step of it ($group of a kept
            // field is the $fields above it) needs a copy that outlives it.
            NOTownReferredItem(result);
            delete chain;
            return status;
        }
    }
    return notationitem::callMethod(m1, m2, m3, params, result);
}

// The walk along reference columns of ids 16 and 17: 0 when the call is not one it answers.
int variableitem::referenceWalk(int m1, int m2, notationparams& params, fldval& result)
{
    if (m1 == NOTidRefCount && m2 != 0 && m2 != 11)
        return 0;
    if (m1 == NOTidSelf && m2 != 0 && m2 != 9 && m2 != 10 && m2 != 11)
        return 0;
    dmtrans* t = ctx_.getTransaction();
    int32_t target = 0;
    if (m1 == NOTidSelf && m2 == 0) {
        fldvalbuf v;
        params.get(1, v);
        target = v.getLong();
    }
    FVALREF current(kind_, number_);
    current.context = ctx_;
    int i = -1;
    fftdesc type;
    for (int step = 0; step < maxReferenceSteps; ++step) {
        crb* buffer = nullptr;
        int column = 0;
        if (!t || !DMrefColumn(*t, current, buffer, column) || !buffer)
            break;
        if (i < 0 || m1 == NOTidSelf) {
            buffer->getColumnType(nullptr, column, type, true);
            if (i < 0 && (m2 == 10 || m2 == 11)) {
                NOTsetBool(result, type.type == fftItemRef);
                return 1;
            }
            i = i < 0 ? 0 : i;
        }
        if (m1 == NOTidSelf && i == target && type.type != fftReference) {
            if (m2 == 0) {
                auto* item = static_cast<variableitem*>(
                    NOTnewVariableItem(current.context, current.kind, current.number, nullptr, 0));
                item->setColumnFlag(true);
                result.setItemRef(item, true);
                return 1;
            }
            bool ok = false;
            FVALREF named;
            if (type.type == fftItemRef && params.getRef(1, named)) {
                bool owned = false;
                notationitem* it = named.getOrMakeItem(owned);
                notationitem* copy = it ? (owned ? it : it->clone()) : nullptr;
                // A path with a call in it is resolved now, with the reference's value as it is:
                // held as a path, `$next(lRef)` would run again at every read and read itself.
                if (copy && !copy->isChainValid(false) && NOTchainHoldsCall(copy)) {
                    notationitem* resolved = nullptr;
                    if (NOTresolveChain(copy, current.context, resolved, false) && resolved) {
                        delete copy;
                        copy = resolved;
                    } else {
                        delete resolved;
                    }
                }
                if (copy) {
                    fldvalbuf v;
                    v.setItemRef(copy, true);
                    // Into the column itself: a plain assignment would go through the reference it holds.
                    buffer->assignCol(column, v, true, false, false);
                    ok = true;
                }
            }
            NOTsetBool(result, ok);
            return 1;
        }
        FVALREF next;
        bool fromItem = false;
        if (!CRBgetColumnRef(*buffer, nullptr, column, next, fromItem) || next.getKind() == 0)
            break;
        ++i;
        RECREF nctx;
        int32_t k = 0;
        int16_t n = 0;
        int32_t x = 0;
        next.getTarget(nctx, k, n, x);
        current = FVALREF(k, n);
        current.context = nctx;
    }
    if (m1 == NOTidRefCount)
        result.setLong(i);
    else if (m2 == 9)
        NOTsetBool(result, false);
    else
        NOTsetEmptyRef(result);
    return 1;
}
